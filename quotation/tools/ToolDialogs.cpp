#include "quotation/tools/ToolDialogs.h"

#include "quotation/tools/DrawObjListDlg.h"

#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/shell/ShellGlobals.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/shell/ObjectDialogs.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/DayTip.h"
#include "quotation/tools/AlarmList.h"
#include "quotation/tools/AreaStatistics.h"
#include "quotation/tools/AlarmSettings.h"
#include "quotation/tools/BlockDialogs.h"
#include "quotation/tools/BrokerList.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/Calculators.h"
#include "quotation/tools/CatchScreen.h"
#include "quotation/tools/CostSettings.h"
#include "quotation/tools/Feedback.h"
#include "quotation/tools/ProgramEntries.h"
#include "quotation/tools/MemoBrowser.h"
#include "quotation/tools/PhaseSort.h"
#include "quotation/tools/ProfitCalc.h"
#include "quotation/tools/ProgressDlg.h"
#include "quotation/tools/PromptDialog.h"
#include "quotation/tools/SelectStock.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/tools/PublicInput.h"
#include "quotation/tools/DateDialogs.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewMenuPage.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/reports/ReportAnalysisPage.h"

namespace {

// The shell's server notices in the prompt window; the window deletes
// itself when the user closes it and clears the pointer here.
class ServerPrompt : public qshell::PromptDialog {
 public:
  ~ServerPrompt() override {
    if (m_dialog && ::IsWindow(m_dialog->GetSafeHwnd())) m_dialog->DestroyWindow();
  }
  bool Create(const CString& text) override {
    CWnd* main = AfxGetMainWnd();
    m_dialog = new CDlgPrompt(main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr, text, &m_dialog);
    if (::IsWindow(m_dialog->GetSafeHwnd())) return true;
    delete m_dialog;
    m_dialog = nullptr;
    return false;
  }
  void SetPromptText(const CString& text) override {
    if (Exists()) m_dialog->SetPromptText(text);
  }
  void ShowPrompt(int show) override {
    if (Exists()) m_dialog->ShowPrompt(show);
  }
  bool Exists() override { return m_dialog && ::IsWindow(m_dialog->GetSafeHwnd()); }
  bool IsShown() override { return Exists() && m_dialog->IsWindowVisible(); }
  CWnd* Window() override { return Exists() ? m_dialog : nullptr; }

 private:
  CDlgPrompt* m_dialog = nullptr;
};

// The program's one broker window; a closed window is made again.
class BrokerWindow : public qshell::BrokerListDialog {
 public:
  explicit BrokerWindow(CWnd* parent) : m_parent(parent) {}
  ~BrokerWindow() override {
    if (m_dialog && ::IsWindow(m_dialog->GetSafeHwnd())) m_dialog->DestroyWindow();
  }
  CDlgBrokerList* Window() {
    if (!m_dialog) {
      CWnd* main = AfxGetMainWnd();
      m_dialog = new CDlgBrokerList(main && ::IsWindow(main->GetSafeHwnd()) ? main : m_parent, &m_dialog);
      if (!::IsWindow(m_dialog->GetSafeHwnd())) {
        delete m_dialog;
        m_dialog = nullptr;
      }
    }
    return m_dialog;
  }
  bool Load(const CompileDragData& record) override {
    CDlgBrokerList* window = Window();
    return window && window->ShowSeat(record.m_szName, false) != 0;
  }
  void CenterAndShow() override {
    if (CDlgBrokerList* window = Window()) {
      window->CenterWindow();
      window->ShowWindow(SW_SHOW);
    }
  }

