#pragma once
// The block groups of a block analysis: the market program builds them
// (its "Compile Data" codes 10 and 11), the formula library's block
// analysis window reads them and names the formulas of its columns. A group
// holds its blocks, the distinct stocks of a run, one weight and one list of
// values per stock (index-aligned) and the formula names to compute.
#include <afx.h>

#include <memory>
#include <vector>

class StockUserInfo;

// One block: its name and its known instruments.
struct BlockInfo {
  CString name;
  std::vector<StockUserInfo*> stocks;
};

// One block category with what a statistics run left in it.
struct BlockTypeInfo {
  CString name;
  std::vector<std::unique_ptr<BlockInfo>> blocks;
  std::vector<StockUserInfo*> stocks;  // the selected stocks of the last run
  std::vector<double> summaries;       // one per instrument result
  std::vector<std::vector<double>> results;
  // The indicators to compute, one per column; the block analysis tool
  // fills it.
  std::vector<CString> columns;

  // Frees the blocks and empties the run's lists (the name and the columns
  // stay); the destructor frees everything.
  void Clear() {
    blocks.clear();
    stocks.clear();
    summaries.clear();
    results.clear();
  }
};
