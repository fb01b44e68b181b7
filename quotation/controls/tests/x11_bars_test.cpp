// The gallery's bars page on a private X server, driven by the X pointer and
// keyboard: the right panel's width and its closing and opening on the
// screen, a drag of the status panel's edge that stops at its minimum, the
// palette opened from the settings list near the bottom of the screen and a
// colour chosen in it, keys typed on the view title reaching the page view,
// the data box collapsed from its corner, and the customizable toolbar's
// customize dialog, whose label box chosen by the keyboard takes the labels
// off the bar while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/base/tests/temp_folder.h"
#include "platform/present.h"
#include "quotation/controls/bars/CustomizeDialog.h"
#include "quotation/controls/bars/ToolBarEx.h"
#include "quotation/controls/gallery/Gallery.h"
#include "quotation/controls/palette/ColorPalette.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
class X11Bars : public xtest::ServerSuite {};

// The program's loop: each message walks the windows' pre-translation first.
void PumpTranslating() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

struct Page {
  ProgramFolder folder;
  CWinApp app{"qv-gallery-bars-test"};
  CGalleryBarsFrame* frame = new CGalleryBarsFrame;
  Window window = 0;
  CRect outer;
  explicit Page(int top = 40, int height = 540) {
    EXPECT_TRUE(frame->CreateFrame(CRect(40, top, 840, top + height)));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    window = PresentSurfaceXWindow(PresentFindSurface(frame->m_hWnd));
    frame->GetWindowRect(&outer);
  }
  ~Page() {
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    Pump();
  }
  // The pointer goes by screen position: true once the X window is shown
  // where the layer has put it.
  bool Placed(xtest::Server* server) {
    return xtest::WaitFor(
        [&] {
          RECT where;
          return window && server->Viewable(window) && server->Geometry(window, &where) && where.left == outer.left &&
                 where.top == outer.top;
        },
        [] { Pump(); });
  }
  COLORREF Screen(xtest::Server* server, CPoint at) {
    return server->Pixel(window, at.x - outer.left, at.y - outer.top);
  }
  CPoint Client(CWnd* wnd, int x, int y) {
    CPoint p(x, y);
    wnd->ClientToScreen(&p);
    return p;
  }
};

TEST_F(X11Bars, TheRightPanelShows226WideAndClosesAndOpensOnTheScreen) {
  Page p;
  ASSERT_NE(p.window, 0u);
  CRect bar;
  p.frame->right->GetWindowRect(&bar);
  EXPECT_EQ(bar.Width(), 226);
  // the panel's inner edge line in its first column, below the list
  CRect list;
  p.frame->settings->GetWindowRect(&list);
  const CPoint edge(bar.left, bar.top + 100);
  auto shows = [&](COLORREF c) { return xtest::WaitFor([&] { return p.Screen(server, edge) == c; }, [] { Pump(); }); };
  EXPECT_TRUE(shows(p.frame->EdgeLine()));
  p.frame->right->OnBarCommand(BarClose);
  EXPECT_TRUE(shows(RGB(0, 0, 0))) << "the page view takes the room";
  p.frame->right->OnBarCommand(BarOpen);
  EXPECT_TRUE(shows(p.frame->EdgeLine()));
  p.frame->right->GetWindowRect(&bar);
  EXPECT_EQ(bar.Width(), 226);
}

