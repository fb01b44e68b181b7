// The fixing-price trading windows inside the real program: the main window
// of a client logged in to the simulated trading server opens the gold and
// the silver window from their commands. The windows synchronise their clock
// (4000), load the sessions (4003), query the continuation (F406), follow
// the state, quote and statistics events a test-side producer raises, and
// send their declarations (4401, 4402, 4405, F406) to the server.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/business/FpSessionMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/FixingInstall.h"
#include "client/fixing/FixingResource.h"
#include "client/fixing/ReferencePriceDlg.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/tests/support.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"

#include "fixture.h"
#include "tradeapi/tests/support.h"

using fixingtest::AnswerByKind;
using fixingtest::g_boxes;
using fixingtest::GoldState;
using fixingtest::Record;
using fixingtest::Stamp;
using shelltest::RequestField;

namespace {

// The producer of the fixing-price events: it files the record in the
// metal's tables and raises the event with a copy of its own for the
// windows, as the broadcast threads do.
void Raise(fpmsg::Event event, const FpFields& record) {
  auto filed = std::make_shared<FpFields>(record);
  switch (event.id) {
    case fpmsg::kInstState.id:
      GoldFpTables().PutState(record[fp::kStateProd], filed);
      break;
    case fpmsg::kAgInstState.id:
      SilverFpTables().PutState(record[fp::kAgStateProd], filed);
      break;
    case fpmsg::kQuote.id:
      GoldFpTables().PutQuote(record[fp::kQuoteProd], record[fp::kQuoteRound], filed);
      break;
    case fpmsg::kAgQuote.id:
      SilverFpTables().PutQuote(record[fp::kAgQuoteProd], record[fp::kAgQuoteRound], filed);
      break;
    case fpmsg::kFixingPrice.id:
      GoldFpTables().PutFixingPrice(record[fp::kFixProd], filed);
      break;
    case fpmsg::kRefPrice.id:
      GoldFpTables().PutRefPrice(record[fp::kRefProd], filed);
      break;
    case fpmsg::kAgOrder.id:
      SilverFpTables().PutOrder(record[fp::kAgOrderNo], filed);
      break;
    default:
      break;
  }
  CMsgNotifyMgr::Instance().NotifyCopy(event.id, event.message, record);
}

FpFields SilverState(const std::string& state, const std::string& phase, const std::string& round = "1") {
  return Record({{fp::kAgStateProd, "SHAG"},
                 {fp::kAgStateGame, "S01"},
                 {fp::kAgStateRound, round},
                 {fp::kAgStateCode, state},
                 {fp::kAgStatePhase, phase},
                 {fp::kAgStateStart, Stamp(-5, true)},
                 {fp::kAgStateDuration, "120"}});
}

FpFields GoldQuote(const std::string& round, const std::string& price, const std::string& bid, const std::string& ask,
                   const std::string& game = "G01") {
  return Record({{fp::kQuoteProd, "SHAU"},
                 {fp::kQuoteKey, "K1"},
                 {fp::kQuoteGame, game},
                 {fp::kQuoteRound, round},
                 {fp::kQuotePrice, price},
                 {fp::kQuoteAdjust, "0"},
                 {fp::kQuoteBid, bid},
                 {fp::kQuoteAsk, ask},
                 {fp::kQuoteMrDiff, "20"},
                 {fp::kQuoteFr, "0"}});
}

class FixingWindow : public ::testing::Test {
 protected:
  void SetUp() override { fixingtest::StartClient(m_server, m_folder); }
  void TearDown() override { fixingtest::StopClient(); }
  void Run(std::function<void(CCorvaneDlg&)> step) {
    EXPECT_TRUE(shelltest::RunFromMainLoop(step, nullptr, shelltest::MainEnd::kExitCommand));
  }
  template <class Window>
  Window* Open(CCorvaneDlg& main, int command) {
    EXPECT_NE(CMenuMgr::GetInstance().GetMenuItem(command), nullptr);
    main.SendMessage(WM_COMMAND, command, 0);
    return dynamic_cast<Window*>(main.FindCmdWnd(command));
  }
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  static bool Visible(CWnd* dialog, int id) { return ::IsWindowVisible(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  static bool Checked(CWnd* dialog, int id) { return dialog->IsDlgButtonChecked(id) == BST_CHECKED; }
  static void Quantity(CFPTradeDlg* window, bool buy, const char* text) {
    window->QuantityEdit(buy).SetText(text, false);
  }
  bool Asked(const std::string& text) const {
    for (const std::string& box : g_boxes)
      if (box == text) return true;
    return false;
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(FixingWindow, GoldWindowFollowsStatesClockAndPanels) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "定价交易");
    // The list offers both metals, the silver one first.
    EXPECT_EQ(window->GetDlgItem(IDC_FP_PROD)->SendMessage(CB_GETCOUNT), 2);
    EXPECT_EQ(window->CurrentInst().instId, "SHAG");
    window->SelectInst(InstKey("SHAU"));
    EXPECT_EQ(window->CurrentInst().instId, "SHAU");
    ASSERT_EQ(m_server.Requests("4000").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("4000")[0], "oper_flag"), "1");
    EXPECT_FALSE(m_server.Requests("4003").empty());
    // No silver state for a gold instrument: no continuation query, and
    // the boxes are hidden.
    EXPECT_TRUE(m_server.Requests("F406").empty());
    EXPECT_FALSE(Visible(window, IDC_FP_CONT_A));
    EXPECT_EQ(window->Tabs().GetTabText(0), "定价信息");

    // Market declaration: both captions, the countdown and the coming
    // supplementary duration of round 1 of G01 (120 s).
    EXPECT_EQ(Text(window, IDC_FP_SESSION), "上午场");
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "市场申报");
    EXPECT_TRUE(Visible(window, IDC_FP_FR_COUNT));
    EXPECT_EQ(Text(window, IDC_FP_FR_COUNT), "00:02:00");
    const std::string count = Text(window, IDC_FP_MR_COUNT);
    // 300 s from ten seconds ago, as far as the two clocks agree.
    EXPECT_EQ(count.substr(0, 6), "00:04:") << count;
    EXPECT_EQ(Text(window, IDC_FP_FIX_CAPTION), "定盘中");
    EXPECT_TRUE(window->PanelEnabled(true));
    EXPECT_TRUE(window->PanelEnabled(false));

    // The clock: a tick moves it by the elapsed milliseconds; a count that
    // has not moved on, or went back, changes nothing.
    uint32_t tick = ::GetTickCount() + 1000;
    window->SetTickSource([&] { return tick; });
    window->SendMessage(WM_TIMER, CFPTradeDlg::kClockTimer, 0);
    const CTiming before = window->Clock().svrExchDate;
    tick += 2000;
    window->SendMessage(WM_TIMER, CFPTradeDlg::kClockTimer, 0);
    EXPECT_EQ(window->Clock().svrExchDate.GetTime() - before.GetTime(), 2);
    tick -= 1000;
    window->SendMessage(WM_TIMER, CFPTradeDlg::kClockTimer, 0);
    EXPECT_EQ(window->Clock().svrExchDate.GetTime() - before.GetTime(), 2);
    // A pushed server time is ignored for a gold instrument.
    Raise(fpmsg::kServerTime, Record({{1, "20200101 08:00:00"}}, 2));
    EXPECT_EQ(window->Clock().svrExchDate.GetTime() - before.GetTime(), 2);
    // A payload of another instrument changes nothing.
    FpFields other = GoldState("a", "G01", -10, 300);
    other.fields[fp::kStateProd] = "OTHER";
    Raise(fpmsg::kInstState, other);
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "市场申报");

