// The settings sheet in real windows on a private X server, driven by the
// X pointer: the advanced page chosen in the tree, a screenshot of it, and
// the sheet cancelled with its button.
#include <gtest/gtest.h>

#include "platform/present.h"
#include "platform/user_test.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/SiteNames.h"
#include "quotecomm/tests/support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

namespace qc = quotecomm;

namespace {

class X11Settings : public xtest::ServerSuite {};

HTREEITEM Item(HWND tree, int index) {
  auto item = HTREEITEM(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (int i = 0; item && i < index; ++i)
    item = HTREEITEM(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
  return item;
}

POINT Centre(HWND window, const RECT& client) {
  POINT at{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ::ClientToScreen(window, &at);
  return at;
}

TEST_F(X11Settings, TheTreeChoosesTheAdvancedPageAndTheSheetIsCancelledByItsButton) {
  quotetest::Profile profile;
  siteconfig::ConnectInfo site{};
  qc::CopyField(site.name, sizeof site.name, "行情-上海");
  qc::CopyField(site.address, sizeof site.address, "127.0.0.1");
  site.port = 7000;
  ASSERT_TRUE(qc::WriteSite(site));
  std::string png = profile.Folder().File("settings.png");
  int step = 0;
  bool advancedShown = false, saved = false;
  platform::test::SetModalHandler([&](HWND modal) {
    auto* sheet = dynamic_cast<qc::CTreePropSheet*>(CWnd::FromHandle(modal));
    if (!sheet || !sheet->Tree()) return;
    if (step == 0) {
      RECT r{};
      *reinterpret_cast<HTREEITEM*>(&r) = Item(sheet->Tree(), 1);
      if (!::SendMessage(sheet->Tree(), TVM_GETITEMRECT, TRUE, LPARAM(&r))) return;
      POINT at = Centre(sheet->Tree(), r);
      server->Click(at.x, at.y);
      step = 1;
    } else if (step == 1) {
      HWND browser = platform::test::FindControl(modal, IDC_USE_BROWSER);
      if (!browser || !::IsWindowVisible(browser)) return;
      advancedShown = true;
      saved = server->SaveScreenPNG(png);
      RECT r;
      ::GetClientRect(::GetDlgItem(modal, IDCANCEL), &r);
      POINT at = Centre(::GetDlgItem(modal, IDCANCEL), r);
      server->Click(at.x, at.y);
      step = 2;
    }
  });
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 2, 0), 0);
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(advancedShown);
  EXPECT_TRUE(saved);
  EXPECT_GT(testsupport::ReadFile(png).size(), 1000u);
}

}  // namespace
