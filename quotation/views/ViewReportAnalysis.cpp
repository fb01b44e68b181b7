/*
 * Lays a report's table window over the page's drawing area, under a caption window the page owns.
 * CreateSideBar and EmbedTableInHost supply the two windows, and PlaceTable fits the table after
 * the caption is made, a request is loaded, a relayout or a size change. IsReportPage is the gate
 * for using m_pTableWnd, and GetSideBar for the caption. Caption commands travel through
 * WindowProc to the table, which also ends the caption's life on WM_DESTROY.
 */
#include "quotation/views/ViewReportAnalysis.h"

#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/views/SideBarCaption.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/PageTable.h"

IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewCutPage)

CViewReportAnalysis::CViewReportAnalysis() { m_dwViewStyle |= baseview::SideBarAtTop; }

CViewReportAnalysis::~CViewReportAnalysis() { sidebarcaption::Destroy(m_pSideBar); }

void CViewReportAnalysis::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  CreateSideBar();
}

bool CViewReportAnalysis::CreateSideBar() {
  // A live caption ends the call here, so callers may ask before each use without a second
  // relayout.
  if (m_pSideBar && m_pSideBar->IsValid()) return true;
  if (!sidebarcaption::Make(this, m_pSideBar, IDD_ANALYSIS_TITLE)) return false;
  RelayoutToolBar();
  PlaceTable();
  return true;
}

void CViewReportAnalysis::Relayout(int a, int b, int c, int d, int e) {
  CViewCutPage::Relayout(a, b, c, d, e);
  PlaceTable();
}

void CViewReportAnalysis::PlaceTable() {
  if (!IsReportPage()) return;
  CRect area;
  GetDrawRect(area);
  CWnd* table = m_pTableWnd->TableWindow();
  CRect now;
  table->GetWindowRect(&now);
  ScreenToClient(&now);
  // The table's screen rectangle has been turned into this view's client coordinates, the same as
  // area. An unchanged rectangle skips the move and the sizing work that would follow it.
  if (now != area) table->MoveWindow(&area);
}

CWnd* CViewReportAnalysis::GetSideBar() { return m_pSideBar && m_pSideBar->IsValid() ? m_pSideBar : nullptr; }

bool CViewReportAnalysis::IsReportPage() const {
  return m_pTableWnd && m_pTableWnd->TableWindow() && ::IsWindow(m_pTableWnd->TableWindow()->GetSafeHwnd());
}

CWnd* CViewReportAnalysis::GetTableGrid() {
  if (!IsReportPage()) return nullptr;
  CWnd* grid = m_pTableWnd->GetTableGrid();
  return grid && ::IsWindow(grid->GetSafeHwnd()) ? grid : nullptr;
}

CWnd* CViewReportAnalysis::AnalysisTable() {
  CreateSideBar();
  // Embedding is tried only when no live table exists, whereas ShowRequest embeds on each call.
  if (!IsReportPage() && !EmbedTableInHost(this, pagetable::AnalysisSlot, reportanalysis::TableClass)) return nullptr;
  PlaceTable();
  return IsReportPage() ? m_pTableWnd->TableWindow() : nullptr;
}

int CViewReportAnalysis::ShowRequest(DisplayRequest* request, bool, bool, int, bool) {
  if (!request) return 0;
  // The page keeps its own copy, and the table loads from that copy rather than from the caller's
  // request.
  displayRequest = *request;
  CreateSideBar();
  if (!EmbedTableInHost(this, pagetable::AnalysisSlot, reportanalysis::TableClass) || !m_pTableWnd) return 0;
  const int shown = m_pTableWnd->LoadRequest(displayRequest, true);
  PlaceTable();
  return shown;
}

void CViewReportAnalysis::SetCaptionText(UINT id, const CString& text) {
  if (CWnd* caption = GetSideBar())
    if (caption->GetDlgItem(static_cast<int>(id))) m_pSideBar->SetItemText(id, text);
}

CString CViewReportAnalysis::CaptionText(UINT id) {
  CString text;
  if (CWnd* caption = GetSideBar())
    if (CWnd* item = caption->GetDlgItem(static_cast<int>(id))) item->GetWindowText(text);
  return text;
}

void CViewReportAnalysis::ShowCaptionButton(UINT id, bool show) {
  if (GetSideBar()) m_pSideBar->ShowItem(id, show ? SW_SHOW : SW_HIDE);
}

LRESULT CViewReportAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // the caption's commands are the table's
  if (message == reportanalysis::TitleCommandMessage) {
    if (!IsReportPage()) return 0;
    return m_pTableWnd->TableWindow()->SendMessage(message, wParam, lParam);
  }
  if (message == WM_SIZE) {
    // The base takes the new size first, so PlaceTable then measures the drawing area as it stands
    // after the change.
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    PlaceTable();
    return result;
  }
  if (message == WM_DESTROY && m_pSideBar) {
    if (m_pSideBar->IsValid()) m_pSideBar->DestroyWindow();
    delete m_pSideBar;
    // With the pointer cleared, GetSideBar answers null during the base's own WM_DESTROY handling,
    // and the destructor does not meet the deleted caption again.
    m_pSideBar = nullptr;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}
