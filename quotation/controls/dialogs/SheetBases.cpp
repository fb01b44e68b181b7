/*
 * Supplies a popup menu that remembers what it is tracking, and a property page and sheet that
 * skin their controls. SkinAll runs while the dialog initialises and UnskinAll at WM_DESTROY, or
 * in the destructor if the window still exists. The sheet also turns a press on its help button
 * into a lookup: HelpKey builds a key from the sheet and page captions, and the text found for it
 * pops up at the mouse.
 */
#include "quotation/controls/dialogs/SheetBases.h"

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"

IMPLEMENT_DYNAMIC(CQelPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CQVPropertySheetBase, CPropertySheet)

namespace {
thread_local CWnd* t_trackingWindow = nullptr;
thread_local CMenu* t_trackingMenu = nullptr;
}  // namespace

// ---- menu ---------------------------------------------------------------------------------
CWnd* CQelMenu::TrackingWindow() { return t_trackingWindow; }
CMenu* CQelMenu::TrackingMenu() { return t_trackingMenu; }

// The system call returns when the menu closes, so code that runs meanwhile on this thread can ask
// for the menu and its owner. Restoring the old values, not null, keeps an outer menu's entry
// intact when menus nest.
BOOL CQelMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT exclude) {
  CWnd* oldWindow = t_trackingWindow;
  CMenu* oldMenu = t_trackingMenu;
  t_trackingWindow = owner;
  t_trackingMenu = this;
  const BOOL r = ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, exclude);
  t_trackingWindow = oldWindow;
  t_trackingMenu = oldMenu;
  return r;
}

BOOL CQelMenu::ModifyMenu(LPCSTR text, UINT position) {
  if (::GetMenuState(m_hMenu, position, MF_BYCOMMAND) == UINT(-1)) return FALSE;
  // The command id is passed again as the new id, so the item keeps its command.
  return CMenu::ModifyMenu(position, MF_BYCOMMAND | MF_STRING, position, text);
}

// ---- page -----------------------------------------------------------------------------------
CQelPropertyPage::~CQelPropertyPage() {
  // Once this destructor has run, the WindowProc override no longer sees WM_DESTROY, so a live
  // window is unskinned here.
  if (m_hWnd) m_ctrlManager.UnskinAll(this);
}

BOOL CQelPropertyPage::OnInitDialog() {
  CDialog::OnInitDialog();
  m_ctrlManager.SkinAll(this);
  return TRUE;
}

LRESULT CQelPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Done ahead of the base class, while the child controls still exist.
  if (message == WM_DESTROY) m_ctrlManager.UnskinAll(this);
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- sheet ----------------------------------------------------------------------------------
CQVPropertySheetBase::~CQVPropertySheetBase() {
  if (m_hWnd) m_ctrlManager.UnskinAll(this);
}

BOOL CQVPropertySheetBase::OnInitDialog() {
  m_ctrlManager.SkinAll(this);
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  CTabCtrl* tabs = GetTabControl();
  if (tabs && !m_bStacked) tabs->ModifyStyle(TCS_MULTILINE, 0);
  // The window layer has laid the sheet out already: its tab control spans
  // the largest page and the buttons sit below it. Shrinking the tab strip
  // to 32 dialog units and moving the buttons up, as a sheet whose default
  // layout is still to come may do, would put them over the pages, so the
  // layout stays as it is.
  const BOOL result = CPropertySheet::OnInitDialog();
  if (m_bModeless && !IsWizard()) {
    if (CWnd* ok = GetDlgItem(IDOK)) {
      CRect okRect, window;
      ok->GetWindowRect(&okRect);
      GetWindowRect(&window);
      // Cuts the window off at the top of the OK button: with the window at y 100 and the button
      // at 500, the height becomes 400.
      SetWindowPos(nullptr, 0, 0, window.Width(), okRect.top - window.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    for (int id : {IDOK, IDCANCEL, 12321, IDHELP}) {
      if (CWnd* button = GetDlgItem(id)) {
        button->ShowWindow(SW_HIDE);
        button->EnableWindow(FALSE);
      }
    }
  }
  // Follows the cut, so the final size is centred; a child sheet stays where it is.
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  return result;
}

// Sheet "Options" with tab "Colours" gives "[Options-Colours]", or "[Options]" without a live
// page. The keys follow the captions, so renaming a sheet or page changes the lookup. An untitled
// sheet gives an empty key.
CString CQVPropertySheetBase::HelpKey() {
  CString sheet;
  GetWindowText(sheet);
  if (sheet.IsEmpty()) return CString();
  CString key;
  CPropertyPage* page = GetActivePage();
  if (page && page->m_hWnd) {
    // The page's caption as its tab shows it.
    CString caption;
    CTabCtrl* tabs = GetTabControl();
    if (tabs && tabs->m_hWnd) {
      char text[256] = "";
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      if (tabs->GetItem(GetActiveIndex(), &item)) caption = text;
    }
    if (caption.IsEmpty()) caption = page->m_strCaption;
    if (caption.IsEmpty()) page->GetWindowText(caption);
    key.Format("[%s-%s]", (LPCSTR)sheet, (LPCSTR)caption);
  } else {
    key.Format("[%s]", (LPCSTR)sheet);
  }
  return key;
}

// The strip is 16 pixels wide: with the right edge at 800 it covers x 726..741. The point must be
// in screen coordinates, as non-client mouse messages deliver it.
BOOL CQVPropertySheetBase::InHelpStrip(CPoint point) const {
  CRect window;
  GetWindowRect(&window);
  return point.y >= window.top && point.y < window.bottom && point.x >= window.right - 74 &&
         point.x < window.right - 58;
}

LRESULT CQVPropertySheetBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) m_ctrlManager.UnskinAll(this);
  if (message == WM_NCLBUTTONDOWN) {
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (wParam == HTHELP || InHelpStrip(point)) {
      const CString key = HelpKey();
      // The press is consumed even without a key, so the system's own help mode does not start.
      if (key.IsEmpty()) return 0;
      const CString text = LookupHelpText(GetSystemPath(FolderKind::Setting) + "HelpID.cfg", key);
      PopupDataTip(point.x, point.y, "", text, DTF_PINNED, AfxGetMainWnd(), FALSE);
      return 0;
    }
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}
