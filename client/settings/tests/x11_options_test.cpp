// The options dialog on a private X server: made by the installed maker as
// a free pop-up, it appears as an X window of its own painted in the
// scheme's background, and a click through the X server on the system
// page's fund box changes the page (Apply enabled).
#include <gtest/gtest.h>

#include <memory>

#include "client/foundation/ColorFontMgr.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/settings/SettingsInstall.h"
#include "client/settings/SettingsResource.h"
#include "client/shell/SettingsWindows.h"
#include "platform/present.h"
#include "platform/user_test.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

using namespace settingstest;

namespace {

class options_X11 : public xtest::ServerSuite {};

TEST_F(options_X11, OptionsDialogIsAPopupOnTheScreenAndTakesClicks) {
  ProgramFolder folder;
  SeenLog log;
  HostWindow host(log);
  InstallClientSettings();
  CWnd* made = InstalledSettingsWindows().makeOptions(&host);
  UninstallSettingsWindows();
  ASSERT_NE(made, nullptr);
  std::unique_ptr<CWnd> window(made);
  auto* options = dynamic_cast<COptionSettingDlg*>(made);
  ASSERT_NE(options, nullptr);
  options->SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  options->ShowWindow(SW_SHOW);
  options->UpdateWindow();
  const Window x = PresentSurfaceXWindow(PresentFindSurface(options->m_hWnd));
  ASSERT_NE(x, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(x); }, [] { platform::test::Pump(); }));

  HWND page = options->GetCurrentPage()->GetSafeHwnd();
  RECT frame, pageRect;
  options->GetWindowRect(&frame);
  ::GetWindowRect(page, &pageRect);
  const COLORREF background = CColorMgr::Instance().GetColor("clrbk");
  EXPECT_TRUE(xtest::WaitFor(
      [&] { return server->Pixel(x, pageRect.right - frame.left - 6, pageRect.bottom - frame.top - 6) == background; },
      [] { platform::test::Pump(); }));

  // The click goes by screen position: the X window must stand where the
  // layer has put it.
  ASSERT_TRUE(xtest::WaitFor(
      [&] {
        RECT where;
        return server->Geometry(x, &where) && where.left == frame.left && where.top == frame.top;
      },
      [] { platform::test::Pump(); }));
  HWND apply = ::GetDlgItem(options->m_hWnd, IDC_OPTION_APPLY);
  ::EnableWindow(apply, FALSE);
  RECT box;
  ::GetWindowRect(::GetDlgItem(page, IDC_SYSTEM_FUND_INFO), &box);
  const bool before = IsChecked(page, IDC_SYSTEM_FUND_INFO);
  server->Click(box.left + 6, (box.top + box.bottom) / 2);
  EXPECT_TRUE(
      xtest::WaitFor([&] { return IsChecked(page, IDC_SYSTEM_FUND_INFO) != before; }, [] { platform::test::Pump(); }));
  EXPECT_TRUE(::IsWindowEnabled(apply));
  options->DestroyWindow();
}

}  // namespace
