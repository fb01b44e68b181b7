// The single-document frame: creation from a template and its resources,
// the view pane and layout, the command route with command states of menus
// and accelerators, the message bar, titles and closing with the save
// prompt.
#include <gtest/gtest.h>

#include <afxext.h>
#include <afxwin.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mfc/tests/ui_frames_fixture.h"

using namespace platform::test;

namespace frames_test {

int CNoteDoc::s_alive = 0;

IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
ON_COMMAND(ID_NOTE_BOLD, OnBold)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
ON_COMMAND(ID_NOTE_APPEND, OnAppend)
ON_UPDATE_COMMAND_UI(ID_NOTE_BOLD, OnUpdateBold)
ON_UPDATE_COMMAND_UI(ID_NOTE_OFF, OnUpdateOff)
ON_COMMAND(ID_NOTE_OFF, OnOff)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CNoteFrame, CFrameWnd)
ON_COMMAND(ID_NOTE_FRAMEONLY, OnFrameOnly)
ON_COMMAND(ID_NOTE_APPEND, OnAppend)  // the view comes first
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CNoteApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_NOTE_APPONLY, OnAppOnly)
END_MESSAGE_MAP()

static bool g_quit = false;

bool PumpApp() {
  MSG m;
  for (int round = 0; round < 20; round++) {
    bool any = false;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      if (m.message == WM_QUIT) {
        g_quit = true;
        continue;
      }
      if (!AfxGetApp()->PreTranslateMessage(&m)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
      }
    }
    Pump();
    if (!any) break;
  }
  bool q = g_quit;
  return q;
}

void KeyApp(UINT vk, std::initializer_list<UINT> mods) {
  for (UINT m : mods) {
    KeyDown(m);
    PumpApp();
  }
  KeyDown(vk);
  PumpApp();
  KeyUp(vk);
  PumpApp();
  for (auto it = std::rbegin(mods); it != std::rend(mods); ++it) {
    KeyUp(*it);
    PumpApp();
  }
}

CString FullPath(LPCSTR path) {
  char buf[MAX_PATH];
  ::GetFullPathName(path, MAX_PATH, buf, nullptr);
  return buf;
}

bool TakeQuit() {
  MSG m;
  bool q = g_quit || ::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  g_quit = false;
  return q;
}

}  // namespace frames_test

using namespace frames_test;

namespace {

class SdiTest : public ::testing::Test {
 protected:
  CNoteApp app;
  CSingleDocTemplate* tmpl = nullptr;