// The tool button column (30 wide at the left) and the page tab strip (20
// high at the bottom) as the bar factory makes them: a click on the column's
// first button reaches the main window as its command, the toggle command
// hides the column and gives its room to the page view, and the pointer
// picks a tab of the strip.
TEST_F(X11Bars, TheToolColumnAndThePageTabStripSitAtTheirEdgesAndTakeThePointer) {
  Page p;
  ASSERT_TRUE(p.Placed(server));
  ASSERT_TRUE(p.frame->tools && p.frame->pages && p.frame->pageTabs);
  EXPECT_EQ(FindDockBar(p.frame, BarKindMain), p.frame->tools);
  EXPECT_EQ(FindDockBar(p.frame, BarKindPage), p.frame->pages);
  CRect client, tools, pages, view;
  p.frame->GetClientRect(&client);
  p.frame->ClientToScreen(&client);
  p.frame->tools->GetWindowRect(&tools);
  p.frame->pages->GetWindowRect(&pages);
  p.frame->page.GetWindowRect(&view);
  EXPECT_EQ(tools.left, client.left);
  EXPECT_EQ(tools.Width(), 30);
  EXPECT_EQ(pages.Height(), 20);
  EXPECT_EQ(view.left, tools.right) << "the page view starts right of the column";
  EXPECT_LE(view.bottom, pages.top);

  // the first button's red on the screen, then a click on it
  auto* column = static_cast<CDlgToolBarMain*>(p.frame->tools);
  CRect button;
  column->m_toolBar.GetItemRect(0, &button);
  column->m_toolBar.ClientToScreen(&button);
  const CPoint centre = button.CenterPoint();
  EXPECT_TRUE(xtest::WaitFor([&] { return p.Screen(server, centre) == RGB(200, 40, 40); }, [] { Pump(); }));
  server->Click(centre.x, centre.y);
  EXPECT_TRUE(xtest::WaitFor(
      [&] { return std::find(p.frame->commands.begin(), p.frame->commands.end(), 29889u) != p.frame->commands.end(); },
      [] { Pump(); }));

  // every button in the column, each on a row of its own below the one before
  const int count = column->m_toolBar.GetButtonCount();
  EXPECT_EQ(count, 11);
  CRect previous = button;
  for (int i = 1; i < count; ++i) {
    CRect next;
    column->m_toolBar.GetItemRect(i, &next);
    column->m_toolBar.ClientToScreen(&next);
    EXPECT_GE(next.top, previous.bottom) << "button " << i;
    EXPECT_EQ(next.left, button.left) << "button " << i;
    EXPECT_TRUE(tools.PtInRect(next.CenterPoint())) << "button " << i;
    previous = next;
  }
  EXPECT_LE(previous.bottom, tools.bottom) << "the last button is inside the column";
  const CPoint last = previous.CenterPoint();
  server->Click(last.x, last.y);
  EXPECT_TRUE(xtest::WaitFor(
      [&] { return std::find(p.frame->commands.begin(), p.frame->commands.end(), 30017u) != p.frame->commands.end(); },
      [] { Pump(); }));

  // the toggle hides the column; the page view's black (below its title) takes its place
  p.frame->right->OnBarCommand(BarToggleMain);
  EXPECT_FALSE(p.frame->tools->IsShown());
  p.frame->page.GetWindowRect(&view);
  EXPECT_EQ(view.left, client.left);
  const CPoint below(centre.x, tools.top + 200);
  EXPECT_TRUE(xtest::WaitFor([&] { return p.Screen(server, below) == RGB(0, 0, 0); }, [] { Pump(); }));
  p.frame->right->OnBarCommand(BarToggleMain);
  EXPECT_TRUE(p.frame->tools->IsShown());
  EXPECT_TRUE(xtest::WaitFor([&] { return p.Screen(server, centre) == RGB(200, 40, 40); }, [] { Pump(); }));

  // the strip's second tab under the pointer
  CRect tab;
  ASSERT_TRUE(p.frame->pageTabs->GetItemRect(1, &tab));
  p.frame->pageTabs->ClientToScreen(&tab);
  EXPECT_EQ(p.frame->pageTabs->GetCurSel(), 0);
  server->Click(tab.CenterPoint().x, tab.CenterPoint().y);
  EXPECT_TRUE(xtest::WaitFor([&] { return p.frame->pageTabs->GetCurSel() == 1; }, [] { Pump(); }));
}

TEST_F(X11Bars, ThePointerDragsTheStatusPanelDownToItsMinimumOnly) {
  Page p;
  ASSERT_TRUE(p.Placed(server));
  CRect status;
  p.frame->status->GetWindowRect(&status);
  ASSERT_EQ(status.Height(), 46);
  const CPoint edge(status.left + 200, status.top + 2);
  // the whole gesture goes in before the program reads it: the drag runs
  // its own loop until the release
  server->MoveTo(edge.x, edge.y);
  XTestFakeButtonEvent(server->Dpy(), 1, True, CurrentTime);
  server->MoveTo(edge.x, edge.y + 10);
  server->MoveTo(edge.x, edge.y + 20);
  XTestFakeButtonEvent(server->Dpy(), 1, False, CurrentTime);
  server->Sync();
  EXPECT_TRUE(xtest::WaitFor(
      [&] {
        p.frame->status->GetWindowRect(&status);
        return status.Height() == 50;
      },
      [] { Pump(); }))
      << status.Height();
  // on the screen: the page view's black ends where the panel now starts
  const int x = status.left + 300;
  EXPECT_TRUE(
      xtest::WaitFor([&] { return p.Screen(server, CPoint(x, status.bottom - 51)) == RGB(0, 0, 0); }, [] { Pump(); }));
  // the panel may paint its new top after the view
  EXPECT_TRUE(
      xtest::WaitFor([&] { return p.Screen(server, CPoint(x, status.bottom - 48)) != RGB(0, 0, 0); }, [] { Pump(); }));
}

