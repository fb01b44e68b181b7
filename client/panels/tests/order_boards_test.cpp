// The order boards: their settings (positions bounded, short lists
// repeating, widths and gaps, saved only on a change), the price buttons'
// split texts, the prices shown being those sent, a click filling and a
// double click sending once, the fresh colour dropping, the depth board's
// levels and checks, and switching a position back with its instrument.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/business/CodeTexts.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/OrderBoards.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

namespace pt = platform::test;
using panelstest::ProposalCatcher;

// The settings file, as the file system names it.
std::string PanelFile() {
  std::string path = CConfigMgr::Instance().GetSettingIniPath("Panel");
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Binary mode keeps line ends as stored, so two reads are equal only when the file is the same
// byte for byte. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file, so no key of an earlier call survives. The folder is made first because
// a stream does not create one, and the temporary stream closes at the end of its statement,
// leaving the file complete for the next reader.
void WritePanel(const std::string& body) {
  std::filesystem::create_directories(std::filesystem::path(PanelFile()).parent_path());
  std::ofstream(PanelFile(), std::ios::binary) << "[Trade]\n" << body;
}

// Gives each test the same three instruments, of which only Au(T+D) has a quote. The program
// folder is declared before the parent window, so it is destroyed after it.
class OrderBoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    // The numbers are the last price, the best bid, the best ask and the lower and upper limits.
    // Later tests expect 285.63 and 285.7 on the price buttons.
    panelstest::AddInstWithQuote("Au(T+D)", 285.5, 285.63, 285.7, 250, 310);
    tablefill::AddInst("Au9999", 0, 0.01, 0, 0, 1000);
    tablefill::AddInst("IF", 1, 1, 0, 0, 1);
    // With the confirmation off, a double click's order goes straight to the recorder. The
    // confirmation test switches it on again for its own cases.
    CConfigMgr::Instance().m_AskConfirm = false;
  }
  void TearDown() override {
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
};

TEST_F(OrderBoardsTest, SettingsBoundThePositionsRepeatShortListsAndSetTheGaps) {
  const char sep[] = "∧";
  // The instrument and market lists hold two entries and the type list one, against twelve
  // positions, so both the bound and the repeating are exercised by one file.
  WritePanel(std::string("num=12\nwidth=225\ninst=Au(T+D)") + sep + "Au9999" + sep + "\nExchangeID=1" + sep + "0" +
             sep + "\ntype=1" + sep + "\n");
  BoardSettings s = ReadBoardSettings();
  ASSERT_EQ(s.positions.size(), 10u) << "12 becomes 10";
  // Instruments and markets pair up by index: Au(T+D) with 1, Au9999 with 0.
  EXPECT_EQ(s.positions[0].key, InstKey("Au(T+D)", 1));
  EXPECT_EQ(s.positions[1].key, InstKey("Au9999", 0));
  EXPECT_EQ(s.positions[9].key, InstKey("Au9999", 0)) << "later positions repeat the last read";
  EXPECT_EQ(s.positions[1].type, 1) << "a short type list repeats its last type";
  EXPECT_EQ(s.positions[9].type, 1);
  // The horizontal gap follows the width: 225 gives 3 and 231 gives 10, while 200 is first raised
  // to 220 and then gives 3. The vertical gap is 10 in each case.
  const struct {
    const char* width;
    int used, gapX, gapY;
  } widths[] = {{"225", 225, 3, 10}, {"231", 231, 10, 10}, {"200", 220, 3, 10}};
  for (const auto& w : widths) {
    // No lists are written here. A count of 0 must give no positions while the width and gaps are
    // still worked out.
    WritePanel(std::string("num=0\nwidth=") + w.width + "\n");
    s = ReadBoardSettings();
    EXPECT_EQ(s.width, w.used) << w.width;
    EXPECT_EQ(s.gapX, w.gapX) << w.width;
    EXPECT_EQ(s.gapY, w.gapY) << w.width;
    EXPECT_TRUE(s.positions.empty());
  }
}

