/*
 * Supplies windows around printing, namely a frame that reports its end and a preview view with an
 * edit bar, and a toolbar control that can be customized. Text typed into the preview bar reaches
 * CQelNewsPreView::OnCmdMsg, goes through ApplyPreviewEdit into a title and four offsets shared by
 * the whole process, and causes a repaint. Escape and the preview's close and print commands post
 * WM_CLOSE, so the running handler returns before its window goes. CQelToolBarBase stands apart:
 * its list of command ids must be filled before the buttons are set up, because button records,
 * images and customize answers follow that list's order.
 */
#include "quotation/controls/dialogs/Bars.h"

#include <cstdlib>
#include <cstring>

#include "quotation/foundation/config/RegisteredMessages.h"

IMPLEMENT_DYNAMIC(CQelPrintWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CDialogBarBase, CDialogBar)
IMPLEMENT_DYNCREATE(CQelNewsPreView, CPreviewView)
IMPLEMENT_DYNAMIC(CQelToolBarBase, CToolBarCtrl)

// The market program's own key: the layout of the toolbar base lives
// beside the customizable toolbar's settings.
const char* const QelToolBarStateKey = "Software\\Sandcove Corp\\Client Software\\Pelvane股票分析软件\\Toolbar Base";
// Saving and restoring must name the same key and value, or a reset in the customize dialog finds
// no saved layout.
const char* const QelToolBarStateValue = "Standard Tool Bar";

namespace {
// Written by controls 26102 to 26105, in that order. The values outlive a preview, so the next one
// starts with them.
int g_printOffset[4] = {0, 0, 0, 0};
}  // namespace

int* GetPrintOffset() { return g_printOffset; }

// Returned by reference so that callers change the one shared title in place; it is constructed on
// first use.
CString& PrintTitle() {
  static CString title;
  return title;
}

// Control 26104, for example, sets offset 2. Empty or non-numeric text counts as 0, and an id
// outside the range changes nothing.
bool ApplyPreviewEdit(UINT id, const CString& text) {
  if (id < 26101 || id > 26105) return false;
  if (id == 26101) PrintTitle() = text;
  else g_printOffset[id - 26102] = std::atoi(text);
  return true;
}

// ---- print window ------------------------------------------------------------------------
CQelPrintWnd::CQelPrintWnd(CWnd* focusAfter, int* openFlag, CWnd* notify)
    : m_pFocusAfter(focusAfter), m_pOpenFlag(openFlag), m_pNotify(notify) {}

// Covers a frame whose window was never created and so got no WM_DESTROY. The flag's variable must
// outlive this object.
CQelPrintWnd::~CQelPrintWnd() {
  if (m_pOpenFlag && *m_pOpenFlag) *m_pOpenFlag = 0;
}

LRESULT CQelPrintWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // A result of -1 makes the window's creation fail, so it is passed on; anything else becomes
      // 0.
      return CFrameWnd::WindowProc(message, wParam, lParam) == -1 ? -1 : 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        PostMessage(WM_CLOSE);
        return 0;
      }
      break;
    case 0x36E:  // WM_ACTIVATETOPLEVEL
      return 0;
    // The notification is sent, not posted, so its receiver is done before the focus moves. The
    // open flag is cleared last and is still set while the receiver runs. IsWindow tests only the
    // handles; both CWnd objects must still exist here.
    case WM_DESTROY: {
      LRESULT r = CFrameWnd::WindowProc(message, wParam, lParam);
      if (m_pNotify && ::IsWindow(m_pNotify->m_hWnd))
        m_pNotify->SendMessage(RegisteredMessage(MessageId::PrintOnPrint), 0, 0);
      if (m_pFocusAfter && ::IsWindow(m_pFocusAfter->m_hWnd)) m_pFocusAfter->SetFocus();
      if (m_pOpenFlag) *m_pOpenFlag = 0;
      return r;
    }
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- preview view ------------------------------------------------------------------------
namespace {
const UINT kPrintCommand = 57607;  // the main window's print command
const UINT kPreviewBarId = 59394;
const UINT kMaxPreviewPages = 2;  // side by side when zoomed out
}  // namespace

