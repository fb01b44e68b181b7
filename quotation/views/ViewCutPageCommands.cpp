// A page's system pages and display switches, its messages from panes and
// other windows, its print title, the pages linked to it and the formula
// groups of its tab strip.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/PageLists.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewReport.h"

using namespace cutpage;

namespace cutpage {
const char* const PanReminder = "将切换到K线平移状态。\n可用Esc键返回到非平移状态!";
const char* const PanReminderKey = "K线平移状态";
const char* const MissingPageFile = "页面文件 [%s] 不存在,请重新建立！";
const char* const FundamentalsTitle = "基本面分析";
const char* const TickChartRefusal = "分笔成交图不能切换,请在分时走势下切换。";
const char* const ExportToFile = "确定输出文件到：%s吗？";
const char* const ExportOverwrite = "文件：%s已存在，确定要覆盖吗？";

namespace {
std::function<bool(int, CString&, int&)>& ExportDialog() {
  static std::function<bool(int, CString&, int&)> dialog;
  return dialog;
}
}  // namespace

void SetExportDialog(std::function<bool(int dialogKind, CString& file, int& kind)> dialog) {
  ExportDialog() = std::move(dialog);
}

namespace {
std::function<void(const IntervalStatistics&)>& StatisticsDialog() {
  static std::function<void(const IntervalStatistics&)> dialog;
  return dialog;
}
}  // namespace

void SetStatisticsDialog(std::function<void(const IntervalStatistics&)> dialog) {
  StatisticsDialog() = std::move(dialog);
}
}  // namespace cutpage

namespace {

// Two instruments of the same code type and code (a missing one is none).
bool SameInstrument(const StockUserInfo* a, const StockUserInfo* b) {
  return a && b && a->codeInfo.type == b->codeInfo.type &&
         memcmp(a->codeInfo.code, b->codeInfo.code, sizeof a->codeInfo.code) == 0;
}

const char* const DefaultStockCode = "000001";

// The names of a row: by page style bit 4, bit 2, neither.
struct Names {
  const char* picture;
  const char* page;
  const char* plain;
};

bool IsDefaultCodeWithoutName(const StockUserInfo* stock) {
  return stock && FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code) == DefaultStockCode &&
         stock->GetName().IsEmpty();
}

// The short market name of a code type.
CString MarketName(short codeType) {
  switch (GetMarketClass(codeType)) {
    case MarketClass::HongKong:
      return "港股";
    case MarketClass::Stocks:
      if (GetMarketBourse(codeType) == Bourse::Shanghai) return "上证";
      if (GetMarketBourse(codeType) == Bourse::Shenzhen) return "深证";
      return "股票";
    case MarketClass::Futures:
      return "期货";
    case MarketClass::Foreign:
      return "外盘";
    case MarketClass::Gold:
      return "黄金";
    case MarketClass::Forex:
      return "外汇";
    default:
      return "未知";
  }
}

CString CutPageProfileFile() { return GetSettingFilePath("Orionel.ini"); }

}  // namespace

// ---- system pages

bool GetSystemPageFileName(const CodeInfo* code, UINT command, CString& name, uint32_t pageStyle) {
  if (code && IsIndexCode(code->type)) return false;
  const int column = (pageStyle & PictureStyle) ? 0 : (pageStyle & PageNameStyle) ? 1 : 2;
  if (column == 2 && (pageStyle & NoSystemPageStyle)) return false;
  auto pick = [&](const Names& names) {
    name = column == 0 ? names.picture : column == 1 ? names.page : names.plain;
    return true;
  };
  const uint16_t market = code ? GetMarketClass(code->type) : 0;
  const bool hongKong = market == MarketClass::HongKong;
  const bool derivatives = hongKong && GetCodeKind(code->type) == 3;
  const bool hongKongIndex = hongKong && (static_cast<uint16_t>(code->type) & 0x300) == 0x300;
  switch (command) {
    case 26201:
      return pick({"报价图", "报价页", "报价"});
    case 28402:
      return pick({"成交明细图", "成交明细页", "成交明细"});
    case 28407:
      return pick({"分价图", "分价页", "分价"});
    case 30025:
      return pick({"个股资料图", "个股资料页", "资料"});
    case TechAnalysisCommand:
      if (!code) return pick({"技术分析图", "期货技术页", "期货技术"});
      if (derivatives) return pick({"技术分析图", "股证技术页", "港股技术"});
      if (hongKongIndex) return pick({"技术分析图", "港股指数", "港股技术"});
      if (hongKong) return pick({"技术分析图", "港股技术页", "港股技术"});
      if (market == MarketClass::Stocks) return pick({"技术分析图", "股票技术页", "股票技术"});
      if (market == MarketClass::Forex) return pick({"技术分析图", "外汇技术页", "外汇技术"});
      return pick({"技术分析图", "期货技术页", "期货技术"});
    case TrendPageCommand:
      if (!code) return pick({"股票大利市", "期货分时页", "股票分时"});
      if (derivatives) return pick({"股证大利市", "股证分时页", "股证实时"});
      if (hongKongIndex) return pick({"港股指数", "港股指数", "港股指数"});
      if (hongKong) return pick({"港股大利市", "港股分时页", "港股实时"});
      if (market == MarketClass::Stocks) return pick({"股票大利市", "股票分时页", "股票分时"});
      if (market == MarketClass::Futures || market == MarketClass::Foreign)
        return pick({"期货大利市", "期货分时页", "期货分时"});
      if (market == MarketClass::Gold) return pick({"黄金大利市", "黄金分时页", "黄金分时"});
      if (market == MarketClass::Forex) return pick({"外汇大利市", "外汇分时页", "外汇分时"});
      return pick({"股票大利市", "期货分时页", "股票分时"});
    default:
      return false;
  }
}

DisplaySwitch SwitchedDisplay(const CodeInfo& code, UINT command, uint32_t flags) {
  DisplaySwitch result;
  uint16_t low = static_cast<uint16_t>(flags & 0xFFFF);
  const uint32_t high = flags & 0xFFFF0000u;
  if (command == StarFieldCommand) {
    result.kind = StarFieldKind;
  } else if (command >= FirstGannCommand && command <= LastGannCommand) {
    result.kind = GannKind;
    low = static_cast<uint16_t>(command - GannBase);
  } else {
    result.kind = GetIndexId(&code);
    low |= TrendFlags;
  }
  if (command >= FirstMultiDayCommand && command <= LastMultiDayCommand) result.kind = MultiDayKind;
  if (command == TickChartCommand && result.kind == StockTrendKind) result.kind = TickKind;
  result.flags = high | low;
  return result;
}