// The tail has two characters in each case. With a tick of 0.01 it is the two decimals, the point
// staying in front; with a tick of 1 it is the last two whole digits.
TEST_F(OrderBoardsTest, PriceButtonsSplitByTheTick) {
  std::string front, last;
  SplitBoardPrice(285.63, "Au(T+D)", front, last);
  EXPECT_EQ(front + "|" + last, "285.|63");
  SplitBoardPrice(4123, "IF", front, last);
  EXPECT_EQ(front + "|" + last, "41|23");
  // The tail keeps its leading zero: without it 4105 would be drawn as 41 and 5.
  SplitBoardPrice(4105, "IF", front, last);
  EXPECT_EQ(front + "|" + last, "41|05");
}

// Follows one auction board from a click to a sent order and then through its fresh state. The
// catcher collects what the board proposes to the order panels, the recorder what reaches the
// order call, so filling and sending can be told apart.
TEST_F(OrderBoardsTest, AClickFillsADoubleClickSendsOnceAndTheFreshColourDrops) {
  ProposalCatcher catcher;
  panelstest::OrderRecorder recorder;
  CTradeBlockDlg board(InstKey("Au(T+D)"), &parent, false);  // auction mode
  ASSERT_TRUE(board.Create(IDD_TRADE_BLOCK, &parent));
  board.MoveWindow(0, 0, 250, 176);
  board.ShowWindow(SW_SHOW);
  OrderParam typed;
  typed.key = InstKey("Au(T+D)");
  // Side 0 leaves the side open, so the side seen later, 2 for a sale or 1 for a purchase, can
  // only come from the button pressed.
  typed.tradeType.Set(0, 3);
  typed.amount = 2;
  board.LoadFromOrder(typed);
  const CPoint sell = board.SellButtonRect().CenterPoint();
  const CPoint buy = board.BuyButtonRect().CenterPoint();
  ASSERT_FALSE(board.SellButtonRect().IsRectEmpty());
  // The board handles the press itself. A child window lying over this point would receive a real
  // click in its place.
  EXPECT_EQ(::ChildWindowFromPoint(board.m_hWnd, sell), board.m_hWnd) << "no control over the button";
  EXPECT_DOUBLE_EQ(board.ShownSellPrice(), 285.63) << "the sell button shows the best bid";
  EXPECT_DOUBLE_EQ(board.ShownBuyPrice(), 285.7);
  pt::Click(board.m_hWnd, sell.x, sell.y);
  pt::Pump();
  ASSERT_EQ(catcher.proposals.size(), 1u);
  EXPECT_EQ(catcher.proposals[0].second, 0) << "fill only";
  EXPECT_EQ(catcher.proposals[0].first.tradeType.bs, 2);
  EXPECT_DOUBLE_EQ(catcher.proposals[0].first.price, board.ShownSellPrice());
  EXPECT_TRUE(recorder.orders.empty());
  pt::DoubleClick(board.m_hWnd, buy.x, buy.y);
  pt::Pump();
  ASSERT_EQ(recorder.orders.size(), 1u) << "sent once";
  // The order joins the typed quantity of 2 with the pressed button's side and price, here side 1
  // at the best ask of 285.7.
  EXPECT_EQ(recorder.orders[0].order.tradeType.bs, 1);
  EXPECT_EQ(recorder.orders[0].order.amount, 2);
  EXPECT_DOUBLE_EQ(recorder.orders[0].order.price, 285.7);
  EXPECT_EQ(recorder.orders[0].mode, 0);
  // A double click normally starts with a plain press, which may propose a fill of its own. So the
  // value of each proposal is checked and not their number: a 1 among them would mean a second
  // order through the panels.
  for (const auto& p : catcher.proposals) EXPECT_EQ(p.second, 0) << "the panels only fill";
  // Fresh after an update, stale a second later.
  EXPECT_EQ(board.GetFreshState(), 3);
  QuoteRecord quote;
  quote.key = InstKey("Au(T+D)");
  // The lookup goes by the key set just above and fills in the rest of the record, which then
  // serves as the update message's payload.
  ASSERT_TRUE(CQuoteCache::Instance().FindQuote(quote));
  ::SendMessage(board.m_hWnd, kMsgQuoteUpdated, WPARAM(&quote), 0);
  EXPECT_EQ(board.GetFreshState(), 2);
  ::SendMessage(board.m_hWnd, WM_TIMER, WPARAM(&board), 0);
  EXPECT_EQ(board.GetFreshState(), 2) << "not yet a second";
  // With a limit of 0 the two milliseconds slept are already too long, so the next tick drops the
  // colour without the test waiting a full second.
  board.SetStaleMs(0);
  ::Sleep(2);
  ::SendMessage(board.m_hWnd, WM_TIMER, WPARAM(&board), 0);
  EXPECT_EQ(board.GetFreshState(), 3);
  // Another instrument's quote changes nothing.
  quote.key = InstKey("Au9999", 0);
  ::SendMessage(board.m_hWnd, kMsgQuoteUpdated, WPARAM(&quote), 0);
  EXPECT_EQ(board.GetFreshState(), 3);
  board.DestroyWindow();
}

