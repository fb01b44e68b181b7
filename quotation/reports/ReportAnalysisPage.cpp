#include "quotation/reports/ReportAnalysisPage.h"

#include "quotation/reports/ReportAnalysisGrid.h"
#include "quotation/reports/TablePage.h"

namespace {
CMDIFrameWnd* MdiFrame(CWnd* window) { return dynamic_cast<CMDIFrameWnd*>(window); }
}  // namespace

CReportAnalysisPage* CReportAnalysisPage::Open(CMDIFrameWnd* frame) {
  if (!frame) return nullptr;
  auto* page = new CReportAnalysisPage;
  return OpenTablePage(page, &page->m_table, frame, "报表分析") ? page : nullptr;
}

void CReportAnalysisPage::PostNcDestroy() { delete this; }

DisplayRequest CReportAnalysisPage::ReportRecord(UINT code) {
  DisplayRequest record;
  record.kind = compiledata::ReportDisplayKind(code);
  record.code.type = static_cast<short>(code);
  return record;
}

int CReportAnalysisPage::ShowReport(UINT code) {
  DisplayRequest record = ReportRecord(code);
  if (record.kind < 0) return 0;
  CGridReportAnalysisBase* shown = m_table.GetReportGrid();
  if (shown && shown->GetStock().kind == record.kind && shown->Variant() == record.code.type) return 1;
  return m_table.OpenTable(&record, 0, 0) && m_table.GetReportGrid() ? 1 : 0;
}

LRESULT CReportAnalysisPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
    FitTableToPage(this, &m_table);
    return result;
  }
  if (message == CGridReportAnalysisBase::BarCommandMessage) return m_table.SendMessage(message, wParam, lParam);
  return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

CWnd* AnalysisPagesHost::ActivePage(CWnd* frame) {
  CMDIFrameWnd* mdi = MdiFrame(frame);
  return mdi ? mdi->MDIGetActive() : nullptr;
}

bool AnalysisPagesHost::IsReportAnalysisPage(CWnd* page) { return dynamic_cast<CReportAnalysisPage*>(page) != nullptr; }

CWnd* AnalysisPagesHost::OpenReportAnalysisPage() { return OpenReportAnalysisPageFor(nullptr, 0); }

CWnd* AnalysisPagesHost::OpenReportAnalysisPageFor(CWnd* frame, WPARAM code) {
  CMDIFrameWnd* mdi = MdiFrame(frame);
  if (!mdi) mdi = MdiFrame(AfxGetMainWnd());
  if (!mdi) return nullptr;
  auto* page = dynamic_cast<CReportAnalysisPage*>(mdi->MDIGetActive());
  if (!page) page = CReportAnalysisPage::Open(mdi);
  if (!page) return nullptr;
  if (code) page->ShowReport(static_cast<UINT>(code));
  mdi->MDIActivate(page);
  return page;
}

CWnd* AnalysisPagesHost::ReportGrid(CWnd* page) {
  auto* analysis = dynamic_cast<CReportAnalysisPage*>(page);
  return analysis ? analysis->Table()->GetReportGrid() : nullptr;
}

CWnd* AnalysisPagesHost::ReportGridFor(CWnd* page, WPARAM code) {
  auto* analysis = dynamic_cast<CReportAnalysisPage*>(page);
  if (analysis && code) analysis->ShowReport(static_cast<UINT>(code));
  return ReportGrid(page);
}

void InstallAnalysisReportPages() {
  static AnalysisPagesHost host;
  InstallCompileDataHost(&host);
}
