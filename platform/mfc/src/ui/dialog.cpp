// Dialogs and dialog data exchange.
#include "mfc/ui/wnd.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

// Runs modal and modeless dialogs from templates and moves values between their controls and
// program variables. DoModal and CreateIndirect bind the CDialog object to its window during
// creation, so that AfxDlgProc can find the object and call OnInitDialog. UpdateData starts the
// exchange: FALSE fills the controls when the dialog opens, TRUE reads them back in OnOK. The DDX
// functions prepare a control through CDataExchange, and the id recorded there tells a later DDV
// check or Fail which field to act on. A refused field raises an exception, which ends the
// exchange.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {
// Modal dialogs of this thread, innermost last, and the message filter that
// gives their windows PreTranslateMessage inside the dialog loop.
thread_local std::vector<CDialog*> t_modal;
thread_local HHOOK t_filter = nullptr;

// The system runs the message loop of a modal dialog itself and calls this hook before it handles
// a message. TRUE means the message is used up and the loop drops it.
LRESULT CALLBACK msgFilter(int code, WPARAM wp, LPARAM lp) {
  if (code == MSGF_DIALOGBOX && !t_modal.empty()) {
    MSG* m = (MSG*)lp;
    // Only the innermost dialog is served. Messages of a message box on top of it also arrive
    // here, but its windows are neither the dialog nor its children, so they pass on.
    HWND dlg = t_modal.back()->m_hWnd;
    if (dlg && m->hwnd && (m->hwnd == dlg || ::IsChild(dlg, m->hwnd)) && CWnd::WalkPreTranslateTree(dlg, m))
      return TRUE;
  }
  return ::CallNextHookEx(t_filter, code, wp, lp);
}

// The message filter of the unloading thread goes with a library that
// carries this layer.
struct FilterHookRelease {
  ~FilterHookRelease() {
    if (t_filter) ::UnhookWindowsHookEx(t_filter);
    t_filter = nullptr;
  }
};
const FilterHookRelease g_filterHookRelease;
}  // namespace

// FALSE leaves a message to the system's default dialog handling. For WM_INITDIALOG, TRUE asks the
// system to set the initial focus; an override of OnInitDialog that sets the focus itself returns
// FALSE.
INT_PTR CALLBACK AfxDlgProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CDialog* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h));
    return d ? d->OnInitDialog() : TRUE;
  }
  return FALSE;
}

CDialog::CDialog() = default;
CDialog::CDialog(UINT id, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(id)), m_nIDHelp(id), m_pParentWnd(parent) {}
CDialog::CDialog(LPCSTR name, CWnd* parent) : m_lpszTemplateName(name), m_pParentWnd(parent) {}
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// Falls back to the main window, and to null when there is none. The system disables the owner
// while the dialog runs, so a child window is replaced by the top-level window it sits in.
HWND CDialog::PreModal() {
  HWND parent = m_pParentWnd ? _AfxHwnd(m_pParentWnd) : nullptr;
  if (!parent) parent = _AfxHwnd(AfxGetMainWnd());
  // the owner is the top-level window of the parent
  while (parent && (::GetWindowLong(parent, GWL_STYLE) & WS_CHILD) && ::GetParent(parent)) parent = ::GetParent(parent);
  return parent;
}

static LPCDLGTEMPLATE findTemplate(LPCSTR name) {
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC r = ::FindResource(inst, name, RT_DIALOG);
  if (!r && inst) r = ::FindResource(nullptr, name, RT_DIALOG);
  if (!r) return nullptr;
  return (LPCDLGTEMPLATE)::LockResource(::LoadResource(inst, r));
}

