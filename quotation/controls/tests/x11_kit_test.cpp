// The gallery's dialog kit page on a private X server, driven by the X
// pointer and keyboard: the check list's keys, the drag-out list's reports,
// the cut cell, the bitmap scroll bar's clamping, top code and repeat, the
// progress bar, the "ask again" box and the countdown, the chat log's cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/present.h"
#include "platform/wingdi_record.h"
#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/controls/gallery/Gallery.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// Gives each test a fresh kit page on the private server. Tests send input through `server`, then
// pump messages until the page's own records (`toggled`, `dragged`, `scrolls`, `asked`, `counted`)
// or the pixels on the screen show the result.
class X11Kit : public xtest::ServerSuite {
 protected:
  void SetUp() override {
    xtest::ServerSuite::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before a page is created.
    if (IsSkipped()) return;
    ASSERT_TRUE(page.CreatePage(CRect(40, 40, 520, 360)));
    page.UpdateWindow();
    window = PresentSurfaceXWindow(PresentFindSurface(page.m_hWnd));
    ASSERT_NE(window, 0u);
    // Mapping a window is asynchronous in X; input and pixel reads have to wait until the server
    // reports it viewable.
    ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(window); }, [] { Pump(); }));
    // Read once: PixelOf subtracts this corner from screen points, so a test must not move the
    // page.
    page.GetWindowRect(&outer);
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference. They are dropped before anything
    // is pumped here, because a failed ASSERT leaves the body without clearing them.
    platform::test::SetModalHandler({});
    // TearDown also runs after a skipped or failed SetUp, when there may be no window to destroy.
    if (page.m_hWnd) page.DestroyWindow();
    Pump();
  }
  // The screen colour at a point of a control's client area.
  COLORREF PixelOf(CWnd& control, int x, int y) {
    CPoint at(x, y);
    control.ClientToScreen(&at);
    // Pixel takes coordinates within the page's X window. With `outer` at (40, 40), a screen point
    // (100, 60) is read at (60, 20).
    return server->Pixel(window, at.x - outer.left, at.y - outer.top);
  }
  // Polls instead of reading once, since a repaint reaches the screen some time after the input
  // that caused it. False means the colour did not come before the wait ran out.
  bool Shows(CWnd& control, int x, int y, COLORREF colour) {
    return xtest::WaitFor([&] { return PixelOf(control, x, y) == colour; }, [] { Pump(); });
  }
  CPoint ScreenPoint(CWnd& control, CPoint at) {
    control.ClientToScreen(&at);
    return at;
  }
  // The texts drawn while `control` paints again.
  std::vector<std::string> Repainted(CWnd& control) {
    // Recording has to be on before the repaint, and the records are taken before it goes off
    // again. Pump may let other windows paint meanwhile, so callers search the list for a text and
    // do not compare the whole of it.
    PlatformRecordThreadDCs(TRUE);
    control.Invalidate();
    control.UpdateWindow();
    Pump();
    std::vector<std::string> texts;
    for (const GdiRecord& r : PlatformTakeThreadRecords())
      if (!r.text.empty()) texts.push_back(r.text);
    PlatformRecordThreadDCs(FALSE);
    return texts;
  }
  // Declared before `page`, so the folder is set up before the page and outlives it.
  ProgramFolder folder;
  CGalleryKitPage page;
  Window window = 0;
  CRect outer;
};

// The row's picture index, 1 for ticked and 0 for clear. The item starts zeroed, so a failed read
// gives 0 as well; the test checks the pixels too.
int Image(CQelListCtrlBase& list, int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  list.GetItem(&item);
  return item.iImage;
}

