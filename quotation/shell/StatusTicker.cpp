// The index ticker of the status window.
#include "quotation/shell/StatusTicker.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace qshell {
namespace {

// Keeps the texts of an index ticker in a flat array, in blocks of five entries, and fills them
// from price quotes. FeedStatusTicker drives it: it settles the index set, from the installed
// source or else from the quotes, then passes each priced quote of a known instrument to
// OnIndexAnswer and UpdateIndexTicker. Selecting a set writes placeholders, which later quotes
// overwrite. MarqueePieces and DescribeStatusTicker read the texts back, and the first character
// of the price text carries the direction to the marquee. The state sits in unlocked globals, so
// calls must stay on one thread.
std::unique_ptr<std::vector<DrawIndexInfo>> g_ticker;
std::vector<StockUserInfo> g_indexSet;
bool g_setChanged = false;
MajorIndexFigures g_majorIndices[2];  // 18, 27
// installed while the program's objects are constructed: made on first use
StatusIndexSource& IndexSource() {
  static StatusIndexSource source;
  return source;
}
// whether the current set is the source's (else the first listed instruments)
bool g_setFromSource = false;

bool SameCode(const StockUserInfo& a, const StockUserInfo& b) {
  return a.codeInfo.type == b.codeInfo.type && a.GetCode() == b.GetCode();
}

// The sign of the change in the first character of a text.
void MarkSign(CString& text, double change) {
  // The mark overwrites a character instead of inserting one, so callers format a spare '+' in
  // front; SetAt needs that character to exist.
  if (text.IsEmpty()) return;
  text.SetAt(0, change < 0 ? '-' : change == 0 ? '=' : '+');
}

}  // namespace

std::vector<DrawIndexInfo>& GetStatusIndexArray() {
  if (!g_ticker) g_ticker = std::make_unique<std::vector<DrawIndexInfo>>(TickerEntries);
  return *g_ticker;
}

// A later GetStatusIndexArray makes a new array with empty texts, while g_indexSet stays as it
// was; references taken before the call dangle.
void FreeStatusIndexArray() { g_ticker.reset(); }

const std::vector<StockUserInfo>& StatusIndexSet() { return g_indexSet; }

void SelectStatusIndexSet(const std::vector<StockUserInfo>& set) {
  // A fourth record is kept in the set, but the loops over TickerIndices give a block to the first
  // three alone.
  g_indexSet.assign(set.begin(), set.begin() + std::min<size_t>(set.size(), 4));
  InitIndexTicker();
  g_setChanged = true;
}

bool StatusIndexSetChanged() { return g_setChanged; }
void ClearStatusIndexSetChanged() { g_setChanged = false; }

void InitIndexTicker() {
  std::vector<DrawIndexInfo>& entries = GetStatusIndexArray();
  for (DrawIndexInfo& entry : entries) entry.text.Empty();
  for (int i = 0; i < TickerIndices; ++i)
    if (static_cast<size_t>(i) < g_indexSet.size()) entries[i * TickerBlock].text = " " + g_indexSet[i].GetName();
  // This loop runs over all 20 entries, so the fourth block at 15 gets placeholders too, though it
  // gets no name.
  for (int b = 0; b < TickerEntries; b += TickerBlock) {
    entries[b + 1].text = "     —";
    entries[b + 2].text = "    —";
    entries[b + 3].text = "   —%";
    entries[b + 4].text = "    —";
  }
}

long TickerReference(const StockUserInfo& code) {
  const uint16_t type = static_cast<uint16_t>(code.codeInfo.type);
  const bool spot = IsListedSpotCode(code.codeInfo);
  // For example, type 0x6100 with reserved 500 gives 500 if it is no spot code, while type 0x6300
  // gives prevClose whatever reserved holds.
  if ((type & 0xF000) == 0x6000 && !spot && (type & 0xFF00) != 0x6300 && code.reserved != 0) return code.reserved;
  return code.prevClose;
}

