// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(QuotationShellTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/shell.rc
                        {113, "113 每日提示"},
                        {10376, "10376 关于"},
                    },
                    {}));
}

}  // namespace
