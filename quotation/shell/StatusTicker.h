#pragma once
// The status window's index ticker: a program-wide array of 20 entries, a
// block of five per index of the current index set (blocks at 0, 5 and 10;
// the set's fourth index is not shown): the index's name, its price, its
// change, its relative change and its amount, each a text. The status
// window does not draw it. Main thread only.
#include <afx.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace qshell {

struct DrawIndexInfo {
  StockUserInfo stock;
  CString text;
  long values[3] = {0, 0, 0};
};

constexpr int TickerEntries = 20;
constexpr int TickerBlock = 5;
constexpr int TickerIndices = 3;

// The array (made on first use).
std::vector<DrawIndexInfo>& GetStatusIndexArray();
// The current index set (at most four records); selecting one rebuilds the
// placeholders and raises the changed flag.
const std::vector<StockUserInfo>& StatusIndexSet();
void SelectStatusIndexSet(const std::vector<StockUserInfo>& set);
bool StatusIndexSetChanged();
void ClearStatusIndexSetChanged();
// Empties the texts and writes the placeholders: " name" at 0, 5, 10,
// "     —" at 1, 6, 11, 16, "    —" at 2, 7, 12, 17 and 4, 9, 14, 19 and
// "   —%" at 3, 8, 13, 18.
void InitIndexTicker();
// A price (in the code's price unit) and an amount of an instrument: when
// it is an index of the current set, its block shows them. False for any
// other instrument.
bool UpdateIndexTicker(const StockUserInfo& code, long price, double amount);
// The reference price of the change: the second reference (the field after
// the previous close) for gold codes other than the spot contracts when it
// is set, else the previous close.
long TickerReference(const StockUserInfo& code);
// Frees the array (at exit).
void FreeStatusIndexArray();

// The figures the ticker keeps of the two major indices (ids 18 and 27 of
// the stock manager: Shanghai and Shenzhen): price and amount, their values
// before the last change, the last prices (at most MajorIndexHistory) and
// the trend code of the last change.
constexpr size_t MajorIndexHistory = 8;
struct MajorIndexFigures {
  long price = 0, previousPrice = 0;
  double amount = 0, previousAmount = 0;
  std::vector<long> history;
  int trend = 0;
};
// The figures of major index 18 or 27 (null for another id).
const MajorIndexFigures* GetMajorIndexFigures(int id);
// The trend of a change: 1 to 3 when the price rose, stayed or fell, 4 to 6
// the same when the amount fell or stayed; the upper 16 bits set when the
// price lies below its reference.
int CompareTrend(long price, long previousPrice, double amount, double previousAmount, long reference);
// A price and amount of an instrument: for the major indices 18 and 27, when
// either changed, the new figures are kept. False for any other instrument
// and for unchanged figures.
bool OnIndexAnswer(const StockUserInfo& code, long price, double amount);
// Forgets the major indices' figures.
void ResetMajorIndexFigures();

// What the program's quote session knows of one listed instrument.
struct TickerQuote {
  uint16_t codeType = 0;
  std::string code;
  long price = 0;  // 0 until a price came
  double amount = 0;
};
// Where the status window's index set comes from: the index strip's
// current group (the user's picks of "指数条设置", its defaults otherwise),
// installed at start by the index strip's owner, whose file the first page
// frame has read (`LoadStatusIndexSet`). Without a source, or while its
// group holds no listed instrument, the first three instruments the stock
// manager knows make the set.
struct StatusIndexSource {
  std::function<void()> load;
  std::function<std::vector<StockUserInfo>()> current;
};
void InstallStatusIndexSource(StatusIndexSource source);
// The instruments of the source's set that the stock manager knows (the
// picks of another class's market once its list came), for their prices'
// subscription.
std::vector<CodeInfo> StatusIndexPicks();
// The user changed the picks ("指数条设置" took OK): the program's
// listener feeds the ticker the new set at once and subscribes its prices.
void SetStatusIndexPicksListener(std::function<void()> listener);
void NoteStatusIndexPicksChanged();
void LoadStatusIndexSet();
// The program's feed: the set of the source (taken again at every feed, so
// that a changed pick shows at the next prices), else the first three
// listed instruments; then every priced instrument updates the ticker and
// the major indices' figures. True when the ticker changed (the status
// window repaints then).
bool FeedStatusTicker(const std::vector<TickerQuote>& quotes);
// The ticker's texts of the shown blocks, "|" between the entries.
std::string DescribeStatusTicker();

// What the marquee of the status window draws of the ticker: per index its
// name, then its price, change, relative change and (when there is one) its
// amount, each with the sign of the change (1 rise, -1 fall, 0 none). The
// price carries no sign mark, the change and the relative change a '+' or
// '-' (none when unchanged).
struct MarqueePiece {
  CString text;
  int sign = 0;
  bool name = false;
};
std::vector<MarqueePiece> MarqueePieces();
// The pieces in one line, a blank between them ("黄金9999 598.89 +0.09 ...").
std::string DescribeMarquee();

}  // namespace qshell
