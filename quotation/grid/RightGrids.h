#pragma once
// The small grids of the right-side panels of a stock page: a base that
// sends double clicks and the pad's plus and minus to its panel, shows no
// scroll bars, never highlights rows and takes its instrument from the page,
// and the ex-rights grid ("配") with one row per event of the instrument.
// The panels themselves live with the panels; they create these grids and
// hand them the instrument.
#include "quotation/grid/QVGridTable.h"

class CGridRightBase : public CQVGridTable {
  DECLARE_DYNCREATE(CGridRightBase)

 public:
  CGridRightBase();
  // The font of the small grids in the shared chart settings
  // ("右边小图表格字体"); null when it has none.
  CFont* GetFontOverride() override;
  DWORD GetGridLineStyle() override { return 0x80001; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  CString GetTitle() override { return ""; }
  void SetRowsSelected(CDC* dc, int firstRow, int lastRow, int select, UINT flags) override;
  int ShowVertScrollBar() override { return 0; }
  int ShowHorzScrollBar() override { return 0; }
  // The current instrument of the active page view of the grid's frame.
  StockUserInfo* GetCurrentStock() override;
  int CanSwitchFieldSet() override { return 0; }
  // "QEL Comm Data" of a grid that asks for its own data: the answer of a
  // complete receive notification (at lParam) goes to OnCommNotify with
  // `kind`; every other notification, and one without an answer, is passed
  // over. 0.
  LRESULT PassCompleteAnswer(LPARAM lParam, int kind);
};

class CGridRightPlacing : public CGridRightBase {
  DECLARE_DYNCREATE(CGridRightPlacing)

 public:
  CGridRightPlacing();
  // Columns: 日期 only.
  void ResetColumnMap(const CString& layout) override;
  int SkipCellText(CDC* dc, int row, int col, const RECT& rect, GridCellItem* item, ColumnItem* column) override;
  // The setup of the panel: one heading row, so that the first event is a
  // data row and is drawn.
  int SetUp();
  // One row per ex-rights event of the instrument ("08/05/16 10送3 10派0.5元");
  // surplus rows go.
  void ShowEvents(StockUserInfo* stock);
  // The text of one event.
  static CString FormatEvent(int date, double bonus, double rights, double rightsPrice, double dividend);
};
