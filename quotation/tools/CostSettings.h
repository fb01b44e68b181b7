#pragma once
// The cost distribution settings "成本分布设置" (template 425, modal): the
// algorithm of the current day's cost (平均分布, 三角形分布) and the two
// lists of day counts, "火焰山" (N days before) and "活跃度" (within N
// days), up to ten each, ascending. It edits the program's settings record
// in place: additions and deletions store the record in the profile and
// redraw the active page's cost pane; an algorithm chosen redraws at once
// and is stored with the next addition or deletion. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include "quotation/chart/CostDistribution.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/QVListBox.h"

class CMoveCostDlg : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 425, ListId = 1005, TabsId = 1100, AverageRadio = 1166, TriangleRadio = 1167,
                        AddButton = 1306, DeleteButton = 1016;
  static constexpr int Limit = 10;

  explicit CMoveCostDlg(CWnd* parent);
  // The tab shown: 0 "火焰山" (days before), 1 "活跃度" (within days).
  int Tab() const { return m_tab; }
  void ShowTab(int tab);
  // Adds N to the shown tab's list: false when refused or already there.
  bool AddDays(int days);
  bool DeleteSelected();
  CQVListBox& List() { return m_list; }

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FillList();
  void Changed();
  MoveCostSettings* m_settings;
  CQVListBox m_list;
  int m_tab = 1;
};

namespace movecost {
// Sorts a list's ten places ascending with the used values first and -1
// in the empty places; `count` becomes the number of used values.
void Compact(int32_t* values, int32_t& count);
}  // namespace movecost
