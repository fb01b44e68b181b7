// The forex settlement and the offset windows inside the real program: the
// main window of a client logged in to the simulated trading server opens
// each from its command; every request reaches the server.
#include <cstdlib>

#include "client/business/DateControls.h"
#include "client/business/CustPosiCache.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/pledge/ForexPledgeDlg.h"
#include "client/pledge/ForexSettlementDlg.h"
#include "client/pledge/OffsetDlgs.h"
#include "client/pledge/PledgeResource.h"
#include "pledge_fixture.h"

namespace {

// 3201 by operation: opened currencies (5), the flow (1, one whole row of
// 23 elements and a short one), the quote (4), the inquiry (2).
const char kForexAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=5\n@list alm_result\nUSD|美元\nHKD|港币\n@end\n@endif\n"
    "@if req.oper_flag=1\n@list alm_forex_list\n"
    "S1|${req.acct_no}|客户甲|0|1|1000.00|6.85|6850.00|USD|B1|银行|6222|SB|0101|模拟结算行|T1|1|0|备注|X1|C1|"
    "20260101|成功\nS2|${req.acct_no}|客户乙\n@end\n@endif\n"
    "@if req.oper_flag=4\nsettle_bank_name=模拟结算行\nmiddle_price=6.85\nbuy_price=68500\nsell_price=68700\n@endif\n"
    "@if req.oper_flag=2\ncust_id=${req.cust_id}\nforex_type=${req.forex_type}\nforex_pre_exch_price=6.85\n"
    "forex_pre_exch_bal=${req.exch_bal}\nforex_pre_deal_bal=685.00\nask_serial_no=A${seq}\n"
    "serial_no=${req.serial_no}\n@endif\n";

// 1020: the fund summary, and the foreign currency funds when asked for.
const char kFundsAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=1\nf_can_use_bal=98765.43\nf_can_get_bal=50000\n"
    "@if req.qry_forex=1\n@table htm_forex_info\nf_currency_id|f_can_use_bal|f_manual_frozen|f_pledge_bal\n"
    "HKD|1|0|0\nUSD|5000|300|200.5\n@end\n@endif\n";

// Milliseconds the confirmation window takes for the current time. The value survives from one
// test to the next, so a test sets it before the inquiry that opens a confirmation, because the
// countdown starts from the value at that moment.
std::uint32_t g_now = 0;
std::uint32_t FakeTicks() { return g_now; }

// Runs the settlement window against scripted answers and a clock under the test's control. The
// tests work by replacing an answer, clicking, and then reading both the controls and the requests
// the server received.
class ForexSettlementWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this test
    // the setup would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    m_server.Answer("3201", kForexAnswer);
    m_server.Answer("1020", kFundsAnswer);
    SetTimeLimit("30");
    // These two kinds and an empty entry make the three entries of the kind combo, which is why
    // entry 1 is kind 1 and shows as 结汇 in the confirmation.
    CCodeTableMgr::Instance().LoadFromList(
        ArrayListMsg(std::string("forex_type｜1｜结汇｜∧forex_type｜2｜售汇｜∧"), 0));
    CForeignCurrencySettlementDetailDlg::SetTickSource(&FakeTicks);
  }
  void TearDown() override {
    // The tick source is static and outlives the window, so it is taken back here before later
    // tests can run on the fake clock.
    CForeignCurrencySettlementDetailDlg::SetTickSource(nullptr);
    PledgeWindow::TearDown();
  }
  // Replaces the whole 9030 answer by one with this single parameter. The value is text because it
  // is spliced into the answer's table.
  void SetTimeLimit(const std::string& seconds) {
    m_server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\nForexApplyTimeLimit|" + seconds +
                                "\n@end\n");
  }
  // The command is sent, not posted, so the window exists when the lookup runs. The cast gives
  // null when there is no window or one of another class, and the tests assert on that.
  CForeignCurrencySettlementDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kForexSettlementCommand, 0);
    return dynamic_cast<CForeignCurrencySettlementDlg*>(main.FindCmdWnd(kForexSettlementCommand));
  }
  // The clock is moved first and the timer message sent straight to the window, so the countdown
  // is handled before this returns and no real second has to pass.
  static void Tick(HWND confirmation, std::uint32_t now) {
    g_now = now;
    ::SendMessage(confirmation, WM_TIMER, CForeignCurrencySettlementDetailDlg::kCountdownTimer, 0);
  }
  // Fills a valid inquiry: kind 1, the currency of the entry, 100.
  static void FillInquiry(CWnd* window) {
    SelectCombo(window, IDC_FXS_TYPE, 1);
    window->SetDlgItemText(IDC_FXS_AMOUNT, "100");
  }
  // Counts over everything the server has received so far, so a test that wants the effect of one
  // click must compare with a count taken before it.
  int Count(const std::string& code, const std::string& flag) {
    return static_cast<int>(WithOperFlag(m_server.Requests(code), flag).size());
  }
};

