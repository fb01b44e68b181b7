// Property sheets and pages, modal, modeless and as wizards.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <commctrl.h>

#include <cstring>

#include "dlgbuild.h"
#include "platform/winstr.h"

// Runs property sheets as dialogs with a tab control or a row of wizard buttons, and their pages
// as child dialogs. The sheet's template is only a stub: on WM_INITDIALOG layout() measures the
// pages' templates, builds the controls and sizes the window. A page's window is made when
// activate() first shows it, so much of the code skips pages without one. notify() sends PSN_
// codes, which CPropertyPage::OnNotify turns into virtual calls and where a nonzero answer mostly
// means refusal; pages reach the sheet through PSM_ messages that WindowProc handles.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {

// What we need to know of a dialog template: where its style, size and
// title are and how long it is (regular and extended layouts).
struct TemplateInfo {
  // Byte offsets into the template: sizeAt points at cx, with cy 2 bytes after it and x and y in
  // the 4 bytes before it, which childTemplate uses.
  size_t styleAt = 0, sizeAt = 0, length = 0;
  short cx = 0, cy = 0;
  std::string title;
};

// Menu, class and text fields are either 0xFFFF and one ordinal word, or a zero-ended string of
// words. An empty field is a single zero word and comes out one word further on.
const WORD* skipSzOrOrd(const WORD* p) {
  if (*p == 0xFFFF) return p + 2;
  while (*p) p++;
  return p + 1;
}
// Alignment counts from the start of the template, not from address zero: an offset of 22 goes to
// 24, and 24 stays.
const WORD* alignDword(const WORD* p, const BYTE* base) {
  size_t off = (size_t)((const BYTE*)p - base);
  return (const WORD*)(base + ((off + 3) & ~(size_t)3));
}

// Walks the whole template, because its length isn't stored in it and copying needs the exact
// size. An extended template starts with the words 1 and 0xFFFF. Its fixed header is 26 bytes and
// each item's fixed part 24; in the regular layout both are 18.
bool parseTemplate(LPCDLGTEMPLATE t, TemplateInfo& info) {
  if (!t) return false;
  const BYTE* base = (const BYTE*)t;
  const WORD* w = (const WORD*)t;
  bool ex = w[0] == 1 && w[1] == 0xFFFF;
  DWORD style;
  WORD count;
  const WORD* p;
  if (ex) {
    info.styleAt = 12;
    memcpy(&style, base + 12, 4);
    memcpy(&count, base + 16, 2);
    info.sizeAt = 22;
    p = (const WORD*)(base + 26);
  } else {
    info.styleAt = 0;
    memcpy(&style, base, 4);
    memcpy(&count, base + 8, 2);
    info.sizeAt = 14;
    p = (const WORD*)(base + 18);
  }
  memcpy(&info.cx, base + info.sizeAt, 2);
  memcpy(&info.cy, base + info.sizeAt + 2, 2);
  p = skipSzOrOrd(p);  // menu
  p = skipSzOrOrd(p);  // class
  std::u16string title;
  while (*p) title.push_back((char16_t)*p++);
  p++;
  info.title = platform::Utf16ToGbk(title);
  if (style & DS_SETFONT) {
    p += ex ? 3 : 1;  // size (weight, italic and charset)
    while (*p) p++;
    p++;
  }
  for (WORD i = 0; i < count; i++) {
    p = alignDword(p, base);
    p = (const WORD*)((const BYTE*)p + (ex ? 24 : 18));
    p = skipSzOrOrd(p);  // class
    p = skipSzOrOrd(p);  // text
    WORD extra = *p++;
    p = (const WORD*)((const BYTE*)p + extra);
  }
  info.length = (size_t)((const BYTE*)p - base);
  return true;
}

// Looks in the given module, or the resource module when there is none, and then in the program
// itself. inst is cleared for the second search, since LoadResource needs the module in which r
// was found.
LPCDLGTEMPLATE findTemplate(HINSTANCE inst, LPCSTR name) {
  if (!inst) inst = AfxGetResourceHandle();
  HRSRC r = ::FindResource(inst, name, RT_DIALOG);
  if (!r) {
    inst = nullptr;
    r = ::FindResource(nullptr, name, RT_DIALOG);
  }
  if (!r) return nullptr;
  return (LPCDLGTEMPLATE)::LockResource(::LoadResource(inst, r));
}

