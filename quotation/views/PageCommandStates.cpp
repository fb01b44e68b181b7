// The cut page's part of the frames' command states.
#include "quotation/views/PageCommandStates.h"

#include <stdio.h>

#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewMenuPage.h"
#include "quotation/views/ViewMulti.h"

namespace qviews {
namespace {

constexpr uint32_t PanModeStyle = 0x8000;

// The frame's active page: its view when that is a cut page; in a page
// document's view the frame's current page, else the page filling it.
CViewCutPage* ActivePage(CQVChildFrame* frame) {
  CView* view = frame ? frame->CMDIChildWnd::GetActiveView() : nullptr;
  if (auto* page = dynamic_cast<CViewCutPage*>(view)) return page;
  auto* holder = dynamic_cast<CPageDocView*>(view);
  // a frame whose active view is not set yet: the page view it holds
  if (!holder) return dynamic_cast<CViewCutPage*>(qshell::FindFramePageView(frame));
  if (CPageFrameState* pages = FindPageFrame(frame))
    if (pages->currentPage && ::IsWindow(pages->currentPage->GetSafeHwnd())) return pages->currentPage;
  return holder->Page();
}

void ReadPageState(CQVChildFrame* frame, qshell::CommandPageState& state) {
  CViewCutPage* page = ActivePage(frame);
  if (!page || !::IsWindow(page->GetSafeHwnd())) return;
  state.present = true;
  // the kind of what the page shows: the base kind of its display request
  // (the chart page, opened from no page file, keeps no kind of its own);
  // a page whose request is no chart keeps the kind of its page file
  const DisplayRequest* shown = page->GetDisplayRequest();
  const int shownBase = shown ? page->GetPageTypeOf(shown) : 0;
  state.pageKind = shownBase != 0 ? shownBase : page->pageKind;
  state.shownKind = page->pageType;
  if (auto* menu = menupage::MenuPageOf(page)) {
    state.menuPage = true;
    state.menuPageCanReturn = menu->CanReturn();
  }
  if (const DisplayRequest* request = page->GetDisplayRequest()) {
    state.hasStoredRequest = true;
    state.currentKind = state.storedKind = request->kind;
    state.currentCodeType = state.storedCodeType = static_cast<uint16_t>(request->code.type);
  }
  // a report page's current kind is that of the table its window shows
  if (page->IsReportPage() && page->m_pTableWnd)
    if (const DisplayRequest* shown = page->m_pTableWnd->GetCurrentRequest()) state.currentKind = shown->kind;
  if (const StockUserInfo* stock = page->GetCurrentStock()) {
    state.hasCurrentInstrument = true;
    const uint16_t type = static_cast<uint16_t>(stock->codeInfo.type);
    state.currentCodeType = type;
    state.currentIsIndex = (type & 0xF000) == 0x1000 && (type & 0x0F) == 0;
  }
  state.panMode = page->ActivePaneHasStyle(PanModeStyle);
  if (CQVBase* pane = page->GetActivePane()) {
    state.hasActivePane = true;
    state.paneStyle = pane->GetStyle();
  }
  state.period = page->GetPeriod();
  state.autoPaging = page->IsAutoRefresh();  // the timer 29804 runs
  // the display mode of the page's table: its auto-scroll mode
  state.tableMode = TableAutoScrollMode(page->GetTableGrid());
  state.largeTextTable = TableHasLargeText(page->GetTableGrid());
  if (const DisplayRequest* request = page->GetDisplayRequest()) state.requestFlags = request->flags;
}

}  // namespace

void InstallPageCommandStates() {
  qshell::SetPageStateReader(&ReadPageState);
  qshell::SetIndicatorChartMenuFiller([](CQVChildFrame* frame, CMenu* menu) {
    CViewCutPage* page = ActivePage(frame);
    if (!page || !::IsWindow(page->GetSafeHwnd())) return false;
    page->FillIndicatorChartMenu(menu);
    return true;
  });
  qshell::MarketPageServices services;
  // the tool dialogs may have installed their runner first
  services.runToolDialog = qshell::GetMarketPageServices().runToolDialog;
  services.hasPage = [](CQVChildFrame* frame) {
    CViewCutPage* page = ActivePage(frame);
    return page && ::IsWindow(page->GetSafeHwnd());
  };
  services.marketCommand = [](CQVChildFrame* frame, UINT id) {
    CViewCutPage* page = ActivePage(frame);
    return page ? page->OnMarketCommand(id) : 0;
  };
  services.currentStock = [](CQVChildFrame* frame) -> const StockUserInfo* {
    CViewCutPage* page = ActivePage(frame);
    return page ? page->GetCurrentStock() : nullptr;
  };
  // the index displays of the page menus: the page in front shows them or
  // hands them to the technical-analysis page (a menu page opens that
  // page for them)
  services.indexDisplay = [](CQVChildFrame* frame, UINT id) {
    CViewCutPage* page = ActivePage(frame);
    if (auto* menu = menupage::MenuPageOf(page)) menu->OpenCommandPage(id);
    else if (page) page->OnIndexDisplay(id);
  };
  services.showFinanceGraph = [](CQVChildFrame* frame) {
    if (CViewCutPage* page = ActivePage(frame)) page->ShowFinanceGraph();
  };
  // "272;74", the comprehensive ranking (27331): the multi-chart page
  // becomes the board of the market of the page in front (0x1101 without
  // an instrument)
  services.runItemCommand = [](CQVChildFrame* frame, const CString& item) {
    int kind = 0, flags = 0;
    if (sscanf(item, "%d;%d", &kind, &flags) < 1 || kind != 272 || (flags & 0xFF) != 74) return;
    CViewCutPage* from = ActivePage(frame);
    const StockUserInfo* stock = from ? from->GetCurrentStock() : nullptr;
    const short type = stock ? static_cast<short>(stock->codeInfo.type & 0xFFF0) : static_cast<short>(0x1101);
    const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
    CQVChildFrame* board =
        documents.openSystemPage ? documents.openSystemPage(cutpage::MultiChartPageId, true, 0) : nullptr;
    CViewCutPage* shown = ActivePage(board);
    CViewCutPage* outer = shown ? shown->GetOuterCutPage() : nullptr;
    auto* page = dynamic_cast<CViewMulti*>(outer ? outer : shown);
    if (page) page->ShowRankingBoard(type);
  };
  services.showRankingGrid = [](CQVChildFrame* frame, const DisplayRequest& request) {
    CViewCutPage* page = ActivePage(frame);
    return page && page->ShowRankingGrid(&request) != 0;
  };
  qshell::SetMarketPageServices(services);
}

}  // namespace qviews
