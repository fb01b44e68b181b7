/*
 * Shows one request's detail table below a caption window and keeps the two in step. ShowRequest
 * and ChangeStock store the request in displayRequest, bring it into the table window, then place
 * the table and rewrite the caption, which reads the table's own title and request and so has to
 * come after the load. A keyboard-wizard choice takes two steps: OnForwardedKey sends a marked
 * Enter, and WindowProc gives it to OnDetailKeyDown, which looks up the typed text and calls
 * ChangeStock. The table window may be absent; IsReportPage tells.
 */
#include "quotation/views/ViewDetail.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/winstr.h"

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/views/SideBarCaption.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/WizardLookup.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/TabManagerWnd.h"

IMPLEMENT_DYNCREATE(CViewDetail, CViewCutPage)

namespace {
// Compared with the whole lParam, so a key message counts as the wizard's only if its scan code
// and flag bits are zero.
constexpr LPARAM WizardKey = 4096;
constexpr int WizardChoice = 4096;
using wizardlookup::FindTyped;
using wizardlookup::TypedText;
}  // namespace

CViewDetail::CViewDetail() { m_dwViewStyle |= baseview::SideBarAtTop; }

// After WM_DESTROY the pointer is already null here; this covers a page that did not go through
// that message.
CViewDetail::~CViewDetail() { sidebarcaption::Destroy(m_pSideBar); }

void CViewDetail::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  CreateSideBar();
}

// May be called repeatedly: OnInitialUpdate and ShowRequest both do, and a valid caption ends the
// call at once. The bar is laid out before the table, which is fitted to the drawing area.
bool CViewDetail::CreateSideBar() {
  if (m_pSideBar && m_pSideBar->IsValid()) return true;
  if (!sidebarcaption::Make(this, m_pSideBar, IDD_DETAIL_TITLE)) return false;
  UpdateCaption();
  RelayoutToolBar();
  PlaceTable();
  return true;
}

CWnd* CViewDetail::GetSideBar() { return m_pSideBar && m_pSideBar->IsValid() ? m_pSideBar : nullptr; }

void CViewDetail::UpdateCaption() {
  if (!GetSideBar()) return;
  CString title = IsReportPage() ? m_pTableWnd->GetTableTitle() : CString();
  title.Trim();
  // The table's current request goes before the page's own, so the caption names what the table
  // shows; without a table or a request in it, displayRequest is used.
  const DisplayRequest* shown = IsReportPage() ? m_pTableWnd->GetCurrentRequest() : nullptr;
  const CodeInfo& code = shown ? shown->code : displayRequest.code;
  // a request without an instrument names none
  const CString before = m_pSideBar->Title();
  m_pSideBar->SetTitle(title, code.code[0] ? &code : nullptr);
  // Traced only when the title changed, so repeated updates print nothing.
  if (getenv("QUOTATION_TRACE") && m_pSideBar->Title() != before) {
    printf("Quotation: the detail page's caption reads \"%s\"\n",
           platform::GbkToUtf8(static_cast<const char*>(m_pSideBar->Title())).c_str());
    fflush(stdout);
  }
}

void CViewDetail::PlaceTable() {
  if (!IsReportPage()) return;
  CRect area;
  GetDrawRect(area);
  CWnd* table = m_pTableWnd->TableWindow();
  CRect now;
  table->GetWindowRect(&now);
  // GetWindowRect gives screen coordinates, while the drawing area is in the page's. Once
  // converted they can be compared, and a table already in place is not moved again.
  ScreenToClient(&now);
  if (now != area) table->MoveWindow(&area);
}

void CViewDetail::Relayout(int a, int b, int c, int d, int e) {
  CViewCutPage::Relayout(a, b, c, d, e);
  PlaceTable();
}

void CViewDetail::SetWizardLookup(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find) {
  wizardlookup::Set(std::move(text), std::move(find));
}

int CViewDetail::ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>*) {
  if (!stock || !IsReportPage()) return 0;
  const DisplayRequest* shown = m_pTableWnd->GetCurrentRequest();
  // A copy of the table's request, so everything but the instrument carries over, and loading does
  // not depend on memory the table may change.
  DisplayRequest request = shown ? *shown : displayRequest;
  request.code = stock->codeInfo;
  displayRequest = request;
  m_pTableWnd->LoadRequest(displayRequest, true);
  m_pTableWnd->RelayoutTable();
  PlaceTable();
  UpdateCaption();
  // the frame's caption names the new instrument, and its window tab
  // takes the caption now (not at the tab manager's next round)
  UpdateMainTitle();
  if (CTabManagerWnd* tabs = CTabManagerWnd::Instance()) tabs->Synchronize();
  // a refresh asks all the rows again
  if (LOWORD(flags)) m_pTableWnd->RefreshRows();
  return 1;
}