// In this mode the board takes its prices from the published quotation and not from the quote
// cache. What is shown and what an order carries must stay the same number, or the user would send
// a price never seen.
TEST_F(OrderBoardsTest, AQuoteDrivenBoardShowsThePricesItsOrdersTake) {
  QuotePriceRecord prices;
  prices.key = InstKey("Au(T+D)");
  // These differ from the cached 285.7 and 285.63, so a board reading the wrong source fails. The
  // sides also differ from the auction board: a sale here takes askPrice, 290.5, and a purchase
  // bidPrice, 290.1.
  prices.askPrice = 290.5;
  prices.askLot = 7;
  prices.bidPrice = 290.1;
  prices.bidLot = 9;
  CTradeBlockDlg board(InstKey("Au(T+D)"), &parent, true);
  ASSERT_TRUE(board.Create(IDD_TRADE_BLOCK, &parent));
  board.MoveWindow(0, 0, 250, 176);
  char caption[32] = {};
  ::GetWindowText(::GetDlgItem(board.m_hWnd, IDC_BLOCK_SWITCH), caption, sizeof caption);
  EXPECT_STREQ(caption, "预埋单");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(board.m_hWnd, IDC_BLOCK_KP)));
  PublishQuotedPrice(prices);  // the stand-in producer of 3168
  EXPECT_EQ(board.GetFreshState(), 2);
  for (int side : {1, 2}) {
    // This compares the order with the button only. The two checks after the loop fix the actual
    // numbers, since both could agree on a wrong price.
    const double sent = board.BuildOrder(side).price;
    EXPECT_DOUBLE_EQ(sent, side == 2 ? board.ShownSellPrice() : board.ShownBuyPrice()) << side;
  }
  EXPECT_DOUBLE_EQ(board.BuildOrder(2).price, 290.5) << "a sale at the quoted sell price";
  EXPECT_DOUBLE_EQ(board.BuildOrder(1).price, 290.1) << "a purchase at the quoted buy price";
  // The pre-order button wants a quantity first.
  ::SendMessage(board.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BLOCK_SWITCH, BN_CLICKED), 0);
  // No order was loaded into this board, so it has no quantity and the press ends in this message.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有填充手数！");
  board.DestroyWindow();

  // An instrument of the quote-driven market: without a selector, its orders
  // take that market's kind, whose codes the exchange knows.
  tablefill::AddInst("Au(Q)", kQuoteDrivenMarketKind, 0.01);
  CTradeBlockDlg quoted(InstKey("Au(Q)"), &parent, true);
  ASSERT_TRUE(quoted.Create(IDD_TRADE_BLOCK, &parent));
  for (int side : {1, 2}) {
    // Nothing was loaded here either, so the kind has to come from the instrument's market.
    const OrderParam order = quoted.BuildOrder(side);
    EXPECT_EQ(order.tradeType.kind, kQuoteDrivenTradeKind) << side;
    EXPECT_EQ(GetOrderCode(order.tradeType), side == 1 ? "4110" : "4112");
  }
  quoted.DestroyWindow();
}

