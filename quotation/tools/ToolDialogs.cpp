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
#include "quotation/tools/AlarmList.h"
#include "quotation/tools/BlockDialogs.h"
#include "quotation/tools/BrokerList.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/Calculators.h"
#include "quotation/tools/Feedback.h"
#include "quotation/tools/ProgramEntries.h"
#include "quotation/tools/PromptDialog.h"
#include "quotation/tools/SelectStock.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/tools/PublicInput.h"
#include "quotation/tools/DateDialogs.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/PaneDialogs.h"

const char* const CAreaStatisticsDlg::Title = "阶段统计";

namespace {

const char* const NotBuilt = "（此窗口尚未建成）";

CString StockText(const StockUserInfo* stock) {
  if (!stock) return "无品种";
  CString text;
  text.Format("%s %s", static_cast<const char*>(stock->GetCode()), static_cast<const char*>(stock->GetName()));
  return text;
}

CWnd* Owner() {
  CWnd* main = AfxGetMainWnd();
  return main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
}

}  // namespace

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock)
    : templateId_(cutpage::ShortStatisticsTemplate), stock_(stock) {}

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock, const void* firstBar, bool dayBased)
    : templateId_(cutpage::FullStatisticsTemplate), stock_(stock), firstBar_(firstBar), dayBased_(dayBased) {}

CString CAreaStatisticsDlg::Text() const {
  CString text = StockText(stock_);
  if (const auto* range = static_cast<const TrendRangeStats*>(range_)) {
    CString line;
    line.Format("\r\n%04d-%04d  %d 笔\r\n开 %d  高 %d  低 %d  收 %d", range->firstTime, range->lastTime, range->count,
                range->firstPrice, range->highPrice, range->lowPrice, range->lastPrice);
    text += line;
  }
  if (templateId_ == cutpage::FullStatisticsTemplate) text += dayBased_ ? "\r\n按日周期" : "\r\n按分钟周期";
  return text + "\r\n" + NotBuilt;
}

INT_PTR CAreaStatisticsDlg::DoModal() {
  CWnd* owner = Owner();
  return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, Text(), Title, MB_OK | MB_ICONINFORMATION);
}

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
bool RunNamedTool(const char* name, CWnd* parent, int argument) {
  const CString tool = name;
  if (tool == "CDlgBlockManager") {
    // 30009 "加入到板块" and 30034 "设置自选" open it by the same name; the
    // command being handled tells them apart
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
  qshell::ShellDialogs shell;
  shell.inputText = [](const char* title, const char* label, const char* initial, int, int styles, CString& text) {
    return tools::AskText(nullptr, title, label, initial, nullptr, static_cast<DWORD>(styles), text);
  };
  shell.makeBlockInclude = [](LPARAM value, CWnd* parent) -> std::unique_ptr<qshell::BlockIncludeDialog> {
    return std::make_unique<CBlockIncludeDlg>(reinterpret_cast<StockUserInfo*>(value), parent);
  };
  qshell::InstallShellDialogs(shell);
  SetAlarmListMaker([](bool create) -> CWnd* { return CDlgHQAlarmList::Get(create); });
  qshell::SetBrokerListFactory(
      [](CWnd* parent) { return std::unique_ptr<qshell::BrokerListDialog>(new BrokerWindow(parent)); });
  qshell::SetPromptDialogFactory([] { return std::unique_ptr<qshell::PromptDialog>(new ServerPrompt); });
  qshell::SetWindowRegistryWriter([](const CString& title) { return WriteWindowRegistry(title); });
  cutpage::SetStatisticsDialog([](const cutpage::IntervalStatistics& shown) {
    if (shown.templateId == cutpage::FullStatisticsTemplate) {
      CAreaStatisticsDlg dialog(shown.stock, shown.firstBar, shown.dayBased);
      dialog.SetRange(shown.range);
      dialog.DoModal();
    } else {
      CAreaStatisticsDlg dialog(shown.stock);
      dialog.SetRange(shown.range);
      dialog.DoModal();
    }
  });
  InstallLineStudyList();
  history::SetDateDialog([](CWnd* parent, time_t& day) {
    CDlgHisBuySellSetDate dialog(parent);
    dialog.m_time = day;
    if (dialog.DoModal() != IDOK) return false;
    day = dialog.m_time;
    return true;
  });
}
