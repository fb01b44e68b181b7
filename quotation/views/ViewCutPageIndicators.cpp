// The page view's indicator pop-ups (common indicators, moving-average
// groups, indicator-chart sets), their commands and the states of the
// chart commands the page's panes carry out.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "formulary/engine/FormulaMaps.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/BlockImport.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewCutPage.h"

using namespace cutpage;
using tabstrip::IndicatorCode;

namespace {

// The formula name of a moving-average group's command: "MA" for the
// first, "MA1" ... "MA9" for the others.
CString MaGroupFormula(UINT id) {
  CString name("MA");
  if (id > FirstMaGroup) name.AppendFormat("%u", id - FirstMaGroup);
  return name;
}

// The first pop-up whose text is `text`, at any depth.
CMenu* FindPopupByText(CMenu* menu, const char* text) {
  if (!menu || !menu->GetSafeHmenu()) return nullptr;
  const int count = static_cast<int>(menu->GetMenuItemCount());
  for (int at = 0; at < count; ++at) {
    CMenu* popup = menu->GetSubMenu(at);
    if (!popup) continue;
    CString name;
    menu->GetMenuString(static_cast<UINT>(at), name, MF_BYPOSITION);
    if (name == text) return popup;
    if (CMenu* deeper = FindPopupByText(popup, text)) return deeper;
  }
  return nullptr;
}

// The page frame the pop-ups' choices go to, as a dragged formula goes.
CWnd* CommandFrame() { return GetActivePageFrame(); }

}  // namespace

CCutTechAnalysis* CViewCutPage::FirstKLinePane() const {
  if (auto* kline = dynamic_cast<CCutTechAnalysis*>(activePane)) return kline;
  return dynamic_cast<CCutTechAnalysis*>(GetCachedPane(PaneClass::TechAnalysis));
}

void CViewCutPage::OnFormulasCompiled(LPARAM formula) {
  std::vector<CCutTechAnalysis*> panes;
  for (CQVBase* pane : {activePane, static_cast<CQVBase*>(GetCachedPane(PaneClass::TechAnalysis))})
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(pane))
      if (std::find(panes.begin(), panes.end(), kline) == panes.end()) panes.push_back(kline);
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);
  // a pane kept for later is not on the page: it redraws on its own view
  for (CCutTechAnalysis* kline : panes) kline->Refresh(kline == activePane ? this : nullptr, update, formula);
  if (!panes.empty() && getenv("QUOTATION_TRACE")) {
    // each figure of the shown pane with the lines it draws
    std::string figures;
    for (CCutTechAnalysis* kline : panes) {
      if (kline != activePane) continue;
      for (const std::vector<std::string>& region : kline->Regions()) {
        if (!figures.empty()) figures += " | ";
        std::string names;
        for (const std::string& name : region) {
          CTechAnalysisObj* drawn = kline->IndicatorOf(kline->FindFigureByName(name.c_str()));
          std::string lines;
          for (const IndicatorLine& line : drawn ? drawn->Lines() : std::vector<IndicatorLine>())
            lines += (lines.empty() ? "" : "/") + line.name;
          names += (names.empty() ? "" : "+") + name + "[" + lines + "]";
        }
        figures += names;
      }
    }
    printf("Quotation: the page %s heard of the formulas compiled again: %s\n", GetRuntimeClass()->m_lpszClassName,
           platform::GbkToUtf8(figures.c_str()).c_str());
    fflush(stdout);
  }
}

int CViewCutPage::FillIndicatorMenus(CMenu* menu, int) {
  if (!menu || !menu->GetSafeHmenu() || !activePane) return 0;
  if (auto* pane = dynamic_cast<CCutBase*>(activePane)) pane->InitMenu(menu);
  if (CMenu* common = FindPopupByText(menu, "常用指标")) FillCommonIndicatorMenu(common);
  if (CMenu* groups = FindPopupByText(menu, "均线组切换")) FillMaGroupMenu(groups);
  if (CMenu* charts = FindPopupByText(menu, "指标图选择")) FillIndicatorChartMenu(charts);
  return 1;
}