// Walks the window from its opening through the amount in capitals, the convertible funds and the
// quote. The steps share one window and one request log, so the counts and indexes further down
// depend on the steps above them.
TEST_F(ForexSettlementWindow, forex_OpeningFillsCurrenciesFlowAndFundsAndTheQuoteWaitsForItsButton) {
  Run([&](CCorvaneDlg& main) {
    CForeignCurrencySettlementDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "本外币结售汇");
    EXPECT_EQ(Text(window, IDC_FXS_L_TYPE), "*结售汇类型：");
    EXPECT_EQ(Text(window, IDC_FXS_L_UPPER), "金额大写：");
    // Opened currencies without an empty entry, none selected.
    auto* currencies = static_cast<CComboBox*>(window->GetDlgItem(IDC_FXS_CURRENCY));
    ASSERT_EQ(currencies->GetCount(), 2);
    EXPECT_EQ(currencies->GetCurSel(), CB_ERR);
    EXPECT_EQ(window->GetDlgItem(IDC_FXS_TYPE)->SendMessage(CB_GETCOUNT), 3);
    // The flow by position; the short row fills what it has.
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 2);
    EXPECT_EQ(CellText(window->FlowListCtl(), 0, "_bal"), "1000.00");
    EXPECT_EQ(CellText(window->FlowListCtl(), 0, "bk_rsp_msg"), "成功");
    EXPECT_EQ(CellText(window->FlowListCtl(), 1, "serial_no"), "S2");
    EXPECT_EQ(CellText(window->FlowListCtl(), 1, "forex_type"), "");
    // The window asks for the flow with the login user id as customer number, and the answer
    // echoes that number into its rows.
    EXPECT_EQ(RequestField(WithOperFlag(m_server.Requests("3201"), "1")[0], "acct_no"),
              CAppContext::Instance().GetUserId());
    EXPECT_EQ(Text(window, IDC_FXS_CAN_USE), "98,765.43");
    EXPECT_EQ(Text(window, IDC_FXS_CAN_GET), "50,000.00");
    ASSERT_EQ(m_server.Requests("1020").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("1020")[0], "qry_fund"), "1");

    // The amount in capitals; nothing for 0 or nothing.
    const struct {
      const char* amount;
      const char* upper;
    } amounts[] = {
        {"1234.5", "壹仟贰佰叁拾肆元伍角"}, {"100", "壹佰元整"}, {"10.05", "壹拾元零伍分"}, {"0", ""}, {"", ""}};
    // Setting the text of an edit notifies its parent at once, so the capitals can be read on the
    // next line. In 10.05 the tenths are missing and 零 takes their place; an amount without
    // fractions, such as 100, ends in 整.
    for (const auto& amount : amounts) {
      window->SetDlgItemText(IDC_FXS_AMOUNT, amount.amount);
      EXPECT_EQ(Text(window, IDC_FXS_UPPER), amount.upper) << amount.amount;
    }

    // The quote needs a currency.
    Click(window, IDC_FXS_REFRESH_INFO);
    EXPECT_TRUE(Asked("币种不能为空!"));
    EXPECT_EQ(Count("3201", "4"), 0);
    // A currency shows what of it can be converted, not its quote.
    SelectCombo(window, IDC_FXS_CURRENCY, 0);
    // The first 1020 request came from opening the window, so the second belongs to the selection
    // and must ask for foreign currency funds.
    ASSERT_EQ(m_server.Requests("1020").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("1020")[1], "qry_forex"), "1");
    // Frozen and pledged amounts are taken off the usable balance: 5000 - 300 - 200.5 = 4499.50.
    EXPECT_EQ(Text(window, IDC_FXS_FOREX_CAN_USE), "4,499.50");
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "");
    // A currency the funds do not list, or a failed query, shows "--"
    // rather than the amount of the currency before.
    for (const char* answer : {"@code=00000000\n@if req.qry_forex=1\n@table htm_forex_info\n"
                               "f_currency_id|f_can_use_bal|f_manual_frozen|f_pledge_bal\nUSD|5000|300|200.5\n@end\n"
                               "@endif\n",
                               "@code=HJ102001\nrsp_msg=失败\n"}) {
      // The first answer succeeds but lists USD alone, the second fails altogether; HKD has no
      // amount in either case.
      m_server.Answer("1020", answer);
      SelectCombo(window, IDC_FXS_CURRENCY, 1);
      EXPECT_EQ(Text(window, IDC_FXS_FOREX_CAN_USE), "--") << answer;
      // Going back to USD under the first answer shows an amount again, so the failing answer of
      // the next round has something to replace with dashes.
      SelectCombo(window, IDC_FXS_CURRENCY, 0);
    }
    m_server.Answer("1020", kFundsAnswer);
    SelectCombo(window, IDC_FXS_CURRENCY, 1);
    // HKD has nothing frozen or pledged: 1 - 0 - 0 = 1.00. This also shows that the dashes give
    // way once an answer lists the currency.
    EXPECT_EQ(Text(window, IDC_FXS_FOREX_CAN_USE), "1.00");
    SelectCombo(window, IDC_FXS_CURRENCY, 0);
    // The button: the buy and sell prices per 10000, the middle as sent.
    Click(window, IDC_FXS_REFRESH_INFO);
    // The seven currency selections above have sent no quote request; this one comes from the
    // button.
    ASSERT_EQ(Count("3201", "4"), 1);
    EXPECT_EQ(RequestField(WithOperFlag(m_server.Requests("3201"), "4")[0], "currency_id"), "USD");
    EXPECT_EQ(Text(window, IDC_FXS_BANK), "模拟结算行");
    // The answer carries 68500 and 68700, shown divided by 10000 as 6.85 and 6.87. The middle
    // price 6.85 is shown undivided.
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "6.85");
    EXPECT_EQ(Text(window, IDC_FXS_SELL), "6.87");
    EXPECT_EQ(Text(window, IDC_FXS_MIDDLE), "6.85");

    // A failed quote keeps the fields.
    m_server.Answer("3201", "@code=HJ320101\nrsp_msg=失败\n");
    Click(window, IDC_FXS_REFRESH_INFO);
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "6.85");
  });
}

