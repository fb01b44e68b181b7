// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/panels/PanelsResource.h"
#include "platform/dialog_fit_test.h"

namespace {

// The expected value is an empty string and the whole report is compared with it at once, so one
// run covers the full list and a failure prints the text of the report in the gtest message
// instead of a bare true or false. The list below is kept by hand: a template takes part only when
// its resource id stands in it, so a dialog added to the resources needs its own entry here, and
// an id taken out of the header has to leave the list too or the test no longer compiles.
TEST(ClientPanelsTemplates, ShowTheirTextsWhole) {
  // The templates go in as one braced list, in which each entry wraps a resource id from
  // PanelsResource.h in the platform's macro. The second argument is an empty list, so this folder
  // passes nothing there. When a text is reported, either the control in the template or its text
  // has to change; dropping the entry would only hide the dialog from the check.
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/panels.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_CONFIRM),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MODIFY_ORDER),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TRADE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ENTRY_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ENTRY_FLOW_FILTER),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MATCH_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ENTRY_MATCH_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_POSI),
                        PLATFORM_DIALOG_TEMPLATE(IDD_STORE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FUND),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUOTATION),
                        PLATFORM_DIALOG_TEMPLATE(IDD_MULTI_QT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_POSI_CTRL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CLOSE_TRIAL),
                        PLATFORM_DIALOG_TEMPLATE(IDD_PRE_ORDER_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_PRE_MODIFY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SER_PRE_ORDER),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SER_PRE_ORDER_BAR),
                        PLATFORM_DIALOG_TEMPLATE(IDD_PRE_ORDER_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUOTE_PRE_ORDER_SETTING),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CON),
                        PLATFORM_DIALOG_TEMPLATE(IDD_PRE_BUY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TIME_PRE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TRADE_BLOCK),
                        PLATFORM_DIALOG_TEMPLATE(IDD_DEPTH_BLOCK),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUO_ORDER),
                        PLATFORM_DIALOG_TEMPLATE(IDD_WIND_VANE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_VANE_DETAILS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_BROADCAST_TEST),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TRADE_STATE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_DELIVERY_QT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_UNREAD_BULLETINS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_NOTICE_DETAILS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_TEST),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CONTRACT_DETAILS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_CUSTOMER_DATA),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SERVER_POSITIONS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SERVER_STORAGE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SERVER_FUNDS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_BRISK_BUY),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUO_QUOTATION),
                        PLATFORM_DIALOG_TEMPLATE(IDD_QUO_DEAL_QUOTATION),
                    },
                    {}));
}

}  // namespace