bool UpdateIndexTicker(const StockUserInfo& code, long price, double amount) {
  int block = -1;
  // The set's position picks the block: a match at position 2 gives block 10. If the set held an
  // instrument twice, the later position would win.
  for (int i = 0; i < TickerIndices && static_cast<size_t>(i) < g_indexSet.size(); ++i)
    if (SameCode(g_indexSet[i], code)) block = i * TickerBlock;
  if (block < 0) return false;
  std::vector<DrawIndexInfo>& entries = GetStatusIndexArray();
  const uint16_t type = static_cast<uint16_t>(code.codeInfo.type);
  entries[block].stock = code;
  if ((type & 0xFF00) == 0x1100) entries[block].text = " 沪";
  else if ((type & 0xFF00) == 0x1200) entries[block].text = " 深";
  else entries[block].text = code.GetName().IsEmpty() ? code.GetCode() : code.GetName();

  int unit = GetKindPriceUnit(static_cast<short>(type));
  // The unit divides the price below, so a kind without a usable unit falls back to 1000.
  if (unit < 1) unit = 1000;
  const long reference = TickerReference(code);
  // A missing price or previous close counts as unchanged, even when the reference comes from the
  // reserved field.
  const double change = price < 1 || code.prevClose < 1 ? 0.0 : double(price - reference) / unit;
  const double value = double(price) / unit;
  CString text;
  if ((type & 0xF000) == 0x8000) {
    // Larger values get fewer decimals, to keep the text short: 1234.5 shows one, 598.89 two and
    // 99 still three, because the limits of 99 and 9 are exclusive.
    const int decimals = value >= 10000 ? 0 : value >= 1000 ? 1 : value > 99 ? 2 : value > 9 ? 3 : 4;
    text.Format("+%.*lf ", decimals, value);
  } else {
    text.Format("+%.2lf ", value);
  }
  entries[block + 1].text = text;
  // The change is written without its own sign, since MarkSign puts the direction in the first
  // character. With unit 100, price 59889 and reference 59880 the three texts become "+598.89 ",
  // "+0.09" and "+0.02%".
  text.Format("+%.2lf", fabs(change));
  entries[block + 2].text = text;
  // Multiplying by unit brings the change back to the scale of reference: 0.09 * 100 * 100 / 59880
  // is about 0.015 percent. The test on reference prevents a division by zero.
  const double percent = reference > 0 && change != 0 ? fabs(change) * unit * 100.0 / reference : 0.0;
  text.Format("+%.2lf%%", percent);
  entries[block + 3].text = text;
  // The price gets the mark as well, because MarqueePieces takes the colour of the whole block
  // from it.
  for (int i = 1; i <= 3; ++i) MarkSign(entries[block + i].text, change);
  if ((type & 0xF000) == 0x1000 && IsIndexCode(static_cast<short>(type))) text.Format(" %.2lf亿", amount / 1000000.0);
  else if ((type & 0xF000) == 0x1000 || (type & 0xF000) == 0x2000) text.Format(" %.2lf万", amount / 10000.0);
  else text = " ";
  // Kinds without an amount store a single blank, which MarqueePieces trims to nothing and leaves
  // out.
  entries[block + 4].text = text;
  return true;
}

// ---- the major indices

const MajorIndexFigures* GetMajorIndexFigures(int id) {
  return id == 18 ? &g_majorIndices[0] : id == 27 ? &g_majorIndices[1] : nullptr;
}

void ResetMajorIndexFigures() {
  for (MajorIndexFigures& figures : g_majorIndices) figures = MajorIndexFigures();
}

int CompareTrend(long price, long previousPrice, double amount, double previousAmount, long reference) {
  // The base code stays within 1 to 6, so the upper bits are free for the reference flag. A price
  // going from 100 to 101 with an unchanged amount and a reference of 105 gives 1 + 3 = 4, then
  // 0xFFFF0004, which is negative as an int; mask the low 16 bits to get the code.
  int trend = price > previousPrice ? 1 : price == previousPrice ? 2 : 3;
  if (amount <= previousAmount) trend += 3;
  if (reference > 0 && price < reference) trend |= static_cast<int>(0xFFFF0000u);
  return trend;
}

bool OnIndexAnswer(const StockUserInfo& code, long price, double amount) {
  const int id = GetIndexId(&code.codeInfo);
  auto* figures = const_cast<MajorIndexFigures*>(GetMajorIndexFigures(id));
  if (!figures || (price == figures->price && amount == figures->amount)) return false;
  // The old values must move to the previous fields before they are overwritten, since
  // CompareTrend compares the two pairs. On the first answer the previous values are 0.
  figures->previousPrice = figures->price;
  figures->previousAmount = figures->amount;
  figures->price = price;
  figures->amount = amount;
  // A change of the amount alone also adds an entry, so equal prices can follow each other in the
  // history.
  figures->history.push_back(price);
  if (figures->history.size() > MajorIndexHistory) figures->history.erase(figures->history.begin());
  figures->trend = CompareTrend(price, figures->previousPrice, amount, figures->previousAmount, code.prevClose);
  return true;
}

// ---- the program's feed

void InstallStatusIndexSource(StatusIndexSource source) {
  IndexSource() = std::move(source);
  // Clearing the flag makes the next feed select the new source's picks again, even if they equal
  // the current set.
  g_setFromSource = false;
}

void LoadStatusIndexSet() {
  if (IndexSource().load) IndexSource().load();
}

namespace {
// The order counts, because it decides the blocks. Only type and code are compared, so a record
// with a new previous close does not count as another set.
bool SameSet(const std::vector<StockUserInfo>& a, const std::vector<StockUserInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameCode(a[i], b[i])) return false;
  return true;
}
}  // namespace

namespace {
std::function<void()>& PicksListener() {
  static std::function<void()> listener;
  return listener;
}
}  // namespace

void SetStatusIndexPicksListener(std::function<void()> listener) { PicksListener() = std::move(listener); }

void NoteStatusIndexPicksChanged() {
  if (PicksListener()) PicksListener()();
}

