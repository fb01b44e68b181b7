// The page dialog: names and options of a new or saved page, and the list
// of pages to open or delete.
#include "quotation/views/NewPageDlg.h"

#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/views/PageDialogs.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageInfoSetting.h"

using namespace qviews;

namespace {

constexpr int ListExtraHeight = 300;  // the drop-down list of mode 2

// The page the active frame shows; empty without one.
CString ActivePageName() {
  auto* frame = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  return frame ? frame->GetPageRecord().name : CString();
}

}  // namespace

CQelDlgNewPage::CQelDlgNewPage(CWnd* parent) : CQelBaseDialog(NewPageTemplate, parent) {}

// A store set in `m_pStore` wins; without one the dialog works on the shared page settings, so
// listing, reading and deleting all go to the same place.
CQVPageInfoSetting* CQelDlgNewPage::Store() const { return m_pStore ? m_pStore : GetPageInfoSetting(); }

// The name takes no part in the exchange: its box is made anew after the base class has run the
// first one, so `OnInitDialog` fills it and `OnOK` reads it by hand.
void CQelDlgNewPage::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, NewPageAbbreviation, m_PageInfo.hotKey);
  DDX_Text(dx, NewPageDescription, m_PageInfo.description);
  // what the dialog shows of the options is what it stores
  if (m_nMode != 2) {
    DDX_Check(dx, NewPageNoAutoSave, m_PageInfo.protectedPage);
    DDX_Check(dx, NewPageFixedSizes, m_PageInfo.fixedSplitSizes);
    DDX_Text(dx, NewPageCategory, m_PageInfo.quoteCategoryName);
  }
}

// The name box has to be rebuilt before anything fills it. Mode 2 then lists stored pages in a
// shortened window with read-only texts; the other modes show `m_PageInfo` for editing.
BOOL CQelDlgNewPage::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);

  // The name box again, of the mode's kind, where the template had it.
  CRect place(7, 7, 180, 20);
  // A combo box cannot change its kind once created, so the template's box only lends its place
  // and id to a new one.
  if (CWnd* old = GetDlgItem(NewPageNameBox)) {
    old->GetWindowRect(&place);
    ScreenToClient(&place);
    old->DestroyWindow();
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_UPPERCASE | CBS_SORT | CBS_AUTOHSCROLL;
  if (m_nMode == 2) {
    style |= CBS_DROPDOWNLIST;
    // The height given to a drop-down box includes its opened list: with the fallback place the
    // bottom goes from 20 to 320.
    place.bottom += ListExtraHeight;
  } else {
    style |= CBS_SIMPLE;
  }
  m_nameBox.Create(style, place, this, NewPageNameBox);
  m_nameBox.SetFont(GetFont());

  // No icons are in the program's resources: the picture stays empty.
  m_picture.SubclassDlgItem(NewPagePicture, this);

  if (m_nMode == 2) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), NewPageShortHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* edit = GetDlgItem(NewPageAbbreviation)) edit->SendMessage(EM_SETREADONLY, TRUE);
    if (CWnd* edit = GetDlgItem(NewPageDescription)) edit->SendMessage(EM_SETREADONLY, TRUE);
    const CString active = ActivePageName();
    for (const CString& name : Store()->SectionNames()) {
      PageInfo record;
      // Left out are names whose record reads back as 0 and, whatever its case, the page now
      // active, which therefore cannot be picked or deleted here.
      if (Store()->ReadPageInfo(name, record) != 0 && name.CompareNoCase(active) != 0) m_nameBox.AddString(name);
    }
    // `OnOK` accepts mode 2 without a check, so an empty list must disable the button.
    if (m_nameBox.GetCount() == 0) {
      if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    } else {
      m_nameBox.SetCurSel(0);
      // Selecting by code sends no CBN_SELCHANGE, so the texts have to be filled explicitly.
      ShowSelected();
      if (CWnd* button = GetDlgItem(NewPageDelete)) button->ShowWindow(SW_SHOW);
    }
  } else {
    m_nameBox.SetWindowText(m_PageInfo.name);
    UpdateData(FALSE);
  }
  // The limit holds for typing only; text set by `OnNameEdited` is not cut by it.
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(NewPageAbbreviation))) edit->SetLimitText(AbbreviationLimit);
  m_nameBox.SetFocus();
  m_nameBox.SetEditSel(0, -1);
  return FALSE;  // the focus is set
}

