// Text statics, the gradient progress bar, the spin button, the group box
// and the auto-wrapping tips window.
#include <gtest/gtest.h>

#include "client/controls/AutoWrapTipsWnd.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/TextCtrl.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// ASSERT_TRUE returns only from this helper, so after a failed subclassing the calling test is
// marked failed but still runs its next lines.
template <class T>
void MakeStatic(T& control, ParentWindow& parent, const char* text, DWORD style, CRect rect, UINT id) {
  // For a child window the HMENU argument carries the control id, and the rectangle is in the
  // parent's client coordinates.
  ASSERT_TRUE(control.SubclassWindow(::CreateWindowEx(0, "Static", text, WS_CHILD | WS_VISIBLE | style, rect.left,
                                                      rect.top, rect.Width(), rect.Height(), parent.m_hWnd,
                                                      HMENU(UINT_PTR(id)), nullptr, nullptr)));
}
}  // namespace

TEST(TextCtrl, FormatFromStyleAndColoursThroughSchemeChanges) {
  SchemeColors scheme({{"clrText", RGB(1, 2, 3)}, {"clrbk", RGB(200, 210, 220)}, {"clrEditDisable", RGB(9, 9, 9)}});
  ParentWindow parent;
  CTextCtrl label;
  // Both alignment bits are set on purpose: the DT_RIGHT expected below says that right wins over
  // centre.
  MakeStatic(label, parent, "可用资金", SS_RIGHT | SS_CENTER, CRect(10, 10, 150, 30), 51);
  // PixelAt pumps the pending messages first, so the label has painted by the time its format is
  // read on the next line.
  EXPECT_EQ(PixelAt(label.m_hWnd, 2, 2), RGB(200, 210, 220));
  EXPECT_EQ(label.GetTextFormat(), int(DT_RIGHT));  // derived at the first paint
  // Without SS_RIGHT only SS_CENTER is left, so a format derived again at this paint would no
  // longer be DT_RIGHT.
  label.ModifyStyle(SS_RIGHT, 0);
  label.Invalidate();
  platform::test::Pump();
  EXPECT_EQ(label.GetTextFormat(), int(DT_RIGHT));  // and kept
  // A colour set by hand has to outlast the scheme change: clrText turns green below, yet the
  // label must stay red while its background and disabled colours follow the scheme.
  label.SetTextColor(RGB(255, 0, 0));
  scheme.Set("clrbk", RGB(0, 0, 80));
  scheme.Set("clrText", RGB(0, 255, 0));
  scheme.Set("clrEditDisable", RGB(7, 7, 7));
  // All three keys are changed before the single notification, so the label finds the complete new
  // scheme when it handles it.
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(label.GetTextColor(), RGB(255, 0, 0));
  EXPECT_EQ(label.GetBackColor(), RGB(0, 0, 80));
  EXPECT_EQ(label.GetDisabledTextColor(), RGB(7, 7, 7));
  EXPECT_EQ(PixelAt(label.m_hWnd, 2, 2), RGB(0, 0, 80));
  label.DestroyWindow();
}

// The timers are driven by sending WM_TIMER with the control's own timer id. SendMessage returns
// after the handler has run, so the test neither waits nor depends on real time.
TEST(TextCtrl, QuotaHighlightAndClockTicks) {
  SchemeColors scheme(
      {{"clrPriceText", RGB(1, 1, 1)}, {"clrPriceBull", RGB(250, 0, 0)}, {"clrPriceBearish", RGB(0, 250, 0)}});
  ParentWindow parent;
  CQuotaText price;
  MakeStatic(price, parent, "", 0, CRect(10, 10, 100, 30), 52);
  price.SetHighlightText("395.20", CQuotaText::kBull);
  EXPECT_EQ(TextOf(price.m_hWnd), "395.20");
  EXPECT_EQ(price.GetTextColor(), RGB(250, 0, 0));
  price.SendMessage(WM_TIMER, CQuotaText::kHighlightTimer);  // the second is over
  EXPECT_EQ(price.GetTextColor(), RGB(1, 1, 1));
  price.DestroyWindow();

  CAutoTimeText clock;
  MakeStatic(clock, parent, "", 0, CRect(10, 40, 100, 60), 53);
  SYSTEMTIME oneSecond{};
  // Year, month and day are filled in because a SYSTEMTIME with month or day 0 is not a valid
  // date; the time of day is 00:00:01.
  oneSecond.wYear = 2024, oneSecond.wMonth = 3, oneSecond.wDay = 4, oneSecond.wSecond = 1;
  clock.Time().SetSystemTime(oneSecond);
  // Counting down, one tick takes 00:00:01 to 00:00:00.
  clock.SetCountUp(false);
  clock.SendMessage(WM_TIMER, CAutoTimeText::kTickTimer);
  EXPECT_EQ(TextOf(clock.m_hWnd), "00:00:00");
  clock.SetCountUp(true);
  // Added to midnight this gives 09:05:02, and the tick upwards makes it 09:05:03.
  clock.Time().AddSeconds(9 * 3600 + 5 * 60 + 2);
  clock.SendMessage(WM_TIMER, CAutoTimeText::kTickTimer);
  EXPECT_EQ(TextOf(clock.m_hWnd), "09:05:03");
  clock.DestroyWindow();
}

