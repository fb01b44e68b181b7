// The status bar: parts and their texts, simple mode, owner draw, its place
// at the bottom of the parent.
#include "platform/base/tests/suite_paths.h"
#include "bars_fixture.h"

using namespace bars;

namespace {

// Holds the status bar under test. A test creates it as a child of the fixture's parent window,
// stores it in sb, drives it with SB_ messages, and reads the outcome back through further
// messages, the recorded notifications or the pixels. Whatever is stored in sb is destroyed in
// TearDown, so a test that makes a second bar must destroy that one itself.
class StatusBarTest : public BarsTest {
 protected:
  HWND sb = nullptr;
  // The bar goes before the base class cleans up. sb is still null when a test ended before
  // creating one.
  void TearDown() override {
    if (sb) DestroyWindow(sb);
    BarsTest::TearDown();
  }
  // SB_GETTEXT is not told the buffer size, so the texts used here must stay below 256 bytes. The
  // optional result carries the length in its low word and the drawing type in its high word.
  std::string textOf(int part, LRESULT* result = nullptr) {
    char buf[256] = "";
    LRESULT r = SendMessage(sb, SB_GETTEXT, part, (LPARAM)buf);
    if (result) *result = r;
    return buf;
  }
};

TEST_F(StatusBarTest, PartsAndTexts) {
  sb = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "就绪", parent, 5);
  ASSERT_TRUE(sb);
  EXPECT_EQ(textOf(0), "就绪");
  EXPECT_EQ(Text(sb), "就绪");
  EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 0, 0), 1);
  int rights[] = {100, 250, -1};
  EXPECT_TRUE(SendMessage(sb, SB_SETPARTS, 3, (LPARAM)rights));
  // One entry more than there are parts: four are asked for, three are filled in, and the last
  // must keep its zero.
  int got[4] = {0, 0, 0, 0};
  EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 4, (LPARAM)got), 3);
  EXPECT_EQ(got[1], 250);
  EXPECT_EQ(got[2], -1);
  EXPECT_EQ(got[3], 0);
  EXPECT_FALSE(SendMessage(sb, SB_SETPARTS, 0, (LPARAM)rights));
  // the text of the first part survives new parts
  EXPECT_EQ(textOf(0), "就绪");

  // Each case sets one part's text with a drawing type; the two are combined in wParam, the part
  // in the low byte and the type above it. The empty text checks that a length of 0 still comes
  // with its type.
  struct Case {
    int part;
    UINT type;
    const char* text;
  } cases[] = {{1, 0, "账户: 1234"}, {2, SBT_NOBORDERS, "左\t中\t右"}, {0, SBT_POPOUT, ""}};
  for (auto& c : cases) {
    EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, c.part | c.type, (LPARAM)c.text));
    LRESULT r;
    EXPECT_EQ(textOf(c.part, &r), c.text);
    // The length counts bytes, as strlen does, so a Chinese character counts for more than one.
    EXPECT_EQ(LOWORD(r), strlen(c.text));
    EXPECT_EQ(HIWORD(r), c.type);
    EXPECT_EQ(SendMessage(sb, SB_GETTEXTLENGTH, c.part, 0), MAKELONG(strlen(c.text), c.type));
  }
  EXPECT_FALSE(SendMessage(sb, SB_SETTEXT, 3, (LPARAM) "x"));

  // part rectangles: each starts after the previous one, the last reaches the edge
  RECT r0, r1, r2, rc;
  GetClientRect(sb, &rc);
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 0, (LPARAM)&r0));
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 1, (LPARAM)&r1));
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 2, (LPARAM)&r2));
  // r2 is handed to the call that must fail and is compared again further down, so a refused part
  // has to leave the rectangle untouched.
  EXPECT_FALSE(SendMessage(sb, SB_GETRECT, 3, (LPARAM)&r2));
  int borders[3];
  EXPECT_TRUE(SendMessage(sb, SB_GETBORDERS, 0, (LPARAM)borders));
  EXPECT_EQ(r0.left, 0);
  EXPECT_EQ(r0.right, 100);
  // borders[2] is the gap between parts: with a gap of 2, part 1 would run from 102 to 250.
  EXPECT_EQ(r1.left, 100 + borders[2]);
  EXPECT_EQ(r1.right, 250);
  EXPECT_EQ(r2.right, rc.right);
  EXPECT_EQ(r0.top, borders[1]);

  // simple mode shows one text and keeps the parts' texts
  EXPECT_FALSE(SendMessage(sb, SB_ISSIMPLE, 0, 0));
  SendMessage(sb, SB_SIMPLE, TRUE, 0);
  EXPECT_EQ(count(SBN_SIMPLEMODECHANGE), 1);
  EXPECT_TRUE(SendMessage(sb, SB_ISSIMPLE, 0, 0));
  // SB_SIMPLEID addresses the text of simple mode instead of a part, which is why the three parts'
  // texts are still there after the mode is switched off.
  SendMessage(sb, SB_SETTEXT, SB_SIMPLEID, (LPARAM) "菜单提示");
  EXPECT_EQ(textOf(SB_SIMPLEID), "菜单提示");
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 0, (LPARAM)&r0));
  EXPECT_EQ(r0.right, rc.right);
  SendMessage(sb, SB_SIMPLE, FALSE, 0);
  EXPECT_EQ(textOf(1), "账户: 1234");
  EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 0, 0), 3);

  // tips, icons and the background colour are kept per part
  SendMessage(sb, SB_SETTIPTEXT, 1, (LPARAM) "资金账户");
  char tip[32] = "";
  // wParam carries the part in its low word and the buffer size in its high word.
  SendMessage(sb, SB_GETTIPTEXT, MAKEWPARAM(1, sizeof tip), (LPARAM)tip);
  EXPECT_STREQ(tip, "资金账户");
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  EXPECT_TRUE(SendMessage(sb, SB_SETICON, 2, (LPARAM)icon));
  EXPECT_EQ((HICON)SendMessage(sb, SB_GETICON, 2, 0), icon);
  // The message returns the previous colour, which is CLR_DEFAULT because none has been set yet.
  EXPECT_EQ(SendMessage(sb, SB_SETBKCOLOR, 0, RGB(200, 220, 255)), (LRESULT)CLR_DEFAULT);
}

