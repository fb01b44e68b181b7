// The skinned frame: its thickness from the window's edge styles, the lines
// it draws in the normal, focused and disabled states, and its colours
// following the scheme in the skinned edit and date-time picker.
#include <gtest/gtest.h>

#include "client/controls/BaseEdit.h"
#include "client/controls/CustomBorder.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/RichBaseEdit.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// Attaches frames to live child windows and reads single pixels back to see which line was
// painted. The four colours differ from each other, so one pixel tells which setting it came from.
// On a two-line frame (0, 0) lies on the outer line and (1, 1) on the inner one. Tests that check
// colours on a bare border hand them over through SetColors before Attach; the skinned controls
// take the same values from a scheme.
constexpr COLORREF kOuter = RGB(10, 20, 30);
constexpr COLORREF kFrame = RGB(200, 40, 40);
constexpr COLORREF kFocus = RGB(40, 200, 40);
constexpr COLORREF kDisabled = RGB(40, 40, 200);

// The child is 120 by 30 pixels, and the caller has to destroy it.
HWND MakeChild(HWND parent, DWORD style, DWORD exStyle, const char* cls = "Static") {
  return ::CreateWindowEx(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, 20, 20, 120, 30, parent, nullptr, nullptr,
                          nullptr);
}

void SetColors(CCustomBorder& border) {
  border.SetOuterColor(kOuter);
  border.SetFrameColor(kFrame);
  border.SetFocusColor(kFocus);
  border.SetDisableColor(kDisabled);
}
}  // namespace

TEST(CustomBorder, ThicknessFromTheEdgeStyles) {
  ParentWindow parent;
  struct Case {
    DWORD style, exStyle;
    // The client edge counts 2 and the window edge 3, together 5; a static edge counts 1 alone but
    // adds nothing to a client edge, which stays at 2.
    LONG expected;
  } cases[] = {
      {0, WS_EX_CLIENTEDGE, 2},
      {0, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, 5},
      {0, WS_EX_WINDOWEDGE, 3},
      {0, WS_EX_STATICEDGE, 1},
      {0, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 2},
      {WS_BORDER, 0, 1},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exStyle);
    HWND child = MakeChild(parent.m_hWnd, c.style, c.exStyle);
    // Starting from -1 gives the borderless case a meaning: its expected 0 has to be written by
    // the call.
    SIZE size{-1, -1};
    GetBorderSize(child, size);
    EXPECT_EQ(size.cx, c.expected);
    EXPECT_EQ(size.cy, c.expected);
    ::DestroyWindow(child);
  }
}

TEST(CustomBorder, TwoLinesNormalFocusedAndDisabled) {
  ParentWindow parent;
  // An edit can take the focus, and the client edge gives the 2 pixels that two lines need.
  HWND child = MakeChild(parent.m_hWnd, SS_NOTIFY, WS_EX_CLIENTEDGE, "Edit");
  CCustomBorder border;
  SetColors(border);
  border.Attach(child);
  ::InvalidateRect(child, nullptr, TRUE);
  EXPECT_EQ(PixelAt(child, 0, 0), kOuter);
  EXPECT_EQ(PixelAt(child, 1, 1), kFrame);
  // x = 60 is halfway along the 120 pixel width, so this checks the line along the edge and not
  // just its corner.
  EXPECT_EQ(PixelAt(child, 60, 0), kOuter);
  // The focus turns the outer line; the window's own painting after a
  // repaint never covers the frame.
  ::SetFocus(child);
  ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  EXPECT_EQ(PixelAt(child, 0, 0), kFocus);
  EXPECT_EQ(PixelAt(child, 1, 1), kFrame);
  ::SetFocus(parent.m_hWnd);
  ::EnableWindow(child, FALSE);
  ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  // The focus went back to the parent before the disabling, so the outer line has its normal
  // colour again and the inner line carries the disabled one.
  EXPECT_EQ(PixelAt(child, 0, 0), kOuter);
  EXPECT_EQ(PixelAt(child, 1, 1), kDisabled);
  ::DestroyWindow(child);
}

TEST(CustomBorder, SingleLineForAPlainBorderNoneForSystemFrames) {
  ParentWindow parent;
  struct Case {
    DWORD style, exStyle;
    bool framed;
  } cases[] = {{WS_BORDER, 0, true}, {0, WS_EX_WINDOWEDGE, false}, {0, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exStyle);
    HWND child = MakeChild(parent.m_hWnd, c.style, c.exStyle);
    CCustomBorder border;
    SetColors(border);
    border.Attach(child);
    ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    // With a single line the corner takes the frame colour, not the outer one; a system frame must
    // show neither.
    const COLORREF corner = PixelAt(child, 0, 0);
    if (c.framed) EXPECT_EQ(corner, kFrame);
    else EXPECT_TRUE(corner != kFrame && corner != kOuter);
    ::DestroyWindow(child);
  }
}

TEST(CustomBorder, WindowOutlivingItsFrameObjectStillWorks) {
  ParentWindow parent;
  HWND child = MakeChild(parent.m_hWnd, 0, WS_EX_CLIENTEDGE, "Edit");
  {
    // This object ends with the block while the window lives on, so the text change and the
    // destruction below run without it.
    CCustomBorder border;
    border.Attach(child);
  }
  ::SetWindowText(child, "黄金");
  EXPECT_EQ(TextOf(child), "黄金");
  ::DestroyWindow(child);
  platform::test::Pump();
}

TEST(SkinnedEdits, FrameInSchemeColoursFollowsSchemeChanges) {
  // Controls of tests before this one may still be in the group.
  const int others = CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  SchemeColors scheme(
      {{"clrbk", kOuter}, {"clrEditBorder", kFrame}, {"clrEditHigh", kFocus}, {"clrEditDisable", kDisabled}});
  ParentWindow parent;
  CBaseEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 36), &parent, 5));
  CBaseDateTimeCtrl picker;
  ASSERT_TRUE(picker.CreateEx(WS_EX_CLIENTEDGE, "SysDateTimePick32", "", WS_CHILD | WS_VISIBLE, CRect(10, 50, 150, 76),
                              &parent, 6));
  CRichBaseEdit rich;
  ASSERT_TRUE(
      rich.CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 90, 150, 140), &parent, 7));
  for (HWND h : {edit.m_hWnd, picker.m_hWnd, rich.m_hWnd}) {
    EXPECT_EQ(PixelAt(h, 0, 0), kOuter);
    EXPECT_EQ(PixelAt(h, 1, 1), kFrame);
  }
  rich.SetFocus();
  EXPECT_EQ(PixelAt(rich.m_hWnd, 0, 0), kFocus);
  // A new scheme reaches every live control through group 58.
  const COLORREF newFrame = RGB(250, 200, 0);
  scheme.Set("clrEditBorder", newFrame);
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  for (HWND h : {edit.m_hWnd, picker.m_hWnd, rich.m_hWnd}) EXPECT_EQ(PixelAt(h, 1, 1), newFrame);
  // The C++ objects are still in scope at the count below, so destroying the windows is what has
  // to take them out of the group.
  edit.DestroyWindow();
  picker.DestroyWindow();
  rich.DestroyWindow();
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0), others)
      << "the destroyed controls left the group";
}