TEST_F(X11Bars, TheColourRowOpensThePaletteAboveItNearTheBottomAndAClickChooses) {
  Page p(1024 - 160, 160);  // the list's first rows near the bottom of the screen
  CRect row;
  ASSERT_TRUE(p.Placed(server));
  p.frame->settings->GetItemRect(1, &row);
  p.frame->settings->ClientToScreen(&row);
  server->Click(row.left + 30, row.CenterPoint().y);
  CFOPopupColorPaletteWnd* palette = nullptr;
  ASSERT_TRUE(xtest::WaitFor(
      [&] {
        palette = p.frame->settings->m_pPalette;
        return palette && palette->IsWindowVisible();
      },
      [] { Pump(); }));
  CRect placed;
  palette->GetWindowRect(&placed);
  EXPECT_EQ(placed.bottom, row.top) << "opened above the anchor";
  EXPECT_EQ(placed.left, row.left) << "left edges aligned with the cell";
  const Window pop = PresentSurfaceXWindow(PresentFindSurface(palette->m_hWnd));
  ASSERT_NE(pop, 0u);
  EXPECT_TRUE(xtest::WaitFor([&] { return server->Viewable(pop); }, [] { Pump(); }));
  // the current red cell is framed black on the screen
  const CRect red = palette->m_pControl->m_cells[17].m_rcCell;
  CPoint top(red.CenterPoint().x, red.top - 1);
  palette->ClientToScreen(&top);
  EXPECT_TRUE(xtest::WaitFor(
      [&] { return server->Pixel(pop, top.x - placed.left, top.y - placed.top) == RGB(0, 0, 0); }, [] { Pump(); }));
  CPoint green = palette->m_pControl->m_cells[20].m_rcCell.CenterPoint();
  palette->ClientToScreen(&green);
  server->Click(green.x, green.y);
  EXPECT_TRUE(xtest::WaitFor([&] { return p.frame->rising == RGB(0, 255, 0); }, [] { Pump(); }));
  EXPECT_FALSE(palette->IsWindowVisible());
  EXPECT_EQ(p.frame->settings->Record(1)->value, int(RGB(0, 255, 0)));
}

TEST_F(X11Bars, TheTitleShowsTheInstrumentAndItsKeysReachThePageView) {
  Page p;
  ASSERT_TRUE(p.Placed(server));
  EXPECT_EQ(std::string(p.frame->title->Title()), "黄金9999[AU9999]-分时走势");
  CRect title;
  p.frame->title->GetWindowRect(&title);
  const CPoint on(title.right - 20, title.CenterPoint().y);
  EXPECT_TRUE(xtest::WaitFor([&] { return p.Screen(server, on) == p.frame->TitleBackground(); }, [] { Pump(); }));
  server->Click(on.x, on.y);
  xtest::WaitFor([] { return false; }, [] { PumpTranslating(); }, 100);
  p.frame->title->SetFocus();
  p.frame->page.keys.clear();
  server->Key(XK_6);
  EXPECT_TRUE(xtest::WaitFor([&] { return !p.frame->page.keys.empty(); }, [] { PumpTranslating(); }));
  if (!p.frame->page.keys.empty()) {
    EXPECT_EQ(p.frame->page.keys[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, '6'}));
  }
  EXPECT_EQ(::GetFocus(), p.frame->page.m_hWnd);
}

