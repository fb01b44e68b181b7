// The MDI frame: child frames from a multi-document template with its
// shared menu, activation by clicks and keys with the messages in order,
// the command route through the active child, the window commands and
// their geometry, maximizing, closing, and images of the frame.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "platform/mfc/tests/ui_frames_fixture.h"

using namespace platform::test;
using namespace frames_test;

namespace {

// What the child frames and their views were told, in order.
std::vector<std::string>& Log() {
  static std::vector<std::string> v;
  return v;
}

class CSheetView : public CNoteView {
  DECLARE_DYNCREATE(CSheetView)
 public:
  void OnActivateView(BOOL bActivate, CView* a, CView* d) override {
    CString t;
    GetParentFrame()->GetWindowText(t);
    Log().push_back(std::string((LPCSTR)t) + (bActivate ? ".view+" : ".view-"));
    CNoteView::OnActivateView(bActivate, a, d);
  }
  void OnDraw(CDC* pDC) override {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, RGB(255, 255, 240));
    CNoteView::OnDraw(pDC);
  }
};
IMPLEMENT_DYNCREATE(CSheetView, CNoteView)

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NCACTIVATE || m == WM_MDIACTIVATE) {
      CString t;
      GetWindowText(t);
      std::string e = std::string((LPCSTR)t) + (m == WM_NCACTIVATE ? (w ? ".nc1" : ".nc0") : ".mdi");
      if (m == WM_MDIACTIVATE) e += (HWND)l == m_hWnd ? "+" : "-";
      Log().push_back(e);
    }
    return CMDIChildWnd::WindowProc(m, w, l);
  }
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  std::vector<HMENU> popups;  // WM_INITMENUPOPUP
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_INITMENUPOPUP) popups.push_back((HMENU)w);
    return CMDIFrameWnd::WindowProc(m, w, l);
  }
};
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

class MdiFrameTest : public ::testing::Test {
 protected:
  CNoteApp app;
  CMainFrame* main = nullptr;
  CMultiDocTemplate* tmpl = nullptr;

  void SetUp() override {
    Handled().clear();
    Log().clear();
    ClearMessageBoxes();
    tmpl = new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CChildFrame),
                                 RUNTIME_CLASS(CSheetView));
    app.AddDocTemplate(tmpl);
    main = new CMainFrame;
    ASSERT_TRUE(main->LoadFrame(IDR_MDIMAIN));
    app.m_pMainWnd = main;
    main->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER);
    main->ShowWindow(SW_SHOW);
    Pump();
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    Pump();
    TakeQuit();
    EXPECT_EQ(CNoteDoc::s_alive, 0);
  }
  CChildFrame* NewChild() {
    app.OnFileNew();
    Pump();
    return (CChildFrame*)main->MDIGetActive();
  }
  CSheetView* ViewOf(CFrameWnd* f) { return (CSheetView*)f->GetActiveView(); }
  RECT InClient(CWnd* w) {
    RECT r;
    w->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, main->m_hWndMDIClient, (LPPOINT)&r, 2);
    return r;
  }
};