// Covers an inquiry from its input checks to both ends of the confirmation, first expiry and then
// success. The second half reuses the window, so it relies on the first having cleared the form
// and kept the currency.
TEST_F(ForexSettlementWindow, forex_InquiryChecksItsInputAndTheConfirmationCountsDownToItsEnd) {
  Run([&](CCorvaneDlg& main) {
    CForeignCurrencySettlementDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    // The currency is chosen beforehand so that the first click stops at the missing kind.
    SelectCombo(window, IDC_FXS_CURRENCY, 0);
    // The checks in order; nothing is sent.
    Click(window, IDOK);
    EXPECT_TRUE(Asked("结售汇类型不能为空!"));
    EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_FXS_TYPE)->m_hWnd);
    SelectCombo(window, IDC_FXS_TYPE, 1);
    Click(window, IDOK);
    EXPECT_TRUE(Asked("发生金额不能为空!"));
    window->SetDlgItemText(IDC_FXS_AMOUNT, "0");
    Click(window, IDOK);
    EXPECT_TRUE(Asked("发生金额必须大于0!"));
    EXPECT_EQ(Count("3201", "2"), 0);

    // The quote's confirmation: 30 seconds from its opening, tick by tick.
    window->SetDlgItemText(IDC_FXS_AMOUNT, "100");
    window->SetDlgItemText(IDC_FXS_REMARK, "换汇");
    // Baseline for the flow queries: one more is expected while the confirmation is open, and
    // another after it has closed.
    const int flows = Count("3201", "1");
    // The expectations inside the handler run only if a dialog opens; this flag makes the test
    // fail when none does.
    bool shown = false;
    g_now = 5000;
    // The handler runs while the click on IDOK below is still waiting for the modal dialog. It has
    // to bring the dialog to an end, or that click would not return.
    m_onModal = [&](HWND modal) {
      shown = true;
      CWnd* confirmation = CWnd::FromHandle(modal);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "30");
      EXPECT_EQ(Text(confirmation, IDC_FXC_CUST), CAppContext::Instance().GetUserId());
      EXPECT_EQ(Text(confirmation, IDC_FXC_TYPE), "结汇");
      EXPECT_EQ(Text(confirmation, IDC_FXC_PRICE), "6.85");
      EXPECT_EQ(Text(confirmation, IDC_FXC_BAL), "100.00");
      EXPECT_EQ(Text(confirmation, IDC_FXC_DEAL_BAL), "685.00");
      // After the inquiry the kind, amount and remark are empty.
      EXPECT_EQ(Text(window, IDC_FXS_AMOUNT), "");
      EXPECT_EQ(Text(window, IDC_FXS_REMARK), "");
      EXPECT_EQ(static_cast<CComboBox*>(window->GetDlgItem(IDC_FXS_TYPE))->GetCurSel(), 0);
      // The currency is the one input the inquiry keeps, so the inquiries that follow need not
      // choose it again.
      EXPECT_EQ(static_cast<CComboBox*>(window->GetDlgItem(IDC_FXS_CURRENCY))->GetCurSel(), 0);
      EXPECT_EQ(Count("3201", "1"), flows + 1);
      // Whole seconds count: 5999 - 5000 is 999 ms, so 30 stays, and 6000 makes it 29. At 34999
      // there are 29 full seconds gone and 1 left; 35000 completes the thirtieth.
      Tick(modal, 5999);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "30");
      Tick(modal, 6000);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "29");
      Tick(modal, 34999);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "1");
      EXPECT_TRUE(Enabled(confirmation, IDC_FXC_CONFIRM));
      // Earlier messages are dropped right before the last tick, so the exact comparison below
      // proves that expiry shows one message and no other.
      g_boxes.clear();
      Tick(modal, 35000);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "0");
      EXPECT_FALSE(Enabled(confirmation, IDC_FXC_CONFIRM));
      EXPECT_EQ(g_boxes, std::vector<std::string>{"本次结售汇确认有效时间到，请重新询价！"});
      Click(confirmation, IDCANCEL);
    };
    Click(window, IDOK);
    EXPECT_TRUE(shown);
    auto inquiries = WithOperFlag(m_server.Requests("3201"), "2");
    ASSERT_EQ(inquiries.size(), 1u);
    const std::string userId = CAppContext::Instance().GetUserId();
    EXPECT_EQ(RequestField(inquiries[0], "acct_no"), userId);
    EXPECT_EQ(RequestField(inquiries[0], "cust_id"), userId);
    EXPECT_EQ(RequestField(inquiries[0], "forex_type"), "1");
    EXPECT_EQ(RequestField(inquiries[0], "currency_id"), "USD");
    // Amounts are sent with eight decimals, whatever number of digits was typed.
    EXPECT_EQ(RequestField(inquiries[0], "exch_bal"), "100.00000000");
    EXPECT_EQ(RequestField(inquiries[0], "remark"), "换汇");
    // The serial number: the user id, ten times the seconds of the day and
    // four digits of the process's counter, so that two asks of one second
    // differ.
    const std::string serial = RequestField(inquiries[0], "serial_no");
    ASSERT_EQ(serial.compare(0, userId.size(), userId), 0) << serial;
    // What follows the user id is split from the right, because the number of seconds varies in
    // length while the counter part has four digits.
    const std::string digits = serial.substr(userId.size());
    ASSERT_GT(digits.size(), 4u) << serial;
    const long tenths = std::atol(digits.substr(0, digits.size() - 4).c_str());
    EXPECT_EQ(tenths % 10, 0);
    // A day has 86400 seconds, and ten times that is 864000, which the value must stay below.
    EXPECT_LT(tenths, 864000);
    // With the seconds given, the number has no counter part: 3661 * 10 = 36610 follows the id.
    // The form without seconds adds the counter, so two calls in a row differ.
    EXPECT_EQ(MakeAskSerialNo("demo01", 3661), "demo0136610");
    EXPECT_NE(MakeAskSerialNo("demo01"), MakeAskSerialNo("demo01"));
    EXPECT_TRUE(WithOperFlag(m_server.Requests("3201"), "3").empty());
    // Whatever the confirmation ended with: the flow and the quote again.
    EXPECT_EQ(Count("3201", "1"), flows + 2);
    // Neither choosing the currency nor inquiring asked for a quote, so this one was sent after
    // the confirmation closed.
    EXPECT_EQ(Count("3201", "4"), 1);

    // Confirmed within its time, across the wrap of the tick counter.
    FillInquiry(window);
    // This start lies 4096 ms before the 32 bit counter wraps, and the tick below lies 2048 ms
    // after the wrap. Unsigned subtraction gives 6144 ms, six whole seconds, which leaves 24; a
    // signed or widened difference would break this.
    g_now = 0xFFFFF000u;
    m_onModal = [&](HWND modal) {
      CWnd* confirmation = CWnd::FromHandle(modal);
      Tick(modal, 0x00000800u);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "24");
      g_boxes.clear();
      Click(confirmation, IDC_FXC_CONFIRM);
      EXPECT_EQ(g_boxes, std::vector<std::string>{"处理成功！"});
      // Success closes the dialog by itself, so this handler clicks no cancel.
      EXPECT_FALSE(::IsWindowVisible(modal));
    };
    Click(window, IDOK);
    const auto confirms = WithOperFlag(m_server.Requests("3201"), "3");
    ASSERT_EQ(confirms.size(), 1u);
    // The vector fetched earlier is a copy from before this inquiry, so it is read again; index 1
    // is the second inquiry, whose serial number the confirmation must repeat.
    inquiries = WithOperFlag(m_server.Requests("3201"), "2");
    EXPECT_EQ(RequestField(confirms[0], "acct_no"), userId);
    EXPECT_EQ(RequestField(confirms[0], "currency_id"), "USD");
    EXPECT_EQ(RequestField(confirms[0], "forex_type"), "1");
    EXPECT_EQ(RequestField(confirms[0], "serial_no"), RequestField(inquiries[1], "serial_no"));
    EXPECT_EQ(RequestField(confirms[0], "ask_serial_no").substr(0, 1), "A");
    EXPECT_EQ(RequestField(confirms[0], "exch_bal"), "100.00000000");
    // The pre-deal amount travels as the price: the bank's contract.
    EXPECT_EQ(RequestField(confirms[0], "forex_pre_exch_price"), "685.00000000");
  });
}

// Without the parameter the limit is 0 seconds. The window still opens with its confirm button
// enabled, as expiry is decided by a tick and not at opening.
TEST_F(ForexSettlementWindow, forex_AMissingTimeLimitEndsTheConfirmationAtTheFirstWholeSecond) {
  // Overrides the answer of SetUp before the program runs, so the limit is missing from the first
  // time it is asked for.
  m_server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\n@end\n");
  Run([&](CCorvaneDlg& main) {
    CForeignCurrencySettlementDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    SelectCombo(window, IDC_FXS_CURRENCY, 1);
    FillInquiry(window);
    g_now = 100;
    m_onModal = [&](HWND modal) {
      CWnd* confirmation = CWnd::FromHandle(modal);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "0");
      EXPECT_TRUE(Enabled(confirmation, IDC_FXC_CONFIRM));
      // A failed confirmation keeps the window open and counting.
      m_server.Answer("3201", "@code=HJ320103\nrsp_msg=报价已失效\n");
      Click(confirmation, IDC_FXC_CONFIRM);
      EXPECT_TRUE(::IsWindowVisible(modal));
      // 1100 - 100 is exactly 1000 ms, the first whole second, and with a limit of 0 it ends the
      // confirmation.
      Tick(modal, 1100);
      EXPECT_FALSE(Enabled(confirmation, IDC_FXC_CONFIRM));
      Click(confirmation, IDCANCEL);
    };
    Click(window, IDOK);
    EXPECT_TRUE(Asked("本次结售汇确认有效时间到，请重新询价！"));
    EXPECT_EQ(RequestField(WithOperFlag(m_server.Requests("3201"), "2")[0], "currency_id"), "HKD");
    // Shows that the limit was really asked of the server, so the 0 above stems from the answer
    // without a row.
    EXPECT_FALSE(m_server.Requests("9030").empty());
  });
}

}  // namespace

