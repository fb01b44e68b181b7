#include "quotation/views/ViewDetail.h"

#include "quotation/views/PageTable.h"

IMPLEMENT_DYNCREATE(CViewDetail, CViewCutPage)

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
  displayRequest = *request;
  if (!EmbedTableInHost(this, pagetable::DetailSlot, "CTableBaseWndDetail") || !m_pTableWnd) return 0;
  return m_pTableWnd->LoadRequest(displayRequest, true);
}
