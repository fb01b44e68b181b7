// The pledge and lending windows on a private X server: made by the
// installed makers as free pop-ups, each appears as an X window of its own,
// and a click through the X server on "新增" opens an entry (the form and
// the detail buttons enabled, the list locked).
#include <gtest/gtest.h>

#include <memory>

#include "client/foundation/AppContext.h"
#include "client/pledge/ImpawnDlg.h"
#include "client/pledge/LendDlg.h"
#include "client/pledge/PledgeInstall.h"
#include "client/pledge/PledgeResource.h"
#include "client/shell/ServiceWindows.h"
#include "platform/present.h"
#include "platform/user_test.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

namespace {

class pledge_X11 : public xtest::ServerSuite {};

TEST_F(pledge_X11, ThePledgeWindowIsAPopupOnTheScreenAndTakesClicks) {
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  CAppContext::Instance().SetMainWnd(&host);
  InstallClientPledge();
  CWnd* made = InstalledServiceWindow(kImpawnCommand)(&host);
  UninstallClientPledge();
  ASSERT_NE(made, nullptr);
  std::unique_ptr<CWnd> window(made);
  auto* impawn = dynamic_cast<CImpawnDlg*>(made);
  ASSERT_NE(impawn, nullptr);
  EXPECT_EQ(::GetParent(impawn->m_hWnd), nullptr);
  impawn->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  impawn->ShowWindow(SW_SHOW);
  impawn->UpdateWindow();
  const Window x = PresentSurfaceXWindow(PresentFindSurface(impawn->m_hWnd));
  ASSERT_NE(x, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(x); }, [] { platform::test::Pump(); }));

  HWND add = ::GetDlgItem(impawn->m_hWnd, IDC_IMPAWN_NEW);
  RECT box;
  ::GetWindowRect(add, &box);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(impawn->m_hWnd, IDC_IMPAWN_ADD_DETAIL)));
  EXPECT_TRUE(xtest::WaitFor([&] { return impawn->GetMode() == CImpawnDlg::kNew; },
                             [&] {
                               server->Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
                               platform::test::PumpFor(50);
                             }));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(impawn->m_hWnd, IDC_IMPAWN_ADD_DETAIL)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(impawn->m_hWnd, IDC_IMPAWN_CONTACT_NO)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(impawn->m_hWnd, IDC_IMPAWN_FLOW_LIST)));
  impawn->DestroyWindow();
  CAppContext::Instance().SetMainWnd(nullptr);
  host.DestroyWindow();
}

TEST_F(pledge_X11, TheLendingWindowIsAPopupOnTheScreenAndTakesClicks) {
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  CAppContext::Instance().SetMainWnd(&host);
  InstallClientPledge();
  CWnd* made = InstalledServiceWindow(kLendCommand)(&host);
  UninstallClientPledge();
  ASSERT_NE(made, nullptr);
  std::unique_ptr<CWnd> window(made);
  auto* lend = dynamic_cast<CLendDlg*>(made);
  ASSERT_NE(lend, nullptr);
  lend->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  lend->ShowWindow(SW_SHOW);
  lend->UpdateWindow();
  const Window x = PresentSurfaceXWindow(PresentFindSurface(lend->m_hWnd));
  ASSERT_NE(x, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(x); }, [] { platform::test::Pump(); }));
  RECT box;
  ::GetWindowRect(::GetDlgItem(lend->m_hWnd, IDC_LEND_NEW), &box);
  // A click that arrives before the new window takes input is lost; the
  // button is clicked again until it has been taken (a second "new" only
  // starts the same entry again).
  EXPECT_TRUE(xtest::WaitFor([&] { return lend->GetMode() == CLendDlg::kNew; },
                             [&] {
                               server->Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
                               platform::test::PumpFor(50);
                             }));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(lend->m_hWnd, IDC_LEND_ADD_DETAIL)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(lend->m_hWnd, IDC_LEND_FLOW_LIST)));
  lend->DestroyWindow();
  CAppContext::Instance().SetMainWnd(nullptr);
  host.DestroyWindow();
}

}  // namespace
