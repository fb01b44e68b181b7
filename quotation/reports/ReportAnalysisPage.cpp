#include "quotation/reports/ReportAnalysisPage.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/winstr.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/reports/RangeDialog.h"
#include "quotation/reports/ReportAnalysisGrid.h"
#include "quotation/reports/TablePage.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewReportAnalysis.h"

IMPLEMENT_DYNAMIC(CReportAnalysisPage, CMDIChildWnd)

namespace {
CMDIFrameWnd* MdiFrame(CWnd* window) { return dynamic_cast<CMDIFrameWnd*>(window); }

constexpr const char* kPageName = "报表分析";
// The info bar's fields from the left, and their widths, after the range
// button "市场".
constexpr UINT kFieldIds[] = {10221, 10223, 10225, 10058};
constexpr int kFieldWidths[] = {200, 120, 120, 120};
constexpr int kBarHeight = 20;
constexpr int kButtonWidth = 48;
// The analysis bar's commands the report takes: 市场, 日期, 添加, 更改指标,
// 选股, 分类, 基准.
constexpr UINT kBarCommands[] = {10220, 10222, 10224, 10228, 10237, 10095, 10229};

// "区间分析报表", which this page hands to the interval ranking's dialog.
constexpr UINT kIntervalRankingCommand = 29929;

bool IsBarCommand(UINT id) {
  return std::find(std::begin(kBarCommands), std::end(kBarCommands), id) != std::end(kBarCommands);
}

// QUOTATION_ANALYSIS_RANGE=<code type in hex>: an opened report runs over
// that market kind, as if the range dialog had chosen it.
void TraceAnalysisRange(CGridReportAnalysisBase* grid) {
  const char* wanted = getenv("QUOTATION_ANALYSIS_RANGE");
  if (!wanted || !grid) return;
  grid->Range().clear();
  auto area = std::make_unique<StockArea>();
  area->kind = static_cast<int32_t>(strtoul(wanted, nullptr, 16));
  if (KindRecord* kind = GetKindInfo(static_cast<short>(area->kind))) {
    area->name = FixedText(kind->name, sizeof kind->name);
    area->name.Trim();
  }
  grid->Range().push_back(std::move(area));
  printf("Quotation: the analysis report runs over the kind %s\n", wanted);
  fflush(stdout);
  grid->SendMessage(RegisteredMessage(MessageId::CompileData), 12, 0);
}
}  // namespace

CReportAnalysisPage* CReportAnalysisPage::Open(CMDIFrameWnd* frame) {
  if (!frame) return nullptr;
  auto* page = new CReportAnalysisPage;
  page->m_table.SetPageSite(page);
  if (!OpenTablePage(page, &page->m_table, frame, kPageName)) return nullptr;
  page->CreateInfoBar();
  page->RelayoutPanes();
  return page;
}

bool CReportAnalysisPage::CreateInfoBar() {
  if (!m_rangeButton.Create("市场", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, kButtonWidth, kBarHeight), this,
                            CGridReportAnalysisBase::RangeCommand))
    return false;
  int left = kButtonWidth;
  for (int i = 0; i < 4; i++) {
    const CRect at(left, 0, left + kFieldWidths[i], kBarHeight);
    if (!m_fields[i].Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, at, this, kFieldIds[i])) return false;
    left += kFieldWidths[i];
  }
  return true;
}

bool CReportAnalysisPage::HasInfoBar() { return m_fields[0].GetSafeHwnd() != nullptr; }

CString CReportAnalysisPage::InfoField(UINT id) {
  CString text;
  for (int i = 0; i < 4; i++)
    if (kFieldIds[i] == id && m_fields[i].GetSafeHwnd()) m_fields[i].GetWindowText(text);
  return text;
}

void CReportAnalysisPage::SetInfoField(UINT id, const CString& text) {
  for (int i = 0; i < 4; i++)
    if (kFieldIds[i] == id && m_fields[i].GetSafeHwnd()) m_fields[i].SetWindowText(text);
}