LPCDLGTEMPLATE pageTemplate(const PROPSHEETPAGE& psp) {
  if (psp.dwFlags & PSP_DLGINDIRECT) return psp.pResource;
  return findTemplate(psp.hInstance, psp.pszTemplate);
}

}  // namespace

// ---- CPropertyPage ----
CPropertyPage::CPropertyPage() { memset(&m_psp, 0, sizeof m_psp); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD) { Construct(nIDTemplate, nIDCaption); }

// Construct runs first, as it clears m_psp; the name goes in afterwards. Only the pointer is
// stored there, so the text has to last as long as the page uses it.
CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption, DWORD) {
  Construct(0, nIDCaption);
  m_psp.pszTemplate = lpszTemplateName;
  m_lpszTemplateName = lpszTemplateName;
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  memset(&m_psp, 0, sizeof m_psp);
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
  m_lpszTemplateName = m_psp.pszTemplate;
  m_nIDHelp = nIDTemplate;
  if (nIDCaption) {
    m_strCaption.LoadString(nIDCaption);
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

// Builds a changed copy in m_tmpl and leaves the resource as it is. The buffer is rounded up to
// 4-byte units, so 50 bytes take 13 of them. The result points into m_tmpl and is good until the
// next call.
LPCDLGTEMPLATE CPropertyPage::childTemplate() {
  LPCDLGTEMPLATE src = pageTemplate(m_psp);
  TemplateInfo info;
  if (!parseTemplate(src, info)) return nullptr;
  m_tmpl.assign((info.length + 3) / 4, 0);
  memcpy(m_tmpl.data(), src, info.length);
  BYTE* b = (BYTE*)m_tmpl.data();
  DWORD style;
  memcpy(&style, b + info.styleAt, 4);
  // a page is a child control of the sheet, whatever its template says
  style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_DISABLED | WS_VISIBLE | WS_BORDER |
             DS_CENTER);
  style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
  memcpy(b + info.styleAt, &style, 4);
  short zero = 0;
  memcpy(b + info.sizeAt - 4, &zero, 2);  // x
  memcpy(b + info.sizeAt - 2, &zero, 2);  // y
  return (LPCDLGTEMPLATE)m_tmpl.data();
}

void CPropertyPage::SetModified(BOOL bChanged) {
  HWND sheet = m_pSheet ? m_pSheet->m_hWnd : ::GetParent(m_hWnd);
  if (sheet) ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

void CPropertyPage::CancelToClose() {
  HWND sheet = m_pSheet ? m_pSheet->m_hWnd : ::GetParent(m_hWnd);
  if (sheet) ::SendMessage(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  HWND sheet = m_pSheet ? m_pSheet->m_hWnd : ::GetParent(m_hWnd);
  return sheet ? ::SendMessage(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive() {
  // the first time OnInitDialog has just loaded the controls
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}
// FALSE, when the data doesn't validate, keeps the user on this page; OnNotify turns it round, as
// the sheet reads nonzero as refusal.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// The active page's data was already read by OnKillActive, which the sheet asks for before it
// applies.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Handles only notifications sent by the sheet itself; those from the page's own controls go to
// CDialog. For kill-active, query-cancel and finish a nonzero result refuses, hence the negations.
// Back and Next pass their value on unchanged, as it can name another page.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* nm = (NMHDR*)lParam;
  if (!m_pSheet || nm->hwndFrom != m_pSheet->m_hWnd) return CDialog::OnNotify(wParam, lParam, pResult);
  switch (nm->code) {
    case PSN_SETACTIVE:
      *pResult = OnSetActive() ? 0 : -1;
      return TRUE;
    case PSN_KILLACTIVE:
      *pResult = !OnKillActive();
      return TRUE;
    case PSN_APPLY:
      *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      return TRUE;
    case PSN_RESET:
      OnReset();
      *pResult = 0;
      return TRUE;
    case PSN_QUERYCANCEL:
      *pResult = !OnQueryCancel();
      return TRUE;
    case PSN_WIZBACK:
      *pResult = OnWizardBack();
      return TRUE;
    case PSN_WIZNEXT:
      *pResult = OnWizardNext();
      return TRUE;
    case PSN_WIZFINISH:
      *pResult = !OnWizardFinish();
      return TRUE;
    case PSN_HELP:
      *pResult = 0;
      return TRUE;
    default:
      return CDialog::OnNotify(wParam, lParam, pResult);
  }
}

BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }  // the sheet's dialog manager handles keys

// ---- CPropertySheet ----
CPropertySheet::CPropertySheet() { Construct((LPCSTR) nullptr); }
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}
CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(pszCaption, pParentWnd, iSelectPage);
}
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CString s;
  s.LoadString(nIDCaption);
  Construct(s.GetString(), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  memset(&m_psh, 0, sizeof m_psh);
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
  m_psh.nStartPage = iSelectPage;
  m_strCaption = pszCaption ? pszCaption : "";
  m_pParentWnd = pParentWnd;
}

// The sheet keeps the pointer and doesn't delete the page. A page added to an open sheet gets a
// tab here, but the page area was measured by layout() and stays as it was.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  m_pages.push_back(pPage);
  pPage->m_pSheet = this;
  if (m_hTab) {
    TCITEM ti{};
    ti.mask = TCIF_TEXT;
    CString cap = pPage->m_strCaption;
    ti.pszText = (LPSTR)cap.GetString();
    ::SendMessage(m_hTab, TCM_INSERTITEM, m_pages.size() - 1, (LPARAM)&ti);
  }
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (size_t i = 0; i < m_pages.size(); i++)
    if (m_pages[i] == pPage) return (int)i;
  return -1;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

// If the page is the active one, its neighbour is shown first, without asking it. Of three pages,
// removing active page 0 shows page 1, which then moves down to index 0; removing active page 2
// shows page 1, whose index stays. Removing the only page leaves -1.
void CPropertySheet::RemovePage(int n) {
  if (n < 0 || n >= (int)m_pages.size()) return;
  CPropertyPage* p = m_pages[n];
  if (m_hWnd && n == m_nActive && m_pages.size() > 1) activate(n == 0 ? 1 : n - 1, false);
  if (p->m_hWnd) p->DestroyWindow();
  p->m_bFirstSetActive = TRUE;
  m_pages.erase(m_pages.begin() + n);
  if (m_hTab) ::SendMessage(m_hTab, TCM_DELETEITEM, n, 0);
  if (m_nActive > n) m_nActive--;
  if (m_nActive >= (int)m_pages.size()) m_nActive = -1;
  if (m_hTab && m_nActive >= 0) ::SendMessage(m_hTab, TCM_SETCURSEL, m_nActive, 0);
}

CPropertyPage* CPropertySheet::GetPage(int n) const { return n >= 0 && n < (int)m_pages.size() ? m_pages[n] : nullptr; }

// Before the window exists, nStartPage stands for the active page; SetActivePage writes it in the
// same case.
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_hWnd ? m_nActive : (int)m_psh.nStartPage); }

