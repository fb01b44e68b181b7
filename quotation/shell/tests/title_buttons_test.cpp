// The main frame's title buttons: their profile section, the colour field
// and the strip they make.
#include <gtest/gtest.h>

#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/TitleButtons.h"

using namespace qshell;

namespace title_buttons_tests {

// A character that is no digit ends the reading where it stands, the value
// built so far kept as it is (not shifted back).
TEST(TitleButtons, TheColourFieldReadsSixDigitsLowestFirst) {
  // The first digit lands in the lowest four bits, so "123456" gives 0x654321. In "12x456" the
  // digits 6, 5 and 4 build 0x654, one more shift makes 0x6540, and the x stops it there. A field
  // that is not six characters long gives the fallback: "00ff" yields 0xFFFF, not 0xFF00.
  const struct {
    const char* field;
    COLORREF colour;
  } cases[] = {
      {"0000ff", 0xFF0000}, {"FF0000", 0x0000FF}, {"123456", 0x654321}, {"00ff", 0xFFFF},
      {"", 0xFFFF},         {"1234567", 0xFFFF},  {"12x456", 0x6540},   {"abcdef", 0xFEDCBA},
  };
  for (const auto& c : cases) EXPECT_EQ(c.colour, ParseTitleButtonColour(c.field, 0xFFFF)) << c.field;
}

TEST(TitleButtons, EveryKeyWithTwoFieldsIsAButtonInKeyOrderAndAShortValueIsLogged) {
  TempProgramFolder folder;
  const std::string profile = folder.Native("Setting/Orionel.ini");
  // Four cases in one section: no colour field, a colour in the fourth field after an empty third,
  // a single field, and a colour of only four digits.
  WriteFileBytes(profile,
                 "[标题按钮]\r\n行情=28780;x\r\n交易=1;Corvane;;0000ff\r\n坏的=28780\r\n下单=100;order.exe;;00ff\r\n");
  std::vector<CString> logged;
  const std::vector<TitleButton> buttons =
      ReadTitleButtons(profile.c_str(), [&logged](const CString& line) { logged.push_back(line); });
  // The single-field key is dropped without ending the reading, so 下单 behind it still becomes the
  // third button.
  ASSERT_EQ(3u, buttons.size());
  EXPECT_STREQ("行情", buttons[0].caption);
  EXPECT_EQ(28780u, buttons[0].command);
  EXPECT_STREQ("x", buttons[0].text);
  EXPECT_EQ(TitleButtonColour, buttons[0].colour);
  EXPECT_EQ(TitleButtonRunText, buttons[1].command);
  EXPECT_EQ(0xFF0000u, buttons[1].colour);
  // an order file lies in the program's XiaDan folder
  EXPECT_STREQ(GetProgramPath() + "XiaDan\\order.exe", buttons[2].text);
  EXPECT_EQ(TitleButtonColour, buttons[2].colour);
  ASSERT_EQ(1u, logged.size());
  EXPECT_NE(-1, logged[0].Find("MainFrm"));
  EXPECT_NE(-1, logged[0].Find("28780"));
  // no section, no buttons
  WriteFileBytes(profile, "[system]\r\na=1\r\n");
  EXPECT_TRUE(ReadTitleButtons(profile.c_str(), nullptr).empty());
}

TEST(TitleButtons, TheStripIsMadeOnceAndEndsLeftOfTheParentsRightEdge) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "title", WS_POPUP, CRect(0, 0, 800, 30), nullptr, 0));
  std::vector<TitleButton> buttons(2);
  buttons[0].caption = "行情";
  buttons[0].command = 28780;
  buttons[1].caption = "交易";
  buttons[1].command = 1;
  CFloatToolBar strip;
  // An empty list must leave the strip without a window, or the creation that follows would be
  // refused as a second one.
  EXPECT_FALSE(CreateTitleButtons(strip, &parent, &parent, {}));
  ASSERT_TRUE(CreateTitleButtons(strip, &parent, &parent, buttons));
  EXPECT_FALSE(CreateTitleButtons(strip, &parent, &parent, buttons));
  EXPECT_EQ(TitleButtonsId, static_cast<UINT>(::GetDlgCtrlID(strip.GetSafeHwnd())));
  ASSERT_EQ(2, strip.ButtonCount());
  EXPECT_EQ(28780u, strip.Button(0).id);
  // GetWindowRect answers in screen coordinates; the expected place is relative to the parent's
  // client area.
  CRect at;
  strip.GetWindowRect(&at);
  parent.ScreenToClient(&at);
  // The 800 is the parent's width. The buttons stand side by side with no space between, so two
  // take exactly twice TitleButtonWidth.
  EXPECT_EQ(CRect(800 - TitleButtonsRightGap - 2 * TitleButtonWidth, TitleButtonsTop, 800 - TitleButtonsRightGap,
                  TitleButtonsTop + TitleButtonHeight),
            at);
  strip.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace title_buttons_tests