void CReportAnalysisPage::RelayoutPanes() {
  if (!GetSafeHwnd() || !m_table.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (HasInfoBar()) client.top = std::min<LONG>(client.bottom, client.top + kBarHeight);
  m_table.MoveWindow(&client);
}

void CReportAnalysisPage::UpdateFrameCaption(const CString& title) {
  if (!GetSafeHwnd()) return;
  CString text = title;
  if (text.IsEmpty())
    if (CGridReportAnalysisBase* grid = m_table.GetReportGrid())
      text = CTableBaseWndReportAnalysis::AnalysisTitle(grid->GetStock());
  CString caption = kPageName;
  if (!text.IsEmpty()) caption.Format("%s-%s", kPageName, static_cast<const char*>(text));
  SetWindowText(caption);
  // the main frame shows the caption of a maximised page in its own
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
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
  if (!m_table.OpenTable(&record, 0, 0) || !m_table.GetReportGrid()) return 0;
  TraceAnalysisRange(m_table.GetReportGrid());
  return 1;
}

LRESULT CReportAnalysisPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
    RelayoutPanes();
    return result;
  }
  if (message == CGridReportAnalysisBase::BarCommandMessage) return m_table.SendMessage(message, wParam, lParam);
  // the bar's buttons, and the commands the main frame hands its active page
  if (message == WM_COMMAND && IsBarCommand(LOWORD(wParam)))
    return m_table.SendMessage(CGridReportAnalysisBase::BarCommandMessage, LOWORD(wParam), 0) ? 1 : 0;
  // the frames' report settings (an indicator added, the dates, the
  // strength report's day counts) go to the report table's own routine
  if (message == WM_COMMAND && reportanalysis::IsSettingsCommand(LOWORD(wParam))) {
    m_table.SendMessage(CGridReportAnalysisBase::BarCommandMessage, LOWORD(wParam), 0);
    return 0;
  }
  // the interval ranking's dialog starts from this page's interval report,
  // as a page frame opens it
  if (message == WM_COMMAND && LOWORD(wParam) == kIntervalRankingCommand &&
      qshell::GetMarketPageServices().runToolDialog) {
    qshell::GetMarketPageServices().runToolDialog("CPhaseSortItem", this, 0);
    return 0;
  }
  // a report's start code goes to the channel, as a page frame's does
  if (message == RegisteredMessage(MessageId::CompileData) &&
      compiledata::IsAnalysisReportCode(static_cast<uint32_t>(wParam)))
    return GetCompileDataService()->OnCompileData(GetMDIFrame(), wParam, lParam);
  return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

namespace {
// The analysis report page view a page frame holds; null for other frames.
CViewReportAnalysis* AnalysisViewOf(CWnd* frame) {
  auto* child = dynamic_cast<CFrameWnd*>(frame);
  if (!child || !::IsWindow(child->GetSafeHwnd())) return nullptr;
  auto* holder = dynamic_cast<CPageDocView*>(child->GetActiveView());
  for (CWnd* c = child->GetWindow(GW_CHILD); c && !holder; c = c->GetWindow(GW_HWNDNEXT))
    holder = dynamic_cast<CPageDocView*>(c);
  return holder ? dynamic_cast<CViewReportAnalysis*>(holder->Page()) : nullptr;
}

// What an analysis table asks of the page view that holds it: the
// caption's texts, the layout and the frame's caption.
class ViewAnalysisSite : public AnalysisPageSite {
 public:
  explicit ViewAnalysisSite(CViewReportAnalysis* view) : m_view(view) {}
  CViewReportAnalysis* View() const { return m_view; }
  bool HasInfoBar() override { return m_view->GetSideBar() != nullptr; }
  void SetInfoField(UINT id, const CString& text) override { m_view->SetCaptionText(id, text); }
  void RelayoutPanes() override { m_view->PlaceTable(); }
  void UpdateFrameCaption(const CString& title) override {
    CFrameWnd* frame = m_view->GetParentFrame();
    if (!frame || !::IsWindow(frame->GetSafeHwnd())) return;
    CString text = title;
    if (text.IsEmpty())
      if (auto* table = dynamic_cast<CTableBaseWndReportAnalysis*>(m_view->AnalysisTable()))
        if (CGridReportAnalysisBase* grid = table->GetReportGrid())
          text = CTableBaseWndReportAnalysis::AnalysisTitle(grid->GetStock());
    CString caption = kPageName;
    if (!text.IsEmpty()) caption.Format("%s-%s", kPageName, static_cast<const char*>(text));
    frame->SetWindowText(caption);
    // the page tab of the page in front shows the caption now (another
    // page's takes it when that page comes to the front)
    auto* mdi = dynamic_cast<CMDIChildWnd*>(frame);
    if (mdi && mdi->GetMDIFrame() && mdi->GetMDIFrame()->MDIGetActive() == mdi) qshell::ShowPageTab(frame);
    if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) main->OnUpdateFrameTitle(TRUE);
  }

 private:
  CViewReportAnalysis* m_view;
};

