/*
 * Shows the margin query as a paged list: a row's cells are read as text, turned into their
 * display forms by the margin text helpers with the help of the view columns, and written to the
 * list by column id.
 */
#include "client/queries/MarginDlg.h"

#include "client/panels/MarginText.h"
#include "client/queries/QueryWindowBase.h"

namespace {
const char kTitleKey[] = "LargerMargin";
const char kTitle[] = "大边占用保证金查询";
const char kListName[] = "AcctLargeSideDetail";
}  // namespace

CMarginDlg::CMarginDlg(CWnd* parent, bool hosted)
    : CPageQuery(kTemplateId, parent, hosted, QueryText("Menu", kTitleKey, kTitle)) {
  m_listName = kListName;
  m_listId = kListId;
}

void CMarginDlg::FormatValue(std::string& value, const std::string& columnId) {
  value = MarginDisplayText(columnId, value);
}

std::vector<std::string> CMarginDlg::FormatRow(const ArrayListMsg& row) {
  std::vector<std::string> values;
  for (unsigned i = 0; i < row.size(); ++i) values.push_back(row.GetStringEx(i));
  return MarginDisplayRow(values, GetViewColumns());
}

void CMarginDlg::FillRow(const ArrayListMsg& row, int index) {
  const std::vector<std::string> texts = FormatRow(row);
  const std::vector<std::string>& columns = GetViewColumns();
  // Relies on FormatRow returning no more texts than there are view columns: with 5 cells and 4
  // columns it has to stop at 4, or columns[i] would run past its end.
  for (size_t i = 0; i < texts.size(); ++i) m_list.SetItemText(index, columns[i].c_str(), texts[i].c_str());
}

BOOL CMarginDlg::OnInitDialog() {
  CPageQuery::OnInitDialog();
  SetWindowText(QueryText("Menu", kTitleKey, kTitle).c_str());
  return TRUE;
}
