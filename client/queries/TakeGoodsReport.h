#pragma once
// The exchange's take-delivery application, a one-page bilingual form, from
// the answer of the take-sheet print transaction (5103): row 0 of its list
// read by position; a position the row lacks reads as empty, a weight that
// is no number as 0.00. One page, no footer.
#include "client/queries/ReportBase.h"

class CTakeGoodsReport : public CReportBase {
 public:
  void SetData(const RspAlmList& data) override;
  void DrawBody(CDC* dc, CPrintInfo* info) override;
  void DrawFooter(CDC*, CPrintInfo*) override {}
  // One page, whatever was drawn: the print job stops after it.
  void PreparePages(CPrintInfo* info, int&) override;

  const CReportGrid& InfoGrid() const { return m_info; }
  const CString& Variety() const { return m_variety; }
  const CString& Weight() const { return m_weight; }
  const CString& Operator() const { return m_operator; }
  // The value shown for a text: the text and its English name where it is
  // one of the known identity types or states.
  static CString WithEnglish(const CString& text);

 private:
  void DrawTitles(int& y, CDC* dc);
  void DrawVariety(int& y, CDC* dc);
  void DrawSignatures(int& y, CDC* dc);

  CReportGrid m_info;
  CString m_variety, m_weight, m_operator;
  int m_titleSpacing = 30;
  int m_rowUnit = 25;
};