// Returns the value passed to EndDialog, or -1 without a template. A template set by
// InitModalIndirect takes precedence over the resource name.
INT_PTR CDialog::DoModal() {
  LPCDLGTEMPLATE tmpl = m_lpDialogTemplate ? m_lpDialogTemplate : findTemplate(m_lpszTemplateName);
  if (!tmpl) return -1;
  HWND owner = PreModal();
  if (!t_filter) t_filter = ::SetWindowsHookEx(WH_MSGFILTER, msgFilter, nullptr, ::GetCurrentThreadId());
  t_modal.push_back(this);
  m_nModalResult = -1;
  // The window must be bound to this object before WM_INITDIALOG arrives, because AfxDlgProc looks
  // the object up by its handle.
  AfxHookWindowCreate(this);
  INT_PTR r = ::DialogBoxIndirectParam(AfxGetResourceHandle(), tmpl, owner, AfxDlgProc, (LPARAM)this);
  AfxUnhookWindowCreate();
  t_modal.pop_back();
  if (m_hWnd) {  // the loop ended without the window's destruction
    ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
  }
  m_nModalResult = (int)r;
  return r;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent) {
  if (!tmpl) return FALSE;
  if (parent) m_pParentWnd = parent;
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParam(AfxGetResourceHandle(), tmpl, _AfxHwnd(m_pParentWnd), AfxDlgProc, (LPARAM)this);
  AfxUnhookWindowCreate();
  if (!h && m_hWnd) Detach();
  return h != nullptr;
}

BOOL CDialog::Create(UINT id, CWnd* parent) { return Create(MAKEINTRESOURCE(id), parent); }
BOOL CDialog::Create(LPCSTR name, CWnd* parent) {
  m_lpszTemplateName = name;
  return CreateIndirect(findTemplate(name), parent);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent) {
  // Only the pointer is kept, so the template's memory must last until DoModal has returned.
  m_lpDialogTemplate = tmpl;
  m_pParentWnd = parent;
  return tmpl != nullptr;
}

void CDialog::EndDialog(int n) {
  m_nModalResult = n;
  ::EndDialog(m_hWnd, n);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the failing field has the focus
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// IsDialogMessage handles Tab, the arrow keys, Enter and Esc and dispatches the message itself, so
// after TRUE the message must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* m) {
  if ((m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST) ||
      (m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST))
    return ::IsDialogMessage(m_hWnd, m);
  return FALSE;
}

// Only commands and their enabling queries with ids below 0xf000 travel beyond the dialog; control
// notifications end here.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
  if ((nCode != CN_COMMAND && nCode != (int)CN_UPDATE_COMMAND_UI) || nID >= 0xf000) return FALSE;
  // the last chance goes to the thread and the application
  CWinThread* t = AfxGetThread();
  if (t && t != (CCmdTarget*)this && t->OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
  // In the main thread the application object usually is the thread object; the comparison keeps
  // it from being asked twice.
  CWinApp* a = AfxGetApp();
  return a && a != (CCmdTarget*)t && a->OnCmdMsg(nID, nCode, pExtra, pInfo);
}

// ---- data exchange ----
HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (!h) {
    // a missing control is a program error; it stops the exchange
    AfxThrowNotSupportedException();
  }
  // Fail and DDV_MaxChars use this record to find the field, so a check has to follow the exchange
  // of its own control directly.
  m_idLastControl = (UINT)id;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return h;
}

