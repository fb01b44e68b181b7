// The wizard dialog and its pages.
#include "formulary/analysis/WizardDialog.h"

#include <algorithm>

#include "formulary/manager/DialogTemplates.h"

IMPLEMENT_DYNAMIC(CQelNewWizPage, CQelBaseDialog)
IMPLEMENT_DYNAMIC(CQelNewWizDialog, CQelBaseDialog)

namespace {
// A negative height asks for the height of the characters themselves, without the internal
// leading.
constexpr int kPageTitleHeight = -16;
}  // namespace

// ---- the page

CQelNewWizPage::CQelNewWizPage(UINT templateId, CWnd* parent) : CQelBaseDialog(templateId, parent), m_nID(templateId) {}

// By now the derived part of the page is gone, so messages sent while the window is destroyed no
// longer reach a derived page's overrides.
CQelNewWizPage::~CQelNewWizPage() {
  if (m_hWnd) DestroyWindow();
}

BOOL CQelNewWizPage::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // A page window can be destroyed and created again for the same object; the font from the first
  // time is then used again.
  if (!m_fontTitle.GetSafeHandle()) {
    LOGFONT font{};
    font.lfHeight = kPageTitleHeight;
    font.lfWeight = FW_BOLD;
    strcpy(font.lfFaceName, "MS Sans Serif");
    m_fontTitle.CreateFontIndirect(&font);
  }
  return TRUE;
}

// ---- the wizard

CQelNewWizDialog::CQelNewWizDialog(UINT templateId, CWnd* parent)
    : CQelBaseDialog(templateId, parent), m_nTemplateId(templateId) {
  m_listPages.reserve(10);
}

// The wizard owns its pages. Its window has to go first, because WM_DESTROY still runs through
// m_listPages and calls the pages.
CQelNewWizDialog::~CQelNewWizDialog() {
  if (m_hWnd) DestroyWindow();
  for (CQelNewWizPage* page : m_listPages) delete page;
}

INT_PTR CQelNewWizDialog::DoModal() {
  // With the name null, CDialog::DoModal takes the template from memory instead of loading a
  // resource. A template that isn't found gives -1.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(m_nTemplateId);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// The wizard takes over the page and will delete it. The id replaces the one from the constructor
// and serves twice: to find the page and as the template its window is created from.
void CQelNewWizDialog::AddPage(CQelNewWizPage* page, UINT id) {
  if (!page) return;
  page->m_nID = id;
  m_listPages.push_back(page);
}

// Gives the page back to the caller, who has to delete it from then on. Its window and flags are
// left as they are.
bool CQelNewWizDialog::TakePage(CQelNewWizPage* page) {
  auto found = std::find(m_listPages.begin(), m_listPages.end(), page);
  if (found == m_listPages.end()) return false;
  m_listPages.erase(found);
  return true;
}

// An index outside the list gives null; TargetOf relies on this for the step before the first or
// after the last page.
CQelNewWizPage* CQelNewWizDialog::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_listPages[(size_t)index] : nullptr;
}

CQelNewWizPage* CQelNewWizDialog::GetPageByID(UINT id) const {
  for (CQelNewWizPage* page : m_listPages)
    if (page->m_nID == id) return page;
  return nullptr;
}

CQelNewWizPage* CQelNewWizDialog::GetActivePage() const { return GetPage(GetActiveIndex()); }

int CQelNewWizDialog::GetActiveIndex() const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_listPages[(size_t)i]->m_bActive) return i;
  return -1;
}

void CQelNewWizDialog::EnableButton(UINT id, BOOL enable) {
  if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void CQelNewWizDialog::SetFinishText(LPCSTR text) {
  if (CWnd* button = GetDlgItem(kWizardFinishId)) button->SetWindowText(text);
}

// The page may refuse through OnKillActive and then stays visible and active. Having no active
// page counts as success, so a second call in a row does no harm.
BOOL CQelNewWizDialog::DeactivatePage(int direction) {
  CQelNewWizPage* active = GetActivePage();
  if (!active) return TRUE;
  if (!active->OnKillActive(direction)) return FALSE;
  if (active->GetSafeHwnd()) active->ShowWindow(SW_HIDE);
  active->m_bActive = FALSE;
  return TRUE;
}

// Creates the page's window on first use, then swaps it with the active page. Creation comes
// first, so if it fails the current page stays in place.
BOOL CQelNewWizDialog::ActivatePage(CQelNewWizPage* page, int direction) {
  if (!page) return FALSE;
  if (!page->GetSafeHwnd()) {
    if (!CreateFromTemplate(*page, page->m_nID, this)) return FALSE;
    page->m_bCreated = TRUE;
    page->m_pWizard = this;
    if (!page->OnCreatePage()) return FALSE;
  }
  // Has to be read before DeactivatePage clears the active flag. It is null when the caller has
  // already deactivated the page, as ShowFirstPage does.
  CQelNewWizPage* previous = GetActivePage();
  if (!DeactivatePage(direction)) return FALSE;
  CRect place;
  CWnd* placeholder = m_nPlaceholderID ? GetDlgItem(m_nPlaceholderID) : nullptr;
  // Pages take the placeholder control's rectangle, converted from screen to client coordinates,
  // or the whole client area when there is none.
  if (placeholder) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
  } else {
    GetClientRect(&place);
  }
  page->MoveWindow(place, TRUE);
  page->EnableWindow(TRUE);
  page->ShowWindow(SW_SHOW);
  // The page's controls are drawn again over the erased page.
  page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  page->OnSetActive();
  page->OnPageChanged(previous, direction);
  // Set last, so GetActivePage doesn't yet return this page while its OnSetActive and
  // OnPageChanged run.
  page->m_bActive = TRUE;
  return TRUE;
}