  void SetUp() override {
    Handled().clear();
    ClearMessageBoxes();
    tmpl =
        new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(tmpl);
    app.OnFileNew();
    Pump();
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    Pump();
    TakeQuit();
    EXPECT_EQ(CNoteDoc::s_alive, 0) << "documents outlived their frames";
  }
  CNoteFrame* Frame() { return (CNoteFrame*)app.m_pMainWnd; }
  CNoteView* View() { return (CNoteView*)Frame()->GetActiveView(); }
  CNoteDoc* Doc() { return (CNoteDoc*)Frame()->GetActiveDocument(); }
  void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
};

TEST_F(SdiTest, NewDocumentMakesTheMainFrameFromTheTemplate) {
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(Frame()->IsKindOf(RUNTIME_CLASS(CNoteFrame)));
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(View()->GetParent(), Frame());
  EXPECT_EQ(View()->m_nInitial, 1);
  EXPECT_EQ(Doc(), View()->GetDocument());
  EXPECT_EQ(Doc()->GetDocTemplate(), tmpl);
  EXPECT_EQ(tmpl->m_pOnlyDoc, Doc());
  // the title is the template's first part, the document's name its second
  EXPECT_EQ(Frame()->GetTitle(), CString("记事"));
  EXPECT_EQ(Doc()->GetTitle(), CString("便笺"));
  EXPECT_EQ(Text(Frame()->m_hWnd), "便笺 - 记事");
  // menu and accelerators of the resource; the view has the focus
  EXPECT_EQ(MenuText(::GetMenu(Frame()->m_hWnd), ID_FILE_SAVE, MF_BYCOMMAND), "保存(&S)");
  EXPECT_NE(Frame()->m_hAccelTable, nullptr);
  EXPECT_TRUE(Frame()->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), View()->m_hWnd);
  // the view fills the client area and is the sunken one
  RECT fc, vr;
  Frame()->GetClientRect(&fc);
  View()->GetWindowRect(&vr);
  Frame()->ScreenToClient(&vr);
  EXPECT_TRUE(::EqualRect(&fc, &vr));
  EXPECT_TRUE(View()->GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(Frame()->GetExStyle() & WS_EX_CLIENTEDGE);

  // a second File New reuses the one document and frame
  CNoteFrame* frame = Frame();
  CNoteDoc* doc = Doc();
  doc->m_lines.Add("x");
  int deleted = doc->m_nDeleted;
  app.OnFileNew();
  EXPECT_EQ(Frame(), frame);
  EXPECT_EQ(Doc(), doc);
  EXPECT_EQ(doc->m_nDeleted, deleted + 1);
  EXPECT_EQ(doc->m_lines.GetSize(), 0);
}

TEST_F(SdiTest, CommandsTravelViewDocumentFrameApplication) {
  struct Case {
    UINT id;
    const char* handler;  // nullptr: nobody takes it
  } cases[] = {
      {ID_NOTE_APPEND, "view"},  // before the frame's own handler
      {ID_NOTE_BOLD, "doc"},        {ID_NOTE_FRAMEONLY, "frame"}, {ID_NOTE_APPONLY, "app"},
      {ID_NOTE_NOHANDLER, nullptr}, {ID_NOTE_OFF, nullptr},  // disabled by its update handler: not run
  };
  for (const Case& c : cases) {
    Handled().clear();
    Command(c.id);
    if (c.handler) {
      ASSERT_EQ(Handled().size(), 1u) << c.id;
      EXPECT_EQ(Handled()[0], c.handler) << c.id;
    } else {
      EXPECT_TRUE(Handled().empty()) << c.id;
    }
  }
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(Doc()->m_lines.GetSize(), 1);
}

TEST_F(SdiTest, AcceleratorsRunEnabledCommandsOnly) {
  ::SetFocus(View()->m_hWnd);
  KeyApp('A', {VK_CONTROL});
  KeyApp('D', {VK_CONTROL});  // its command is disabled
  ASSERT_EQ(Handled().size(), 1u);
  EXPECT_EQ(Handled()[0], "view");
  EXPECT_EQ(Doc()->m_lines.GetSize(), 1);
}

TEST_F(SdiTest, MenuItemsTakeTheirStatesFromUpdateHandlers) {
  HMENU edit = ::GetSubMenu(::GetMenu(Frame()->m_hWnd), 1);
  auto state = [&](UINT id) { return ::GetMenuState(edit, id, MF_BYCOMMAND); };
  Command(ID_NOTE_BOLD);  // the document's flag now on
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)edit, MAKELPARAM(1, FALSE));
  EXPECT_EQ(state(ID_NOTE_APPEND) & (MF_GRAYED | MF_CHECKED), 0u);
  EXPECT_EQ(state(ID_NOTE_BOLD) & (MF_GRAYED | MF_CHECKED), (UINT)MF_CHECKED);
  EXPECT_TRUE(state(ID_NOTE_NOHANDLER) & MF_GRAYED);  // nobody handles it
  EXPECT_TRUE(state(ID_NOTE_OFF) & MF_GRAYED);
  EXPECT_FALSE(state(ID_NOTE_FRAMEONLY) & MF_GRAYED);
  EXPECT_FALSE(state(ID_NOTE_APPONLY) & MF_GRAYED);

  // without automatic disabling an item without a handler is left as it is
  Frame()->m_bAutoMenuEnable = FALSE;
  ::EnableMenuItem(edit, ID_NOTE_NOHANDLER, MF_BYCOMMAND | MF_ENABLED);
  Command(ID_NOTE_BOLD);
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)edit, MAKELPARAM(1, FALSE));
  EXPECT_FALSE(state(ID_NOTE_NOHANDLER) & MF_GRAYED);
  EXPECT_EQ(state(ID_NOTE_BOLD) & MF_CHECKED, 0u);
  // a cascading pop-up whose first command is disabled stays enabled itself
  HMENU outer = ::CreatePopupMenu(), inner = ::CreatePopupMenu();
  ::AppendMenu(inner, MF_STRING, ID_NOTE_OFF, "off");
  ::AppendMenu(outer, MF_POPUP, (UINT_PTR)inner, "sub");
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)outer, 0);
  EXPECT_FALSE(::GetMenuState(outer, 0, MF_BYPOSITION) & MF_GRAYED);
  ::DestroyMenu(outer);
  // the system menu is left alone
  Frame()->m_bAutoMenuEnable = TRUE;
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)edit, MAKELPARAM(1, TRUE));
  EXPECT_FALSE(state(ID_NOTE_NOHANDLER) & MF_GRAYED);
  // a handle that is no menu (any more) counts -1 items, as on Windows, and
  // its pop-up update asks nobody
  HMENU gone = ::CreatePopupMenu();
  ::DestroyMenu(gone);
  CMenu none;
  none.m_hMenu = gone;
  EXPECT_EQ(-1, none.GetMenuItemCount());
  EXPECT_EQ(-1, CMenu().GetMenuItemCount());
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)gone, MAKELPARAM(0, FALSE));
  none.m_hMenu = nullptr;
}