int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_nActive : (int)m_psh.nStartPage; }

BOOL CPropertySheet::SetActivePage(int n) {
  if (n < 0 || n >= (int)m_pages.size()) return FALSE;
  if (!m_hWnd) {
    m_psh.nStartPage = (UINT)n;
    return TRUE;
  }
  return activate(n, true);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCSTR text, UINT nStyle) {
  m_strCaption = text ? text : "";
  if (nStyle & PSH_PROPTITLE) m_strCaption += " 属性";
  if (m_hWnd) SetWindowText(m_strCaption);
}

CTabCtrl* CPropertySheet::GetTabControl() const { return AfxWndFromHandle<CTabCtrl>(m_hTab); }

// The size of 100 by 60 is a placeholder that layout() replaces. t is local, so the template is
// copied to m_tmpl to outlast it.
LPCDLGTEMPLATE CPropertySheet::sheetTemplate() {
  afxdlg::Template t(m_strCaption, 100, 60,
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER);
  LPCDLGTEMPLATE p = t.get();
  TemplateInfo info;
  parseTemplate(p, info);
  m_tmpl.assign((info.length + 3) / 4, 0);
  memcpy(m_tmpl.data(), p, info.length);
  return (LPCDLGTEMPLATE)m_tmpl.data();
}