// Never returns. While reading, it first puts the user back in the last prepared control, with an
// edit field's whole text selected for retyping.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl) {
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, (int)m_idLastControl);
    if (h) {
      ::SetFocus(h);
      if (m_bEditLastControl) ::SendMessage(h, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

// Leaves equal text alone, which avoids flicker and needless change notifications. Texts over 255
// bytes don't fit the buffer with their terminator and are set without comparing.
void AFXAPI AfxSetWindowText(HWND h, LPCSTR text) {
  if (!text) text = "";
  int n = (int)strlen(text);
  char buf[256];
  if (n < (int)sizeof buf && ::GetWindowTextLength(h) == n) {
    ::GetWindowText(h, buf, sizeof buf);
    if (strcmp(buf, text) == 0) return;
  }
  ::SetWindowText(h, text);
}

static CString windowText(HWND h) {
  CString s;
  CWnd::FromHandle(h)->GetWindowText(s);
  return s;
}

void AFXAPI DDX_Control(CDataExchange* pDX, int id, CWnd& ctl) {
  if (ctl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(id);
  if (!ctl.SubclassWindow(h)) AfxThrowNotSupportedException();  // already taken by another object
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, CString& v) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) v = windowText(h);
  else AfxSetWindowText(h, v);
}

// The number messages the user sees when a field doesn't parse.
static const char kNeedInt[] = "请输入一个整数。";
static const char kNeedNumber[] = "请输入一个数。";

static void failWith(CDataExchange* pDX, const char* text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// The text after any leading spaces and tabs.
static const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// Whether only spaces and tabs follow.
static bool blankTail(const char* e) { return *skipBlanks(e) == 0; }

// Reading accepts one decimal number with blanks around it: " 42 " gives 42, while "12a" leaves
// "a" behind and is refused. Parsing in 64 bits lets the range test catch what T can't hold:
// 3000000000 parses without an error but exceeds the int maximum of 2147483647.
template <class T>
static void ddxInt(CDataExchange* pDX, int id, T& v, bool isSigned) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    CString s = windowText(h);
    const char* p = skipBlanks(s);
    char* end = nullptr;
    errno = 0;
    bool ok = *p != 0;
    T out = 0;
    if (isSigned) {
      long long x = strtoll(p, &end, 10);
      ok = ok && errno == 0 && end != p && blankTail(end) && x >= (long long)std::numeric_limits<T>::min() &&
           x <= (long long)std::numeric_limits<T>::max();
      out = (T)x;
    } else {
      // strtoull takes a minus sign and wraps the result, so "-1" would become a huge number; it
      // is refused beforehand.
      ok = ok && *p != '-';
      unsigned long long x = strtoull(p, &end, 10);
      ok = ok && errno == 0 && end != p && blankTail(end) && x <= (unsigned long long)std::numeric_limits<T>::max();
      out = (T)x;
    }
    if (!ok) failWith(pDX, kNeedInt);  // the value is left as it was
    v = out;
  } else {
    char buf[32];
    if (isSigned) snprintf(buf, sizeof buf, "%lld", (long long)v);
    else snprintf(buf, sizeof buf, "%llu", (unsigned long long)v);
    AfxSetWindowText(h, buf);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, int& v) { ddxInt(pDX, id, v, true); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, UINT& v) { ddxInt(pDX, id, v, false); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, long& v) { ddxInt(pDX, id, v, true); }

// Writes as many digits as T surely holds, 15 for double and 6 for float, so a float 0.1, slightly
// off once widened to double, still shows as 0.1. Reading refuses infinity, NaN and overflows such
// as 1e999.
template <class T>
static void ddxFloat(CDataExchange* pDX, int id, T& v, int digits) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    CString s = windowText(h);
    const char* p = skipBlanks(s);
    char* end = nullptr;
    double x = strtod(p, &end);
    if (*p == 0 || end == p || !blankTail(end) || !std::isfinite(x)) failWith(pDX, kNeedNumber);
    v = (T)x;
  } else {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*g", digits, (double)v);
    AfxSetWindowText(h, buf);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, double& v) { ddxFloat(pDX, id, v, DBL_DIG); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, float& v) { ddxFloat(pDX, id, v, FLT_DIG); }