TEST_F(X11Kit, TheCheckListTogglesWithSpaceAndCtrlOrShiftA) {
  const COLORREF ticked = RGB(0, 160, 0), empty = RGB(255, 255, 255);
  CRect row;
  page.checks.GetItemRect(1, &row, LVIR_BOUNDS);
  // 60 pixels in, well right of the box sampled at 8 pixels, so the click selects the row and
  // leaves its tick alone.
  const CPoint second = ScreenPoint(page.checks, CPoint(row.left + 60, row.CenterPoint().y));
  server->Click(second.x, second.y);
  // Keys go to the focused window, so both the selection and the focus must have arrived before
  // Space is sent.
  ASSERT_TRUE(xtest::WaitFor([&] { return page.checks.GetSelectionMark() == 1 && ::GetFocus() == page.checks.m_hWnd; },
                             [] { Pump(); }));
  auto box = [&](int r) {
    CRect item;
    page.checks.GetItemRect(r, &item, LVIR_BOUNDS);
    return CPoint(item.left + 8, item.top + 8);
  };
  EXPECT_TRUE(Shows(page.checks, box(1).x, box(1).y, empty));

  server->Key(XK_space);
  ASSERT_TRUE(xtest::WaitFor([&] { return page.toggled.size() == 1; }, [] { Pump(); }));
  EXPECT_EQ(page.toggled[0], 1);
  EXPECT_TRUE(Shows(page.checks, box(1).x, box(1).y, ticked)) << "the ticked picture on the screen";

  Display* dpy = server->Dpy();
  const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L);
  // Ctrl is held by hand around the key, down before and up after. XTest takes key codes, hence
  // the conversion from the keysym.
  XTestFakeKeyEvent(dpy, control, True, CurrentTime);
  server->Key(XK_a);
  XTestFakeKeyEvent(dpy, control, False, CurrentTime);
  server->Sync();
  // One report from Space plus three from Ctrl+A makes 4: row 1 was already ticked and is reported
  // again.
  ASSERT_TRUE(xtest::WaitFor([&] { return page.toggled.size() == 4; }, [] { Pump(); }));
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(Image(page.checks, r), 1) << r;
    EXPECT_TRUE(Shows(page.checks, box(r).x, box(r).y, ticked)) << "Ctrl+A ticks row " << r;
  }

  server->Key(XK_a, true);
  ASSERT_TRUE(xtest::WaitFor([&] { return page.toggled.size() == 7; }, [] { Pump(); }));
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(Image(page.checks, r), 0) << r;
    EXPECT_TRUE(Shows(page.checks, box(r).x, box(r).y, empty)) << "Shift+A clears row " << r;
  }
  // Each entry is the new state of one row: Space, then three ticks, then three clears.
  EXPECT_EQ(page.toggled, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(X11Kit, TheDragOutListReportsOutsideThenTheDropAndNothingAfterEscape) {
  CRect row;
  page.drags.GetItemRect(0, &row, LVIR_BOUNDS);
  const CPoint on = ScreenPoint(page.drags, CPoint(row.left + 40, row.CenterPoint().y));
  CRect bar;
  page.progress.GetWindowRect(&bar);
  const CPoint outside(bar.right + 60, bar.top + 5);  // on the page, off the list

  struct Case {
    const char* name;
    bool escape;
  } cases[] = {{"dropped outside", false}, {"escaped outside", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.dragged.clear();
    // Each idle moment of the drag loop takes the next step.
    int step = 0;
    // The drag runs its own message loop inside Pump, so the test's wait cannot act until it ends.
    // The steps are therefore taken from this handler, and only while the list holds the capture.
    platform::test::SetModalHandler([&](HWND) {
      if (::GetCapture() != page.drags.m_hWnd) return;
      if (step == 0) {
        server->MoveTo(outside.x, outside.y);
        step = 1;
      } else if (step == 1 && !page.dragged.empty()) {
        if (c.escape) server->Key(XK_Escape);
        else XTestFakeButtonEvent(server->Dpy(), 1, False, CurrentTime);
        server->Sync();
        step = 2;
      }
    });
    server->MoveTo(on.x, on.y);
    XTestFakeButtonEvent(server->Dpy(), 1, True, CurrentTime);
    server->MoveTo(on.x + 6, on.y + 1);  // the drag starts
    // Step 2 alone means only that the last input was sent; the lost capture shows that the drag
    // loop has finished with it.
    ASSERT_TRUE(xtest::WaitFor([&] { return step == 2 && ::GetCapture() != page.drags.m_hWnd; }, [] { Pump(); }));
    platform::test::SetModalHandler({});
    if (c.escape) {
      // the button comes up outside after the loop has ended
      XTestFakeButtonEvent(server->Dpy(), 1, False, CurrentTime);
      server->Sync();
    }
    // a click elsewhere shows every earlier input has been read
    CRect check;
    page.checks.GetItemRect(2, &check, LVIR_BOUNDS);
    const CPoint third = ScreenPoint(page.checks, CPoint(check.left + 60, check.CenterPoint().y));
    server->Click(third.x, third.y);
    ASSERT_TRUE(xtest::WaitFor([&] { return page.checks.GetSelectionMark() == 2; }, [] { Pump(); }));
    ASSERT_FALSE(page.dragged.empty());
    // 0 reports the pointer outside and 1 a drop. A record of {0, 0, 1} gives two zeros out of
    // three entries, with the drop last.
    const size_t zeros = size_t(std::count(page.dragged.begin(), page.dragged.end(), WPARAM(0)));
    if (c.escape) {
      EXPECT_EQ(zeros, page.dragged.size()) << "no drop after Escape";
    } else {
      EXPECT_EQ(page.dragged.back(), WPARAM(1)) << "the drop comes last";
      EXPECT_EQ(zeros, page.dragged.size() - 1);
      EXPECT_GE(zeros, 1u) << "dragging outside is told first";
    }
    // Undoes the click on row 2; otherwise the next case's wait for mark 2 would be met before its
    // own click was read.
    page.checks.SetItemState(2, 0, LVIS_SELECTED);
    page.checks.SetSelectionMark(-1);
  }
}

TEST_F(X11Kit, ACellTooNarrowKeepsItsFirstCharacterAndTheProgressShowsHalf) {
  const std::vector<std::string> texts = Repainted(page.cut);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "x..."), texts.end()) << "the cut cell";

  const std::vector<std::string> drawn = Repainted(page.progress);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "50%"), drawn.end());
  EXPECT_TRUE(xtest::WaitFor(
      [&] {
        const COLORREF c = PixelOf(page.progress, 0, 10);
        return GetRValue(c) >= 250 && GetGValue(c) == 0 && GetBValue(c) <= 5;
      },
      [] { Pump(); }))
      << "the gradient starts red";
  EXPECT_TRUE(Shows(page.progress, 250, 3, ::GetSysColor(COLOR_BTNFACE))) << "the half not done";
  bool white = false;  // the text's pixels are blended with the gradient
  // Where the glyphs fall depends on the font, so one bright pixel anywhere in this 35 by 13 area
  // is enough.
  for (int x = 110; x < 145 && !white; x++)
    for (int y = 4; y < 17 && !white; y++) {
      const COLORREF c = PixelOf(page.progress, x, y);
      white = GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
    }
  EXPECT_TRUE(white) << "the white percent in the middle";
}

