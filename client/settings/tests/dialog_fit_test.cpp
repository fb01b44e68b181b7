// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/settings/SettingsResource.h"
#include "platform/dialog_fit_test.h"

namespace {

// The check covers just the templates named in the list below, which is kept by hand. A dialog
// added to the settings resources goes unmeasured, with the test still passing, until its
// identifier gets its own entry here.
TEST(ClientSettingsTemplates, ShowTheirTextsWhole) {
  // All templates go through one call that returns a single report, compared with the empty
  // string. On a mismatch gtest prints both values, so the report's text appears in the failure
  // output. EXPECT_EQ is enough because no later step depends on the result.
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/settings.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_SYSTEM),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_SYSTEM_STYLE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_TRADE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_QUOTATION),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_ENTRY_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SET_COLUMN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_COLOR_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FONT_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SHORTCUT_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_SHORTCUT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CACHE_DATA),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_TRADE_BLOCK),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RISK_MANAGER),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_STOP_PL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_INST_STOP_PL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_TIPS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_OPTION_SEL_INST),
                    },
                    {}));
}

}  // namespace