// Takes the depth board from its label numbers to its proposals. A single press proposes a fill,
// while a double click first passes the open/close and quantity checks and then proposes a fill
// with sending.
TEST_F(OrderBoardsTest, DepthLevelsProposeTheirSideAndPriceAndDoubleClicksAreChecked) {
  ProposalCatcher catcher;
  QuoteRecord quote;
  quote.key = InstKey("Au(T+D)");
  ASSERT_TRUE(CQuoteCache::Instance().FindQuote(quote));
  // Prices of neighbouring levels lie two fields apart. The bids become 285 down to 281 and the
  // asks 286 up to 290, so the third bid is 283 and the second ask 287, as expected below.
  for (int i = 0; i < 5; ++i) {
    quote.SetField(QuoteRecord::kBid1 + 2 * i, 285 - i);
    quote.SetField(QuoteRecord::kAsk1 + 2 * i, 286 + i);
  }
  // Stored before the board is created, so its labels can show these prices from the start.
  CQuoteCache::Instance().UpdateQuote(quote);
  // Level mapping: bid 1..5 are types 2..10 (sell), ask 1..5 types 3..11.
  EXPECT_EQ(CDepthQtBlockDlg::LevelPriceType(3001), 2);
  // Each level owns two labels, the odd number for the price and the even one for the quantity.
  // For 3006 the level is (3006 - 3001) / 2 = 2, and the type 2 + 2 * 2 = 6.
  EXPECT_EQ(CDepthQtBlockDlg::LevelPriceType(3006), 6) << "the third bid's quantity";
  EXPECT_EQ(CDepthQtBlockDlg::LevelPriceType(3011), 3);
  EXPECT_EQ(CDepthQtBlockDlg::LevelPriceType(3020), 11);
  // One past the last label: the result, 26, lies outside the level types 2 to 11.
  EXPECT_EQ(CDepthQtBlockDlg::LevelPriceType(3021), 26);
  // 3010 is the last bid label and 3011 the first ask label, so these two checks pin the point
  // where the side changes.
  EXPECT_EQ(CDepthQtBlockDlg::LevelSide(3010), 2);
  EXPECT_EQ(CDepthQtBlockDlg::LevelSide(3011), 1);
  CDepthQtBlockDlg board(InstKey("Au(T+D)"), &parent);
  ASSERT_TRUE(board.Create(IDD_DEPTH_BLOCK, &parent));
  board.MoveWindow(0, 0, 250, 176);
  board.ShowWindow(SW_SHOW);
  char text[32] = {};
  ::GetWindowText(::GetDlgItem(board.m_hWnd, 3005), text, sizeof text);
  EXPECT_STREQ(text, "283.00") << "the third bid's price";
  // Hands the board a message as its loop would, without moving the pointer. A result of TRUE
  // means the board consumed it, so the label does not get it as well.
  auto press = [&](UINT id, UINT message) {
    MSG msg = {::GetDlgItem(board.m_hWnd, id), message, 0, 0, 0, {0, 0}};
    return board.PreTranslateMessage(&msg);
  };
  EXPECT_TRUE(press(3005, WM_LBUTTONDOWN));
  ASSERT_EQ(catcher.proposals.size(), 1u);
  // Pressing a bid proposes a sale and pressing an ask a purchase, each at the price of that
  // level.
  EXPECT_EQ(catcher.proposals[0].first.tradeType.bs, 2);
  EXPECT_DOUBLE_EQ(catcher.proposals[0].first.price, 283);
  EXPECT_EQ(catcher.proposals[0].second, 0);
  EXPECT_TRUE(press(3014, WM_LBUTTONDOWN));  // the second ask's quantity
  EXPECT_EQ(catcher.proposals[1].first.tradeType.bs, 1);
  // The press was on a quantity label, yet the proposal carries the price of its level, 286 + 1.
  EXPECT_DOUBLE_EQ(catcher.proposals[1].first.price, 287);
  // A deferred instrument without an open/close choice, then without a
  // quantity.
  EXPECT_TRUE(press(3001, WM_LBUTTONDBLCLK));
  // No order has been loaded yet, so the board has no open/close choice. This check comes before
  // the one for the quantity, which is missing too.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选择开平！");
  EXPECT_EQ(catcher.proposals.size(), 2u);
  OrderParam typed;
  typed.key = InstKey("Au(T+D)");
  // Kind 3 settles the open/close choice, so the next double click gets as far as the quantity
  // check.
  typed.tradeType.Set(0, 3);
  typed.amount = 0;
  board.LoadFromOrder(typed);
  press(3001, WM_LBUTTONDBLCLK);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有填充手数！");
  EXPECT_EQ(catcher.proposals.size(), 2u);
  typed.amount = 4;
  board.LoadFromOrder(typed);
  press(3001, WM_LBUTTONDBLCLK);
  // The hand-made double click has no plain press before it, so it adds exactly one proposal. Its
  // second value is 1 where a single press gave 0.
  ASSERT_EQ(catcher.proposals.size(), 3u);
  EXPECT_EQ(catcher.proposals[2].second, 1) << "the order panels fill and send";
  EXPECT_EQ(catcher.proposals[2].first.amount, 4);
  // A spot instrument without a quote: no choice needed, price 0.
  typed.key = InstKey("Au9999", 0);
  // Loading an order for another instrument moves the board to it. The quantity of 4 is still in
  // the record, so that check passes, and the empty level gives a price of 0 instead of a refusal.
  board.LoadFromOrder(typed);
  press(3011, WM_LBUTTONDBLCLK);
  ASSERT_EQ(catcher.proposals.size(), 4u);
  EXPECT_DOUBLE_EQ(catcher.proposals[3].first.price, 0);
  board.DestroyWindow();
}

