// The quote-driven market's quoted-price and deal lists: zeros until an
// instrument's first record, the cells a record changes lit (the stamps of
// the quoted prices on every record), the formats of dates, times and
// sequence numbers, the instrument states, and a click on a price opening
// the quote order at the other side's price; the records reach them from
// the stand-in producer through their notification groups.
#include <gtest/gtest.h>

#include "client/business/CodeTableMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenLists.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;

// Publishes quoted prices, deals and instrument states and checks what the two list windows show,
// which cells they light and what a click on a price opens. Records go in through the Publish
// functions, not by a call on the lists, so the path through the notifications is tested as well.
// Time comes from this hand-moved counter, which the lists read through Clock, so a highlight's
// age is set by the test and not by the machine. The counter isn't reset between tests, so a test
// may move it forward but must not count on its start value.
DWORD g_listsNow = 10000;
DWORD Clock() { return g_listsNow; }

struct Opened {
  std::string instId, price;
  bool buy;
};
// The opener is a plain function without a context argument, so what it records has to lie outside
// the fixture; SetUp empties it for each test.
std::vector<Opened> g_opened;
// Takes the place of opening the order dialog, so a click leaves a record and no modal window.
void RecordOpen(const std::string& instId, const std::string& price, bool buy, CWnd*) {
  g_opened.push_back({instId, price, buy});
}

class QuoteListsTest : public ::testing::Test {
 protected:
  // Instruments, options and the opener are in place before the windows are created, and no later
  // step loads rows. The two instruments of market kind 6 become rows; the one of kind 1 is there
  // to be left out.
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    tablefill::AddInst("Au100g", 6, 0.01);
    tablefill::AddInst("Ag15", 6, 1);
    tablefill::AddInst("Au(T+D)", 1, 0.01);
    CConfigMgr::Instance().m_QtLoadAllInst = true;
    g_opened.clear();
    CQuoQuotation::SetOrderOpener(RecordOpen);
    ASSERT_TRUE(prices.Create(IDD_QUO_QUOTATION, &parent));
    ASSERT_TRUE(deals.Create(IDD_QUO_DEAL_QUOTATION, &parent));
    // The clock is swapped before the first record is published, so no highlight is stamped with
    // real time.
    prices.SetClock(Clock);
    deals.SetClock(Clock);
  }
  void TearDown() override {
    // The opener is static and would outlast this fixture, so it is taken back here.
    CQuoQuotation::SetOrderOpener(nullptr);
    prices.DestroyWindow();
    deals.DestroyWindow();
    tablefill::ResetTables();
  }
  // Looks in the list's record of running highlights, not at the cell's colour, which is checked
  // separately by TextColor.
  bool Lit(CQuoListBase& list, int row, const char* key) {
    const int column = list.GetList().FindColumnById(key);
    for (const HighlightCell& cell : list.Highlights())
      if (cell.row == row && cell.column == column) return true;
    return false;
  }
  // A cell without a colour of its own gives CLR_INVALID, so a comparison fails instead of reading
  // through a null pointer.
  COLORREF TextColor(CQuoListBase& list, int row, const char* key) {
    const CListControl::GridColor* color = list.GetList().FindCellColor(row, list.GetList().FindColumnById(key));
    return color ? color->text : CLR_INVALID;
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CQuoQuotation prices{&parent};
  CQuoDealQuotation deals{&parent};
};