// The sites of the open analysis page views, by window.
std::map<HWND, std::unique_ptr<ViewAnalysisSite>>& ViewSites() {
  static std::map<HWND, std::unique_ptr<ViewAnalysisSite>> sites;
  return sites;
}

// The page view's analysis table (made on first use for the report of
// `code`, so that it never takes the market's quotes), reporting to the
// view; null when it cannot be made.
CTableBaseWndReportAnalysis* ViewTable(CViewReportAnalysis* view, UINT code) {
  if (!view) return nullptr;
  if (!view->IsReportPage() && code) view->displayRequest = CReportAnalysisPage::ReportRecord(code);
  auto* table = dynamic_cast<CTableBaseWndReportAnalysis*>(view->AnalysisTable());
  if (!table) return nullptr;
  // sites of views that went
  auto& sites = ViewSites();
  for (auto at = sites.begin(); at != sites.end();) at = ::IsWindow(at->first) ? std::next(at) : sites.erase(at);
  std::unique_ptr<ViewAnalysisSite>& site = sites[view->GetSafeHwnd()];
  if (!site || site->View() != view) site = std::make_unique<ViewAnalysisSite>(view);
  table->SetPageSite(site.get());
  return table;
}

// Shows the report of a start code in the page view unless it shows it
// already; 1 when a report grid shows it.
int ShowViewReport(CViewReportAnalysis* view, UINT code) {
  DisplayRequest record = CReportAnalysisPage::ReportRecord(code);
  CTableBaseWndReportAnalysis* table = record.kind < 0 ? nullptr : ViewTable(view, code);
  if (!table) return 0;
  view->ShowCaptionButton(CGridReportAnalysisBase::RangeCommand, true);
  CGridReportAnalysisBase* shown = table->GetReportGrid();
  if (shown && shown->GetStock().kind == record.kind && shown->Variant() == record.code.type) return 1;
  view->displayRequest = record;
  if (!table->OpenTable(&record, 0, 0) || !table->GetReportGrid()) return 0;
  view->PlaceTable();
  if (getenv("QUOTATION_TRACE")) {
    CString caption, main;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->GetWindowText(caption);
    if (CWnd* window = AfxGetMainWnd()) window->GetWindowText(main);
    printf("Quotation: the analysis page %s shows \"%s\" in %s, its frame \"%s\", main frame \"%s\"\n",
           view->GetRuntimeClass()->m_lpszClassName,
           platform::GbkToUtf8(static_cast<const char*>(CTableBaseWndReportAnalysis::AnalysisTitle(record))).c_str(),
           table->GetRuntimeClass()->m_lpszClassName, platform::GbkToUtf8(static_cast<const char*>(caption)).c_str(),
           platform::GbkToUtf8(static_cast<const char*>(main)).c_str());
    fflush(stdout);
  }
  TraceAnalysisRange(table->GetReportGrid());
  return 1;
}

// The program's system page 26024, when its template holds the analysis
// page view; null without the page documents (the page stands alone then).
CWnd* OpenAnalysisSystemPage(CMDIFrameWnd* mdi) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!documents.openSystemPage) return nullptr;
  // the open one, else a new one
  for (CWnd* child = mdi->m_hWndMDIClient ? CWnd::FromHandle(::GetWindow(mdi->m_hWndMDIClient, GW_CHILD)) : nullptr;
       child; child = child->GetWindow(GW_HWNDNEXT))
    if (AnalysisViewOf(child)) return child;
  CQVChildFrame* frame = documents.openSystemPage(pages::ReportAnalysisPageId, true, 0);
  if (!AnalysisViewOf(frame)) return nullptr;
  // the page carries the system page's record, by which it is found again
  // and named on its tab
  qshell::FramePage record = frame->GetPageRecord();
  if (record.name.IsEmpty()) {
    record.name = GetSystemPageName(pages::ReportAnalysisPageId);
    record.pageId = pages::ReportAnalysisPageId;
    frame->ApplyPageInfo(record, true);
    // named only now: its window tab, which its activation could not make
    // without a name
    qshell::AddPageWindowTab(frame);
  }
  return frame;
}
}  // namespace

CWnd* AnalysisPagesHost::ActivePage(CWnd* frame) {
  CMDIFrameWnd* mdi = MdiFrame(frame);
  return mdi ? mdi->MDIGetActive() : nullptr;
}

StockUserInfo* AnalysisPagesHost::CurrentStock(CWnd* page) {
  auto* view = dynamic_cast<CQVView*>(page);
  if (!view && page) view = qshell::FindFramePageView(page);
  return view ? view->GetCurrentStock() : nullptr;
}

