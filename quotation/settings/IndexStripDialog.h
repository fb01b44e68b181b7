#pragma once
// The index strip settings "指数条设置" (template 10166, `CDlgIndexUserDef`,
// the frames' command 30003): four index lists, the switches "显示" of
// lists 3 and 4 and the scroll interval. The lists show the strip's groups
// of the markets 0x1000, 0x4000, 0x8000 and 0x2000 (three instruments each);
// the list of the group the strip shows, when that group holds none, lists
// the instruments the strip shows in their place (the first listed ones):
// the first "添加" there replaces them, a "删除" leaves the others as
// picks, and OK leaves the group without picks when the list is as it
// was; "添加" picks an instrument for the list that last had the focus, "删除"
// removes its selected row; OK writes the lists back into the strip's
// groups and stores them (`SafeArchiveFile` of IndexStrip.h, with the
// strip's file routine). Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/reports/IndexStrip.h"

namespace indexstrip {
constexpr UINT Template = 10166;
constexpr int Lists[4] = {10158, 16134, 10317, 33404};
constexpr uint16_t ListMarkets[4] = {0x1000, 0x4000, 0x8000, 0x2000};
constexpr int ShowThird = 10377, ShowFourth = 33405, IntervalEdit = 10036, AddButton = 10066, DeleteButton = 10065;
constexpr int RowsPerList = 3;

}  // namespace indexstrip

class CDlgIndexUserDef : public CQelBaseDialog {
 public:
  explicit CDlgIndexUserDef(CWnd* parent, IndexStripSet* strips = nullptr);

  // The caller's integer of seconds (none: the interval is not exchanged).
  int* m_pInterval = nullptr;
  int m_nShowThird = 0, m_nShowFourth = 0;

  // The list that last had the focus (0 to 3), -1 for none.
  int FocusedList() const { return focused_; }
  // The codes of a list's rows.
  std::vector<CodeInfo> ListCodes(int list) const;
  // Adds an instrument to the focused list (a full list refuses it).
  void AddToFocusedList(const CodeInfo& code);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void PickInstrument();
  void DeleteRow();

  IndexStripSet* strips_;
  int focused_ = -1;
  std::vector<std::vector<CodeInfo>> codes_;
  // The list that shows the instruments the strip shows in place of the
  // picks its group lacks, while the user has not changed it; -1 none.
  int standIns_ = -1;
};

// The frames' command 30003 opens the dialog (at start).
void InstallIndexStripDialog();
