#pragma once
// Where the chart views get their panes: the trend, K-line and detail
// subsystems register a factory for each pane class they build at start,
// and the views create panes through it. A class without a factory gives
// no pane (the view then shows nothing for that page).
#include <functional>

class CCutBase;
class CQVView;
class StockUserInfo;

enum class PaneClass {
  TechAnalysis,  // the K-line analysis pane
  StockTrend,
  IndexTrend,
  IndexADLBBI,
  MultiIndex,
  TwoIndex,
  RightManager,
  BasicInfo,
  StarField,
  GannAnalysis,
  // Not a factory's class: the view's cache entry of the second
  // multi-index pair, whose panes the MultiIndex factory makes.
  SecondMultiIndex,
};

// What a new pane is built with.
struct PaneRequest {
  CQVView* view = nullptr;
  StockUserInfo* stock = nullptr;
  int period = 0;        // K-line: the request's period
  int periodStyle = 0;   // K-line: the third byte of the request's flags
  int pageTypeByte = 0;  // K-line: the low byte of the page type
  int kind = 0;          // ADL/BBI: the low 16 bits of the request's kind
  int pageType = 0;      // right manager: the page type of the request
};

typedef std::function<CCutBase*(const PaneRequest&)> PaneFactoryFunction;
// A null function removes the factory.
void RegisterPaneFactory(PaneClass paneClass, PaneFactoryFunction factory);
CCutBase* CreatePane(PaneClass paneClass, const PaneRequest& request);
// The pane class that shows a display kind; `known` false for a kind that
// no pane shows.
PaneClass ClassOfPageKind(int kind, bool& known);