    // Quotes of round 1: market buy 30, sell 10; then the supplementary
    // declaration leaves only the sell side.
    Raise(fpmsg::kQuote, GoldQuote("1", "280.00", "30", "10"));
    Raise(fpmsg::kInstState, GoldState("8", "G01", -5, 60));
    EXPECT_EQ(Text(window, IDC_FP_MR_COUNT), "00:00:00");
    EXPECT_FALSE(window->PanelEnabled(true));
    EXPECT_TRUE(window->PanelEnabled(false));
    EXPECT_FALSE(::IsWindowEnabled(window->GetDlgItem(IDC_FP_ADD_BUY)->m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(window->GetDlgItem(IDC_FP_ADD_SELL)->m_hWnd));

    // An expired state: "--:--:--" and the log line, and the phase display
    // still goes on.
    Raise(fpmsg::kInstState, GoldState("4", "G01", -600, 60));
    EXPECT_EQ(Text(window, IDC_FP_MR_COUNT), "--:--:--");
    EXPECT_EQ(window->LastLogLine(), "定价交易: [1403][当前状态已过期]");
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "参考价报入结束");

    // Fixed: the fixing price under "定盘价".
    Raise(fpmsg::kInstState, GoldState("a", "G01", 0, 0));
    Raise(fpmsg::kFixingPrice,
          Record({{fp::kFixProd, "SHAU"}, {fp::kFixKey, "K1"}, {fp::kFixGame, "G01"}, {fp::kFixPrice, "1280.5"}}));
    EXPECT_TRUE(Visible(window, IDC_FP_FIX_CAPTION));
    EXPECT_EQ(Text(window, IDC_FP_FIX_CAPTION), "定盘价");
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "1,280.50");

    // A new session: the fixing list is cleared, the labels hidden and
    // the quote cells reset.
    ASSERT_EQ(window->GoldFixingList()->Table().Rows().size(), 1u);
    Raise(fpmsg::kInstState, GoldState("6", "G02", -1, 300));
    EXPECT_TRUE(window->GoldFixingList()->Table().Rows().empty());
    EXPECT_FALSE(Visible(window, IDC_FP_FIX_CAPTION));
    EXPECT_EQ(Text(window, IDC_FP_QT_PRICE), "--");
    EXPECT_EQ(Text(window, IDC_FP_SESSION), "下午场");
    // The next record of the same session shows the labels again.
    Raise(fpmsg::kInstState, GoldState("6", "G02", -2, 300));
    EXPECT_TRUE(Visible(window, IDC_FP_FIX_CAPTION));

    // After a resize every group sits at (10, 5) within its panel.
    window->SetWindowPos(nullptr, 0, 0, 1100, 700, SWP_NOMOVE | SWP_NOZORDER);
    for (int group = 0; group < 7; ++group) {
      const POINT offset = window->GroupOffset(group);
      EXPECT_EQ(offset.x, 10) << group;
      EXPECT_EQ(offset.y, 5) << group;
    }
    // Each control starts inside its own panel: the instrument combo, whose
    // box reaches into the panels below, pulls no other group with it.
    const struct {
      int id, panel;
    } placed[] = {{IDC_FP_PROD, 0},     {IDC_FP_ROUND, 2},   {IDC_FP_QT_PRICE, 4}, {IDC_FP_ADD_BUY, 5},
                  {IDC_FP_ADD_SELL, 6}, {IDC_FP_REFRESH, 7}, {IDC_FP_MR_BUY, 8}};
    for (const auto& p : placed) {
      CRect r;
      window->GetDlgItem(p.id)->GetWindowRect(&r);
      window->ScreenToClient(&r);
      EXPECT_TRUE(::PtInRect(&window->PanelRect(p.panel), r.TopLeft())) << p.id;
    }
  });
}

TEST_F(FixingWindow, TheHostedWindowClosesThroughTheMainWindowAndLeavesNoRegistration) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsHosted());
    CMsgNotifyMgr& notices = CMsgNotifyMgr::Instance();
    const int ids[] = {fpmsg::kInstState.id, fpmsg::kAgQuote.id, fpmsg::kOrder.id, fpmsg::kAgOrder.id,
                       fpmsg::kStorageGroup};
    std::map<int, int> before;
    for (int id : ids) {
      before[id] = notices.Notify(id, WM_NULL, 0, 0);
      EXPECT_GE(before[id], 1) << id;
    }
    // The close box (WM_CLOSE, as the window manager sends it) cancels the
    // hosted window, which asks the main window (3044): the main window
    // destroys and forgets it, and no notice reaches it afterwards.
    window->SendMessage(WM_CLOSE);
    platform::test::Pump();
    EXPECT_EQ(main.FindCmdWnd(kFpTradeCommand), nullptr);
    // (The main window's own panels stay in the storage group.)
    for (int id : ids) EXPECT_EQ(notices.Notify(id, WM_NULL, 0, 0), before[id] - 1) << id;
    Raise(fpmsg::kInstState, GoldState("8", "G01", -5, 60));
    // The command makes a new window, which synchronises its clock again.
    window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_server.Requests("4000").size(), 2u);
    window->SelectInst(InstKey("SHAU"));
    EXPECT_EQ(Text(window, IDC_FP_FR_CAPTION), "补充申报");
    EXPECT_EQ(Text(window, IDC_FP_MR_COUNT), "00:00:00");
    window->SendMessage(WM_CLOSE);
    platform::test::Pump();
    EXPECT_EQ(main.FindCmdWnd(kFpTradeCommand), nullptr);
    // So do the reference-price windows.
    auto* reference = Open<CReferencePriceInputDlg>(main, kReferencePriceCommand);
    ASSERT_NE(reference, nullptr);
    Click(reference, IDCANCEL);
    EXPECT_EQ(main.FindCmdWnd(kReferencePriceCommand), nullptr);
    EXPECT_EQ(notices.Notify(fpmsg::kRefPrice.id, WM_NULL, 0, 0), 0);
  });
}

TEST_F(FixingWindow, ThePriceTextFontsPaintingAndTypedQuantities) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  auto price = std::make_shared<FpPriceRecord>();
  price->prodCode = "SHAU";
  price->gameId = "G01";
  price->initPrice = "279.00";
  price->basePrice = "280.10";
  GetFpSessionMgr().PutPriceRecord("SHAU:G01:1", price);
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    window->SelectInst(InstKey("SHAU"));
    // The price text box: the initial and base prices by session name.
    const std::string text = "上午场初始价 279.00\r\n上午场基准价 280.10\r\n\r\n";
    EXPECT_EQ(platform::test::Text(window->PriceText().m_hWnd), text);
    price->basePrice = "280.20";
    Raise(fpmsg::kFixingPrice,
          Record({{fp::kFixProd, "SHAU"}, {fp::kFixKey, "K1"}, {fp::kFixGame, "G01"}, {fp::kFixPrice, "280"}}));
    EXPECT_EQ(platform::test::Text(window->PriceText().m_hWnd), "上午场初始价 279.00\r\n上午场基准价 280.20\r\n\r\n");
    // It fills the price text panel.
    const RECT& panel = window->PanelRect(3);
    CRect box;
    window->PriceText().GetWindowRect(&box);
    window->ScreenToClient(&box);
    EXPECT_EQ(box, CRect(panel));

    // Fonts by key.
    auto font = [](CWnd* control) { return reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT)); };
    EXPECT_EQ(font(window->GetDlgItem(IDC_FP_QT_PRICE)), SchemeFont("FPQt"));
    EXPECT_EQ(font(window->GetDlgItem(IDC_FP_ROUND)), SchemeFont("FPRound"));
    EXPECT_EQ(font(window->GetDlgItem(IDC_FP_MR_COUNT)), SchemeFont("FPBalanceTime"));
    EXPECT_EQ(font(&window->PriceText()), SchemeFont("System"));
    EXPECT_EQ(font(&window->QuantityEdit(true).GetEdit()), SchemeFont("FPEditEnterNum"));
    EXPECT_NE(SchemeFont("FPQt"), nullptr);

    // Painting: the gap between the left panels and the lists in the
    // splitter colour, a panel's empty corner in the background colour.
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect frame;
    window->GetWindowRect(&frame);
    CPoint origin(0, 0);
    window->ClientToScreen(&origin);
    auto pixel = [&](int x, int y) {
      return platform::test::WindowPixel(window->m_hWnd, origin.x - frame.left + x, origin.y - frame.top + y);
    };
    const RECT& lists = window->PanelRect(1);
    EXPECT_EQ(pixel(lists.left - 1, lists.bottom - 5), SchemeColor("clrSplitter"));
    const RECT& stats = window->PanelRect(8);
    EXPECT_EQ(pixel(stats.right - 3, stats.bottom - 3), SchemeColor("clrbk"));
    EXPECT_EQ(pixel(stats.right - 3, stats.top - 1), SchemeColor("clrSplitter"));

    // A quantity typed into the spin edit, and the spin's up arrow.
    window->QuantityEdit(false).SetEditFocus();
    platform::test::Type("7");
    EXPECT_EQ(window->QuantityEdit(false).GetText(), "7");
    platform::test::Click(window->QuantityEdit(false).GetSpin().m_hWnd, -1, 2);
    platform::test::Pump();
    EXPECT_EQ(window->QuantityEdit(false).GetText(), "8");
  });
}