// Returns 0 on every path because WM_CREATE passes the result on, and -1 there would cancel the
// preview.
int CQelNewsPreView::CreateBar() {
  auto* bar = new CDialogBarBase;
  CWnd* frame = GetParent();
  if (!frame || !bar->Create(frame, IDD_PREVIEW_BAR, CBRS_TOP | CBRS_BORDER_BOTTOM, kPreviewBarId)) {
    delete bar;
    return 0;  // the preview goes on without its bar
  }
  // Set only after Create succeeded: a bar that deletes itself with its window must not also meet
  // the delete above.
  bar->m_bAutoDelete = TRUE;
  bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS);
  CString text;
  text.Format("%i", GetPrintOffset()[0]);
  bar->SetDlgItemText(26102, text);
  text.Format("%i", GetPrintOffset()[1]);
  bar->SetDlgItemText(26103, text);
  for (UINT id : {26101u, 26102u, 26103u})
    if (CWnd* edit = bar->GetDlgItem(id)) edit->EnableWindow(m_bEditable);
  // Assigned last, because filling the edits sends EN_UPDATE, and OnCmdMsg ignores that while this
  // pointer is null.
  m_pToolBar = bar;
  return 0;
}

LRESULT CQelNewsPreView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The title starts empty for each preview, unlike the offsets, which CreateBar shows again.
      PrintTitle().Empty();
      if (CPreviewView::WindowProc(message, wParam, lParam) == -1) return -1;
      return CreateBar();
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        ClosePreviewWindows();
        return 0;
      }
      break;
    // Without m_pPreviewInfo there is no preview to end, and the window is simply destroyed.
    case WM_CLOSE:
      // the preview ends first, so the frame gets its own view back
      if (m_pPreviewInfo) OnPreviewClose();
      else DestroyWindow();
      return 0;
    default:
      break;
  }
  return CPreviewView::WindowProc(message, wParam, lParam);
}

// Posted messages keep their order, so the view ends its preview before the frame receives its own
// WM_CLOSE.
void CQelNewsPreView::ClosePreviewWindows() {
  if (CWnd* top = GetTopLevelParent()) top->SetFocus();
  PostMessage(WM_CLOSE);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}

BOOL CQelNewsPreView::CanShowTwoPages() const {
  if (m_nZoomState == ZOOM_IN || kMaxPreviewPages == 1) return FALSE;
  // The second test keeps the command enabled while two pages are showing, so the user can go back
  // to one.
  return (m_pPreviewInfo && m_pPreviewInfo->GetMaxPage() > 1) || m_nPages > 1;
}

BOOL CQelNewsPreView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (nID >= 26101 && nID <= 26105) {
    // Other notifications from these controls are swallowed without effect, since the return below
    // covers every code.
    if (nCode == EN_UPDATE && m_pToolBar) {
      CString text;
      m_pToolBar->GetDlgItemText(nID, text);
      ApplyPreviewEdit(nID, text);
      Invalidate();
    }
    return TRUE;
  }
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && nID == AFX_ID_PREVIEW_NUMPAGE) {
    // A non-null pHandlerInfo means the caller only asks whether a handler exists, so nothing may
    // be carried out.
    if (pHandlerInfo) return TRUE;
    if (auto* ui = static_cast<CCmdUI*>(pExtra)) ui->Enable(CanShowTwoPages());
    return TRUE;
  }
  if (nCode == CN_COMMAND && !pHandlerInfo) {
    if (nID == AFX_ID_PREVIEW_CLOSE) {
      ClosePreviewWindows();
      return TRUE;
    }
    if (nID == AFX_ID_PREVIEW_PRINT) {
      // SendMessage returns only when the main window has handled the print command; the preview
      // closes after that.
      if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, kPrintCommand);
      ClosePreviewWindows();
      return TRUE;
    }
  }
  return CPreviewView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- dialog bar base ----------------------------------------------------------------------
LRESULT CDialogBarBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the drawing is dropped. WM_NCCALCSIZE still reaches CDialogBar, so the bar's measurements
  // stay as they were.
  if (message == WM_NCPAINT) return 0;  // no non-client painting
  return CDialogBar::WindowProc(message, wParam, lParam);
}

// ---- toolbar base -------------------------------------------------------------------------
CQelToolBarBase::~CQelToolBarBase() { ReleaseButtons(); }

// m_ids must be filled before this call, as SetupButtons makes one button per id.
BOOL CQelToolBarBase::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT bitmapId, int buttonCx,
                             int buttonCy, int imageCx, int imageCy) {
  if (!CToolBarCtrl::Create(style, rect, parent, id)) return FALSE;
  SetupButtons(bitmapId, buttonCx, buttonCy, imageCx, imageCy);
  return TRUE;
}

