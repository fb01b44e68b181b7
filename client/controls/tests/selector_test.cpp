// The side and open/close selectors driven by clicks and keys: what they
// tell their parent, the opposite side on request, the arrow keys, and the
// instrument kinds that show or hide the open/close choice.
#include <gtest/gtest.h>

#include "client/controls/Selectors.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// A parent that keeps the selectors' messages with their parameters.
class OrderPanel : public ParentWindow {
 public:
  // Holds the messages in order of arrival. The tests ASSERT the size before they read choices[0],
  // so a message that never came ends the test instead of indexing an empty vector.
  std::vector<std::pair<UINT, LPARAM>> choices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgBuySellChosen || message == kMsgOpenCloseChosen || message == kMsgTradeTypeChosen)
      choices.emplace_back(message, lParam);
    // Recorded messages go on to the base as well, so keeping them does not change how the panel
    // handles them.
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

// The control must be constructed before this runs, because its constructor registers the window
// class named here. A failed ASSERT returns from this helper only; the calling test carries on.
template <class T>
void Place(T& control, CWnd& parent, const char* className, UINT id, int y) {
  HWND h = ::CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, y, 180, 24, parent.m_hWnd,
                            HMENU(UINT_PTR(id)), AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(control.SubclassWindow(h));
}
}  // namespace

TEST(BuySellSelector, ClicksPostTheSideOppositeOnRequestArrowKeys) {
  OrderPanel panel;
  CMyBSCtrl side;  // registers "BSCtrl"
  Place(side, panel, "BSCtrl", 1032, 10);
  EXPECT_EQ(TextOf(side.m_buyButton.m_hWnd), "买入");
  EXPECT_EQ(TextOf(side.m_sellButton.m_hWnd), "卖出");
  RECT buy;
  side.m_buyButton.GetWindowRect(&buy);
  EXPECT_EQ(buy.right - buy.left, 60);  // a third of the control
  EXPECT_EQ(side.GetBS(), kSideNone);

  platform::test::Click(side.m_sellButton.m_hWnd);
  EXPECT_EQ(side.GetBS(), kSideSell);
  ASSERT_EQ(panel.choices.size(), 1u);
  // One click gives exactly one message, with the chosen side in lParam.
  EXPECT_EQ(panel.choices[0], std::make_pair(kMsgBuySellChosen, LPARAM(kSideSell)));

  // Code 1 asks for the opposite of buy: sell, with the focus on it.
  panel.SetFocus();
  // The same message id works in both directions: the panel receives it as a report of the side
  // chosen, while the control takes it as a request naming the side to oppose.
  side.SendMessage(kMsgBuySellChosen, 0, kSideBuy);
  EXPECT_EQ(side.GetBS(), kSideSell);
  EXPECT_EQ(::GetFocus(), side.m_sellButton.m_hWnd);
  // 7 is neither side, so the choice falls back to none; the sell left by the request before is
  // not kept.
  side.SendMessage(kMsgBuySellChosen, 0, 7);
  EXPECT_EQ(side.GetBS(), kSideNone);

  // The step before cleared the choice, so sell is set again to give Left a buy button to move to.
  side.SetBS(kSideSell);
  KeyTranslated(panel.m_hWnd, VK_LEFT);
  EXPECT_EQ(::GetFocus(), side.m_buyButton.m_hWnd);
  EXPECT_EQ(side.GetBS(), kSideSell);  // the arrow moves the focus, not the choice
  // Focus is on buy while sell is still chosen; Space makes the choice follow the focus.
  KeyTranslated(panel.m_hWnd, VK_SPACE);
  EXPECT_EQ(side.GetBS(), kSideBuy);
  KeyTranslated(panel.m_hWnd, VK_RIGHT);
  EXPECT_EQ(::GetFocus(), side.m_sellButton.m_hWnd);
  side.DestroyWindow();
}

