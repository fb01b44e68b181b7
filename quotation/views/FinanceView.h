#pragma once
// CQVGraphicFinanceView, the page that charts an instrument's published
// finance figures over the years: three bar charts one under the other, one
// per finance item, scrolled through the 19 items by a scroll bar of its
// own at the right edge. It asks the quote server for the instrument's
// finance records (answer type 2050), keeps the last record of each year
// and hands them to finance figures, which draw the bars. The view keeps
// no panes; its rectangles are device pixels. Main thread only.
//
// F2 to F5 show the instrument in the technical-analysis page and hand it
// the key; the keyboard wizard's Enter takes the instrument it chose or the
// code typed ("03" to "05" are F3 to F5); in the program's context-help mode
// a click shows the charts' help text. The export (30051) writes the page
// as a picture only.
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/chart/FinanceFigure.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/ViewCutPage.h"

namespace finance {
constexpr int32_t DisplayKind = 117;
constexpr uint16_t AnswerType = 2050;
constexpr int ItemCount = 19;   // the items shown
constexpr int FieldCount = 39;  // the values of a record
constexpr UINT ScrollBarId = 1001;
constexpr int ScrollBarWidth = 16;
constexpr const char* const TipTitle = "财务图示提示";
constexpr const char* const PageTitle = "财务图示";
constexpr const char* const CaptionTail = "多股财务图";

#pragma pack(push, 1)
// One report: the date as YYYYMMDD and the 39 values (value n at 4 x n).
struct FinanceRecord {
  int32_t date;
  float values[FieldCount];
};
// The request: the quote request head and the instrument once more.
struct FinanceRequest {
  uint16_t type;
  uint8_t serial;
  uint8_t marketClass;
  uint32_t key;
  CodeInfo code;
  int16_t size;  // in 8-byte units
  int16_t option;
  CodeInfo payload;
};
#pragma pack(pop)
static_assert(sizeof(FinanceRecord) == 160, "a finance record is 160 bytes");
static_assert(sizeof(FinanceRequest) == 28, "the finance request is 28 bytes");
constexpr size_t AnswerCountOffset = 16, AnswerRecordsOffset = 20;

// A finance item: its name, the divisor and the unit text.
struct FinanceItem {
  const char* name;
  int32_t divisor;
  const char* unit;
};
// Item n (1 to 39); null outside.
const FinanceItem* ItemOf(int number);
// The item number shown at a position (0 to 18); 0 outside.
int ItemAtPosition(int position);
// The bar colour of a position.
COLORREF BarColour(int position);
// The last record of each year, in the order given (ascending dates).
std::vector<FinanceRecord> LastOfEachYear(const std::vector<FinanceRecord>& records);
// The records of a 2050 answer (the count at 16, records from 20), bounded
// by the answer's length; empty for a count of 0 or less.
std::vector<FinanceRecord> ReadFinanceAnswer(const uint8_t* answer, size_t length);
}  // namespace finance

class CQVGraphicFinanceView : public CViewCutPage {
  DECLARE_DYNCREATE(CQVGraphicFinanceView)
 public:
  CQVGraphicFinanceView();
  ~CQVGraphicFinanceView() override;

  virtual void OnSpareHook() {}
  // Deletes every figure; TRUE.
  virtual BOOL FreeFigures();
  virtual CQVGraphicFinanceFigure* CreateFigure(int unused);
  // Frees the records, scrolls to the top and sends the request for the
  // instrument (else the display request's code): 0 without a page frame
  // or a code.
  virtual BOOL RequestFinanceData();
  // The header and every figure.
  virtual void DrawAll(CDC* dc, int unused);
  // Lays the shown figures out in `rect` (null: the drawing rectangle
  // below the header); the number laid out.
  virtual int LayoutFigures(const CRect* rect);
  // Takes the instrument (a copy), sets the caption and requests its data.
  virtual void SetStock(const StockUserInfo* stock, int mode);

  // The export dialog (option 4), the confirmation ("确认提示"), then the
  // picture format (2) saves the page as a picture ("保存失败" when it
  // cannot be written); any other format is refused ("对不起，不支持此种格式
  // 输出！") and nothing is written.
  void ExportData() override;
  int ExportDialogOption() const override { return 4; }