INT_PTR CPropertySheet::DoModal() {
  m_bModeless = FALSE;
  m_psh.dwFlags &= ~PSH_MODELESS;
  InitModalIndirect(sheetTemplate(), m_pParentWnd);
  INT_PTR r = CDialog::DoModal();
  m_lpDialogTemplate = nullptr;
  return r;
}

// dwStyle adds to the template's style rather than replacing it, and -1 means no addition.
// WS_CHILD is left out because the sheet is a popup.
BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  m_bModeless = TRUE;
  m_psh.dwFlags |= PSH_MODELESS;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  if (!CreateIndirect(sheetTemplate(), m_pParentWnd)) return FALSE;
  if (dwStyle != (DWORD)-1) ModifyStyle(0, dwStyle & ~WS_CHILD);
  if (dwExStyle) ModifyStyleEx(0, dwExStyle);
  ShowWindow(SW_SHOW);
  return TRUE;
}

// A modeless sheet has no modal loop to end, so its window is destroyed instead.
void CPropertySheet::EndDialog(int nEndID) {
  if (m_bModeless) DestroyWindow();
  else CDialog::EndDialog(nEndID);
}

// The order matters: the largest page size decides where the controls go, these decide the
// window's size, and the first page is activated last. Sizes are in dialog units until
// MapDialogRect turns them into pixels.
void CPropertySheet::layout() {
  // the pages take the size of the largest template
  CSize dlu(0, 0);
  for (CPropertyPage* p : m_pages) {
    p->m_pSheet = this;
    p->m_bFirstSetActive = TRUE;
    p->m_bChanged = FALSE;
    TemplateInfo info;
    if (!parseTemplate(pageTemplate(p->m_psp), info)) continue;
    dlu.cx = std::max<LONG>(dlu.cx, info.cx);
    dlu.cy = std::max<LONG>(dlu.cy, info.cy);
    // A caption set on the page wins if PSP_USETITLE is on, then pszTitle with the same flag, then
    // the title in the template.
    if (!(p->m_psp.dwFlags & PSP_USETITLE) || p->m_strCaption.IsEmpty()) {
      if (p->m_psp.pszTitle && (p->m_psp.dwFlags & PSP_USETITLE)) p->m_strCaption = p->m_psp.pszTitle;
      else p->m_strCaption = info.title.c_str();
    }
  }
  m_pageSizeDlu = dlu;
  CRect page(0, 0, dlu.cx, dlu.cy), margin(0, 0, 7, 7), button(0, 0, 50, 14), gap(0, 0, 4, 4);
  MapDialogRect(&page);
  MapDialogRect(&margin);
  MapDialogRect(&button);
  MapDialogRect(&gap);
  int mx = margin.Width(), my = margin.Height(), bw = button.Width(), bh = button.Height();
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  auto makeButton = [&](LPCSTR text, UINT id, int x, int y, DWORD style) {
    HWND b = ::CreateWindowEx(0, "Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, bw, bh, m_hWnd,
                              (HMENU)(UINT_PTR)id, nullptr, nullptr);
    ::SendMessage(b, WM_SETFONT, (WPARAM)font, FALSE);
    return b;
  };
  int clientW, clientH;
  if (IsWizard()) {
    m_hTab = nullptr;
    m_rcPage = CRect(CPoint(0, 0), page.Size());
    int lineY = m_rcPage.bottom + my / 2;
    HWND line = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, lineY, m_rcPage.Width(), 2,
                                 m_hWnd, (HMENU)(UINT_PTR)0x3026, nullptr, nullptr);
    (void)line;
    int y = lineY + my;
    // Wide enough for the page or for four buttons, whichever is more; the row is then filled from
    // the right. With 75-pixel buttons, gaps of 6, margins of 11, a narrow page and no Help, the
    // width is 340: Cancel stands at 254, Next at 173 and Back at 98, touching Next.
    clientW = std::max(m_rcPage.Width(), 4 * bw + 3 * gap.Width() + 2 * mx);
    int x = clientW - mx - bw;
    if (m_psh.dwFlags & PSH_HASHELP) {
      makeButton("帮助", IDHELP, x, y, BS_PUSHBUTTON);
      x -= bw + gap.Width();
    }
    makeButton("取消", IDCANCEL, x, y, BS_PUSHBUTTON);
    x -= bw + gap.Width();
    makeButton("下一步(&N) >", ID_WIZNEXT, x, y, BS_DEFPUSHBUTTON);
    // Finish takes the same place as Next, so only one of the two may be visible at a time.
    HWND fin = makeButton(m_strFinish.IsEmpty() ? "完成" : m_strFinish.GetString(), ID_WIZFINISH, x, y, BS_PUSHBUTTON);
    ::ShowWindow(fin, SW_HIDE);
    x -= bw;
    makeButton("< 上一步(&B)", ID_WIZBACK, x, y, BS_PUSHBUTTON);
    clientH = y + bh + my;
    SetDefID(ID_WIZNEXT);
  } else {
    m_hTab = ::CreateWindowEx(
        0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | (m_bStacked ? TCS_MULTILINE : 0),
        mx, my, page.Width() + 8, page.Height() + 30, m_hWnd, (HMENU)(UINT_PTR)AFX_IDC_TAB_CONTROL, nullptr, nullptr);
    ::SendMessage(m_hTab, WM_SETFONT, (WPARAM)font, FALSE);
    // The tabs go in before the size is worked out, because with TCS_MULTILINE the number of rows
    // decides how much height they take.
    for (size_t i = 0; i < m_pages.size(); i++) {
      TCITEM ti{};
      ti.mask = TCIF_TEXT;
      ti.pszText = (LPSTR)m_pages[i]->m_strCaption.GetString();
      ::SendMessage(m_hTab, TCM_INSERTITEM, i, (LPARAM)&ti);
    }
    // the tab control around the page area
    CRect shown(0, 0, page.Width(), page.Height());
    CRect outer = shown;
    ::SendMessage(m_hTab, TCM_ADJUSTRECT, TRUE, (LPARAM)&outer);
    ::MoveWindow(m_hTab, mx, my, outer.Width(), outer.Height(), FALSE);
    // The page area moves with the control. If a page of 300 by 200 gives an outer rectangle from
    // (-4,-24) to (304,204) and both margins are 10, the control is 308 by 228 at (10,10) and the
    // page starts at (14,34).
    m_rcPage = shown;
    m_rcPage.OffsetRect(mx - outer.left, my - outer.top);
    int tabRight = mx + outer.Width(), tabBottom = my + outer.Height();
    clientW = tabRight + mx;
    clientH = tabBottom + my;
    if (!m_bModeless) {
      int y = tabBottom + my;
      int x = tabRight - bw;
      if (m_psh.dwFlags & PSH_HASHELP) {
        makeButton("帮助", IDHELP, x, y, BS_PUSHBUTTON);
        x -= bw + gap.Width();
      }
      if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
        ::EnableWindow(makeButton("应用(&A)", ID_APPLY_NOW, x, y, BS_PUSHBUTTON), FALSE);
        x -= bw + gap.Width();
      }
      makeButton("取消", IDCANCEL, x, y, BS_PUSHBUTTON);
      x -= bw + gap.Width();
      makeButton("确定", IDOK, x, y, BS_DEFPUSHBUTTON);
      clientH = y + bh + my;
    }
  }
  CRect wr(0, 0, clientW, clientH);
  ::AdjustWindowRectEx(&wr, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, wr.Width(), wr.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  m_nActive = -1;
  if (IsWizard()) SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);  // until the first page says otherwise
  int start = m_pages.empty() ? -1 : (int)std::min<size_t>(m_psh.nStartPage, m_pages.size() - 1);
  if (start >= 0) activate(start, false);
}

