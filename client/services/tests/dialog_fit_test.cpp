// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/services/AccountResource.h"
#include "client/services/CustInfoResource.h"
#include "client/services/LegalResource.h"
#include "client/services/MoneyResource.h"
#include "client/services/ServicesResource.h"
#include "platform/dialog_fit_test.h"

namespace {

// Hands the dialog templates of five resource scripts to one checker in a single call and passes
// only when its report comes back as an empty string, so one test covers the templates listed and
// a failure prints the report itself.
TEST(ClientServicesTemplates, ShowTheirTextsWhole) {
  // The checker sees only what is named in this list: a new dialog in one of the .rc files needs
  // its own PLATFORM_DIALOG_TEMPLATE entry here, and its IDD_ constant has to come from one of the
  // resource headers included above. Without the entry the test goes on passing and says nothing
  // about the new dialog. The entries are grouped by .rc file, as the comments between them say,
  // so put a new one in the group of its script to keep list and script easy to compare. An id
  // that is removed or renamed in its header stops this test from compiling.
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/services.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_VERIFY_TEL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_INVEST_EXPERIENCE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RISK_TIPS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ACCT_VERIFY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPEN_ACCOUNT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPEN_SUCCESS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RISK_EVALUATE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FITNESS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_AGREEMENT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_AGREEMENT2),
                        // res/money.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_TRANSFER_FUND),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_LOGIN_FUNDS_PWD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RESET_FUND_PWD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CLOSE_ACCT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RESET_TAKE_PWD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CHANGE_MOBILE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TAKE_GOOD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CONTACT_MAINT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RISK_RESULT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUS_INFO),
                        PLATFORM_DIALOG_TEMPLATE(IDD_USER_INFO),
                        // res/account.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_CARD_MAINTAIN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RESET_LOGIN_PWD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_BANK_LIMITS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_BIND_PARTNER),
                        // res/legal.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEGAL_DOC_SIGN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LEGAL_DOC_INFO),
                        PLATFORM_DIALOG_TEMPLATE(IDD_BUSI_TYPE),
                        // res/custinfo.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_FUND_ACCOUNT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_FUND_ACCOUNT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_THIRD_PARTY_INST),
                        PLATFORM_DIALOG_TEMPLATE(IDD_USER_MANAGE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_USER_INFO_EX),
                        PLATFORM_DIALOG_TEMPLATE(IDD_USER_PERMISSION),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUS_INFO_MODIFY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUS_INFO_FR),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUS_INFO_FR_MODIFY),
                    },
                    {}));
}

}  // namespace
