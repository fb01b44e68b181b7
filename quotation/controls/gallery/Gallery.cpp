/*
 * Runs the gallery program: RunGallery reads the arguments, builds the window of one page and
 * pumps messages until that window is gone. With a shot path it instead handles the waiting
 * messages, saves the window's surface as a PNG and destroys the window, returning 0 or 1 for the
 * outcome. The frame, bars and preview pages share RunFrame, while the kit and dialog pages have
 * their own loops and the folder page runs in RunFolderPage. The dialog and the frame record the
 * clicks and commands they receive before handing them to their base classes, so a driver can read
 * them afterwards.
 */
#include "quotation/controls/gallery/Gallery.h"

#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/present.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/MessagePump.h"

BOOL CGalleryDialog::OnInitDialog() {
  // The nested page goes in first, so the outer skinning finds it a child
  // dialog and leaves its button to the page.
  CRect place;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_QV_NESTED), &place);
  // A child window is positioned in its parent's client coordinates, while GetWindowRect answers
  // in screen coordinates.
  ScreenToClient(&place);
  if (nested.Create(IDD_QV_NESTED, this))
    nested.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return CQelBaseDialog::OnInitDialog();
}

BOOL CGalleryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, the same high word a menu command carries, so such commands would be recorded
  // too. OK and Cancel are left out of the record but still reach the base.
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
    clicks.push_back(LOWORD(wParam));
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// ---- the frame page ----------------------------------------------------------------------
namespace {
// A page of the frame: its closing takes its tab with it.
class CGalleryPage : public CMDIChildWnd {
 public:
  explicit CGalleryPage(CTabBar* bar) : m_bar(bar) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      // The close goes to the tab bar and not to the base class, whose default handling would
      // destroy the window without the tab bar knowing.
      m_bar->RemoveTabByFrame(this, TRUE);
      return 0;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }
  CTabBar* m_bar;
};
}  // namespace

// The order of creation matters: the strip is a child of the band's host dialog, so the band comes
// first, and the pages are added to a tab bar that already exists. Failure of the frame or its
// caption ends the whole creation; a strip, cool bar or page that fails is just left out.
BOOL CGalleryFrame::CreateFrame() {
  if (!Create(nullptr, "黄金行情分析系统",
              WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
              CRect(20, 20, 820, 520)))
    return FALSE;
  if (!title.Create(nullptr, "标题栏", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, TitleBarId)) return FALSE;
  title.m_rcMargins.bottom = 0;
  tabs.LoadSkin(WriteTabBarTheme(GetProgramPath() + "res\\"), "tabbar");
  tabs.Create(this, IDD_TABBAR, CBRS_LEFT | CBRS_BORDER_RIGHT | CBRS_TOOLTIPS, IDD_TABBAR);
  band.Create(this, 24, IDD_TOOLBAR_HOST);
  strip.SetButtonSize(100, 21);
  if (strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &band.Host(), 1234)) {
    strip.SetTextFont(17, "Arial");
    const char* names[] = {"黄金", "白银", "铂金"};
    const char* data[] = {"Au9999", "Ag(T+D)", "Pt9995"};
    for (int i = 0; i < 3; i++) strip.AddButton(30001 + i, 0x00FFFF, 0x333333, names[i], data[i], 0, 0);
    strip.FitToButtons(0);
    strip.SetWindowPos(nullptr, 4, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The strip's parent is the band's host, so the frame is named as owner to receive what the
    // strip reports to its owner.
    strip.SetOwner(this);
  }
  // Creates the frame's dock bars, which DockControlBar below needs in order to find the bottom
  // one.
  EnableDocking(CBRS_ALIGN_ANY);
  if (cool.Create(CoolBarTitle, this, CSize(300, 90), TRUE, CoolBarId, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM)) {
    coolContent.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 10, 10), &cool, 1);
    coolContent.SetWindowText("委托");
    cool.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&cool, AFX_IDW_DOCKBAR_BOTTOM);
  }
  const char* pages[] = {"黄金", "白银", "报价"};
  for (const char* name : pages) {
    auto* page = new CGalleryPage(&tabs);
    if (!page->Create(nullptr, name, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, rectDefault, this)) continue;
    tabs.AddTab(page, "ab");
    // Each new page is selected in turn, so the last one, 报价, is the selected tab at the end.
    tabs.SelectButton(tabs.FindButton(page));
    tabs.SetTabText(page, name);
  }
  RecalcLayout();
  return TRUE;
}

