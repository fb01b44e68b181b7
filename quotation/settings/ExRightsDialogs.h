#pragma once
// The ex-rights and finance data dialogs:
// - CDlgFinanceData, "财务/除权数据" (template 229): the ex-rights records of
//   one instrument (date, bonus, rights, rights price and dividend per ten
//   shares, the row's mark the record's use flag); add, edit and delete a
//   record, import a whole ex-rights file (.PWR) or a finance file (.FIN);
//   mode 1 runs modally with the list of instruments to pick from, modes 0
//   and 2 are the program's one modeless window "高级复权";
// - CDlgExRight, "除权数据" (template 195): one record's date and its four
//   values per ten shares (the price as it is).
// Every change is announced to the active page frame with "Compile Update
// Data" (wParam the message's own number; lParam the record, the
// instrument's array after a delete or a cleared import, or a pointer to
// the number of groups imported) so that the charts restore their prices
// again. The records live in the program-wide ex-rights table. Main thread
// only.
#include <afxcmn.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"

#include <memory>

class CCutTechAnalysis;
class CViewCutPage;
class StockUserInfo;

namespace exrights {
constexpr UINT FinanceTemplate = 229, RecordTemplate = 195;
constexpr int RecordList = 1205, StockList = 1037, NameLabel = 10082, AddButton = 1014, EditButton = 1015,
              DeleteButton = 1016, ImportExRights = 1083, ImportFinance = 1562;
constexpr int DatePicker = 10084, BonusEdit = 1211, DividendEdit = 1216, RightsEdit = 1212, PriceEdit = 1213;
extern const char* const WindowTitle;  // "高级复权"

// A value as the lists and edits show it: "%.3f" without trailing zeros
// and point; a zero shows as nothing.
CString ValueText(double value);
// A typed number: digits, at most one point and an optional leading minus
// (blanks around it allowed); an empty text is 0.
bool ReadNumber(const CString& text, double& value);
// The share factor and the cash term of a record from its four values.
void ComputeTerms(ChuQuanData& record);
// Inserts a record into an instrument's array in date order (before the
// first later date); -1, inserting nothing, when a record of its date is
// there. The array owns the record afterwards.
int InsertByDate(ChuQuanArray& array, ChuQuanData* record);

// What switching the records of a chart's instrument needs of the chart:
// its message entry (a message number and the instrument's records) and
// the call on its view with the argument that follows.
class ExRightsChart {
 public:
  virtual ~ExRightsChart() = default;
  virtual void ChartMessage(UINT message, CPtrArray* records) = 0;
  virtual void ViewCall(int argument) = 0;
};
// The K-line pane as such a chart: its refresh entry (which restores its
// prices again for the message one below "Compile Update Data") and its
// view's redraw.
std::unique_ptr<ExRightsChart> MakeExRightsChart(CCutTechAnalysis* pane);
// A page as such a chart: its K-line pane (when it has one) hears the
// message, and the page redraws for the view call.
std::unique_ptr<ExRightsChart> MakeExRightsChart(CViewCutPage* page);
}  // namespace exrights

// Switches the ex-rights records of the chart's instrument on (flag 1) or
// off (0): every record's use flag takes the value, then the chart hears
// the message one below "Compile Update Data" with the records. 3 without
// a chart, -1 without an instrument, -2 when the instrument has no
// records, else 0; with a chart it always ends with the call on its view
// with the argument 0.
int ApplyExRightsFlag(exrights::ExRightsChart* chart, StockUserInfo* stock, int flag);
int ApplyExRightsFlag(CCutTechAnalysis* pane, StockUserInfo* stock, int flag);
// The frames' "前复权", "后复权" and "不复权" on a page (installed by
// InstallDataDialogs).
int ApplyExRightsFlag(CViewCutPage* page, StockUserInfo* stock, int flag);

class CDlgExRight : public CQelBaseDialog {
 public:
  // Mode 1 adds a record (the date can be chosen), 2 edits one (it cannot).
  CDlgExRight(CWnd* parent, int mode);
  ChuQuanData record;

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int mode_;
};

class CDlgFinanceData : public CQelBaseDialog {
 public:
  CDlgFinanceData(int mode, StockUserInfo* stock, CWnd* parent = nullptr);
  // Mode 1: the modal dialog (its result); else the program's one modeless
  // window is switched to the instrument and shown (1).
  static int Open(int mode, StockUserInfo* stock);
  static CDlgFinanceData* Shown();

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override { OnCancel(); }

  // The instrument shown and the rows' records, in row order.
  const CodeInfo& Code() const { return code_; }
  void ShowStock(const CodeInfo& code);
  int RowCount() const;
  ChuQuanData* RowRecord(int row) const;
  CString RowText(int row, int column) const;

  // The commands, as their buttons run them.
  void AddRecord();
  void EditRecord();
  void DeleteRecord();
  void ImportExRightsFile();
  void ImportFinanceFile();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void FillRecords();
  void SetRow(int row, const ChuQuanData& record, bool insert);
  void Announce(LPARAM value);
  void Layout();
  int SelectedRow() const;

  int mode_;
  CodeInfo code_{};
  bool hasStock_ = false;
  bool filling_ = false;
  CQelListCtrlBase m_records;
  CListCtrl m_stocks;
  CImageList m_images;
};