TEST_F(SdiTest, RecentFilesReplaceTheirMenuItem) {
  HMENU file = ::GetSubMenu(::GetMenu(Frame()->m_hWnd), 0);
  app.LoadStdProfileSettings(4);
  for (int i = 0; i < 4; i++) app.m_pRecentFileList->m_arrNames[i].Empty();
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, MAKELPARAM(0, FALSE));
  EXPECT_EQ(MenuText(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND), "最近的文件");
  EXPECT_TRUE(::GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);

  app.AddToRecentFileList("/tmp/a&b.note");
  app.AddToRecentFileList("/tmp/c.note");
  app.AddToRecentFileList("/tmp/a&b.note");  // moves back to the front
  int before = ::GetMenuItemCount(file);
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, MAKELPARAM(0, FALSE));
  EXPECT_EQ(::GetMenuItemCount(file), before + 1);
  EXPECT_EQ(MenuText(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND), "&1 " + std::string(FullPath("/tmp/a&&b.note")));
  EXPECT_EQ(MenuText(file, ID_FILE_MRU_FILE2, MF_BYCOMMAND), "&2 " + std::string(FullPath("/tmp/c.note")));
  EXPECT_FALSE(::GetMenuState(file, ID_FILE_MRU_FILE2, MF_BYCOMMAND) & MF_GRAYED);
  // the items after the list are still updated (no handler: grayed)
  EXPECT_TRUE(::GetMenuState(file, ID_APP_EXIT, MF_BYCOMMAND) & MF_GRAYED);
  for (int i = 0; i < 4; i++) app.m_pRecentFileList->m_arrNames[i].Empty();
  app.m_pRecentFileList->WriteList();
}

TEST_F(SdiTest, MenuPromptsAppearInTheMessageBar) {
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, Frame()->m_hWnd,
                           (HMENU)(UINT_PTR)AFX_IDW_STATUS_BAR));
  EXPECT_EQ(Frame()->GetMessageBar(), &bar);
  struct Case {
    UINT item, flags;
    HMENU menu;
    const char* text;
  } cases[] = {
      {ID_NOTE_APPEND, MF_STRING, (HMENU)1, "在末尾追加一行"},  // the part before "\n"
      {0, MF_SEPARATOR, (HMENU)1, ""},
      {ID_NOTE_NOHANDLER, MF_STRING, (HMENU)1, ""},  // no prompt in the table
      {0, 0xFFFF, nullptr, "Ready"},                 // the menu closed
      {ID_FILE_NEW, MF_STRING, (HMENU)1, "建立新文档"},
  };
  for (const Case& c : cases) {
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), (LPARAM)c.menu);
    EXPECT_EQ(Text(bar.m_hWnd), c.text) << c.item;
  }
  Frame()->SetMessageText("下单成功");
  EXPECT_EQ(Text(bar.m_hWnd), "下单成功");
  Frame()->SetMessageText(AFX_IDS_IDLEMESSAGE);
  EXPECT_EQ(Text(bar.m_hWnd), "Ready");
  bar.DestroyWindow();
}

TEST_F(SdiTest, TitleFollowsDocumentAndFrameStyle) {
  Doc()->SetTitle("行情.note");
  EXPECT_EQ(Text(Frame()->m_hWnd), "行情.note - 记事");
  Frame()->ModifyStyle(FWS_PREFIXTITLE, 0);
  Frame()->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(Text(Frame()->m_hWnd), "记事 - 行情.note");
  Frame()->OnUpdateFrameTitle(FALSE);
  EXPECT_EQ(Text(Frame()->m_hWnd), "记事");
  Frame()->ModifyStyle(FWS_ADDTOTITLE, 0);
  Doc()->SetTitle("other");
  EXPECT_EQ(Text(Frame()->m_hWnd), "记事");  // no longer the frame's business
}

