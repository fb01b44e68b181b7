// The forex settlement and the offset windows inside the real program: the
// main window of a client logged in to the simulated trading server opens
// each from its command; every request reaches the server.
#include <cstdlib>

#include "client/business/SystemParamMgr.h"
#include "client/pledge/ForexSettlementDlg.h"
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

std::uint32_t g_now = 0;
std::uint32_t FakeTicks() { return g_now; }

class ForexSettlementWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    if (HasFatalFailure()) return;
    m_server.Answer("3201", kForexAnswer);
    m_server.Answer("1020", kFundsAnswer);
    SetTimeLimit("30");
    CCodeTableMgr::Instance().LoadFromList(
        ArrayListMsg(std::string("forex_type｜1｜结汇｜∧forex_type｜2｜售汇｜∧"), 0));
    CForeignCurrencySettlementDetailDlg::SetTickSource(&FakeTicks);
  }
  void TearDown() override {
    CForeignCurrencySettlementDetailDlg::SetTickSource(nullptr);
    PledgeWindow::TearDown();
  }
  void SetTimeLimit(const std::string& seconds) {
    m_server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\nForexApplyTimeLimit|" + seconds +
                                "\n@end\n");
  }
  CForeignCurrencySettlementDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kForexSettlementCommand, 0);
    return dynamic_cast<CForeignCurrencySettlementDlg*>(main.FindCmdWnd(kForexSettlementCommand));
  }
  static void Tick(HWND confirmation, std::uint32_t now) {
    g_now = now;
    ::SendMessage(confirmation, WM_TIMER, CForeignCurrencySettlementDetailDlg::kCountdownTimer, 0);
  }
  // Fills a valid inquiry: kind 1, the currency of the entry, 100.
  static void FillInquiry(CWnd* window) {
    SelectCombo(window, IDC_FXS_TYPE, 1);
    window->SetDlgItemText(IDC_FXS_AMOUNT, "100");
  }
  int Count(const std::string& code, const std::string& flag) {
    return static_cast<int>(WithOperFlag(m_server.Requests(code), flag).size());
  }
};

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
    ASSERT_EQ(m_server.Requests("1020").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("1020")[1], "qry_forex"), "1");
    EXPECT_EQ(Text(window, IDC_FXS_FOREX_CAN_USE), "4,499.50");
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "");
    // The button: the buy and sell prices per 10000, the middle as sent.
    Click(window, IDC_FXS_REFRESH_INFO);
    ASSERT_EQ(Count("3201", "4"), 1);
    EXPECT_EQ(RequestField(WithOperFlag(m_server.Requests("3201"), "4")[0], "currency_id"), "USD");
    EXPECT_EQ(Text(window, IDC_FXS_BANK), "模拟结算行");
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "6.85");
    EXPECT_EQ(Text(window, IDC_FXS_SELL), "6.87");
    EXPECT_EQ(Text(window, IDC_FXS_MIDDLE), "6.85");

    // A failed quote keeps the fields.
    m_server.Answer("3201", "@code=HJ320101\nrsp_msg=失败\n");
    Click(window, IDC_FXS_REFRESH_INFO);
    EXPECT_EQ(Text(window, IDC_FXS_BUY), "6.85");
  });
}

TEST_F(ForexSettlementWindow, forex_InquiryChecksItsInputAndTheConfirmationCountsDownToItsEnd) {
  Run([&](CCorvaneDlg& main) {
    CForeignCurrencySettlementDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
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
    const int flows = Count("3201", "1");
    bool shown = false;
    g_now = 5000;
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
      EXPECT_EQ(static_cast<CComboBox*>(window->GetDlgItem(IDC_FXS_CURRENCY))->GetCurSel(), 0);
      EXPECT_EQ(Count("3201", "1"), flows + 1);
      Tick(modal, 5999);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "30");
      Tick(modal, 6000);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "29");
      Tick(modal, 34999);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "1");
      EXPECT_TRUE(Enabled(confirmation, IDC_FXC_CONFIRM));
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
    EXPECT_EQ(RequestField(inquiries[0], "exch_bal"), "100.00000000");
    EXPECT_EQ(RequestField(inquiries[0], "remark"), "换汇");
    // The serial number: the user id and ten times the seconds of the day.
    const std::string serial = RequestField(inquiries[0], "serial_no");
    ASSERT_EQ(serial.compare(0, userId.size(), userId), 0) << serial;
    const long tenths = std::atol(serial.substr(userId.size()).c_str());
    EXPECT_EQ(tenths % 10, 0);
    EXPECT_LT(tenths, 864000);
    EXPECT_EQ(MakeAskSerialNo("demo01", 3661), "demo0136610");
    EXPECT_TRUE(WithOperFlag(m_server.Requests("3201"), "3").empty());
    // Whatever the confirmation ended with: the flow and the quote again.
    EXPECT_EQ(Count("3201", "1"), flows + 2);
    EXPECT_EQ(Count("3201", "4"), 1);

    // Confirmed within its time, across the wrap of the tick counter.
    FillInquiry(window);
    g_now = 0xFFFFF000u;
    m_onModal = [&](HWND modal) {
      CWnd* confirmation = CWnd::FromHandle(modal);
      Tick(modal, 0x00000800u);
      EXPECT_EQ(Text(confirmation, IDC_FXC_REMAINING), "24");
      g_boxes.clear();
      Click(confirmation, IDC_FXC_CONFIRM);
      EXPECT_EQ(g_boxes, std::vector<std::string>{"处理成功！"});
      EXPECT_FALSE(::IsWindowVisible(modal));
    };
    Click(window, IDOK);
    const auto confirms = WithOperFlag(m_server.Requests("3201"), "3");
    ASSERT_EQ(confirms.size(), 1u);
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

TEST_F(ForexSettlementWindow, forex_AMissingTimeLimitEndsTheConfirmationAtTheFirstWholeSecond) {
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
      Tick(modal, 1100);
      EXPECT_FALSE(Enabled(confirmation, IDC_FXC_CONFIRM));
      Click(confirmation, IDCANCEL);
    };
    Click(window, IDOK);
    EXPECT_TRUE(Asked("本次结售汇确认有效时间到，请重新询价！"));
    EXPECT_EQ(RequestField(WithOperFlag(m_server.Requests("3201"), "2")[0], "currency_id"), "HKD");
    EXPECT_FALSE(m_server.Requests("9030").empty());
  });
}

}  // namespace
