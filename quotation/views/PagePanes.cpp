#include "quotation/views/PagePanes.h"

#include "quotation/chart/ChartBase.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewMenuPage.h"
#include "quotation/views/ViewMulti.h"
#include "quotation/views/ViewReport.h"

namespace {

bool PaneLive(const CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

bool PaneInside(const CWnd* window, const CWnd* frame) {
  for (const CWnd* at = window; at; at = at->GetParent())
    if (at == frame) return true;
  return false;
}

// The frame's page state is the one the table host reads and sets.
CPageTableHost& Host() {
  static CPageTableHost host;
  return host;
}

CQVView* PanesActivePage(CQVChildFrame* frame) { return dynamic_cast<CViewCutPage*>(Host().GetActivePageView(frame)); }

CWnd* CurrentPane(CQVChildFrame* frame) {
  CPageFrameState* state = FindPageFrame(frame);
  CViewCutPage* page = state ? state->currentPage : nullptr;
  return PaneLive(page) && PaneInside(page, frame) ? page : nullptr;
}

std::vector<CQVView*> PanePages(CQVView* view) {
  std::vector<CQVView*> panes;
  auto* page = dynamic_cast<CViewCutPage*>(view);
  CPageFrameState* state = page ? page->GetFrameState() : nullptr;
  if (!state) return panes;
  for (CViewCutPage* pane : state->pages)
    if (PaneLive(pane)) panes.push_back(pane);
  return panes;
}

// 0 (the formulas compiled again, with the formula of the notice) has the
// page's K-line panes bind their formulas anew; it and the pane refresh
// redraw the page; other commands go to its active pane's command
// operation.
LRESULT PaneCommand(CQVView* view, WPARAM id, LPARAM argument) {
  auto* page = dynamic_cast<CViewCutPage*>(view);
  if (!PaneLive(page)) return 0;
  if (id == 0) page->OnFormulasCompiled(argument);
  if (id == 0 || id == qshell::RefreshPanesCommand) {
    page->Redraw(0, 0);
    return 1;
  }
  CQVBase* pane = page->GetActivePane();
  return pane ? pane->OnCommand(static_cast<UINT>(id), page) : 0;
}

void ActivateCurrentPane(CQVChildFrame* frame) {
  CPageFrameState* state = FindPageFrame(frame);
  if (!state) return;
  CWnd* page = CurrentPane(frame);
  if (!page) page = Host().GetActivePageView(frame);
  if (!PaneLive(page)) return;
  state->currentPage = nullptr;
  Host().SetActivePane(frame, page);
}

bool PageAction(CQVView* view, const char* name, int value) {
  auto* page = dynamic_cast<CViewCutPage*>(view);
  if (!PaneLive(page) || !name) return false;
  const CString action = name;
  if (action == "GoBack") {
    // a menu page goes back one level of its menu
    if (auto* menu = menupage::MenuPageOf(page)) menu->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    else page->GoBack();
    return true;
  }
  if (action == "Export") {
    page->ExportData();
    return true;
  }
  if (action == "IsMultiChartPage" || action == "MultiChartExRights") {
    // the combination page of the page (itself or the one holding its cell)
    auto* multi = dynamic_cast<CViewMulti*>(page);
    if (multi && multi->HoldingPage()) multi = multi->HoldingPage();
    if (!multi || multi->Cells().empty() || !multi->TestMultiMode(multichart::CellListModes)) return false;
    if (action == "MultiChartExRights") multi->ApplyExRightsToCells(static_cast<UINT>(value));
    return true;
  }
  if (action == "Reload") {
    // the instrument's ex-rights records on or off first, as the command asks
    panedialogs::ApplyExRightsToPage(page, page->GetCurrentStock(), value ? 1 : 0);
    page->RefreshDisplay();
    return true;
  }
  if (action == "ActivatePage") {
    page->ActivatePage(page->pageKind, nullptr, value, page);
    return true;
  }
  if (action == "RedrawCurrentPane") {
    page->Redraw(0, 0);
    return true;
  }
  if (action == "Refresh") {
    // the page command with the page's instrument: its requests (and its
    // linked pages') again
    page->SyncLinkedPages(value, page->GetCurrentStock(), true);
    return true;
  }
  // the analysis unit the page lies in splits, its pages going into the
  // half away from the new one; 29998 gives the unit the whole space of
  // its enclosing pages and back
  if (action == "SplitHorizontal" && value == cutpage::ToggleHalvesCommand) {
    // from the unit, so that a page in one of its tabs toggles it too
    CQVSplitViewBase* unit = page->GetOwnerSplitView();
    if (unit) unit->ToggleOwnerHalves();
    return unit != nullptr;
  }
  if (action == "SplitHorizontal") return page->SplitOwnerColumns(value) != 0;
  if (action == "SplitVertical") return page->SplitOwnerRows(value) != 0;
  // the user block commands of the page's table
  if (action == "RemoveRowStock" || action == "ExportBlock") {
    auto* grid = dynamic_cast<CQVGridTable*>(page->GetTableGrid());
    if (!grid || !::IsWindow(grid->GetSafeHwnd())) return false;
    if (action == "RemoveRowStock") grid->RemoveRowStock(1, nullptr);
    else grid->ExportBlock();
    return true;
  }
  // a command of the unit menu the frame passes on to the unit the user
  // works in: the locks, the link settings, closing its page, a content
  if (action == "UnitCommand") {
    auto* unit = dynamic_cast<CQVSplitViewBase*>(page);
    return unit && unit->OnUnitCommand(static_cast<UINT>(value));
  }
  if (action == "DeletePane") {
    page->Unsplit();
    return true;
  }
  return false;
}

}  // namespace

void InstallPagePanes() {
  qshell::FramePaneServices services;
  services.activePage = &PanesActivePage;
  services.isPageView = [](CQVView* view) { return dynamic_cast<CViewCutPage*>(view) != nullptr; };
  services.panePages = &PanePages;
  services.paneCommand = &PaneCommand;
  services.currentPane = &CurrentPane;
  services.setActivePane = [](CQVChildFrame* frame, CWnd* window) { Host().SetActivePane(frame, window); };
  services.activateCurrentPane = &ActivateCurrentPane;
  services.pageAction = &PageAction;
  services.isSplitView = [](CWnd* window) { return dynamic_cast<CQVSplitViewBase*>(window) != nullptr; };
  // the pages keep no box flag of their own yet: every page's box is on
  services.boxFlag = [](CQVView*) { return 1; };
  // a wizard choice to the page that answers it: a report page takes it
  // as its own (4097), the others by the market of their instrument
  services.forwardChoice = [](CQVView* view, const StockUserInfo* record) {
    auto* page = dynamic_cast<CViewCutPage*>(view);
    if (!page || !page->TakesForwardedKeys()) return -1;
    return page->OnForwardedKey(page->IsReportView() ? viewreport::ReportChoice : viewreport::WizardChoice, record);
  };
  qshell::InstallFramePanes(services);
}

void RemovePagePanes() { qshell::InstallFramePanes(qshell::FramePaneServices()); }
