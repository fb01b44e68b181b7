// Dialogs larger than their window: the window's own bars with the wheel of
// the scrolling dialog, the drawn bars of the extended one (which bars show,
// their ranges, the size corner) and the text dialog that scrolls by lines.
#include <gtest/gtest.h>

#include <string>

#include "client/controls/ScrollDlg.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/TextDlg.h"
#include "support.h"

namespace {
class PlainScrollDialog : public CScrollDlg {
 public:
  explicit PlainScrollDialog(CWnd* parent) : CScrollDlg(kEmptyChildDialogTemplate, parent, false) {}
};

class PlainScrollDialogEx : public CScrollDlgEx {
 public:
  explicit PlainScrollDialogEx(CWnd* parent) : CScrollDlgEx(kEmptyChildDialogTemplate, parent, false) {}
  SCROLLINFO Info(int bar) {
    SCROLLINFO info;
    GetBar(bar).GetScrollInfo(&info);
    return info;
  }
};

int VerticalPosition(HWND window) {
  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_POS};
  ::GetScrollInfo(window, SB_VERT, &info);
  return info.nPos;
}

LRESULT Wheel(HWND window, int delta) { return ::SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
}  // namespace

TEST(ScrollDialog, WheelMovesTenPixelsDownAndTwentyUpOnlyWhenThereIsMoreContent) {
  ParentWindow parent;
  PlainScrollDialog dialog(&parent);
  ASSERT_TRUE(dialog.Create(kEmptyChildDialogTemplate, &parent));
  dialog.ModifyStyle(0, WS_VSCROLL | WS_VISIBLE);
  dialog.MoveWindow(0, 0, 200, 200);
  dialog.SetContentSize(200, 100);
  dialog.UpdateWindow();
  platform::test::Pump();
  EXPECT_EQ(Wheel(dialog.m_hWnd, -WHEEL_DELTA), 0);  // shorter than the client: not handled

  dialog.SetContentSize(200, 1000);
  dialog.Invalidate();
  dialog.UpdateWindow();
  platform::test::Pump();
  EXPECT_EQ(Wheel(dialog.m_hWnd, -WHEEL_DELTA), 1);
  EXPECT_EQ(VerticalPosition(dialog.m_hWnd), 10);
  Wheel(dialog.m_hWnd, -WHEEL_DELTA);
  Wheel(dialog.m_hWnd, -WHEEL_DELTA);
  EXPECT_EQ(VerticalPosition(dialog.m_hWnd), 30);
  Wheel(dialog.m_hWnd, WHEEL_DELTA);
  EXPECT_EQ(VerticalPosition(dialog.m_hWnd), 10);
  EXPECT_EQ(dialog.GetVerticalPosition(), 10);
  Wheel(dialog.m_hWnd, WHEEL_DELTA);
  EXPECT_EQ(VerticalPosition(dialog.m_hWnd), 0);
  dialog.DestroyWindow();
}

TEST(ScrollDialogEx, RangesInStepsAndBothBarsWhenOneTakesTheRoomOfTheOther) {
  SchemeColors colors({{"ScrollBarBk", RGB(10, 200, 30)}, {"ScrollBarSpin", RGB(90, 0, 90)}});
  ParentWindow parent;
  PlainScrollDialogEx dialog(&parent);
  ASSERT_TRUE(dialog.Create(kEmptyChildDialogTemplate, &parent));
  dialog.ShowWindow(SW_SHOW);
  dialog.MoveWindow(0, 0, 310, 200);
  platform::test::Pump();

  // Page 100 of 250 in steps of 10: ten units a page, the last unit 24.
  dialog.SetBarRange(CScrollDlgEx::kVerticalBar, 100, 250, 0, 10, true);
  EXPECT_EQ(dialog.Info(CScrollDlgEx::kVerticalBar).nPage, 10u);
  EXPECT_EQ(dialog.Info(CScrollDlgEx::kVerticalBar).nMax, 24);

  // 400 high needs the vertical bar; with it 293 is narrower than 300.
  dialog.SetContentSize(SIZE{300, 400}, true);
  bool horizontal = false, vertical = false;
  dialog.GetBarsShown(horizontal, vertical);
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 293);
  EXPECT_EQ(client.Height(), 183);

  // The bars scroll the content; the corner between them is the bar colour.
  dialog.SendMessage(WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(&dialog.GetBar(CScrollDlgEx::kVerticalBar)));
  EXPECT_EQ(dialog.GetOffset().y, -183);
  dialog.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(dialog.GetOffset().y, -(400 - 183));
  dialog.SendMessage(WM_NCPAINT, 1, 0);
  EXPECT_EQ(PixelAt(dialog.m_hWnd, 300, 190), RGB(10, 200, 30));
  EXPECT_EQ(PixelAt(dialog.m_hWnd, 293 + 8, 183 - 17 - 4), RGB(90, 0, 90));  // the thumb at the end

  // Content that fits takes both bars away again.
  dialog.SetContentSize(SIZE{100, 100}, true);
  dialog.GetBarsShown(horizontal, vertical);
  EXPECT_FALSE(horizontal);
  EXPECT_FALSE(vertical);
  dialog.DestroyWindow();
}