// Width and percentage are measured from the lower bound, not from zero. For 50..150 at 100, 50 of
// 100 units are done, so 100 of 200 pixels and 50 percent; for -100..100 at 0 it is 100 of 200
// units, again half. With equal bounds the divisor would be 0, and both results must be 0.
TEST(Progress, FilledPartOfTheRangeWithAGuard) {
  struct Case {
    int lower, upper, position, width, filled, percent;
  } cases[] = {
      {0, 100, 100, 200, 200, 100}, {0, 100, 0, 200, 0, 0},
      {0, 100, 25, 200, 50, 25},    {50, 150, 100, 200, 100, 50},  // the lower bound counts
      {100, 100, 100, 200, 0, 0},                                  // an empty range fills nothing
      {-100, 100, 0, 200, 100, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressFilledWidth(c.lower, c.upper, c.position, c.width), c.filled) << c.lower << ".." << c.upper;
    EXPECT_EQ(ProgressPercent(c.lower, c.upper, c.position), c.percent) << c.lower << ".." << c.upper;
  }
}

TEST(Progress, GradientBandsAndBackground) {
  ParentWindow parent;
  CGradientProgressCtrl bar;
  ASSERT_TRUE(bar.SubclassWindow(::CreateWindowEx(0, "msctls_progress32", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20,
                                                  parent.m_hWnd, HMENU(54), nullptr, nullptr)));
  bar.SetStartColor(RGB(0, 0, 0));
  bar.SetEndColor(RGB(200, 0, 0));
  bar.SetBkColor(RGB(255, 255, 255));
  // The position is expected at the new lower bound at once, before any SetPos.
  bar.SetRange(50, 150);
  EXPECT_EQ(bar.GetPosition(), 50);
  // 100 is the middle of 50..150, so the left half of the client area is filled.
  bar.SetPos(100);
  bar.Invalidate();
  // Red is the low byte of a COLORREF, so comparing the whole value with RGB(2, 0, 0) admits a red
  // of 0 to 2 and no green or blue at all.
  EXPECT_LE(ClientPixelAt(bar.m_hWnd, 0, 5), RGB(2, 0, 0));  // the first steps are narrower than a pixel
  // The half is taken from the client rectangle, since a border would make it narrower than the
  // 200 pixels asked for.
  RECT inside;
  bar.GetClientRect(&inside);
  const int half = inside.right / 2;
  // The gradient runs over the whole width, not over the filled part: half way from 0 to 200 red
  // is about 100. If it were squeezed into the filled half, this last filled column would be close
  // to 200.
  EXPECT_GT(GetRValue(ClientPixelAt(bar.m_hWnd, half - 1, 5)), 80);  // half way through the gradient
  EXPECT_LT(GetRValue(ClientPixelAt(bar.m_hWnd, half - 1, 5)), 110);
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, half, 5), RGB(255, 255, 255));
  // Equal colours: one band; the full range fills the whole width.
  bar.SetEndColor(RGB(0, 0, 0));
  bar.SetPos(150);
  bar.Invalidate();
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, 0, 5), RGB(0, 0, 0));
  RECT client;
  bar.GetClientRect(&client);
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, client.right - 1, client.bottom - 1), RGB(0, 0, 0));
  bar.SetPos(200);  // outside the range: the background only
  bar.Invalidate();
  // White in the first column shows that 200 is not clamped to 150, which would have left the bar
  // full and black.
  EXPECT_EQ(ClientPixelAt(bar.m_hWnd, 0, 5), RGB(255, 255, 255));
  bar.DestroyWindow();
}