TEST_F(QuoteListsTest, TheRowsShowZerosUntilAnInstrumentsFirstRecord) {
  CMulLanListCtl& list = prices.GetList();
  ASSERT_EQ(list.GetItemCount(), 2) << "the quote-driven market's instruments only";
  // Ag15 was added second but stands in row 0, so Au100g is row 1 in the checks below.
  EXPECT_EQ(Cell(list, 0, "instNo"), "Ag15");
  EXPECT_EQ(Cell(list, 1, "pos"), "2");
  // The tick sets the decimals: 1 gives "0" for Ag15, 0.01 gives "0.00" for Au100g.
  EXPECT_EQ(Cell(list, 0, "askPrice"), "0");
  EXPECT_EQ(Cell(list, 1, "bidPrice"), "0.00") << "the instrument's decimals";
  EXPECT_EQ(Cell(list, 1, "askLot"), "0.00");
  CMulLanListCtl& dealList = deals.GetList();
  ASSERT_EQ(dealList.GetItemCount(), 2);
  EXPECT_EQ(Cell(dealList, 1, "lastPrice"), "0.00");
  EXPECT_EQ(Cell(dealList, 1, "tradeVolume"), "0");
  EXPECT_EQ(Cell(dealList, 1, "upDownRate"), "0.00");
  EXPECT_EQ(Cell(dealList, 1, "tradeWeight"), "0.000");
  // An empty date stays a bare 0 and is not split up with dashes.
  EXPECT_EQ(Cell(dealList, 1, "quoteDate"), "0");
}

TEST_F(QuoteListsTest, AQuotedPriceLightsWhatChangedAndTheStampsAlways) {
  QuotePriceRecord record;
  record.key = InstKey("Au100g");
  record.askPrice = 301.25;
  record.bidPrice = 301.05;
  // The bid quantity goes from 0 to 5 and the ask quantity is left at zero: the first decides the
  // colour of the stamps, the second must stay unlit.
  record.bidLot = 5;
  record.quoteDate = "20261217";
  record.quoteTime = "101530";
  record.naturalDate = "20261218";
  record.seqNo = "123456";
  PublishQuotedPrice(record);
  CMulLanListCtl& list = prices.GetList();
  EXPECT_EQ(Cell(list, 1, "askPrice"), "301.25");
  EXPECT_EQ(Cell(list, 1, "bidLot"), "5.00");
  EXPECT_EQ(Cell(list, 1, "quoteDate"), "2026-12-17");
  EXPECT_EQ(Cell(list, 1, "naturalDate"), "2026-12-18");
  EXPECT_EQ(Cell(list, 1, "quoteTime"), "10:15:30");
  // The six digits would also pass for a time such as quoteTime, which does get its colons.
  EXPECT_EQ(Cell(list, 1, "seqNo2"), "123456") << "as received, not a time";
  EXPECT_TRUE(Lit(prices, 1, "askPrice"));
  EXPECT_FALSE(Lit(prices, 1, "askLot")) << "unchanged from zero";
  EXPECT_EQ(TextColor(prices, 1, "seqNo2"), SchemeColor("clrPriceBull")) << "the bid quantity rose";
  // Past the highlight time the cells go back to the price colour.
  g_listsNow += 1500;
  prices.ExpireHighlights(g_listsNow);
  EXPECT_TRUE(prices.Highlights().empty());
  // The same record again: only the stamps light, in the falling colour.
  PublishQuotedPrice(record);
  // The price equals the one already shown, so it stays dark. The stamps light even so, and since
  // the bid quantity has not risen this time they take the falling colour.
  EXPECT_FALSE(Lit(prices, 1, "askPrice"));
  for (const char* key : {"quoteDate", "quoteTime", "naturalDate", "seqNo2"}) {
    EXPECT_TRUE(Lit(prices, 1, key)) << key;
    EXPECT_EQ(TextColor(prices, 1, key), SchemeColor("clrPriceBearish")) << key;
  }
  // A record of an instrument without a row changes no cell.
  record.key = InstKey("Pt50g");
  // Pt50g is not in the tables. Its record must neither add a row nor land in another instrument's
  // cells.
  PublishQuotedPrice(record);
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Cell(list, 0, "askPrice"), "0");
}