TEST(TextDialog, ScrollsByLinesAndFollowsTheScheme) {
  SchemeColors colors({{"clrText", RGB(1, 2, 3)}, {"clrbk", RGB(250, 240, 230)}});
  ParentWindow parent;
  CTextDlg dialog(&parent);
  EXPECT_EQ(dialog.GetTextColour(), RGB(0, 0, 0));
  EXPECT_EQ(dialog.GetBackColour(), RGB(255, 255, 255));
  ASSERT_TRUE(dialog.CreateChild(&parent));
  EXPECT_EQ(dialog.GetTextColour(), RGB(1, 2, 3));
  dialog.ShowWindow(SW_SHOW);

  dialog.SetText("short");
  const int line = dialog.GetVerticalStep();
  ASSERT_GT(line, 4);
  dialog.MoveWindow(0, 0, 300, line * 10);
  dialog.SetText("short");
  bool horizontal = true, vertical = true;
  dialog.GetBarsShown(horizontal, vertical);
  EXPECT_FALSE(horizontal);
  EXPECT_FALSE(vertical);
  platform::test::Pump();
  EXPECT_EQ(ClientPixelAt(dialog.m_hWnd, 1, 2), RGB(250, 240, 230));

  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  dialog.SetText(text.c_str());
  dialog.GetBarsShown(horizontal, vertical);
  EXPECT_TRUE(vertical);
  dialog.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(dialog.GetOffset().y, -line);
  Wheel(dialog.m_hWnd, -WHEEL_DELTA);
  EXPECT_EQ(dialog.GetOffset().y, -4 * line);

  // A new scheme reaches the text at the next skin.
  SchemeColors next({{"clrText", RGB(200, 0, 0)}});
  dialog.SendMessage(kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(dialog.GetTextColour(), RGB(200, 0, 0));
  dialog.DestroyWindow();
}

// A hint panel filled while its dialog is not yet shown, as a modal
// editor fills it while it initialises: once the dialog shows, the long
// line's horizontal bar is drawn under the text, also after the panel has
// moved, and scrolls the rest of the line into view.
TEST(TextDialog, ALongLineFilledBeforeTheWindowShowsGetsAHorizontalBar) {
  const COLORREF track = RGB(10, 200, 30), thumb = RGB(90, 0, 90), paper = RGB(250, 240, 230);
  SchemeColors colors({{"ScrollBarBk", track}, {"ScrollBarSpin", thumb}, {"clrbk", paper}});
  ParentWindow parent;
  parent.ShowWindow(SW_HIDE);
  CTextDlg dialog(&parent);
  ASSERT_TRUE(dialog.CreateChild(&parent));
  dialog.ModifyStyle(0, WS_BORDER);
  dialog.MoveWindow(10, 10, 200, 100);
  dialog.ShowWindow(SW_SHOW);
  std::string line = "提示：\n";
  for (int i = 0; i < 12; ++i) line += "已申请退货重量为" + std::to_string(i) + ", ";
  dialog.SetText(line.c_str());
  parent.ShowWindow(SW_SHOW);
  platform::test::Pump();

  CRect client;
  dialog.GetClientRect(&client);
  ASSERT_LT(client.Height(), 100 - 2 - 10) << "the bar takes its room under the text";
  // Whether the row in the middle of the bar is the bar's own colours, and
  // the client above it the text's paper.
  auto barShows = [&] {
    const int y = client.Height() + 8;
    int own = 0;
    for (int x = 2; x < client.Width(); ++x) {
      const COLORREF pixel = ClientPixelAt(dialog.m_hWnd, x, y);
      own += pixel == track || pixel == thumb;
    }
    return own > client.Width() / 2 && ClientPixelAt(dialog.m_hWnd, client.Width() - 2, client.Height() - 2) == paper;
  };
  EXPECT_TRUE(barShows());
  dialog.MoveWindow(40, 60, 200, 100);
  platform::test::Pump();
  EXPECT_TRUE(barShows()) << "after the move";

  dialog.SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
  SIZE content{};
  dialog.GetContentSize(content);
  EXPECT_GT(content.cx, client.Width());
  EXPECT_EQ(dialog.GetOffset().x, -(content.cx - client.Width()));
  dialog.DestroyWindow();
}