// The height of 21 is odd on purpose. Each arrow gets 10 rows, 0 to 9 and 11 to 20, and row 10
// between them belongs to neither because the bottom of a RECT is exclusive.
TEST(SpinButton, HalvesAndPressedArrow) {
  ParentWindow parent;
  CBaseSpinButtonCtrl spin;
  ASSERT_TRUE(spin.SubclassWindow(::CreateWindowEx(0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE, 10, 10, 16, 21,
                                                   parent.m_hWnd, HMENU(55), nullptr, nullptr)));
  spin.SetBkColor(RGB(1, 2, 3));
  spin.SetButtonColor(RGB(0, 0, 200));
  RECT first, second;
  spin.GetButtonRects(first, second);
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(first.bottom, 10);
  EXPECT_EQ(second.top, 11);
  EXPECT_EQ(second.bottom, 21);
  spin.Invalidate();
  EXPECT_EQ(PixelAt(spin.m_hWnd, 0, 10), RGB(1, 2, 3));  // the middle row
  EXPECT_EQ(PixelAt(spin.m_hWnd, 0, 0), RGB(0, 0, 200));
  RECT r;
  // Mouse input is in screen coordinates, hence the offset from the window rectangle. Row 16 lies
  // in the second button's rows, so the pressed index is 1.
  spin.GetWindowRect(&r);
  platform::test::MouseDown(r.left + 8, r.top + 16);
  platform::test::Pump();
  EXPECT_EQ(spin.GetPressedButton(), 1);
  platform::test::MouseUp(r.left + 8, r.top + 16);
  platform::test::Pump();
  EXPECT_EQ(spin.GetPressedButton(), CBaseSpinButtonCtrl::kNoButton);
  spin.DestroyWindow();
}

TEST(GroupBox, TwoFramesCaptionAndTheListsChoice) {
  SchemeColors scheme({{"clrGroupBoxLine1", RGB(90, 0, 0)},
                       {"clrGroupBoxLine2", RGB(0, 90, 0)},
                       {"clrbk", RGB(0, 0, 90)},
                       {"clrText", RGB(255, 255, 255)}});
  ParentWindow parent;
  // The three buttons stand below one another without overlapping, so each one's pixels are its
  // own.
  auto button = [&](const char* text, DWORD type, int y) {
    return ::CreateWindowEx(0, "Button", text, WS_CHILD | WS_VISIBLE | type, 10, y, 180, 60, parent.m_hWnd, nullptr,
                            nullptr, nullptr);
  };
  HWND box = button("", BS_GROUPBOX, 10);
  HWND push = button("确定", BS_PUSHBUTTON, 80);
  HWND bound = button("已绑定", BS_GROUPBOX, 150);
  CWnd member;
  // This handle now has a permanent CWnd, and a window can have only one, so the list has to pass
  // it over.
  member.SubclassWindow(bound);  // a permanent object of its own
  CGroupBoxList list;
  list.SkinGroupBoxes(parent.m_hWnd);
  // Of the three buttons one qualifies: the push button is no group box and the third is already
  // bound.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_NE(dynamic_cast<CGroupBox*>(CWnd::FromHandlePermanent(box)), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(push), nullptr);
  ::InvalidateRect(box, nullptr, TRUE);
  // The two frames lie one pixel apart, so at the top edge row 6 shows the first line colour and
  // row 7 the second.
  EXPECT_EQ(PixelAt(box, 50, 6), RGB(90, 0, 0));
  EXPECT_EQ(PixelAt(box, 50, 7), RGB(0, 90, 0));
  scheme.Set("clrGroupBoxLine1", RGB(0, 0, 0));
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  // The test does not invalidate the box here, so the new colour appears only if the scheme change
  // itself leads to a repaint.
  EXPECT_EQ(PixelAt(box, 50, 6), RGB(0, 0, 0));
  // A caption blanks the lines behind it in the caption background.
  ::SetWindowText(box, "方向");
  ::InvalidateRect(box, nullptr, TRUE);
  // Row 6 carried the black line before the caption was set; at x = 7 it now shows clrbk.
  EXPECT_EQ(PixelAt(box, 7, 6), RGB(0, 0, 90));
  list.ReleaseGroupBoxes();
  EXPECT_EQ(CWnd::FromHandlePermanent(box), nullptr);
  // The test attached this object itself, so it also detaches it; releasing the list's boxes does
  // not cover it.
  member.UnsubclassWindow();
}