TEST_F(SdiTest, ClosingAModifiedDocumentAsksFirst) {
  Command(ID_NOTE_APPEND);
  int answer = IDCANCEL;
  SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) { return answer; });
  HWND frame = Frame()->m_hWnd;
  Frame()->SendMessage(WM_CLOSE);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "Save changes to 便笺?");
  EXPECT_EQ(MessageBoxes()[0].type & 0xF, (UINT)MB_YESNOCANCEL);
  EXPECT_TRUE(::IsWindow(frame));  // cancelled
  EXPECT_FALSE(TakeQuit());

  answer = IDNO;
  ::SendMessage(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CNoteDoc::s_alive, 0);
  EXPECT_TRUE(TakeQuit());  // the main frame's end ends the program
}

TEST_F(SdiTest, SavedDocumentReopensThroughSerialize) {
  char path[] = "/tmp/frames_noteXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  CNoteDoc* doc = Doc();
  doc->m_lines.Add("白银");
  doc->m_lines.Add("T+D");
  doc->m_bBold = TRUE;
  doc->SetModifiedFlag();
  ASSERT_TRUE(doc->DoSave(path));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), FullPath(path));
  EXPECT_EQ(doc->GetTitle(), CString(strrchr(path, '/') + 1));
  EXPECT_EQ(Text(Frame()->m_hWnd), std::string(strrchr(path, '/') + 1) + " - 记事");

  // the archive's bytes: count, flag, then each string with its byte length
  FILE* f = fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  unsigned char buf[64];
  size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  const unsigned char want[] = {2, 0, 0, 0, 1, 4, 0xB0, 0xD7, 0xD2, 0xF8, 3, 'T', '+', 'D'};
  ASSERT_EQ(n, sizeof want);
  EXPECT_EQ(memcmp(buf, want, n), 0);

  // the one document is emptied and loaded again from the file
  doc->OnNewDocument();
  doc->SetTitle("x");
  CDocument* opened = app.OpenDocumentFile(path);
  EXPECT_EQ(opened, doc);
  ASSERT_EQ(doc->m_lines.GetSize(), 2);
  EXPECT_EQ(doc->m_lines[0], CString("白银"));
  EXPECT_EQ(doc->m_lines[1], CString("T+D"));
  EXPECT_TRUE(doc->m_bBold);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), FullPath(path));
  // an open document is found again rather than loaded twice
  int deleted = doc->m_nDeleted;
  EXPECT_EQ(app.OpenDocumentFile(path), doc);
  EXPECT_EQ(doc->m_nDeleted, deleted);

  // a broken file keeps the old contents and says so
  f = fopen(path, "wb");
  fwrite("\x05\x00\x00\x00\x00\x09", 1, 6, f);  // promises five lines
  fclose(f);
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  doc->m_strPathName.Empty();
  EXPECT_EQ(app.OpenDocumentFile(path), nullptr);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "Unexpected file format.");
  EXPECT_EQ(CNoteDoc::s_alive, 1);
  remove(path);
}

TEST_F(SdiTest, SaveAnswerWritesTheDocumentBeforeClosing) {
  char path[] = "/tmp/frames_noteXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  Doc()->SetPathName(path, FALSE);
  Command(ID_NOTE_APPEND);
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDYES; });
  Frame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  struct stat st;
  ASSERT_EQ(stat(path, &st), 0);
  EXPECT_EQ(st.st_size, 5 + 3);  // one line of one double-byte character
  remove(path);
}

TEST_F(SdiTest, UpdateAllViewsSkipsTheSenderAndPassesTheHint) {
  // a second view of the same document in the frame
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CNoteView);
  ctx.m_pCurrentDoc = Doc();
  CNoteView* second = (CNoteView*)Frame()->CreateView(&ctx, AFX_IDW_PANE_FIRST + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetDocument(), Doc());
  int views = 0;
  for (POSITION pos = Doc()->GetFirstViewPosition(); pos; Doc()->GetNextView(pos)) views++;
  EXPECT_EQ(views, 2);

  View()->m_updates.clear();
  Command(ID_NOTE_APPEND);  // the active view appends and tells the others with hint 1
  EXPECT_TRUE(View()->m_updates.empty());
  ASSERT_EQ(second->m_updates.size(), 1u);
  EXPECT_EQ(second->m_updates[0].sender, View());
  EXPECT_EQ(second->m_updates[0].hint, 1);
  Doc()->UpdateAllViews(nullptr, 9);
  EXPECT_EQ(View()->m_updates.size(), 1u);
  EXPECT_EQ(second->m_updates.back().hint, 9);

  // a destroyed view leaves its document, which stays while a view is left
  second->DestroyWindow();
  views = 0;
  for (POSITION pos = Doc()->GetFirstViewPosition(); pos; Doc()->GetNextView(pos)) views++;
  EXPECT_EQ(views, 1);
  EXPECT_EQ(CNoteDoc::s_alive, 1);
}

