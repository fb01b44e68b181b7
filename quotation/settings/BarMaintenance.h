#pragma once
// The bar data maintenance dialog "数据维护 （鼠标双击后面选中指定日期K线）"
// (template 196, `CDayDataUpdate`, modeless): one bar of the K-line
// chart's instrument (date, open, high, low, close, volume, amount), saved
// after a change, inserted before the shown one or deleted; the
// instrument's whole store file of the chart's period deleted; a bar file
// loaded into the chart or the chart's bars saved to one (in the folder
// "修改数据\" and the period's folder); the chart's bars uploaded to the
// quote server. Only 1-minute, 5-minute and day periods are maintained;
// edits change the chart's bars in memory until they are saved to a file.
// "Compile Data" with a chart switches the dialog to it (its bar under the
// cursor); with 0 the dialog goes. It clears its opener's pointer as it
// goes. Also here: the contract series code of futures and the text of a
// bar's date. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/kline/KLineData.h"

class CCutTechAnalysis;
class CViewCutPage;

namespace barmaintenance {
constexpr UINT Template = 196;
constexpr int DateEdit = 10132, OpenEdit = 1158, HighEdit = 1159, LowEdit = 1160, CloseEdit = 1161, VolumeEdit = 1162,
              AmountEdit = 1163, DateWords = 10186;
constexpr int SaveButton = 10070, InsertButton = 10064, DeleteButton = 1016, DeleteAllButton = 10352,
              LoadButton = 10066, SaveFileButton = 10065, UploadButton = 10067;
constexpr uint16_t UploadType = 0x0C01;

// The store's period code of a chart period kind (1 → 192, 2 → 48, 6 → 16)
// and its folder below "修改数据\"; 0 and none for a period not maintained.
int StorePeriodOf(int kind);
const char* PeriodFolderOf(int kind);

// The contract series code of a futures code (code type AND 0xF000 =
// 0x4000): true with the rewritten code in `out` (same code type), false
// for any other code or one that cannot be rewritten.
bool ContractSeriesCode(const CodeInfo& code, CodeInfo& out);
// A bar's date in words: "2010年12月31日-15:00" for the minute kinds (1,
// 2), "2010年12月31日" for days (6), else nothing.
CString FormatBarDate(uint32_t date, int kind);

// The upload request: a 20-byte head (type 0x0C01, the payload length at 4,
// 0xFFFF at 16, option 4 at 18), then the payload (20 bytes: the bar count
// at 8, the period code at 10, the instrument at 12; then the 40-byte bars),
// the buffer the payload raised to a multiple of 8 plus 20 bytes.
std::vector<uint8_t> BuildUpload(const CodeInfo& code, int period, const std::vector<KLineBar>& bars);

// What the dialog needs of a K-line chart; the program's is the K-line
// pane (MakePaneChart).
class BarChart {
 public:
  virtual ~BarChart() = default;
  virtual int PeriodKind() const = 0;
  virtual int CursorIndex() const = 0;
  virtual StockUserInfo* Stock() const = 0;
  virtual void SetStock(StockUserInfo* stock) = 0;
  // The chart's bars (its first data set) and their replacement (the chart
  // recalculates); the reload of its bars from the store.
  virtual const std::vector<KLineBar>* Bars() const = 0;
  virtual void ReplaceBars(const std::vector<KLineBar>& bars) = 0;
  virtual void Reload() = 0;
  // The chart object the dialog follows.
  virtual const void* Object() const = 0;
};
std::unique_ptr<BarChart> MakePaneChart(CCutTechAnalysis* pane);
}  // namespace barmaintenance

class CDayDataUpdate : public CQelBaseDialog {
 public:
  // Creates the dialog modeless on the chart and shows it; the opener's
  // pointer is cleared when it goes.
  CDayDataUpdate(std::unique_ptr<barmaintenance::BarChart> chart, CWnd* parent, CWnd** opener);
  // The window of the record's holder for the page's K-line pane; the
  // previous one goes.
  static CWnd* Make(CWnd** holder, CViewCutPage* page, CWnd* previous);

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

  // The bar shown (-1 none) and the edits' state.
  int ShownIndex() const { return index_; }
  bool Modified() const { return modified_; }
  // Shows a bar (-1: the one under the chart's cursor).
  void ShowBar(int index);
  // Save (0), insert (1) or delete (2) at the shown bar.
  void ChangeBars(int operation);
  void DeleteStoreFile();
  void LoadFromFile();
  void SaveToFile();
  void Upload();
  barmaintenance::BarChart* Chart() const { return chart_.get(); }
  void SwitchChart(std::unique_ptr<barmaintenance::BarChart> chart);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void EnableEditButtons(bool on);
  void ClearEdits();
  bool ReadBar(KLineBar& bar);
  CString ModifiedFolder(int kind);
  CString StoreFileName(bool series);

  std::unique_ptr<barmaintenance::BarChart> chart_;
  CWnd** opener_;
  int index_ = -1;
  const void* shownSet_ = nullptr;
  bool modified_ = false;
  bool showing_ = false;
};