int CViewCutPage::FillMaGroupMenu(CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu()) return 0;
  // the resource's placeholder
  if (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  CPublicData* settings = GetPublicData();
  const CCutTechAnalysis* kline = FirstKLinePane();
  int added = 0;
  for (UINT id = FirstMaGroup; id <= LastMaGroup; ++id) {
    const CString formula = MaGroupFormula(id);
    if (!settings->GetExpression(formula, 1)) continue;
    CString text("均线组");
    if (id > FirstMaGroup) text.AppendFormat("%u", id - FirstMaGroup);
    menu->AppendMenu(MF_STRING, id, text);
    if (kline && kline->IsIndicatorShown(formula)) menu->CheckMenuRadioItem(id, id, id, MF_BYCOMMAND);
    ++added;
  }
  if (!added) menu->AppendMenu(MF_STRING, NoMaGroup, "无均线");
  return added;
}

int CViewCutPage::OnMaGroup(UINT id) {
  if (id < FirstMaGroup || id > LastMaGroupCommand) return 0;
  CExpression* formula = GetPublicData()->GetExpression(MaGroupFormula(id), 1);
  if (!formula) return 0;
  // the page frame's drag, else (a frame that gives it to no pane) the
  // page's own
  CWnd* frame = CommandFrame();
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  if (frame && frame->SendMessage(drag, IndicatorCode, reinterpret_cast<LPARAM>(formula))) return 1;
  return OnCompileDragData(IndicatorCode, reinterpret_cast<LPARAM>(formula)) ? 1 : 0;
}

int CViewCutPage::OnCommonIndicator(UINT id) {
  if (id == CommonIndicatorSettings) {
    qshell::ShowSystemSettings(AfxGetMainWnd(), CommonIndicatorPage);
    return 1;
  }
  if (id <= CommonIndicatorSettings || id > LastCommonIndicatorItem || !activePane) return 0;
  activePane->OnCommand(id, this);
  TraceKLineCommand(id);
  return 1;
}

int CViewCutPage::OnIndicatorChart(UINT id) {
  if (id < FirstIndicatorChartItem || id > LastIndicatorChartItem) return 0;
  // the place among the non-empty names, as the pop-up numbers its items
  CStringArray names;
  GetFavoriteNames(names);
  int place = static_cast<int>(id - FirstIndicatorChartItem);
  CString chosen;
  for (INT_PTR at = 0; at < names.GetSize(); ++at) {
    if (names[at].IsEmpty()) continue;
    if (place-- == 0) {
      chosen = names[at];
      break;
    }
  }
  if (chosen.IsEmpty()) return 0;
  // the page frame's favourite drop, else the page's own groups
  CWnd* frame = CommandFrame();
  CompileDragData record;
  record.SetName(chosen);
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  if (frame && frame->SendMessage(drag, qshell::DragAction::Favourites, reinterpret_cast<LPARAM>(&record))) return 1;
  FormulaGroupList groups;
  if (ReadFavoriteList(chosen, groups) < 0) return 0;
  return OnCompileDragData(tabstrip::GroupsCode, reinterpret_cast<LPARAM>(&groups)) ? 1 : 0;
}

int CViewCutPage::OnChartCommand(UINT id) {
  if (!activePane) return 0;
  activePane->OnCommand(id, this);
  TraceKLineCommand(id);
  return 1;
}

CWnd* CViewCutPage::OpenIndexDisplayPage() { return OpenSystemPageById(pages::TechnicalAnalysisPageId); }