// The states are 0 unchecked, 1 checked and 2 indeterminate; any other value is shown as
// unchecked.
void AFXAPI DDX_Check(CDataExchange* pDX, int id, int& v) {
  HWND h = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) v = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
  else ::SendMessage(h, BM_SETCHECK, (WPARAM)(v < 0 || v > 2 ? 0 : v), 0);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int id, int& v) {
  // `id` is the first button of a group; the group runs to the next control
  // with WS_GROUP
  HWND h = pDX->PrepareCtrl(id);
  // Stays -1 when no button of the group is checked. In the other direction, -1 matches no index
  // and clears them all.
  if (pDX->m_bSaveAndValidate) v = -1;
  int index = 0;
  do {
    // Other controls in the group are passed over without a number: in button, label, button the
    // second button has index 1.
    if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessage(h, BM_GETCHECK, 0, 0)) v = index;
      } else {
        ::SendMessage(h, BM_SETCHECK, index == v, 0);
      }
      index++;
    }
    h = ::GetWindow(h, GW_HWNDNEXT);
  } while (h && !(::GetWindowLong(h, GWL_STYLE) & WS_GROUP));
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int id, int& i) {
  HWND h = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) i = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
  else ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
}

// findMsg decides the match when writing: CB_FINDSTRING takes an entry that begins with the text,
// so "Re" can select "Red", while CB_FINDSTRINGEXACT needs the whole entry. Both ignore case and
// search from the top.
static void cbString(CDataExchange* pDX, int id, CString& v, UINT findMsg) {
  HWND h = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    v = windowText(h);
    if (v.IsEmpty()) {  // a drop-down list shows its selection
      int i = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
      if (i != CB_ERR) AfxWndFromHandle<CComboBox>(h)->GetLBText(i, v);
    }
  } else {
    int i = (int)::SendMessage(h, findMsg, (WPARAM)-1, (LPARAM)(LPCSTR)v);
    if (i != CB_ERR) ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    else AfxSetWindowText(h, v);  // the edit field of a drop-down takes any text
  }
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int id, CString& v) { cbString(pDX, id, v, CB_FINDSTRING); }
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int id, CString& v) { cbString(pDX, id, v, CB_FINDSTRINGEXACT); }

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int id, int& i) {
  HWND h = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
  else ::SendMessage(h, LB_SETCURSEL, (WPARAM)i, 0);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int id, CString& v) {
  HWND h = pDX->PrepareCtrl(id);
  CListBox* lb = AfxWndFromHandle<CListBox>(h);
  if (pDX->m_bSaveAndValidate) {
    int i = lb->GetCurSel();
    if (i != LB_ERR) lb->GetText(i, v);
    else v.Empty();
  } else {
    // Matches by the beginning of an entry; without a match the old selection is cleared, so it
    // can't be mistaken for the value.
    if (lb->SelectString(-1, v) == LB_ERR) lb->SetCurSel(-1);
  }
}

void AFXAPI DDX_Scroll(CDataExchange* pDX, int id, int& v) {
  HWND h = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) v = ::GetScrollPos(h, SB_CTL);
  else ::SetScrollPos(h, SB_CTL, v, TRUE);
}

// Reading refuses text that is too long; writing limits how much can be typed into the edit
// control just prepared.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& v, int n) {
  if (pDX->m_bSaveAndValidate && v.GetLength() > n) {
    CString msg;
    msg.Format("输入的内容不能超过 %d 个字符。", n);
    failWith(pDX, msg);
  } else if (!pDX->m_bSaveAndValidate && pDX->m_idLastControl && pDX->m_bEditLastControl) {
    ::SendDlgItemMessage(pDX->m_pDlgWnd->m_hWnd, (int)pDX->m_idLastControl, EM_LIMITTEXT, (WPARAM)n, 0);
  }
}

// Checks only while reading, with both bounds allowed. When DDX_Text has run before it, the
// variable already holds the number, so a refused value stays there.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) {
  if (!pDX->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString msg;
  msg.Format("请输入一个介于 %d 和 %d 之间的整数。", lo, hi);
  failWith(pDX, msg);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT v, UINT lo, UINT hi) {
  if (!pDX->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString msg;
  msg.Format("请输入一个介于 %u 和 %u 之间的整数。", lo, hi);
  failWith(pDX, msg);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& v, double lo, double hi) {
  if (!pDX->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString msg;
  msg.Format("请输入一个介于 %.*g 和 %.*g 之间的数字。", DBL_DIG, lo, DBL_DIG, hi);
  failWith(pDX, msg);
}