// Switching the option off takes two consents: the dialog's own tick and a Yes to the message box.
// Answering No keeps the option on but still sends the order, because the dialog itself was
// confirmed.
TEST_F(OrderBoardsTest, TurningTheBoardsConfirmationOffIsAskedOnceMore) {
  using Answers = panelstest::DialogAnswers;
  CConfigMgr& config = CConfigMgr::Instance();
  const struct {
    const char* what;
    Answers::Answer confirm;
    int second;  // the answer to the second question, 0 when none is asked
    bool sent, askAfter;
    const char* written;
  } cases[] = {
      {"confirmed", Answers::kOk, 0, true, true, ""},
      {"cancelled", Answers::kCancel, 0, false, true, ""},
      {"not again, then No", Answers::kOkNoAsk, IDNO, true, true, ""},
      {"not again, then Yes", Answers::kOkNoAsk, IDYES, true, false, "0"},
  };
  // The loop does not clear the written user option between cases, so the case that stores 0 has
  // to stay last; a case after it would find that 0 in place of an empty text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp leaves this off, and without it no dialog would appear.
    config.m_AskConfirm = true;
    MessageBoxStandIn::Reset();
    // Cases that expect no second question still get No as the answer, so an unexpected box could
    // not switch the option off; the count check below would report it.
    MessageBoxStandIn::SetAnswer(c.second ? c.second : IDNO);
    panelstest::OrderRecorder recorder;
    CTradeBlockDlg board(InstKey("Au(T+D)"), &parent, false);
    ASSERT_TRUE(board.Create(IDD_TRADE_BLOCK, &parent));
    board.MoveWindow(0, 0, 250, 176);
    board.ShowWindow(SW_SHOW);
    OrderParam typed;
    typed.key = InstKey("Au(T+D)");
    typed.tradeType.Set(0, 3);
    typed.amount = 1;
    board.LoadFromOrder(typed);
    {
      // The block ends this set of answers before the empty set further down is installed.
      Answers answers({c.confirm});
      const CPoint buy = board.BuyButtonRect().CenterPoint();
      pt::DoubleClick(board.m_hWnd, buy.x, buy.y);
      pt::Pump();
      ASSERT_EQ(answers.titles.size(), 1u);
      EXPECT_EQ(answers.titles[0], "报价下单");
    }
    EXPECT_EQ(recorder.orders.size(), c.sent ? 1u : 0u);
    if (c.second) {
      EXPECT_EQ(MessageBoxStandIn::Count(), 1);
      EXPECT_EQ(MessageBoxStandIn::LastText(), "关闭此提示可能造成意外报单，确认下次不提示？");
      EXPECT_EQ(MessageBoxStandIn::LastCaption(), "确认");
      // The mask keeps only the button bits, so an icon flag does not affect the comparison.
      EXPECT_EQ(MessageBoxStandIn::LastType() & MB_TYPEMASK, UINT(MB_YESNO));
    } else {
      EXPECT_EQ(MessageBoxStandIn::Count(), 0);
    }
    EXPECT_EQ(config.m_AskConfirm, c.askAfter);
    EXPECT_EQ(panelstest::UserOption("AskConfirm"), c.written);
    if (!c.askAfter) {
      // Now the next double click sends without a confirmation.
      Answers none({});
      const CPoint sell = board.SellButtonRect().CenterPoint();
      pt::DoubleClick(board.m_hWnd, sell.x, sell.y);
      pt::Pump();
      // No dialog came up, and the order count goes from 1 to 2, so this order left unasked.
      EXPECT_TRUE(none.titles.empty());
      EXPECT_EQ(recorder.orders.size(), 2u);
    }
    board.DestroyWindow();
  }
}