// The quantity edits take the big entry font: five digits of it show whole
// in the edit's text rectangle, and each order panel's controls stay inside
// their panel, in both windows.
TEST_F(FixingWindow, TheQuantityEditsShowFiveDigitsWholeInTheirPanels) {
  Run([&](CCorvaneDlg& main) {
    for (int command : {kFpTradeCommand, kFpTradeAgCommand}) {
      SCOPED_TRACE(command);
      auto* window = Open<CFPTradeDlg>(main, command);
      ASSERT_NE(window, nullptr);
      for (bool buy : {true, false}) {
        SCOPED_TRACE(buy ? "buy" : "sell");
        CScrollEditEx& quantity = window->QuantityEdit(buy);
        quantity.SetText("99999", false);
        CWnd& edit = quantity.GetEdit();
        RECT text{};
        edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        HDC dc = ::GetDC(edit.m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(edit.SendMessage(WM_GETFONT)));
        TEXTMETRIC metrics{};
        ::GetTextMetrics(dc, &metrics);
        SIZE digits{};
        ::GetTextExtentPoint32(dc, "99999", 5, &digits);
        ::SelectObject(dc, old);
        ::ReleaseDC(edit.m_hWnd, dc);
        EXPECT_GE(text.bottom - text.top, metrics.tmHeight);
        EXPECT_GT(text.right - text.left, digits.cx);
        // The edit with its spin, and the group's controls, inside the panel.
        const RECT& panel = window->PanelRect(buy ? 5 : 6);
        CRect box;
        quantity.GetWindowRect(&box);
        window->ScreenToClient(&box);
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(box, &panel) && inside == box) << box.left << "," << box.top;
        for (int id : buy ? std::vector<int>{IDC_FP_REVOKE_BUY, IDC_FP_BUY_TOTAL, IDC_FP_CONT_A, IDC_FP_MAX_BUY_UNIT}
                          : std::vector<int>{IDC_FP_REVOKE_SELL, IDC_FP_SELL_TOTAL, IDC_FP_MAX_SELL_UNIT}) {
          SCOPED_TRACE(id);
          CRect item;
          window->GetDlgItem(id)->GetWindowRect(&item);
          window->ScreenToClient(&item);
          EXPECT_TRUE(inside.IntersectRect(item, &panel) && inside == item);
          EXPECT_FALSE(inside.IntersectRect(item, box)) << "beside the edit, not over it";
        }
      }
    }
  });
}

TEST_F(FixingWindow, SupplementaryParameterZeroDisablesBothPanels) {
  m_server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\nNormalCustIsFR|0\n@end\n");
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    window->SelectInst(InstKey("SHAU"));
    Raise(fpmsg::kQuote, GoldQuote("1", "280.00", "30", "10"));
    Raise(fpmsg::kInstState, GoldState("8", "G01", -5, 60));
    EXPECT_FALSE(window->PanelEnabled(true));
    EXPECT_FALSE(window->PanelEnabled(false));
  });
}

TEST_F(FixingWindow, GoldQuotesFundsAndDeclarations) {
  // The fee rates the window loads when it opens: the goods at the price
  // (411, 412 on the turnover) and a fee per hand (401, 402; 403 in the
  // supplementary declaration).
  m_server.Answer("2040",
                  "@code=00000000\n@list alm_b_fare_list\nSHAU|x|411|x|1|t|1\nSHAU|x|412|x|1|t|1\n"
                  "SHAU|x|401|x|3|t|5\nSHAU|x|402|x|3|t|1500\nSHAU|x|403|x|3|t|1995\n@end\n");
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    window->SelectInst(InstKey("SHAU"));
    // No price yet: the largest quantity stays "--" and every buy is
    // refused.
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "--");
    Quantity(window, true, "1");
    Click(window, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("手数大于最大手数!"));
    EXPECT_TRUE(m_server.Requests("4401").empty());

    // Quotes: the price rises (highlight 1), the market buy falls
    // (highlight 2), numbers not texts compared.
    Raise(fpmsg::kQuote, GoldQuote("1", "280.00", "12", "10"));
    Raise(fpmsg::kQuote, GoldQuote("2", "280.50", "9", "10"));
    EXPECT_EQ(Text(window, IDC_FP_QT_PRICE), "280.50");
    EXPECT_EQ(window->LastHighlight(0), 1);
    EXPECT_EQ(window->LastHighlight(2), 2);
    EXPECT_EQ(Text(window, IDC_FP_ROUND), "1");

    // Funds and storage from the refresh (1020): usable 10000 at 3005 per
    // hand bought (3000 and a fee of 5) gives 3, at 4500 per hand sold 2;
    // 2500 g shows in kilograms.
    EXPECT_FALSE(m_server.Requests("2040").empty());
    Raise(fpmsg::kQuote, GoldQuote("1", "3000", "9", "10"));
    Click(window, IDC_FP_REFRESH);
    // The position cache posts its storage and fund events.
    platform::test::Pump();
    ASSERT_FALSE(m_server.Requests("1020").empty());
    EXPECT_EQ(RequestField(m_server.Requests("1020").back(), "qry_fund"), "1");
    EXPECT_EQ(Text(window, IDC_FP_USE_BAL), "10,000.00");
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "3");
    EXPECT_EQ(Text(window, IDC_FP_MAX_SELL), "2");
    EXPECT_EQ(Text(window, IDC_FP_CURR_AMT), "2.500千克");
    // A new price gives new largest quantities without a refresh: 10000 at
    // 6005 a hand bought covers 1.
    Raise(fpmsg::kQuote, GoldQuote("1", "6000", "9", "10"));
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "1");
    Raise(fpmsg::kQuote, GoldQuote("1", "3000", "9", "10"));
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "3");

    // Quantity checks, then a buy of 3 with a largest quantity of 3.
    Quantity(window, true, "0");
    g_boxes.clear();
    Click(window, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("手数必须大于0!"));
    Quantity(window, true, "4");
    Click(window, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("手数大于最大手数!"));
    EXPECT_TRUE(m_server.Requests("4401").empty());
    Quantity(window, true, "3");
    Click(window, IDC_FP_ADD_BUY);
    ASSERT_EQ(m_server.Requests("4401").size(), 1u);
    const std::string buy = m_server.Requests("4401")[0];
    EXPECT_EQ(RequestField(buy, "bs"), "b");
    EXPECT_EQ(RequestField(buy, "order_type"), "1");
    EXPECT_EQ(RequestField(buy, "market_id"), "05");
    EXPECT_EQ(RequestField(buy, "entr_amount"), "3");
    EXPECT_EQ(RequestField(buy, "game_id"), "G01");
    EXPECT_EQ(RequestField(buy, "round_id"), "1");
    EXPECT_EQ(RequestField(buy, "price"), "3000");
    EXPECT_TRUE(Asked("增量买入申请成功!"));
    EXPECT_EQ(window->QuantityEdit(true).GetText(), "");
    // A cut sell goes out as 4402 with order type 2.
    Quantity(window, false, "2");
    Click(window, IDC_FP_CUT_SELL);
    ASSERT_EQ(m_server.Requests("4402").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("4402")[0], "order_type"), "2");
    EXPECT_EQ(RequestField(m_server.Requests("4402")[0], "bs"), "s");
    // Cancel all does not read the quantity.
    Quantity(window, false, "abc");
    Click(window, IDC_FP_REVOKE_SELL);
    ASSERT_EQ(m_server.Requests("4405").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("4405")[0], "bs"), "s");
    EXPECT_TRUE(Asked("卖出全撤申请成功!"));
    // Two declarations carry different serial numbers.
    Quantity(window, true, "1");
    Click(window, IDC_FP_ADD_BUY);
    ASSERT_EQ(m_server.Requests("4401").size(), 2u);
    EXPECT_NE(RequestField(m_server.Requests("4401")[0], "client_serial_no"),
              RequestField(m_server.Requests("4401")[1], "client_serial_no"));

    // In the supplementary declaration a bought hand costs the fee of 403:
    // 4995, so 2.
    Raise(fpmsg::kInstState, GoldState("8", "G01", -5, 60));
    Click(window, IDC_FP_REFRESH);
    platform::test::Pump();
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "2");

    // A state without declarations sends nothing.
    Raise(fpmsg::kInstState, GoldState("4", "G01", -5, 60));
    g_boxes.clear();
    Quantity(window, true, "1");
    Click(window, IDC_FP_ADD_BUY);
    Click(window, IDC_FP_REVOKE_BUY);
    EXPECT_TRUE(Asked("此状态不允许报单"));
    EXPECT_EQ(m_server.Requests("4401").size(), 2u);
    EXPECT_EQ(m_server.Requests("4405").size(), 1u);
  });
}

