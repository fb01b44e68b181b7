/*
 * Routes what a host sets or asks to the report its stored type selects, looked up afresh through
 * Current on each forwarded call. The type therefore has to be chosen first: data, title, scales
 * or page size given earlier go nowhere, and what one report was given does not follow a switch to
 * the other.
 */
#include "client/queries/ReportMgr.h"

CReportBase* CReportMgr::GetReport(int type) {
  // Daily and monthly share one object, so changing between them reaches the same report, not a
  // fresh one.
  if (type == kReportDaily || type == kReportMonthly) return &m_statement;
  if (type == kReportTakeGoods) return &m_form;
  return nullptr;
}

void CReportMgr::SetReportType(int type) {
  // Stored even when no report has this type; later calls then do nothing until a known type is
  // set.
  m_reportType = type;
  if (CReportBase* report = Current()) report->SetReportType(type);
}

void CReportMgr::SetPrintMode(int mode) {
  if (CReportBase* report = Current()) report->SetPrintMode(mode);
}

void CReportMgr::SetData(const RspAlmList& data) {
  if (CReportBase* report = Current()) report->SetData(data);
}

void CReportMgr::SetReportData(const RspQueryReportData& data) {
  if (CReportBase* report = Current()) report->SetReportData(data);
}

bool CReportMgr::ExportToExcel(std::string& error) {
  // Cleared first, so false with an empty text also covers a host with no report selected.
  error.clear();
  CReportBase* report = Current();
  return report && report->ExportToExcel(error);
}

void CReportMgr::PreparePages(CPrintInfo* info, int& height) {
  // Without a report or print info, height keeps the caller's value.
  if (CReportBase* report = Current(); report && info) report->PreparePages(info, height);
}

void CReportMgr::Draw(CDC* dc, CPrintInfo* info) {
  if (CReportBase* report = Current(); report && info) report->Draw(dc, info);
}

void CReportMgr::SetTitle(const CString& title) {
  if (CReportBase* report = Current()) report->SetTitle(title);
}

void CReportMgr::SetPageCount(short count) {
  if (CReportBase* report = Current()) report->SetPageCount(count);
}

void CReportMgr::SetPageSize(int width, int height) {
  if (CReportBase* report = Current()) report->SetPageSize(width, height);
}

void CReportMgr::SetScaleX(double scale) {
  if (CReportBase* report = Current()) report->SetScaleX(scale);
}

void CReportMgr::SetScaleY(double scale) {
  if (CReportBase* report = Current()) report->SetScaleY(scale);
}

int CReportMgr::GetContentHeight() {
  CReportBase* report = Current();
  return report ? report->GetContentHeight() : 0;
}

int CReportMgr::GetPage1Bottom() {
  CReportBase* report = Current();
  return report ? report->GetPage1Bottom() : 0;
}

CPrintInfo* CReportMgr::GetPrintInfo() {
  CReportBase* report = Current();
  return report ? report->GetPrintInfo() : nullptr;
}
