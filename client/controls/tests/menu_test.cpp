// The owner-drawn menu and the menu bar: how items, checks, icons and
// separators are drawn and measured, the mnemonic answers, and switching
// between the bar's menus with the keys and the mouse while one is open.
#include <gtest/gtest.h>

#include <functional>

#include "client/controls/DrawHelpers.h"
#include "client/controls/MenuXP.h"
#include "support.h"

namespace {
constexpr COLORREF kBack = RGB(240, 240, 240);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kSelectedBack = RGB(40, 90, 200);
constexpr COLORREF kIconColor = RGB(200, 20, 20);
constexpr int kWidth = 200, kHeight = 22;

// The colour bitmap carries the fill and the one-bit mask is painted black, which in an icon means
// opaque, so all 16 by 16 pixels show the colour. One memory DC serves both bitmaps in turn, and
// selecting the old object back at the end leaves neither of them held by a DC when the icon is
// built.
HICON SolidIcon(COLORREF color) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP picture = ::CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, picture);
  const RECT whole = {0, 0, 16, 16};
  FillRectColor(dc, whole, color);
  ::SelectObject(dc, mask);
  ::FillRect(dc, &whole, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ICONINFO info = {TRUE, 0, 0, mask, picture};
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeds.
  // The icon itself passes to the caller.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(picture);
  ::DeleteObject(mask);
  return icon;
}

// One item drawn into a memory bitmap, read back pixel by pixel.
class ItemCanvas {
 public:
  ItemCanvas() {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // a bitmap compatible with that would lose the colours the tests read back.
    m_bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    m_old = ::SelectObject(m_dc, m_bitmap);
    ::ReleaseDC(nullptr, screen);
    const RECT whole = {0, 0, kWidth, kHeight};
    // No test expects this near-black, so a pixel that DrawItem leaves unpainted cannot pass for
    // the menu background.
    FillRectColor(m_dc, whole, RGB(1, 1, 1));
  }
  ~ItemCanvas() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  // Fills in the structure Windows would send with WM_DRAWITEM and calls the handler directly, so
  // no menu has to be on screen. The item pointer travels in itemData. The canvas is not cleared
  // between calls, so a second Draw lands on top of the first.
  void Draw(CMenuXP& menu, CMenuXPItem* item, UINT state) {
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = UINT(item->m_id);
    draw.itemState = state;
    draw.hDC = m_dc;
    draw.rcItem = RECT{0, 0, kWidth, kHeight};
    draw.itemData = reinterpret_cast<ULONG_PTR>(item);
    menu.DrawItem(&draw);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }
  // Whether any pixel of the columns differs from the colour.
  bool Inked(int fromX, int toX, COLORREF background) const {
    // The right edge toX is exclusive, and the full height of the item is searched.
    for (int x = fromX; x < toX; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (At(x, y) != background) return true;
    return false;
  }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};
}  // namespace