// Leaves the Back, Next and Finish buttons alone; callers that jump between pages have to set
// them.
void CQelNewWizDialog::SetActivePageByID(UINT id) {
  CQelNewWizPage* page = GetPageByID(id);
  if (page && DeactivatePage(kWizardDirectionOther)) ActivatePage(page, kWizardDirectionOther);
}

BOOL CQelNewWizDialog::ShowFirstPage() {
  if (!DeactivatePage(kWizardDirectionOther)) return FALSE;
  EnableBack(FALSE);
  // With fewer than two pages Finish is available at once and Next is not. The buttons are set
  // before the page is activated, so changes made in its OnSetActive win.
  const bool single = GetPageCount() < 2;
  EnableFinish(single);
  EnableNext(!single);
  return ActivatePage(GetFirstPage(), kWizardDirectionOther);
}

void CQelNewWizDialog::ShowLastPage() {
  if (!DeactivatePage(kWizardDirectionOther)) return;
  EnableFinish(TRUE);
  EnableNext(FALSE);
  EnableBack(GetPageCount() > 1);
  ActivatePage(GetLastPage(), kWizardDirectionOther);
}

// Turns a page's answer into the next page: -1 stays, 0 goes to the neighbour and any other value
// is a page id. On the last of three pages, answer 0 with step 1 asks for index 3 and gets null,
// so nothing moves.
CQelNewWizPage* CQelNewWizDialog::TargetOf(int answer, int step) const {
  if (answer == -1) return nullptr;
  if (answer != 0) return GetPageByID((UINT)answer);
  const int active = GetActiveIndex();
  return active < 0 ? nullptr : GetPage(active + step);
}

void CQelNewWizDialog::OnBack() {
  CQelNewWizPage* active = GetActivePage();
  if (!active) return;
  CQelNewWizPage* target = TargetOf(active->OnWizardBack(), -1);
  // The buttons change only after the move has succeeded; a refusal leaves them matching the page
  // still shown.
  if (!target || !ActivatePage(target, kWizardDirectionBack)) return;
  if (target == GetFirstPage()) {
    EnableBack(FALSE);
    EnableFinish(FALSE);
  }
  EnableNext(TRUE);
}

void CQelNewWizDialog::OnNext() {
  CQelNewWizPage* active = GetActivePage();
  if (!active) return;
  CQelNewWizPage* target = TargetOf(active->OnWizardNext(), 1);
  if (!target || !ActivatePage(target, kWizardDirectionNext)) return;
  if (target == GetLastPage()) {
    EnableNext(FALSE);
    EnableFinish(TRUE);
  }
  EnableBack(TRUE);
}

// The active page is asked first, then each page whose window was created; pages the user never
// opened are not asked. Any of them can stop the finish. UpdateData runs while the controls still
// exist, and DoModal returns kWizardFinishId.
void CQelNewWizDialog::OnFinish() {
  if (CQelNewWizPage* active = GetActivePage())
    if (!active->OnKillActive(kWizardDirectionOther)) return;
  for (CQelNewWizPage* page : m_listPages)
    if (page->m_bCreated && !page->OnWizardFinish()) return;
  UpdateData(TRUE);
  EndDialog((int)kWizardFinishId);
}

void CQelNewWizDialog::OnCancel() {
  // Any page already created can keep the wizard open by refusing.
  for (CQelNewWizPage* page : m_listPages)
    if (page->m_bCreated && !page->OnQueryCancel()) return;
  CQelBaseDialog::OnCancel();
}

// Destroys the window but keeps the page object in the list, so ActivatePage can create it again.
// OnDestroyPage runs while the controls still exist. A refusal from OnKillActive leaves everything
// as it was.
BOOL CQelNewWizDialog::DestroyPage(CQelNewWizPage* page) {
  if (!page) return FALSE;
  if (!page->OnKillActive(kWizardDirectionOther)) return FALSE;
  page->OnDestroyPage();
  if (page->GetSafeHwnd()) page->DestroyWindow();
  page->m_bCreated = FALSE;
  page->m_bActive = FALSE;
  return TRUE;
}

BOOL CQelNewWizDialog::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Lets the Tab key move into the controls of the pages, which are child dialogs of the wizard.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  ShowFirstPage();
  return TRUE;
}

BOOL CQelNewWizDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kWizardBackId:
        OnBack();
        return TRUE;
      case kWizardNextId:
        OnNext();
        return TRUE;
      case kWizardFinishId:
        OnFinish();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CQelNewWizDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A parent gets WM_DESTROY before its child windows are destroyed, so the pages can still read
  // their controls in OnDestroyPage.
  if (message == WM_DESTROY)
    for (CQelNewWizPage* page : m_listPages)
      if (page->m_bCreated) DestroyPage(page);
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
