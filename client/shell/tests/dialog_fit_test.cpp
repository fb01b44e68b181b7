// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/shell/ShellResource.h"
#include "platform/dialog_fit_test.h"

namespace {

TEST(ClientShellTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/shell.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_ABOUTBOX),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CORVANE_DIALOG),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MAIN_PANEL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LOGIN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_COMM_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_COMMAND_WINDOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUSTOM_INFO),
                        PLATFORM_DIALOG_TEMPLATE(IDD_STATUS_BAR),
                        PLATFORM_DIALOG_TEMPLATE(IDD_POPUP_MESSAGE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_RISK_NOTIFY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SYSTEM_INFO),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TIPS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUERY_TIPS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LOCK_SCREEN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_PWD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SEAT_SWITCH),
                        PLATFORM_DIALOG_TEMPLATE(IDD_LIST_COLUMN),
                        // res/download.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_DOWNLOAD),
                    },
                    {}));
}

}  // namespace