namespace {

// 3801 for the application window: two applications (state 1 and 2), the
// states, the values of an offset; 1031 the varieties of a sub-type.
const char kPledgeAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=1\n@table htm_result\n"
    "pledge_no|acct_no|offset_id|offset_type_id|variety_id|apply_bal|pledge_state\n"
    "P0001|${req.acct_no}|F01|USD|USD|10000|1\nP0002|${req.acct_no}|F01|HKD|HKD|20000|2\n@end\n@endif\n"
    "@if req.oper_flag=5\n@list alm_code_list\n1|已申请\n2|已生效\n@end\n@endif\n"
    "@if req.oper_flag=6\nref_rate=7.1\ndis_rate=0.9\nref_amount=63900\ncount_unit=元\nvariety_can_use=50000\n@endif\n";
// The single variety echoes the sub-type of the request as its id, so choosing USD or HKD leads to
// a variety of the same code and the requests show which one was asked for.
const char kVarietiesAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=1\n@table currencyconfig_result\nvariety_id|variety_name\n"
    "${req.offset_type_id}|${req.offset_type_id}现汇\n@end\n";

// Drives the pledge application window. The tests follow its mode through the enabled buttons and
// tell the 3801 requests apart by operation flag: 1 queries, 2 adds, 3 modifies, 4 deletes, 5
// reads the states and 6 the values of an offset.
class ForexPledgeWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    if (HasFatalFailure()) return;
    for (const char* code : {"3601", "3602"}) m_server.Answer(code, ServerAnswer(code));
    m_server.Answer("3801", kPledgeAnswer);
    m_server.Answer("1031", kVarietiesAnswer);
    CCodeTableMgr::Instance().LoadFromList(
        ArrayListMsg(std::string("pledge_state｜1｜已申请｜∧pledge_state｜2｜已生效｜∧"), 0));
  }
  CForexPledgeDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kForexPledgeCommand, 0);
    return dynamic_cast<CForexPledgeDlg*>(main.FindCmdWnd(kForexPledgeCommand));
  }
  std::vector<std::string> Sent(const std::string& flag) { return WithOperFlag(m_server.Requests("3801"), flag); }
  // Which of add, modify, delete, save, cancel, close are enabled.
  static std::string Buttons(CWnd* window) {
    // One digit per button in the order of the list, so a mode reads as one text: "100000" means
    // that only add is enabled, "000111" save, cancel and close.
    std::string out;
    for (int id : {IDC_FP_ADD, IDC_FP_MODIFY, IDC_FP_DELETE, IDC_FP_SAVE, IDC_FP_CANCEL, IDC_FP_CLOSE})
      out += Enabled(window, id) ? '1' : '0';
    return out;
  }
};

// Follows a record through query, selection and modification. The two rows differ in state, which
// is what decides whether they may be changed.
TEST_F(ForexPledgeWindow, offset_QuerySelectByStateModifyAndSaveQueriesAgain) {
  Run([&](CCorvaneDlg& main) {
    CForexPledgeDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "充抵品质押申请");
    EXPECT_EQ(Text(window, IDC_FP_SAVE), "确定");
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kIdle);
    EXPECT_EQ(Buttons(window), "100000");
    EXPECT_EQ(Text(window, IDC_FP_CUST), CAppContext::Instance().GetUserId());
    EXPECT_FALSE(Enabled(window, IDC_FP_CUST));
    EXPECT_EQ(GetDlgDateText(window, IDC_FP_Q_BEGIN), Today());
    // Opening reads the states but does not list applications; the first list comes from the query
    // button.
    EXPECT_EQ(Sent("1").size(), 0u);
    EXPECT_EQ(Sent("5").size(), 1u);
    // The detail item combo comes from the query combo's answer.
    EXPECT_EQ(m_server.Requests("3601").size(), 1u);
    EXPECT_EQ(window->GetDlgItem(IDC_FP_ITEM)->SendMessage(CB_GETCOUNT), 3);

    window->SetDlgItemText(IDC_FP_Q_NO, "P00");
    Click(window, IDC_FP_QUERY);
    ASSERT_EQ(Sent("1").size(), 1u);
    EXPECT_EQ(RequestField(Sent("1")[0], "pledge_no"), "P00");
    EXPECT_EQ(RequestField(Sent("1")[0], "start_date"), Today());
    EXPECT_EQ(RequestField(Sent("1")[0], "acct_no"), CAppContext::Instance().GetUserId());
    // The scripted server does not filter by the number sent, so both rows arrive; the filter is
    // checked on the request instead.
    ASSERT_EQ(window->ListCtl().GetItemCount(), 2);

    // State "1" locks modify and delete; the detail shows the row and
    // the values of its offset.
    SelectRowOf(window->ListCtl(), 0);
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kViewing);
    EXPECT_EQ(Buttons(window), "100001");
    EXPECT_EQ(window->PledgeNo(), "P0001");
    EXPECT_EQ(Text(window, IDC_FP_QUANTITY), "10000");
    EXPECT_EQ(Text(window, IDC_FP_CUST_NAME), "客户" + CAppContext::Instance().GetUserId());
    // The last request counts here, as filling the detail loads the varieties of the row's own
    // sub-type.
    EXPECT_EQ(RequestField(m_server.Requests("1031").back(), "offset_type_id"), "USD");
    for (int id : {IDC_FP_ITEM, IDC_FP_SUB_TYPE, IDC_FP_VARIETY, IDC_FP_QUANTITY}) EXPECT_FALSE(Enabled(window, id));
    // Selecting the row asks once for the values of its offset, although filling the detail sets
    // three combos one after another.
    ASSERT_EQ(Sent("6").size(), 1u);
    EXPECT_EQ(RequestField(Sent("6")[0], "variety_id"), "USD");
    EXPECT_EQ(Text(window, IDC_FP_CAN_USE), "50,000.00");
    EXPECT_EQ(Text(window, IDC_FP_DIS_RATE), "0.90");
    EXPECT_EQ(Text(window, IDC_FP_REF_RATE), "7.10");
    EXPECT_EQ(Text(window, IDC_FP_REF_AMOUNT), "63,900.00");
    EXPECT_EQ(Text(window, IDC_FP_COUNT_UNIT), "元");
    // Any other state allows both.
    SelectRowOf(window->ListCtl(), 1);
    EXPECT_EQ(Buttons(window), "111001");

    Click(window, IDC_FP_MODIFY);
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kModifying);
    EXPECT_EQ(Buttons(window), "000111");
    for (int id : {IDC_FP_ITEM, IDC_FP_SUB_TYPE, IDC_FP_VARIETY, IDC_FP_QUANTITY}) EXPECT_TRUE(Enabled(window, id));
    // The new quantity must differ from the row's 20000, so that the request below proves the edit
    // was read and not the list.
    window->SetDlgItemText(IDC_FP_QUANTITY, "25000");
    g_boxes.clear();
    Click(window, IDC_FP_SAVE);
    ASSERT_EQ(Sent("3").size(), 1u);
    const std::string save = Sent("3")[0];
    EXPECT_EQ(RequestField(save, "pledge_no"), "P0002");
    EXPECT_EQ(RequestField(save, "offset_id"), "F01");
    EXPECT_EQ(RequestField(save, "offset_type_id"), "HKD");
    EXPECT_EQ(RequestField(save, "variety_id"), "HKD");
    EXPECT_EQ(RequestField(save, "apply_bal"), "25000.00000000");
    EXPECT_EQ(g_boxes, std::vector<std::string>{"充抵物修改成功"});
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kIdle);
    EXPECT_EQ(Buttons(window), "100000");
    EXPECT_EQ(Sent("1").size(), 2u);
    // The query after saving uses the filter still standing in the window, not an empty one.
    EXPECT_EQ(RequestField(Sent("1")[1], "pledge_no"), "P00");
  });
}