TEST_F(SdiTest, ActiveViewChangesNotifyBothViews) {
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CNoteView);
  ctx.m_pCurrentDoc = Doc();
  CNoteView* second = (CNoteView*)Frame()->CreateView(&ctx, AFX_IDW_PANE_FIRST + 1);
  ::SetWindowPos(second->m_hWnd, HWND_TOP, 0, 0, 50, 50, SWP_NOACTIVATE);  // above the first
  CNoteView* first = View();
  first->m_activations.clear();
  first->m_updates.clear();
  // a click makes the clicked view the active one
  Click(second->m_hWnd, 10, 10);
  EXPECT_EQ(Frame()->GetActiveView(), second);
  EXPECT_EQ(first->m_activations, std::vector<std::string>({"-"}));
  EXPECT_EQ(second->m_activations, std::vector<std::string>({"+"}));
  EXPECT_EQ(::GetFocus(), second->m_hWnd);
  // commands follow the active view
  Handled().clear();
  Command(ID_NOTE_APPEND);
  EXPECT_EQ(second->m_updates.size(), 0u);
  EXPECT_EQ(first->m_updates.size(), 1u);
  second->DestroyWindow();
  EXPECT_EQ(Frame()->GetActiveView(), nullptr);
}

TEST(UiFrame, ModalStateDisablesTheFrameAndItsOwnedWindows) {
  CNoteApp app;
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "主窗口"));
  CWnd owned;
  ASSERT_TRUE(
      owned.CreateEx(0, AfxRegisterWndClass(0), "owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frame->m_hWnd, nullptr));
  CWnd off;
  ASSERT_TRUE(
      off.CreateEx(0, AfxRegisterWndClass(0), "off", WS_POPUP | WS_DISABLED, 0, 0, 50, 50, frame->m_hWnd, nullptr));
  frame->BeginModalState();
  frame->BeginModalState();  // nested
  EXPECT_TRUE(frame->InModalState());
  EXPECT_FALSE(frame->IsWindowEnabled());
  EXPECT_FALSE(owned.IsWindowEnabled());
  frame->EndModalState();
  EXPECT_FALSE(frame->IsWindowEnabled());  // still inside the outer one
  frame->EndModalState();
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_TRUE(owned.IsWindowEnabled());
  EXPECT_FALSE(off.IsWindowEnabled());  // was disabled before: stays so
  owned.DestroyWindow();
  off.DestroyWindow();
  frame->DestroyWindow();  // deletes itself
  TakeQuit();
}

TEST(UiFrame, LoadFrameWithoutContextSendsInitialUpdateToViews) {
  CNoteApp app;
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(IDR_NOTE, WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(Text(frame->m_hWnd), "记事");
  EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
  EXPECT_NE(::GetClassLongPtr(frame->m_hWnd, GCLP_HICON), 0u);  // the resource's icon
  EXPECT_EQ(frame->GetActiveView(), nullptr);
  EXPECT_EQ(frame->GetActiveDocument(), nullptr);
  // a resource id without a menu still makes a frame; its title is empty
  CFrameWnd* plain = new CFrameWnd;
  ASSERT_TRUE(plain->LoadFrame(IDR_PLAIN, WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(::GetMenu(plain->m_hWnd), nullptr);
  EXPECT_EQ(::GetClassLongPtr(plain->m_hWnd, GCLP_HICON), 0u);
  plain->DestroyWindow();
  frame->DestroyWindow();
  TakeQuit();
}

}  // namespace

namespace {

// A bar along the top that takes its strip in the frame's layout.
class CTopBar : public CControlBar {
 public:
  int height = 24;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_SIZEPARENT) {
      auto* p = (AFX_SIZEPARENTPARAMS*)l;
      RECT r{p->rect.left, p->rect.top, p->rect.right, p->rect.top + height};
      AfxRepositionWindow(p, m_hWnd, &r);
      p->rect.top += height;
      p->sizeTotal.cy += height;
      return 0;
    }
    return CControlBar::WindowProc(m, w, l);
  }
};

TEST_F(SdiTest, LayoutGivesBarsTheirStripsAndTheViewTheRest) {
  CTopBar bar;
  ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Frame()->m_hWnd,
                           (HMENU)(UINT_PTR)AFX_IDW_TOOLBAR));
  Frame()->RecalcLayout();
  RECT fc, vr, br;
  Frame()->GetClientRect(&fc);
  View()->GetWindowRect(&vr);
  Frame()->ScreenToClient(&vr);
  bar.GetWindowRect(&br);
  Frame()->ScreenToClient(&br);
  EXPECT_EQ(br.top, 0);
  EXPECT_EQ(br.bottom, 24);
  EXPECT_EQ(br.right, fc.right);
  EXPECT_EQ(vr.top, 24);
  EXPECT_EQ(vr.bottom, fc.bottom);
  // resizing the frame lays it out again; a hidden bar is toggled by its command
  Frame()->MoveWindow(0, 0, 500, 300);
  Frame()->GetClientRect(&fc);
  View()->GetWindowRect(&vr);
  Frame()->ScreenToClient(&vr);
  EXPECT_EQ(vr.right, fc.right);
  EXPECT_EQ(vr.top, 24);
  HMENU m = ::CreatePopupMenu();
  ::AppendMenu(m, MF_STRING, ID_VIEW_TOOLBAR, "工具栏");
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)m, 0);
  EXPECT_TRUE(::GetMenuState(m, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  Command(ID_VIEW_TOOLBAR);
  EXPECT_FALSE(bar.IsWindowVisible());
  Frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)m, 0);
  EXPECT_FALSE(::GetMenuState(m, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  ::DestroyMenu(m);
  bar.DestroyWindow();
}

// A view whose window can't be made.
class CBrokenView : public CNoteView {
  DECLARE_DYNCREATE(CBrokenView)
 public:
  BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CBrokenView, CNoteView)

TEST(UiFrame, AFrameWhoseViewFailsIsNotMadeAndTheDocumentGoes) {
  CNoteApp app;
  app.AddDocTemplate(new CMultiDocTemplate(IDR_SHEET, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CMDIChildWnd),
                                           RUNTIME_CLASS(CBrokenView)));
  CMDIFrameWnd* main = new CMDIFrameWnd;
  ASSERT_TRUE(main->LoadFrame(IDR_MDIMAIN));
  app.m_pMainWnd = main;
  ClearMessageBoxes();
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  app.OnFileNew();
  SetMessageBoxHandler(nullptr);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "Failed to create empty document.");
  EXPECT_EQ(CNoteDoc::s_alive, 0);
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_EQ(::GetWindow(main->m_hWndMDIClient, GW_CHILD), nullptr);
  main->DestroyWindow();
  Pump();
  TakeQuit();
}

}  // namespace