TEST_F(StatusBarTest, SitsAtTheBottomOfItsParent) {
  // Created with no size at all: the bar takes its width from the parent and picks its own height.
  sb = CreateWindowEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent, (HMENU)5,
                      nullptr, nullptr);
  RECT r = clientRectIn(sb), pc;
  GetClientRect(parent, &pc);
  EXPECT_EQ(r.bottom, pc.bottom);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, pc.right);
  int h = r.bottom - r.top;
  EXPECT_GE(h, 18);
  // the parent passes its WM_SIZE on; the bar follows
  MoveWindow(parent, 0, 0, 320, 200, TRUE);
  SendMessage(sb, WM_SIZE, 0, 0);
  r = clientRectIn(sb);
  GetClientRect(parent, &pc);
  EXPECT_EQ(r.bottom, pc.bottom);
  EXPECT_EQ(r.right, 320);
  // a minimum height applies at the next size
  SendMessage(sb, SB_SETMINHEIGHT, 40, 0);
  SendMessage(sb, WM_SIZE, 0, 0);
  r = clientRectIn(sb);
  // Strictly more than 40, because the minimum applies to the drawing area and the borders are
  // added to it.
  EXPECT_GT(r.bottom - r.top, 40);
  EXPECT_EQ(r.bottom, pc.bottom);
  // at the top with CCS_TOP
  HWND top = CreateStatusWindow(WS_CHILD | WS_VISIBLE | CCS_TOP, "", parent, 6);
  EXPECT_EQ(clientRectIn(top).top, 0);
  DestroyWindow(top);
}

