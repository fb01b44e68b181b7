/*
 * Keeps one grid and one instrument for a small tab window and passes messages between them and
 * the page around it. The grid comes from the virtual CreateGrid, at window creation or later in
 * SetStock, and goes through ReleaseGrid, which OnDestroy and the destructor both call. A rebuild
 * of the stock lists calls for NoteListedStocks before it and RefindListedStocks after it, because
 * the record behind m_pStock may be deleted in between.
 */
#include "quotation/panels/DefRightBase.h"

#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/ShellGlobals.h"

IMPLEMENT_DYNAMIC(CDefRightBase, CWnd)

BEGIN_MESSAGE_MAP(CDefRightBase, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDBLCLK()
ON_REGISTERED_MESSAGE(RegisteredMessageNumbers[int(MessageId::ParentMsg)], OnParentMsg)
END_MESSAGE_MAP()

CDefRightBase::~CDefRightBase() {
  // Inside a destructor a virtual call runs this class's ReleaseGrid, so an override in a panel
  // does not take part here.
  ReleaseGrid();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CDefRightBase::CreatePanel(CWnd* host, UINT tabId) {
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), host, tabId);
}

void CDefRightBase::ReleaseGrid() {
  if (!m_pGrid) return;
  CQVGridTable* grid = m_pGrid;
  // The member is cleared before the window goes, so a handler that runs during DestroyWindow
  // finds no grid rather than a dying one.
  m_pGrid = nullptr;
  // A grid with a window deletes itself when the window goes.
  if (grid->GetSafeHwnd()) grid->DestroyWindow();
  else delete grid;
}

int CDefRightBase::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  m_pGrid = CreateGrid();
  return 0;
}

void CDefRightBase::OnDestroy() {
  ReleaseGrid();
  CWnd::OnDestroy();
}

void CDefRightBase::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  LayoutGrid(client);
}

void CDefRightBase::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  DrawPanel(&dc, client);
}

void CDefRightBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_ADD || key == VK_SUBTRACT)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, key, 0);
  if (m_pGrid && m_pGrid->GetSafeHwnd() && m_pGrid->IsWindowVisible() && (key == VK_UP || key == VK_DOWN)) {
    CellRange visible;
    m_pGrid->GetVisibleRange(&visible);
    int row = key == VK_UP ? visible.minRow - 1 : visible.maxRow + 1;
    // With rows 5 to 14 of a 15-row grid visible, Up picks row 4, while Down picks 15 and is held
    // at 14.
    if (row < 0) row = 0;
    if (row > m_pGrid->GetRowCount() - 1) row = m_pGrid->GetRowCount() - 1;
    m_pGrid->SetFocusCell(row, visible.minCol);
    m_pGrid->EnsureCellVisible(row, visible.minCol, -1, -1);
    m_pGrid->SendMessage(WM_VSCROLL, key == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
    m_pGrid->Refresh();
    return;
  }
  CWnd::OnKeyDown(key, repeat, flags);
}

void CDefRightBase::OnLButtonDblClk(UINT flags, CPoint point) {
  CWnd* parent = GetParent();
  if (parent && parent->GetSafeHwnd()) {
    MapWindowPoints(parent, &point, 1);
    parent->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
  }
  // Default passes on the message as it was received, so the point mapped for the parent does not
  // reach it.
  Default();
}

void CDefRightBase::OnTabSelected(int tabId, StockUserInfo* stock) {
  if (tabId >= RightTab::First && tabId <= RightTab::Last && stock) SetStock(stock);
}

void CDefRightBase::SetStock(StockUserInfo* stock) {
  if (stock != m_pStock) m_pStock = stock;
  if (!m_pGrid) m_pGrid = CreateGrid();
}

void CDefRightBase::NoteListedStocks(const ListedStocks& listed) {
  // The code is copied while the record still exists. An instrument outside the listed records is
  // not noted, and RefindListedStocks then leaves it alone.
  m_pNotedStock = m_pStock && listed.count(m_pStock) ? m_pStock : nullptr;
  if (m_pNotedStock) m_notedCode = m_pStock->codeInfo;
}

void CDefRightBase::RefindListedStocks() {
  StockUserInfo* noted = m_pNotedStock;
  m_pNotedStock = nullptr;
  // The noted pointer may dangle by now, so it is compared and not dereferenced. An instrument set
  // since the note is kept.
  if (!noted || m_pStock != noted) return;
  m_pStock = GetStockByCodeInfo(&m_notedCode, 0);
  if (!m_pStock) ShowNoStock();
}

void CDefRightBase::ShowNoStock() {
  if (!m_pGrid) return;
  m_pGrid->DeleteNonFixedRows();
  m_pGrid->Refresh();
}

CWnd* CDefRightBase::GetKeyPageView() {
  CMDIChildWnd* frame = qshell::GetActiveChildFrame();
  return frame ? qshell::FindQuoteView(frame, nullptr) : nullptr;
}

LRESULT CDefRightBase::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  if (!m_pGrid || wParam != reinterpret_cast<WPARAM>(m_pGrid) || !lParam) return 0;
  const auto* record = reinterpret_cast<const TableKeyRecord*>(lParam);
  const UINT key = record->key;
  if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) return 0;
  CWnd* view = GetKeyPageView();
  if (!view || !view->GetSafeHwnd()) return 0;
  view->SendMessage(WM_KEYDOWN, key, 0);
  return 1;
}

void CDefRightBase::LayoutGrid(const CRect& rect) {
  if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return;
  m_pGrid->MoveWindow(rect.left, rect.top + kPanelGridTop, rect.Width(), rect.Height() - kPanelGridTop, TRUE);
}