void CGalleryFrame::ShowFrame() {
  ShowWindow(SW_SHOW);
  UpdateWindow();
  if (band.Host().m_hWnd) {
    // made at the top of the client area, the strip's host goes below the
    // caption's menu bar as a move of the frame puts it, not over the caption
    band.Host().ShowHost(TRUE);
    ::SetWindowPos(band.Host().m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void CGalleryFrame::RecalcLayout(BOOL) {
  // the caption spans the top of the frame; the bars and the pages lay out
  // below it
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  CRect client;
  GetClientRect(&client);
  if (title.m_hWnd) {
    title.SetWindowPos(nullptr, 0, 0, client.Width(), CaptionHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The limit keeps the rectangle from turning over in a very low window: with a client height
    // of 20 the top becomes 20 rather than 30, leaving an empty area.
    client.top = std::min(client.bottom, client.top + CaptionHeight);
  }
  // Lays the bars out inside the reduced rectangle and gives what remains to the pane with the id
  // AFX_IDW_PANE_FIRST.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, &client);
  m_bInRecalcLayout = FALSE;
}

LRESULT CGalleryFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
  // The lParam is read as a zero-terminated string and copied at once, so it need only live during
  // the call. A wParam of 30001 with the text Au9999 is stored as "30001 Au9999".
  if (message == RegisteredMessage(MessageId::FloatToolBar))
    floatCommands.push_back(std::to_string(wParam) + " " + reinterpret_cast<const char*>(lParam));
  return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

namespace {
// Shows a page's main window until it is closed, or, with a shot path,
// paints it once, writes the PNG and ends.
int RunFrame(CWinApp& app, CFrameWnd* frame, const std::string& shot) {
  app.m_pMainWnd = frame;
  MSG msg;
  if (!shot.empty()) {
    messagepump::RunWaiting();
    // The surface is looked up by window handle, so the picture must be saved before the window is
    // destroyed.
    const BOOL ok = PresentSavePNG(PresentFindSurface(frame->m_hWnd), nullptr, shot.c_str());
    frame->DestroyWindow();
    return ok ? 0 : 1;
  }
  while (::IsWindow(frame->m_hWnd) && messagepump::NextMessage(msg)) {
    // The windows from the message's target up to the frame may take the message first, for
    // instance as a shortcut key; only what they leave is translated and dispatched.
    if (!CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  return 0;
}
}  // namespace

int RunGallery(int argc, char** argv) {
  std::string shot;
  bool framePage = false, barsPage = false, folderPage = false, previewPage = false, kitPage = false;
  for (int i = 1; i < argc; i++) {
    // The path is taken only if another argument follows; a trailing --shot has no effect.
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
    if (std::strcmp(argv[i], "--frame") == 0) framePage = true;
    if (std::strcmp(argv[i], "--bars") == 0) barsPage = true;
    if (std::strcmp(argv[i], "--folder") == 0) folderPage = true;
    if (std::strcmp(argv[i], "--preview") == 0) previewPage = true;
    if (std::strcmp(argv[i], "--kit") == 0) kitPage = true;
  }
  // With several page switches the first test that matches wins, in the order kit, folder,
  // preview, bars, frame, so "--frame --bars" opens the bars page. Anything else, including
  // --dialog, which is never tested for, falls through to the dialog page.
  if (kitPage) {
    CWinApp app("qv-gallery");
    auto* page = new CGalleryKitPage;
    page->deleteOnClose = true;
    if (!page->CreatePage(CRect(40, 40, 520, 360))) return 1;
    page->UpdateWindow();
    MSG msg;
    if (!shot.empty()) {
      messagepump::RunWaiting();
      const BOOL ok = PresentSavePNG(PresentFindSurface(page->m_hWnd), nullptr, shot.c_str());
      page->DestroyWindow();
      return ok ? 0 : 1;
    }
    // The page may delete itself when it closes, so the loop tests a copy of the handle and does
    // not touch the object again.
    const HWND window = page->m_hWnd;
    while (::IsWindow(window) && messagepump::NextMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    return 0;
  }
  if (folderPage) return RunFolderPage(shot);
  if (previewPage) {
    CWinApp app("qv-gallery");
    CFrameWnd* frame = CreatePreviewPage();
    return frame ? RunFrame(app, frame, shot) : 1;
  }
  if (barsPage) {
    CWinApp app("qv-gallery");
    auto* frame = new CGalleryBarsFrame;
    if (!frame->CreateFrame(CRect(20, 20, 820, 560))) return 1;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return RunFrame(app, frame, shot);
  }
  if (framePage) {
    CWinApp app("qv-gallery");
    auto* frame = new CGalleryFrame;
    if (!frame->CreateFrame()) return 1;
    frame->ShowFrame();
    return RunFrame(app, frame, shot);
  }
  // The dialog is a local object that outlives its window, so the loop below can go on reading its
  // handle after the window is destroyed.
  CGalleryDialog dialog;
  if (!dialog.Create(IDD_QV_DIALOG, nullptr)) return 1;
  dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  if (!shot.empty()) {
    MSG msg;
    messagepump::RunWaiting();
    const BOOL ok = PresentSavePNG(PresentFindSurface(dialog.m_hWnd), nullptr, shot.c_str());
    dialog.DestroyWindow();
    return ok ? 0 : 1;
  }
  MSG msg;
  while (::IsWindow(dialog.m_hWnd) && messagepump::NextMessage(msg)) {
    if (!CWnd::WalkPreTranslateTree(dialog.m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // Ending a modeless dialog by OK or Cancel only hides it. Destroying the hidden window here
    // makes the next loop test fail, and the program ends.
    if (::IsWindow(dialog.m_hWnd) && !dialog.IsWindowVisible()) dialog.DestroyWindow();
  }
  return 0;
}
