// Tooltips: tools and their texts, the initial, autopop and reshow delays on
// hover, callbacks, tracking tips, sizing to the text, balloons; the tips of
// toolbar buttons.
#include "platform/base/tests/suite_paths.h"
#include "bars_fixture.h"

using namespace bars;

namespace {

// Draws windows that print their client area (WM_PRINTCLIENT) into one
// picture at their places on the screen, relative to `origin`.
HBITMAP composeWindows(const std::vector<HWND>& windows, POINT origin, int cx, int cy) {
  // The returned bitmap belongs to the caller, who must free it with DeleteObject once the picture
  // is no longer needed.
  HBITMAP out = CreateBitmap(cx, cy, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(dc, out);
  RECT all{0, 0, cx, cy};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  // Windows are laid down in list order, so a later one covers an earlier one where they overlap.
  // A tip therefore has to come after the bar it floats over.
  for (HWND w : windows) {
    RECT r = ScreenRect(w);
    // Each window draws at 0,0 into a bitmap of its own size, which keeps its drawing inside its
    // bounds. The copy then puts it in place: a window whose left edge is at screen x 130, with an
    // origin of 100, lands at x 30.
    HBITMAP part = CreateBitmap(r.right - r.left, r.bottom - r.top, 1, 32, nullptr);
    HDC pdc = CreateCompatibleDC(nullptr);
    HGDIOBJ po = SelectObject(pdc, part);
    SendMessage(w, WM_PRINTCLIENT, (WPARAM)pdc, 0x4 /* the client area */);
    BitBlt(dc, r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top, pdc, 0, 0, SRCCOPY);
    // The old bitmap goes back first, because a bitmap still selected into a device context can't
    // be deleted.
    SelectObject(pdc, po);
    DeleteDC(pdc);
    DeleteObject(part);
  }
  SelectObject(dc, o);
  DeleteDC(dc);
  return out;
}

// Paints the bitmap that savePicture hangs on the window as the "picture" property, at its natural
// size. The window only borrows the bitmap and never frees it.
LRESULT CALLBACK canvasProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBITMAP bmp = (HBITMAP)GetProp(h, "picture");
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(mem, bmp);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, o);
    DeleteDC(mem);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

// Saves a picture as PNG through a window that shows it.
bool savePicture(HBITMAP bmp, int cx, int cy, const std::string& path) {
  // The static initializer runs once per process, so later calls don't try to register the same
  // class name again, which would fail.
  static bool reg = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = canvasProc;
    wc.lpszClassName = "BarsCanvas";
    return RegisterClassEx(&wc) != 0;
  }();
  (void)reg;
  HWND w =
      CreateWindowEx(0, "BarsCanvas", "", WS_POPUP | WS_VISIBLE, 600, 400, cx, cy, nullptr, nullptr, nullptr, nullptr);
  // The property can only be set once the window exists, and the window is created visible.
  // Invalidating it afterwards makes sure that the whole area is painted with the picture in
  // place.
  SetProp(w, "picture", bmp);
  InvalidateRect(w, nullptr, TRUE);
  bool ok = SaveWindowPNG(w, path.c_str());
  RemoveProp(w, "picture");
  DestroyWindow(w);
  return ok;
}

// Holds the tooltip under test and one spare window. Both are destroyed after each test, before
// the base fixture cleans up, so a test that destroys one itself must set its pointer back to
// null.
class TooltipTest : public BarsTest {
 protected:
  HWND tip = nullptr;
  HWND extra = nullptr;
  void TearDown() override {
    if (tip) DestroyWindow(tip);
    if (extra) DestroyWindow(extra);
    BarsTest::TearDown();
  }
  // Creates the tip with short delays in milliseconds: 100 before the first showing, 400 until it
  // pops, 30 when going from tool to tool. The waits in the tests are chosen around these numbers,
  // so changing one means checking the others. An earlier tip is not destroyed here.
  HWND makeTip(DWORD style = 0) {
    tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 400);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 30);
    return tip;
  }
  // Builds a tool record. The owner window and the id together identify a tool, so the tests make
  // a fresh record with just the id to ask about a tool added earlier. The text is stored as a
  // pointer, not copied, and a null owner means the parent window.
  TOOLINFOA info(UINT_PTR id, RECT r, LPCSTR text, UINT flags = TTF_SUBCLASS, HWND owner = nullptr) {
    TOOLINFOA ti{sizeof ti};
    ti.uFlags = flags;
    ti.hwnd = owner ? owner : parent;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = (LPSTR)text;
    return ti;
  }
  bool addTool(UINT_PTR id, RECT r, LPCSTR text, UINT flags = TTF_SUBCLASS) {
    TOOLINFOA ti = info(id, r, text, flags);
    return SendMessage(tip, TTM_ADDTOOL, 0, (LPARAM)&ti) != 0;
  }
  void moveTo(int x, int y) {  // client coordinates of the parent
    POINT p{x, y};
    ClientToScreen(parent, &p);
    MouseMove(p.x, p.y);
    Pump();
  }
  bool visible() { return IsWindowVisible(tip) != 0; }
};

