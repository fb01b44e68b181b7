/*
 * Makes the panel windows of the right-hand tabs and connects them to the view through the
 * callbacks that InstallRightPanelTabs fills in. A window from MakeRightPanel asks for its grid
 * while it is being created and gets its instrument later, through OnTabSelected and SetStock. The
 * chart-value panel also answers data queries with a heap-allocated list of request packets that
 * passes to the caller.
 */
#include "quotation/panels/DefRightPanels.h"

#include <memory>
#include <utility>

#include "quotation/grid/RightGrids.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/CutRMainManager.h"
#include "quotation/panels/DefFinance.h"
#include "quotation/panels/GridFinance.h"
#include "quotation/panels/MassData.h"
#include "quotation/panels/OrderBook.h"
#include "quotation/panels/RightBottom.h"
#include "quotation/views/ViewRight.h"

namespace {
constexpr int kRightFieldColumn = 11080;
constexpr int kFieldWidth = 10;
}  // namespace

std::unique_ptr<CGridFinance> CreateFinanceGrid(CWnd* parent) {
  auto grid = std::make_unique<CGridFinance>();
  if (!grid->Create(CRect(0, 0, 0, 0), parent, kChartValueGridId, kSmallGridStyle)) return nullptr;
  GridTableInit setup;
  setup.options = TableInit::Columns;
  setup.rows = 0;
  setup.columns = 2;
  setup.fixedRows = 0;
  setup.fourthCount = 1;
  grid->InitTable(setup);
  return grid;
}

IMPLEMENT_DYNAMIC(CDefRightChartValue, CDefRightBase)

CQVGridTable* CDefRightChartValue::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  std::unique_ptr<CGridFinance> grid = CreateFinanceGrid(this);
  if (!grid) return nullptr;
  grid->SetHelpID("[个股-右小图值]");
  grid->SetColumnWidthById(kRightFieldColumn, kFieldWidth, 0, 0);
  return grid.release();
}

void CDefRightChartValue::SetStock(StockUserInfo* stock) {
  // Another contract's figures are not this one's: none until its answers.
  if (stock && m_pStock && !IsSameCode(stock->codeInfo, m_pStock->codeInfo)) ShowNoStock();
  // The base replaces m_pStock, so the codes have to be compared before this call. Setting the
  // same contract again keeps its rows and figures.
  CDefRightBase::SetStock(stock);
  if (!stock || !m_pGrid || !dynamic_cast<CGridFinance*>(m_pGrid)) return;
  m_pGrid->UpdateScrollBars();
  m_pGrid->RedrawVisibleCells();
}

void CDefRightChartValue::ShowNoStock() {
  CDefRightBase::ShowNoStock();
  if (auto* grid = dynamic_cast<CGridFinance*>(m_pGrid)) grid->DropStatistics();
}

LRESULT CDefRightChartValue::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const auto* query = reinterpret_cast<const PanelQuery*>(lParam);
  // wParam is tested first because a key report from the grid carries another record type in
  // lParam, whose fields must not be read as a PanelQuery.
  if (wParam != static_cast<WPARAM>(RightTab::ChartValue) || !query || query->id != RightTab::ChartValue)
    return CDefRightBase::OnParentMessage(wParam, lParam);
  auto* grid = dynamic_cast<CGridFinance*>(m_pGrid);
  StockUserInfo* stock = query->stock ? query->stock : m_pStock;
  if (!grid || !stock) return 0;
  // The request index is one byte behind the pointer, and 0 when the query brings none.
  const BYTE serial = query->pointer ? *static_cast<const BYTE*>(query->pointer) : 0;
  auto requests = std::make_unique<std::vector<RequestPacket>>();
  RequestPacket statistics = grid->MakeStockRequests(stock, serial, requests.get());
  // Without a statistics request nothing is handed over, and the list is freed here together with
  // whatever MakeStockRequests had put into it.
  if (statistics.empty()) return 0;
  if (query->length) *query->length = static_cast<short>(statistics.size());
  requests->push_back(std::move(statistics));
  // Ownership leaves as a plain integer, so the receiver has to cast it back to the vector pointer
  // and delete it.
  return reinterpret_cast<LRESULT>(requests.release());
}

IMPLEMENT_DYNCREATE(CDefRightPlacing, CDefRightBase)

CQVGridTable* CDefRightPlacing::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  auto grid = std::make_unique<CGridRightPlacing>();
  if (!grid->Create(CRect(0, 0, 0, 0), this, kPlacingGridId, kSmallGridStyle)) return nullptr;
  grid->SetUp();
  return grid.release();
}

void CDefRightPlacing::SetStock(StockUserInfo* stock) {
  CDefRightBase::SetStock(stock);
  if (stock && m_pGrid)
    if (auto* grid = dynamic_cast<CGridRightPlacing*>(m_pGrid)) grid->ShowEvents(m_pStock);
}

CDefRightBase* MakeRightPanel(CWnd* host, int tabId) {
  std::unique_ptr<CDefRightBase> panel;
  if (tabId == RightTab::Finance) panel = std::make_unique<CDefFinance>();
  else if (tabId == RightTab::Placing) panel = std::make_unique<CDefRightPlacing>();
  else if (tabId == RightTab::ChartValue) panel = std::make_unique<CDefRightChartValue>();
  else if (tabId == RightTab::BuySellOrder) panel = std::make_unique<CDefBuySellOrder>();
  else if (tabId == RightTab::MassData) panel = std::make_unique<CDefMassData>();
  // The window is created only after the object is fully constructed, so the CreateGrid call in
  // WM_CREATE reaches the panel's override. On failure the unique_ptr deletes the panel.
  if (!panel || !host || !panel->CreatePanel(host, static_cast<UINT>(tabId))) return nullptr;
  return panel.release();
}

void InstallRightPanelTabs() {
  RightTabWindows windows;
  windows.make = [](CWnd* host, int tabId) -> CWnd* { return MakeRightPanel(host, tabId); };
  windows.select = [](CWnd* window, int tabId, StockUserInfo* stock) {
    if (auto* panel = dynamic_cast<CDefRightBase*>(window)) panel->OnTabSelected(tabId, stock);
  };
  windows.rightTab = [](CCutBase* manager, int tabId) {
    auto* right = dynamic_cast<CCutRMainManager*>(manager);
    return right ? right->OnRightTab(tabId) : 0;
  };
  windows.shownTab = [](CCutBase* manager) {
    auto* right = dynamic_cast<CCutRMainManager*>(manager);
    CCutRBottom* pane = right ? right->GetDefaultCut() : nullptr;
    // No pane is reported as -1, whereas the rightTab callback answers 0 for a manager of another
    // class.
    return pane ? pane->GetSubPage() : -1;
  };
  InstallRightTabWindows(std::move(windows));
}
