// The key bound to the quoted prices' page in the real main window, logged
// in to the trading server on loopback: it brings the quoted prices to the
// front of their tab panel, not the quote-driven deals beside them, and
// only the quoted prices' tab shows it.
#include <gtest/gtest.h>

#include <map>

#include "client/controls/DragBaseDlg.h"
#include "client/controls/MyTabCtrl.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/shell/CorvaneDlg.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

class QuotedPagesKey : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::StartLoggedInClient(m_server, m_folder);
    if (HasFatalFailure()) return;
    m_saved = CHotKeyMgr::Instance().GetAll();
    CHotKeyMgr::Instance().Clear();
    CHotKeyMgr::Instance().SetDefaults();
    // The quoted prices have no key of their own until the user gives them
    // one: here the delivery quotes' F12.
    CHotKeyMgr::Instance().SetHotKey({CHotKeyMgr::MakeKey(VK_F12), "F12", 18}, CHotKeyMgr::MakeKey(VK_F12));
    // Keys pressed quicker than a person does count each.
    CHotKeyMgr::SetTickSource([]() -> DWORD { return ::GetTickCount() + (s_later += 1000); });
  }
  void TearDown() override {
    CHotKeyMgr::SetTickSource(nullptr);
    CHotKeyMgr::Instance().Clear();
    for (const auto& entry : m_saved) CHotKeyMgr::Instance().SetHotKey(entry.second, 0);
    platform::test::SetModalHandler({});
    CAppContext::Instance().SetStartMode(1);
  }
  static DWORD s_later;
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  std::map<int, HotKeyEntry> m_saved;
};
DWORD QuotedPagesKey::s_later = 0;

TEST_F(QuotedPagesKey, BringsTheQuotedPricesForwardAndNotTheDeals) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.SetFocus();
    CWnd* prices = main.GetPanelWindow(kPageQuotedPrices);
    CWnd* deals = main.GetPanelWindow(kPageQuoteDeals);
    ASSERT_NE(prices, nullptr);
    ASSERT_NE(deals, nullptr);
    auto* tabs = dynamic_cast<CMyTabCtrl*>(prices->GetParent());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(deals->GetParent(), tabs) << "the layout keeps both in one panel";
    auto title = [&](CWnd* page) { return std::string(tabs->GetTabText(tabs->IndexOfWindow(page)).GetString()); };
    // As the window lays its pages out and after a change of the keys.
    for (bool changed : {false, true}) {
      SCOPED_TRACE(changed);
      if (changed) CMsgNotifyMgr::Instance().Notify(CHotKeyMgr::kNotifyGroup, kMsgShortcutsChanged, 0, 0);
      EXPECT_NE(title(prices).find("报价行情(F12)"), std::string::npos) << title(prices);
      EXPECT_NE(title(deals).find("报价成交行情"), std::string::npos) << title(deals);
      EXPECT_EQ(title(deals).find("F12"), std::string::npos) << "the key does not bring the deals: " << title(deals);
    }
    // From each page of the panel, the deals among them, the key turns it to
    // the quoted prices.
    for (UINT from : {UINT(VK_F1), UINT(VK_F3)}) {
      SCOPED_TRACE(from - VK_F1 + 1);
      platform::test::Key(from);
      platform::test::Pump();
      ASSERT_NE(tabs->GetSelectedPage(), prices);
      platform::test::Key(VK_F12);
      platform::test::Pump();
      EXPECT_EQ(tabs->GetSelectedPage(), prices) << "in front: " << title(tabs->GetSelectedPage());
    }
    // The deals dragged into the panel of the order flows: the key leaves
    // that panel as it stood.
    CWnd* flows = main.GetPanelWindow(kPageEntryFlow);
    ASSERT_NE(flows, nullptr);
    auto* below = dynamic_cast<CMyTabCtrl*>(flows->GetParent());
    ASSERT_NE(below, nullptr);
    ASSERT_NE(below, tabs);
    const CString dealsTitle = tabs->GetTabText(tabs->IndexOfWindow(deals));
    tabs->RemoveTabOfWindow(deals);
    deals->SetParent(below);
    below->AddTab(deals->m_hWnd, dealsTitle);
    below->ActivateTab(flows);
    platform::test::Key(VK_F1);
    platform::test::Key(VK_F12);
    platform::test::Pump();
    EXPECT_EQ(tabs->GetSelectedPage(), prices);
    EXPECT_EQ(below->GetSelectedPage(), flows) << "the deals came forward";
  }));
}

}  // namespace