// The size tells the control which fields a record has, so the layout must match the platform's.
// The V1 size ends after the text pointer: two pointer-sized fields fewer, 72 - 16 = 56 on 64 bits
// and 48 - 8 = 40 on 32 bits.
TEST_F(TooltipTest, RecordSizes) {
  EXPECT_EQ(sizeof(TOOLINFOA), sizeof(void*) == 8 ? 72u : 48u);
  EXPECT_EQ(TTTOOLINFOA_V1_SIZE, sizeof(void*) == 8 ? 56u : 40u);
  EXPECT_EQ(sizeof(NMTTDISPINFOA), sizeof(void*) == 8 ? 136u : 104u);
}

TEST_F(TooltipTest, HoverShowsAfterTheInitialDelayAndPopsAfterAutopop) {
  makeTip();
  ASSERT_TRUE(addTool(1, RECT{10, 10, 110, 40}, "买入价格"));
  ASSERT_TRUE(addTool(2, RECT{10, 60, 110, 90}, "卖出价格"));
  moveTo(20, 20);
  EXPECT_FALSE(visible());
  PumpFor(50);
  EXPECT_FALSE(visible());
  // 50 + 120 = 170 ms of hovering is past the initial delay of 100 but well short of the autopop
  // that follows 400 ms later.
  PumpFor(120);
  ASSERT_TRUE(visible());
  EXPECT_EQ(Text(tip), "买入价格");
  EXPECT_EQ(count(TTN_SHOW), 1);
  // under the cursor, sized to the text
  RECT r = ScreenRect(tip);
  POINT cur;
  GetCursorPos(&cur);
  EXPECT_GT(r.top, cur.y);
  EXPECT_GT(r.right - r.left, 20);
  TOOLINFOA cur1{sizeof cur1};
  EXPECT_TRUE(SendMessage(tip, TTM_GETCURRENTTOOL, 0, (LPARAM)&cur1));
  EXPECT_EQ(cur1.uId, 1u);
  // moving within the tool keeps it; autopop takes it away once
  moveTo(30, 25);
  EXPECT_TRUE(visible());
  // 450 ms outlasts the autopop time of 400, whether or not the small move restarted it.
  PumpFor(450);
  EXPECT_FALSE(visible());
  EXPECT_EQ(count(TTN_POP), 1);
  moveTo(40, 25);
  // 150 ms would be enough for the initial and the reshow delay, so a hidden tip here shows that a
  // tool whose tip timed out stays quiet while the cursor remains on it.
  PumpFor(150);
  EXPECT_FALSE(visible());
  // another tool shows after the initial delay again
  moveTo(20, 70);
  PumpFor(150);
  EXPECT_TRUE(visible());
  EXPECT_EQ(Text(tip), "卖出价格");
  // leaving every tool pops at once; a click pops and keeps it away
  moveTo(200, 200);
  EXPECT_FALSE(visible());
  // Tool 2 was left before this move, so coming back counts as a new hover and its tip may show
  // again.
  moveTo(20, 70);
  PumpFor(150);
  ASSERT_TRUE(visible());
  POINT p{20, 70};
  ClientToScreen(parent, &p);
  MouseDown(p.x, p.y);
  MouseUp(p.x, p.y);
  Pump();
  EXPECT_FALSE(visible());
  // The wait is longer than the initial delay, so it would reveal a tip that the click had merely
  // postponed.
  PumpFor(150);
  EXPECT_FALSE(visible());
  // an inactive tooltip shows nothing
  SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
  moveTo(20, 20);
  PumpFor(150);
  EXPECT_FALSE(visible());
}