namespace {
// A button that has the focus and goes hidden or disabled hands it to the
// default button, as the wizard's own buttons do.
void keepFocus(HWND sheet, UINT defId) {
  HWND f = ::GetFocus();
  // Focus in a page's control, whose parent is the page, is left where it is.
  if (!f || ::GetParent(f) != sheet) return;
  if (::IsWindowVisible(f) && ::IsWindowEnabled(f)) return;
  HWND d = ::GetDlgItem(sheet, defId);
  if (d) ::SetFocus(d);
}
}  // namespace

BOOL CPropertySheet::OnInitDialog() {
  // the layout was done when WM_INITDIALOG arrived; the dialog's own
  // initialisation is what remains
  CDialog::OnInitDialog();
  if (m_nActive >= 0) {
    CPropertyPage* p = m_pages[m_nActive];
    HWND first = ::GetNextDlgTabItem(p->m_hWnd, nullptr, FALSE);
    if (first) {
      ::SetFocus(first);
      // FALSE tells the dialog manager that the focus is already set.
      return FALSE;
    }
  }
  return TRUE;
}

// Calls the page synchronously with the sheet as sender, which the page's OnNotify checks. A page
// without a window has nothing to object to, so the answer is 0.
LRESULT CPropertySheet::notify(CPropertyPage* page, UINT code) {
  if (!page || !page->m_hWnd) return 0;
  NMHDR nm{m_hWnd, 0, code};
  return page->SendMessage(WM_NOTIFY, 0, (LPARAM)&nm);
}