int MarketCommandOf(int code) {
  switch (code) {
    case 1:
      return 26203;
    case 2:
      return 26204;
    case 3:
      return 26206;
    case 5:
      return 26201;
    case 6:
      return 26202;
    case 7:
      return 26205;
    case 10:
      return 26221;
    default:
      return -1;
  }
}

CString PrintKindText(int pageKind, short codeType, int period) {
  PeriodInfo info;
  GetPeriodInfo(period, info);
  const CString market = MarketName(codeType);
  switch (pageKind) {
    case 1:
      return market + "报价表";
    case 2:
      return market + "排名报价表";
    case 3:
      return market + "分时走势";
    case 4:
      return market + info.name;
    case 5:
      return CString("大盘") + info.name;
    case 6:
    case 9:
      return "大盘分时走势";
    case 7:
      return "大盘ADM分时走势";
    case 15:
      return "星空图";
    default:
      return market;
  }
}

int SplitFormulaGroups(const CString& text, std::vector<FormulaGroup>& groups) {
  groups.clear();
  int start = 0;
  while (start <= text.GetLength() && !text.IsEmpty()) {
    int semicolon = text.Find(';', start);
    CString part = text.Mid(start, (semicolon < 0 ? text.GetLength() : semicolon) - start);
    int at = 0;
    bool first = true;
    while (!part.IsEmpty()) {
      int comma = part.Find(',', at);
      CString element = part.Mid(at, (comma < 0 ? part.GetLength() : comma) - at);
      if (first) {
        groups.push_back(FormulaGroup{element, {}});
        first = false;
      } else {
        groups.back().formulas.push_back(element);
      }
      if (comma < 0) break;
      at = comma + 1;
    }
    if (semicolon < 0) break;
    start = semicolon + 1;
  }
  return static_cast<int>(groups.size());
}

int ReadFormulaGroups(const CString& tabText, std::vector<FormulaGroup>& groups) {
  char buffer[4096] = {0};
  GetPrivateProfileStringA(FormulaGroupSection, tabText, "", buffer, sizeof buffer, CutPageProfileFile());
  return SplitFormulaGroups(buffer, groups);
}

// ---- display switches

void CViewCutPage::ReportMissingPage(const CString& name) {
  CString text;
  text.Format(MissingPageFile, static_cast<const char*>(name));
  AfxMessageBox(text, 0);
}

CWnd* CViewCutPage::OpenPageInFrame(const CString& name, const StockUserInfo*) {
  const qshell::PageServices& pages = qshell::GetPageServices();
  qshell::FramePage record;
  if (!pages.findRecord || !pages.openPage || !pages.findRecord(name, record)) return nullptr;
  return pages.openPage(record);
}

bool CViewCutPage::PageRecorded(const CString& name) {
  const qshell::PageServices& pages = qshell::GetPageServices();
  qshell::FramePage record;
  return pages.findRecord && pages.findRecord(name, record);
}

uint32_t CViewCutPage::CurrentPageStyle() const { return GetPublicData()->IsPageStyle(0xFFFFFFFFu); }

CWnd* CViewCutPage::OpenInstrumentPage(const StockUserInfo* stock) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!stock || !documents.openPageForCode) return nullptr;
  return documents.openPageForCode(FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code), -1, true, 0);
}

CWnd* CViewCutPage::OpenSystemPageById(int pageId) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  return documents.openSystemPage ? documents.openSystemPage(pageId, true, 0) : nullptr;
}

CViewCutPage* CViewCutPage::CurrentPageOf(CWnd* frameWindow) {
  CPageFrameState* frame = frameWindow ? FindPageFrame(frameWindow) : nullptr;
  if (!frame) return nullptr;
  if (frame->currentPage && ::IsWindow(frame->currentPage->GetSafeHwnd())) return frame->currentPage;
  auto* page = dynamic_cast<CViewCutPage*>(frame->frameView);
  return page && ::IsWindow(page->GetSafeHwnd()) ? page : nullptr;
}

namespace {

// The technical-analysis flags: the low byte of each half replaced.
uint32_t TechAnalysisFlags(uint32_t flags) { return (flags & 0xFF00FF00u) | TechAnalysisRequestFlags; }

}  // namespace

void CViewCutPage::OpenTechAnalysis(const StockUserInfo* stock) {
  CWnd* noted = GetActivePageFrame();
  if (!stock) stock = GetCurrentStock();
  if (!stock || IsDefaultCodeWithoutName(stock)) return;
  StockUserInfo shown;
  shown.Copy(stock);  // the instrument outlives a page that opening replaces
  CWnd* opened = nullptr;
  CString name;
  // a system page the user never made leaves the command to the
  // instrument's own page, as a style without system pages does
  if (GetSystemPageFileName(&shown.codeInfo, TechAnalysisCommand, name, CurrentPageStyle()) && PageRecorded(name)) {
    if (!GetFrameState()) return;
    opened = OpenPageInFrame(name, &shown);
    noted = nullptr;  // the page that was current may have been replaced
    if (!opened) {
      ReportMissingPage(name);
      return;
    }
  }
  if (IsRightHandView()) {
    CViewCutPage* active = CurrentPageOf(FindPageFrameWindow(this));
    if (active && active != this) active->SendMessage(WM_COMMAND, TechAnalysisCommand, 0);
    return;
  }
  if (!opened) opened = OpenInstrumentPage(&shown);
  const int32_t kind = IsIndexCode(shown.codeInfo.type) ? DisplayKind::IndexKLine : DisplayKind::KLine;
  const std::vector<StockUserInfo*> paging = pagingList;
  if (opened && opened != noted) {
    CViewCutPage* target = CurrentPageOf(opened);
    if (!target) return;
    DisplayRequest request = target->displayRequest;
    request.code = shown.codeInfo;
    request.kind = kind;
    request.flags = TechAnalysisFlags(request.flags);
    target->displayRequest = request;
    target->ApplyRequest();
    target->SetPagingList(&request, &paging, -1);
    if (auto* frame = dynamic_cast<CFrameWnd*>(opened)) frame->ActivateFrame();
    if (CPageFrameState* state = FindPageFrame(opened)) state->SetCurrentCutPage(target, true);
    target->AskPaneData();
    target->FollowInRightPanel();
    // the frame opened for the instrument is named after it
    target->UpdateMainTitle();
    return;
  }
  displayRequest.code = shown.codeInfo;
  displayRequest.kind = kind;
  displayRequest.flags = TechAnalysisFlags(displayRequest.flags);
  ApplyRequest();
  if (!paging.empty()) SetPagingList(&displayRequest, &paging, -1);
  if (CPageFrameState* frame = GetFrameState()) frame->SetCurrentCutPage(this, true);
  AskPaneData();
  FollowInRightPanel();
  UpdateMainTitle();
}