TEST_F(X11Kit, TheScrollBarClampsSendsTopAndRepeatsUntilTheThumbReachesThePointer) {
  const COLORREF thumb = RGB(40, 90, 200), channel = RGB(230, 230, 230);
  auto set = [&](int pos) {
    // Only SIF_POS is set, so the range and page stay as they are. The message returns the
    // position actually taken, which is how the clamping shows: 150 comes back as 90.
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    return int(page.scroll.SendMessage(SBM_SETSCROLLINFO, TRUE, LPARAM(&si)));
  };
  EXPECT_EQ(set(150), 90) << "clamped to the last page";
  EXPECT_TRUE(Shows(page.scroll, 205, 7, thumb)) << "the thumb at the end";
  EXPECT_TRUE(Shows(page.scroll, 25, 7, channel));

  EXPECT_EQ(set(0), 0);
  ASSERT_TRUE(Shows(page.scroll, 25, 7, thumb));
  const CPoint arrow = ScreenPoint(page.scroll, CPoint(7, 7));
  server->Click(arrow.x, arrow.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return !page.scrolls.empty(); }, [] { Pump(); }));
  EXPECT_EQ(page.scrolls[0].first, WPARAM(SB_TOP)) << "the first arrow at the top";

  // Held in the channel, it pages at once, after 500 ms again, then every
  // 50 ms until the thumb is under the pointer (position 90 covers x 200).
  page.scrolls.clear();
  const CPoint hold = ScreenPoint(page.scroll, CPoint(200, 7));
  server->MoveTo(hold.x, hold.y);
  XTestFakeButtonEvent(server->Dpy(), 1, True, CurrentTime);
  server->Sync();
  ASSERT_TRUE(xtest::WaitFor([&] { return page.scroll.Info().nPos == 90; }, [] { Pump(); }, 10000));
  EXPECT_TRUE(Shows(page.scroll, 200, 7, thumb));
  XTestFakeButtonEvent(server->Dpy(), 1, False, CurrentTime);
  server->Sync();
  // One page at the press, one after the long wait and seven quick repeats carry the thumb from 0
  // to 90.
  ASSERT_EQ(page.scrolls.size(), 9u);
  for (const auto& s : page.scrolls) EXPECT_EQ(s.first, WPARAM(SB_PAGEDOWN));
  const auto gap = [&](size_t i) { return page.scrolls[i].second - page.scrolls[i - 1].second; };
  // The limits sit a little under the nominal 500 and 50 ms to allow for timer rounding.
  EXPECT_GE(gap(1), 490u) << "the first repeat waits";
  unsigned long long fastest = gap(2);
  for (size_t i = 2; i < page.scrolls.size(); i++) {
    EXPECT_GE(gap(i), 45u) << i;
    // A busy machine can stretch any single gap, so no upper limit is set on each; only the
    // shortest is compared with the first wait.
    fastest = std::min(fastest, gap(i));
  }
  EXPECT_LT(fastest, gap(1)) << "then it repeats faster";
  // a click on the first arrow after that scrolls one line up: not the top
  page.scrolls.clear();
  server->Click(arrow.x, arrow.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return !page.scrolls.empty(); }, [] { Pump(); }));
  // The position is now 90; the same arrow sent SB_TOP when it was clicked at 0.
  EXPECT_EQ(page.scrolls[0].first, WPARAM(SB_LINEUP));
}

