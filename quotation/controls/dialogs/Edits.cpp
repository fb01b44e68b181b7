/*
 * Routes window messages of the dialog controls to C++ handlers and keeps the text of the chat
 * log. The tab control's window procedure hands selected messages to virtual methods, so a derived
 * class changes one by overriding it. In the chat log, AddLine either queues a line or passes it
 * to AppendLine, which writes at the end and trims the start. Clicks on links arrive through
 * OnChildNotify, which checks the link text before OpenLink runs.
 */
#include "quotation/controls/dialogs/Edits.h"

#include <shellapi.h>

#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/DrawingResources.h"
#include "quotation/foundation/helpers/SystemPaths.h"

IMPLEMENT_DYNAMIC(CQelEdit, CEdit)
IMPLEMENT_DYNAMIC(CQelTabCtrl, CTabCtrl)
IMPLEMENT_DYNAMIC(CQelFileDialogBase, CFileDialog)
IMPLEMENT_DYNAMIC(CChatRichEd, CRichEditCtrl)

// ---- edit ---------------------------------------------------------------------------------
LRESULT CQelEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return CEdit::WindowProc(message, wParam, lParam) == -1 ? -1 : 0;
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---- tab control ------------------------------------------------------------------------
BOOL CQelTabCtrl::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CBrush face(GetDrawingResources().faceColor);
  dc->FillRect(&client, &face);
  return TRUE;
}

// Base handlers call Default(), which resends the message MFC is processing with its original
// parameters, so arguments altered by an override do not reach the control that way.
LRESULT CQelTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_CREATE:
      return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return OnEraseBkgnd(CDC::FromHandle(HDC(wParam)));
    case WM_SIZE:
      OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_HSCROLL: {
      // The control must scroll first, so that the repaint shows the new tab positions.
      LRESULT r = CTabCtrl::WindowProc(message, wParam, lParam);
      // The strip's arrow buttons scrolled the tabs: repaint them all.
      if (lParam) Invalidate(TRUE);
      return r;
    }
    default:
      return CTabCtrl::WindowProc(message, wParam, lParam);
  }
}

// ---- file dialog ---------------------------------------------------------------------------
DWORD CQelFileDialogBase::StructSize() { return IsOsFamily(2) ? 76 : 88; }

CQelFileDialogBase::CQelFileDialogBase(BOOL open, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                                       CWnd* parent)
    : CFileDialog(open, defaultExt, fileName, flags, filter, parent) {}

// ---- chat log -----------------------------------------------------------------------------
CChatRichEd::CChatRichEd() {
  // The rich edit window class must be registered before any such window is created; the static
  // makes this happen once per process.
  static const BOOL loaded = AfxInitRichEdit2();
  (void)loaded;
  m_cf.cbSize = sizeof m_cf;
  m_cf.dwMask = 0xF800002F;
  m_cf.dwEffects = 0;
  m_cf.yHeight = 200;
  m_cf.yOffset = 0;
  m_cf.crTextColor = 0;
  m_cf.bCharSet = 134;
  m_cf.bPitchAndFamily = 49;
  // Copying one byte less than the array holds keeps the zero that m_cf's initializer put at its
  // end.
  strncpy(m_cf.szFaceName, "宋体", sizeof m_cf.szFaceName - 1);
}

void CChatRichEd::AddLine(const CString& text, COLORREF color) {
  if (m_bHold) m_pending.AddTail(text);
  else AppendLine(text, color);
}

void CChatRichEd::AppendLine(const CString& text, COLORREF color) {
  if (!m_hWnd) return;
  CString line = text;
  if (m_bTimeStamp) {
    const DWORD now = GetNowTimeNumber();
    // The time is a number of the form HHMMSS: 93005 gives 9, then 930 % 100 = 30, then 5, shown
    // as 09:30:05.
    line.Format("%02d:%02d:%02d %s", int(now / 10000), int(now / 100 % 100), int(now % 100), (LPCSTR)text);
  }
  const long n = GetTextLength();
  HWND focus = ::GetFocus();
  SendMessage(EM_HIDESELECTION, 1, 1);
  SetSel(n, n);
  CHARFORMAT2 cf = m_cf;
  // Only the colour is applied to the insertion point, and the automatic colour flag must be off
  // or the given colour would be ignored.
  cf.dwMask = CFM_COLOR;
  cf.dwEffects &= ~CFE_AUTOCOLOR;
  cf.crTextColor = color;
  SetSelectionCharFormat(cf);
  ReplaceSel(line, FALSE);
  const long end = GetTextLength();
  SetSel(end, end);
  // The test uses the length before this line was added. With n = 130000 and a 20-character line,
  // 130020 characters shrink to 80020; n then lies past the end and the control clamps the
  // selection to it.
  if (n > TrimAbove) {
    SetSel(0, TrimCount);
    ReplaceSel("", FALSE);
    SetSel(n, n);
  }
  SendMessage(EM_HIDESELECTION, 0, 1);
  SendMessage(EM_SCROLLCARET);
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

void CChatRichEd::Clear() {
  SetSel(0, -1);
  ReplaceSel("", FALSE);
}

bool CChatRichEd::IsOpenableLink(const CString& text) {
  CString lower = text;
  lower.MakeLower();
  const char* scheme = lower.Find("https://") == 0 ? "https://" : lower.Find("http://") == 0 ? "http://" : nullptr;
  if (!scheme || text.GetLength() <= int(strlen(scheme))) return false;
  for (int i = 0; i < text.GetLength(); i++) {
    // Without the unsigned cast, bytes above 0x7F could be negative and fail the comparison with
    // the space.
    const unsigned char c = (unsigned char)text[i];
    if (c <= ' ' || c == '"' || c == '\'' || c == '`' || c == 0x7F) return false;
  }
  return true;
}

void CChatRichEd::OpenLink(const CString& link) {
  ::ShellExecute(m_hWnd, "open", link, nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL CChatRichEd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header || header->code != EN_LINK)
    return CRichEditCtrl::OnChildNotify(message, wParam, lParam, result);
  auto* link = reinterpret_cast<ENLINK*>(lParam);
  if (link->msg == WM_LBUTTONDOWN) {
    CString text;
    GetTextRange(link->chrg.cpMin, link->chrg.cpMax, text);
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // The log shows what others wrote: only web addresses go to the shell.
    if (IsOpenableLink(text)) OpenLink(text);
    ::SetCursor(old);
    // A nonzero result tells the control to skip its own handling of the mouse message.
    if (result) *result = 1;
    return TRUE;
  }
  // The link was already handled on the press, so the release is only swallowed.
  if (link->msg == WM_LBUTTONUP) {
    if (result) *result = 1;
    return TRUE;
  }
  return CRichEditCtrl::OnChildNotify(message, wParam, lParam, result);
}
