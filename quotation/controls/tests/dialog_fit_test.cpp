// Every dialog template of the controls' resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font (run by the shell's tests, which link these
// templates as the program does).
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(QuotationControlsTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/bars.rc
                        {103, "103"},
                        {10374, "10374"},
                        {10326, "10326"},
                        {30844, "30844"},
                        {30846, "30846"},
                    },
                    {
                        // the caption's system buttons: the dialog sizes them and paints
                        // pictures over their texts
                        {10374, 1001, "a picture button sized at run time"},
                        {10374, 1003, "a picture button sized at run time"},
                    }));
}

}  // namespace