// Goes through the add form one missing input at a time, then deletes and tries a reversed date
// range. Each click on save is expected to stop at the first input not yet given.
TEST_F(ForexPledgeWindow, offset_AddChecksInOrderRefusesZeroAndDeleteAsksFirst) {
  Run([&](CCorvaneDlg& main) {
    CForexPledgeDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_FP_ADD);
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kAdding);
    EXPECT_EQ(Buttons(window), "000111");
    // A new application has no row to take a name from, so the name comes from the logged-in
    // customer's own data.
    EXPECT_EQ(Text(window, IDC_FP_CUST_NAME), CAppContext::Instance().GetCustAbbr());
    EXPECT_FALSE(Enabled(window, IDC_FP_SUB_TYPE));

    Click(window, IDC_FP_SAVE);
    EXPECT_TRUE(Asked("请选择充抵物"));
    EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_FP_ITEM)->m_hWnd);
    // Entry 0 is the empty one, so 1 is the first real item. Each choice enables just the next
    // combo: the sub-type now, the variety after the sub-type.
    SelectCombo(window, IDC_FP_ITEM, 1);
    EXPECT_TRUE(Enabled(window, IDC_FP_SUB_TYPE));
    EXPECT_FALSE(Enabled(window, IDC_FP_VARIETY));
    Click(window, IDC_FP_SAVE);
    EXPECT_TRUE(Asked("请选择充抵物子类型"));
    SelectCombo(window, IDC_FP_SUB_TYPE, 1);
    EXPECT_TRUE(Enabled(window, IDC_FP_VARIETY));
    Click(window, IDC_FP_SAVE);
    EXPECT_TRUE(Asked("请选择充抵品种"));
    SelectCombo(window, IDC_FP_VARIETY, 1);
    EXPECT_EQ(Sent("6").size(), 1u);
    // Empty or zero is refused: the quantity must be above 0.
    for (const char* quantity : {"", "0"}) {
      window->SetDlgItemText(IDC_FP_QUANTITY, quantity);
      g_boxes.clear();
      Click(window, IDC_FP_SAVE);
      EXPECT_EQ(g_boxes, std::vector<std::string>{"充抵量需大于0"}) << quantity;
    }
    EXPECT_TRUE(Sent("2").empty());
    window->SetDlgItemText(IDC_FP_QUANTITY, "100");
    Click(window, IDC_FP_SAVE);
    ASSERT_EQ(Sent("2").size(), 1u);
    // A new application has no number yet and sends the field empty; modifying sends the number of
    // the selected row.
    EXPECT_EQ(RequestField(Sent("2")[0], "pledge_no"), "");
    EXPECT_EQ(RequestField(Sent("2")[0], "acct_no"), CAppContext::Instance().GetUserId());
    EXPECT_EQ(RequestField(Sent("2")[0], "offset_type_id"), "USD");
    EXPECT_EQ(RequestField(Sent("2")[0], "apply_bal"), "100.00000000");
    EXPECT_TRUE(Asked("充抵物新增成功"));

    // Delete asks; No sends nothing; a failure keeps the mode.
    SelectRowOf(window->ListCtl(), 1);
    g_yesNoAnswer = IDNO;
    Click(window, IDC_FP_DELETE);
    EXPECT_TRUE(Asked("确定删除？"));
    EXPECT_TRUE(Sent("4").empty());
    g_yesNoAnswer = IDYES;
    Click(window, IDC_FP_DELETE);
    ASSERT_EQ(Sent("4").size(), 1u);
    EXPECT_EQ(RequestField(Sent("4")[0], "pledge_no"), "P0002");
    // Deletion identifies the application by its number and leaves the offset fields empty.
    EXPECT_EQ(RequestField(Sent("4")[0], "offset_id"), "");
    EXPECT_TRUE(Asked("删除成功"));
    EXPECT_EQ(window->GetMode(), CForexPledgeDlg::kIdle);

    // A start after the end: the message, the focus, the list kept.
    const int queries = static_cast<int>(Sent("1").size());
    SetDlgDate(window, IDC_FP_Q_BEGIN, Today(1));
    Click(window, IDC_FP_QUERY);
    EXPECT_TRUE(Asked("查询的开始日期不能大于结束日期"));
    EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_FP_Q_BEGIN)->m_hWnd);
    EXPECT_EQ(static_cast<int>(Sent("1").size()), queries);
    EXPECT_EQ(window->ListCtl().GetItemCount(), 2);
  });
}

}  // namespace