std::vector<CodeInfo> StatusIndexPicks() {
  std::vector<CodeInfo> picks;
  if (IndexSource().current)
    for (const StockUserInfo& one : IndexSource().current()) {
      // The limit counts instruments that were found, so an unknown pick does not use up one of
      // the three places.
      if (picks.size() == TickerIndices) break;
      if (StockUserInfo* stock = FindStock(one.GetCode(), one.codeInfo.type, FindFlag::Code, 0))
        picks.push_back(stock->codeInfo);
    }
  return picks;
}

bool FeedStatusTicker(const std::vector<TickerQuote>& quotes) {
  // the source's set, with the stock manager's records of its instruments
  std::vector<StockUserInfo> picked;
  if (IndexSource().current)
    for (const StockUserInfo& one : IndexSource().current()) {
      if (picked.size() == TickerIndices) break;
      if (StockUserInfo* stock = FindStock(one.GetCode(), one.codeInfo.type, FindFlag::Code, 0))
        picked.push_back(*stock);
    }
  if (!picked.empty()) {
    // Selecting resets the texts to placeholders, so it is done on a real change; otherwise each
    // feed would wipe the ticker and report it as changed.
    if (!g_setFromSource || !SameSet(picked, g_indexSet)) SelectStatusIndexSet(picked);
    g_setFromSource = true;
  } else if (g_setFromSource) {
    // the picks were taken away: the listed instruments again
    SelectStatusIndexSet({});
    g_setFromSource = false;
  }
  // The fallback set is chosen once, in the order of the quotes, and then kept while no source set
  // replaces it. Quotes without a price count here too.
  if (g_indexSet.empty()) {
    std::vector<StockUserInfo> set;
    for (const TickerQuote& quote : quotes) {
      if (set.size() == TickerIndices) break;
      if (StockUserInfo* stock = FindStock(quote.code.c_str(), static_cast<short>(quote.codeType), FindFlag::Code, 0))
        set.push_back(*stock);
    }
    if (set.empty()) return false;
    SelectStatusIndexSet(set);
  }
  bool changed = false;
  for (const TickerQuote& quote : quotes) {
    if (quote.price <= 0) continue;
    StockUserInfo* stock = FindStock(quote.code.c_str(), static_cast<short>(quote.codeType), FindFlag::Code, 0);
    if (!stock) continue;
    // This comes before the ticker update because the major indices' figures are kept even when
    // the index is not in the current set.
    OnIndexAnswer(*stock, quote.price, quote.amount);
    const std::vector<DrawIndexInfo>& entries = GetStatusIndexArray();
    // entries refers to the live array, so the texts are copied to have something to compare after
    // the update.
    std::vector<CString> before;
    for (const DrawIndexInfo& entry : entries) before.push_back(entry.text);
    if (!UpdateIndexTicker(*stock, quote.price, quote.amount)) continue;
    // Once a difference is found the comparing stops, but the remaining quotes are still written
    // to the ticker.
    for (size_t i = 0; i < entries.size() && !changed; ++i) changed = entries[i].text != before[i];
  }
  return changed;
}

std::string DescribeStatusTicker() {
  std::string text;
  const std::vector<DrawIndexInfo>& entries = GetStatusIndexArray();
  for (size_t i = 0; i < TickerIndices * TickerBlock && i < entries.size(); ++i) {
    if (i) text += "|";
    text += static_cast<const char*>(entries[i].text);
  }
  return text;
}

std::vector<MarqueePiece> MarqueePieces() {
  std::vector<MarqueePiece> pieces;
  const std::vector<DrawIndexInfo>& entries = GetStatusIndexArray();
  for (int b = 0; b < TickerIndices * TickerBlock; b += TickerBlock) {
    CString name = entries[b].text;
    name.Trim();
    // A block without a name belongs to no index, so a set of two gives two groups of pieces.
    if (name.IsEmpty()) continue;
    pieces.push_back({name, 0, true});
    // the sign mark that the model keeps in the first character
    const char mark = entries[b + 1].text.IsEmpty() ? '=' : entries[b + 1].text[0];
    const int sign = mark == '+' ? 1 : mark == '-' ? -1 : 0;
    for (int i = 1; i <= 4; ++i) {
      CString text = entries[b + i].text;
      text.Trim();
      if (text.IsEmpty()) continue;
      if (i <= 3 && (text[0] == '+' || text[0] == '-' || text[0] == '=')) {
        // the price plain; an unchanged change without a mark
        if (i == 1 || text[0] == '=') text = text.Mid(1);
      }
      if (!text.IsEmpty()) pieces.push_back({text, i == 4 ? 0 : sign, false});
    }
  }
  return pieces;
}

std::string DescribeMarquee() {
  std::string text;
  for (const MarqueePiece& piece : MarqueePieces()) {
    if (!text.empty()) text += " ";
    text += static_cast<const char*>(piece.text);
  }
  return text;
}

}  // namespace qshell
