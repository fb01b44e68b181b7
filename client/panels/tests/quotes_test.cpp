// The quote panels: the quotation table's rows, its cells lit by pushed
// quotes and its order proposals; the depth ladder's layouts, bars, clicks
// and stored layout.
#include <gtest/gtest.h>

#include "client/business/InstMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/ScrollList.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/MultiQtDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuotationDlg.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;

// The highlight start times come from this value, so a test moves time by assigning it. SetUp puts
// it back to 10000.
DWORD g_now = 0;
DWORD TestClock() { return g_now; }

using panelstest::ProposalCatcher;

// The lot goes into the field right after the bid price, the layout that puts a price and its lot
// side by side. Arguments left out write 0, the same as a new record holds.
QuoteRecord Quote(const std::string& id, double last, double bid = 0, int bidLot = 0) {
  QuoteRecord quote;
  quote.key = InstKey(id);
  quote.SetField(QuoteRecord::kLast, last);
  quote.SetField(QuoteRecord::kBid1, bid);
  quote.SetField(QuoteRecord::kBid1 + 1, bidLot);
  return quote;
}

// The panel reads the shared instrument table, quote cache and options, so both SetUp and TearDown
// clear the tables and the cache to keep one test's data out of the next.
class QuotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CConfigMgr& config = CConfigMgr::Instance();
    // These options are set before a panel exists. The first one decides which rows the fill
    // makes, the other two whether clicks propose orders.
    config.m_QtLoadAllInst = true;
    config.m_ClickUpdateTrade = true;
    config.m_DbClickUpdateTrade = true;
    // The second argument is the market kind, the third the tick and the last one the size of a
    // lot: 1 for the first entry, 1000 for the others. The entries are added out of name order, so
    // the row order in the tests comes from the panel.
    tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au(T+5)", 2, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au99.99", 0, 0.01, 0, 0, 1000);
    tablefill::AddInst("AuQ5", 5, 0.01, 0, 0, 1000);
    tablefill::AddInst("AuQ6", 6, 0.01, 0, 0, 1000);
    g_now = 10000;
  }
  // Kept apart from SetUp so that a test can first fill the cache or write a column file, which
  // the panel takes up while it is created. The clock is replaced before any quote is pushed, or
  // the highlights would start at real time.
  void Open() {
    ASSERT_TRUE(panel.Create(IDD_QUOTATION, &parent));
    panel.SetClock(&TestClock);
    panel.MoveWindow(0, 0, 800, 200);
    panel.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // A test that uses no window, or whose creation failed, leaves no handle to destroy. The
    // window goes before the tables it shows are emptied.
    if (::IsWindow(panel.m_hWnd)) panel.DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  CMulLanListCtl& list() { return panel.GetList(); }
  // Searches the text of the instrument column from row 0, so it needs that column in the list.
  int Row(const char* id) { return list().FindRowByCellText("instID", id, 0); }
  // The text colour given to a cell, 0 when none.
  COLORREF CellColour(int row, const char* key) {
    // The lookup gives a null pointer for a cell without a colour. Black is 0 too, so a black text
    // could not be told from none here.
    const CListControl::GridColor* colour = list().FindCellColor(row, list().FindColumnById(key));
    return colour ? colour->text : 0;
  }
  // SendMessage returns after the panel has handled the quote, so a temporary record lives long
  // enough and the cells can be checked at once.
  void Push(const QuoteRecord& quote) { ::SendMessage(panel.m_hWnd, kMsgQuoteUpdated, WPARAM(&quote), 0); }
  businesstest::ProgramFolderScope folder;
  // Declared before the panel, which keeps its address: members are built in this order and
  // destroyed in reverse.
  ParentWindow parent;
  CQuotationDlg panel{&parent};
};

