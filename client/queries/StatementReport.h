#pragma once
// The customer's daily or monthly settlement statement as a report: the
// answer of the report-data transaction (6007) turned into up to eight
// sections (customer, fund, fund movements, storage, deferred positions,
// profit and loss, matches, fund in/out), drawn in three page groups on the
// screen, in the preview and on the printer, and exported to a workbook.
//
// Printing keeps every row: a page group that does not fit its page goes on
// over as many pages as it needs, a table cut by a page bottom continuing
// under its caption and header row on the next page. A statement that fits
// one page prints as one page.
#include <string>
#include <vector>

#include "client/queries/ReportBase.h"

class CRYJDReport : public CReportBase {
 public:
  CRYJDReport();

  void SetReportData(const RspQueryReportData& data) override;
  bool ExportToExcel(std::string& error) override;
  void PreparePages(CPrintInfo* info, int& contentHeight) override;
  void DrawBody(CDC* dc, CPrintInfo* info) override;

  // The sections as built, for the export and for tests.
  enum Section { kTitle, kCustomer, kFund, kFundDetail, kStorage, kDefer, kProfit, kMatch, kFundFlow, kSections };
  const CReportGrid& Grid(Section section) const;
  const CReportTable& Table(Section section) const;
  int SectionRows(Section section) const;
  bool IsPresent(Section section) const;
  const CString& NetText() const { return m_netText; }
  // The pieces of each planned print page: a section and its rows.
  struct Piece {
    Section section;
    int firstRow, rows;
  };
  const std::vector<std::vector<Piece>>& PagePlan() const { return m_plan; }
  // The workbook file the last export wrote; empty when none.
  const std::string& LastExportPath() const { return m_lastExport; }

 private:
  void Reset();
  void BuildCustomerInfo(const HashtableMsg& list);
  void BuildFundInfo(const HashtableMsg& list);
  void BuildFundDetail(const HashtableMsg& list);
  void BuildTable(Section section, const HashtableMsg& list);
  void DrawTitle(int& y, CDC* dc);
  void DrawSection(int& y, CDC* dc, Section section, int firstRow, int rows);
  void DrawGroup(int& y, CDC* dc, int group);
  void PlanPages(CDC* dc);
  int SectionHeight(CDC* dc, Section section, int firstRow, int rows);
  CReportTable& TableOf(Section section);

  CReportGrid m_customer, m_fund, m_fundDetail;
  CReportTable m_storage, m_defer, m_profit, m_match, m_fundFlow;
  CString m_netText;
  bool m_customerPresent = false, m_fundPresent = false, m_fundDetailPresent = false;
  int m_storageRows = 0, m_deferRows = 0, m_profitRows = 0, m_matchRows = 0, m_fundFlowRows = 0;
  std::vector<std::vector<Piece>> m_plan;
  std::string m_lastExport;
};