TEST(TipsWindow, RowsPlainLinesHeightAndScrolling) {
  ParentWindow parent;
  std::string colon;
  const std::string both = "品种:黄金：延期\r\n说明";
  // Positions count bytes, not characters: the two characters before the colon take two GBK bytes
  // each, which gives 4. The colon found is handed back as well, because the full-width one is two
  // bytes long and the ASCII one is one.
  EXPECT_EQ(CAutoWrapTipsWnd::FindColon(both, 0, colon), 4);  // the earlier colon splits
  EXPECT_EQ(colon, ":");
  EXPECT_EQ(CAutoWrapTipsWnd::FindColon(both, both.find("说明"), colon), -1);  // beyond the line
  const std::string wide = "账户：123";
  EXPECT_EQ(CAutoWrapTipsWnd::FindColon(wide, 0, colon), 4);
  EXPECT_EQ(colon, "：");

  CAutoWrapTipsWnd tips;
  // The first line has a colon and becomes a label with a value; the second has none and is a
  // plain line.
  tips.SetTipText("委托价格：395.20\r\n请确认是否下单");
  ASSERT_TRUE(tips.Create(&parent, CRect(0, 0, 300, 200)));
  EXPECT_EQ(tips.GetLabelWidth(), CAutoWrapTipsWnd::kMinLabelWidth);
  // The text has two lines, so half the content height stands for one row.
  const int oneRow = tips.GetContentHeight() / 2;
  EXPECT_GT(oneRow, 0);
  EXPECT_FALSE(tips.HasScrollBar());
  // The margin right of the text is 40 without a scroll bar and 70 with one, as checked further
  // down, so the bar accounts for 30.
  EXPECT_EQ(tips.GetTipRect().right, tips.GetTextRect().right + 40);

  tips.SetTipText("一行");
  // The window exists by now, so the test lays it out again after each new text before reading
  // rectangles or heights.
  tips.Layout(nullptr);
  EXPECT_GE(tips.GetTextRect().bottom - tips.GetTextRect().top, CAutoWrapTipsWnd::kMinTextHeight);

  // An empty value keeps one line's height.
  tips.SetTipText("备注：");
  tips.Layout(nullptr);
  EXPECT_GT(tips.GetContentHeight(), 0);

  std::string tall;
  // Sixty rows are meant to exceed kMaxTextHeight: the visible text area stops at that limit and
  // the rest is reached by scrolling.
  for (int i = 0; i < 60; ++i) tall += "第" + std::to_string(i) + "行：内容\r\n";
  tips.SetTipText(tall.c_str());
  tips.Layout(CRect(0, 0, 300, 200));
  EXPECT_TRUE(tips.HasScrollBar());
  EXPECT_EQ(tips.GetTextRect().bottom - tips.GetTextRect().top, CAutoWrapTipsWnd::kMaxTextHeight);
  EXPECT_EQ(tips.GetTipRect().right, tips.GetTextRect().right + 70);
  tips.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(tips.GetScrollPosition(), 100);
  tips.SendMessage(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(tips.GetScrollPosition(), 80);
  tips.SendMessage(WM_VSCROLL, SB_TOP);
  // One line up from the top must stay at 0 and not become -20.
  tips.SendMessage(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(tips.GetScrollPosition(), 0);
  tips.SendMessage(WM_VSCROLL, SB_BOTTOM);
  // The largest position leaves the last row at the bottom edge of the visible area, not scrolled
  // past it.
  EXPECT_EQ(tips.GetScrollPosition(), tips.GetContentHeight() - CAutoWrapTipsWnd::kMaxTextHeight);
  tips.DestroyWindow();
}