void CViewCutPage::ShowFinanceGraph() {
  CViewCutPage* active = CurrentPageOf(FindPageFrameWindow(this));
  StockUserInfo* stock = active ? active->GetCurrentStock() : nullptr;
  if (!stock) return;
  if (auto* finance = dynamic_cast<CQVGraphicFinanceView*>(this)) {
    finance->ChangeStock(stock, 1, nullptr);  // takes the instrument and asks its data
    return;
  }
  StockUserInfo shown;
  shown.Copy(stock);
  CWnd* opened = OpenSystemPageById(FinancePageId);
  if (auto* finance = dynamic_cast<CQVGraphicFinanceView*>(CurrentPageOf(opened))) finance->SetStock(&shown, 1);
}

int CViewCutPage::SyncTechPeriods() {
  const int period = static_cast<int>(displayRequest.flags & 0xFF);
  int changed = 0;
  for (CQVBase* object : objects) {
    auto* pane = dynamic_cast<CCutTechAnalysis*>(object);
    if (!pane || !pane->IsVisible() || period == 0 || pane->PeriodKind() == period) continue;
    pane->ChangePeriod(period, GetCurrentStock());
    ++changed;
  }
  return changed;
}

void CViewCutPage::OnOpenTrendPage(const StockUserInfo* stock) {
  if (!stock) stock = GetCurrentStock();
  if (!stock || IsDefaultCodeWithoutName(stock)) return;
  StockUserInfo shown;
  shown.Copy(stock);  // the instrument outlives a page that opening replaces
  CWnd* opened = nullptr;
  CString name;
  // the right-hand view's switch hands the command to the page in front,
  // which opens the trend page itself; a trend page the user never made
  // leaves the switch to this page
  if (!IsRightHandView() && GetSystemPageFileName(&shown.codeInfo, TrendPageCommand, name, CurrentPageStyle()) &&
      PageRecorded(name)) {
    if (!GetFrameState()) return;
    opened = OpenPageInFrame(name, &shown);
    if (!opened) {
      ReportMissingPage(name);
      return;
    }
  }
  SwitchDisplay(&shown, TrendPageCommand, opened);
}

int CViewCutPage::OnTableMenuCommand(UINT id) {
  if (id < 30038 || id > 30044) return 0;
  auto* grid = dynamic_cast<CQVGridTable*>(GetTableGrid());
  if (!grid) return 0;
  switch (id) {
    case 30038:  // 停止自动滚动
    case 30039:  // 自动上滚
    case 30040:  // 自动下滚
    case 30042:  // 自动上翻页
    case 30043:  // 自动下翻页
      grid->SetAutoScroll(id == 30038 ? -1 : id == 30039 ? 0 : id == 30040 ? 1 : id == 30042 ? 2 : 3);
      return 1;
    case 30044:  // 设置显示字段: the table's own field dialog
      grid->SendMessage(WM_COMMAND, 27442, 0);
      return 1;
    default:
      return 0;
  }
}

bool CViewCutPage::HandlePageCommand(UINT id) {
  if (OnTableMenuCommand(id)) return true;
  // the indicator pop-ups of the chart menus
  if (id >= CommonIndicatorSettings && id <= LastCommonIndicatorItem) return OnCommonIndicator(id) != 0;
  if (id >= FirstIndicatorChartCommand && id <= LastIndicatorChartItem) return OnIndicatorChart(id), true;
  if (id >= FirstMaGroup && id <= NoMaGroup) return OnMaGroup(id), true;
  if ((id >= FirstChartCommand && id <= LastChartCommand) || id == ChartZoomIn || id == ChartZoomOut)
    return OnChartCommand(id) != 0;
  if (id == TechAnalysisCommand) {
    OpenTechAnalysis(nullptr);
    return true;
  }
  if (id == TrendPageCommand) {
    OnOpenTrendPage();
    return true;
  }
  // "参数设置..." of the Gann views is the shown Gann pane's, no display of its own
  if (id == LastGannCommand) {
    if (activePane) activePane->OnCommand(id, this);
    return true;
  }
  if (id == StarFieldCommand || id == TickChartCommand || (id >= FirstGannCommand && id <= LastGannCommand) ||
      (id >= FirstMultiDayCommand && id <= LastMultiDayCommand) || id == TodayTrendCommand) {
    SwitchDisplay(nullptr, id);
    return true;
  }
  // the trade detail and the price table of the page's instrument, as its
  // F1 and F2 show them on the detail page
  if (id == TradeDetailCommand || id == PriceTableCommand) {
    GetTableHost().PassPageKey(this, id == TradeDetailCommand ? VK_F1 : VK_F2, nullptr);
    return true;
  }
  if (id >= TrendCommand::ShowVolume && id <= TrendCommand::ShowHolding) return OnTrendSubFigure(id);
  if (id >= FirstSidePanelCommand && id <= LastSidePanelCommand) {
    OnSidePanelCommand(id);
    return true;
  }
  // the line-study tools and operations of the frame (its line-study bar,
  // its menus) act on the page as the page's own menu does
  if (id >= baseview::FirstLineTool && id <= baseview::LastLineCommand) {
    OnLineStudyCommand(id);
    return true;
  }
  // the multi-chart pages: instruments of the setting's grid, or periods
  if ((id == GridBySetting || id == GridTwoByFour) && MultiChartViewClass()) {
    OpenMultiChart(0, id);
    return true;
  }
  return false;
}

bool CViewCutPage::OnTrendSubFigure(UINT id) {
  // only the page's own trend pane switches; other panes take the command
  // as before
  auto* trend = dynamic_cast<CCutStockTrend*>(activePane);
  if (!trend) return false;
  if (trend->GetStyle() & TickPaneStyle) {
    ::MessageBoxA(GetSafeHwnd(), TickChartRefusal, "提示", MB_OK | MB_ICONINFORMATION);
    return true;
  }
  static const uint16_t codes[] = {48, 50, 49, 51};
  trend->OnCommand(id, this);
  // the request's sub-figure code; the high word (the page's own bits) stays
  displayRequest.flags = (displayRequest.flags & 0xFFFF0000u) | codes[id - TrendCommand::ShowVolume];
  Invalidate(FALSE);
  return true;
}

