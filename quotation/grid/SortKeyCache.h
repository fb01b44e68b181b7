#pragma once
// The sort keys with which a quote table orders its list of instruments by
// a column whose values its cells do not hold: the finance figures (ids
// 11151-11159 and 11172-11199) by number, 名称 and 代码 by text.
//
// The first `kept` entries of the list (the table's fixed rows) stay in
// front as null entries. Numeric keys are kept after the sort so a cell can
// show the value it was sorted by (GetKeyValue); null records leave the
// list. Text keys are dropped after the sort, so the next sort by text
// builds them again. UI thread only.
#include <afxtempl.h>

#include <vector>

class StockUserInfo;

class SortKeyCache {
 public:
  using StockList = CArray<StockUserInfo*, StockUserInfo*>;

  // Orders the list by the column, ascending with `ascending` 1 (numbers
  // from small to large, texts from the lowest byte up). The keys are
  // built again when the column changes or the list no longer matches
  // them. The numeric keys in list order, or null (no list, no finance
  // key, or text keys).
  const double* Sort(StockList* list, int columnId, int ascending, int kept);
  // The value a numeric sort gave the entry `index` (counted after the
  // kept entries); the invalid marker when there is none or the entry is
  // another instrument.
  double GetKeyValue(int index, const StockUserInfo* stock) const;
  // Keys freed, counts 0, no column, no direction.
  void Reset();
  int GetColumnId() const { return m_nColumnId; }
  int GetKeyCount() const { return static_cast<int>(m_numeric.size() + m_texts.size()); }
  int GetKeptCount() const { return m_nKept; }

  static bool IsFinanceColumn(int columnId);
  static bool IsTextColumn(int columnId);

 private:
  struct NumericKey {
    double value;
    StockUserInfo* stock;
  };
  struct TextKey {
    char text[64];
    StockUserInfo* stock;
  };
  bool BuildFinanceKeys(StockList* list, int columnId, int kept);
  void BuildTextKeys(StockList* list, int columnId, int kept);

  StockList* m_pList = nullptr;
  int m_nColumnId = -1;
  int m_nDirection = -1;
  int m_nKept = 0;
  std::vector<NumericKey> m_numeric;
  std::vector<TextKey> m_texts;
  std::vector<double> m_values;
};
