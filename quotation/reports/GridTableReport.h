#pragma once
// The market quote table of the report windows: a quote table that keeps
// the window's table record, its title and header set, takes the
// instruments of the record's category from the stock manager and asks the
// server for their real-time data. It is a report table (its heading menu
// offers the field sets). The table is paged: its grid rows hold the page
// shown, and every page shown (a page key, the window's scroll bar, a new
// height) asks for its rows. A heading click sorts: by the name, the code
// and the finance items the table sorts its list itself; by any other
// column the server answers the page's rows in their ranked order, and the
// sort stays for the next pages and requests until another report opens.
#include <afxwin.h>

#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/grid/QVGridTable.h"

class CGridTableReport : public CQVGridTable {
  DECLARE_DYNCREATE(CGridTableReport)

 public:
  // Help text "[报价分析报表]".
  CGridTableReport();
  int IsReportTable() override { return 1; }
  // The display setting of the quote tables ("报价分析表格线"): their grid
  // lines.
  int GetLayoutId() override { return 26188; }

  // Keeps the 80-byte record (also as the table setting).
  void SetStock(const DisplayRequest& record);
  const DisplayRequest& GetStock() const { return m_record; }
  // The tab's title: the table's title and the key of its stored column
  // set (section "报表TAB对应的抬头").
  void SetTitle(const CString& title) {
    m_title = title;
    m_strTabTitle = title;
  }
  // The exchange's own title of the Shanghai and Shenzhen share and bond
  // categories ("上海Ａ股报价表" ...); any other category the title set.
  CString GetTitle() override;
  // The header set for the title: the stored one, else `defaultName`.
  CString LoadHeaderStyle(const CString& defaultName);

  // Opens the record: the columns of the header set, the instruments of
  // the record's category (market category: the instruments of its code
  // type; a block: the block file's) and their real-time request. 1 when
  // rows were listed, 3 when the category lists no instrument (nothing to
  // refresh), 0 without a record.
  virtual int OpenReport(const DisplayRequest* record, int mode);
  // A block's rows whose codes the markets did not list when it opened
  // hold the default instrument in their place. When the market lists are
  // built again (another class's server listing its instruments) such a
  // block opens again from the message loop, so its rows take the
  // instruments now listed and their data is asked for.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;
  // Repaints the rows and asks for their data again.
  virtual void RefreshView();
  // The request of the rows after a page change or a scroll: the sorted
  // page while a sort is set, else the real-time data of the rows shown.
  void RefreshData();
  // A heading click (direction -1 turns the order round, 0 or 1 sets it):
  // the column becomes the sort column and its sorted request goes out.
  void OnFixedRowClick(const CCellID& cell, int direction = -1) override;
  void OnPageScrolled(int, int) override { RefreshData(); }
  void OnAfterPageChange() override { RefreshData(); }
  // The columns of a column set (an empty name: the tab's stored set, else
  // the market's): the set of the column-group file by its name, also for
  // the built-in names; without one, "外汇" the foreign exchange columns,
  // an empty name, "期货" and "黄金" the futures and gold columns, any
  // other name the stock columns, each built-in set stored as "缺省" for
  // the tab. A sorted column stays, as the first
  // column after the fixed ones when the set lacks it. Then the base.
  void ResetColumnMap(const CString& name) override;
  const CString& GetColumnSetName() const { return m_columnSet; }

  // Rankings. A ranking shows its column first after the fixed ones and
  // sorts the rows by it on the server. A ranking report (kind 272) opens
  // ranked by 涨幅% descending; another report opens unranked.
  // A command of the ranking menu's items (the profile's "排名菜单项目", in
  // key order): the first item whose descending or ascending command it
  // is ranks the rows by its column in that direction, when the table can
  // sort there. 1 when the rows were ranked.
  int OnMenuCommand(UINT id);
  // The column the rows are ranked by; -1 none.
  int GetRankedColumnId() const { return m_rankedColumnId; }
  // While ranked: numeric-pad '*' (or Shift and '8') steps to the previous
  // ranking column, numeric-pad '/' and '/' to the next, wrapping; a
  // ranking report steps through 涨幅%, 振幅, 总手, 量比, 金额 and 委比,
  // another report (or a column not among those) through the menu's
  // items. Other keys, and a step that finds no column, go to the table.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The ranking report's columns, in their order.
  static const std::vector<int>& RankingColumns();

  // The built-in column sets.
  static const std::vector<int>& StockColumns();
  static const std::vector<int>& FuturesColumns();
  static const std::vector<int>& ForexColumns();

 private:
  void BuildColumns();
  // Ranks the rows by the column (ascending 1, descending 0) and asks for
  // the ranked page.
  void ApplyRanking(int columnId, int ascending);
  // The sort state an opened report starts with.
  void ResetSortState();
  // Opens the block shown again (from the timer the rebuild set).
  void ReopenBlock();
  bool ShowsBlock() const;
  // A packed record kept on its natural boundary, wherever a base's tail ends.
  alignas(8) DisplayRequest m_record;
  int m_rankedColumnId = -1;
  bool m_rankingMoved = false;  // the columns show a ranked column first
  CString m_title;
  CString m_columnSet;
  // The set the tab and the market named when the columns were chosen: a
  // report of another market (or tab) chooses them again.
  CString m_columnSetFor;
  bool m_columnsBuilt = false;
  // A rebuild of the market lists under way found rows of the block that
  // no market listed.
  bool m_unlistedBlockRows = false;
};