int CViewCutPage::OnIndexDisplay(UINT id) {
  // a command handed on reaches a page of the opened frame, which shows it
  // itself even when that frame is not the active one yet
  static bool handingOn = false;
  if (!handingOn && (!IsPartView() || IsReportPage() || GetPublicData()->IsPageStyle(IndexPageStyle))) {
    // the frame in front before the opening: the technical-analysis page
    // opened in another frame comes to the front and shows the display
    // (its page, not this one now behind it, has the index panes)
    CWnd* before = GetActivePageFrame();
    CWnd* opened = OpenIndexDisplayPage();
    if (opened && ::IsWindow(opened->GetSafeHwnd()) && opened != before && opened != FindPageFrameWindow(this)) {
      handingOn = true;
      opened->SendMessage(WM_COMMAND, id, 0);
      handingOn = false;
      return 1;
    }
  }
  if (id < FirstIndexDisplay || id > LastIndexDisplay) return 0;
  const int32_t kind = FirstIndexDisplayKind + static_cast<int32_t>(id - FirstIndexDisplay);
  if (IsRightHandView() && !m_pLinkPage) return 0;
  displayRequest.kind = kind;
  if (StockUserInfo* index = GetMajorIndexStock(kind)) displayRequest.code = index->codeInfo;
  if (IsRightHandView()) {
    // the right-hand column follows the index through its linked page's
    // frame panel
    if (CPageFrameState* frame = GetFrameState())
      if (StockUserInfo* index = GetMajorIndexStock(kind)) frame->NotifyRightPanel(pageKind, index);
    Redraw(0, 0);
    return 1;
  }
  // a page that has shown nothing yet (the technical-analysis page opened
  // for the command) finds its frame first, as a request applied does;
  // without it the view services make no panes
  if (!frame) frame = dynamic_cast<CQVBaseMainFrame*>(GetParentFrame());
  DisplayRequest request = displayRequest;
  ShowRequest(&request, true, true, 0, false);
  // the pane made for the display takes the page's area at once: laid out
  // only by the page's next size change it would draw its figures, and
  // their titles, one over the other in an empty rectangle
  LayoutPanes(CRect());
  if (::IsWindow(GetSafeHwnd())) Invalidate(FALSE);
  // the pane shown asks the server for the index's data
  AskPaneData();
  // the frame's caption and its page tab name the index the page in front
  // of the frame shows
  if (CPageFrameState* state = GetFrameState(); state && (!state->currentPage || state->currentPage == this))
    UpdateMainTitle();
  if (getenv("QUOTATION_TRACE")) {
    // with the place its pane took
    RECT placed{};
    if (activePane) activePane->GetObjectRect(placed);
    printf("Quotation: the page %s shows index display %d of %s, its pane %ldx%ld\n",
           GetRuntimeClass()->m_lpszClassName, static_cast<int>(displayRequest.kind),
           static_cast<const char*>(displayRequest.code.GetCode()), static_cast<long>(placed.right - placed.left),
           static_cast<long>(placed.bottom - placed.top));
    fflush(stdout);
  }
  return 1;
}

CViewCutPage* CViewCutPage::SidePanelPartner() {
  CViewCutPage* partner = m_pLinkPage;
  if (!partner && IsRightHandView()) partner = this;
  if (!partner)
    if (CPageFrameState* frame = GetFrameState()) partner = frame->RightPanelPage();
  if (partner == this || !partner || !::IsWindow(partner->GetSafeHwnd())) return nullptr;
  return partner;
}

int CViewCutPage::OnSidePanel(UINT id) {
  CViewCutPage* partner = SidePanelPartner();
  if (!partner) return 0;
  if (id != CostDistributionTab) {
    partner->SendMessage(WM_COMMAND, id, 0);
    return 1;
  }
  CPublicData* settings = GetPublicData();
  const bool hidden = (settings->chartFlags & HidesCostDistribution) != 0;
  if (!hidden && partner->AcceptsSidePanelCommand(id) >= 0) {
    partner->SendMessage(WM_COMMAND, id, 0);
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(GetKLinePane(PageType::KLine))) kline->UpdateDataWindow(-1);
  }
  settings->chartFlags |= CostDistributionChosen;
  if (hidden) Redraw(0, 0);
  return 1;
}

bool CViewCutPage::SidePanelState(UINT id, bool& enabled, bool& checked) {
  if (m_dwViewStyle & 0x2) return false;
  // the right-hand view answers for itself, a page for the panel it serves
  const CViewCutPage* panel = IsRightHandView() ? this : SidePanelPartner();
  if (!panel || !panel->IsRightHandView()) return false;
  enabled = panel->HasSidePanelTab(id);
  checked = panel->ShownSidePanelTab() == static_cast<int>(id);
  return true;
}