TEST_F(QuotationTest, RowsLeaveOutKindsFiveAndSixAndTheToggleIsStored) {
  Open();
  std::vector<std::string> ids;
  for (int row = 0; row < list().GetItemCount(); ++row) ids.push_back(Cell(list(), row, "instID"));
  // Sorted by the bytes of the name: '5' comes before 'D', and '(' before '9'. The entries of
  // kinds 5 and 6 are absent although every instrument is asked for.
  EXPECT_EQ(ids, (std::vector<std::string>{"Ag(T+D)", "Au(T+5)", "Au(T+D)", "Au99.99"}));
  // The position column counts from 1, so row index 2 shows 3.
  EXPECT_EQ(Cell(list(), 2, "pos"), "3");
  // Favourites only (none chosen), then every instrument again.
  ::SendMessage(panel.m_hWnd, WM_COMMAND, kCommandToggleAllInst, 0);
  EXPECT_EQ(list().GetItemCount(), 0);
  EXPECT_EQ(panelstest::UserOption("QtLoadAllInst"), "0");
  ::SendMessage(panel.m_hWnd, WM_COMMAND, kCommandToggleAllInst, 0);
  EXPECT_EQ(list().GetItemCount(), 4);
  EXPECT_EQ(panelstest::UserOption("QtLoadAllInst"), "1");
  // A trading state reaches its row by the row's instrument.
  InstStateInfo state{"Au(T+D)", "X", "1"};
  ::SendMessage(panel.m_hWnd, kMsgInstState, WPARAM(&state), 0);
  EXPECT_EQ(Cell(list(), Row("Au(T+D)"), "tradestate"), "X");
  EXPECT_EQ(::SendMessage(panel.m_hWnd, kMsgInstState, 0, 0), 1) << "no record: ignored";
}

TEST_F(QuotationTest, PushedQuotesLightWhatChangedAgainstTheLastQuote) {
  // Cached before the panel opens, so the value arrives with the fill and not as a push. A fill
  // lights nothing.
  CQuoteCache::Instance().UpdateQuote(Quote("Au(T+D)", 10, 9.99, 5));
  Open();
  const int row = Row("Au(T+D)");
  EXPECT_EQ(Cell(list(), row, "last"), "10.00") << "the fill shows the cached quote";
  EXPECT_TRUE(panel.Highlights().empty());
  // The first push is compared with a zero record: all that is not zero lights.
  QuoteRecord first = Quote("Au(T+D)", 10, 9.99, 5);
  // The sign decides the colour: against zero, -0.5 is a fall and lights bearish, while the price
  // 10 and the lot 5 are rises.
  first.upDown = -0.5;
  Push(first);
  EXPECT_EQ(CellColour(row, "last"), SchemeColor("clrPriceBull"));
  EXPECT_EQ(CellColour(row, "upDown"), SchemeColor("clrPriceBearish"));
  EXPECT_EQ(CellColour(row, "bidLot1"), SchemeColor("clrPriceBull"));
  EXPECT_EQ(Cell(list(), row, "upDown"), "-0.50");
  const size_t lit = panel.Highlights().size();
  EXPECT_EQ(lit, 4u);  // last, upDown, bid1, bidLot1
  // Within 0.001: not written and not lit again.
  g_now = 10900;
  // The last price moves from 10 to 10.0005, a step of 0.0005 and so under the 0.001 limit. The
  // clock already stands at 10900, so an entry lit again would show that start instead of 10000.
  QuoteRecord same = first;
  same.SetField(QuoteRecord::kLast, 10.0005);
  Push(same);
  for (const HighlightCell& cell : panel.Highlights()) EXPECT_EQ(cell.start, 10000u);
  // A quantity falling lights bearish; the price moving lights bull; the
  // same cell keeps one entry with the later start.
  QuoteRecord next = same;
  // 10.002 lies more than 0.001 from both 10 and 10.0005, so it counts as a change against either,
  // even though two decimals still show 10.00.
  next.SetField(QuoteRecord::kLast, 10.002);
  next.SetField(QuoteRecord::kBid1 + 1, 3);
  Push(next);
  EXPECT_EQ(CellColour(row, "bidLot1"), SchemeColor("clrPriceBearish"));
  EXPECT_EQ(Cell(list(), row, "bidLot1"), "3");
  // The price and the bid lot were lit before, so their entries are renewed with start 10900 and
  // the count stays at four.
  EXPECT_EQ(panel.Highlights().size(), lit);
  // Expiry: more than a second after the last change.
  panel.ExpireHighlights(11000);
  // 11000 - 10000 is exactly 1000, and an entry has to be older than that to go.
  EXPECT_EQ(panel.Highlights().size(), lit) << "a second old: not yet";
  panel.ExpireHighlights(11001);
  // At 11001 the entries of upDown and bid1, started at 10000, are 1001 old and go. Those of last
  // and bidLot1 are 101 old and stay until 11901.
  EXPECT_EQ(panel.Highlights().size(), 2u) << "the cells changed at 10900 stay";
  // Expiry gives the cell the normal price colour and does not merely drop the entry.
  EXPECT_EQ(CellColour(row, "upDown"), SchemeColor("clrPriceText"));
  panel.ExpireHighlights(11901);
  EXPECT_TRUE(panel.Highlights().empty());
  EXPECT_EQ(CellColour(row, "bidLot1"), SchemeColor("clrPriceText"));
  // A refill starts without highlights of the old rows.
  Push(Quote("Au(T+D)", 11));
  // Without a lit cell here the empty list after the refill would prove nothing.
  ASSERT_FALSE(panel.Highlights().empty());
  panel.FillList();
  EXPECT_TRUE(panel.Highlights().empty());
  EXPECT_EQ(list().CellColorCount(), 0u);
}