TEST_F(OrderBoardsTest, TheDepthLevelUnderThePointerIsFramedUntilThePointerLeaves) {
  CDepthQtBlockDlg board(InstKey("Au(T+D)"), &parent);
  ASSERT_TRUE(board.Create(IDD_DEPTH_BLOCK, &parent));
  // The parent is wider than the board: points 40 pixels beyond the board's right edge count as
  // outside the board but still lie over the parent.
  parent.MoveWindow(0, 0, 400, 300);
  board.MoveWindow(0, 0, 250, 176);
  board.ShowWindow(SW_SHOW);
  pt::Pump();
  const COLORREF normal = SchemeColor("DepthBlockNormalBorder");
  const COLORREF high = SchemeColor("DepthBlockHighLightBorder");
  // If the scheme gave both borders one colour, the pixel checks below would prove nothing.
  ASSERT_NE(normal, high);
  auto label = [&](UINT id) { return pt::ScreenRect(::GetDlgItem(board.m_hWnd, id)); };
  // The frame's corner, one pixel up and left of a level's price label.
  auto frame = [&](UINT priceId) {
    // Labels are measured in screen coordinates while the pixel is read in the board's own, hence
    // the conversion.
    POINT corner = {label(priceId).left - 1, label(priceId).top - 1};
    ::ScreenToClient(board.m_hWnd, &corner);
    return pt::WindowPixel(board.m_hWnd, corner.x, corner.y);
  };
  auto moveTo = [&](int x, int y) {
    pt::MouseMove(x, y);
    PumpTranslated(parent.m_hWnd);
  };
  EXPECT_EQ(board.GetHoverLevel(), -1);
  EXPECT_EQ(frame(3005), normal);
  // Levels count the bids from 0 to 4 and the asks from 5 to 9, with -1 for none. Label 3014 is
  // the second ask, so its level is 5 + 1 = 6 and its frame surrounds price label 3013.
  const struct {
    UINT over;  // the label under the pointer
    int level;
    UINT price;  // the level's price label
  } steps[] = {{3005, 2, 3005}, {3006, 2, 3005}, {3014, 6, 3013}, {3001, 0, 3001}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.over);
    const RECT r = label(s.over);
    moveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(board.GetHoverLevel(), s.level);
    EXPECT_EQ(frame(s.price), high);
    // Moving on must also restore the old frame: after the step from 3006 to 3014, the border at
    // 3005 has to be normal again.
    for (UINT other : {3001u, 3005u, 3013u}) {
      if (other != s.price) {
        EXPECT_EQ(frame(other), normal) << other;
      }
    }
  }
  // Between the levels inside the board: none.
  const RECT outer = pt::ScreenRect(board.m_hWnd);
  moveTo(outer.left + 1, outer.top + 1);
  EXPECT_EQ(board.GetHoverLevel(), -1);
  // On a level's frame, which is the board's own: leaving the board
  // clears it at once.
  const RECT r = label(3013);
  // This is the same pixel that the frame check reads, so the frame counts as part of its level.
  moveTo(r.left - 1, r.top - 1);
  ASSERT_EQ(board.GetHoverLevel(), 6);
  moveTo(outer.right + 40, outer.top + 20);
  EXPECT_EQ(board.GetHoverLevel(), -1);
  EXPECT_EQ(frame(3013), normal);
  // Out of the board from a label, or without a move at all: the board's
  // tick follows the pointer.
  moveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_EQ(board.GetHoverLevel(), 6);
  // Nothing is checked between this move and the tick, because a pointer going straight from a
  // label to the outside need not give the board itself a message. Only the state after the tick
  // is certain.
  moveTo(outer.right + 40, outer.top + 20);
  ::SendMessage(board.m_hWnd, WM_TIMER, WPARAM(&board), 0);
  EXPECT_EQ(board.GetHoverLevel(), -1);
  ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::SendMessage(board.m_hWnd, WM_TIMER, WPARAM(&board), 0);
  // The tick works both ways: it sets the level for a pointer that arrived without a handled move,
  // and the next one clears it again.
  EXPECT_EQ(board.GetHoverLevel(), 6);
  ::SetCursorPos(outer.right + 40, outer.top + 20);
  ::SendMessage(board.m_hWnd, WM_TIMER, WPARAM(&board), 0);
  EXPECT_EQ(board.GetHoverLevel(), -1);
  board.DestroyWindow();
}