namespace {

// The offset products: gold for legal persons, silver for persons, one
// that is not traded; and the fund multiple of gold as the test sets it.
std::string ProductsAnswer(const std::string& goldFundMul) {
  return "@code=00000000\nrsp_msg=成功\noper_flag=0\n@table offset_prod_resut\n"
         "offset_id|offset_name|offset_name_2|price_mul|dis_rate|fund_mul|most_date|is_exch|offset_prod_stat\n"
         "Au99.99|黄金充抵|1|1|0.8|" +
         goldFundMul + "|30|1|1\nAg99.9|白银充抵|2|1|0.5|1|60|1|2\nAu50g|停用充抵|1|1|0.5|1|60|0|3\n@end\n";
}
const char kChargeAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=0\n@table charge_resut\nlocal_serial_no|b_offsetapplyno|offsetid|quantity|charge_stat\n"
    "L001|A001|Au99.99|100|101\nL002|A002|Au99.99|200|105\n@end\n@endif\n";
const char kChargeCancelAnswer[] =
    "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=0\n@table charge_cancel_resut\nofferapplyno|offsetapplyno|offsetname|quantity|state\n"
    "x|A001|黄金充抵|100|101\nx|A002|黄金充抵|200|105\n@end\n@endif\n";

// Prepares a legal person's account with gold in store and a quote. The offset varieties,
// parameters and positions live in objects shared by the whole program, so they are cleared both
// before and after a test.
class OffsetWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    if (HasFatalFailure()) return;
    m_server.Answer("4611", ProductsAnswer("1"));
    m_server.Answer("4610", kChargeAnswer);
    m_server.Answer("4612", kChargeCancelAnswer);
    SetParam("IsGroupOffset", "1");
    GetOffsetVarietyList().ClearOffsetVarieties();
    CSystemParamMgr::Instance().Clear();
    CCodeTableMgr::Instance().LoadFromList(ArrayListMsg(
        std::string("offset_stat｜101｜已申请｜∧offset_stat｜105｜已生效｜∧yes_no｜1｜是｜∧yes_no｜0｜否｜∧"), 0));
    // Account type 2 passes the gate together with IsGroupOffset set to 1. The trading date is
    // what due dates are measured from.
    ChangeLogin([](RspLogin& login) {
      login.acct_type = "2";
      login.exch_date = Today();
    });
    // 1000 g of gold in store, quoted without a last price.
    CCustPosiCache::Instance().ReplaceStorage(
        HashtableMsg(std::string("s_variety_id｜s_curr_amt｜s_can_use_amt｜∧Au99.99ˇ1000ˇ1000ˇ｜")));
    // Only the open and the previous close are set. The estimate therefore falls back to the open
    // of 300.5, from which the amounts in the tests are worked out.
    QuoteRecord quote;
    quote.key = InstKey(CVarietyMgr::GetVarietyName("Au99.99"), 1);
    quote.SetField(QuoteRecord::kOpen, 300.5);
    quote.SetField(QuoteRecord::kLastClose, 299);
    CQuoteCache::Instance().UpdateQuote(quote);
  }
  void TearDown() override {
    GetOffsetVarietyList().ClearOffsetVarieties();
    CSystemParamMgr::Instance().Clear();
    CCustPosiCache::Instance().ReplaceStorage(HashtableMsg());
    PledgeWindow::TearDown();
  }
  // The parameter's answer; none for an empty value.
  void SetParam(const std::string& id, const std::string& value) {
    // The answer holds one parameter at a time, so setting another removes the one before. The
    // parameter cache must be cleared afterwards for the new value to be asked for.
    m_server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\n" +
                                (value.empty() ? std::string() : id + "|" + value + "\n") + "@end\n");
  }
  template <class Window>
  Window* OpenWindow(CCorvaneDlg& main, int command) {
    main.SendMessage(WM_COMMAND, command, 0);
    return dynamic_cast<Window*>(main.FindCmdWnd(command));
  }
  std::vector<std::string> Sent(const std::string& code, const std::string& flag) {
    return WithOperFlag(m_server.Requests(code), flag);
  }
};

TEST(OffsetRules, TheEstimateIsHeldAtTheFundMultipleOfTheStockAndDueDatesByTheTerm) {
  OffsetEstimateInput input;
  input.open = 300.5;
  input.quantity = 100;
  input.priceMul = "1";
  input.disRate = "0.8";
  input.stock = 1000;
  input.fundMul = 1;
  // Price, quantity, price multiple and rate give 300.5 * 100 * 1 * 0.8 = 24040, but the cap is
  // 1000 * 1, so 1000 remains.
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 1000);
  input.fundMul = 100;
  // With the multiple at 100 the cap is 1000 * 100 = 100000, above the computed value, which
  // therefore stands.
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 24040);
  // No storage entry: the cap is 0.
  input.stock = 0;
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 0);
  // The last price comes first, the previous close last; no rate, no value.
  input.stock = 1e9;
  input.last = 310;
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 24800);
  input.last = input.open = 0;
  input.lastClose = 250;
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 20000);
  input.disRate = "";
  EXPECT_DOUBLE_EQ(OffsetEstimate(input), 0);

  // Both ends of the term are allowed. Thirty days after 20260115 is 20260214, which passes; one
  // day more or one day before the trading date is refused.
  const struct {
    const char* due;
    const char* fault;
  } dates[] = {{"20260115", nullptr},
               {"20260214", nullptr},
               {"20260215", "选择充抵到期日不能超出最长充抵期限"},
               {"20260114", "选择充抵到期日不能小于当前交易日"}};
  for (const auto& date : dates) {
    const char* fault = DueDateFault(date.due, "20260115", 30);
    // Null means no fault; it is turned into an empty text on both sides so that it can be
    // compared and printed.
    EXPECT_STREQ(fault ? fault : "", date.fault ? date.fault : "") << date.due;
  }
}