TEST(MenuXP, ItemsChecksIconsAndSeparatorsDrawInTheirColours) {
  CMenuXP menu(kBack, kText, kSelectedBack);
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The tab divides the label from the shortcut text, which is looked for further right, from
  // column 110.
  auto* plain = new CMenuXPText(101, "&Open\tCtrl+O");
  auto* checked = new CMenuXPText(102, "&Check");
  auto* iconic = new CMenuXPText(103, "&Icon", SolidIcon(kIconColor));
  auto* separator = new CMenuXPItem;
  separator->m_separator = true;
  for (CMenuXPItem* item : {static_cast<CMenuXPItem*>(plain), static_cast<CMenuXPItem*>(checked),
                            static_cast<CMenuXPItem*>(iconic), separator})
    ASSERT_TRUE(menu.AppendItem(MF_STRING, item));

  {  // normal and selected backgrounds; the text and its shortcut text
    ItemCanvas canvas;
    canvas.Draw(menu, plain, 0);
    EXPECT_EQ(canvas.At(2, 2), kBack);  // no icon, no check: no square
    // The square for icon or check is as wide as the item is high, 22 pixels, so the search for
    // the label starts just past it at column 24.
    EXPECT_TRUE(canvas.Inked(kHeight + 2, 80, kBack));
    EXPECT_TRUE(canvas.Inked(110, kWidth - 16, kBack));  // "Ctrl+O" at the right
    canvas.Draw(menu, plain, ODS_SELECTED);
    EXPECT_EQ(canvas.At(kWidth - 3, 2), kSelectedBack);
  }
  {  // a check mark in a lifted square
    ItemCanvas canvas;
    canvas.Draw(menu, checked, ODS_CHECKED);
    // Adding 0x00020202 raises each channel by 2, from 240 to 242, without a carry into the next
    // one. The lifted square is therefore RGB(242, 242, 242).
    EXPECT_EQ(canvas.At(1, kHeight / 2), kBack + 0x00020202);
    EXPECT_TRUE(canvas.Inked(3, kHeight - 3, kBack + 0x00020202));
    // Column 23 lies just outside the square, where the plain background must be back.
    EXPECT_EQ(canvas.At(kHeight + 1, 1), kBack);
  }
  {  // an icon, and its embossed form when disabled
    ItemCanvas canvas;
    canvas.Draw(menu, iconic, 0);
    EXPECT_EQ(canvas.At(kHeight / 2, kHeight / 2), kIconColor);
    canvas.Draw(menu, iconic, ODS_GRAYED);
    const COLORREF middle = canvas.At(kHeight / 2, kHeight / 2);
    EXPECT_NE(middle, kIconColor);
    EXPECT_EQ(middle, ::GetSysColor(COLOR_3DSHADOW));
  }
  {  // an etched line across the middle of a separator
    ItemCanvas canvas;
    canvas.Draw(menu, separator, 0);
    EXPECT_EQ(canvas.At(50, 2), kBack);
    EXPECT_NE(canvas.At(50, kHeight / 2), kBack);
    EXPECT_EQ(canvas.At(50, kHeight - 2), kBack);
  }
  {  // a tab as the first character shows nothing after it
    CMenuXPText leadingTab(104, "\tCtrl+T");
    ItemCanvas canvas;
    canvas.Draw(menu, &leadingTab, 0);
    EXPECT_FALSE(canvas.Inked(0, kWidth, kBack));
  }
  // Data that is none of ours is neither drawn nor measured.
  int stranger[8] = {};
  DRAWITEMSTRUCT draw = {};
  draw.itemData = reinterpret_cast<ULONG_PTR>(stranger);
  menu.DrawItem(&draw);
  // The structure starts zeroed, so a height still at 0 after the call shows that MeasureItem
  // wrote none.
  MEASUREITEMSTRUCT measure = {};
  measure.itemData = reinterpret_cast<ULONG_PTR>(stranger);
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemHeight, 0u);
}

TEST(MenuXP, MeasuresSeparatorsSideBarsAndTextItems) {
  CMenuXP menu(kBack, kText, kSelectedBack);
  // The expected widths below all contain 1 - check. With a check mark 15 pixels wide, for
  // example, the side bar of size 30 reports 30 + 1 - 15 = 16.
  const int check = ::GetSystemMetrics(SM_CXMENUCHECK);
  MEASUREITEMSTRUCT measure = {};
  CMenuXPItem separator;
  separator.m_separator = true;
  measure.itemData = reinterpret_cast<ULONG_PTR>(&separator);
  menu.MeasureItem(&measure);
  EXPECT_EQ(int(measure.itemHeight), ::GetSystemMetrics(SM_CYMENUCHECK) / 2);

  CMenuXPItem side;
  side.m_sideBar = true;
  side.m_size = 30;
  // The same structure is reused, so the height left by the separator must be overwritten with 0
  // for the side bar to pass.
  measure.itemData = reinterpret_cast<ULONG_PTR>(&side);
  menu.MeasureItem(&measure);
  EXPECT_EQ(int(measure.itemWidth), 30 + 1 - check);
  EXPECT_EQ(measure.itemHeight, 0u);

  CMenuXPText text(1, "Open");
  measure.itemData = reinterpret_cast<ULONG_PTR>(&text);
  menu.MeasureItem(&measure);
  EXPECT_GE(int(measure.itemHeight), 16 + 4);
  // Text width depends on the font, so only a lower bound is checked here.
  EXPECT_GT(int(measure.itemWidth), 2 * 16 + 12 + 1 - check);
  // Without its text the item becomes a square, so its width follows from its height, with the
  // same 1 - check correction.
  text.m_buttonOnly = true;
  menu.MeasureItem(&measure);
  EXPECT_EQ(int(measure.itemWidth), int(measure.itemHeight) + 1 - check);
}