bool AnalysisPagesHost::IsReportAnalysisPage(CWnd* page) {
  return dynamic_cast<CReportAnalysisPage*>(page) != nullptr || AnalysisViewOf(page) != nullptr;
}

CWnd* AnalysisPagesHost::OpenReportAnalysisPage() { return OpenReportAnalysisPageFor(nullptr, 0); }

CWnd* AnalysisPagesHost::OpenReportAnalysisPageFor(CWnd* frame, WPARAM code) {
  CMDIFrameWnd* mdi = MdiFrame(frame);
  if (!mdi) mdi = MdiFrame(AfxGetMainWnd());
  if (!mdi) return nullptr;
  // the program's page 26024: its page view shows the report
  CWnd* active = mdi->MDIGetActive();
  CWnd* system = AnalysisViewOf(active) ? active : OpenAnalysisSystemPage(mdi);
  if (CViewReportAnalysis* view = AnalysisViewOf(system)) {
    if (code) ShowViewReport(view, static_cast<UINT>(code));
    else ViewTable(view, 0);
    if (auto* child = dynamic_cast<CMDIChildWnd*>(system)) mdi->MDIActivate(child);
    return system;
  }
  auto* page = dynamic_cast<CReportAnalysisPage*>(active);
  if (!page) page = CReportAnalysisPage::Open(mdi);
  if (!page) return nullptr;
  if (code) page->ShowReport(static_cast<UINT>(code));
  mdi->MDIActivate(page);
  return page;
}

CWnd* AnalysisPagesHost::ReportGrid(CWnd* page) {
  if (CViewReportAnalysis* view = AnalysisViewOf(page)) {
    CTableBaseWndReportAnalysis* table = ViewTable(view, 0);
    return table ? table->GetReportGrid() : nullptr;
  }
  auto* analysis = dynamic_cast<CReportAnalysisPage*>(page);
  return analysis ? analysis->Table()->GetReportGrid() : nullptr;
}

CWnd* AnalysisPagesHost::ReportGridFor(CWnd* page, WPARAM code) {
  if (CViewReportAnalysis* view = AnalysisViewOf(page)) {
    if (code) ShowViewReport(view, static_cast<UINT>(code));
    return ReportGrid(page);
  }
  auto* analysis = dynamic_cast<CReportAnalysisPage*>(page);
  if (analysis && code) analysis->ShowReport(static_cast<UINT>(code));
  return ReportGrid(page);
}

namespace {
// The parent of a range dialog over a caller's areas: it answers them as
// the range (code 3) and takes the areas ticked (code 1) in their place.
class AreasParent : public CWnd {
 public:
  explicit AreasParent(std::vector<std::unique_ptr<StockArea>>* areas) : m_areas(areas) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == CGridReportAnalysisBase::RangeCode) return reinterpret_cast<LRESULT>(m_areas);
    const auto* chosen = reinterpret_cast<const std::vector<std::unique_ptr<StockArea>>*>(lParam);
    if (wParam != CGridReportAnalysisBase::NewRangeCode || !chosen) return 0;
    m_areas->clear();
    for (const auto& area : *chosen)
      if (area) m_areas->push_back(std::make_unique<StockArea>(*area));
    return 1;
  }

 private:
  std::vector<std::unique_ptr<StockArea>>* m_areas;
};
}  // namespace

int AnalysisPagesHost::RunRangeDialog(CWnd* owner, int mode, std::vector<std::unique_ptr<StockArea>>* areas) {
  if (!owner) owner = AfxGetMainWnd();
  if (mode == CDlgIncluedStock::CommonBlocksMode) {
    CDlgIncluedStock dialog(owner);
    dialog.m_nMode = mode;
    return static_cast<int>(dialog.DoModal());
  }
  if (!owner) return 0;
  if (!areas) {
    // the owner keeps its range itself (the formula library's dialogs)
    CDlgIncluedStock dialog(owner);
    return static_cast<int>(dialog.DoModal());
  }
  AreasParent parent(areas);
  if (!parent.Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), owner, 0)) return 0;
  CDlgIncluedStock dialog(&parent);
  const int result = static_cast<int>(dialog.DoModal());
  parent.DestroyWindow();
  return result;
}

void InstallAnalysisReportPages() {
  static AnalysisPagesHost host;
  InstallCompileDataHost(&host);
  // the indicator ranking asks the formula library for its indicators
  InstallFormularyIndicatorPicker();
}
