/*
 * Runs dialogs in a private message loop and gives them skinned buttons, a drawn help image and
 * self-deletion. DoModal creates the window and enters RunModalLoop, which pumps messages until
 * QelContinueModal is cleared in m_stateFlags; ShowDialog reaches the same loop later through a
 * posted message. That flags word is the shared state: EndDialog reads it to pick the way to
 * close, and WindowProc reads it to decide who handles an exception. Buttons are skinned in
 * OnInitDialog and released on WM_DESTROY, while the child windows still exist. With a filled
 * owner slot, closing destroys the window and PostNcDestroy deletes the object.
 */
#include "quotation/controls/dialogs/BaseDialog.h"

#include <dlfcn.h>

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

IMPLEMENT_DYNAMIC(CQelBaseDialog, CDialog)

namespace {
// An object of this module, whose address names the module.
const char g_moduleAnchor = 0;

UINT BaseOpenDataTipMessage() { return RegisteredMessage(MessageId::OpenDataTip); }

// Loads the strip on the first call and keeps it for the life of the process. A failed load is
// remembered too, so painting doesn't retry it each time; callers get null and must skip the
// drawing.
CImageList* HelpImages() {
  static CImageList* images = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* list = new CImageList;
    if (list->Create(QelHelpImagesBitmap, 16, 0, RGB(0, 128, 128))) images = list;
    else delete list;
  }
  return images;
}
}  // namespace

// Asks the loader which module holds g_moduleAnchor, so code linked into a library gets the
// library's name, not the program's. "/opt/app/libx.so" gives "libx.so"; a path without a slash is
// kept whole, and a failed lookup gives an empty name.
const CString& QelModuleFileName() {
  static CString name = [] {
    Dl_info info{};
    CString path;
    if (::dladdr(&g_moduleAnchor, &info) && info.dli_fname) path = info.dli_fname;
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
  }();
  return name;
}

CQelBaseDialog::CQelBaseDialog() = default;
CQelBaseDialog::CQelBaseDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CQelBaseDialog::~CQelBaseDialog() {
  // Deleting a button object that is still attached would destroy its window, so the buttons are
  // detached first.
  if (m_hWnd) m_ctrlManager.UnskinAll(this);
}

CString CQelBaseDialog::DialogKey() const {
  CString key;
  key.Format("%s-%i", (LPCSTR)QelModuleFileName(), int(m_nIDHelp));
  return key;
}