TEST_F(FixingWindow, SilverWindowPhasesNextStartDeclarationsAndContinuation) {
  SilverFpTables().PutState("SHAG", std::make_shared<FpFields>(SilverState("5", "1")));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "白银定价交易");
    // Only instruments with "SHAG" are offered.
    CWnd* combo = window->GetDlgItem(IDC_FP_PROD);
    ASSERT_EQ(combo->SendMessage(CB_GETCOUNT), 1);
    EXPECT_EQ(window->CurrentInst().instId, "SHAG");
    EXPECT_EQ(RequestField(m_server.Requests("4000").at(0), "oper_flag"), "2");
    // The continuation query runs with the current session.
    ASSERT_EQ(m_server.Requests("F406").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("F406")[0], "oper_flag"), "3");
    EXPECT_EQ(RequestField(m_server.Requests("F406")[0], "game_id"), "S01");
    EXPECT_TRUE(Visible(window, IDC_FP_CONT_A));
    EXPECT_FALSE(Checked(window, IDC_FP_CONT_A));

    // Phase 1 (market), 2 (its end), 3 (supplementary), 4 (its end).
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "市场申报");
    EXPECT_EQ(Text(window, IDC_FP_FR_COUNT), "00:01:30");
    Raise(fpmsg::kAgInstState, SilverState("5", "2"));
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "市场申报结束");
    EXPECT_FALSE(Visible(window, IDC_FP_FR_CAPTION));
    Raise(fpmsg::kAgInstState, SilverState("5", "3"));
    EXPECT_EQ(Text(window, IDC_FP_MR_COUNT), "00:00:00");
    EXPECT_TRUE(Visible(window, IDC_FP_FR_CAPTION));
    Raise(fpmsg::kAgInstState, SilverState("5", "4"));
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "补充申报结束");
    EXPECT_EQ(Text(window, IDC_FP_FIX_CAPTION), "定盘中");

    // The next session start follows the pushed server time (text
    // comparison of the start times 09:00 and 14:30).
    Raise(fpmsg::kServerTime, Record({{1, "20261216 10:30:00"}}, 2));
    EXPECT_EQ(Text(window, IDC_FP_CLOCK), "2026-12-16");
    Raise(fpmsg::kAgInstState, SilverState("5", "1"));
    EXPECT_EQ(Text(window, IDC_FP_NEXT), "14:30:00");
    Raise(fpmsg::kServerTime, Record({{1, "20261216 15:00:00"}}, 2));
    Raise(fpmsg::kAgInstState, SilverState("5", "1"));
    EXPECT_EQ(Text(window, IDC_FP_NEXT), "--:--:--");

    // Silver quotes build the statistics; round 1 has no previous round.
    Raise(fpmsg::kAgQuote, Record({{fp::kAgQuoteProd, "SHAG"},
                                   {fp::kAgQuoteGame, "S01"},
                                   {fp::kAgQuoteRound, "1"},
                                   {fp::kAgQuotePrice, "5600"},
                                   {fp::kAgQuoteMrBuy, "10"},
                                   {fp::kAgQuoteMrSell, "4"},
                                   {fp::kAgQuoteFrBuy, "3"},
                                   {fp::kAgQuoteFrSell, "2"}}));
    EXPECT_EQ(Text(window, IDC_FP_MR_BUY), "10");
    EXPECT_EQ(Text(window, IDC_FP_LR_MR_BUY), "--");
    EXPECT_EQ(Text(window, IDC_FP_BUY_TOTAL), "13");
    EXPECT_EQ(Text(window, IDC_FP_SELL_TOTAL), "6");

    // The silver window sends beyond the largest quantity (0: the quote's
    // price is known, the fees and funds are not).
    EXPECT_EQ(Text(window, IDC_FP_MAX_BUY), "0");
    Quantity(window, true, "2");
    Click(window, IDC_FP_ADD_BUY);
    ASSERT_EQ(m_server.Requests("4401").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("4401")[0], "prod_code"), "SHAG");
    // 4405 ignores the quantity.
    Quantity(window, true, "");
    Click(window, IDC_FP_REVOKE_BUY);
    ASSERT_EQ(m_server.Requests("4405").size(), 1u);

    // Either box switches both; the server keeps the state (query again).
    Click(window, IDC_FP_CONT_AG_B);
    EXPECT_TRUE(Checked(window, IDC_FP_CONT_A));
    EXPECT_TRUE(Checked(window, IDC_FP_CONT_AG_B));
    ASSERT_EQ(m_server.Requests("F406").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("F406")[1], "oper_flag"), "1");
    Click(window, IDC_FP_CONT_A);
    EXPECT_FALSE(Checked(window, IDC_FP_CONT_A));
    EXPECT_FALSE(Checked(window, IDC_FP_CONT_AG_B));
    EXPECT_EQ(RequestField(m_server.Requests("F406")[2], "oper_flag"), "2");
    // A refused switch puts both boxes back.
    m_server.Answer("F406", "@code=99990001\nrsp_msg=不允许\n");
    Click(window, IDC_FP_CONT_A);
    EXPECT_EQ(m_server.Requests("F406").size(), 4u);
    EXPECT_FALSE(Checked(window, IDC_FP_CONT_A));
    EXPECT_FALSE(Checked(window, IDC_FP_CONT_AG_B));

    // Another phase of state 5 keeps declarations; state 6 refuses them.
    Raise(fpmsg::kAgInstState, SilverState("6", ""));
    EXPECT_EQ(Text(window, IDC_FP_FIX_CAPTION), "定盘价");
    g_boxes.clear();
    Click(window, IDC_FP_REVOKE_BUY);
    EXPECT_TRUE(Asked("此状态不允许报单"));
    EXPECT_EQ(m_server.Requests("4405").size(), 1u);
  });
}

