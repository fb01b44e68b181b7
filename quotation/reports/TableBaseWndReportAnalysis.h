#pragma once
// The report window of the analysis page: it hosts one analysis report at
// a time, the indicator ranking (kind 134), the strength report (135) or
// the interval and phase ranking (136), whose grid it makes with the
// record's code type as the report variant. Opening a report destroys the
// previous grid, warns that the calculation needs complete history data
// and, for the indicator ranking, hands the report's command to the grid
// once the opening has finished. The condition selection (137) and the hot
// block analysis (144) get a title but no grid. WM_USER + 10 goes on to the
// grid. The window shows no tab strip. Main thread only.
#include "quotation/reports/ReportAnalysisGrid.h"
#include "quotation/reports/TableBaseWnd.h"

// What the page around an analysis window gives it: the fields of its info
// bar, the layout of its panes and the frame caption.
class AnalysisPageSite {
 public:
  virtual ~AnalysisPageSite() = default;
  // The info bar's fields: 10221 the report's description, 10223 and 10225
  // the bar's other texts, 10058 the category. False: the page has no bar.
  virtual bool HasInfoBar() = 0;
  virtual void SetInfoField(UINT id, const CString& text) = 0;
  virtual void RelayoutPanes() = 0;
  // The page's name with `title`; empty: with the report's own title.
  virtual void UpdateFrameCaption(const CString& title) = 0;
};

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndReportAnalysis)

 public:
  CTableBaseWndReportAnalysis();

  // The title of an analysis kind; empty for other kinds.
  static CString AnalysisTitle(const DisplayRequest& record);
  // The section under which the warning's "do not show again" is kept, by
  // kind; null for kinds without a warning.
  static const char* WarningSection(int32_t kind);
  static const char* const HistoryWarning;

  CGridReportAnalysisBase* GetReportGrid() const { return dynamic_cast<CGridReportAnalysisBase*>(m_pGrid); }
  DWORD GetCategoryButtons() const { return m_nCategoryButtons; }
  // The page the window reports to; unset, the parent when it is a site.
  void SetPageSite(AnalysisPageSite* site) { m_site = site; }
  AnalysisPageSite* PageSite();

  CString MakeTableTitle(const DisplayRequest& record, CString* categoryName) override;
  TabItemData* GetTabItemData(const CString& title, const DisplayRequest& record, int* index) override;
  CQVGridTable* CreateGridTable(const CString& title, const DisplayRequest& record, TabItemData* item, int id,
                                const CString& categoryName) override;
  int ResetTable(int a, int b) override;
  void OnTableOpened(const DisplayRequest& record, int flag) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  AnalysisPageSite* m_site = nullptr;
};