TEST(OpenCloseSelector, ChoicesKeysAndInstrumentKinds) {
  OrderPanel panel;
  CMyKPCtrl kind;
  Place(kind, panel, "KPCtrl", 1550, 40);
  EXPECT_FALSE(kind.IsCloseTodayShown());
  // The flag and the button's real window state are both checked here; the cases further down look
  // at the flag alone.
  EXPECT_FALSE(kind.m_closeTodayButton.IsWindowVisible());
  EXPECT_EQ(kind.GetKP(), kKindNone);

  platform::test::Click(kind.m_closeButton.m_hWnd);
  EXPECT_EQ(kind.GetKP(), kKindClose);
  ASSERT_EQ(panel.choices.size(), 1u);
  EXPECT_EQ(panel.choices[0], std::make_pair(kMsgOpenCloseChosen, LPARAM(kKindClose)));

  // Right with the second button checked is consumed and moves nothing.
  kind.m_closeButton.SetFocus();
  KeyTranslated(panel.m_hWnd, VK_RIGHT);
  EXPECT_EQ(::GetFocus(), kind.m_closeButton.m_hWnd);
  EXPECT_EQ(kind.GetKP(), kKindClose);

  // The rows run in order on one control, so each starts from what the row before left. The last
  // expects hidden with close-today shown only because {2, 3} ended that way.
  struct Case {
    WPARAM market;
    LPARAM instrument;
    bool visible, closeToday;
  } cases[] = {
      {1, 1, true, false},
      {2, 1, true, true},
      {2, 3, false, true},
      {0, 1, false, true},  // market kind 0 changes nothing
  };
  for (const Case& c : cases) {
    // An open choice is set before each message, so a later none can only come from the message
    // itself.
    kind.SetKP(kKindOpen);
    // The answer is 1 for every row, also for market kind 0, which changes nothing.
    EXPECT_EQ(kind.SendMessage(kMsgInstrumentKindChanged, c.market, c.instrument), 1);
    EXPECT_EQ(kind.IsWindowVisible() != FALSE, c.visible) << c.market << "/" << c.instrument;
    EXPECT_EQ(kind.IsCloseTodayShown(), c.closeToday) << c.market << "/" << c.instrument;
    // The reset to none is checked for the first two rows only, those with a market kind other
    // than 0 and instrument 1.
    if (c.market != 0 && c.instrument == 1) {
      EXPECT_EQ(kind.GetKP(), kKindNone);
    }
  }
  // The rows end with the control hidden, so it is shown again before the remaining checks.
  kind.ShowWindow(SW_SHOW);
  kind.SetKP(kKindCloseToday);
  EXPECT_EQ(kind.GetKP(), kKindCloseToday);
  kind.EnableButtons(FALSE);
  EXPECT_FALSE(kind.m_openButton.IsWindowEnabled());
  kind.DestroyWindow();
}

TEST(TradeTypeSelector, LayoutClicksKeysAndSchemeChanges) {
  OrderPanel panel;
  CMyTradeTypeCtrl type;
  // Created without the helper because the width matters here: 146 / 3 is 48 with 2 left over, and
  // the last button takes the rest, 146 - 96 = 50.
  HWND h = ::CreateWindowEx(0, "TradeTypeCtrl", "", WS_CHILD | WS_VISIBLE, 10, 80, 146, 24, panel.m_hWnd, HMENU(1035),
                            AfxGetInstanceHandle(), nullptr);
  ASSERT_TRUE(type.SubclassWindow(h));
  struct Place {
    CButton* button;
    int x, width;
  } places[] = {{&type.m_deferredButton, 0, 48}, {&type.m_deliveryButton, 48, 48}, {&type.m_neutralButton, 96, 50}};
  for (const Place& p : places) {
    RECT r;
    p.button->GetWindowRect(&r);
    // Converted to the control's own coordinates, so the expected offsets do not depend on where
    // the panel or the control stands.
    type.ScreenToClient(&r);
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.right - r.left, p.width);
  }
  EXPECT_EQ(TextOf(type.m_neutralButton.m_hWnd), "中立仓");
  EXPECT_EQ(type.GetTradeType(), kTradeTypeNone);

  platform::test::Click(type.m_deliveryButton.m_hWnd);
  EXPECT_EQ(type.GetTradeType(), kTradeTypeDelivery);
  ASSERT_EQ(panel.choices.size(), 1u);
  EXPECT_EQ(panel.choices[0], std::make_pair(kMsgTradeTypeChosen, LPARAM(kTradeTypeDelivery)));
  // 5 is no known type; it clears the delivery choice instead of leaving it.
  type.SetTradeType(5);
  EXPECT_EQ(type.GetTradeType(), kTradeTypeNone);

  // Right with the third checked, or none, moves nothing but is consumed.
  type.SetTradeType(kTradeTypeNeutral);
  type.m_neutralButton.SetFocus();
  KeyTranslated(panel.m_hWnd, VK_RIGHT);
  EXPECT_EQ(::GetFocus(), type.m_neutralButton.m_hWnd);
  // From the third button Left moves the focus to the second, and the choice stays on the third.
  KeyTranslated(panel.m_hWnd, VK_LEFT);
  EXPECT_EQ(::GetFocus(), type.m_deliveryButton.m_hWnd);
  EXPECT_EQ(type.GetTradeType(), kTradeTypeNeutral);

  SchemeColors scheme({{"clrbk", RGB(1, 2, 3)}});
  // Sent to the group and not to the control, so this also shows that the control listens there.
  // The new colours must be in place first, since the control picks them up on this message.
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(type.GetBkColor(), RGB(1, 2, 3));
  type.DestroyWindow();
}