TEST_F(FixingWindow, GoldWindowSwitchesToSilverPresentation) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("6", "G01", -10, 300)));
  SilverFpTables().PutState("SHAG", std::make_shared<FpFields>(SilverState("5", "1")));
  // Silver's fixing price of its session, filed before the window opens.
  auto silverPrice = [](const char* game, const char* price) {
    return Record({{fp::kFixProd, "SHAG"}, {fp::kFixGame, game}, {fp::kFixPrice, price}});
  };
  GoldFpTables().PutFixingPrice("SHAG", std::make_shared<FpFields>(silverPrice("S01", "5600")));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(window, nullptr);
    // From gold, whose state key the window keeps, to silver, whose states
    // carry none: the labels of the new instrument's session are shown with
    // its fixing price.
    window->SelectInst(InstKey("SHAU"));
    window->SelectInst(InstKey("SHAG"));
    EXPECT_EQ(window->CurrentInst().instId, "SHAG");
    EXPECT_TRUE(window->IsSilverInst());
    EXPECT_TRUE(Visible(window, IDC_FP_FIX_CAPTION));
    EXPECT_TRUE(Visible(window, IDC_FP_FIX_VALUE));
    EXPECT_EQ(Text(window, IDC_FP_FIX_CAPTION), "定盘中");
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "5,600.00");
    // A price of another session, or of gold, leaves it.
    Raise(fpmsg::kFixingPrice, silverPrice("S02", "5700"));
    Raise(fpmsg::kFixingPrice,
          Record({{fp::kFixProd, "SHAU"}, {fp::kFixKey, "K1"}, {fp::kFixGame, "G01"}, {fp::kFixPrice, "280"}}));
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "5,600.00");
    Raise(fpmsg::kFixingPrice, silverPrice("S01", "5650"));
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "5,650.00");
    EXPECT_TRUE(Visible(window, IDC_FP_CONT_A));
    EXPECT_TRUE(Visible(window, IDC_FP_CONT_B));
    EXPECT_EQ(window->Tabs().GetTabText(0), "白银定价信息");
    EXPECT_EQ(window->Tabs().GetTabText(1), "白银申报流水");
    EXPECT_EQ(Text(window, IDC_FP_MR_CAPTION), "市场申报");
    // Silver orders of the session reach the silver order list.
    Raise(fpmsg::kAgOrder, Record({{0, "O1"}, {7, "SHAG"}, {8, "S01"}, {9, "1"}, {10, "b"}, {12, "2"}}, 17));
    ASSERT_EQ(window->SilverOrderList()->Table().Rows().size(), 1u);
    // Back to gold: the boxes hide and the gold tabs return; the gold
    // price is matched on its state key again.
    window->SelectInst(InstKey("SHAU"));
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "280.00");
    EXPECT_TRUE(Visible(window, IDC_FP_FIX_VALUE));
    Raise(fpmsg::kFixingPrice,
          Record({{fp::kFixProd, "SHAU"}, {fp::kFixKey, "K0"}, {fp::kFixGame, "G01"}, {fp::kFixPrice, "281"}}));
    EXPECT_EQ(Text(window, IDC_FP_FIX_VALUE), "280.00");
    EXPECT_FALSE(Visible(window, IDC_FP_CONT_A));
    EXPECT_EQ(window->Tabs().GetTabText(0), "定价信息");
    EXPECT_EQ(window->Tabs().GetTabText(1), "申报流水");
  });
}

TEST_F(FixingWindow, ReferencePriceChecksReportsAndSwitchesByRow) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(GoldState("4", "G01", -10, 300)));
  SilverFpTables().PutState("SHAG", std::make_shared<FpFields>(SilverState("3", "")));
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CReferencePriceInputDlg>(main, kReferencePriceCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "参考价录入");
    // The first instrument of the list is the silver one: its state comes
    // from the silver cache with the silver names and countdown rules.
    EXPECT_EQ(window->CurrentInst(), "SHAG");
    window->SelectInst("SHAU");
    EXPECT_EQ(Text(window, IDC_RP_STATE), "参考价报入结束");
    EXPECT_EQ(Text(window, IDC_RP_SESSION), "上午场");
    EXPECT_EQ(window->CurrentGame(), "G01");
    EXPECT_EQ(Text(window, IDC_RP_SETTLE), "598.50");
    EXPECT_EQ(Text(window, IDC_RP_REMAIN).substr(0, 6), "00:04:");
    EXPECT_TRUE(window->CountdownRunning());
    ASSERT_FALSE(m_server.Requests("4111").empty());
    EXPECT_EQ(RequestField(m_server.Requests("4111").back(), "prod_code"), "SHAU");

    // Without a state record the gold window says so on every refresh.
    const FpRecordPtr silverState = SilverFpTables().FindState("SHAG");
    SilverFpTables().Clear();
    g_boxes.clear();
    window->SelectInst("SHAG");
    EXPECT_TRUE(Asked("获取合约状态失败"));
    EXPECT_EQ(Text(window, IDC_RP_STATE), "");
    SilverFpTables().PutState("SHAG", silverState);
    window->SelectInst("SHAU");

    // The reference price pushed for the instrument; one of another
    // instrument changes nothing.
    Raise(fpmsg::kRefPrice, Record({{fp::kRefProd, "SHAU"}, {fp::kRefPrice, "281.2"}}, 4));
    EXPECT_EQ(Text(window, IDC_RP_REF_PRICE), "281.20");
    Raise(fpmsg::kRefPrice, Record({{fp::kRefProd, "OTHER"}, {fp::kRefPrice, "1"}}, 4));
    EXPECT_EQ(Text(window, IDC_RP_REF_PRICE), "281.20");

    // Prices that are not above 0 are refused before any request.
    const size_t queries = m_server.Requests("4301").size();
    for (const char* price : {"0", "0.000001", "abc"}) {
      g_boxes.clear();
      window->SetDlgItemText(IDC_RP_PRICE, price);
      Click(window, IDOK);
      EXPECT_TRUE(Asked("输入报入价格必须大于0!")) << price;
    }
    window->SetDlgItemText(IDC_RP_PRICE, "");
    Click(window, IDOK);
    EXPECT_TRUE(Asked("请输入报入价格!"));
    EXPECT_EQ(m_server.Requests("4301").size(), queries);

    // 0.01 is reported with the seat as member and listed afterwards.
    window->SetDlgItemText(IDC_RP_PRICE, "0.01");
    Click(window, IDOK);
    ASSERT_EQ(m_server.Requests("4301").size(), queries + 2);
    const std::string report = m_server.Requests("4301")[queries];
    EXPECT_EQ(RequestField(report, "oper_flag"), "2");
    EXPECT_EQ(RequestField(report, "report_price"), "0.01");
    EXPECT_EQ(RequestField(report, "game_id"), "G01");
    EXPECT_EQ(RequestField(report, "member_id"), CAppContext::Instance().GetSessionText());
    EXPECT_TRUE(Asked("提交成功!"));
    ASSERT_EQ(window->Rows().size(), 1u);
    EXPECT_EQ(window->Rows()[0].at("report_price"), "0.01");

    // A row of another instrument switches the combo and fills the price
    // without separators; a row of the current one leaves the edit alone.
    window->SelectInst("SHAG");
    window->SetDlgItemText(IDC_RP_PRICE, "1234.50");
    Click(window, IDOK);
    window->SelectInst("SHAU");
    ASSERT_EQ(window->Rows().size(), 2u);
    int other = window->Rows()[0].at("prod_code") == "SHAG" ? 0 : 1;
    EXPECT_EQ(window->Rows()[size_t(other)].at("report_price"), "1,234.50");
    window->SetDlgItemText(IDC_RP_PRICE, "7");
    window->List().SetItemState(1 - other, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(Text(window, IDC_RP_PRICE), "7");
    window->List().SetItemState(other, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(window->CurrentInst(), "SHAG");
    EXPECT_EQ(Text(window, IDC_RP_PRICE), "1234.50");

    // An expired gold state: "--:--:--", the log line, and the state text
    // still updated.
    window->SelectInst("SHAU");
    Raise(fpmsg::kInstState, GoldState("6", "G01", -600, 60));
    EXPECT_EQ(Text(window, IDC_RP_REMAIN), "--:--:--");
    EXPECT_EQ(window->LastLogLine(), "定价参考价报入: [374][当前状态已过期]");
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报");
    // A countdown that reaches 0 stops timer 2002.
    Raise(fpmsg::kInstState, GoldState("6", "G01", -59, 60));
    EXPECT_TRUE(window->CountdownRunning());
    uint32_t tick = ::GetTickCount() + 5000;
    window->SetTickSource([&] { return tick; });
    window->SendMessage(WM_TIMER, CReferencePriceInputDlg::kClockTimer, 0);
    window->SendMessage(WM_TIMER, CReferencePriceInputDlg::kCountdownTimer, 0);
    EXPECT_FALSE(window->CountdownRunning());
    EXPECT_EQ(Text(window, IDC_RP_REMAIN), "--:--:--");
  });
}