// Returns -1 when there is no template, when creation fails or when an exception ends the run;
// otherwise the result given to EndDialog.
INT_PTR CQelBaseDialog::DoModal() {
  LPCDLGTEMPLATE tmpl = m_lpDialogTemplate;
  if (m_lpszTemplateName) {
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC found = ::FindResource(inst, m_lpszTemplateName, RT_DIALOG);
    tmpl = found ? (LPCDLGTEMPLATE)::LockResource(::LoadResource(inst, found)) : nullptr;
  }
  if (!tmpl) return -1;
  HWND parent = PreModal();
  bool enabledParent = false;
  // The owner is disabled here only if it was enabled, and enabledParent records that. An owner
  // that something else had already disabled stays disabled afterwards.
  if (parent && parent != ::GetDesktopWindow() && ::IsWindowEnabled(parent)) {
    ::EnableWindow(parent, FALSE);
    enabledParent = true;
  }
  // Both are set before creation because OnInitDialog may already call EndDialog. That stores its
  // result and clears the flag, so the loop below is skipped and the result survives.
  m_nModalResult = -1;
  m_stateFlags |= QelContinueModal;
  try {
    if (CreateIndirect(tmpl, CWnd::FromHandle(parent)) && (m_stateFlags & QelContinueModal)) {
      CentreUnplaced(parent);
      DWORD flags = QelLoopShowOnIdle;
      if (GetStyle() & DS_NOIDLEMSG) flags |= QelLoopNoIdleMsg;
      RunModalLoop(flags);
    }
    // Order matters from here: hide the dialog, enable the owner, hand it the activation, then
    // destroy the window. If the window went while the owner was still disabled, the system could
    // activate some other window.
    if (m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  } catch (CException* e) {
    e->Delete();
    m_nModalResult = -1;
  } catch (...) {
    m_nModalResult = -1;
  }
  if (enabledParent) ::EnableWindow(parent, TRUE);
  if (parent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  m_stateFlags &= ~(QelModalLoop | QelContinueModal);
  if (m_hWnd) DestroyWindow();
  return m_nModalResult;
}

void CQelBaseDialog::CentreUnplaced(HWND owner) {
  // A modal dialog whose template gives no place (0, 0) and that its
  // initialisation left there opens centred on its owner, as a dialog of
  // the system's modal loop does, not over the owner's top left corner.
  if (!m_hWnd || (GetStyle() & WS_CHILD)) return;
  // A child-less template position of (0, 0) lands on the owner's client origin. With that origin
  // at (200, 150), a window still at exactly (200, 150) counts as unplaced; one that OnInitDialog
  // moved to (210, 150) is left alone.
  HWND root = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
  POINT origin{0, 0};
  if (root) ::ClientToScreen(root, &origin);
  CRect place;
  GetWindowRect(&place);
  if (place.left != origin.x || place.top != origin.y) return;
  CenterWindow(root && ::IsWindowVisible(root) ? CWnd::FromHandle(root) : nullptr);
  GetWindowRect(&place);
  // A dialog larger than its owner can be centred off the screen's top or left: a left of -30
  // becomes 0, which keeps the caption within reach.
  if (place.left < 0 || place.top < 0)
    SetWindowPos(nullptr, place.left < 0 ? 0 : place.left, place.top < 0 ? 0 : place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pumps the thread's queue until QelContinueModal is cleared, the window dies or WM_QUIT arrives.
// The return value is m_nModalResult, or -1 for WM_QUIT.
int CQelBaseDialog::RunModalLoop(DWORD flags) {
  HWND self = m_hWnd;
  bool idle = !(flags & QelLoopShowOnIdle) || (GetStyle() & WS_VISIBLE);
  bool showIdle = (flags & QelLoopShowOnIdle) && !(GetStyle() & WS_VISIBLE);
  HWND parent = ::GetParent(self);
  m_stateFlags |= QelModalLoop | QelContinueModal;
  MSG msg{};
  try {
    while (m_stateFlags & QelContinueModal) {
      // Idle moments: show the window the first time, tell the parent.
      while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (showIdle) {
          ShowWindow(SW_SHOWNORMAL);
          UpdateWindow();
          showIdle = false;
        }
        if (!(flags & QelLoopNoIdleMsg) && parent) ::SendMessage(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(self));
        if (!(flags & QelLoopNoKickIdle)) ::SendMessage(self, 0x36A, 0, 0);
        idle = false;
        // A handler of the idle messages may have ended the loop. StopModal posts nothing, so
        // without this test WaitMessage could sleep although the loop is over.
        if (!(m_stateFlags & QelContinueModal)) break;
        ::WaitMessage();
      }
      if (!(m_stateFlags & QelContinueModal)) break;
      if (!::GetMessage(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage(int(msg.wParam));
        // WM_QUIT is posted again just above so that the outer loops of the thread also see it and
        // end.
        m_stateFlags &= ~(QelModalLoop | QelContinueModal);
        return -1;
      }
      if (showIdle && (msg.message == WM_SYSKEYDOWN || msg.message == 0x118)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showIdle = false;
      }
      // Messages for the dialog and its children go through the PreTranslateMessage chain first.
      // Those for other windows of the thread are just dispatched, so the dialog's keys don't act
      // on them.
      const bool ours = msg.hwnd && ::IsWindow(self) && (msg.hwnd == self || ::IsChild(self, msg.hwnd));
      if (!(ours && CWnd::WalkPreTranslateTree(self, &msg))) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      if (!::IsWindow(self)) break;
    }
  } catch (CException* e) {
    // A handler that throws ends this dialog's loop, not the caller's.
    e->Delete();
  } catch (...) {
  }
  (void)idle;
  m_stateFlags &= ~(QelModalLoop | QelContinueModal);
  return m_nModalResult;
}

// Stores the result before clearing the flag, then posts WM_NULL to wake a loop that sleeps in
// WaitMessage. A call while no loop is meant to run just changes the result.
void CQelBaseDialog::EndModalLoop(int result) {
  m_nModalResult = result;
  if (m_stateFlags & QelContinueModal) {
    m_stateFlags &= ~QelContinueModal;
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);
  }
}

void CQelBaseDialog::EndDialog(int result) {
  if (m_stateFlags & QelContinueModal) EndModalLoop(result);
  else CDialog::EndDialog(result);
}

BOOL CQelBaseDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (AfxGetApp()) {
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(QelDialogIcon));
    if (icon) {
      SendMessage(WM_SETICON, 1, LPARAM(icon));
      SendMessage(WM_SETICON, 0, LPARAM(icon));
    }
  }
  // This runs after the base call because data exchange there may attach member objects to
  // buttons. SkinControl leaves such buttons alone.
  m_ctrlManager.SkinAll(this);
  return TRUE;
}

void CQelBaseDialog::OnOK() {
  // With a filled owner slot, DestroyWindow ends in PostNcDestroy and deletes this object, so no
  // member may be touched after it. This path does no data exchange.
  if (m_ppOwnerSlot && *m_ppOwnerSlot) {
    DestroyWindow();
    return;
  }
  // A failed validation leaves the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CQelBaseDialog::OnCancel() {
  OnBeforeCancel();
  if (m_ppOwnerSlot && *m_ppOwnerSlot) {
    DestroyWindow();
    return;
  }
  EndDialog(IDCANCEL);
}

// OnBeforeDelete runs for modal dialogs too, although those aren't deleted here. The owner's
// pointer is cleared before the deletion, so code run by the destructor finds null there.
void CQelBaseDialog::PostNcDestroy() {
  OnBeforeDelete();
  if (m_ppOwnerSlot && *m_ppOwnerSlot) {
    *m_ppOwnerSlot = 0;
    delete this;
    return;
  }
  CDialog::PostNcDestroy();
}

BOOL CQelBaseDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == 0x4D) {  // F1 was pressed
    // GetKeyState is negative while the key is down, so this swallows F1 without Shift and passes
    // Shift+F1 on.
    if (::GetKeyState(VK_SHIFT) >= 0) return TRUE;
  } else if (msg->message >= WM_KEYDOWN && msg->message <= 0x109) {
    if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, msg)) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CQelBaseDialog::OnNcHitTest(CPoint point) {
  return CDialog::DefWindowProc(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

// The strip is 16 pixels wide, as is one image of the help strip. For a window whose right edge is
// at 500 it covers x from 426 to 441, over the window's full height.
BOOL CQelBaseDialog::InHelpStrip(CPoint point) const {
  if (!(GetExStyle() & WS_EX_CONTEXTHELP)) return FALSE;
  CRect window;
  GetWindowRect(&window);
  return point.y >= window.top && point.y < window.bottom && point.x >= window.right - 74 &&
         point.x < window.right - 58;
}

void CQelBaseDialog::OnNcLButtonDown(UINT hitCode, CPoint point) {
  if (hitCode != HTHELP && !InHelpStrip(point)) {
    CDialog::DefWindowProc(WM_NCLBUTTONDOWN, hitCode, MAKELPARAM(point.x, point.y));
    return;
  }
  CString key;
  // Asks through a message with wParam 0, which OnOpenDataTip answers with DialogKey. A derived
  // window procedure can give another key, and an empty one means no help.
  SendMessage(BaseOpenDataTipMessage(), 0, reinterpret_cast<LPARAM>(&key));
  if (key.IsEmpty()) return;
  const CString path = GetSystemPath(FolderKind::Setting) + "HelpID.cfg";
  const CString text = LookupHelpText(path, "[" + key + "]");
  PopupDataTip(point.x, point.y, "", text, DTF_PINNED, AfxGetMainWnd(), FALSE);
}

// Without a window this is a plain DoModal. With one, codes 1 to 5 show the window and return at
// once; the modal loop starts later from the queue, so the caller doesn't wait for a result.
int CQelBaseDialog::ShowDialog(int code) {
  if (!m_hWnd) {
    m_stateFlags = QelContinueModal;
    return int(DoModal());
  }
  switch (code) {
    case 0x12:
      m_bClosing = 1;
      if (m_stateFlags & QelContinueModal) EndModalLoop(IDCANCEL);
      else CDialog::EndDialog(IDCANCEL);
      return 0;
    case 0x111:
      m_bClosing = 1;
      EndModalLoop(IDOK);
      return 0;
    case 0:
    case 6:
      m_stateFlags &= ~(QelModalLoop | QelContinueModal);
      ShowWindow(code);
      return 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      try {
        m_stateFlags = QelContinueModal;
        m_nModalResult = -1;
        ShowWindow(code);
        m_stateFlags &= ~(QelModalLoop | QelContinueModal);
        // The message number as wParam marks this as a request to run the loop. The 5 is its
        // flags: QelLoopNoIdleMsg (1) plus QelLoopShowOnIdle (4).
        PostMessage(BaseOpenDataTipMessage(), BaseOpenDataTipMessage(), 5);
        SetFocus();
      } catch (CException* e) {
        e->Delete();
      }
      if (m_bClosing == 1 && m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
      return 0;
    default:
      return 0;
  }
}

// Clears every state bit but leaves m_nModalResult as it was, unlike EndModalLoop.
void CQelBaseDialog::StopModal() {
  m_stateFlags = 0;
  if (m_hWnd) SendMessage(WM_NULL);
}

// One message serves two requests. With its own number as wParam it runs the modal loop with
// lParam as flags; otherwise a nonzero lParam is a CString that receives the key.
LRESULT CQelBaseDialog::OnOpenDataTip(WPARAM wParam, LPARAM lParam) {
  if (wParam == BaseOpenDataTipMessage()) {
    RunModalLoop(DWORD(lParam));
    return 0;
  }
  if (lParam) {
    *reinterpret_cast<CString*>(lParam) = DialogKey();
    return lParam;
  }
  return 0;
}

// Default processing comes first, or the caption it paints would cover the image. Its result is
// stored before the tests, so callers have it even when nothing is drawn.
void CQelBaseDialog::DrawHelpButton(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CImageList* images = HelpImages();
  *result = CDialog::WindowProc(message, wParam, lParam);
  const DWORD style = GetStyle();
  const DWORD needed = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
  if ((style & needed) != needed || !(GetExStyle() & WS_EX_CONTEXTHELP) || !images) return;
  CRect window;
  GetWindowRect(&window);
  CWindowDC dc(this);
  // With 18-pixel caption buttons and a window 400 wide, x is 400 - 72 - 3 = 325, measured from
  // the window's left edge.
  const int x = window.Width() - 4 * ::GetSystemMetrics(SM_CXSIZE) - 3;
  const int y = ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYSIZE);
  images->Draw(&dc, 0, CPoint(x, y), ILD_TRANSPARENT);
}

void CQelBaseDialog::OnDestroyDialog() {
  m_ctrlManager.UnskinAll(this);
  PopupDataTip(0, 0, "", "", 0, nullptr, TRUE);
}

LRESULT CQelBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework's window procedure reports and swallows what a handler
  // throws; inside the own modal loop that ends the loop instead.
  if (!(m_stateFlags & QelModalLoop)) return DispatchDialogMessage(message, wParam, lParam);
  try {
    return DispatchDialogMessage(message, wParam, lParam);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // Ends the loop with the result held so far, which is -1 unless something set it earlier.
  EndModalLoop(m_nModalResult);
  return 0;
}

LRESULT CQelBaseDialog::DispatchDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The second test guards against a message number of 0. That would equal WM_NULL, which
  // EndModalLoop and StopModal send to this window.
  if (message == BaseOpenDataTipMessage() && message) return OnOpenDataTip(wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_NCPAINT:
      DrawHelpButton(message, wParam, lParam, &result);
      return result;
    case WM_NCACTIVATE:
      DrawHelpButton(message, wParam, lParam, &result);
      return TRUE;
    case WM_PAINT: {
      // Constructing the paint DC validates the window; without it WM_PAINT would keep coming
      // back.
      CPaintDC dc(this);
      CImageList* images = HelpImages();
      (void)images;
      DrawHelpButton(WM_NULL, 0, 0, &result);
      return 0;
    }
    case WM_DESTROY:
      OnDestroyDialog();
      break;
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_HELP:
      return OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == IDHELP && HIWORD(wParam) == 0) {
        OnHelp();
        return 0;
      }
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