TEST_F(QuoteListsTest, ADealRecordFormatsItsDatesAndLightsWhatChanged) {
  QuotedDealRecord record;
  record.key = InstKey("Au100g");
  record.lastPrice = 301.5;
  // The volume loses its fraction, 12.9 to 12, while the rate two lines on is rounded, 1.256 to
  // 1.26.
  record.tradeVolume = 12.9;
  record.Posi = 40;
  record.upDownRate = 1.256;
  record.tradeWeight = 3.5;
  record.seqNo = 77;
  record.quoteDate = 20261217;
  record.naturalDate = 20261218;
  // The time is a number here, not a text as in the price record, so there is no leading zero:
  // 93005 reads 9:30:05.
  record.quoteTime = 93005;
  PublishQuotedDeal(record);
  CMulLanListCtl& list = deals.GetList();
  EXPECT_EQ(Cell(list, 1, "lastPrice"), "301.50");
  EXPECT_EQ(Cell(list, 1, "tradeVolume"), "12") << "truncated";
  EXPECT_EQ(Cell(list, 1, "upDownRate"), "1.26");
  EXPECT_EQ(Cell(list, 1, "tradeWeight"), "3.500");
  EXPECT_EQ(Cell(list, 1, "quoteDate"), "2026-12-17");
  EXPECT_EQ(Cell(list, 1, "naturalDate"), "2026-12-18");
  EXPECT_EQ(Cell(list, 1, "quoteTime"), "9:30:05");
  EXPECT_TRUE(Lit(deals, 1, "lastPrice"));
  EXPECT_TRUE(Lit(deals, 1, "tradeVolume"));
  // This differs from the price list, where the date lights with each record.
  EXPECT_FALSE(Lit(deals, 1, "quoteDate")) << "rewritten without a highlight";
  EXPECT_FALSE(Lit(deals, 1, "openPrice"));
  // A fall lights in the falling colour.
  record.lastPrice = 300;
  PublishQuotedDeal(record);
  EXPECT_EQ(TextColor(deals, 1, "lastPrice"), SchemeColor("clrPriceBearish"));
  // Both lists have a row for Au100g, so a deal that strayed into the price list would show up
  // here.
  EXPECT_EQ(Cell(prices.GetList(), 1, "askPrice"), "0.00") << "deals are not prices";
}

TEST_F(QuoteListsTest, TheStatesAndAClickOnAPrice) {
  // One state record has to reach both lists, and each shows the code's name from the code table
  // instead of the "2".
  PublishQuotedState({"Ag15", "2"});
  EXPECT_EQ(Cell(prices.GetList(), 0, "instState"), CCodeTableMgr::GetCodeName("b_inst_stat", "2"));
  EXPECT_EQ(Cell(deals.GetList(), 0, "instState"), CCodeTableMgr::GetCodeName("b_inst_stat", "2"));
  QuotePriceRecord record;
  record.key = InstKey("Au100g");
  record.askPrice = 301.25;
  record.bidPrice = 301.05;
  PublishQuotedPrice(record);
  CMulLanListCtl& list = prices.GetList();
  prices.ClickCell(1, list.FindColumnById("askPrice"));
  prices.ClickCell(1, list.FindColumnById("bidPrice"));
  // Neither this click nor the next opens anything: the first is on a column without a price, the
  // second on row 5 of a list with two rows. Hence two entries and not four.
  prices.ClickCell(1, list.FindColumnById("instNo"));
  prices.ClickCell(5, list.FindColumnById("bidPrice"));
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(g_opened[0].instId, "Au100g");
  EXPECT_EQ(g_opened[0].price, "301.05") << "the ask column buys at the bid cell";
  EXPECT_TRUE(g_opened[0].buy);
  // The bid column sells, at the price in the ask cell.
  EXPECT_EQ(g_opened[1].price, "301.25");
  EXPECT_FALSE(g_opened[1].buy);
  // Through the list's click notification on the ask cell.
  NMITEMACTIVATE activate = {};
  activate.hdr.hwndFrom = list.m_hWnd;
  activate.hdr.idFrom = kListControlId;
  activate.hdr.code = NM_CLICK;
  activate.iItem = 1;
  activate.iSubItem = list.FindColumnById("askPrice");
  ::SendMessage(prices.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
  ASSERT_EQ(g_opened.size(), 3u);
  EXPECT_TRUE(g_opened[2].buy);
}

}  // namespace
