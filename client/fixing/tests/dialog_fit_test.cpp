// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "client/fixing/FixingResource.h"
#include "platform/dialog_fit_test.h"

namespace {

TEST(ClientFixingTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/fixing.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_TRADE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_TRADE_AG),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_FIXING_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_ORDER_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_AG_ORDER_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_AG_FIXING_FLOW),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_REFERENCE_PRICE),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FP_REFERENCE_PRICE_AG),
                    },
                    {}));
}

}  // namespace
