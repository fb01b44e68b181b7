// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(QuotationViewsTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/views.rc
                        {10110, "10110 新建页面"},
                        {10282, "10282 Dialog"},
                        {30863, "30863 定义常用TAB页"},
                    },
                    {}));
}

}  // namespace