TEST_F(MdiFrameTest, NewDocumentsOpenChildFramesWithTheTemplatesMenu) {
  HMENU own = ::GetMenu(main->m_hWnd);
  EXPECT_EQ(own, main->m_hMenuDefault);
  EXPECT_EQ(Text(main->m_hWnd), "报表");
  EXPECT_EQ(::GetDlgCtrlID(main->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(::GetWindowLong(main->m_hWndMDIClient, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  CChildFrame* one = NewChild();
  CChildFrame* two = NewChild();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, one);
  EXPECT_EQ(one->GetMDIFrame(), main);
  EXPECT_EQ(Text(one->m_hWnd), "表格1");
  EXPECT_EQ(Text(two->m_hWnd), "表格2");
  EXPECT_EQ(Text(main->m_hWnd), "报表 - 表格2");
  EXPECT_EQ(main->GetActiveFrame(), two);
  EXPECT_EQ(main->GetActiveDocument(), nullptr);  // the frame itself has no view
  EXPECT_EQ(two->GetActiveDocument(), ViewOf(two)->GetDocument());
  EXPECT_EQ(::GetFocus(), ViewOf(two)->m_hWnd);
  // while a child is active the bar is the template's shared menu, whose
  // window menu lists the children
  HMENU bar = ::GetMenu(main->m_hWnd);
  EXPECT_EQ(bar, tmpl->m_hMenuShared);
  EXPECT_EQ(one->m_hMenuShared, tmpl->m_hMenuShared);
  HMENU win = main->GetWindowMenuPopup(bar);
  ASSERT_EQ(win, ::GetSubMenu(bar, 2));
  int n = ::GetMenuItemCount(win);
  EXPECT_EQ(MenuText(win, n - 2, MF_BYPOSITION), "&1 表格1");
  EXPECT_EQ(MenuText(win, n - 1, MF_BYPOSITION), "&2 表格2");
  EXPECT_TRUE(::GetMenuState(win, n - 1, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_EQ(::GetMenuItemID(win, n - 1), (UINT)AFX_IDM_FIRST_MDICHILD + 1);

  // choosing the first one from the window menu brings it up
  main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD, 0);
  EXPECT_EQ(main->MDIGetActive(), one);
  EXPECT_EQ(Text(main->m_hWnd), "报表 - 表格1");
  EXPECT_TRUE(::GetMenuState(win, n - 2, MF_BYPOSITION) & MF_CHECKED);

  // closing both brings the frame's own menu and title back
  one->SendMessage(WM_CLOSE);
  two->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), own);
  EXPECT_EQ(Text(main->m_hWnd), "报表");
  EXPECT_EQ(CNoteDoc::s_alive, 0);
}

TEST_F(MdiFrameTest, ClicksActivateChildrenWithMessagesInOrder) {
  CChildFrame* one = NewChild();
  NewChild();                       // the second child, active until the click
  main->MDITile(MDITILE_VERTICAL);  // side by side: both can be clicked
  Pump();
  Log().clear();
  Click(ViewOf(one)->m_hWnd, 10, 10);
  std::vector<std::string> want = {"表格2.nc0", "表格2.mdi-", "表格2.view-", "表格1.nc1", "表格1.mdi+", "表格1.view+"};
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(main->MDIGetActive(), one);
  EXPECT_EQ(::GetFocus(), ViewOf(one)->m_hWnd);
  EXPECT_EQ(Text(main->m_hWnd), "报表 - 表格1");
  // a second click in the active child changes nothing
  Log().clear();
  Click(ViewOf(one)->m_hWnd, 12, 12);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MdiFrameTest, KeysCycleChildrenAndRunTheChildsAccelerators) {
  CChildFrame* one = NewChild();
  CChildFrame* two = NewChild();
  CChildFrame* three = NewChild();
  ASSERT_EQ(main->MDIGetActive(), three);
  Log().clear();
  KeyApp(VK_F6, {VK_CONTROL});
  EXPECT_EQ(main->MDIGetActive(), two);
  EXPECT_EQ(Log(), std::vector<std::string>(
                       {"表格3.nc0", "表格3.mdi-", "表格3.view-", "表格2.nc1", "表格2.mdi+", "表格2.view+"}));
  EXPECT_EQ(::GetFocus(), ViewOf(two)->m_hWnd);
  KeyApp(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(main->MDIGetActive(), one);
  KeyApp(VK_TAB, {VK_CONTROL, VK_SHIFT});  // back
  EXPECT_EQ(main->MDIGetActive(), two);
  // the template's accelerator reaches the active child's view
  KeyApp('A', {VK_CONTROL});
  ASSERT_EQ(Handled().size(), 1u);
  EXPECT_EQ(Handled()[0], "view");
  EXPECT_EQ(((CNoteDoc*)two->GetActiveDocument())->m_lines.GetSize(), 1);
  EXPECT_EQ(((CNoteDoc*)one->GetActiveDocument())->m_lines.GetSize(), 0);
  // Ctrl+F4 closes the active child (the unsaved line is dropped)
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
  KeyApp(VK_F4, {VK_CONTROL});
  EXPECT_EQ(MessageBoxes().size(), 1u);
  EXPECT_NE(main->MDIGetActive(), two);
  EXPECT_EQ(CNoteDoc::s_alive, 2);
}

TEST_F(MdiFrameTest, CommandsGoThroughTheActiveChildFirst) {
  CChildFrame* one = NewChild();
  Handled().clear();
  main->SendMessage(WM_COMMAND, ID_NOTE_APPEND);
  main->SendMessage(WM_COMMAND, ID_NOTE_BOLD);
  main->SendMessage(WM_COMMAND, ID_NOTE_APPONLY);
  EXPECT_EQ(Handled(), std::vector<std::string>({"view", "doc", "app"}));
  // window commands are the main frame's, enabled while there is a child
  HMENU win = main->GetWindowMenuPopup(::GetMenu(main->m_hWnd));
  main->SendMessage(WM_INITMENUPOPUP, (WPARAM)win, MAKELPARAM(2, FALSE));
  EXPECT_FALSE(::GetMenuState(win, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(win, AFX_IDM_FIRST_MDICHILD, MF_BYCOMMAND) & MF_GRAYED);  // the list stays
  // a new window on the same document: both frames are numbered
  main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
  Pump();
  CChildFrame* second = (CChildFrame*)main->MDIGetActive();
  ASSERT_NE(second, one);
  EXPECT_EQ(second->GetActiveDocument(), one->GetActiveDocument());
  EXPECT_EQ(Text(one->m_hWnd), "表格1:1");
  EXPECT_EQ(Text(second->m_hWnd), "表格1:2");
  EXPECT_EQ(Text(main->m_hWnd), "报表 - 表格1");  // the main frame names the document only
  // closing one of the two frames keeps the document
  second->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(CNoteDoc::s_alive, 1);
  EXPECT_EQ(Text(one->m_hWnd), "表格1");
  // without children the window commands are disabled
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });  // drop the line
  one->SendMessage(WM_CLOSE);
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  win = main->GetWindowMenuPopup(::GetMenu(main->m_hWnd));
  main->SendMessage(WM_INITMENUPOPUP, (WPARAM)win, MAKELPARAM(1, FALSE));
  EXPECT_TRUE(::GetMenuState(win, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MdiFrameTest, WindowCommandsTileAndCascade) {
  CChildFrame* one = NewChild();
  CChildFrame* two = NewChild();
  RECT cr;
  ::GetClientRect(main->m_hWndMDIClient, &cr);
  struct Case {
    UINT cmd;
    RECT active, other;  // the active child (two) comes first in z-order
  } cases[] = {
      {ID_WINDOW_TILE_VERT, {0, 0, cr.right / 2, cr.bottom}, {cr.right / 2, 0, cr.right / 2 * 2, cr.bottom}},
      {ID_WINDOW_TILE_HORZ, {0, 0, cr.right, cr.bottom / 2}, {0, cr.bottom / 2, cr.right, cr.bottom / 2 * 2}},
  };
  for (const Case& c : cases) {
    main->SendMessage(WM_COMMAND, c.cmd);
    RECT a = InClient(two), o = InClient(one);
    EXPECT_TRUE(::EqualRect(&a, &c.active))
        << c.cmd << ": " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
    EXPECT_TRUE(::EqualRect(&o, &c.other))
        << c.cmd << ": " << o.left << "," << o.top << "," << o.right << "," << o.bottom;
  }
  main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
  RECT a = InClient(two), o = InClient(one);
  int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME) - 1;
  EXPECT_EQ(o.left, 0);
  EXPECT_EQ(a.left, step);
  EXPECT_EQ(a.top, step);
  // the views follow their frames' new sizes
  RECT fc, vr;
  two->GetClientRect(&fc);
  ViewOf(two)->GetWindowRect(&vr);
  EXPECT_EQ(vr.right - vr.left, fc.right);
  EXPECT_EQ(vr.bottom - vr.top, fc.bottom);
}

TEST_F(MdiFrameTest, MaximizedChildSharesTheCaptionAndMenuBar) {
  CChildFrame* one = NewChild();
  HMENU bar = ::GetMenu(main->m_hWnd);
  int items = ::GetMenuItemCount(bar);
  one->MDIMaximize();
  Pump();
  BOOL max = FALSE;
  EXPECT_EQ(main->MDIGetActive(&max), one);
  EXPECT_TRUE(max);
  EXPECT_EQ(Text(main->m_hWnd), "报表 - [表格1]");
  EXPECT_EQ(::GetMenuItemCount(bar), items + 4);
  EXPECT_EQ(main->GetWindowMenuPopup(bar), ::GetSubMenu(bar, 3));  // shifted by the child's system menu
  // a new document opens maximized too; the caption follows it
  CChildFrame* two = NewChild();
  EXPECT_TRUE(two->IsZoomed());
  EXPECT_FALSE(one->IsZoomed());
  EXPECT_EQ(Text(main->m_hWnd), "报表 - [表格2]");
  EXPECT_EQ(::GetMenuItemCount(bar), items + 4);
  // restoring takes the additions away again
  two->MDIRestore();
  Pump();
  EXPECT_EQ(::GetMenuItemCount(bar), items);
  EXPECT_EQ(Text(main->m_hWnd), "报表 - 表格2");
}

TEST_F(MdiFrameTest, ClosingTheMainFrameAsksForEachModifiedDocument) {
  CChildFrame* one = NewChild();
  NewChild();
  one->GetActiveDocument()->SetModifiedFlag();
  int answer = IDCANCEL;
  SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) { return answer; });
  main->SendMessage(WM_CLOSE);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "Save changes to 表格1?");
  EXPECT_NE(app.m_pMainWnd, nullptr);  // cancelled: everything stays
  EXPECT_EQ(CNoteDoc::s_alive, 2);
  answer = IDNO;
  main->SendMessage(WM_CLOSE);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CNoteDoc::s_alive, 0);
  EXPECT_TRUE(TakeQuit());
}

