#pragma once
// CViewReportAnalysis, the analysis report page (system page 26024): its
// analysis table window (the report windows' CTableBaseWndReportAnalysis,
// in the analysis slot) fills the page under the caption window of
// template 30846 (the texts 10221, 10223 and 10225 and the buttons "市场",
// "日期", "添加", "更改指标", "基准", "选股", "分类", shown as the report
// needs them). The caption's commands (WM_USER+10) go on to the table
// window. The page takes no keyboard-wizard choices. Main thread only.
#include <afxwin.h>

#include "quotation/shell/FrameCommands.h"
#include "quotation/views/ViewCutPage.h"

class CSuperTitle;

namespace reportanalysis {
constexpr UINT TitleCommandMessage = WM_USER + 10;
constexpr const char* const TableClass = "CTableBaseWndReportAnalysis";
// The caption's buttons, in their order on the caption.
constexpr UINT TitleButtons[] = {10220, 10222, 10224, 10228, 10229, 10237, 10095};
inline bool IsTitleButton(UINT id) {
  for (UINT button : TitleButtons)
    if (button == id) return true;
  return false;
}
// The frames' settings commands of the report, which its table's routine
// takes (the frame's list, qshell::IsAnalysisSettingsCommand).
inline bool IsSettingsCommand(UINT id) { return qshell::IsAnalysisSettingsCommand(id); }
}  // namespace reportanalysis

class CViewReportAnalysis : public CViewCutPage {
  DECLARE_DYNCREATE(CViewReportAnalysis)
 public:
  CViewReportAnalysis();
  ~CViewReportAnalysis() override;

  // The page view's initial update, then the caption window.
  void OnInitialUpdate() override;
  // The caption window on template 30846 when the page has none; true when
  // the page has one.
  bool CreateSideBar();
  CWnd* GetSideBar() override;
  CSuperTitle* Caption() const { return m_pSideBar; }

  // An analysis page while its table window is a window.
  bool IsReportPage() const override;
  CWnd* GetTableGrid() override;
  // The page's table window, made on first use with the page's request;
  // null when none can be made.
  CWnd* AnalysisTable();
  // A request shown in the page becomes the page's and opens in its table
  // window. 1 when a grid shows it.
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) override;
  // The wizard's choices are not the page's: 0.
  int OnForwardedKey(int code, const StockUserInfo* record) override { return 0; }
  bool TakesForwardedKeys() override { return true; }
  // The caption's text of an item (10221, 10223, 10225); nothing for an
  // item it does not have. A button shown or hidden.
  void SetCaptionText(UINT id, const CString& text);
  CString CaptionText(UINT id);
  void ShowCaptionButton(UINT id, bool show);
  // The table window over the drawing area, below the caption (a table
  // lays itself over its parent's whole client).
  void PlaceTable();
  // The page's re-layout (its table shown and asking all its rows), the
  // table kept below the caption.
  void Relayout(int a, int b, int c, int d, int e) override;

 protected:
  // The table covers the page: the page draws nothing of its own.
  bool DrawsContent() override { return false; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSuperTitle* m_pSideBar = nullptr;
};
