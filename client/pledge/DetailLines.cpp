/*
 * Keeps detail lines in the list control itself, with no copy beside it: adding and editing go
 * through a modal editor on a local record, and only OK writes that record into the cells. Since
 * the cells hold names instead of ids, `SetRow` and `ReadRow` must stay exact opposites, using the
 * same column keys.
 */
#include "client/pledge/DetailLines.h"

#include <cinttypes>
#include <cstdio>

#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/CustomLists.h"
#include "client/foundation/AppContext.h"
#include "client/pledge/ImpawnLendDetailDlg.h"

void DetailLines::SetRow(int row, const ImpawnLendDetailInfo& detail) {
  char weight[32];
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 32 bytes always
  // suffice.
  std::snprintf(weight, sizeof weight, "%" PRId64, static_cast<std::int64_t>(detail.weight));
  m_list.SetItemText(row, "acct_no", detail.acct_no.c_str());
  m_list.SetItemText(row, "stor_id", CStorInfoMgr::GetStorName(detail.stor_id).c_str());
  m_list.SetItemText(row, "variety_id", CVarietyMgr::GetVarietyName(detail.variety_id).c_str());
  m_list.SetItemText(row, m_weightKey, weight);
}

// Turns the shown names back into ids, so a line survives editing only if its names still lead to
// the ids they came from.
ImpawnLendDetailInfo DetailLines::ReadRow(int row) const {
  ImpawnLendDetailInfo detail;
  detail.acct_no = m_list.GetCellTextById(row, "acct_no").GetString();
  detail.variety_id = CVarietyMgr::GetInstance().GetVarietyId(m_list.GetCellTextById(row, "variety_id").GetString());
  detail.stor_id = CStorInfoMgr::GetStorId(m_list.GetCellTextById(row, "stor_id").GetString());
  detail.weight = ReadWeight(m_list.GetCellTextById(row, m_weightKey).GetString());
  return detail;
}

// Hands over the cells as text, so warehouse and variety are the shown names here, not ids.
std::vector<DetailRow> DetailLines::Rows() const {
  std::vector<DetailRow> rows;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    rows.push_back(DetailRow{
        m_list.GetCellTextById(row, "acct_no").GetString(), m_list.GetCellTextById(row, "stor_id").GetString(),
        m_list.GetCellTextById(row, "variety_id").GetString(), m_list.GetCellTextById(row, m_weightKey).GetString()});
  return rows;
}

int DetailLines::SelectedRow() const {
  const int row = m_list.GetSelectionMark();
  return row >= 0 && row < m_list.GetItemCount() ? row : -1;
}

void DetailLines::Add(CWnd* parent, const ImpawnLendDetailInfo& preset) {
  ImpawnLendDetailInfo detail = preset;
  CImpawnLendDetailDlg editor(parent);
  // The editor is given the address of the local copy, which must live until `DoModal` returns.
  // The caller's `preset` is never changed.
  editor.SetDetail(m_kind, &detail);
  if (editor.DoModal() != IDOK) return;
  const int row = m_list.InsertItem(m_list.GetItemCount(), "");
  // `InsertItem` gives -1 on failure, and then no cells are written.
  if (row >= 0) SetRow(row, detail);
}

void DetailLines::Edit(CWnd* parent, const std::string& noSelection) {
  const int row = SelectedRow();
  if (row < 0) {
    CAppContext::Instance().ShowMessage(noSelection, parent);
    return;
  }
  ImpawnLendDetailInfo detail = ReadRow(row);
  CImpawnLendDetailDlg editor(parent);
  editor.SetDetail(m_kind, &detail);
  if (editor.DoModal() == IDOK) SetRow(row, detail);
}

void DetailLines::Remove(CWnd* parent, const std::string& noSelection) {
  const int row = SelectedRow();
  if (row < 0) {
    CAppContext::Instance().ShowMessage(noSelection, parent);
    return;
  }
  m_list.DeleteItem(row);
  // After a deletion the following line moves up into the same index. With the mark left at 1, a
  // second click would remove the line that used to be row 2, so a new selection is required.
  m_list.SetSelectionMark(-1);
}
