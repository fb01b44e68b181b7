#pragma once
// The market quote table of the report windows: a quote table that keeps
// the window's table record, its title and header set, takes the
// instruments of the record's category from the stock manager and asks the
// server for their real-time data. It is a report table (its heading menu
// offers the field sets).
#include <afxwin.h>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/grid/QVGridTable.h"

class CGridTableReport : public CQVGridTable {
  DECLARE_DYNCREATE(CGridTableReport)

 public:
  // Help text "[报价分析报表]".
  CGridTableReport();
  int IsReportTable() override { return 1; }

  // Keeps the 80-byte record (also as the table setting).
  void SetStock(const DisplayRequest& record);
  const DisplayRequest& GetStock() const { return m_record; }
  void SetTitle(const CString& title) { m_title = title; }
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
  // Repaints the rows and asks for their data again.
  virtual void RefreshView();

  // The columns every quote table starts with.
  static const int DefaultColumns[];
  static const int DefaultColumnCount;

 private:
  void BuildColumns();
  DisplayRequest m_record;
  CString m_title;
  bool m_columnsBuilt = false;
};