TEST_F(TooltipTest, OnlyTheActiveWindowsToolsWithoutAlwaysTip) {
  extra = CreateWindowEx(0, "BarsParent", "other", WS_POPUP | WS_VISIBLE, 500, 0, 50, 50, nullptr, nullptr, nullptr,
                         nullptr);
  // Each pass first hovers while another window is active, where only TTS_ALWAYSTIP gives a tip,
  // and then with the parent active, where both styles do.
  for (DWORD style : {0u, (DWORD)TTS_ALWAYSTIP}) {
    makeTip(style);
    addTool(1, RECT{0, 0, 100, 100}, "提示");
    SetActiveWindow(extra);
    Pump();
    moveTo(10, 10);
    PumpFor(150);
    EXPECT_EQ(visible(), style == TTS_ALWAYSTIP) << style;
    SetActiveWindow(parent);
    Pump();
    // The cursor leaves the tool first, so that the next move enters it anew and starts a fresh
    // delay.
    moveTo(200, 200);
    moveTo(20, 20);
    PumpFor(150);
    EXPECT_TRUE(visible()) << style;
    DestroyWindow(tip);
    // Cleared so that TearDown doesn't destroy the same window twice.
    tip = nullptr;
    moveTo(200, 200);
  }
}

TEST_F(TooltipTest, FromOneTipToTheNextAfterTheReshowDelay) {
  makeTip();
  addTool(1, RECT{0, 0, 50, 50}, "一");
  addTool(2, RECT{50, 0, 100, 50}, "二");
  moveTo(10, 10);
  PumpFor(150);
  ASSERT_TRUE(visible());
  moveTo(60, 10);
  EXPECT_FALSE(visible());
  // 60 ms lies between the reshow delay of 30 and the initial delay of 100, so only the shorter
  // one can have brought up the second tip.
  PumpFor(60);  // well before the initial delay
  EXPECT_TRUE(visible());
  EXPECT_EQ(Text(tip), "二");
}

TEST_F(TooltipTest, ToolsAndTheirTexts) {
  makeTip();
  EXPECT_TRUE(addTool(1, RECT{0, 0, 10, 10}, "甲"));
  EXPECT_TRUE(addTool(2, RECT{10, 0, 20, 10}, LPSTR_TEXTCALLBACK, 0));
  TOOLINFOA small = info(3, RECT{}, "x");
  // 20 bytes is less than even the V1 record on either platform, so the tool is refused and the
  // count stays at 2.
  small.cbSize = 20;
  EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, (LPARAM)&small));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  char buf[80];
  TOOLINFOA ti = info(1, RECT{}, nullptr);
  // The control writes the text into the buffer that lpszText points to, so it must be set before
  // the call.
  ti.lpszText = buf;
  EXPECT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, (LPARAM)&ti));
  EXPECT_STREQ(buf, "甲");
  EXPECT_EQ(ti.rect.right, 10);
  EXPECT_EQ(ti.uFlags, (UINT)TTF_SUBCLASS);
  ti = info(2, RECT{}, nullptr);
  EXPECT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, (LPARAM)&ti));
  // For a callback tool the marker itself comes back rather than a text, which is why no buffer is
  // needed here.
  EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACK);
  ti = info(9, RECT{}, nullptr);
  EXPECT_FALSE(SendMessage(tip, TTM_GETTOOLINFO, 0, (LPARAM)&ti));

  // text changes and hit tests
  ti = info(1, RECT{}, "乙");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
  ti.lpszText = buf;
  SendMessage(tip, TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
  EXPECT_STREQ(buf, "乙");
  ti = info(1, RECT{0, 0, 5, 5}, "乙");
  SendMessage(tip, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
  // Tool 1 now ends at x 5 and tool 2 begins at x 10, so x 7 falls in the gap and hits nothing,
  // while x 12 hits tool 2.
  TTHITTESTINFOA hi{parent, {7, 3}, {sizeof(TOOLINFOA)}};
  EXPECT_FALSE(SendMessage(tip, TTM_HITTEST, 0, (LPARAM)&hi));
  hi.pt = POINT{12, 3};
  EXPECT_TRUE(SendMessage(tip, TTM_HITTEST, 0, (LPARAM)&hi));
  EXPECT_EQ(hi.ti.uId, 2u);
  ti = info(1, RECT{}, nullptr);
  SendMessage(tip, TTM_DELTOOL, 0, (LPARAM)&ti);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // With tool 1 deleted, tool 2 moves up to index 0 and index 1 is past the end.
  EXPECT_TRUE(SendMessage(tip, TTM_ENUMTOOLS, 0, (LPARAM)&ti));
  EXPECT_EQ(ti.uId, 2u);
  EXPECT_FALSE(SendMessage(tip, TTM_ENUMTOOLS, 1, (LPARAM)&ti));

  // delays: the automatic setting derives the three
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), (LRESULT)GetDoubleClickTime());
  // Setting the width returns the previous one; -1 means that no maximum was set.
  EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 150), -1);
  EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 150);
  SendMessage(tip, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
  EXPECT_EQ(SendMessage(tip, TTM_GETTIPBKCOLOR, 0, 0), (LRESULT)RGB(1, 2, 3));
}