// Each level's price and quantity label carries the level's tip, the
// language file's text where it has one; the tip takes the board's
// colours and shows for the level under the pointer.
TEST_F(OrderBoardsTest, TheDepthLevelsTipsNameTheirLevelInTheBoardsColours) {
  // The profile call below can create a missing file but not a missing folder, so the folder is
  // made first. The text is written before the board is created, in time for its tips.
  const std::string language = CConfigMgr::Instance().GetLanguageFilePath();
  ::CreateDirectoryA(language.substr(0, language.find_last_of("\\/")).c_str(), nullptr);
  ::WritePrivateProfileStringA("QtDlg", "ask2", "Ask 2", language.c_str());
  CDepthQtBlockDlg board(InstKey("Au(T+D)"), &parent);
  ASSERT_TRUE(board.Create(IDD_DEPTH_BLOCK, &parent));
  parent.MoveWindow(0, 0, 400, 300);
  board.MoveWindow(0, 0, 250, 176);
  board.ShowWindow(SW_SHOW);
  pt::Pump();
  CToolTipCtrl& tip = board.ToolTip();
  ASSERT_TRUE(::IsWindow(tip.GetSafeHwnd()));
  // Both labels of a level are tools of their own, which makes 20 for labels 3001 to 3020.
  EXPECT_EQ(tip.GetToolCount(), 2 * CDepthQtBlockDlg::kLevelCount);
  // Only ask2 was written to the language file, so 3014 shows that text and the other labels the
  // built-in one. Pairs such as 3001 and 3002 share a tip.
  const struct {
    UINT label;
    const char* text;
  } levels[] = {{3001, "买1"},   {3002, "买1"}, {3010, "买5"}, {3011, "卖1"},
                {3014, "Ask 2"}, {3019, "卖5"}, {3020, "卖5"}};
  for (const auto& level : levels) {
    CString text;
    tip.GetText(text, board.GetDlgItem(level.label));
    EXPECT_EQ(std::string(text.GetString()), level.text) << level.label;
  }
  EXPECT_EQ(tip.GetTipBkColor(), SchemeColor("BlockBk"));
  EXPECT_EQ(tip.GetTipTextColor(), SchemeColor("clrText"));
  // The pointer resting on the fourth bid's quantity brings its tip.
  const RECT r = pt::ScreenRect(::GetDlgItem(board.m_hWnd, 3008));
  pt::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PumpTranslated(parent.m_hWnd);
  // A tip appears only after a delay. This waits up to about five seconds in steps of ten
  // milliseconds and stops as soon as the tip is visible.
  for (int i = 0; i < 500 && !::IsWindowVisible(tip.GetSafeHwnd()); ++i) pt::PumpFor(10);
  ASSERT_TRUE(::IsWindowVisible(tip.GetSafeHwnd()));
  char shown[32] = {};
  ::GetWindowText(tip.GetSafeHwnd(), shown, sizeof shown);
  EXPECT_STREQ(shown, "买4");
  board.DestroyWindow();
  ::WritePrivateProfileStringA("QtDlg", nullptr, nullptr, language.c_str());
}

