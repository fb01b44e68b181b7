#pragma once
// The right-side panes of a stock-market index, which the manager shows
// instead of the right-bottom pane:
// - CCutRMajorIndexTech (panel kind 5): the index's title, its index form
//   and a small intraday chart; a double click on the chart lets it take
//   the form's place and back, a press on the title asks the main frame
//   for "多品种组合" (29867);
// - CCutRMajorIndexTrend (kind 6) and CCutRMajorIndexADLBBI (kinds 7 and
//   9): the index name on one centred line, the index form and the index
//   tick list, whose double-clicked row opens the instrument its first
//   cell names ("Compile Drag Data" 4096 to the main window); only the
//   ADL/BBI pane takes a press on its name.
// A pane made without an instrument has no objects and asks for nothing;
// everything then answers neutrally. The tables come through PanelTables.
// Main thread only.
#include "quotation/chart/Pane.h"

class CCutStockTrend;
class CDrawTitle;

// The main frame's command of a press on an index pane's title.
constexpr UINT MultiStockCommand = 29867;  // "多品种组合"

class CCutRMajorIndexTech : public CCutBase {
 public:
  CCutRMajorIndexTech(const RECT& record, StockUserInfo* stock, CQVView* view);
  ~CCutRMajorIndexTech() override;

  void* MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) override;
  void RequestData() override;
  // A different record (all 56 bytes) goes to the title, the form and the
  // chart; a null or equal one changes nothing.
  void ChangeStock(StockUserInfo* stock) override;
  StockUserInfo* GetStock() override { return CQVDrawObj::GetStock(); }
  int SetRect(const RECT& rect, CQVView* view) override;
  // The title on top at its height; the form takes half of the rest (its
  // share of the last layout when `flag` is set and it has a size) and the
  // chart the rest from 10 below the form to 3 above the bottom; an
  // expanded chart takes everything below the title. 1.
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  // Over the chart (of style 0x4000): the form hides or comes back as the
  // chart's expanded flag flips. 0.
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnKeyDown(UINT, UINT, UINT, CQVView*) override { return 0; }
  int AttachToView(CQVView* view, int addSelf) override;
  void DetachFromView(bool skip, bool removeSelf) override;
  CString GetHelpIDAt(POINT point) const;

  CQVDrawObj* GetTitle() const { return m_pTitle; }
  CQVDrawObj* GetIndexForm() const { return m_pForm; }
  CCutStockTrend* GetChart() const { return m_pChart; }
  bool IsChartExpanded() const { return m_bExpanded; }

 private:
  void Release();
  CQVDrawObj* m_pTitle = nullptr;
  CQVDrawObj* m_pForm = nullptr;
  CCutStockTrend* m_pChart = nullptr;
  // Whether the chart takes the form's place.
  bool m_bExpanded = false;
};

class CCutRMajorIndexTrend : public CCutBase {
 public:
  CCutRMajorIndexTrend(const RECT& record, StockUserInfo* stock, CQVView* view);
  ~CCutRMajorIndexTrend() override;

  void* MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) override;
  // The tick list's request, posted.
  void RequestData() override;
  // The packets of the tick list's request with the serial.
  std::vector<std::vector<uint8_t>> MakeRequests(int serial);
  // Every record is taken (the title shows its name). 0.
  void ChangeStock(StockUserInfo* stock) override;
  StockUserInfo* GetStock() override { return CQVDrawObj::GetStock(); }
  int SetRect(const RECT& rect, CQVView* view) override;
  // The name on top at the title height, the form at its height, the tick
  // list to the bottom. 1.
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;
  int OnLButtonDown(UINT, int, int, CQVView*) override { return 0; }
  // On a row of the tick list that names a known instrument: it opens in
  // the main window, then the pane base's routing. 0 otherwise.
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnMouseWheel(UINT flags, short delta, int x, int y) override;
  int AttachToView(CQVView* view, int addSelf) override;
  void DetachFromView(bool skip, bool removeSelf) override;
  CString GetHelpIDAt(POINT point) const;

  CQVDrawObj* GetIndexForm() const { return m_pForm; }
  CDrawTitle* GetNameTitle() const { return m_pTitle; }
  CQVDrawObj* GetTickList() const { return m_pTicks; }
  int GetTitleHeight() const { return m_nTitleHeight; }
  // The code of the instrument last opened from the tick list.
  CodeInfo LastOpened() const { return m_lastOpened; }

 protected:
  // A press on the name title asks for "多品种组合".
  int PressTitle(int x, int y);

 private:
  void Release();
  CQVDrawObj* m_pForm = nullptr;
  CDrawTitle* m_pTitle = nullptr;
  int m_nTitleHeight = 0;
  CQVDrawObj* m_pTicks = nullptr;
  CodeInfo m_lastOpened{};
};

class CCutRMajorIndexADLBBI : public CCutRMajorIndexTrend {
 public:
  using CCutRMajorIndexTrend::CCutRMajorIndexTrend;
  int OnLButtonDown(UINT, int x, int y, CQVView*) override { return PressTitle(x, y); }
};