TEST_F(X11Bars, TheDataBoxCollapsesFromItsCornerAndComesBack) {
  Page p;
  ASSERT_TRUE(p.Placed(server));
  CCutPageBox* box = p.frame->box;
  CRect before;
  box->GetWindowRect(&before);
  ASSERT_EQ(before.Width(), 100);
  server->Click(before.right - 8, before.top + 8);
  CRect now;
  EXPECT_TRUE(xtest::WaitFor(
      [&] {
        box->GetWindowRect(&now);
        return now.Size() == CSize(30, 20);
      },
      [] { Pump(); }));
  EXPECT_EQ(now.TopLeft(), before.TopLeft());
  server->Click(now.right - 8, now.top + 8);
  EXPECT_TRUE(xtest::WaitFor(
      [&] {
        box->GetWindowRect(&now);
        return now == before;
      },
      [] { Pump(); }));
  server->SaveScreenshot("qv_gallery_bars.png", "TOOLKIT_SCREENSHOT_DIR");
}

TEST_F(X11Bars, TheCustomizeDialogsLabelBoxChosenByKeyTakesTheLabelsOffTheBarWhileItIsOpen) {
  const suitepaths::TempFolder registry("qv-registry");
  const suitepaths::ScopedVariable registryDir("PLATFORM_REGISTRY_DIR", registry.path());
  ProgramFolder program;
  const CString profile = program.SettingFile("Orionel.ini").c_str();
  {
    CWinApp app("qv-customize-test");
    app.m_pszProfileName = profile;
    app.WriteProfileInt("工具条", "工具条-DispText", 0);
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 40, 40, 600, 100, nullptr, nullptr);
    CQVCJToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), 59392));
    ASSERT_TRUE(bar.LoadBar(26151));
    bar.SetWindowText("主工具条");
    ASSERT_EQ(g_toolbarLabelMode, kLabelsShown);
    auto label = [&] {
      TBBUTTON b{};
      bar.GetToolBarCtrl().GetButton(0, &b);
      return b.iString;
    };
    ASSERT_NE(label(), -1);
    // the dialog's loop: each idle takes the next step once the last one's
    // effect is there
    int step = 0, idles = 0;
    bool openAfterChoice = false;
    std::string caption;
    Window dialog = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      auto wait = [&](bool done, const char* what) {
        return xtest::IdleWait(
            *server, [modal] { ::PostMessage(modal, WM_NULL, 0, 0); }, done, what, idles);
      };
      HWND box = ::GetDlgItem(modal, IDC_LABEL_MODE);
      switch (step) {
        case 0: {
          char text[128] = "";
          ::GetWindowText(modal, text, sizeof text);
          caption = text;
          dialog = PresentSurfaceXWindow(PresentFindSurface(modal));
          CRect outer;
          ::GetWindowRect(modal, &outer);
          RECT where{};
          if (!wait(dialog && server->Viewable(dialog) && server->Geometry(dialog, &where) &&
                        where.left == outer.left && where.top == outer.top,
                    "the dialog on the screen"))
            return;
          if (!box) {
            step = 3;
            ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(TBCUSTOM_CLOSE, BN_CLICKED), 0);
            return;
          }
          // a click drops the box's list, the keys walk to the last row
          CRect r;
          ::GetWindowRect(box, &r);
          server->Click(r.CenterPoint().x, r.CenterPoint().y);
          step = 1;
          idles = 0;
          return;
        }
        case 1:
          if (!wait(::SendMessage(box, CB_GETDROPPEDSTATE, 0, 0) != 0, "the label box dropped")) return;
          server->Key(XK_Down);
          server->Key(XK_Down);
          server->Key(XK_Return);
          step = 2;
          idles = 0;
          return;
        case 2:
          if (!wait(g_toolbarLabelMode == kLabelsNone, "the label mode chosen")) return;
          openAfterChoice = ::IsWindow(modal) && ::IsWindowVisible(modal);
          step = 3;
          ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(TBCUSTOM_CLOSE, BN_CLICKED), 0);
          return;
      }
    });
    bar.GetToolBarCtrl().SendMessage(TB_CUSTOMIZE);
    platform::test::SetModalHandler({});
    EXPECT_EQ(caption, "自定义工具栏 - 主工具条");
    EXPECT_EQ(g_toolbarLabelMode, kLabelsNone);
    EXPECT_TRUE(openAfterChoice) << "chosen while the dialog was open";
    EXPECT_EQ(label(), -1) << "the label is gone";
    bar.DestroyWindow();
    frame.DestroyWindow();
    Pump();
  }
}
}  // namespace