// Goes from the history window through the refusals of the gate to an application that is sent.
// The login and the parameter are changed while the window is open, so the gate must be judged at
// each click.
TEST_F(OffsetWindow, offset_TheGateTheProductsTheEstimateAndAnApplicationThatEndsTheWindow) {
  Run([&](CCorvaneDlg& main) {
    auto* window = OpenWindow<CChargeMarginDlg>(main, kChargeMarginCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "历史申请流水查询");
    // The window lists at once, with today in all four dates.
    ASSERT_EQ(Sent("4610", "0").size(), 1u);
    for (const char* key : {"e_exch_time_start", "e_exch_time_end", "charge_end_date_start", "charge_end_date_end"})
      EXPECT_EQ(RequestField(Sent("4610", "0")[0], key), Today()) << key;
    EXPECT_EQ(RequestField(Sent("4610", "0")[0], "offsetid"), "");
    EXPECT_EQ(RequestField(Sent("4610", "0")[0], "b_offsetapplyno"), "");
    EXPECT_EQ(window->ListCtl().GetItemCount(), 2);

    // The gate: type × parameter.
    const struct {
      const char* type;
      const char* param;
      const char* value;
      const char* refusal;
    } gates[] = {{"1", "IsGroupOffset", "1", "当前类型账户不能进行充抵交易"},
                 {"2", "IsGroupOffset", "0", "代理法人账号不能进行充抵交易"},
                 {"3", "IsPersonOffset", "", "代理个人账户不能进行充抵交易"}};
    // Type 1 is refused although its parameter is on, type 2 because the parameter is 0, and type
    // 3 because the parameter has no row at all.
    for (const auto& gate : gates) {
      ChangeLogin([&](RspLogin& login) { login.acct_type = gate.type; });
      SetParam(gate.param, gate.value);
      // The cache would otherwise still hold the value read for an earlier click, and the new
      // answer would not be asked for.
      CSystemParamMgr::Instance().Clear();
      g_boxes.clear();
      Click(window, IDC_OF_APPLY);
      EXPECT_EQ(g_boxes, std::vector<std::string>{gate.refusal}) << gate.type;
    }

    // Undoes the last gate case, so that the next click on apply gets past the gate.
    ChangeLogin([](RspLogin& login) { login.acct_type = "2"; });
    SetParam("IsGroupOffset", "1");
    CSystemParamMgr::Instance().Clear();
    bool opened = false;
    m_onModal = [&](HWND modal) {
      opened = true;
      CWnd* apply = CWnd::FromHandle(modal);
      // Only gold: offered to legal persons and traded.
      EXPECT_EQ(apply->GetDlgItem(IDC_CA_PRODUCT)->SendMessage(CB_GETCOUNT), 1);
      EXPECT_EQ(Text(apply, IDC_CA_PRICE_MUL), "1");
      EXPECT_EQ(Text(apply, IDC_CA_DIS_RATE), "0.8");
      EXPECT_EQ(Text(apply, IDC_CA_FUND_MUL), "1");
      EXPECT_EQ(Text(apply, IDC_CA_MOST_DATE), "30");
      EXPECT_EQ(Text(apply, IDC_CA_STOCK), "1000 克");
      EXPECT_EQ(Text(apply, IDC_CA_ESTIMATE), "");
      apply->SetDlgItemText(IDC_CA_QUANTITY, "100");
      // The product itself would be 24040; the multiple of 1 holds it at the 1000 in stock.
      EXPECT_EQ(Text(apply, IDC_CA_ESTIMATE), "1,000.00");

      // The checks, in order, each with its focus.
      const struct {
        const char* quantity;
        int dueDays;
        const char* message;
      } faults[] = {{"", 0, "输入充抵申请数量必须大于0"},
                    {"0", 0, "输入充抵申请数量必须大于0"},
                    {"10", -1, "选择充抵到期日不能小于当前交易日"},
                    {"10", 31, "选择充抵到期日不能超出最长充抵期限"}};
      // The days are counted from today, which is also the trading date, and the longest term is
      // 30: -1 lies before it and 31 beyond it. The first two cases have a valid date, so only the
      // quantity can be the fault.
      for (const auto& fault : faults) {
        apply->SetDlgItemText(IDC_CA_QUANTITY, fault.quantity);
        SetDlgDate(apply, IDC_CA_DUE_DATE, Today(fault.dueDays));
        g_boxes.clear();
        Click(apply, IDOK);
        EXPECT_EQ(g_boxes, std::vector<std::string>{fault.message}) << fault.quantity << " " << fault.dueDays;
      }
      EXPECT_TRUE(Sent("4610", "1").empty());

      // 1200 g against 1000 in store: asked; No sends nothing.
      SetDlgDate(apply, IDC_CA_DUE_DATE, Today(30));
      apply->SetDlgItemText(IDC_CA_QUANTITY, "1200");
      g_yesNoAnswer = IDNO;
      Click(apply, IDOK);
      EXPECT_TRUE(Asked("当前库存不足，是否继续？如果继续，请尽快补足库存。"));
      EXPECT_TRUE(Sent("4610", "1").empty());
      // 1000 asks nothing and is sent; success ends the window.
      g_yesNoAnswer = IDYES;
      g_boxes.clear();
      apply->SetDlgItemText(IDC_CA_QUANTITY, "1000");
      Click(apply, IDOK);
      // A quantity equal to the stock is no shortage, so the success message is the only box.
      EXPECT_EQ(g_boxes, std::vector<std::string>{"充抵申请中"});
      EXPECT_FALSE(::IsWindowVisible(modal));
    };
    Click(window, IDC_OF_APPLY);
    EXPECT_TRUE(opened);
    ASSERT_EQ(Sent("4610", "1").size(), 1u);
    const std::string sent = Sent("4610", "1")[0];
    EXPECT_EQ(RequestField(sent, "offsetid"), "Au99.99");
    EXPECT_EQ(RequestField(sent, "quantity"), "1000");
    EXPECT_EQ(RequestField(sent, "duedate"), Today(30));
    EXPECT_EQ(RequestField(sent, "acct_no"), CAppContext::Instance().GetUserId());
    EXPECT_EQ(RequestField(sent, "acct_type"), "2");
    EXPECT_EQ(RequestField(sent, "branch_id"), CAppContext::Instance().GetBranchId());
    EXPECT_EQ(RequestField(sent, "local_serial_no"), "");
    // The caller lists again.
    EXPECT_EQ(Sent("4610", "0").size(), 2u);
  });
}

// Looks at the estimate without an effective cap and then with no stock at all, and at what a
// failed application leaves behind. It starts from the cancellation window, whose apply button
// leads to the same dialog.
TEST_F(OffsetWindow, offset_AFundMultipleOf100ShowsTheWholeEstimateAndNoStorageShowsNothing) {
  m_server.Answer("4611", ProductsAnswer("100"));
  Run([&](CCorvaneDlg& main) {
    auto* window = OpenWindow<CChargeCancelDlg>(main, kChargeCancelCommand);
    ASSERT_NE(window, nullptr);
    m_onModal = [&](HWND modal) {
      CWnd* apply = CWnd::FromHandle(modal);
      apply->SetDlgItemText(IDC_CA_QUANTITY, "100");
      EXPECT_EQ(Text(apply, IDC_CA_ESTIMATE), "24,040.00");
      // Without a storage entry the stock is 0, and so is the cap.
      CCustPosiCache::Instance().ReplaceStorage(HashtableMsg());
      // The dialog does not follow the cache by itself here; choosing the product again reads the
      // stock anew and empties the quantity, so the quantity is entered once more below.
      SelectCombo(apply, IDC_CA_PRODUCT, 0);
      EXPECT_EQ(Text(apply, IDC_CA_STOCK), "");
      EXPECT_EQ(Text(apply, IDC_CA_QUANTITY), "");
      apply->SetDlgItemText(IDC_CA_QUANTITY, "100");
      // The cap is now 0 * 100, so the estimate is shown as zero and not left empty, as a quantity
      // is present.
      EXPECT_EQ(Text(apply, IDC_CA_ESTIMATE), "0.00");
      // A failed application keeps the window and its input.
      m_server.Answer("4610", "@code=HJ461001\nrsp_msg=失败\n");
      Click(apply, IDOK);
      EXPECT_TRUE(Asked("当前库存不足，是否继续？如果继续，请尽快补足库存。"));
      EXPECT_TRUE(::IsWindowVisible(modal));
      EXPECT_EQ(Text(apply, IDC_CA_QUANTITY), "100");
      Click(apply, IDCANCEL);
    };
    // Baseline for the cancellation list: an application that failed and was then cancelled must
    // not make the caller list again.
    const size_t queries = Sent("4612", "0").size();
    Click(window, IDC_OF_APPLY);
    EXPECT_EQ(Sent("4610", "1").size(), 1u);
    EXPECT_EQ(Sent("4612", "0").size(), queries);
  });
}