TEST_F(QuotationTest, WithoutTheInstrumentColumnQuotesFindNoRowButStatesDo) {
  const std::string file = CConfigMgr::Instance().GetListIniPath("QtSel");
  ::CreateDirectoryA(file.substr(0, file.find_last_of("\\/")).c_str(), nullptr);
  // The column file has to be written before Open, since the list takes its columns from it on
  // creation. It leaves out instID, the column by which a quote looks for its row.
  ASSERT_EQ(CListCtlEx::WriteDefaultColumns(file.c_str(), {"name", "tradestate", "last"}, {"名称", "状态", "最新价"}),
            1);
  Open();
  ASSERT_EQ(list().GetItemCount(), 4);
  Push(Quote("Au(T+D)", 12));
  // The quote is dropped without an error: no row is found, so no cell is written or lit.
  EXPECT_TRUE(panel.Highlights().empty());
  InstStateInfo state{"Au(T+D)", "Y", "1"};
  ::SendMessage(panel.m_hWnd, kMsgInstState, WPARAM(&state), 0);
  // The row is given by number because Row() searches the missing column. In name order, index 2
  // is Au(T+D).
  EXPECT_EQ(Cell(list(), 2, "tradestate"), "Y");
}

TEST_F(QuotationTest, ProposalsByMarketKindAndHoldings) {
  StorageEntry stock;
  // Stock is held in units and the order in lots: 3000 / 1000 gives the expected amount of 3.
  stock.counts[kStorCanUseAmt] = 3000;
  tablefill::SetStorage("Au99.99", stock);
  PosiEntry longAu{InstKey("Au(T+D)")};
  longAu.longSide.counts[kPosiAmount] = longAu.longSide.counts[kPosiCanUse] = 4;
  tablefill::SetPosition(longAu, false);
  PosiEntry shortAg{InstKey("Ag(T+D)")};
  shortAg.shortSide.counts[kPosiAmount] = shortAg.shortSide.counts[kPosiCanUse] = 2;
  tablefill::SetPosition(shortAg, false);
  QuoteRecord quote = Quote("Au(T+D)", 280, 279.5);
  quote.SetField(QuoteRecord::kAsk1, 280.5);
  CQuoteCache::Instance().UpdateQuote(quote);
  // Side 1 buys and 2 sells; kind 3 opens and 4 closes. One instrument has a quote, so the others
  // are proposed at price 0. Au(T+D) is sold and so takes the bid of 279.5, not the last price of
  // 280 or the ask of 280.5.
  const struct {
    const char* id;
    int side, kind, amount;
    double price;
  } cases[] = {
      {"Au99.99", 2, 1, 3, 0},      // usable stock: sell it
      {"Au(T+D)", 2, 4, 4, 279.5},  // a long position: close it at the bid
      {"Ag(T+D)", 1, 4, 2, 0},      // a short one: buy to close
      {"Au(T+5)", 1, 3, 1, 0},      // nothing held: open one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const OrderParam order = MakeQuoteProposal(c.id);
    EXPECT_EQ(order.tradeType.bs, c.side);
    EXPECT_EQ(order.tradeType.kind, c.kind);
    EXPECT_EQ(order.amount, c.amount);
    EXPECT_DOUBLE_EQ(order.price, c.price);
    EXPECT_EQ(order.orderCmd, "0");
  }
  // The stock goes with the positions, so the instrument that was proposed as a sale of 3 now
  // becomes a purchase of 1.
  tablefill::ResetPositions();
  const OrderParam none = MakeQuoteProposal("Au99.99");
  EXPECT_EQ(none.tradeType.bs, 1) << "no stock: buy";
  EXPECT_EQ(none.amount, 1);
  // Clicks propose with their flag, by their options; a click below the rows nothing.
  Open();
  ProposalCatcher catcher;
  NMITEMACTIVATE activate = {};
  // The header is filled as the list control would fill it, because the panel's handler is chosen
  // by control id and notification code.
  activate.hdr.hwndFrom = list().m_hWnd;
  activate.hdr.idFrom = kListControlId;
  for (auto [code, row] :
       {std::pair<UINT, int>{NM_CLICK, Row("Au(T+D)")}, {NM_DBLCLK, Row("Au(T+D)")}, {NM_CLICK, -1}}) {
    activate.hdr.code = code;
    activate.iItem = row;
    ::SendMessage(panel.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
  }
  // Three notifications give two proposals, as row -1 means a click below the rows. The flag is 0
  // for a click and 1 for a double click.
  ASSERT_EQ(catcher.proposals.size(), 2u);
  EXPECT_EQ(catcher.proposals[0].second, 0);
  EXPECT_EQ(catcher.proposals[1].second, 1);
  EXPECT_EQ(catcher.proposals[1].first.key.instId, "Au(T+D)");
  // Changed while the panel is open, so the option has to be read at the click. Row 0 is a valid
  // row, which leaves the option as the reason for no proposal.
  CConfigMgr::Instance().m_ClickUpdateTrade = false;
  activate.hdr.code = NM_CLICK;
  activate.iItem = 0;
  ::SendMessage(panel.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
  EXPECT_EQ(catcher.proposals.size(), 2u);
}

TEST(QuoteCells, TextsByColumn) {
  QuoteRecord quote;
  quote.key = InstKey("Xx");  // not in the table: tick 0.01
  // A volume is cut to a whole number without separators, 1234.9 to 1234, while the weight is
  // rounded to three decimals.
  quote.SetField(QuoteRecord::kVolume, 1234.9);
  quote.SetField(QuoteRecord::kWeight, 1.23456);
  // Date and time are numbers whose decimal digits are the parts: 93005 is 9, 30 and 05. The hour
  // gets no leading zero.
  quote.SetField(QuoteRecord::kQuoteDate, 20261216);
  quote.SetField(QuoteRecord::kQuoteTime, 93005);
  quote.SetField(QuoteLevelField(true, 7, false), 1234.567);
  quote.SetField(QuoteLevelField(true, 7, true), 12);
  // The double nearest to -1.005 is slightly smaller in size, so plain two-decimal printf
  // formatting would give -1.00. The expected -1.01 needs rounding that allows for this.
  quote.upDownRate = -1.005;
  const struct {
    const char* key;
    const char* text;
  } cases[] = {{"volume", "1234"},       {"weight", "1.235"},  {"quoteDate", "2026-12-16"},
               {"quoteTime", "9:30:05"}, {"ask7", "1,234.57"}, {"askLot7", "12"},
               {"upDownRate", "-1.01"},  {"unknown", ""},      {"bid10", "0.00"}};
  // A column key that is not known gives an empty text, but a known level without a value gives
  // 0.00.
  for (const auto& c : cases) EXPECT_EQ(QuoteCellText(quote, c.key), c.text) << c.key;
}

// ---- the depth ladder ----

class LadderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    // The layout is a stored option that SwitchLayout changes, so it is put back to up-down before
    // a ladder is created.
    CConfigMgr::Instance().SetMultiQtShowMode(0);
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    QuoteRecord quote;
    quote.key = InstKey("Au(T+D)");
    // Asks run from 281 to 290 and bids from 279 down to 270, so a price alone tells its side and
    // level. Ask 2 holds the largest quantity, 40, which sets the bar scale.
    for (int level = 1; level <= 10; ++level) {
      quote.SetField(QuoteLevelField(true, level, false), 280 + level);
      quote.SetField(QuoteLevelField(false, level, false), 280 - level);
      quote.SetField(QuoteLevelField(true, level, true), level == 2 ? 40 : 10);
      quote.SetField(QuoteLevelField(false, level, true), 10);
    }
    CQuoteCache::Instance().UpdateQuote(quote);
  }
  void Open(CMultiQtDlg& ladder, int width, int height) {
    ASSERT_TRUE(ladder.Create(IDD_MULTI_QT, &parent));
    ladder.MoveWindow(0, 0, width, height);
    ladder.ShowWindow(SW_SHOW);
  }
  void Choose(CMultiQtDlg& ladder) {
    OrderParam chosen;
    chosen.key = InstKey("Au(T+D)");
    // The order is a local record passed by address, so the ladders have to take what they need
    // from it before Notify returns.
    CMsgNotifyMgr::Instance().Notify(kGroupInstrumentChosen, kMsgOrderProposal, WPARAM(&chosen), 0);
  }
  void TearDown() override {
    // A test may open one ladder or both, and those without a window are passed over.
    for (CMultiQtDlg* ladder : {&panel, &other})
      if (::IsWindow(ladder->m_hWnd)) ladder->DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CMultiQtDlg panel{&parent};
  CMultiQtDlg other{&parent};
};

TEST_F(LadderTest, UpDownLevelsAroundTheMiddleBarsByTheLargestQuantity) {
  const int h = 20;
  // A header of 20 pixels and six rows of 20 make 140, with the middle line at 80.
  Open(panel, 285, 20 + 6 * h);  // three rows each side
  ASSERT_EQ(panel.RowHeight(), h);
  Choose(panel);
  ASSERT_EQ(panel.GetInst().instId, "Au(T+D)");
  EXPECT_DOUBLE_EQ(panel.BarScale(), 5.0);  // (285 - 85) / 40
  const int middle = 20 + 3 * h;
  // Side 0 is the asks, which climb from the middle, and side 1 the bids, which go down from it.
  // Level 1 of both sides touches the line: 60 to 80 and 80 to 100.
  EXPECT_EQ(panel.LevelRect(0, 1), CRect(0, middle - h, 285, middle));
  EXPECT_EQ(panel.LevelRect(1, 1), CRect(0, middle, 285, middle + h));
  EXPECT_FALSE(panel.LevelRect(0, 3).IsRectEmpty());
  // Three rows fit on a side, so level 4 has no room and gets an empty rectangle, which also keeps
  // it from being clicked.
  EXPECT_TRUE(panel.LevelRect(0, 4).IsRectEmpty());
  EXPECT_TRUE(panel.LevelRect(1, 4).IsRectEmpty());
  // The bars, drawn in the level's gradient colour: level 1 of the bids
  // (quantity 10) is 50 pixels long.
  const int y = middle + h / 2;
  const COLORREF bar = GradientColor(SchemeColor("MultiQtBlockBuyBegin"), SchemeColor("MultiQtBlockBuyEnd"), 1);
  // Bars grow leftwards from the right edge. Bid 1 covers x 235 to 285, so 280 lies in the bar and
  // 225 on the background.
  EXPECT_EQ(platform::test::WindowPixel(panel.m_hWnd, 285 - 5, y), bar);
  EXPECT_EQ(platform::test::WindowPixel(panel.m_hWnd, 285 - 60, y), SchemeColor("clrbk"));
  // The sell colours are passed end first, the reverse of the buy side.
  const COLORREF askBar3 = GradientColor(SchemeColor("MultiQtBlockSellEnd"), SchemeColor("MultiQtBlockSellBegin"), 3);
  EXPECT_EQ(platform::test::WindowPixel(panel.m_hWnd, 285 - 3, middle - 3 * h + h / 2), askBar3);
  // A click on ask 3 buys one at ask 3; nothing below the shown levels.
  ProposalCatcher catcher;
  platform::test::Click(panel.m_hWnd, 100, middle - 3 * h + h / 2);
  platform::test::Pump();
  ASSERT_EQ(catcher.proposals.size(), 1u);
  // This refers into the catcher's own store, so it is read before the next proposal is added.
  const OrderParam& buy = catcher.proposals[0].first;
  EXPECT_EQ(buy.tradeType.bs, 1);
  EXPECT_EQ(buy.tradeType.kind, 3);
  EXPECT_EQ(buy.amount, 1);
  EXPECT_DOUBLE_EQ(buy.price, 283);
  EXPECT_EQ(catcher.proposals[0].second, 0);
  EXPECT_FALSE(panel.ProposeAt(CPoint(100, 5), 0)) << "the header is no level";
  // A double click on bid 2 sells at bid 2 with flag 1.
  EXPECT_TRUE(panel.ProposeAt(CPoint(100, middle + h + 2), 1));
  // The point has y 102, inside bid 2, which runs from 100 to 120.
  ASSERT_EQ(catcher.proposals.size(), 2u);
  EXPECT_EQ(catcher.proposals[1].first.tradeType.bs, 2);
  EXPECT_DOUBLE_EQ(catcher.proposals[1].first.price, 278);
  EXPECT_EQ(catcher.proposals[1].second, 1);
}

TEST_F(LadderTest, LeftRightLayoutIsStoredAndNarrowLaddersDrawNoBars) {
  const int h = 20;
  Open(panel, 400, 20 + 5 * h);
  Choose(panel);
  panel.SwitchLayout();
  EXPECT_EQ(panel.GetLayout(), 1);
  EXPECT_EQ(panelstest::UserOption("MultiQtShowMode"), "1");
  // Asks take the left half and bids the right, and both count down from the header, so five rows
  // now hold five levels a side.
  EXPECT_EQ(panel.LevelRect(0, 5), CRect(0, 20 + 4 * h, 200, 20 + 5 * h));
  EXPECT_EQ(panel.LevelRect(1, 5), CRect(200, 20 + 4 * h, 400, 20 + 5 * h));
  EXPECT_TRUE(panel.LevelRect(0, 6).IsRectEmpty());
  // The scale uses the width of one side, 200, and not the whole 400: 115 / 40 = 2.875 pixels for
  // one unit.
  EXPECT_DOUBLE_EQ(panel.BarScale(), (200.0 - 85) / 40);
  // A new ladder starts in the stored layout; narrower than 86 pixels a
  // side it draws no bars.
  Open(other, 160, 20 + 2 * h);
  EXPECT_EQ(other.GetLayout(), 1);
  Choose(other);
  // (Above the level's text, where a bar would begin.)
  EXPECT_EQ(platform::test::WindowPixel(other.m_hWnd, 160 - 2, 20 + 2), SchemeColor("clrbk"));
  EXPECT_EQ(platform::test::WindowPixel(other.m_hWnd, 80 - 2, 20 + 2), SchemeColor("clrbk"));
  EXPECT_EQ(platform::test::WindowPixel(panel.m_hWnd, 400 - 2, 20 + 2),
            GradientColor(SchemeColor("MultiQtBlockBuyBegin"), SchemeColor("MultiQtBlockBuyEnd"), 1));
  // An instrument without a quote shows empty levels; quotes of other
  // instruments are ignored.
  OrderParam chosen;
  chosen.key = InstKey("Ag(T+D)");
  ::SendMessage(other.m_hWnd, kMsgOrderProposal, WPARAM(&chosen), 0);
  EXPECT_EQ(other.GetInst().instId, "Ag(T+D)");
  // The former instrument had 281 here, so a 0 shows that its levels were cleared and not left
  // standing.
  EXPECT_DOUBLE_EQ(other.GetQuote().GetField(QuoteLevelField(true, 1, false)), 0);
  QuoteRecord foreign;
  foreign.key = InstKey("Au(T+D)");
  // A price of 1 would show if the ladder took the quote without comparing its instrument.
  foreign.SetField(QuoteLevelField(true, 1, false), 1);
  ::SendMessage(other.m_hWnd, kMsgQuoteUpdated, WPARAM(&foreign), 0);
  EXPECT_DOUBLE_EQ(other.GetQuote().GetField(QuoteLevelField(true, 1, false)), 0);
}

// A channel moves by a tenth of the difference, cut to a whole number, for every level after the
// first. Blue from 255 to 0 steps by -25 (from -25.5), giving 230 at level 2 and 255 - 9 * 25 = 30
// at level 10.
TEST(LadderColours, GradientsStepPerChannelAndStopShortOfTheEnd) {
  EXPECT_EQ(GradientColor(RGB(0, 100, 255), RGB(100, 100, 0), 1), RGB(0, 100, 255));
  EXPECT_EQ(GradientColor(RGB(0, 100, 255), RGB(100, 100, 0), 2), RGB(10, 100, 230));
  EXPECT_EQ(GradientColor(RGB(0, 100, 255), RGB(100, 100, 0), 10), RGB(90, 100, 30));
  EXPECT_EQ(GradientColor(RGB(0, 0, 0), RGB(9, 9, 9), 10), RGB(0, 0, 0)) << "steps truncate toward zero";
}

}  // namespace