// Brings page n to the front, creating its window if needed. notifyOld is false where the old page
// was asked already or has no say. A refusal puts the tab back on the old page, as the control may
// already show the new one.
bool CPropertySheet::activate(int n, bool notifyOld) {
  if (n < 0 || n >= (int)m_pages.size()) return false;
  CPropertyPage* old = m_nActive >= 0 && m_nActive < (int)m_pages.size() ? m_pages[m_nActive] : nullptr;
  if (notifyOld && old && n != m_nActive && notify(old, PSN_KILLACTIVE)) {
    if (m_hTab) ::SendMessage(m_hTab, TCM_SETCURSEL, m_nActive, 0);
    return false;  // the page keeps the focus until its data is right
  }
  CPropertyPage* p = m_pages[n];
  if (!p->m_hWnd) {
    p->m_pSheet = this;
    p->m_bFirstSetActive = TRUE;
    if (!p->CreateIndirect(p->childTemplate(), this)) return false;
  }
  ::SetWindowPos(p->m_hWnd, HWND_TOP, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(), SWP_NOACTIVATE);
  // Set before PSN_SETACTIVE, because the page's handler may ask the sheet for its active page.
  m_nActive = n;
  if (m_hTab) ::SendMessage(m_hTab, TCM_SETCURSEL, n, 0);
  notify(p, PSN_SETACTIVE);
  // The old page is hidden only once the new one exists, so a failed creation leaves it on screen.
  if (old && old != p && old->m_hWnd) old->ShowWindow(SW_HIDE);
  p->ShowWindow(SW_SHOW);
  if (IsWizard()) {
    // a wizard's new page takes the focus, or else its default button
    HWND first = ::GetNextDlgTabItem(p->m_hWnd, nullptr, FALSE);
    if (first && ::IsChild(p->m_hWnd, first)) ::SetFocus(first);
    else if (HWND d = ::GetDlgItem(m_hWnd, LOWORD(GetDefID()))) ::SetFocus(d);
  }
  return true;
}