void CViewCutPage::SwitchDisplay(const StockUserInfo* stock, UINT command, CWnd* frame) {
  // the right-hand view has no display of its own: the page in front of its
  // frame shows the trend
  if (IsRightHandView()) {
    CViewCutPage* active = CurrentPageOf(FindPageFrameWindow(this));
    if (active && active != this) active->OnOpenTrendPage();
    return;
  }
  if (!stock) stock = GetCurrentStock();
  if (IsDefaultCodeWithoutName(stock)) return;
  if (!stock) {
    if (CWnd* active = GetActivePageFrame()) active->SendMessage(WM_COMMAND, ChooseStockCommand, 0);
    return;
  }
  // A page that shows a table has no chart to switch: the instrument's own
  // page shows the display (a report page showing a star field switches it
  // in place). A frame opened for the command (its system page) switches
  // its own page.
  StockUserInfo shown;
  shown.Copy(stock);  // the instrument outlives a page that opening replaces
  if (!frame && IsReportPage() && displayRequest.kind != StarFieldKind) frame = OpenInstrumentPage(&shown);
  if (frame && frame != FindPageFrameWindow(this)) {
    CViewCutPage* target = CurrentPageOf(frame);
    if (!target || target == this || target->IsReportPage()) return;
    const std::vector<StockUserInfo*> paging = pagingList;
    target->SwitchDisplay(&shown, command, frame);
    if (!paging.empty()) target->SetPagingList(&target->displayRequest, &paging, -1);
    if (auto* opened = dynamic_cast<CFrameWnd*>(frame)) opened->ActivateFrame();
    return;
  }
  stock = &shown;
  CodeInfo code = stock->codeInfo;
  if (command == StarFieldCommand && (IsIndexCode(code.type) || GetMarketClass(code.type) != MarketClass::Stocks)) {
    if (StockUserInfo* index = FindStock(DefaultStockCode, static_cast<short>(Bourse::Shanghai), 0, 1))
      code = index->codeInfo;
  }
  const DisplaySwitch next = SwitchedDisplay(code, command, displayRequest.flags);
  if (displayRequest.kind != StarFieldKind) displayRequest.code = code;
  displayRequest.kind = next.kind;
  displayRequest.flags = next.flags;
  ApplyRequest();
  auto* pane = activePane;
  const bool wasTick = pane && (pane->GetStyle() & TickPaneStyle);
  if (pane && next.kind == StockTrendKind) {
    if ((command >= FirstMultiDayCommand && command <= LastMultiDayCommand) || command == TodayTrendCommand) {
      if (command != TodayTrendCommand) pane->AddStyle(MultiDayPaneStyle);
      pane->OnCommand(command, this);
      pane->RemoveStyle(TickPaneStyle);
    } else if (command == TickChartCommand) {
      pane->AddStyle(TickPaneStyle);
      pane->RemoveStyle(MultiDayPaneStyle);
    } else {
      pane->RemoveStyle(MultiDayPaneStyle | TickPaneStyle);
    }
  } else if (pane && (next.kind == MultiDayKind || next.kind == TickKind)) {
    if (next.kind == MultiDayKind) {
      // a pane made for the days has no minutes of today either
      if (auto* trend = dynamic_cast<CCutStockTrend*>(pane)) trend->AskTodayWhenEmpty();
      pane->AddStyle(MultiDayPaneStyle);
      pane->OnCommand(command, this);
      pane->RemoveStyle(TickPaneStyle);
    } else {
      pane->AddStyle(TickPaneStyle);
      pane->RemoveStyle(MultiDayPaneStyle);
    }
  }
  // a trend pane that goes to or from the tick chart drops the points of
  // its former display, which the answer asked for below replaces
  if (pane && wasTick != ((pane->GetStyle() & TickPaneStyle) != 0))
    if (auto* trend = dynamic_cast<CCutStockTrend*>(pane)) trend->ResetForStock();
  if (CPageFrameState* frame = GetFrameState()) frame->SetCurrentCutPage(this, true);
  // the display the page turned to asks for its data: the trend its
  // minutes, the tick chart its ticks, the multi-day trend its days, the
  // Gann tools their instrument's quote (the star field asked already when
  // its category was set)
  if (command != StarFieldCommand) AskPaneData();
  FollowInRightPanel();
  UpdateMainTitle();
}

void CViewCutPage::FollowInRightPanel() {
  // the page the frame selects brings its right panel in line, also when
  // it was the frame's current page already (the panel then still shows
  // what the page showed before, or nothing in a frame opened for it)
  if (StockUserInfo* stock = GetCurrentStock()) OnStockChanged(stock);
}

// ---- messages

LRESULT CViewCutPage::OnMarketMessage(WPARAM code) {
  const int command = MarketCommandOf(static_cast<int>(code));
  if (command < 0) return -1;
  OnMarketCommand(static_cast<UINT>(command));
  return command;
}

CWnd* CViewCutPage::GetHistoryWindow() { return GetHistoryMainWindow(); }

int CViewCutPage::ShowPanReminder() {
  TimedMessageBox(GetSafeHwnd(), PanReminder, "提示", MB_ICONEXCLAMATION | QelMbShowAgain, 0, 0, PanReminderKey);
  return 1;
}

LRESULT CViewCutPage::OnChartMode(WPARAM flags, LPARAM record) {
  if (flags & PassToPaneFlag) {
    if (activePane) PassToPane(activePane, PassToPaneFlag, record);
    return 0;
  }
  if ((flags & PanSwitch) && activePane) {
    uint8_t step[16] = {0};
    if (activePane->GetStyle() & PanPaneStyle) {
      activePane->RemoveStyle(PanPaneStyle);
      step[0] = PanOffStep;
    } else {
      ShowPanReminder();
      activePane->AddStyle(PanPaneStyle);
      RedrawObject(activePane);
      step[0] = PanOnStep;
    }
    PassToPane(activePane, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(step));
    return 0;
  }
  // the record's page is its window (the senders fill a window pointer)
  const auto* mode = reinterpret_cast<const OverlayStockRecord*>(record);
  if (mode) {
    auto* page = dynamic_cast<CViewCutPage*>(mode->view);
    if (mode->code == 11 || mode->code == 12 || mode->code == 13) {
      g_pCurCutPage = page;
    } else {
      if (!mode->code || !page || !mode->stock) return 0;
      g_pCurCutPage = page;
      if (mode->code == 1 || mode->code == 2) return ChangeStock(mode->stock, 1, nullptr);
    }
  }
  if (g_pCurCutPage && g_pCurCutPage->activePane)
    return g_pCurCutPage->PassToPane(g_pCurCutPage->activePane, flags, record);
  return 0;
}

// ---- titles

