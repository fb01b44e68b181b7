// The folder chooser and the print preview's margin edit on a private X
// server, driven by the X pointer and keyboard: a folder clicked in the
// real file system's tree and OK clicked give its full path; margins typed
// into the preview's bar take effect at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mfc/ui/print.h"
#include "platform/controls_test.h"
#include "platform/paths.h"
#include "platform/present.h"
#include "quotation/controls/dialogs/Bars.h"
#include "quotation/controls/dialogs/PathDialog.h"
#include "quotation/controls/gallery/Gallery.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
class X11Dialogs : public xtest::ServerSuite {};

HTREEITEM FindItem(HWND tree, HTREEITEM parent, const char* text) {
  for (auto item = HTREEITEM(::SendMessage(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, LPARAM(parent)));
       item; item = HTREEITEM(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item))))
    if (platform::test::TreeItemText(tree, item) == text) return item;
  return nullptr;
}

std::string Text(HWND w) {
  char buf[520] = "";
  ::GetWindowText(w, buf, sizeof buf);
  return buf;
}

TEST_F(X11Dialogs, AFolderClickedInTheChooserAndOkGiveItsFullPath) {
  ProgramFolder folder;
  char tmpl[] = "/tmp/qv-home-XXXXXX";
  const std::string home = ::mkdtemp(tmpl);
  for (const char* d : {"b", "A/inner"}) std::filesystem::create_directories(home + "/" + d);
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.c_str(), 1);
  const std::string wanted = platform::WindowsPath(home + "/A");

  // Each idle moment of the dialog's loop takes the next step; the X input
  // of a step is read by the loop before the next one.
  int step = 0;
  std::string shown;
  platform::test::SetModalHandler([&](HWND modal) {
    HWND tree = ::GetDlgItem(modal, IDC_PATH_TREE), edit = ::GetDlgItem(modal, IDC_PATH_EDIT);
    if (step == 0) {
      HTREEITEM mine = FindItem(tree, nullptr, "主文件夹");
      HTREEITEM a = mine ? FindItem(tree, mine, "A") : nullptr;
      if (!a) return;
      RECT r{};
      *reinterpret_cast<HTREEITEM*>(&r) = a;
      if (!::SendMessage(tree, TVM_GETITEMRECT, TRUE, LPARAM(&r))) return;
      POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ::ClientToScreen(tree, &at);
      server->Click(at.x, at.y);
      step = 1;
    } else if (step == 1) {
      if (Text(edit) != wanted) return;
      shown = Text(edit);
      RECT ok;
      ::GetWindowRect(::GetDlgItem(modal, IDOK), &ok);
      server->Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
      step = 2;
    }
  });
  CString result;
  CPathDialog dialog(nullptr, &result);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  platform::test::SetModalHandler({});
  EXPECT_EQ(step, 2);
  EXPECT_EQ(shown, wanted) << "the edit showed the clicked folder";
  EXPECT_EQ(std::string(result), wanted);
  ::setenv("HOME", oldHome.c_str(), 1);
  std::filesystem::remove_all(home);
}

TEST_F(X11Dialogs, MarginsTypedIntoThePreviewBarTakeEffectAtOnce) {
  GetPrintOffset()[0] = 4;
  GetPrintOffset()[1] = 6;
  CFrameWnd* frame = CreatePreviewPage();  // the gallery's preview page
  ASSERT_NE(frame, nullptr);
  auto* pv = dynamic_cast<CQelNewsPreView*>(frame->GetActiveView());
  ASSERT_TRUE(pv && pv->m_pToolBar);
  CString shown;
  pv->m_pToolBar->GetDlgItemText(26102, shown);
  EXPECT_EQ(shown, "4") << "the bar starts with the margins in use";
  frame->UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(frame->m_hWnd));
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(window); }, [] { Pump(); }));

  struct Case {
    UINT id;
    std::vector<unsigned long> keys;
    int index, margin;
  } cases[] = {
      {26102, {XK_1, XK_5}, 0, 15},
      {26102, {XK_a, XK_b}, 0, 0},  // letters read as 0
      {26103, {XK_9}, 1, 9},
  };
  for (const Case& c : cases) {
    CRect edit;
    pv->m_pToolBar->GetDlgItem(c.id)->GetWindowRect(&edit);
    server->Click(edit.CenterPoint().x, edit.CenterPoint().y);
    ASSERT_TRUE(
        xtest::WaitFor([&] { return ::GetFocus() == pv->m_pToolBar->GetDlgItem(c.id)->m_hWnd; }, [] { Pump(); }));
    // empty the edit, then type
    server->Key(XK_End);
    for (int i = 0; i < 4; i++) server->Key(XK_BackSpace);
    for (unsigned long k : c.keys) server->Key(k);
    const int margin = c.margin;
    EXPECT_TRUE(xtest::WaitFor(
        [&] {
          CString text;
          pv->m_pToolBar->GetDlgItemText(c.id, text);
          return text.GetLength() == int(c.keys.size()) && GetPrintOffset()[c.index] == margin;
        },
        [] { Pump(); }))
        << c.id << " " << GetPrintOffset()[c.index];
  }
  frame->DestroyWindow();
  Pump();
  delete frame;  // the print window leaves its deletion to its owner
}
}  // namespace