TEST_F(StatusBarTest, OwnerDrawnPartsAndClicks) {
  sb = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "", parent, 5);
  int rights[] = {120, -1};
  SendMessage(sb, SB_SETPARTS, 2, (LPARAM)rights);
  std::vector<DRAWITEMSTRUCT> draws;
  // Stands in for an owner that paints: it records each WM_DRAWITEM and fills the item with red,
  // which the pixel check below looks for.
  messageHandler() = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    DRAWITEMSTRUCT* di = (DRAWITEMSTRUCT*)lp;
    // The structure is copied because it belongs to the sender and is gone once the message
    // returns.
    draws.push_back(*di);
    HBRUSH br = CreateSolidBrush(RGB(220, 0, 0));
    FillRect(di->hDC, &di->rcItem, br);
    DeleteObject(br);
    *r = TRUE;
    return true;
  };
  // For an owner-drawn part the lParam is a plain value and not a string. It comes back unchanged
  // from SB_GETTEXT and as itemData when drawing.
  EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 1 | SBT_OWNERDRAW, (LPARAM)0x1234));
  EXPECT_EQ(SendMessage(sb, SB_GETTEXT, 1, 0), 0x1234);
  UpdateWindow(sb);
  Pump();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().itemID, 1u);
  EXPECT_EQ(draws.back().itemData, 0x1234u);
  EXPECT_EQ(draws.back().CtlID, 5u);
  EXPECT_EQ(draws.back().hwndItem, sb);
  RECT pr;
  SendMessage(sb, SB_GETRECT, 1, (LPARAM)&pr);
  EXPECT_GE(draws.back().rcItem.left, pr.left);
  RECT w = clientRectIn(sb);
  EXPECT_EQ(WindowPixel(parent, w.left + pr.left + 10, w.top + (pr.top + pr.bottom) / 2), RGB(220, 0, 0));
  // The handler refers to the local draws while the bar lives on until TearDown, so it is taken
  // off here.
  messageHandler() = nullptr;

  // Part 0 ends at 120, so x = 130 falls in part 1 and x = 20 in part 0.
  clickAt(sb, 130, 8);
  clickAt(sb, 20, 8);
  EXPECT_EQ(items(NM_CLICK), (std::vector<int>{1, 0}));
}

TEST_F(StatusBarTest, PartsShowTheirTips) {
  sb = CreateStatusWindow(WS_CHILD | WS_VISIBLE | SBARS_TOOLTIPS, "", parent, 5);
  int rights[] = {60, 120, -1};
  SendMessage(sb, SB_SETPARTS, 3, (LPARAM)rights);
  SendMessage(sb, SB_SETTIPTEXT, 1, (LPARAM) "连接状态");
  SendMessage(sb, SB_SETTEXT, 2, (LPARAM) "一段放不下的很长很长很长很长很长很长很长很长很长很长很长很长的文字");
  HWND tip = nullptr;
  // The bar's tooltip is a top-level window owned by the parent, so it is found by class and
  // owner.
  for (HWND w : TopLevelWindows())
    if (ClassName(w) == TOOLTIPS_CLASS && GetWindow(w, GW_OWNER) == parent) tip = w;
  ASSERT_TRUE(tip);
  // The delay is cut to 60 milliseconds so that the PumpFor(100) waits below outlast it.
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 60);
  RECT w = ScreenRect(sb);
  RECT r;
  SendMessage(sb, SB_GETRECT, 1, (LPARAM)&r);
  MouseMove(w.left + r.left + 5, w.top + 5);
  Pump();
  PumpFor(100);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Text(tip), "连接状态");
  // a part without a tip of its own shows its text when it is cut
  MouseMove(w.left + 5, w.top + 5);
  Pump();
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(tip));
  SendMessage(sb, SB_GETRECT, 2, (LPARAM)&r);
  MouseMove(w.left + r.left + 5, w.top + 5);
  Pump();
  PumpFor(100);
  EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(StatusBarTest, Picture) {
  MoveWindow(parent, 0, 0, 420, 60, TRUE);
  sb = CreateStatusWindow(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "就绪", parent, 5);
  int rights[] = {150, 300, -1};
  SendMessage(sb, SB_SETPARTS, 3, (LPARAM)rights);
  // One leading tab centres a text and two align it to the right; the picture shows both beside a
  // left-aligned part with an icon.
  SendMessage(sb, SB_SETTEXT, 1, (LPARAM) "\t已连接");
  SendMessage(sb, SB_SETTEXT, 2 | SBT_POPOUT, (LPARAM) "\t\t12:30:05");
  SendMessage(sb, SB_SETICON, 0, (LPARAM)LoadIcon(nullptr, IDI_INFORMATION));
  std::string out = suitepaths::BinaryDir() + "/statusbar.png";
  EXPECT_TRUE(SaveWindowPNG(parent, out.c_str()));
}

}  // namespace
