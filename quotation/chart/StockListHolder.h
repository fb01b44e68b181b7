#pragma once
// A holder of market-list records (a view, a quote table, a report, a
// panel) that takes part in every StockListRebuild (ChartView.h). From its
// construction to its end it is known to the rebuilds: the outermost
// rebuild's start has it note the codes of the listed records it holds,
// and that rebuild's end, once the lists are whole again, has it give each
// noted pointer the listed stock of its code again (or none, when the code
// is no longer listed). The views are asked first at the end, the others
// after them, each group in the order it was made. A holder made while a
// rebuild is under way is not asked at its end; one that ends meanwhile is
// not asked either. Main thread only.
#include <unordered_set>

class StockUserInfo;

class StockListHolder {
 public:
  // The records the market lists hold when a rebuild starts.
  using ListedStocks = std::unordered_set<const StockUserInfo*>;

  StockListHolder();
  virtual ~StockListHolder();
  StockListHolder(const StockListHolder&) = delete;
  StockListHolder& operator=(const StockListHolder&) = delete;

  // Notes the code of every held pointer found in `listed`; only the codes
  // may be read at the end, as the records may be deleted before it.
  virtual void NoteListedStocks(const ListedStocks& listed) = 0;
  // Gives each pointer noted and still held the listed stock of its code.
  virtual void RefindListedStocks() = 0;

 protected:
  // A holder that looks its records up again before the other holders (the
  // views, whose stocks the objects they host may read).
  struct AskedFirst {};
  explicit StockListHolder(AskedFirst);
};