// Each position can show a single board or a depth board, and its shown pointer names the current
// one. The test opens and closes a panel untouched, then switches, rebuilds and switches again,
// comparing the settings file along the way.
TEST_F(OrderBoardsTest, APanelSwitchesAPositionBackWithItsInstrumentAndSavesOnlyChanges) {
  const char sep[] = "∧";
  // The lists are complete for both positions. That matters for the byte comparison, since a file
  // with only a count is rewritten, as the end of this test shows.
  WritePanel(std::string("num=2\nwidth=250\nheight=176\nlock=0\ninst=Au(T+D)") + sep + "Au9999" + sep +
             "\nExchangeID=1" + sep + "0" + sep + "\ntype=0" + sep + "1" + sep + "\n");
  const std::string before = ReadFile(PanelFile());
  {
    CTradeBlockPanelDlg panel(&parent);
    ASSERT_TRUE(panel.Create(kEmptyChildDialogTemplate, &parent));
    panel.MoveWindow(0, 0, 600, 300);
    panel.ShowWindow(SW_SHOW);
    ASSERT_EQ(panel.GetBoards().size(), 2u);
    // Type 0 opens the single board and type 1 the depth board.
    EXPECT_EQ(panel.GetBoards()[0].shown, panel.GetBoards()[0].single);
    EXPECT_EQ(panel.GetBoards()[1].shown, panel.GetBoards()[1].depth);
    EXPECT_EQ(panel.GetPanel().GetDocked().size(), 2u);
    panel.DestroyWindow();
  }
  EXPECT_EQ(ReadFile(PanelFile()), before) << "unchanged: not rewritten";
  CTradeBlockPanelDlg panel(&parent);
  ASSERT_TRUE(panel.Create(kEmptyChildDialogTemplate, &parent));
  panel.MoveWindow(0, 0, 600, 300);
  panel.ShowWindow(SW_SHOW);
  // Kept from before the switch, so that the replaced board can be checked for being hidden.
  CDepthQtBlockDlg* depth = panel.GetBoards()[1].depth;
  ::SendMessage(depth->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BLOCK_SWITCH, BN_CLICKED), 0);
  // This reference is used only up to the rebuild. Afterwards the boards are fetched again,
  // because a rebuild may replace the entries.
  const auto& entry = panel.GetBoards()[1];
  ASSERT_EQ(entry.shown, entry.single);
  EXPECT_EQ(entry.single->GetInst(), InstKey("Au9999", 0)) << "the switch keeps the instrument";
  EXPECT_TRUE(::IsWindowVisible(entry.single->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(depth->m_hWnd));
  // There are two positions, so the last docked block is the one that was switched.
  EXPECT_EQ(panel.GetPanel().GetDocked().back().block, entry.single) << "in the same place";
  // 3104 rebuilds the boards from the settings.
  ::SendMessage(panel.m_hWnd, kMsgBoardOptionsSaved, 0, 0);
  // The depth board is back, so the switch above had not yet reached the stored settings; it lived
  // in the panel alone.
  EXPECT_EQ(panel.GetBoards()[1].shown, panel.GetBoards()[1].depth);
  ::SendMessage(panel.GetBoards()[1].depth->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BLOCK_SWITCH, BN_CLICKED), 0);
  panel.DestroyWindow();
  // The second position was stored as type 1. The switch after the rebuild makes it 0, and closing
  // the panel leaves that in the file.
  EXPECT_NE(ReadFile(PanelFile()).find(std::string("type=0") + sep + "0" + sep), std::string::npos)
      << ReadFile(PanelFile());
  // Positions without instruments: written once, then left alone.
  WritePanel("num=2\n");
  // Round 0 starts from a bare count and must change the file. Round 1 starts from that result and
  // must leave it alone, which holds only if what was written reads back as the same settings.
  for (int round = 0; round < 2; ++round) {
    const std::string earlier = ReadFile(PanelFile());
    CTradeBlockPanelDlg empty(&parent);
    ASSERT_TRUE(empty.Create(kEmptyChildDialogTemplate, &parent));
    empty.DestroyWindow();
    EXPECT_EQ(ReadFile(PanelFile()) == earlier, round == 1) << round << ReadFile(PanelFile());
  }
}

}  // namespace