  // The tallest line of the three fonts plus 30.
  int GetHeaderHeight();
  void OnPrepareDC(CDC* dc) override { dc->SetMapMode(MM_TEXT); }
  void OnDrawContent(CDC* dc) override { DrawAll(dc, 0); }
  void OnInitialUpdate() override;
  void PrepareData() override { RequestFinanceData(); }
  // The page draws its figures itself: a request makes no panes.
  void ApplyRequest() override {}
  uint8_t* MakeAskData(int, int16_t* length) override {
    if (length) *length = 0;
    return nullptr;
  }
  int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list) override;
  LRESULT OnAnswerData(const void* notification) override;
  StockUserInfo* GetCurrentStock() override { return m_pStock.get(); }
  // Another instrument given to the view (the frame's, the program's) is
  // taken as by SetStock.
  void SetCurrentStock(StockUserInfo* stock) override;
  // The answer's records, one per year, to every figure; 1 when taken.
  int ProcessFinanceAnswer(const uint8_t* answer, size_t length);
  // The client rectangle less the scroll bar's width (device pixels).
  void GetDrawRect(CRect& rect) override;
  void OnLButtonDown(UINT, CPoint) override {}
  // In context-help mode (with charts): the first chart's help text as a
  // tip at the point, and the mode ends.
  void OnLButtonUp(UINT flags, CPoint point) override;
  // A scroll code of WM_VSCROLL (SB_*) with the thumb position.
  void OnVScroll(UINT code, int position);
  // A key the keyboard wizard passes on (repeat count 4096, no flags) with
  // the typed text: one or two characters (or F10) are looked up as a code
  // (by its letters, then by name), longer texts take the wizard's choice;
  // an instrument found is shown, else "03", "04" and "05" are F3 to F5.
  // Ignored without a current page in the active frame.
  void OnFinanceKeyDown(UINT key, UINT repeat, UINT flags);
  void OnFinanceMouseMove(UINT flags, CPoint point);
  CString GetPageTitle() const { return finance::PageTitle; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int m_nRows = 3;
  int m_nCols = 1;
  int m_nFirstItem = 0;
  int m_nShown = 3;
  int m_nFigureMode = 3;
  int m_nItemCount = finance::ItemCount;
  int m_bMemDraw = 1;
  COLORREF m_crCode = 0x00C0C0, m_crName = 0xC0C000, m_crHeaderBack = 0xFF000000;
  CFont m_fontCode, m_fontName;
  std::vector<CQVGraphicFinanceFigure*> m_figures;
  std::unique_ptr<StockUserInfo> m_pStock;
  std::vector<finance::FinanceRecord> m_records;
  CRect m_rcHeader;
  CQelScrollBar m_scrollBar;
  uint8_t m_requestSerial = 0;
  CString m_strCaption;
  bool m_bTraced = false;  // the program's trace line of the first drawing with records

 protected:
  // Hands the request to the page frame's request sending; false without
  // a page frame.
  virtual bool SendFinanceRequest(const finance::FinanceRequest& request);
  // The page F2 to F5 go to: the current page of the technical-analysis
  // page frame (opened when none is), or null.
  virtual CViewCutPage* FunctionKeyPage();
  // The current page of the active page frame, or null: a wizard key is
  // taken only with one.
  virtual CViewCutPage* WizardKeyPage();
  // The text typed for the wizard (the pages' shared input).
  virtual CString WizardText();
  // A data tip at a point.
  virtual void ShowTipAt(const CString& title, const CString& text, CPoint point) { ShowDataTip(title, text); }

 private:
  void CreateParts();
  void SyncScrollBar();
  void PlaceScrollBar();
  void ClearFigure(CQVGraphicFinanceFigure* figure);
  void InvalidateFigure(CQVGraphicFinanceFigure* figure);
  // The records as the figures load them: date, then the 39 values.
  void LoadFigure(CQVGraphicFinanceFigure* figure);
  std::vector<std::vector<double>> rows_;
};
