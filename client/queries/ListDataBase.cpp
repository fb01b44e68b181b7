/*
 * Fills a list control from answer tables, either by field name or by position in the row. Both
 * ways set the list name and load its column formats first, then insert a row and write its
 * formatted cells.
 */
#include "client/queries/ListDataBase.h"

#include "client/controls/ListCore.h"
#include "tradeapi/NestedMsg.h"

namespace {
void SetCell(CListControl& list, int row, const std::string& key, const std::string& text) {
  // A key that the list does not show gives a negative column, and its value is dropped.
  const int column = list.FindColumnById(key.c_str());
  if (column >= 0) list.SetItemText(row, column, text.c_str());
}
}  // namespace

int CListDataBase::FillList(CListControl& list, const HashtableMsg& table, const std::string& listName) {
  SetListName(listName);
  LoadColumnFormats();
  for (unsigned i = 0; i < table.size(); ++i) {
    list.InsertItem(static_cast<int>(i), "");
    // Walks the loaded formats, so a list without column ids gets empty rows.
    for (const auto& column : m_formats) {
      std::string value = table.GetString(i, column.first);
      FormatValue(value, column.first);
      SetCell(list, static_cast<int>(i), column.first, value);
    }
  }
  return static_cast<int>(table.size());
}

int CListDataBase::FillFromRecords(CListControl& list, const ArrayListMsg& rows, const std::string& listName,
                                   const std::vector<ColumnSpec>& specs) {
  SetListName(listName);
  LoadColumnFormats();
  for (unsigned i = 0; i < rows.size(); ++i) FillRow(list, static_cast<int>(i), rows.GetValue(i), specs);
  return static_cast<int>(rows.size());
}

void CListDataBase::FillRow(CListControl& list, int index, const ArrayListMsg& row,
                            const std::vector<ColumnSpec>& specs) const {
  list.InsertItem(index, "");
  for (const ColumnSpec& spec : specs) {
    // Ends the row instead of skipping the spec, so specs should stand in rising order of
    // position.
    if (spec.position >= row.size()) break;
    std::string value = row.GetStringEx(spec.position);
    FormatValue(value, spec.key);
    SetCell(list, index, spec.key, value);
  }
}