void CPropertySheet::updateApply() {
  bool any = false;
  for (CPropertyPage* p : m_pages) any = any || p->m_bChanged;
  if (HWND a = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(a, any);
}

// Asks the created pages in order and stops at the first refusal. Pages before it have applied by
// then, but the changed marks are cleared only when all agree, so they still keep Apply enabled.
bool CPropertySheet::applyAll() {
  for (size_t i = 0; i < m_pages.size(); i++) {
    CPropertyPage* p = m_pages[i];
    if (!p->m_hWnd) continue;
    LRESULT r = notify(p, PSN_APPLY);
    // PSNRET_INVALID brings the refusing page to the front; PSNRET_INVALID_NOCHANGEPAGE leaves the
    // current page showing.
    if (r == PSNRET_INVALID) {
      activate((int)i, false);
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  for (CPropertyPage* p : m_pages) p->m_bChanged = FALSE;
  updateApply();
  return true;
}

// Finds only pages made from a numeric template id; a page named by a string doesn't match.
CPropertyPage* CPropertySheet::pageById(UINT id) {
  for (CPropertyPage* p : m_pages)
    if (p->m_psp.pszTemplate == MAKEINTRESOURCE(id)) return p;
  return nullptr;
}

// OK, Apply and Finish first send PSN_KILLACTIVE, so that the current page's controls are read and
// checked before anything is applied or closed. EndDialog destroys a modeless sheet, so nothing
// follows it.
void CPropertySheet::pressed(UINT id) {
  CPropertyPage* cur = GetPage(m_nActive);
  switch (id) {
    case IDOK:
      if (notify(cur, PSN_KILLACTIVE)) return;
      if (applyAll()) EndDialog(IDOK);
      return;
    case ID_APPLY_NOW:
      if (notify(cur, PSN_KILLACTIVE)) return;
      applyAll();
      return;
    case IDCANCEL:
      if (notify(cur, PSN_QUERYCANCEL)) return;
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) notify(p, PSN_RESET);
      EndDialog(IDCANCEL);
      return;
    case IDHELP:
      notify(cur, PSN_HELP);
      return;
    case ID_WIZBACK:
    case ID_WIZNEXT: {
      LRESULT r = notify(cur, id == ID_WIZNEXT ? PSN_WIZNEXT : PSN_WIZBACK);
      if (r == -1) return;
      // 0 means the neighbour, -1 stay here, and another value the template id of the page to go
      // to. From index 2 Next gives 3. A target outside the list, such as Next on the last page or
      // an unknown id, is refused by activate().
      int target = r == 0 ? m_nActive + (id == ID_WIZNEXT ? 1 : -1) : GetPageIndex(pageById((UINT)r));
      activate(target, true);
      return;
    }
    case ID_WIZFINISH:
      if (notify(cur, PSN_KILLACTIVE)) return;
      if (notify(cur, PSN_WIZFINISH)) return;
      EndDialog(ID_WIZFINISH);
      return;
  }
}

BOOL CPropertySheet::PressButton(int nButton) {
  // Indexed by the PSBTN_ numbers, so the order has to match them.
  static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (nButton < 0 || nButton > PSBTN_HELP) return FALSE;
  HWND b = ::GetDlgItem(m_hWnd, ids[nButton]);
  if (!b || !::IsWindowEnabled(b)) return FALSE;
  // as a click does: the command goes through the sheet's own handling
  SendMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), (LPARAM)b);
  return TRUE;
}

// Finish replaces Next when a finish flag is given or a finish text was set. PSWIZB_DISABLEDFINISH
// alone shows it greyed, unless there is a finish text, which keeps it enabled.
void CPropertySheet::SetWizardButtons(DWORD flags) {
  if (!m_hWnd) return;
  HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK), next = ::GetDlgItem(m_hWnd, ID_WIZNEXT),
       fin = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
  ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
  bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  if (finish || !m_strFinish.IsEmpty()) {
    ::ShowWindow(next, SW_HIDE);
    ::ShowWindow(fin, SW_SHOW);
    ::EnableWindow(fin, (flags & PSWIZB_FINISH) != 0 || !m_strFinish.IsEmpty());
    SetDefID(ID_WIZFINISH);
  } else {
    ::ShowWindow(fin, SW_HIDE);
    ::ShowWindow(next, SW_SHOW);
    ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    SetDefID(ID_WIZNEXT);
  }
  keepFocus(m_hWnd, finish || !m_strFinish.IsEmpty() ? ID_WIZFINISH : ID_WIZNEXT);
}