CString CViewCutPage::GetPrintTitle() {
  StockUserInfo* stock = GetCurrentStock();
  if (!stock) return CQVBaseView::GetPrintTitle();
  CString title;
  title.Format(" %s-%s %s ", static_cast<const char*>(stock->GetName()),
               static_cast<const char*>(FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code)),
               static_cast<const char*>(PrintKindText(pageKind, stock->codeInfo.type, displayRequest.flags & 0xFF)));
  return title;
}

bool CViewCutPage::AskExportFile(CString& file, int& kind) {
  return ExportDialog() && ExportDialog()(ExportDialogOption(), file, kind);
}

void CViewCutPage::ExportData() {
  // a container without panes of its own exports the page it shows
  CViewCutPage* hosted = activePane || IsReportPage() ? nullptr : GetActivePage();
  if (hosted && hosted != this) {
    hosted->ExportData();
    return;
  }
  CString file;
  int kind = 0;
  if (!AskExportFile(file, kind) || file.IsEmpty()) return;
  CFileStatus status;
  CString question;
  question.Format(CFile::GetStatus(file, status) ? ExportOverwrite : ExportToFile, static_cast<const char*>(file));
  if (::MessageBoxA(GetSafeHwnd(), question, "确认提示", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  CWnd* owner = GetParent();
  if (IsReportPage()) {
    ExportTable(file, kind, owner);
    return;
  }
  if (!activePane) return;
  if (kind == ExportPictureKind) SaveAsBitmap(file);
  else activePane->Export(file, kind, owner);
}

bool CViewCutPage::ExportTable(const CString& file, int kind, CWnd* owner) {
  return m_pTableWnd && m_pTableWnd->ExportTable(file, kind, owner) == 1;
}

namespace {
// The request of the page a multi-chart command came from: the grid's cells
// show its instrument and its kind of chart.
DisplayRequest g_multiSource;
bool g_hasMultiSource = false;
// the instruments that page lists (a block's or a market's rows, the
// instruments it pages through): the "多品种组合" cells go through them
std::vector<StockUserInfo*> g_multiSourceList;
int g_multiDepth = 0;
}  // namespace

std::vector<StockUserInfo*> MultiChartSourceList() {
  return g_multiDepth > 0 ? g_multiSourceList : std::vector<StockUserInfo*>();
}

std::vector<StockUserInfo*> CViewCutPage::ListedInstruments() { return pagingList; }

int CViewCutPage::OpenMultiChart(int value, UINT grid) {
  if (g_multiDepth == 0) {
    g_multiSourceList.clear();
    if (grid == cutpage::GridBySetting)
      for (StockUserInfo* stock : ListedInstruments())
        if (stock && std::find(g_multiSourceList.begin(), g_multiSourceList.end(), stock) == g_multiSourceList.end())
          g_multiSourceList.push_back(stock);
    // a list without a current row starts at its first instrument
    StockUserInfo* current = GetCurrentStock();
    if (!current && !g_multiSourceList.empty()) current = g_multiSourceList.front();
    if (current) {
      g_multiSource = displayRequest;
      g_multiSource.code = current->codeInfo;
      g_hasMultiSource = true;
    }
  }
  // the source is forgotten when the outermost call ends
  struct Depth {
    Depth() { ++g_multiDepth; }
    ~Depth() {
      if (--g_multiDepth == 0) {
        g_hasMultiSource = false;
        g_multiSourceList.clear();
      }
    }
  } depth;
  CWnd* opened = OpenSystemPageById(MultiChartPageId);
  CWnd* active = GetActivePageFrame();
  if (opened && active && opened != active) {
    // the page of another frame: that frame comes to the front and its page
    // makes the grid
    if (auto* frame = dynamic_cast<CFrameWnd*>(opened)) frame->ActivateFrame();
    CViewCutPage* page = CurrentPageOf(opened);
    CViewCutPage* outer = page ? page->GetOuterCutPage() : nullptr;
    if (!outer) outer = page;
    return outer && outer != this ? outer->OpenMultiChart(value, grid) : 0;
  }
  CViewCutPage* page = CurrentPageOf(active ? active : FindPageFrameWindow(this));
  if (!page) page = this;
  CViewCutPage* outer = page->GetOuterCutPage();
  if (!outer) outer = page;
  // the multi-chart view's class, once it is built and registered
  CRuntimeClass* multi = MultiChartViewClass();
  if (!multi) return 0;
  if (g_hasMultiSource) {
    outer->displayRequest.kind = g_multiSource.kind;
    outer->displayRequest.flags = g_multiSource.flags;
    outer->displayRequest.code = g_multiSource.code;
  }
  outer->SplitIntoGrid(multi, grid, value, 0);
  return 1;
}

CRuntimeClass* CViewCutPage::MultiChartViewClass() { return GetViewClass(MultiChartClass); }

bool CViewCutPage::OnPageCommand(UINT id) {
  switch (id) {
    case ExportCommand:
      ExportData();
      return true;
    case ID_FILE_PRINT:
      OnFilePrint();
      return true;
    case ID_FILE_PRINT_PREVIEW:
      OnFilePrintPreview();
      return true;
    default:
      return HandlePageCommand(id);
  }
}

int CViewCutPage::ShowPageBox(int flag) {
  if (flag == 1) {
    if (!m_pPageBox) {
      auto box = std::make_unique<CCutPageBox>(this, TRUE);
      if (box->CreateBox(this, this)) m_pPageBox = std::move(box);
    }
  } else if (CPageFrameState* frame = GetFrameState()) {
    frame->PageBox(true);
  }
  return 0;
}

int CViewCutPage::ShowCutPageBox(CStringArray* values, StockUserInfo* stock, int mode, CWnd* objectWindow, int extra) {
  ShowPageBox(IsMultiChartPage() ? 1 : 0);
  if (mode == MakeBoxOnly) return 0;
  CCutPageBox* box = GetPageBox();
  if (!box || !::IsWindow(box->GetSafeHwnd())) return 0;
  if (objectWindow) box->SetData(values, stock, mode, objectWindow, extra);
  else if (box->IsWindowVisible()) box->Invalidate(FALSE);
  return 0;
}

int CViewCutPage::OnKeyFallback(int) {
  CCutPageBox* box = GetPageBox();
  if (box && ::IsWindow(box->GetSafeHwnd()) && box->IsWindowVisible()) {
    box->ShowBox(FALSE);
    return 1;
  }
  return 0;
}

CCutPageBox* CViewCutPage::GetPageBox() {
  if (IsMultiChartPage()) return m_pPageBox.get();
  CPageFrameState* frame = GetFrameState();
  return frame ? frame->PageBox(false) : nullptr;
}

CString CViewCutPage::PageTitleText() {
  StockUserInfo* stock = GetCurrentStock();
  return stock ? stock->GetName() : CString();
}

CString CViewCutPage::MainTitleText() {
  if (!(m_dwViewStyle & FundamentalsStyle)) return PageTitleText();
  CViewCutPage* current = CurrentPageOf(FindPageFrameWindow(this));
  StockUserInfo* stock = current ? current->GetCurrentStock() : nullptr;
  return stock && !stock->GetName().IsEmpty() ? stock->GetName() : CString(FundamentalsTitle);
}

CString FrameCaptionText(CWnd* frameWindow) {
  CViewCutPage* page = CViewCutPage::CurrentPageOf(frameWindow);
  // a report page's caption stays its page name
  if (!page || page->IsKindOf(RUNTIME_CLASS(CViewReport))) return CString();
  return page->MainTitleText();
}

void CViewCutPage::UpdateMainTitle() {
  if (CPageFrameState* frame = GetFrameState()) frame->UpdateCaption(MainTitleText());
}

// ---- linked pages

uint8_t* CViewCutPage::MakeAskData(int serial, int16_t* length) {
  if (length) *length = 0;
  if (!activePane) return nullptr;
  return static_cast<uint8_t*>(activePane->MakeAskData(nullptr, serial, 0, length, 0, 0, 0));
}

int CViewCutPage::GetLinkedPageIds(std::vector<int>& ids) {
  ids.clear();
  CPageFrameState* frame = GetFrameState();
  CStringArray listed;
  CString key;
  key.Format("%d", GetPageId());
  if (frame && frame->record && GetPageInfoSetting()->ReadPageList(key, listed, frame->record) > 0) {
    for (int at = 0; at < listed.GetSize(); ++at) ids.push_back(atoi(listed[at]));
    return static_cast<int>(ids.size());
  }
  if (frame)
    for (CViewCutPage* page : frame->pages)
      if (page && !(page->m_dwViewStyle & NoPageIdStyle)) ids.push_back(page->GetPageId());
  return static_cast<int>(ids.size());
}

CViewCutPage* CViewCutPage::FindPageById(int id) {
  CPageFrameState* frame = GetFrameState();
  if (!frame) return nullptr;
  for (CViewCutPage* page : frame->pages)
    if (page && !(page->m_dwViewStyle & NoPageIdStyle) && page->GetPageId() == id) return page;
  return nullptr;
}

int CViewCutPage::SyncLinkedPages(int ch, const StockUserInfo* stock, bool send) {
  if (!GetFrameState()) return 0;
  StockUserInfo copy;
  if (stock) copy.Copy(stock);
  const int serial = AdvanceRequestSerial(1);
  std::vector<StockUserInfo*> paging;
  std::vector<int> ids;
  GetLinkedPageIds(ids);
  RequestList requests;
  LengthList lengths;
  auto collect = [&](CViewCutPage* page) {
    int16_t length = 0;
    uint8_t* request = page->MakeAskData(serial, &length);
    if (request && length > 0) {
      requests.push_back(request);
      lengths.push_back(length);
    } else {
      delete[] request;
    }
  };
  for (int id : ids) {
    CViewCutPage* page = FindPageById(id);
    if (!page) continue;
    if ((ch == EnterChar || ch == RefreshChar) && stock) page->ChangeStock(&copy, 0, nullptr);
    if (page == this || page == m_pOwnerPage) continue;
    // the requests alone (the frame's refresh) leave out the pages the
    // frame does not show, whose instrument stays what it was
    if (ch == RequestsOnlyChar && !qshell::IsShownInFrame(page)) continue;
    collect(page);
  }
  if (ch == RefreshChar || ch == RequestsOnlyChar) collect(this);
  if (!requests.empty() && send) PostRequestPackets(serial, requests, lengths, StockList(), LinkedSendFlags);
  for (uint8_t* left : requests) delete[] left;
  UpdateMainTitle();
  return static_cast<int>(ids.size());
}

std::vector<CViewCutPage*> CViewCutPage::HiddenFramePages() {
  std::vector<CViewCutPage*> hidden;
  if (CPageFrameState* frame = GetFrameState())
    for (CViewCutPage* page : frame->pages)
      if (page && !qshell::IsShownInFrame(page)) hidden.push_back(page);
  return hidden;
}

int CViewCutPage::AskPagesShownAgain(const std::vector<CViewCutPage*>& hidden, const CViewCutPage* skip) {
  CPageFrameState* frame = GetFrameState();
  // while the requests are held back nothing would leave: the one who held
  // them asks once they go again
  if (!frame || hidden.empty() || !GetRequestsEnabled()) return 0;
  // only pages still of the frame: the action may have closed some
  std::vector<CViewCutPage*> shown;
  for (CViewCutPage* page : frame->pages)
    if (page && page != skip && std::find(hidden.begin(), hidden.end(), page) != hidden.end() &&
        qshell::IsShownInFrame(page))
      shown.push_back(page);
  // (no serial drawn for nothing: a new one makes the answers on their way
  // no longer current for those that did not ask them)
  if (shown.empty()) return 0;
  const int serial = AdvanceRequestSerial(1);
  RequestList requests;
  LengthList lengths;
  int asked = 0;
  for (CViewCutPage* page : shown) {
    int16_t length = 0;
    uint8_t* request = page->MakeAskData(serial, &length);
    if (request && length > 0) {
      requests.push_back(request);
      lengths.push_back(length);
      ++asked;
    } else {
      delete[] request;
    }
  }
  if (!requests.empty()) PostRequestPackets(serial, requests, lengths, StockList(), LinkedSendFlags);
  for (uint8_t* left : requests) delete[] left;
  if (asked && getenv("QUOTATION_TRACE")) {
    printf("Quotation: %d page%s shown again asked for %s data\n", asked, asked == 1 ? "" : "s",
           asked == 1 ? "its" : "their");
    fflush(stdout);
  }
  return asked;
}

// ---- pane notifications

int CViewCutPage::OnObjectCommand(UINT command, void* argument) {
  return OnPaneNotify(static_cast<int>(command), argument);
}

int CViewCutPage::FillCommonIndicatorMenu(CMenu* menu) {
  if (!menu) return 0;
  CPublicData* settings = GetPublicData();
  const CMapVariabile* list = settings->GetSettingVariableMap();
  const int count = list ? list->GetOrderCount() : 0;
  int added = 0;
  for (int index = 0; index < count; ++index) {
    const CString name = settings->GetCommonIndicatorName(index);
    if (name.IsEmpty()) continue;
    const CExpression* formula = settings->GetExpression(name, 1);
    CString item;
    item.Format("%s %s", static_cast<const char*>(name),
                formula ? static_cast<const char*>(formula->GetDescription()) : "");
    const UINT flags = MF_STRING | ((index + 1) % IndicatorMenuColumn == 0 ? MF_MENUBREAK : 0);
    menu->AppendMenu(flags, FirstCommonIndicatorItem + added, item);
    ++added;
  }
  return added;
}

UINT CViewCutPage::TrackPaneMenu(CMenu* popup, CPoint screen, CWnd* owner) {
  if (!popup || !owner) return 0;
  CQelMenu skinned;
  skinned.Attach(popup->GetSafeHmenu());
  skinned.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, owner);
  skinned.Detach();
  return 1;
}

int CViewCutPage::OnPaneNotify(int id, const void* record) {
  switch (id) {
    case IndicatorNotify: {
      const int32_t value = record ? *static_cast<const int32_t*>(record) : 0;
      if (value == SidePanelSwitchValue) {
        uint64_t& flags = GetPublicData()->chartFlags;
        flags ^= SidePanelSwitch;
        ShowSidePanel((flags & SidePanelSwitch) ? 1 : 0, 0, 0);
      } else if (value == FavouriteListValue) {
        pagelists::OpenFavouriteList(this);
      } else if (value == IndicatorMenuValue) {
        // the common indicators and "选择其他指标..." at the cursor, for the
        // active page frame
        CMenu menu;
        if (menu.CreatePopupMenu()) {
          FillCommonIndicatorMenu(&menu);
          menu.AppendMenu(MF_STRING, OtherIndicatorItem, "选择其他指标...");
          CPoint cursor;
          ::GetCursorPos(&cursor);
          CWnd* owner = qshell::GetActiveChildFrame();
          TrackPaneMenu(&menu, cursor, owner ? owner : this);
        }
      }
      return 2;
    }
    case ExRightsNotify:
      OpenAdvancedExRights(0, GetCurrentStock());
      return 1;
    case ViewCommand::UnknownCode: {
      // Enter on a trend pane with no code typed: the key it names (F5,
      // the instrument's other chart) comes to the page as pressed, once
      // the pane's own key is done
      const auto key = static_cast<WPARAM>(reinterpret_cast<uintptr_t>(record));
      if (!key || !::IsWindow(GetSafeHwnd())) return 0;
      return PostMessage(WM_KEYDOWN, key, 1) ? 1 : 0;
    }
    case ViewCommand::F1:
    case ViewCommand::F2: {
      // a pane's F1 or F2: the trade detail or the price table of the
      // pane's instrument in the display the record names
      const auto* key = static_cast<const ViewCommandRecord*>(record);
      if (!key) return 0;
      DisplayRequest shown = key->request ? *key->request : displayRequest;
      if (key->stock) shown.code = key->stock->codeInfo;
      else if (StockUserInfo* stock = GetCurrentStock()) shown.code = stock->codeInfo;
      GetTableHost().PassPageKey(this, id == ViewCommand::F1 ? VK_F1 : VK_F2, &shown);
      return 1;
    }
    case HistoryDayNotify: {
      // the day of the record in the history window
      const auto* day = static_cast<const HistoryRequest*>(record);
      if (!day || day->code != history::RequestCode) return 0;
      if (CHisFrameWnd* window = ShowHistoryWindow(TRUE)) window->OpenHistoryDay(history::RequestCode, day);
      return 0;
    }
    case DataEditNotify: {
      // the data-maintenance window of the record's pane becomes the one
      // the record's holder keeps
      auto* edit = static_cast<panedialogs::DataEditRecord*>(const_cast<void*>(record));
      if (!edit || !edit->holder) return 0;
      if (CWnd* window = panedialogs::MakeDataMaintenance(edit->holder, this, *edit->holder)) *edit->holder = window;
      return 1;
    }
    case LineStudyListNotify:
      panedialogs::ShowLineStudyList(record, this);
      return 0;
    case DataTipNotify: {
      if (!record) return 0;
      // the pane's tip record: a title and a text
      const auto* tip = static_cast<const DataTipInfo*>(record);
      if (tip->text.IsEmpty()) return 0;
      ShowDataTip(tip->title, tip->text);
      return 1;
    }
    case RangeStatisticsNotify: {
      // the trend pane that asks fills the range; a refusal ends it
      if (!record) return 0;
      // (a pane that has no range operation refuses)
      auto* asking = static_cast<CCutBase*>(const_cast<void*>(record));
      auto* pane = dynamic_cast<CCutStockTrend*>(asking);
      auto* bars = pane ? nullptr : dynamic_cast<CCutTechAnalysis*>(asking);
      TrendRangeStats range;
      // a K-line pane's range is the one its last right drag selected, else its page
      if (bars ? !bars->FillRangeStatistics(range) : (!pane || !pane->RangeStatistics(range))) return 0;
      IntervalStatistics shown;
      shown.stock = GetCurrentStock();
      shown.range = &range;
      if (bars || pageKind == 4 || pageKind == 5) {
        // the K-line's first bar, and whether its period counts in days (a
        // K-line pane that asks on a page of another kind is the K-line too)
        shown.templateId = FullStatisticsTemplate;
        auto* kline = bars ? bars : dynamic_cast<CCutTechAnalysis*>(activePane);
        if (!kline) kline = dynamic_cast<CCutTechAnalysis*>(GetCachedPane(PaneClass::TechAnalysis));
        if (kline && !kline->Working().empty()) {
          shown.firstBar = &kline->Working().front();
          shown.barCount = static_cast<int>(kline->Working().size());
        }
        const int period = kline ? kline->PeriodKind() : 0;
        if (period >= 1 && period <= 5) shown.dayBased = false;
        else if (period >= 6 && period <= 8) shown.dayBased = true;
        else {
          CWinApp* app = AfxGetApp();
          shown.dayBased = (app ? app->GetProfileInt("多日线天数", "多周期类型", 0) : 0) == 0;
        }
      }
      if (StatisticsDialog()) StatisticsDialog()(shown);
      return 0;
    }
    case IndicatorMenu:
    case BarStyleMenu:
    case OverlayMenu: {
      // a pane's menu at the record's point (client units), this page its owner
      if (!record) return 0;
      CMenu menu;
      if (!menu.LoadMenu(static_cast<UINT>(id))) return 0;
      CMenu* popup = menu.GetSubMenu(0);
      if (!popup) return 0;
      if (id == BarStyleMenu)
        if (auto* kline = dynamic_cast<CCutTechAnalysis*>(activePane))
          if (CDrawTechKLine* figure = kline->GetMainFigure())
            if (auto* bars = dynamic_cast<CTechAnalysisKLine*>(figure->GetIndicator())) {
              // the style is the item's own command id; a style the menu has
              // no item for (the point-and-figure bars) marks nothing
              const int style = bars->GetBarStyle();
              if (style >= static_cast<int>(FirstBarStyleItem) && style <= static_cast<int>(LastBarStyleItem))
                popup->CheckMenuRadioItem(FirstBarStyleItem, LastBarStyleItem, static_cast<UINT>(style), MF_BYCOMMAND);
            }
      CPoint point = *static_cast<const POINT*>(record);
      ClientToScreen(&point);
      TrackPaneMenu(popup, point, this);
      return 1;
    }
    case FigureMenu::Range:
    case FigureMenu::ValueAxis:
    case FigureMenu::LineStudy:
    case FigureMenu::Periods: {
      // a K-line figure's menu with its marks; the range's and the value
      // axis's commands come back to this page (and so to its pane), the
      // periods' go to the main frame
      const auto* request = static_cast<const FigureMenuRequest*>(record);
      if (!request || request->menu != id) return 0;
      CMenu menu;
      if (!menu.LoadMenu(static_cast<UINT>(id))) return 0;
      CMenu* popup = menu.GetSubMenu(0);
      if (!popup) return 0;
      for (UINT item : request->removed) popup->DeleteMenu(item, MF_BYCOMMAND);
      for (UINT item : request->checked) popup->CheckMenuItem(item, MF_BYCOMMAND | MF_CHECKED);
      if (id == FigureMenu::LineStudy) popup->SetDefaultItem(baseview::StudyPropertiesCommand);
      CPoint point = request->point;
      ClientToScreen(&point);
      CWnd* owner = request->toMainFrame ? AfxGetMainWnd() : nullptr;
      TrackPaneMenu(popup, point, owner ? owner : this);
      return 1;
    }
    default:
      if (id && static_cast<UINT>(id) == RegisteredMessage(MessageId::OpenDetailReport)) return record ? 1 : 0;
      return 0;
  }
}

int CViewCutPage::OpenAdvancedExRights(int mode, StockUserInfo* stock) {
  return panedialogs::OpenExRightsDialog(mode, stock);
}

void CViewCutPage::ShowSidePanel(int show, int, int kind) {
  CPageFrameState* frame = GetFrameState();
  if (!frame) return;
  if (kind == 0) kind = pageKind;
  if (show && !(GetPublicData()->chartFlags & SidePanelAllowed)) return;
  frame->ShowSidePanel(show != 0, kind);
}

StockUserInfo* CViewCutPage::StepStockList(StockUserInfo* stock, bool forward) {
  const int count = static_cast<int>(pagingList.size());
  if (count > 0 && pagingIndex != -1) {
    int at = pagingIndex + (forward ? 1 : -1);
    if (at >= count) at = 0;
    if (at < 0) at = count - 1;
    pagingIndex = static_cast<int16_t>(at);
    return pagingList[at];
  }
  return nullptr;
}

int CViewCutPage::ForwardToLinkedPages(int value, int command, int argument) {
  std::vector<int> ids;
  GetLinkedPageIds(ids);
  for (int id : ids)
    if (CViewCutPage* page = FindPageById(id))
      if (CViewCutPage* hosted = page->GetActivePage()) hosted->OnLinkedCommand(value, command, argument);
  return static_cast<int>(ids.size());
}

void CViewCutPage::SetDataByRequest(const StockUserInfo* stock) {
  if (!stock) return;
  DisplayRequest request;
  request.code = stock->codeInfo;
  request.kind = DisplayKind::KLine;
  request.flags = TechAnalysisRequestFlags;
  displayRequest = request;
  ApplyRequest();
}

void CViewCutPage::ShowInstrumentOnEmptyPage(const StockUserInfo* stock) {
  if (!stock || IsDefaultCodeWithoutName(stock) || displayRequest.kind != 0 || IsReportPage()) return;
  SetDataByRequest(stock);
  LayoutPanes(CRect());
  if (CPageFrameState* frame = GetFrameState()) frame->SetCurrentCutPage(this, true);
  AskPaneData();
  FollowInRightPanel();
  UpdateMainTitle();
}

int CViewCutPage::ActivatePage(int panelType, StockUserInfo* stock, int flag, CViewCutPage* page) {
  CPageFrameState* frame = GetFrameState();
  if (frame) frame->SetCurrentCutPage(page, true);
  CViewCutPage* linked = GetLinkedPage();
  if (!linked) return 0;
  const bool trend = IsTrendKind();
  if (!stock) stock = GetCurrentStock();
  if (auto* panel = dynamic_cast<PanelRolePane*>(linked->GetRolePane())) {
    // a new market, or another panel type, changes the panel
    bool change = false;
    const uint16_t type = stock ? static_cast<uint16_t>(stock->codeInfo.type) : 0;
    if (type && (type & 0xF000) != (static_cast<uint16_t>(panel->PanelCodeType()) & 0xF000)) {
      panel->SetPanelCodeType(static_cast<short>(type));
      change = true;
    } else {
      change = panelType != panel->PanelType();
    }
    int result = change && trend ? 1 : 0;
    // the frame's right bar follows (a frame without one ignores it); the
    // panel switches only beside that bar
    if (frame) frame->NotifyRightPanel(panelType, stock);
    if (result && frame && frame->HasRightPanel()) panel->SetPanelType(panelType);
    ShowSidePanel(trend ? 1 : 0, 1, panelType);
    if (flag == 0 && trend && stock && !SameInstrument(panel->PanelStock(), stock)) {
      panel->ShowPanelStock(stock);
      result = 1;
    }
    return result;
  }
  // no manager yet: the linked page becomes the right-hand panel of the
  // instrument
  linked->OnInitialUpdate();
  if (stock) linked->ShowRightManager(stock);
  linked->LayoutPanes(CRect());
  if (linked->activePane) linked->SetRolePane(linked->activePane);
  if (frame) frame->NotifyRightPanel(panelType, stock);
  ShowSidePanel(trend ? 1 : 0, 1, panelType);
  if (auto* panel = dynamic_cast<PanelRolePane*>(linked->GetRolePane())) {
    if (stock && !SameInstrument(panel->PanelStock(), stock)) panel->ShowPanelStock(stock);
    panel->SetPanelType(panelType == 4 || panelType == 5 ? -1 : panelType);
  }
  return 0;
}
