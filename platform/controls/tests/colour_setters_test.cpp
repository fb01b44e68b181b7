// The colour messages of the common controls that answer with the colour they
// replace, and read back what was set.
#include <gtest/gtest.h>

#include "notify_fixture.h"

using ctltest::NotifyTest;

namespace {

struct ColourCase {
  const char* cls;
  UINT set, get;  // get 0: the control has no reading message
  // The colour index for the month calendar's messages; 0 in the other rows.
  WPARAM wp;
};

class ColourSetterTest : public NotifyTest {};

TEST_F(ColourSetterTest, SettingAnswersTheColourItReplaces) {
  const ColourCase cases[] = {
      {PROGRESS_CLASS, PBM_SETBARCOLOR, PBM_GETBARCOLOR, 0},      {PROGRESS_CLASS, PBM_SETBKCOLOR, PBM_GETBKCOLOR, 0},
      {WC_TREEVIEW, TVM_SETTEXTCOLOR, TVM_GETTEXTCOLOR, 0},       {WC_TREEVIEW, TVM_SETLINECOLOR, TVM_GETLINECOLOR, 0},
      {WC_TREEVIEW, CCM_SETBKCOLOR, TVM_GETBKCOLOR, 0},           {REBARCLASSNAME, RB_SETBKCOLOR, RB_GETBKCOLOR, 0},
      {REBARCLASSNAME, RB_SETTEXTCOLOR, RB_GETTEXTCOLOR, 0},      {STATUSCLASSNAME, SB_SETBKCOLOR, 0, 0},
      {MONTHCAL_CLASS, MCM_SETCOLOR, MCM_GETCOLOR, MCSC_TITLEBK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " message " << std::hex << c.set);
    // Each row gets a fresh control, so colours set by an earlier row cannot leak into this one.
    HWND h = make(c.cls, 0, 5, 10, 10, 200, 160);
    ASSERT_TRUE(h);
    // With a reading message, the starting colour is whatever the control reports. Without one, it
    // is unknown, so RGB(1, 2, 3) is set first and that call's answer ignored.
    LRESULT first = RGB(1, 2, 3);
    if (c.get) first = SendMessage(h, c.get, c.wp, 0);
    else SendMessage(h, c.set, c.wp, first);
    EXPECT_EQ(SendMessage(h, c.set, c.wp, RGB(10, 20, 30)), first);
    // This answer shows that the previous set was stored, which is the only such proof for a
    // control that has no reading message.
    EXPECT_EQ(SendMessage(h, c.set, c.wp, RGB(40, 50, 60)), (LRESULT)RGB(10, 20, 30));
    if (c.get) {
      EXPECT_EQ(SendMessage(h, c.get, c.wp, 0), (LRESULT)RGB(40, 50, 60));
    }
    DestroyWindow(h);
  }
}

// MCSC_TRAILINGTEXT is the highest colour index, so one more is the first invalid value. Both
// messages must answer CLR_INVALID for it, and the refused set must leave the neighbouring last
// valid colour as it was.
TEST_F(ColourSetterTest, CalendarRefusesAColourIndexItDoesNotHave) {
  HWND h = make(MONTHCAL_CLASS, 0, 5, 10, 10, 200, 160);
  LRESULT before = SendMessage(h, MCM_GETCOLOR, MCSC_TRAILINGTEXT, 0);
  EXPECT_EQ(SendMessage(h, MCM_SETCOLOR, MCSC_TRAILINGTEXT + 1, RGB(1, 2, 3)), (LRESULT)CLR_INVALID);
  EXPECT_EQ(SendMessage(h, MCM_GETCOLOR, MCSC_TRAILINGTEXT + 1, 0), (LRESULT)CLR_INVALID);
  EXPECT_EQ(SendMessage(h, MCM_GETCOLOR, MCSC_TRAILINGTEXT, 0), before);
}

}  // namespace