 private:
  CWnd* m_parent;
  CDlgBrokerList* m_dialog = nullptr;
};

// The tool dialogs the page frames open by name; false for a name that is
// not one of them.
// The interval statistics of the active page, modal and without a
// selection: over the whole series of its K-line pane (a K-line or index
// K-line pane of the page, holding at least one bar), else over today's
// ticks of its instrument.
void RunAreaStatistics() {
  CViewCutPage* page = tools::ActivePage();
  const StockUserInfo* stock = page ? page->GetCurrentStock() : nullptr;
  CCutTechAnalysis* kline = nullptr;
  if (page)
    for (int type : {PageType::KLine, PageType::IndexKLine}) {
      auto* pane = dynamic_cast<CCutTechAnalysis*>(page->GetKLinePane(type));
      if (pane && page->IsPaneOfPage(pane) && !pane->Working().empty()) {
        kline = pane;
        break;
      }
    }
  if (kline) {
    // minute periods count in packed minutes, day periods in dates; other
    // periods follow the multi-period type (0: days)
    const int period = kline->PeriodKind();
    bool dayBased;
    if (period >= 1 && period <= 5) dayBased = false;
    else if (period >= 6 && period <= 8) dayBased = true;
    else {
      CWinApp* app = AfxGetApp();
      dayBased = (app ? app->GetProfileInt("多日线天数", "多周期类型", 0) : 0) == 0;
    }
    const std::vector<KLineBar>& bars = kline->Working();
    CAreaStatisticsDlg dialog(stock, bars.data(), static_cast<int>(bars.size()), dayBased, nullptr);
    dialog.DoModal();
    return;
  }
  CAreaStatisticsDlg dialog(stock, nullptr);
  dialog.DoModal();
}

// The weekday before a day, yyyymmdd.
int32_t WeekdayBefore(const CTime& day) {
  CTime before(day.GetTime() - 24 * 3600);
  while (before.GetDayOfWeek() == 1 || before.GetDayOfWeek() == 7) before = CTime(before.GetTime() - 24 * 3600);
  return before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
}

// The range of the interval report the active analysis page (or the
// active page frame's report page) shows, or null.
const StockAreaList* ActiveIntervalReportRange() {
  CWnd* table = nullptr;
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* active = main && ::IsWindow(main->GetSafeHwnd()) ? main->MDIGetActive() : nullptr;
  if (auto* analysis = dynamic_cast<CReportAnalysisPage*>(active)) {
    table = analysis->Table()->GetGridTable();
  } else if (CViewCutPage* page = tools::ActivePage()) {
    if (page->IsReportPage()) table = page->GetTableGrid();
  }
  auto* grid = dynamic_cast<CGridPhaseReport*>(table);
  if (!grid || !::IsWindow(grid->GetSafeHwnd())) return nullptr;
  return reinterpret_cast<const StockAreaList*>(
      grid->SendMessage(tools::CompileDataMessage(), CGridReportAnalysisBase::RangeCode, 0));
}

bool RunNamedTool(const char* name, CWnd* parent, int argument) {
  const CString tool = name;
  if (tool == "CDlgBlockManager") {
    // 30009 "加入到板块" and 30034 "设置自选" open it by the same name; the
    // command being handled tells them apart
    // a selection's "选入板块" picks a block for the window that asked
    if (argument == BlockPickMode) {
      CDlgBlockManager dialog(BlockPickMode, parent);
      dialog.DoModal();
      return true;
    }
    const MSG* current = CWnd::GetCurrentMessage();
    const bool userBlocks =
        argument == BlockUserMode || (current && current->message == WM_COMMAND && LOWORD(current->wParam) == 30034);
    CDlgBlockManager dialog(userBlocks ? BlockUserMode : BlockAddMode, nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CDlgFuturesCalc") {
    CDlgFuturesCalc dialog(nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CCatchScreenDlg") {
    CCatchScreenDlg dialog(nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CMemoInfoDataBrowseDlg") {
    // the active view's instrument, or the one shown before
    CViewCutPage* page = tools::ActivePage();
    CMemoInfoDataBrowseDlg::Open(page ? page->GetCurrentStock() : nullptr);
    return true;
  }
  if (tool == "CPhaseSortItem") {
    // 29929 opens it over the last thirty days and the interval report's
    // range, 29906 without presets
    const MSG* current = CWnd::GetCurrentMessage();
    CPhaseSortItem dialog(nullptr);
    if (current && current->message == WM_COMMAND && LOWORD(current->wParam) == 29929) {
      dialog.m_endDate = WeekdayBefore(CTime::GetCurrentTime());
      dialog.m_startDate = CGridPhaseReport::ThirtyDaysBefore(dialog.m_endDate);
      // the dialog starts from the report's range (copies: the report keeps
      // its own)
      if (const StockAreaList* range = ActiveIntervalReportRange()) {
        StockAreaList copies;
        for (const auto& area : *range)
          if (area) copies.push_back(std::make_unique<StockArea>(*area));
        CPhaseSortItem::Ranges() = std::move(copies);
      }
    }
    dialog.DoModal();
    return true;
  }
  if (tool == "CQelDayTip") {
    // the help menu's tip of the day, also while a page frame is in front
    qshell::CQelDayTip tip(AfxGetMainWnd());
    tip.DoModal();
    return true;
  }
  if (tool == "CAreaStatistics") {
    RunAreaStatistics();
    return true;
  }
  if (tool == "CWmrYKCalcDlg") {
    CWmrYKCalcDlg dialog(nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CDlgInvestCalc") {
    CDlgInvestCalc::Open(parent);
    return true;
  }
  if (tool == "CDlgSelStock") {
    // 29889 opens, 29890 overlays, on the market of the active instrument
    const MSG* current = CWnd::GetCurrentMessage();
    const bool overlay = current && current->message == WM_COMMAND && LOWORD(current->wParam) == 29890;
    CViewCutPage* page = tools::ActivePage();
    StockUserInfo* stock = page ? page->GetCurrentStock() : nullptr;
    CDlgSelStock dialog(nullptr);
    dialog.m_wMode = overlay ? CDlgSelStock::OverlayMode : CDlgSelStock::OpenMode;
    dialog.m_wCodeType = stock ? static_cast<uint16_t>(stock->codeInfo.type & 0xF000) : 0;
    dialog.DoModal();
    return true;
  }
  if (tool == "CAdvance") {
    CAdvance dialog(nullptr);
    dialog.m_strHeader = CAdvance::ProgramHeader();
    dialog.DoModal();
    return true;
  }
  if (tool == "CDlgBrokerList") {
    if (qshell::BrokerListDialog* brokers = qshell::GetBrokerListDialog(parent)) brokers->CenterAndShow();
    return true;
  }
  if (tool == "CBlockBatch") {
    CBlockBatch dialog(nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CBlockCalDlg") {
    CBlockCalDlg dialog(nullptr);
    dialog.DoModal();
    return true;
  }
  if (tool == "CBlockIncludeDlg") {
    // the active page's instrument; the one window lives with the main frame
    CViewCutPage* page = tools::ActivePage();
    StockUserInfo* stock = page ? page->GetCurrentStock() : nullptr;
    if (stock) qshell::ShowBlockIncludeDialog(reinterpret_cast<LPARAM>(stock), AfxGetMainWnd());
    return true;
  }
  return false;
}

}  // namespace

void InstallToolDialogs() {
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    if (name && RunNamedTool(name, parent, argument)) return;
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  qshell::SetMarketPageServices(services);
  // the main menu page asks for the instrument (or the category) of the
  // display an item opens
  menupage::SetStockSelector([](DisplayRequest* request, int option) {
    CDlgSelStock dialog(nullptr);
    dialog.m_wMode = static_cast<uint16_t>(option);
    dialog.m_pRecord = request;
    return dialog.DoModal() == IDOK;
  });
  qshell::ShellDialogs shell;
  shell.inputText = [](const char* title, const char* label, const char* initial, int, int styles, CString& text) {
    return tools::AskText(nullptr, title, label, initial, nullptr, static_cast<DWORD>(styles), text);
  };
  shell.makeBlockInclude = [](LPARAM value, CWnd* parent) -> std::unique_ptr<qshell::BlockIncludeDialog> {
    return std::make_unique<CBlockIncludeDlg>(reinterpret_cast<StockUserInfo*>(value), parent);
  };
  qshell::InstallShellDialogs(shell);
  SetAlarmListMaker([](bool create) -> CWnd* { return CDlgHQAlarmList::Get(create); });
  SetAlarmSettingsHooks([] { return hqalarm::PopUpFlag() != 0; }, RunAlarmSettingsSheet);
  qshell::SetBrokerListFactory(
      [](CWnd* parent) { return std::unique_ptr<qshell::BrokerListDialog>(new BrokerWindow(parent)); });
  qshell::SetProgressWindowFactory([](CWnd* owner, std::function<void()> closed) -> qshell::ProgressWindow* {
    CWnd* main = AfxGetMainWnd();
    CWnd* parent = owner ? owner : (main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr);
    auto* window = new CProgressDlg(nullptr, parent, false);
    if (!window->Exists()) {
      delete window;
      return nullptr;
    }
    window->closed = std::move(closed);
    return window;
  });
  qshell::SetPromptDialogFactory([] { return std::unique_ptr<qshell::PromptDialog>(new ServerPrompt); });
  qshell::SetWindowRegistryWriter([](const CString& title) { return WriteWindowRegistry(title); });
  cutpage::SetStatisticsDialog([](const cutpage::IntervalStatistics& shown) {
    const auto* range = static_cast<const TrendRangeStats*>(shown.range);
    if (shown.templateId == cutpage::FullStatisticsTemplate) {
      CAreaStatisticsDlg dialog(shown.stock, static_cast<const KLineBar*>(shown.firstBar), shown.barCount,
                                shown.dayBased, nullptr);
      if (range && range->startDate > 0) dialog.SetRange(range->startDate, range->endDate);
      dialog.DoModal();
    } else {
      CAreaStatisticsDlg dialog(shown.stock, nullptr);
      if (range && range->firstTime > 0) dialog.SetRange(range->firstTime, range->lastTime);
      dialog.DoModal();
    }
  });
  qshell::SetCostDistributionDialog([](CWnd* parent) {
    CMoveCostDlg dialog(parent);
    dialog.DoModal();
  });
  InstallLineStudyList();
  SetReportDateEditor([](CWnd* report, int32_t& begin, int32_t& end, uint16_t& flags, AreaList& range) {
    ReportPeriodSettings settings;
    settings.flags = flags;
    settings.startDate = begin;
    settings.endDate = end;
    CDlgSelDatetime dialog(report, &settings, &range);
    if (dialog.DoModal() != IDOK) return false;
    begin = settings.startDate;
    end = settings.endDate;
    flags = settings.flags;
    return true;
  });
  history::SetDateDialog([](CWnd* parent, time_t& day) {
    CDlgHisBuySellSetDate dialog(parent);
    dialog.m_time = day;
    if (dialog.DoModal() != IDOK) return false;
    day = dialog.m_time;
    return true;
  });
}
