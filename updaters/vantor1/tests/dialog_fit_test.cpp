// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "resource.h"
#include "platform/dialog_fit_test.h"

namespace {

TEST(UpdatersVantor1Templates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // Vantor1.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_MAIN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_UPDATE_INFO),
                        PLATFORM_DIALOG_TEMPLATE(IDD_UPDATE),
                    },
                    {}));
}

}  // namespace