// Before the window exists only the text is kept, and layout() uses it for the button. On an open
// wizard this marks the final step: Back and Next are hidden and Finish becomes the default
// button.
void CPropertySheet::SetFinishText(LPCSTR text) {
  m_strFinish = text ? text : "";
  if (!m_hWnd) return;
  HWND fin = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
  ::SetWindowText(fin, m_strFinish);
  ::ShowWindow(fin, SW_SHOW);
  ::EnableWindow(fin, TRUE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZBACK), SW_HIDE);
  SetDefID(ID_WIZFINISH);
  keepFocus(m_hWnd, ID_WIZFINISH);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  switch (id) {
    case IDOK:
    case IDCANCEL:
    case ID_APPLY_NOW:
    case IDHELP:
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH:
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) {
        HWND b = ::GetDlgItem(m_hWnd, id);
        // Enter and Esc can send these commands without a click, so a disabled button is checked
        // for here. Cancel is exempt: after CancelToClose its button is greyed, but the sheet must
        // still close.
        if (id == IDCANCEL || !b || ::IsWindowEnabled(b)) pressed(id);
      }
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* nm = (NMHDR*)lParam;
  if (m_hTab && nm->hwndFrom == m_hTab) {
    if (nm->code == TCN_SELCHANGING) {
      // the page going may refuse
      *pResult = notify(GetPage(m_nActive), PSN_KILLACTIVE) ? TRUE : FALSE;
      return TRUE;
    }
    if (nm->code == TCN_SELCHANGE) {
      // The old page agreed at TCN_SELCHANGING, so it isn't asked a second time.
      activate((int)::SendMessage(m_hTab, TCM_GETCURSEL, 0, 0), false);
      *pResult = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Comes before the base class handles the message, so that the first page exists when
      // OnInitDialog looks for a control to focus.
      layout();
      break;
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd == (HWND)wParam) p->m_bChanged = message == PSM_CHANGED;
      updateApply();
      return 0;
    case PSM_CANCELTOCLOSE:
      SetDlgItemText(IDOK, "关闭");
      ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
      return 0;
    case PSM_SETWIZBUTTONS:
      SetWizardButtons((DWORD)lParam);
      return 0;
    case PSM_SETFINISHTEXTA:
      SetFinishText((LPCSTR)lParam);
      return 0;
    case PSM_PRESSBUTTON:
      return PressButton((int)wParam);
    case PSM_SETCURSEL:
      return activate((int)wParam, true);
    case PSM_GETTABCONTROL:
      return (LRESULT)m_hTab;
    case PSM_GETCURRENTPAGEHWND:
      return (LRESULT)(m_nActive >= 0 ? m_pages[m_nActive]->m_hWnd : nullptr);
    case PSM_QUERYSIBLINGS:
      for (CPropertyPage* p : m_pages) {
        if (!p->m_hWnd) continue;
        // The first nonzero answer ends the round and goes back to the asker, which is itself
        // among the pages asked.
        LRESULT r = p->OnQuerySiblings(wParam, lParam);
        if (r) return r;
      }
      return 0;
    case PSM_SETTITLEA:
      SetTitle((LPCSTR)lParam, (UINT)wParam);
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && m_hTab &&
      !m_pages.empty()) {
    int n = (int)m_pages.size();
    // Adding n - 1 steps back without going negative: in a sheet of 4, page 0 with Shift goes to
    // 3, and page 3 without it goes to 0.
    int next = (m_nActive + (GetKeyState(VK_SHIFT) < 0 ? n - 1 : 1)) % n;
    activate(next, true);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// The page windows went with the sheet. Resetting the state lets the same sheet object be opened
// again, with each page treated as shown for the first time.
void CPropertySheet::PostNcDestroy() {
  m_hTab = nullptr;
  m_nActive = -1;
  for (CPropertyPage* p : m_pages) p->m_bFirstSetActive = TRUE;
  CDialog::PostNcDestroy();
}