// Compares the three list windows, which differ in when a row may be revoked and in which dates
// are checked. All stay open in one program, so the requests are told apart by code and flag.
TEST_F(OffsetWindow, offset_FlowWindowsSendTheirRangesAndOnlyState105AllowsACancellation) {
  Run([&](CCorvaneDlg& main) {
    auto* cancel = OpenWindow<CChargeCancelDlg>(main, kChargeCancelCommand);
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(Sent("4612", "0").size(), 1u);
    EXPECT_EQ(RequestField(Sent("4612", "0")[0], "exch_date_start"), Today());
    EXPECT_EQ(RequestField(Sent("4612", "0")[0], "exch_date_end"), Today());
    EXPECT_FALSE(Enabled(cancel, IDC_OF_REVOKE));
    // The click reaches the handler even though the button is disabled, so the handler has to
    // check for a chosen row on its own.
    Click(cancel, IDC_OF_REVOKE);
    EXPECT_TRUE(Asked("请选择要撤销的充抵申请单"));
    SelectRowOf(cancel->ListCtl(), 0);
    EXPECT_FALSE(Enabled(cancel, IDC_OF_REVOKE));
    // Row 0 is in state 101 and keeps the button disabled; this row is in state 105.
    SelectRowOf(cancel->ListCtl(), 1);
    ASSERT_TRUE(Enabled(cancel, IDC_OF_REVOKE));
    g_yesNoAnswer = IDNO;
    Click(cancel, IDC_OF_REVOKE);
    EXPECT_TRUE(Asked("是否撤销？"));
    EXPECT_TRUE(Sent("4612", "2").empty());
    g_yesNoAnswer = IDYES;
    Click(cancel, IDC_OF_REVOKE);
    ASSERT_EQ(Sent("4612", "2").size(), 1u);
    EXPECT_EQ(RequestField(Sent("4612", "2")[0], "b_offsetapplyno"), "A002");
    EXPECT_TRUE(Asked("充抵撤销中"));
    // The successful revocation lists again, and the button goes back to disabled although a row
    // had been chosen before.
    EXPECT_EQ(Sent("4612", "0").size(), 2u);
    EXPECT_FALSE(Enabled(cancel, IDC_OF_REVOKE));
    // Reversed dates: the message, no query, the rows kept.
    SetDlgDate(cancel, IDC_OF_DATE1, Today(1));
    Click(cancel, IDC_OF_QUERY);
    EXPECT_TRUE(Asked("开始时间不能大于结束时间"));
    EXPECT_EQ(Sent("4612", "0").size(), 2u);
    EXPECT_EQ(cancel->ListCtl().GetItemCount(), 2);

    // The application flow: any row enables revoke; a failed revocation
    // does not query again.
    auto* margin = OpenWindow<CChargeMarginDlg>(main, kChargeMarginCommand);
    ASSERT_NE(margin, nullptr);
    // This row is in state 101, which the cancellation window refused; here the state does not
    // matter.
    SelectRowOf(margin->ListCtl(), 0);
    EXPECT_TRUE(Enabled(margin, IDC_OF_REVOKE));
    m_server.Answer("4610", "@code=HJ461002\nrsp_msg=不可撤销\n");
    Click(margin, IDC_OF_REVOKE);
    ASSERT_EQ(Sent("4610", "2").size(), 1u);
    EXPECT_EQ(RequestField(Sent("4610", "2")[0], "local_serial_no"), "L001");
    // The one query is from opening the window, so the refused revocation has not added another.
    EXPECT_EQ(Sent("4610", "0").size(), 1u);
    // The third date begins the due date range. The first two still hold today, so their check
    // passes and the message for the second range is reached.
    SetDlgDate(margin, IDC_OF_DATE3, Today(2));
    Click(margin, IDC_OF_QUERY);
    EXPECT_TRUE(Asked("到期日开始时间不能大于到期日结束时间"));
    EXPECT_EQ(::GetFocus(), margin->GetDlgItem(IDC_OF_DATE3)->m_hWnd);

    // The products on a trading date in the future, sent unchecked.
    auto* products = OpenWindow<COffsetDlg>(main, kOffsetProductsCommand);
    ASSERT_NE(products, nullptr);
    // Silver is the second product, so this combo starts with the first product and has no empty
    // entry ahead of it.
    SelectCombo(products, IDC_OF_PRODUCT, 1);
    SetDlgDate(products, IDC_OF_DATE1, Today(10));
    Click(products, IDC_OF_QUERY);
    const auto queries = m_server.Requests("4611");
    EXPECT_EQ(RequestField(queries.back(), "exch_date"), Today(10));
    EXPECT_EQ(RequestField(queries.back(), "offset_id"), "Ag99.9");
    // The list shows the silver and the untraded product too, both of which the application dialog
    // leaves out for this customer.
    ASSERT_EQ(products->ListCtl().GetItemCount(), 3);
    // The raw 1 and 0 become words through the yes_no codes that SetUp loads; without them these
    // cells could not be checked as text.
    EXPECT_EQ(CellText(products->ListCtl(), 0, "is_exch"), "是");
    EXPECT_EQ(CellText(products->ListCtl(), 2, "is_exch"), "否");
    EXPECT_EQ(CellText(products->ListCtl(), 0, "offset_name_2"), "黄金");
  });
}

}  // namespace

// The exchange has moved on to its next trading day before the clock: the
// application offers that day as its due date, which it takes as it stands.
TEST_F(OffsetWindow, offset_TheDueDateOfferedIsTheExchangesDayWhenItRunsAheadOfTheClock) {
  // Set before the program opens any window, so the dialog meets a trading date one day ahead of
  // the clock from the start. A due date of today would then be refused as lying before it.
  ChangeLogin([](RspLogin& login) { login.exch_date = Today(1); });
  Run([&](CCorvaneDlg& main) {
    auto* window = OpenWindow<CChargeMarginDlg>(main, kChargeMarginCommand);
    ASSERT_NE(window, nullptr);
    m_onModal = [&](HWND modal) {
      CWnd* apply = CWnd::FromHandle(modal);
      EXPECT_EQ(GetDlgDateText(apply, IDC_CA_DUE_DATE), Today(1));
      apply->SetDlgItemText(IDC_CA_QUANTITY, "100");
      g_boxes.clear();
      Click(apply, IDOK);
      EXPECT_EQ(g_boxes, std::vector<std::string>{"充抵申请中"});
      // If the application was refused, the dialog is still open and must be cancelled; otherwise
      // the test would hang instead of reporting the failed expectation.
      if (::IsWindowVisible(modal)) Click(apply, IDCANCEL);
    };
    Click(window, IDC_OF_APPLY);
    ASSERT_EQ(Sent("4610", "1").size(), 1u) << m_server.Log();
    EXPECT_EQ(RequestField(Sent("4610", "1")[0], "duedate"), Today(1));
  });
}
