#pragma once
// The report of a host (the screen view, the print view): the statement for
// types 0 and 1, the take-delivery form for type 2, none for other types;
// every request is forwarded to it and skipped without one.
//
// Each manager keeps reports of its own, so two statement windows (and a
// window and its preview) never draw each other's data or title: a host
// gives its manager the data it shows.
#include <string>

#include "client/queries/ReportBase.h"
#include "client/queries/StatementReport.h"
#include "client/queries/TakeGoodsReport.h"

class CReportMgr {
 public:
  static constexpr int kNone = -1;

  CReportBase* GetReport(int type);
  CReportBase* Current() { return GetReport(m_reportType); }

  void SetReportType(int type);
  int GetReportType() const { return m_reportType; }
  void SetPrintMode(int mode);
  void SetData(const RspAlmList& data);
  void SetReportData(const RspQueryReportData& data);
  bool ExportToExcel(std::string& error);
  void PreparePages(CPrintInfo* info, int& height);
  void Draw(CDC* dc, CPrintInfo* info);
  void SetTitle(const CString& title);
  void SetPageCount(short count);
  void SetPageSize(int width, int height);
  void SetScaleX(double scale);
  void SetScaleY(double scale);
  int GetContentHeight();
  int GetPage1Bottom();
  CPrintInfo* GetPrintInfo();

 private:
  int m_reportType = kNone;
  CRYJDReport m_statement;
  CTakeGoodsReport m_form;
};