TEST(MenuXP, MnemonicsExecuteAUniqueItemAndSelectTheNextOfSeveral) {
  CMenuXP menu(kBack, kText, kSelectedBack);
  ASSERT_TRUE(menu.CreatePopupMenu());
  const char* texts[] = {"&File", "&Find", "&Open", "Plain", "F&&ake"};
  for (int i = 0; i < 5; ++i) menu.AppendItem(MF_STRING, new CMenuXPText(200 + i, texts[i]));
  ::AppendMenu(menu.m_hMenu, MF_STRING, 300, "&Zoom");  // not owner-drawn: not ours

  // Highlights one of the five items by position and clears the state of the others; -1 leaves
  // none of them highlighted.
  auto highlight = [&](int position) {
    for (int i = 0; i < 5; ++i) {
      MENUITEMINFO info = {sizeof(MENUITEMINFO), MIIM_STATE};
      info.fState = i == position ? MF_HILITE : 0;
      ::SetMenuItemInfo(menu.m_hMenu, UINT(i), TRUE, &info);
    }
  };
  // The answer packs an item position, not its command id, into the low word and the MNC_ action
  // into the high word. 'o' matches only "&Open" at position 2, so it executes. 'f' matches
  // positions 0 and 1, so it selects the next match after the highlight: from 0 it goes to 1, and
  // from 1 or 3 it wraps to 0. 'z' belongs to the item that is not owner-drawn and 'a' follows an
  // escaped ampersand, so both give 0.
  struct Case {
    int highlighted;
    char typed;
    LRESULT answer;
  } cases[] = {
      {-1, 'o', 2 | (MNC_EXECUTE << 16)},
      {-1, 'O', 2 | (MNC_EXECUTE << 16)},
      {-1, 'f', 0 | (MNC_SELECT << 16)},
      {0, 'f', 1 | (MNC_SELECT << 16)},
      {1, 'F', 0 | (MNC_SELECT << 16)},
      {3, 'f', 0 | (MNC_SELECT << 16)},
      {-1, 'z', 0},
      {-1, 'a', 0},
  };
  for (const Case& c : cases) {
    highlight(c.highlighted);
    EXPECT_EQ(CMenuXP::OnMenuChar(UINT(c.typed), &menu), c.answer) << c.typed << " after " << c.highlighted;
  }
}

TEST(MenuXP, GradientRunsFromTheFirstColourAtTheBottomToTheSecondAtTheTop) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP gradient = CMenuXP::CreateGradientBitmap(screen, RGB(0, 0, 192), RGB(0, 0, 0), 4, 256, 0, 256);
  ::ReleaseDC(nullptr, screen);
  ASSERT_NE(gradient, nullptr);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, gradient);
  // Row 255 is the bottom of the picture and holds the first colour.
  EXPECT_EQ(::GetPixel(dc, 1, 255), RGB(0, 0, 192));
  EXPECT_EQ(::GetPixel(dc, 1, 0), RGB(0, 0, 0));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(gradient);
  EXPECT_EQ(CMenuXP::ShortcutText(ACCEL{FCONTROL | FSHIFT | FVIRTKEY, VK_F5, 0}), "Ctrl+Shift+F5");
  EXPECT_EQ(CMenuXP::ShortcutText(ACCEL{FALT | FVIRTKEY, 'X', 0}), "Alt+X");
}