void CQelToolBarBase::SetupButtons(UINT bitmapId, int buttonCx, int buttonCy, int imageCx, int imageCy) {
  SetButtonSize(CSize(buttonCx, buttonCy));
  // A toolbar control accepts a new image size only before its first bitmap is added.
  SetBitmapSize(CSize(imageCx, imageCy));
  if (m_bitmap.m_hObject) m_bitmap.DeleteObject();
  const int count = int(m_ids.GetSize());
  // The control is given the bitmap's handle, so the bitmap is kept as a member. Its images must
  // stand in the order of m_ids; if loading fails, the buttons are added all the same.
  if (m_bitmap.LoadBitmap(bitmapId)) AddBitmap(count, &m_bitmap);
  delete[] m_pButtons;
  // At least one zeroed record is allocated, so the pointer is non-null even with no ids. The
  // records are kept to answer TBN_GETBUTTONINFO later.
  m_pButtons = new TBBUTTON[count > 0 ? count : 1]();
  for (int i = 0; i < count; i++) {
    TBBUTTON& b = m_pButtons[i];
    b.iBitmap = i;
    b.idCommand = int(m_ids[i]);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
    AddButtons(1, &b);
    // The control has already copied the record, so a change made to it here reaches only the
    // stored one.
    OnButtonAdded(bitmapId, i, &b);
  }
}

int CQelToolBarBase::CommandFromPoint(int x, int y) {
  const int count = GetButtonCount();
  for (int i = 0; i < count; i++) {
    CRect r;
    // GetItemRect fails for a hidden button, which is thereby passed over.
    if (GetItemRect(i, &r) && r.PtInRect(CPoint(x, y))) {
      TBBUTTON b{};
      if (GetButton(i, &b)) return b.idCommand;
    }
  }
  return -1;
}

LRESULT CQelToolBarBase::SendCommand(UINT command, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->m_hWnd) return 0;
  return main->SendMessage(WM_COMMAND, command, lParam);
}

// Clearing the pointer and the ids makes a second call harmless, but the ids must be filled again
// before another setup.
void CQelToolBarBase::ReleaseButtons() {
  delete[] m_pButtons;
  m_pButtons = nullptr;
  m_ids.RemoveAll();
  if (m_bitmap.m_hObject) m_bitmap.DeleteObject();
}

// Takes the text before the first newline, whereas ToolbarLabelFromString takes a later part. An
// id without a string gives an empty text.
CString CQelToolBarBase::TooltipFor(UINT command) {
  CString text;
  text.LoadString(command);
  const int newline = text.Find('\n');
  if (newline >= 0) text = text.Left(newline);
  if (text.GetLength() > 79) text = text.Left(79);
  return text;
}

LRESULT CQelToolBarBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // The control handles the press first; the command then goes out on the press itself, without
    // waiting for the release.
    LRESULT r = CToolBarCtrl::WindowProc(message, wParam, lParam);
    const int command = CommandFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (command != -1) SendCommand(UINT(command), 0);
    return r;
  }
  return CToolBarCtrl::WindowProc(message, wParam, lParam);
}

BOOL CQelToolBarBase::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header) return CToolBarCtrl::OnChildNotify(message, wParam, lParam, result);
  LRESULT r = 0;
  switch (header->code) {
    case TBN_GETBUTTONINFO: {
      auto* info = reinterpret_cast<NMTOOLBAR*>(lParam);
      // The customize dialog asks for items 0, 1, 2 and so on until the answer is 0. With five
      // ids, item 5 ends the list.
      if (info->iItem >= 0 && info->iItem < int(m_ids.GetSize()) && m_pButtons) {
        CString text;
        text.LoadString(m_ids[info->iItem]);
        if (info->pszText && info->cchText > 0) {
          strncpy(info->pszText, text, size_t(info->cchText - 1));
          // strncpy writes no terminator when it cuts the text, so one is set here.
          info->pszText[info->cchText - 1] = 0;
        }
        info->tbButton = m_pButtons[info->iItem];
        r = 1;
      }
      break;
    }
    case TBN_BEGINDRAG:
      if (result) *result = 0;
      // FALSE leaves the notification unhandled, so it goes on to the parent; the cases that break
      // return TRUE and end it here.
      return FALSE;
    case TBN_ENDDRAG:
    case TBN_ENDADJUST:
    case TBN_TOOLBARCHANGE:
      break;
    case TBN_BEGINADJUST:
      // Saved as the dialog opens, so that TBN_RESET can bring back the layout from before the
      // user's changes.
      SaveState(HKEY_CURRENT_USER, QelToolBarStateKey, QelToolBarStateValue);
      break;
    case TBN_RESET:
      RestoreState(HKEY_CURRENT_USER, QelToolBarStateKey, QelToolBarStateValue);
      r = 1;
      break;
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
      // A nonzero answer lets the user insert or remove the button in question.
      r = 1;
      break;
    case TBN_CUSTHELP:
      AfxMessageBox("Help not implemented!");
      break;
    default:
      return CToolBarCtrl::OnChildNotify(message, wParam, lParam, result);
  }
  if (result) *result = r;
  return TRUE;
}