TEST_F(MdiFrameTest, ImagesOfTheFrame) {
  CChildFrame* one = NewChild();
  CChildFrame* two = NewChild();
  CChildFrame* three = NewChild();
  ((CNoteDoc*)one->GetActiveDocument())->m_lines.Add("白银 T+D  5120");
  ((CNoteDoc*)two->GetActiveDocument())->m_lines.Add("黄金 T+D  412.5");
  ((CNoteDoc*)three->GetActiveDocument())->m_lines.Add("Au99.99  411.8");
  for (CChildFrame* f : {one, two, three}) f->GetActiveDocument()->UpdateAllViews(nullptr);
  main->MDICascade();
  Pump();
  // beside the test program, in the build folder
  char exe[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, exe, MAX_PATH);
  std::string dir = exe;
  dir = dir.substr(0, dir.find_last_of("/\\"));
  EXPECT_TRUE(SaveWindowPNG(main->m_hWnd, (dir + "/mdi_cascade.png").c_str()));
  main->MDITile(MDITILE_VERTICAL);
  Pump();
  EXPECT_TRUE(SaveWindowPNG(main->m_hWnd, (dir + "/mdi_tile.png").c_str()));
  // the active child's caption is drawn active, the others inactive
  RECT r;
  three->GetWindowRect(&r);
  RECT mr;
  main->GetWindowRect(&mr);
  // (right of the title text, left of the close button)
  COLORREF activeCap = WindowPixel(main->m_hWnd, r.right - mr.left - 40, r.top - mr.top + 8);
  one->GetWindowRect(&r);
  COLORREF otherCap = WindowPixel(main->m_hWnd, r.right - mr.left - 40, r.top - mr.top + 8);
  EXPECT_EQ(activeCap, ::GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(otherCap, ::GetSysColor(COLOR_INACTIVECAPTION));
  three->MDIMaximize();
  Pump();
  EXPECT_TRUE(SaveWindowPNG(main->m_hWnd, (dir + "/mdi_maximized.png").c_str()));
}

TEST_F(MdiFrameTest, MenuBarClicksOpenPopupsAndPressTheChildsButtons) {
  CChildFrame* one = NewChild();
  CChildFrame* two = NewChild();
  two->MDIMaximize();
  Pump();
  HMENU bar = ::GetMenu(main->m_hWnd);
  RECT wr;
  main->GetWindowRect(&wr);
  int b = ::GetSystemMetrics(SM_CXFRAME), cap = ::GetSystemMetrics(SM_CYCAPTION), mh = ::GetSystemMetrics(SM_CYMENU);
  int y = wr.top + b + cap + mh / 2;
  // the child's system menu at the left end drops down; it is dismissed
  SetModalHandler([](HWND) { ::EndMenu(); });
  MouseDown(wr.left + b + 2 + mh / 2, y);
  MouseUp(wr.left + b + 2 + mh / 2, y);
  Pump();
  SetModalHandler(nullptr);
  ASSERT_FALSE(main->popups.empty());
  EXPECT_EQ(main->popups.back(), ::GetSubMenu(bar, 0));
  EXPECT_NE(::GetMenuState(::GetSubMenu(bar, 0), SC_CLOSE, MF_BYCOMMAND), (UINT)-1);
  // the close button at the right end closes the maximized child; the
  // next one comes up maximized in its place
  int x = wr.right - b - 2 - mh / 2;
  MouseDown(x, y);
  MouseUp(x, y);
  PumpApp();
  EXPECT_EQ(main->MDIGetActive(), one);
  EXPECT_TRUE(one->IsZoomed());
  EXPECT_EQ(CNoteDoc::s_alive, 1);
  EXPECT_EQ(Text(main->m_hWnd), "报表 - [表格1]");
}

TEST_F(MdiFrameTest, EachTemplatesChildrenBringTheirOwnMenuBar) {
  CMultiDocTemplate* notes =
      new CMultiDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CSheetView));
  app.AddDocTemplate(notes);
  CChildFrame* sheet = NewChild();  // the first template
  ASSERT_NE(notes->OpenDocumentFile(nullptr), nullptr);
  Pump();
  CChildFrame* note = (CChildFrame*)main->MDIGetActive();
  ASSERT_NE(note, sheet);
  EXPECT_EQ(Text(note->m_hWnd), "便笺1");
  EXPECT_EQ(::GetMenu(main->m_hWnd), notes->m_hMenuShared);
  // that menu has no window menu: nothing is listed anywhere in it
  EXPECT_EQ(main->GetWindowMenuPopup(notes->m_hMenuShared), nullptr);
  EXPECT_EQ(::GetMenuState(notes->m_hMenuShared, AFX_IDM_FIRST_MDICHILD, MF_BYCOMMAND), (UINT)-1);
  // back to the sheet: its template's menu, with both children listed
  sheet->MDIActivate();
  HMENU bar = ::GetMenu(main->m_hWnd);
  EXPECT_EQ(bar, tmpl->m_hMenuShared);
  HMENU win = main->GetWindowMenuPopup(bar);
  int n = ::GetMenuItemCount(win);
  EXPECT_EQ(MenuText(win, n - 2, MF_BYPOSITION), "&1 表格1");
  EXPECT_EQ(MenuText(win, n - 1, MF_BYPOSITION), "&2 便笺1");
  // each child's accelerators are its template's
  EXPECT_EQ(sheet->m_hAccelTable, tmpl->m_hAccelTable);
  EXPECT_EQ(note->m_hAccelTable, notes->m_hAccelTable);
}

}  // namespace
