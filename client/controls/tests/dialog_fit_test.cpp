// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(ClientControlsTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/controls.rc
                        {104, "104"},
                        {119, "119"},
                        {155, "155"},
                        {165, "165"},
                    },
                    {}));
}

}  // namespace