TEST_F(TooltipTest, CallbackTextsAskTheToolsWindow) {
  makeTip();
  int asked = 0;
  // Answers in each of the ways a tool's owner can: tool 1 fills the record's own buffer, tool 2
  // hands over a pointer, and tool 3 gets no answer.
  notifyHandler() = [&](NMHDR* h, LRESULT*) {
    if (h->code != TTN_GETDISPINFO) return false;
    NMTTDISPINFOA* di = (NMTTDISPINFOA*)h;
    ++asked;
    if (h->idFrom == 1) strcpy(di->szText, "缓冲区");
    if (h->idFrom == 2) {
      // Static because the control reads the text through the pointer after the handler has
      // returned.
      static char keep[] = "指针文字";
      di->lpszText = keep;
      // Asks the tooltip to store this text with the tool, so the question is not put again.
      di->uFlags |= TTF_DI_SETITEM;
    }
    return false;
  };
  addTool(1, RECT{0, 0, 50, 50}, LPSTR_TEXTCALLBACK);
  addTool(2, RECT{50, 0, 100, 50}, LPSTR_TEXTCALLBACK);
  addTool(3, RECT{100, 0, 150, 50}, LPSTR_TEXTCALLBACK);
  moveTo(10, 10);
  PumpFor(150);
  EXPECT_EQ(Text(tip), "缓冲区");
  moveTo(60, 10);
  PumpFor(150);
  EXPECT_EQ(Text(tip), "指针文字");
  // kept: no more questions for tool 2
  int before = asked;
  char buf[80];
  TOOLINFOA ti = info(2, RECT{}, nullptr);
  ti.lpszText = buf;
  SendMessage(tip, TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
  EXPECT_STREQ(buf, "指针文字");
  EXPECT_EQ(asked, before);
  // no text: no tip
  moveTo(110, 10);
  PumpFor(150);
  EXPECT_FALSE(visible());
}

TEST_F(TooltipTest, WholeWindowToolsAndRelayedMessages) {
  makeTip();
  extra = CreateWindowEx(0, "Static", "x", WS_CHILD | WS_VISIBLE, 200, 100, 60, 30, parent, (HMENU)9, nullptr, nullptr);
  // With TTF_IDISHWND the id is a window handle and the tool covers that whole window, so the
  // rectangle stays empty.
  TOOLINFOA ti = info((UINT_PTR)extra, RECT{}, "整个窗口", TTF_IDISHWND);
  ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, (LPARAM)&ti));
  // without TTF_SUBCLASS the owner relays the mouse messages
  MSG m{extra, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)};
  SendMessage(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
  POINT p{210, 110};
  ClientToScreen(parent, &p);
  // The relayed message starts the hover, but the real cursor must be over the child as well,
  // since the tip is bound to where the cursor actually is. The child spans 200 to 260 by 100 to
  // 130, so 210,110 is inside.
  SetCursorPos(p.x, p.y);
  PumpFor(150);
  ASSERT_TRUE(visible());
  EXPECT_EQ(Text(tip), "整个窗口");
  // the tip goes when the cursor leaves the window, relayed or not
  SetCursorPos(p.x + 200, p.y + 100);
  PumpFor(150);
  EXPECT_FALSE(visible());
}