BOOL CQelDlgNewPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // The rebuilt box keeps the template's id, so its notifications arrive here; those not handled
  // stop here too.
  if (id == NewPageNameBox && lParam) {
    if (code == CBN_SELCHANGE) OnNameSelected();
    if (code == CBN_EDITCHANGE) OnNameEdited();
    return TRUE;
  }
  if (id == NewPageDelete && code == BN_CLICKED) {
    OnDeletePage();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CQelDlgNewPage::ShowSelected() {
  const int at = m_nameBox.GetCurSel();
  if (at == CB_ERR) return;
  CString name;
  m_nameBox.GetLBText(at, name);
  PageInfo record;
  // For any result other than 1 both texts stay as they are.
  if (Store()->ReadPageInfo(name, record) != 1) return;
  SetDlgItemText(NewPageAbbreviation, record.hotKey);
  SetDlgItemText(NewPageDescription, record.description);
}

void CQelDlgNewPage::OnNameSelected() { ShowSelected(); }

// Each edit of the name replaces the abbreviation, including one typed by hand; to keep an own
// abbreviation, enter it after the name.
void CQelDlgNewPage::OnNameEdited() {
  CString name;
  m_nameBox.GetWindowText(name);
  SetDlgItemText(NewPageAbbreviation, PageAbbreviation(name));
}

// Mode 2 only hands back the chosen name with the texts shown. Other modes close only when
// `CheckNewPageName` returns no message; otherwise the dialog stays open with the focus on the
// control the check names.
void CQelDlgNewPage::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_nameBox.GetWindowText(m_PageInfo.name);
  if (m_nMode == 2) {
    CQelBaseDialog::OnOK();
    return;
  }
  CString systemList;
  const bool system = IsSystemPageName(m_PageInfo.name, &systemList);
  const bool open = !m_PageInfo.name.IsEmpty() && qshell::FindOpenPage(m_PageInfo.name) != nullptr;
  const PageNameCheck check = CheckNewPageName(m_nMode, m_PageInfo.name, m_PageInfo.hotKey, system, systemList, open);
  if (check.message.IsEmpty()) {
    CQelBaseDialog::OnOK();
    return;
  }
  MessageBox(check.message, "提示", MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* control = GetDlgItem(check.focus)) control->SetFocus();
}

// The page is closed before its record is deleted, because closing writes the record to the store
// and would bring a deleted one back.
void CQelDlgNewPage::OnDeletePage() {
  const int at = m_nameBox.GetCurSel();
  if (at == CB_ERR) return;
  CString name;
  m_nameBox.GetLBText(at, name);
  if (!SavePageAndClose(name, Store())) {
    MessageBox("当前页面不能删除!", "提示", MB_OK);
    return;
  }
  CString ask;
  ask.Format("您确定删除页面\" %s \"吗？", static_cast<const char*>(name));
  if (MessageBox(ask, "提示", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
  PageInfo record;
  const int read = Store()->ReadPageInfo(name, record);
  // This is the flag the `NewPageNoAutoSave` box sets. The record is read after the closing, so it
  // includes what that just wrote.
  if (record.protectedPage) {
    MessageBox("系统页面，不能删除!", "提示", MB_OK);
    return;
  }
  if (read == 1) Store()->RegisterPageHotKeys(&record, true);
  if (!Store()->DeletePage(name)) return;  // kept by its group
  m_nameBox.DeleteString(at);
  if (m_nameBox.GetCount() == 0) {
    if (CWnd* button = GetDlgItem(NewPageDelete)) button->EnableWindow(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    SetDlgItemText(NewPageAbbreviation, "");
    SetDlgItemText(NewPageDescription, "");
  } else {
    // Deleting the chosen entry leaves none selected, so the first remaining one is chosen and
    // shown.
    m_nameBox.SetCurSel(0);
    ShowSelected();
  }
}

// True means no open page stands in the way, also when none was open; false means the frame
// refused to close, and then nothing was written.
bool SavePageAndClose(const CString& name, CQVPageInfoSetting* store) {
  CQVChildFrame* frame = qshell::FindOpenPage(name);
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return true;
  if (!frame->CanCloseFrame()) return false;
  // A copy, since the frame may be gone by the time its name is needed.
  const qshell::FramePage page = frame->GetPageRecord();
  if (!page.name.IsEmpty()) {
    const PageInfo record = FromFramePage(page);
    (store ? store : GetPageInfoSetting())->WritePageInfo(&record, false);
  }
  qshell::UnregisterOpenPage(page.name);
  // saving in mode 4 closes a page document's frame itself
  const HWND window = frame->GetSafeHwnd();
  const qshell::PageServices& pages = qshell::GetPageServices();
  if (pages.saveDocument) pages.saveDocument(frame, 4);
  // `frame` may be a dead pointer here, so it is only compared, not used, until the saved handle
  // proves to belong to it still.
  if (::IsWindow(window) && CWnd::FromHandlePermanent(window) == frame) frame->MDIDestroy();
  return true;
}

// Mode and title must be set before `DoModal`, as `OnInitDialog` reads them. `record` serves as
// input in mode 1 only, and a cancelled dialog leaves it unchanged.
bool RunPageDialog(int mode, const CString& title, qshell::FramePage& record) {
  CQelDlgNewPage dialog(AfxGetMainWnd());
  dialog.m_nMode = mode;
  dialog.m_strTitle = title;
  // a new page starts from an empty composed page's record
  if (mode == 1) dialog.m_PageInfo = FromFramePage(record);
  if (dialog.DoModal() != IDOK) return false;
  record = ToFramePage(dialog.m_PageInfo);
  return true;
}
