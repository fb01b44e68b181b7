// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/pledge/LendTakeDetailDlg.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/tests/pledge_fixture.h"
#include "platform/dialog_fit_test.h"

namespace {

TEST(ClientPledgeTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/pledge.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPAWN_LEND_DETAIL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPAWN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEND),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEND_RETURN_DETAIL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPAWN_CANCEL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPAWN_CANCEL_DETAIL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ETF_TRADE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ETF_BIND),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FOREX_PLEDGE_CANCEL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FOREX_SETTLE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FOREX_SETTLE_CONFIRM),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FOREX_PLEDGE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CHARGE_APPLY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CHARGE_MARGIN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CHARGE_CANCEL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OFFSET_PRODUCTS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEND_RETURN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEND_TAKE_DETAIL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEND_TAKE_SHEETS),
                    },
                    {}));
}

// The windows as the logged-in client shows them, with the texts and the
// places the program gives their controls at run time: every window of the
// menu and the take-delivery editor of lent gold.
class PledgeWindowTexts : public PledgeWindow {};

TEST_F(PledgeWindowTexts, dialog_fit_TheWindowsOfTheMenuShowTheirTextsWhole) {
  Run([&](CCorvaneDlg& main) {
    for (int command : {kImpawnCommand, kLendCommand, kImpawnCancelCommand, kEtfTradeCommand, kEtfBindCommand,
                        kForexPledgeCancelCommand, kForexSettlementCommand, kForexPledgeCommand, kOffsetProductsCommand,
                        kChargeCancelCommand, kChargeMarginCommand, kLendReturnCommand, kLendTakeSheetsCommand}) {
      SCOPED_TRACE(command);
      main.SendMessage(WM_COMMAND, command, 0);
      CWnd* window = main.FindCmdWnd(command);
      ASSERT_TRUE(window && window->m_hWnd);
      for (const platform::test::CutText& cut : platform::test::CutTexts(window->m_hWnd))
        ADD_FAILURE() << "control " << cut.control << " \"" << platform::GbkToUtf8(cut.text) << "\" " << cut.shortfall;
      window->SendMessage(WM_CLOSE);
      platform::test::Pump();
    }
    std::vector<platform::test::CutText> cuts;
    bool opened = false;
    m_onModal = [&](HWND modal) {
      opened = true;
      cuts = platform::test::CutTexts(modal);
      Click(CWnd::FromHandle(modal), IDCANCEL);
    };
    CLendTakeDetailDlg editor;
    editor.DoModal();
    EXPECT_TRUE(opened);
    for (const platform::test::CutText& cut : cuts)
      ADD_FAILURE() << "control " << cut.control << " \"" << platform::GbkToUtf8(cut.text) << "\" " << cut.shortfall;
  });
}

}  // namespace