TEST_F(TooltipTest, SizesToItsTextAndWrapsAtTheMaximumWidth) {
  makeTip();
  const char* longText = "这是一段相当长的提示文字，用来检查最大宽度下的折行效果是否正确";
  addTool(1, RECT{0, 0, 100, 100}, "短");
  addTool(2, RECT{100, 0, 200, 100}, longText);
  moveTo(10, 10);
  PumpFor(150);
  RECT shortR = ScreenRect(tip);
  moveTo(110, 10);
  // 50 ms is enough because the first tip is still showing and only the reshow delay of 30
  // applies.
  PumpFor(50);
  RECT longR = ScreenRect(tip);
  EXPECT_GT(longR.right - longR.left, 3 * (shortR.right - shortR.left));
  // Without a maximum width even a long text stays on one line, so only the width grows.
  EXPECT_EQ(longR.bottom - longR.top, shortR.bottom - shortR.top);
  SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 120);
  // Makes the visible tip take up the new maximum at once, without another hover.
  SendMessage(tip, TTM_UPDATE, 0, 0);
  RECT wrapped = ScreenRect(tip);
  // The maximum applies to the text; the extra 10 pixels leave room for the margins around it.
  EXPECT_LE(wrapped.right - wrapped.left, 120 + 10);
  EXPECT_GE(wrapped.bottom - wrapped.top, 3 * (shortR.bottom - shortR.top) - 10);
  TOOLINFOA ti = info(2, RECT{}, nullptr);
  LRESULT sz = SendMessage(tip, TTM_GETBUBBLESIZE, 0, (LPARAM)&ti);
  // The bubble size is packed with the width in the low word and the height in the high word, and
  // must agree with the real window.
  EXPECT_EQ(LOWORD(sz), wrapped.right - wrapped.left);
  EXPECT_EQ(HIWORD(sz), wrapped.bottom - wrapped.top);
}

TEST_F(TooltipTest, TrackingTipsStayWherePut) {
  makeTip();
  TOOLINFOA ti = info(5, RECT{}, "跟踪", TTF_TRACK | TTF_ABSOLUTE);
  SendMessage(tip, TTM_ADDTOOL, 0, (LPARAM)&ti);
  // The position is set before activation so that the tip first appears there. TTF_ABSOLUTE makes
  // it use exactly these screen coordinates.
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(150, 120));
  SendMessage(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
  ASSERT_TRUE(visible());
  RECT r = ScreenRect(tip);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 120);
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(40, 60));
  r = ScreenRect(tip);
  EXPECT_EQ(r.left, 40);
  // no autopop, and the mouse does not move it
  moveTo(300, 250);
  // 500 ms is longer than the autopop time of 400, which would have hidden an ordinary tip.
  PumpFor(500);
  EXPECT_TRUE(visible());
  SendMessage(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
  EXPECT_FALSE(visible());
}

TEST_F(TooltipTest, CentredTipsSitUnderTheirTool) {
  makeTip(TTS_ALWAYSTIP);
  addTool(1, RECT{100, 50, 300, 80}, "居中", TTF_SUBCLASS | TTF_CENTERTIP);
  // Hovering near the left end, far from the tool's centre at x 200, tells centring apart from
  // placing the tip at the cursor.
  moveTo(110, 60);
  PumpFor(150);
  ASSERT_TRUE(visible());
  RECT r = ScreenRect(tip);
  POINT a{100, 80}, b{300, 80};
  ClientToScreen(parent, &a);
  ClientToScreen(parent, &b);
  EXPECT_EQ(r.top, a.y);
  // One pixel of tolerance covers the rounding when the width of the tip is odd.
  EXPECT_LE(abs((r.left + r.right) / 2 - (a.x + b.x) / 2), 1);
}

TEST_F(TooltipTest, BalloonPicture) {
  makeTip(TTS_BALLOON);
  SendMessage(tip, TTM_SETTITLE, TTI_INFO, (LPARAM) "委托已提交");
  SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 200);
  addTool(1, RECT{0, 0, 200, 100}, "合约 Au(T+D) 买入 2 手，价格 398.50");
  moveTo(40, 40);
  PumpFor(150);
  ASSERT_TRUE(visible());
  RECT r = ScreenRect(tip);
  POINT cur;
  GetCursorPos(&cur);
  // the tail starts at the cursor
  EXPECT_EQ(r.top, cur.y);
  EXPECT_LE(r.left, cur.x);
  std::string out = suitepaths::BinaryDir() + "/tooltip_balloon.png";
  // The picture is for looking at; the test only checks that it could be written.
  EXPECT_TRUE(SaveWindowPNG(tip, out.c_str()));
}

