#pragma once
// Two small tabs of the right-hand panel:
// - CDefRightChartValue, "值" (tab 40034): the finance grid in its
//   chart-value use, which asks for the instrument's price limits and
//   trading statistics and keeps them current from pushes;
// - CDefRightPlacing, "配" (tab 40032): the ex-rights grid, one row per
//   ex-rights event of the instrument below a heading row, refilled at
//   every instrument change (the same instrument included).
// MakeRightPanel makes the definition window of a tab id as the tab strip
// does. Main thread only.
#include <memory>
#include <vector>

#include "quotation/panels/DefRightBase.h"

class CGridFinance;
class CGridRightPlacing;

// The grids' control ids and their window style.
constexpr UINT kChartValueGridId = 1002;
constexpr UINT kPlacingGridId = 1003;
constexpr DWORD kSmallGridStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;

// The finance grid of the finance and chart-value tabs in the parent: no
// rows, two columns; null where the window cannot be made.
std::unique_ptr<CGridFinance> CreateFinanceGrid(CWnd* parent);

class CDefRightChartValue : public CDefRightBase {
  DECLARE_DYNAMIC(CDefRightChartValue)

 public:
  // The finance grid (help "[个股-右小图值]", 0 rows, 2 columns, 字段 ten
  // characters wide); the existing one when there is one.
  CQVGridTable* CreateGrid() override;
  // Another contract (by code) than the one shown first leaves no rows and no
  // figures (nor an answer awaited) until its own answers come; then the
  // base, and the grid's bars and visible cells are drawn again.
  void SetStock(StockUserInfo* stock) override;
  // A data query of tab 40034 (wParam and the record's id 40034): the
  // grid's requests for the record's instrument (the panel's when the
  // record has none), index from the record's pointer, as a new
  // std::vector<RequestPacket> the caller owns (price limits first, then
  // the statistics); the record's length gets the statistics request's
  // size. 0 without a grid or an instrument. Everything else goes to the
  // base.
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam) override;

 protected:
  // The base, and the grid's figures and the requests it awaits go too.
  void ShowNoStock() override;
};

class CDefRightPlacing : public CDefRightBase {
  DECLARE_DYNCREATE(CDefRightPlacing)

 public:
  // The ex-rights grid with its heading row; the existing one when there
  // is one.
  CQVGridTable* CreateGrid() override;
  // The base, then the grid shows the instrument's events.
  void SetStock(StockUserInfo* stock) override;
};

// The definition window of a tab id, its window made as a child of `host`
// with the tab id as control id: 40030 CDefFinance, 40031 CDefBuySellOrder,
// 40032 CDefRightPlacing, 40034 CDefRightChartValue; null for the tabs not built here and when the
// window cannot be made. The caller owns it.
CDefRightBase* MakeRightPanel(CWnd* host, int tabId);
// Gives the right-hand view MakeRightPanel and the tab choice
// (CDefRightBase::OnTabSelected).
void InstallRightPanelTabs();