int CViewDetail::OnForwardedKey(int code, const StockUserInfo* record) {
  if (code != WizardChoice || !record) return 0;
  // the market of the page's instrument (its request's where no record is known)
  StockUserInfo* mine = GetCurrentStock();
  const short type = mine ? mine->codeInfo.type : displayRequest.code.type;
  // Classes are compared, not types, so two different types of one class are accepted.
  if (GetMarketClass(type) != GetMarketClass(record->codeInfo.type)) return WizardChoice;
  // The record is not passed along: the Enter makes OnDetailKeyDown look up the typed text again.
  // The message passes through this class's WindowProc before the call returns.
  SendMessage(WM_KEYDOWN, VK_RETURN, WizardKey);
  return 1;
}

// A result of 0 lets WindowProc hand the key to the base class; 1 ends it here. Keys without the
// wizard's mark are left alone at once.
int CViewDetail::OnDetailKeyDown(UINT key, LPARAM data) {
  if (data != WizardKey) return 0;
  // The active child frame's state goes before this page's own, so the F3 to F5 shortcuts can
  // reach the table of another page.
  CPageFrameState* state = FindPageFrame(qshell::GetActiveChildFrame());
  if (!state) state = GetFrameState();
  CViewCutPage* active = state ? state->currentPage : nullptr;
  if (!active || !active->GetDisplayRequest()) return 1;  // nothing happens
  const CString text = TypedText();
  const int length = text.GetLength();
  if (length == 1 || length == 2 || key == VK_F10) {
    // With "04" the number is 4 and the grid gets VK_F3 + 1, which is F4. A single digit leaves 0
    // and falls through to the page's own keys.
    const int number = length == 2 ? atoi(text) : 0;
    if (number >= 3 && number <= 5 && active->IsReportPage())
      if (CWnd* grid = active->GetTableGrid()) {
        grid->SendMessage(WM_KEYDOWN, VK_F3 + number - 3, WizardKey);
        return 1;
      }
    return 0;  // the page view's keys
  }
  if (key != VK_RETURN) return 0;
  // The Enter counts as taken even if the text names no instrument; the page then stays as it is.
  if (StockUserInfo* found = FindTyped(text)) ChangeStock(found, 0, nullptr);
  return 1;
}

LRESULT CViewDetail::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && OnDetailKeyDown(static_cast<UINT>(wParam), lParam)) return 0;
  if (message == WM_SIZE) {
    // The base class handles the new size first, so that PlaceTable measures the drawing area
    // afterwards.
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    PlaceTable();
    return result;
  }
  // The caption goes before the base class handles the message. Setting the pointer to null keeps
  // the destructor from deleting it a second time.
  if (message == WM_DESTROY && m_pSideBar) {
    if (m_pSideBar->IsValid()) m_pSideBar->DestroyWindow();
    delete m_pSideBar;
    m_pSideBar = nullptr;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}

int CViewDetail::GoBack() {
  if (CViewCutPage::GoBack()) return 1;
  // The opener is kept as a window handle because its frame may close meanwhile; the lookup then
  // finds no object and the cast gives null. The page's own frame is refused too, as activating it
  // would lead nowhere.
  auto* opener = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(m_opener));
  if (!opener || !::IsWindow(m_opener) || opener == FindPageFrameWindow(this)) return 0;
  opener->MDIActivate();
  return 1;
}

bool CViewDetail::IsReportPage() const {
  return m_pTableWnd && m_pTableWnd->TableWindow() && ::IsWindow(m_pTableWnd->TableWindow()->GetSafeHwnd());
}

CWnd* CViewDetail::GetTableGrid() {
  if (!IsReportPage()) return nullptr;
  CWnd* grid = m_pTableWnd->GetTableGrid();
  return grid && ::IsWindow(grid->GetSafeHwnd()) ? grid : nullptr;
}

int CViewDetail::ShowRequest(DisplayRequest* request, bool, bool, int, bool) {
  if (!request) return 0;
  // Stored before the table is made, so displayRequest has the new request even when the call
  // returns 0.
  displayRequest = *request;
  CreateSideBar();
  if (!EmbedTableInHost(this, pagetable::DetailSlot, "CTableBaseWndDetail") || !m_pTableWnd) return 0;
  // A request the table shows already (a page shows its request here twice)
  // keeps the table's grid, which asks for its rows again: its ask replaces
  // the one still waiting. A new grid would ask under a key of its own, and
  // the server would be asked twice.
  int shown = 1;
  if (m_pTableWnd->ShowsRequest(displayRequest)) m_pTableWnd->RefreshRows();
  else shown = m_pTableWnd->LoadRequest(displayRequest, true);
  PlaceTable();
  UpdateCaption();
  return shown;
}
