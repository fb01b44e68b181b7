/*
 * Edits two short lists of day counts in the shared settings record and shows one of them at a
 * time. m_tab picks the list for FillList, AddDays and DeleteSelected, and a row's itemId leads
 * back to its place in the array. Additions and deletions run Compact, which keeps the used places
 * at the front, then refill the list box and call Changed to redraw and store.
 */
#include "quotation/tools/CostSettings.h"

#include <stdlib.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/ShellGlobals.h"

namespace movecost {

// Looks at all ten places and ignores the count passed in. Negative values mean empty, while 0 and
// duplicates are kept: 30, -1, 5 and the rest -1 become 5, 30 and the rest -1, with count 2.
void Compact(int32_t* values, int32_t& count) {
  std::vector<int32_t> used;
  for (int i = 0; i < CMoveCostDlg::Limit; ++i)
    if (values[i] >= 0) used.push_back(values[i]);
  std::sort(used.begin(), used.end());
  for (int i = 0; i < CMoveCostDlg::Limit; ++i) values[i] = i < static_cast<int>(used.size()) ? used[i] : -1;
  count = static_cast<int32_t>(used.size());
}

}  // namespace movecost

namespace {
constexpr uint64_t ByAge = 0x1000000, FiveShades = 0x800000;
}  // namespace

CMoveCostDlg::CMoveCostDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent), m_settings(&GetMoveCostSettings()) {}

BOOL CMoveCostDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Must come before ShowTab, since FillList does nothing until m_list has a window.
  m_list.SubclassDlgItem(ListId, this);
  if (CWnd* tabs = GetDlgItem(TabsId)) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("火焰山");
    tabs->SendMessage(TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = const_cast<char*>("活跃度");
    tabs->SendMessage(TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));
  }
  const uint64_t flags = GetPublicData()->chartFlags;
  ShowTab((flags & (ByAge | FiveShades)) ? 0 : 1);
  CheckDlgButton(TriangleRadio, m_settings->mode == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(AverageRadio, m_settings->mode == 1 ? BST_UNCHECKED : BST_CHECKED);
  return TRUE;
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so OnNotify can call this without starting a loop.
void CMoveCostDlg::ShowTab(int tab) {
  m_tab = tab;
  if (CWnd* tabs = GetDlgItem(TabsId)) tabs->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(tab));
  FillList();
}

void CMoveCostDlg::FillList() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  m_list.RemoveAllItems();
  const int32_t* values = m_tab == 0 ? m_settings->ages : m_settings->recent;
  const int32_t count = m_tab == 0 ? m_settings->ageCount : m_settings->recentCount;
  const bool shifted = (GetPublicData()->chartFlags & ByAge) != 0;
  const CostPalette& palette = GetMoveCostPalette();
  for (int i = 0; i < count && i < Limit; ++i) {
    if (values[i] < 0) continue;
    CQVListBox::ListData item;
    item.kind = CQVListBox::Colour;
    // The array index, not the row number: skipped empty places would make the two differ, and
    // DeleteSelected clears values[itemId].
    item.itemId = i;
    // the colour the chart draws that curve in
    const size_t band = static_cast<size_t>(shifted ? i + 1 : i);
    item.value = band < palette.entries.size() ? static_cast<int>(palette.entries[band].colour) : 0;
    item.text.Format("%i天%s成本分布", values[i], m_tab == 0 ? "前" : "内");
    m_list.InsertItem(m_list.GetCount(), item);
  }
}

void CMoveCostDlg::Changed() {
  qshell::RefreshActiveChartPane();
  SaveMoveCostData(*m_settings);
}

bool CMoveCostDlg::AddDays(int days) {
  if (days <= 0) return false;
  int32_t* values = m_tab == 0 ? m_settings->ages : m_settings->recent;
  int32_t& count = m_tab == 0 ? m_settings->ageCount : m_settings->recentCount;
  // Compacting first makes count exact, so values[count] below is the first free place and stays
  // within the array. Adding 10 to 5, 30 writes the third place, and the second Compact sorts it
  // to 5, 10, 30.
  movecost::Compact(values, count);
  if (count >= Limit) {
    MessageBox("现在最多只能设置10组数据", "提示", MB_OK);
    return false;
  }
  for (int i = 0; i < count; ++i)
    if (values[i] == days) return false;
  values[count] = days;
  movecost::Compact(values, count);
  FillList();
  Changed();
  return true;
}

bool CMoveCostDlg::DeleteSelected() {
  const int selected = m_list.GetCurSel();
  CQVListBox::ListData* item = selected >= 0 ? m_list.Record(selected) : nullptr;
  if (!item || item->itemId < 0 || item->itemId >= Limit) return false;
  int32_t* values = m_tab == 0 ? m_settings->ages : m_settings->recent;
  int32_t& count = m_tab == 0 ? m_settings->ageCount : m_settings->recentCount;
  values[item->itemId] = -1;
  movecost::Compact(values, count);
  FillList();
  // The row above the deleted one is selected, or the first: deleting row 2 selects row 1,
  // deleting row 0 selects the new row 0.
  if (m_list.GetCount() > 0) m_list.SetCurSel(std::max(0, selected - 1));
  Changed();
  return true;
}

BOOL CMoveCostDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case AddButton: {
        const CString text = qshell::PromptInputText("添加成本分布", "输入数值N，表示N天前（后）成本分布：", "", 0, 0);
        // Text without a leading number gives 0 from atoi, which AddDays refuses along with
        // negative numbers.
        if (!text.IsEmpty()) AddDays(atoi(text));
        return TRUE;
      }
      case DeleteButton:
        DeleteSelected();
        return TRUE;
      case AverageRadio:
      case TriangleRadio:
        m_settings->mode = LOWORD(wParam) == AverageRadio ? 2 : 1;
        qshell::RefreshActiveChartPane();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CMoveCostDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == TabsId && header->code == TCN_SELCHANGE) {
    // The tab control has already switched when this notice arrives, so its current index is the
    // new tab.
    ShowTab(static_cast<int>(GetDlgItem(TabsId)->SendMessage(TCM_GETCURSEL)));
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}