namespace {
// A key press queued for the menu loop (without pumping on our own).
void PressKey(UINT vk) {
  platform::test::KeyDown(vk);
  platform::test::KeyUp(vk);
}

// Builds a bar with three two-item popups on a parent window. An open menu runs its own message
// loop, so a test cannot act after opening one; Run steers it from inside through the modal
// handler.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE,
                           CRect(22, 0, 382, 22), &parent, 2020));
    auto* root = new CMenuXP(kBack, kText, kSelectedBack);
    root->CreateMenu();
    const char* titles[] = {"&System", "&Trade", "&Help"};
    for (int i = 0; i < 3; ++i) {
      auto* popup = new CMenuXP(kBack, kText, kSelectedBack);
      popup->CreatePopupMenu();
      // Ids step by ten for each popup, so the second menu holds 5010 and 5011.
      popup->AppendItem(MF_STRING, new CMenuXPText(5000 + 10 * i, "&First"));
      popup->AppendItem(MF_STRING, new CMenuXPText(5001 + 10 * i, "&Second"));
      root->AppendPopup(MF_STRING, popup, new CMenuXPText(0, titles[i]));
    }
    ASSERT_TRUE(bar.SetMenu(root));
    parent.SetFocus();
    platform::test::Pump();
  }
  // Removes the handler even when a test ends early, so it cannot act in a later one.
  void TearDown() override { platform::test::SetModalHandler({}); }
  POINT ButtonCentre(int index) {
    RECT rect;
    bar.GetItemRect(index, &rect);
    POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The mouse helpers are given screen coordinates, so the centre is converted from the bar's
    // client area.
    bar.ClientToScreen(&centre);
    return centre;
  }
  // Opens the menu at the index and answers each idle moment of the menu
  // loop with the step; records the menu open at each moment.
  std::vector<int> Run(int index, std::function<void(int moment)> step) {
    std::vector<int> opened;
    int moment = 0;
    platform::test::SetModalHandler([&](HWND) {
      if (moment > 20) return;  // a safety stop for a test that went wrong
      opened.push_back(bar.GetCurrent());
      step(moment++);
    });
    const POINT centre = ButtonCentre(index);
    platform::test::MouseDown(centre.x, centre.y);
    platform::test::MouseUp(centre.x, centre.y);
    platform::test::Pump();
    // The handler captures step and the local variables by reference, so it must be gone before
    // Run returns.
    platform::test::SetModalHandler({});
    return opened;
  }
  ParentWindow parent;
  CMenuBarXP bar;
};
}  // namespace

TEST_F(MenuBarTest, ButtonsCarryTheTopLevelTexts) {
  EXPECT_EQ(bar.GetButtonCount(), 3);
  std::string text;
  int id = -1;
  ASSERT_TRUE(bar.GetButtonText(1, text, id));
  EXPECT_EQ(text, "&Trade");
  EXPECT_FALSE(bar.SetMenu(nullptr));
}

TEST_F(MenuBarTest, LeftAndRightWrapBetweenTheFirstAndTheLastMenu) {
  const std::vector<int> opened = Run(0, [](int moment) {
    if (moment == 0) PressKey(VK_LEFT);
    else if (moment == 1) PressKey(VK_RIGHT);
    else if (moment == 2) PressKey(VK_RIGHT);
    else PressKey(VK_ESCAPE);
  });
  // Left from menu 0 wraps to 2, Right wraps back to 0, and Right again opens 1. Escape at the
  // fourth moment ends the loop, so no fifth entry is recorded.
  EXPECT_EQ(opened, (std::vector<int>{0, 2, 0, 1}));
  EXPECT_FALSE(bar.IsMenuOpen());
}

TEST_F(MenuBarTest, HoveringSwitchesMenusAndClickingTheOpenTitleClosesIt) {
  const std::vector<int> opened = Run(0, [&](int moment) {
    if (moment == 0) {
      const POINT next = ButtonCentre(1);
      platform::test::MouseMove(next.x, next.y);
    } else if (moment == 1) {
      const POINT same = ButtonCentre(1);
      platform::test::MouseDown(same.x, same.y);
      platform::test::MouseUp(same.x, same.y);
    }
  });
  // The click at moment 1 must close the menu rather than reopen it, otherwise a third entry would
  // follow.
  EXPECT_EQ(opened, (std::vector<int>{0, 1}));
  EXPECT_FALSE(bar.IsMenuOpen());
}

TEST_F(MenuBarTest, ChosenCommandsReachTheOwner) {
  Run(1, [](int moment) {
    // Down moves the highlight onto an item first, so that Return has something to choose at the
    // next moment.
    if (moment == 0) PressKey(VK_DOWN);
    else if (moment == 1) PressKey(VK_RETURN);
  });
  // Lets a command still queued when the menu closed reach the parent before its recorded messages
  // are searched.
  platform::test::Pump();
  bool seen = false;
  for (UINT message : parent.messages) seen = seen || message == WM_COMMAND;
  EXPECT_TRUE(seen);
}