namespace {

// A whole program: the template makes the main frame in InitInstance, the
// message loop runs its commands and ends when the frame closes.
class CRunApp : public CNoteApp {
 public:
  int idleTitleUpdates = 0;
  bool posted = false;
  BOOL InitInstance() override {
    AddDocTemplate(
        new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView)));
    OnFileNew();
    return m_pMainWnd != nullptr;
  }
  BOOL OnIdle(LONG count) override {
    CFrameWnd* main = (CFrameWnd*)m_pMainWnd;
    if (count == 0 && main && !posted) {
      // a title change left for idle time shows once the loop is idle
      main->DelayUpdateFrameTitle();
      main->GetActiveDocument()->m_strTitle = "空闲";
    }
    BOOL more = CNoteApp::OnIdle(count);
    if (main && !posted) {
      if (Text(main->m_hWnd) == "空闲 - 记事") idleTitleUpdates++;
      // then a command and the end of the program
      main->PostMessage(WM_COMMAND, ID_NOTE_APPEND);
      main->PostMessage(WM_COMMAND, ID_APP_EXIT);
      posted = true;
    }
    return more;
  }
  afx_msg void OnExit() { CWinApp::OnAppExit(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRunApp, CNoteApp)
ON_COMMAND(ID_APP_EXIT, OnExit)
END_MESSAGE_MAP()

TEST(UiFrameProgram, RunsFromInitInstanceToTheMainFramesEnd) {
  Handled().clear();
  CRunApp app;
  ClearMessageBoxes();
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
  int code = AfxWinMain(nullptr, nullptr, (LPSTR) "", SW_SHOW);
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Handled(), std::vector<std::string>({"view"}));
  ASSERT_EQ(MessageBoxes().size(), 1u);  // the appended line was not saved
  EXPECT_GE(app.idleTitleUpdates, 1);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(CNoteDoc::s_alive, 0);
}

}  // namespace