TEST_F(TooltipTest, ToolbarButtonsShowTheirTips) {
  // TBSTYLE_TOOLTIPS makes the toolbar create and own a tooltip control, which is fetched below
  // rather than made with makeTip.
  HWND tb = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, 0, 0,
                           0, 0, parent, (HMENU)40, nullptr, nullptr);
  HBITMAP strip = makeStrip({RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)});
  TBADDBITMAP ab{nullptr, (UINT_PTR)strip};
  SendMessage(tb, TB_ADDBITMAP, 3, (LPARAM)&ab);
  SendMessage(tb, TB_ADDSTRING, 0, (LPARAM) "\0\0");
  TBBUTTON bs[] = {button(0, 301), button(1, 302), separator(), button(2, 303)};
  SendMessage(tb, TB_ADDBUTTONS, 4, (LPARAM)bs);
  // a label that is not shown becomes the tip by itself
  TBBUTTONINFOA bi{sizeof bi};
  bi.dwMask = TBIF_TEXT;
  bi.pszText = (LPSTR) "撤单";
  SendMessage(tb, TB_SETBUTTONINFO, 303, (LPARAM)&bi);
  // Zero text rows hides the labels, so the label of button 303 is free to serve as its tip.
  SendMessage(tb, TB_SETMAXTEXTROWS, 0, 0);
  SendMessage(tb, TB_AUTOSIZE, 0, 0);
  HWND tt = (HWND)SendMessage(tb, TB_GETTOOLTIPS, 0, 0);
  ASSERT_TRUE(tt);
  EXPECT_EQ(count(NM_TOOLTIPSCREATED), 1);
  // Four entries were added, but the separator gets no tool.
  EXPECT_EQ(SendMessage(tt, TTM_GETTOOLCOUNT, 0, 0), 3);
  SendMessage(tt, TTM_SETDELAYTIME, TTDT_INITIAL, 80);
  // TTN_NEEDTEXT is the older name of TTN_GETDISPINFO. Button 303 is left unanswered on purpose,
  // so that its text can only come from its label.
  notifyHandler() = [](NMHDR* h, LRESULT*) {
    if (h->code != TTN_NEEDTEXT) return false;
    NMTTDISPINFOA* di = (NMTTDISPINFOA*)h;
    if (h->idFrom == 301) strcpy(di->szText, "买入");
    if (h->idFrom == 302) strcpy(di->szText, "卖出");
    return false;
  };
  RECT r;
  SendMessage(tb, TB_GETRECT, 302, (LPARAM)&r);
  RECT sr = ScreenRect(tb);
  // TB_GETRECT gives client coordinates, so the bar's screen position is added, and 8 pixels more
  // to land inside the button.
  MouseMove(sr.left + r.left + 8, sr.top + r.top + 8);
  Pump();
  PumpFor(120);
  ASSERT_TRUE(IsWindowVisible(tt));
  EXPECT_EQ(Text(tt), "卖出");
  EXPECT_EQ(items(TTN_NEEDTEXT).size(), 1u);
  // the bar with its tip, as a person sees them
  POINT origin{sr.left, sr.top};
  HBITMAP pic = composeWindows({tb, tt}, origin, 220, 70);
  EXPECT_TRUE(savePicture(pic, 220, 70, suitepaths::BinaryDir() + "/toolbar_tooltip.png"));
  DeleteObject(pic);
  SendMessage(tb, TB_GETRECT, 303, (LPARAM)&r);
  MouseMove(sr.left + r.left + 8, sr.top + r.top + 8);
  Pump();
  PumpFor(120);
  EXPECT_EQ(Text(tt), "撤单");
  DestroyWindow(tb);
  // The toolbar's tooltip goes with it, so it needs no cleanup here.
  EXPECT_FALSE(IsWindow(tt));
  DeleteObject(strip);
}

}  // namespace
