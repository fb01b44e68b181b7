#pragma once
// The floating data box of the charts: a column of label and value rows for
// one time point, in the chart colours and the box font. It is dragged by its
// body, collapses to a 30 x 20 stub and back from its top-right corner, and
// hands the keys typed into it to the program's main window.
#include <afxcmn.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/foundation/stocks/CodeInfo.h"

// What the box needs of the chart settings and the program's frames; the
// program installs its own at start. The stand-in has default colours, the
// GUI font and no frames.
class CutPageBoxHost {
 public:
  virtual ~CutPageBoxHost() = default;
  // A chart colour by its name: "背景", "代码文本", "日期/时间", "上涨",
  // "下跌", "平盘", "现手", "成交额", "固定文本".
  virtual COLORREF ChartColor(const char* name);
  // The chart font item "浮动小窗口文本".
  virtual HFONT BoxFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }
  // A page view erases the rectangle with its own background: true when it did.
  virtual bool EraseViewBackground(CWnd* view, CDC* dc, const CRect& rect) { return false; }
  // The active page frame's page view, activated in its frame; null for none.
  virtual CWnd* ActivatePageView() { return nullptr; }
  virtual CWnd* TopLevelMainWnd() { return nullptr; }
  // The keyboard wizard for a typed character; false when none opened.
  virtual bool OpenKeyboardWizard(UINT ch) { return false; }
  // The main frame's free client area in screen coordinates; false for none.
  virtual bool MainFrameWorkArea(CRect& area) { return false; }
  // The chart library's shared 16-pixel images (99 expanded, 100 collapsed).
  virtual CImageList* SharedImages() { return nullptr; }
  virtual void MaximiseActiveChildFrame() {}
};
CutPageBoxHost& GetCutPageBoxHost();
void SetCutPageBoxHost(CutPageBoxHost* host);

constexpr int BoxModeIndex = 0x01, BoxModeTrend = 0x02, BoxModeKLine = 0x04, BoxModeNetValue = 0x10,
              BoxModeInterest = 0x20, BoxModeTick = 0x40;
constexpr int BoxKLineModes = 0x34;
constexpr int BoxFixed = 0x100, BoxCollapsed = 0x200;
constexpr UINT BoxPinButtonId = 101;
constexpr UINT BoxCursorId = 28541, BoxPinnedBitmap = 28594, BoxUnpinnedBitmap = 28595;

class CCutPageBox : public CWnd {
  DECLARE_DYNCREATE(CCutPageBox)
 public:
  CCutPageBox() : CCutPageBox(nullptr, FALSE) {}
  CCutPageBox(CWnd* view, BOOL child);
  ~CCutPageBox() override;

  virtual void DrawRows(CDC* dc, int left, int top, int right, int bottom, int margin, int rows, int unused = 0);
  virtual void RegisterBoxClass(CWnd* view, const CString& className);
  virtual BOOL CreateBox(CWnd* placement, CWnd* parent, const CString& className = "CCutPageBox");
  void SetData(CStringArray* values, StockUserInfo* stock, int mode, CWnd* view, int unused = 0);
  void SetMode(int mode, CWnd* view);
  void ShowBox(BOOL show);
  void AutoSize(BOOL keepHidden);

  CBrush* m_pBackBrush = nullptr;
  CQelButton* m_pPinButton = nullptr;
  CRect m_rcPin;
  CStringArray m_values;
  int m_nMode = BoxFixed;
  int m_nLastShow = 0;
  CWnd* m_pParent = nullptr;
  CWnd* m_pView = nullptr;
  StockUserInfo* m_pStock = nullptr;
  CSize m_sizeText;
  CRect m_rcExpanded;
  BYTE m_bChild = 0;

  // The rows a mode shows.
  static int RowCount(int mode);
  // The label of an even row in a mode ("" past the mode's labels).
  static const char* Label(int mode, int row);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  void Paint(CDC* dc);
  void ToggleCollapsed();
  CRect RectInParent() const;
  void SendKey(UINT key, bool activatePage);
  CString m_className;
  COLORREF m_crBack = 0;
};