HWND ControlOf(HWND box, int id) { return ::GetDlgItem(box, id); }
CPoint CentreOf(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(X11Kit, TheAskAgainBoxIgnoresEscapeRemembersTheAnswerAndTheCountdownEndsByItself) {
  int step = 0;
  bool shownOnScreen = false;
  platform::test::SetModalHandler([&](HWND modal) {
    // The handler can be called for other modal loops or without a window, so the box is
    // recognised by its title.
    if (!modal || platform::test::Text(modal) != "确认") return;
    HWND check = ControlOf(modal, QelMbCheckId), yes = ControlOf(modal, IDYES);
    if (!check || !yes) return;
    if (step == 0) {
      shownOnScreen = server->Viewable(PresentSurfaceXWindow(PresentFindSurface(modal)));
      const CPoint c = CentreOf(check);
      server->Click(c.x, c.y);
      // Yes is clicked only in a later call, once the tick has been seen; sent together, the
      // answer could come before the tick.
      step = 1;
    } else if (step == 1 && ::IsDlgButtonChecked(modal, QelMbCheckId) == BST_CHECKED) {
      // Escape first, then Yes: had Escape ended the box, Yes would not be its answer
      server->Key(XK_Escape);
      const CPoint c = CentreOf(yes);
      server->Click(c.x, c.y);
      step = 2;
    }
  });
  const CPoint ask = CentreOf(page.ask.m_hWnd);
  server->Click(ask.x, ask.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return page.asked.size() == 1; }, [] { Pump(); }));
  EXPECT_TRUE(shownOnScreen);
  // The tick travels as a flag added to the button's id. The second answer, given without a box,
  // is plain IDYES.
  EXPECT_EQ(page.asked[0], int(IDYES | QelMbAskAgain));
  const std::string again = folder.ReadSettingFile("again.ini");
  EXPECT_NE(again.find("[样例]"), std::string::npos) << again;
  EXPECT_NE(again.find("16777216=0"), std::string::npos) << again;

  // Next time the answer comes back at once, with no box.
  bool boxAgain = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal && platform::test::Text(modal) == "确认") boxAgain = true;
  });
  server->Click(ask.x, ask.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return page.asked.size() == 2; }, [] { Pump(); }));
  EXPECT_EQ(page.asked[1], IDYES);
  EXPECT_FALSE(boxAgain);

  // The countdown counts down on the screen and closes itself.
  std::vector<std::string> shown;
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal || platform::test::Text(modal) != "提示") return;
    std::string now;
    ::EnumChildWindows(
        modal,
        [](HWND h, LPARAM out) {
          const std::string text = platform::test::Text(h);
          // rfind with position 0 tests for a prefix. TRUE goes on to the next child, and FALSE
          // stops the search with the countdown's text in `now`.
          if (platform::test::ClassName(h) != "Static" || text.rfind("行情", 0) != 0) return TRUE;
          *reinterpret_cast<std::string*>(out) = text;
          return FALSE;
        },
        LPARAM(&now));
    // Keeps a text only when it differs from the last one and the box is really on the screen, so
    // `shown` lists the changes in order.
    if (!now.empty() && (shown.empty() || shown.back() != now) &&
        server->Viewable(PresentSurfaceXWindow(PresentFindSurface(modal))))
      shown.push_back(now);
  });
  const CPoint count = CentreOf(page.countdown.m_hWnd);
  server->Click(count.x, count.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return page.counted.size() == 1; }, [] { Pump(); }));
  EXPECT_EQ(page.counted[0], (std::pair<int, int>{IDOK, 0})) << "ended by the time: out = 0";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "行情断开，1秒后关闭");
}

TEST_F(X11Kit, TheChatLogDropsTheOldestCharactersPastItsCapAndShowsTheNewest) {
  page.log.Clear();
  // Without time stamps the length counts the appended characters alone: 126 blocks of 1000 give
  // exactly 126000.
  page.log.SetTimeStamp(FALSE);
  const CString block('a', 1000);
  for (int i = 0; i < 126; i++) page.log.AppendLine(block, 0);
  ASSERT_EQ(page.log.GetTextLength(), 126000);
  page.log.AppendLine("zz", RGB(200, 0, 0));
  // 126000 characters still fit; the two of "zz" go past the cap, and one cut takes TrimCount
  // characters away.
  EXPECT_EQ(page.log.GetTextLength(), 126002 - CChatRichEd::TrimCount);
  const std::vector<std::string> texts = Repainted(page.log);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("zz") != std::string::npos;
  })) << "the newest line is in view";
}
}  // namespace