void CViewCutPage::TraceKLineCommand(UINT id) const {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(activePane);
  if (!kline || !getenv("QUOTATION_TRACE")) return;
  // the regions' figures, hidden ones in brackets
  CString regions;
  for (const std::vector<std::string>& region : kline->Regions()) {
    if (!regions.IsEmpty()) regions += " | ";
    for (size_t at = 0; at < region.size(); ++at) regions += (at ? "," : "") + CString(region[at].c_str());
  }
  int hidden = 0;
  for (CDrawTechKLine* figure : kline->Figures()) hidden += figure->IsVisible() ? 0 : 1;
  printf("Quotation: the K-line pane took command %u: %s, %d hidden\n", id,
         platform::GbkToUtf8(static_cast<const char*>(regions)).c_str(), hidden);
  fflush(stdout);
}

CViewCutPage::ChartCommandState CViewCutPage::GetChartCommandState(UINT id) const {
  ChartCommandState state;
  if (!activePane) return state;
  auto* kline = dynamic_cast<CCutTechAnalysis*>(activePane);
  using namespace KLineCommand;
  if (kline && ((id >= Candles && id <= HideBars) || id == FlipAxis)) {
    // the main figure's own answer: its bar style, its hiding, its flip
    CDrawTechKLine* main = kline->FindFigure(KLineFigureId::KLine);
    auto* bars = main ? dynamic_cast<CTechAnalysisKLine*>(main->GetIndicator()) : nullptr;
    state.setsCheck = true;
    if (id == HideBars) state.checked = main && !main->IsVisible();
    else if (id == FlipAxis) state.checked = main && main->IsFlipped();
    else if (id != ModifyData) state.checked = bars && bars->GetBarStyle() == static_cast<int>(id);
    else state.setsCheck = false;
  }
  switch (id) {
    case RangeStatistics:
      state.setsEnable = true;
      state.enabled = pageKind >= 3 && pageKind <= 7;
      break;
    case KLineChartMode::Plain:
    case KLineChartMode::MergedTrend:
      state.setsCheck = true;
      state.checked = kline && kline->ChartMode() == static_cast<int>(id);
      break;
    case PointFigure:
      state.setsEnable = true;
      state.enabled = kline && kline->ChartMode() == KLineChartMode::MergedTrend;
      break;
    case ToggleIndicators:
      state.setsEnable = true;
      state.enabled = kline && kline->RegionHasIndicatorFlag(1, -100);
      if (state.enabled) state.text = kline->RegionHasIndicatorFlag(1, -100, true) ? "隐藏指标" : "显示指标";
      break;
    case DeleteSignals:
      state.setsEnable = true;
      state.enabled = kline && kline->RegionHasIndicatorFlag(12, -100);
      break;
    default:
      break;
  }
  return state;
}

void CViewCutPage::ApplyChartCommandStates(CMenu* menu) const {
  if (!menu || !menu->GetSafeHmenu()) return;
  const int count = static_cast<int>(menu->GetMenuItemCount());
  for (int at = 0; at < count; ++at) {
    if (CMenu* popup = menu->GetSubMenu(at)) {
      ApplyChartCommandStates(popup);
      continue;
    }
    const UINT id = menu->GetMenuItemID(at);
    if (id < FirstChartCommand || id > LastChartCommand) continue;
    const ChartCommandState state = GetChartCommandState(id);
    if (!state.text.IsEmpty()) {
      const UINT kept = menu->GetMenuState(static_cast<UINT>(at), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED);
      menu->ModifyMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | kept, id, state.text);
    }
    if (state.setsCheck)
      menu->CheckMenuItem(static_cast<UINT>(at), MF_BYPOSITION | (state.checked ? MF_CHECKED : MF_UNCHECKED));
    if (state.setsEnable)
      menu->EnableMenuItem(static_cast<UINT>(at), MF_BYPOSITION | (state.enabled ? MF_ENABLED : MF_GRAYED));
  }
}