// One broadcast of the fixing market as the server frames it.
void Broadcast(const std::string& pairs) {
  char length[16];
  std::snprintf(length, sizeof length, "%08zu", pairs.size() + 8);
  CBroadcastHandler::Instance().OnRevPacket(length + pairs);
}

// The fixing market's state broadcasts are filed in the metal's tables in
// the record's positions and reach the open window: the reference-price
// window that found no state shows the gold one with its countdown and
// session, and the silver one for the silver instrument.
TEST_F(FixingWindow, StateBroadcastsAreFiledAndReachTheWindows) {
  CBroadcastHandler::Instance().Open();  // an earlier logout closed it
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CReferencePriceInputDlg>(main, kReferencePriceCommand);
    ASSERT_NE(window, nullptr);
    window->SelectInst("SHAU");
    EXPECT_TRUE(Asked("获取合约状态失败"));
    const std::string goldStart = fixingtest::Stamp(-10, false), silverStart = fixingtest::Stamp(-5, true);
    Broadcast(
        "#ApiName=onRecvRtnFpInstState#prod_code=SHAU#state_key=G01.1#exch_date=20260105#inst_stat=6"
        "#game_id=G01#round_id=1#start_time=" +
        goldStart + "#continue_time=300#");
    const FpRecordPtr gold = GoldFpTables().FindState("SHAU");
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->fields, (std::vector<std::string>{"SHAU", "G01.1", "20260105", "6", "G01", "1", goldStart, "300"}));
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报");
    EXPECT_EQ(Text(window, IDC_RP_REMAIN).substr(0, 6), "00:04:");
    EXPECT_EQ(window->CurrentGame(), "G01");

    Broadcast(
        "#ApiName=onRecvRtnFpAgInstState#prod_code=SHAG#game_id=S01#round_id=2#inst_stat=5#round_phase=2"
        "#exch_date=20260105#start_time=" +
        silverStart + "#continue_time=120#");
    const FpRecordPtr silver = SilverFpTables().FindState("SHAG");
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->fields, (std::vector<std::string>{"SHAG", "S01", "2", "5", "2", "20260105", silverStart, "120"}));
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报") << "another instrument's state changes nothing";
    window->SelectInst("SHAG");
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报结束");
    EXPECT_EQ(Text(window, IDC_RP_REMAIN).substr(0, 6), "00:01:");

    // A state without an instrument is dropped.
    Broadcast("#ApiName=onRecvRtnFpInstState#inst_stat=8#game_id=G01#");
    EXPECT_EQ(GoldFpTables().FindState("SHAU")->fields[fp::kStateCode], "6");
    EXPECT_FALSE(GoldFpTables().FindState(""));
  });
}

TEST_F(FixingWindow, SilverReferencePriceWindowIsSilentWithoutState) {
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CReferencePriceInputAgDlg>(main, kReferencePriceAgCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "白银参考价录入");
    EXPECT_EQ(window->CurrentInst(), "SHAG");
    EXPECT_EQ(RequestField(m_server.Requests("4000").at(0), "oper_flag"), "2");
    // No state record: no message, the state empty.
    EXPECT_FALSE(Asked("获取合约状态失败"));
    EXPECT_EQ(Text(window, IDC_RP_STATE), "");
    EXPECT_EQ(Text(window, IDC_RP_REMAIN), "--:--:--");
    // A silver state in phase 2 is named from the silver phase table and
    // counts down (the silver rules, not the gold ones).
    Raise(fpmsg::kAgInstState, SilverState("5", "2"));
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报结束");
    EXPECT_EQ(Text(window, IDC_RP_REMAIN).substr(0, 6), "00:01:");
    // An expired one logs and keeps the previous state text.
    FpFields expired = SilverState("5", "4");
    expired.fields[fp::kAgStateStart] = Stamp(-600, true);
    Raise(fpmsg::kAgInstState, expired);
    EXPECT_EQ(Text(window, IDC_RP_REMAIN), "--:--:--");
    EXPECT_EQ(window->LastLogLine(), "定价参考价报入: [362][计算倒计时错误]");
    EXPECT_EQ(Text(window, IDC_RP_STATE), "市场申报结束");
  });
}

// A broadcast link of the test's own to the server, logged in as the
// customer (demo01 unless told), whose fixing-market broadcasts it hands to
// the client's broadcast handler as the client's link does.
class MarketLink {
 public:
  explicit MarketLink(int port, const std::string& customer = "demo01") : m_fd(testsupport::ConnectLoopback(port)) {
    const std::string login = "#again_flag=0#user_id=" + customer + "#user_key=1#user_type=2#";
    char length[16];
    std::snprintf(length, sizeof length, "%08zu", login.size());
    testsupport::SendAllFd(m_fd, length + login);
  }
  ~MarketLink() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // Hands the broadcasts on until one of `api` holding `part` has gone
  // (false when none comes within `ms`).
  bool FeedUntil(const std::string& api, const std::string& part = "", int ms = 15000) {
    for (;;) {
      const std::string length = testsupport::RecvFd(m_fd, 8, ms);
      if (length.size() != 8) return false;
      const std::string body = testsupport::RecvFd(m_fd, size_t(std::atoi(length.c_str())), ms);
      const std::string name = body.substr(0, body.find('#', 1) + 1);
      if (name.rfind("#ApiName=onRecvRtnFp", 0) != 0) continue;
      Broadcast(body);
      if (name == "#ApiName=" + api + "#" && body.find(part) != std::string::npos) return true;
    }
  }

 private:
  int m_fd;
};

