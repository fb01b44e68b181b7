#pragma once
// The analysis page of the running program: a page frame in the MDI client
// whose client is the analysis report window. The program's calculation
// host of the "Compile Data" channel finds it as the report analysis page:
// an analysis report's start code opens the page (or takes the open one)
// with that code's report, whose grid gives the run's request and takes
// its reports. The page's info bar, over the report window, holds the range
// button "市场" (10220) and a row of texts with the report's fields (ids
// 10221, 10223, 10225 and 10058); the bar's commands, also from the main
// frame, go to the report; a report's start code sent or posted to the page
// goes to the channel. Its caption is the page's name with the report's
// title. Main thread only.
#include <afxwin.h>

#include "quotation/reports/TableBaseWndReportAnalysis.h"
#include "quotation/shell/CalcWorkers.h"

class CReportAnalysisPage : public CMDIChildWnd, public AnalysisPageSite {
  DECLARE_DYNAMIC(CReportAnalysisPage)

 public:
  // Opens the page maximised in the frame's MDI client; null when it
  // cannot be made.
  static CReportAnalysisPage* Open(CMDIFrameWnd* frame);

  CTableBaseWndReportAnalysis* Table() { return &m_table; }
  // The record of an analysis report's start code: its display kind, and
  // the code as the code type (the report variant); kind -1 for none.
  static DisplayRequest ReportRecord(UINT code);
  // Shows the report of a start code unless the page shows it already. 1
  // when a report grid shows it.
  int ShowReport(UINT code);
  // The info bar's text of a field; empty for a field it does not have.
  CString InfoField(UINT id);

  bool HasInfoBar() override;
  void SetInfoField(UINT id, const CString& text) override;
  void RelayoutPanes() override;
  void UpdateFrameCaption(const CString& title) override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CReportAnalysisPage() = default;
  void PostNcDestroy() override;

 private:
  bool CreateInfoBar();

  CTableBaseWndReportAnalysis m_table;
  CButton m_rangeButton;
  CStatic m_fields[4];
};

// The program's calculation host with the analysis page: the active page
// of an MDI frame, the page opened in the program's main frame (or the
// frame given), its report grid.
class AnalysisPagesHost : public CalcWorkersHost {
 public:
  CWnd* ActivePage(CWnd* frame) override;
  bool IsReportAnalysisPage(CWnd* page) override;
  CWnd* OpenReportAnalysisPage() override;
  CWnd* OpenReportAnalysisPageFor(CWnd* frame, WPARAM code) override;
  CWnd* ReportGrid(CWnd* page) override;
  // The page first shows the start code's report.
  CWnd* ReportGridFor(CWnd* page, WPARAM code) override;
  int RunRangeDialog(CWnd* owner, int mode, std::vector<std::unique_ptr<StockArea>>* areas) override;
  // The instrument the page's view shows (a page frame: its page view's).
  StockUserInfo* CurrentStock(CWnd* page) override;
};

// Installs the host above as the channel's.
void InstallAnalysisReportPages();
