// The flat toolbar: the colours of each button state, hidden buttons, plain
// rectangles without texts, and the commands of its buttons.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "client/controls/ToolBarXP.h"
#include "support.h"

namespace {
constexpr int kFirstCommand = 3001;

class LabelledToolBar : public CToolBarXP {
 public:
  bool withTexts = true;
  bool GetButtonText(int index, std::string& text, int& commandId) override {
    if (!withTexts) return false;
    text = index == 0 ? "文件" : "W";
    commandId = kFirstCommand + index;
    return true;
  }
};

class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE,
                           CRect(0, 0, 360, 22), &parent, 2020));
    bar.SetButtonStructSize(sizeof(TBBUTTON));
    bar.SetBitmapSize(CSize(0, 0));
    TBBUTTON buttons[4] = {};
    for (int i = 0; i < 4; ++i) {
      buttons[i].iBitmap = -1;
      buttons[i].idCommand = kFirstCommand + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = BTNS_BUTTON;
    }
    ASSERT_TRUE(bar.AddButtons(4, buttons));
    bar.SetButtonSize(CSize(60, 22));
    platform::test::MouseMove(390, 290);  // away from the bar
    platform::test::Pump();
  }
  // A pixel near the top-left corner of a button, away from its text.
  COLORREF Corner(int index) {
    RECT rect;
    bar.GetItemRect(index, &rect);
    bar.Invalidate();
    platform::test::Pump();
    return ClientPixelAt(bar.m_hWnd, rect.left + 2, rect.top + 2);
  }
  RECT Rect(int index) {
    RECT rect;
    bar.GetItemRect(index, &rect);
    return rect;
  }
  ParentWindow parent;
  LabelledToolBar bar;
};
}  // namespace

TEST_F(ToolBarTest, EachStatePaintsItsColoursAndDisabledWinsOverPressedAndHot) {
  bar.PressButton(kFirstCommand + 1);
  bar.EnableButton(kFirstCommand + 2, FALSE);
  bar.PressButton(kFirstCommand + 2);
  bar.SetNormalText(RGB(255, 255, 0));
  EXPECT_EQ(Corner(0), CToolBarXP::kNormalBack);
  EXPECT_EQ(Corner(1), CToolBarXP::kPressedBack);
  EXPECT_EQ(Corner(2), CToolBarXP::kDisabledBack);

  // The text shows inside the first button, in the normal text colour
  // (smoothed edges blend it with the background).
  const RECT first = Rect(0);
  bool textSeen = false;
  for (int x = first.left; x < first.right && !textSeen; ++x)
    for (int y = first.top; y < first.bottom && !textSeen; ++y)
      textSeen = ClientPixelAt(bar.m_hWnd, x, y) != CToolBarXP::kNormalBack &&
                 GetBValue(ClientPixelAt(bar.m_hWnd, x, y)) < 0x33;
  EXPECT_TRUE(textSeen);

  // Under the mouse: hot, except the disabled one.
  POINT over = {Rect(0).left + 5, 5};
  bar.ClientToScreen(&over);
  platform::test::MouseMove(over.x, over.y);
  EXPECT_EQ(Corner(0), CToolBarXP::kHotBack);
  POINT overDisabled = {Rect(2).left + 5, 5};
  bar.ClientToScreen(&overDisabled);
  platform::test::MouseMove(overDisabled.x, overDisabled.y);
  EXPECT_EQ(Corner(2), CToolBarXP::kDisabledBack);
  EXPECT_EQ(Corner(0), CToolBarXP::kNormalBack);
}

TEST_F(ToolBarTest, HiddenButtonsLeaveTheBackgroundAndNoTextsLeavePlainRectangles) {
  const RECT hidden = Rect(3);
  bar.SetHotBack(RGB(1, 2, 3));
  bar.HideButton(kFirstCommand + 3);
  bar.withTexts = false;
  EXPECT_EQ(Corner(0), CToolBarXP::kNormalBack);
  // Where the hidden button was (and the rest of the bar) is the background.
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, hidden.left + 2, hidden.top + 2), CToolBarXP::kNormalBack);
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, 350, 10), CToolBarXP::kNormalBack);
  // Without a text the whole button is one colour.
  bar.SetNormalBack(RGB(0, 90, 0));
  const RECT first = Rect(0);
  Corner(0);
  for (int x = first.left; x < first.right; x += 3)
    EXPECT_EQ(ClientPixelAt(bar.m_hWnd, x, (first.top + first.bottom) / 2), RGB(0, 90, 0)) << x;
}

TEST_F(ToolBarTest, ClickingAButtonSendsItsCommand) {
  const RECT second = Rect(1);
  platform::test::Click(bar.m_hWnd, second.left + 10, 10);
  platform::test::Pump();
  ASSERT_FALSE(parent.commands.empty());
  EXPECT_EQ(parent.commands.back().first, kFirstCommand + 1);
  bar.EnableButton(kFirstCommand + 0, FALSE);
  parent.commands.clear();
  platform::test::Click(bar.m_hWnd, Rect(0).left + 10, 10);
  platform::test::Pump();
  EXPECT_TRUE(parent.commands.empty());
}