// The trading and reference-price windows in front of the server's fixing
// market, a gold and a silver session five seconds into their market
// declaration: a declaration in the silver window comes back as the
// customer's order and as the round's quote and statistics with the
// declared lots added; a cancel-all takes them away again; the gold window
// shows the gold quote, statistics and fixing price the cancel-all brings
// (silver's fixing price is not the silver window's);
// the reference-price window names the session from the first refresh.
class FixingMarketWindow : public FixingWindow {
 protected:
  void SetUp() override {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec - 395;
    m_skip = second < 0 || second + 700 > 86400;
    if (m_skip) return;
    char start[16];
    std::snprintf(start, sizeof start, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    m_session = second < 12 * 3600 ? "上午场" : second < 18 * 3600 ? "下午场" : "夜场";
    fixingtest::StartClient(m_server, m_folder,
                            {"--exchange", "--code", "", "--tick-rate", "20", "--sections", "0000-2400",
                             "--fixing-sessions", std::string("SHAU@") + start + ",SHAG@" + start});
    CBroadcastHandler::Instance().Open();
    // A tenth of a hand's price held for each declared hand.
    m_server.Answer("2040", "@code=00000000\n@list alm_b_fare_list\nSHAU|x|411|x|1|t|0.1\n@end\n");
  }
  void TearDown() override {
    if (!m_skip) FixingWindow::TearDown();
  }
  bool m_skip = false;
  std::string m_session;
};

TEST_F(FixingMarketWindow, TheWindowsShowTheQuotesAndStatisticsTheServerBroadcasts) {
  if (m_skip) GTEST_SKIP() << "the session would cross midnight";
  MarketLink link(m_server.Port());
  ASSERT_TRUE(link.FeedUntil("onRecvRtnFpAgInstState")) << "the states at login";
  Run([&](CCorvaneDlg& main) {
    auto* silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    ASSERT_EQ(silver->CurrentInst().instId, "SHAG");
    EXPECT_TRUE(silver->PanelEnabled(true));
    Quantity(silver, true, "4");
    Click(silver, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("增量买入申请成功!")) << m_server.Log();
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpAgQuote", "#mr_bid_lot=16#"));
    // Silver's fixing price is the gold window's to show.
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#"));
    ASSERT_NE(GoldFpTables().FindFixingPrice("SHAG"), nullptr);
    EXPECT_EQ(Text(silver, IDC_FP_FIX_VALUE), "--");
    // The rest of the market bought 12 and sold 20; the customer 4 more.
    EXPECT_EQ(Text(silver, IDC_FP_QT_PRICE), "7450");
    EXPECT_EQ(Text(silver, IDC_FP_QT_BID), "16");
    EXPECT_EQ(Text(silver, IDC_FP_QT_ASK), "20");
    EXPECT_EQ(Text(silver, IDC_FP_MR_BUY), "16");
    EXPECT_EQ(Text(silver, IDC_FP_MR_SELL), "20");
    EXPECT_EQ(Text(silver, IDC_FP_BUY_TOTAL), "16");
    const std::vector<FpRow>& orders = silver->SilverOrderList()->Table().Rows();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].at("quantity"), "4");
    EXPECT_EQ(orders[0].at("RoundID"), "1");

    Click(silver, IDC_FP_REVOKE_BUY);
    EXPECT_TRUE(Asked("买入全撤申请成功!"));
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpAgOrderRemovedByPhase"));
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpAgQuote", "#mr_bid_lot=12#"));
    EXPECT_EQ(Text(silver, IDC_FP_QT_BID), "12");
    EXPECT_EQ(silver->LastHighlight(2), 2) << "fell";
    EXPECT_EQ(Text(silver, IDC_FP_MR_BUY), "12");
    EXPECT_TRUE(silver->SilverOrderList()->Table().Rows().empty()) << "the phase's declarations are gone";

    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    EXPECT_EQ(Text(gold, IDC_FP_SESSION), m_session);
    Click(gold, IDC_FP_REVOKE_SELL);
    EXPECT_TRUE(Asked("卖出全撤申请成功!"));
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAU#"));
    EXPECT_EQ(Text(gold, IDC_FP_FIX_CAPTION), "定盘中");
    EXPECT_EQ(Text(gold, IDC_FP_FIX_VALUE), "598.50");
    EXPECT_EQ(Text(gold, IDC_FP_QT_PRICE), "598.50");
    EXPECT_EQ(Text(gold, IDC_FP_QT_BID), "30");
    EXPECT_EQ(Text(gold, IDC_FP_QT_ASK), "10");
    EXPECT_EQ(Text(gold, IDC_FP_MR_BUY), "30");
    EXPECT_EQ(Text(gold, IDC_FP_MR_SELL), "10");
    EXPECT_EQ(Text(gold, IDC_FP_SELL_TOTAL), "10");
    EXPECT_EQ(gold->CurrentPrice(), "598.50");
    // The round's price and the funds the refresh brings give the largest
    // quantity: the usable funds over a tenth of a hand's price.
    Click(gold, IDC_FP_REFRESH);
    platform::test::Pump();
    const double usable = CCustPosiCache::Instance().GetFundSummary().values[kFundCanUseBal];
    EXPECT_EQ(Text(gold, IDC_FP_MAX_BUY), std::to_string(int(usable / 59.85)));
    // A declaration within it comes back as the customer's order and
    // raises the market's buying.
    Quantity(gold, true, "2");
    Click(gold, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("增量买入申请成功!")) << m_server.Log();
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpDeclStat", "#mr_bid_lot=32#"));
    const std::vector<FpRow>& goldOrders = gold->GoldOrderList()->Table().Rows();
    ASSERT_EQ(goldOrders.size(), 1u);
    EXPECT_EQ(goldOrders[0].at("Amount"), "2");
    EXPECT_EQ(goldOrders[0].at("GameID"), m_session);
    EXPECT_EQ(Text(gold, IDC_FP_QT_BID), "32");
    EXPECT_EQ(Text(gold, IDC_FP_MR_BUY), "32");

    // The reference-price window of a client whose sessions are not yet
    // loaded names the session at once, the silver one from the silver
    // sessions.
    GetFpSessionMgr().ClearAll();
    GetFpAgSessionMgr().ClearAll();
    auto* reference = Open<CReferencePriceInputDlg>(main, kReferencePriceCommand);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->CurrentInst(), "SHAG");
    EXPECT_EQ(Text(reference, IDC_RP_SESSION), "白银" + m_session);
    GetFpSessionMgr().ClearAll();
    reference->SelectInst("SHAU");
    EXPECT_EQ(Text(reference, IDC_RP_SESSION), m_session);
  });
}

// A client whose link logs in while the sessions declare hears each
// session as it stands: the windows opened then show the round's quote,
// statistics and fixing price at once, and the silver window, opened
// before any gold one, names its session from the silver sessions in its
// round panel and its fixing-price list.
TEST_F(FixingMarketWindow, TheWindowsOpenOnTheRoundAsItStands) {
  if (m_skip) GTEST_SKIP() << "the session would cross midnight";
  MarketLink link(m_server.Port());
  ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#")) << "the sessions at login";
  GetFpSessionMgr().ClearAll();
  GetFpAgSessionMgr().ClearAll();
  Run([&](CCorvaneDlg& main) {
    auto* silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(Text(silver, IDC_FP_SESSION), "白银" + m_session);
    EXPECT_EQ(Text(silver, IDC_FP_QT_PRICE), "7450");
    EXPECT_EQ(Text(silver, IDC_FP_QT_BID), "12");
    EXPECT_EQ(Text(silver, IDC_FP_QT_ASK), "20");
    EXPECT_EQ(Text(silver, IDC_FP_MR_BUY), "12");
    EXPECT_EQ(Text(silver, IDC_FP_SELL_TOTAL), "20");
    const std::vector<FpRow>& rounds = silver->SilverFixingList()->Table().Rows();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].at("GameID"), "白银" + m_session);

    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    EXPECT_EQ(Text(gold, IDC_FP_SESSION), m_session);
    EXPECT_EQ(Text(gold, IDC_FP_QT_PRICE), "598.50");
    EXPECT_EQ(Text(gold, IDC_FP_QT_BID), "30");
    EXPECT_EQ(Text(gold, IDC_FP_MR_SELL), "10");
    EXPECT_EQ(Text(gold, IDC_FP_FIX_CAPTION), "定盘中");
    EXPECT_EQ(Text(gold, IDC_FP_FIX_VALUE), "598.50");
    EXPECT_EQ(gold->CurrentPrice(), "598.50");
  });
}

