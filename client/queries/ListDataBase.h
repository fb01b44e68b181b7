#pragma once
// Fills a list control from the nested values of a transaction answer,
// column by column through the column keys of a named list, each value
// formatted by its column's key. The service dialogs make one on the stack
// and call it after each query.
#include <string>
#include <vector>

#include "client/queries/ListBase.h"

class ArrayListMsg;
class HashtableMsg;

class CListDataBase : public CListBase {
 public:
  // A column key and the position of its value in a row.
  struct ColumnSpec {
    std::string key;
    unsigned position = 0;
  };

  void LayoutControls(int, int) override {}
  virtual void FormatValue(std::string& value, const std::string& columnId) const { FormatCell(value, columnId); }
  // Rows of named fields; the list is not emptied first. Answers the
  // number of rows of the table.
  virtual int FillList(CListControl& list, const HashtableMsg& table, const std::string& listName);
  // Rows of values by position.
  virtual int FillFromRecords(CListControl& list, const ArrayListMsg& rows, const std::string& listName,
                              const std::vector<ColumnSpec>& specs);
  // Inserts row `index`; the cells stop at the first spec whose position
  // the row does not reach.
  void FillRow(CListControl& list, int index, const ArrayListMsg& row, const std::vector<ColumnSpec>& specs) const;
  virtual bool IsLoanColumn(const std::string& key) const { return key == "loan_bal" || key == "lend_bal"; }
};