// A new login hears the customer's declarations of the running sessions:
// the trading windows opened after it list them in 申报流水, the gold ones
// still standing and the silver ones as they stand.
TEST_F(FixingMarketWindow, ANewLoginListsTheDeclarationsOfTheRunningSessions) {
  if (m_skip) GTEST_SKIP() << "the session would cross midnight";
  MarketLink link(m_server.Port());
  ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#")) << "the sessions at login";
  Run([&](CCorvaneDlg& main) {
    auto* silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    Quantity(silver, true, "4");
    Click(silver, IDC_FP_ADD_BUY);
    EXPECT_TRUE(Asked("增量买入申请成功!")) << m_server.Log();
    silver->SendMessage(WM_CLOSE);
    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    Click(gold, IDC_FP_REFRESH);
    platform::test::Pump();
    Quantity(gold, true, "3");
    Click(gold, IDC_FP_ADD_BUY);
    EXPECT_EQ(g_boxes.size(), 2u) << g_boxes.back();
    gold->SendMessage(WM_CLOSE);
    platform::test::Pump();

    // The program of the new login starts with nothing of the fixing market.
    GoldFpTables().Clear();
    SilverFpTables().Clear();
    MarketLink again(m_server.Port());
    ASSERT_TRUE(again.FeedUntil("onRecvRtnFpOrder")) << m_server.Log();
    silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    const std::vector<FpRow>& silverRows = silver->SilverOrderList()->Table().Rows();
    ASSERT_EQ(silverRows.size(), 1u);
    EXPECT_EQ(silverRows[0].at("quantity"), "4");
    EXPECT_EQ(silverRows[0].at("GameID"), "白银" + m_session);
    gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    const std::vector<FpRow>& goldRows = gold->GoldOrderList()->Table().Rows();
    ASSERT_EQ(goldRows.size(), 1u);
    EXPECT_EQ(goldRows[0].at("Amount"), "3");
    EXPECT_EQ(goldRows[0].at("GameID"), m_session);
    EXPECT_EQ(goldRows[0].at("RoundID"), "1");
  });
}

// Another customer logging in in the same process lists none of the
// declarations of the customer before: the order books are the customer's,
// not the program's.
TEST_F(FixingMarketWindow, AnotherCustomersLoginListsNoneOfTheDeclarationsBefore) {
  if (m_skip) GTEST_SKIP() << "the session would cross midnight";
  MarketLink link(m_server.Port());
  ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#")) << "the sessions at login";
  Run([&](CCorvaneDlg& main) {
    auto* silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    Quantity(silver, true, "4");
    Click(silver, IDC_FP_ADD_BUY);
    ASSERT_TRUE(Asked("增量买入申请成功!")) << m_server.Log();
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpAgOrder"));
    EXPECT_EQ(silver->SilverOrderList()->Table().Rows().size(), 1u);
    silver->SendMessage(WM_CLOSE);
    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    Click(gold, IDC_FP_REFRESH);
    platform::test::Pump();
    Quantity(gold, true, "3");
    Click(gold, IDC_FP_ADD_BUY);
    ASSERT_EQ(g_boxes.size(), 2u) << g_boxes.back();
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpOrder"));
    EXPECT_EQ(gold->GoldOrderList()->Table().Rows().size(), 1u);
    gold->SendMessage(WM_CLOSE);
    platform::test::Pump();
  });
  ASSERT_EQ(GoldFpTables().CopyOrders().size(), 1u);
  ASSERT_EQ(SilverFpTables().CopyOrders().size(), 1u);

  shelltest::LogIn(m_server, nullptr, "demo02", "demo5678");
  ASSERT_EQ(CAppContext::Instance().GetUserId(), "demo02");
  MarketLink other(m_server.Port(), "demo02");
  ASSERT_TRUE(other.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#")) << "the sessions at login";
  Run([&](CCorvaneDlg& main) {
    auto* silver = Open<CFPTradeAGDlg>(main, kFpTradeAgCommand);
    ASSERT_NE(silver, nullptr);
    EXPECT_TRUE(silver->SilverOrderList()->Table().Rows().empty());
    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    gold->SelectInst(InstKey("SHAU"));
    EXPECT_TRUE(gold->GoldOrderList()->Table().Rows().empty());
  });
}

}  // namespace

namespace {

// The customer's session ends as the program ends it: the logout sent, and
// the context then holds no customer until the next login.
void LogOut() {
  RspHeader rsp;
  ReqLogout logout;
  logout.user_id = CAppContext::Instance().GetUserId();
  CTradeHandler::Instance().Logout(rsp, logout, 3);
  CAppContext::Instance().Reset();
}

}  // namespace

// A window reloaded between a logout and the next login, while no customer
// is logged in, leaves the order book as it is: the same customer's next
// login lists its declaration still (its link, not new, is told nothing
// again), another customer's login drops it.
TEST_F(FixingMarketWindow, AReloadBetweenALogoutAndTheNextLoginKeepsTheBookForTheSameCustomer) {
  if (m_skip) GTEST_SKIP() << "the session would cross midnight";
  MarketLink link(m_server.Port());
  ASSERT_TRUE(link.FeedUntil("onRecvRtnFpFixingPrice", "#prod_code=SHAG#")) << "the sessions at login";
  Run([&](CCorvaneDlg& main) {
    auto* gold = Open<CFPTradeDlg>(main, kFpTradeCommand);
    ASSERT_NE(gold, nullptr);
    // the rows of the gold window's 申报流水 after a reload
    const auto GoldRowsAfterReload = [this](CFPTradeDlg* window) {
      window->SelectInst(InstKey("SHAU"));
      Click(window, IDC_FP_REFRESH);
      platform::test::Pump();
      return window->GoldOrderList()->Table().Rows().size();
    };
    ASSERT_EQ(GoldRowsAfterReload(gold), 0u);
    Quantity(gold, true, "3");
    Click(gold, IDC_FP_ADD_BUY);
    ASSERT_EQ(g_boxes.size(), 1u);
    ASSERT_TRUE(link.FeedUntil("onRecvRtnFpOrder")) << m_server.Log();
    ASSERT_EQ(gold->GoldOrderList()->Table().Rows().size(), 1u);

    LogOut();
    EXPECT_EQ(GoldRowsAfterReload(gold), 1u) << "nobody's login shows the book as it was";
    ASSERT_EQ(GoldFpTables().CopyOrders().size(), 1u);

    shelltest::LogIn(m_server);
    ASSERT_EQ(CAppContext::Instance().GetUserId(), "demo01");
    EXPECT_EQ(GoldRowsAfterReload(gold), 1u) << "the same customer's book";

    LogOut();
    EXPECT_EQ(GoldRowsAfterReload(gold), 1u);
    shelltest::LogIn(m_server, nullptr, "demo02", "demo5678");
    EXPECT_EQ(GoldRowsAfterReload(gold), 0u) << "another customer's login drops the book";
    gold->SendMessage(WM_CLOSE);
    platform::test::Pump();
  });
}
