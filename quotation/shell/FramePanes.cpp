// A page frame's pages: the active quote view and page view, the pane
// pages a pane command reaches, the right-hand page view, and the quote
// requests collected from them.
#include "quotation/shell/FramePanes.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/grid/UserBlocks.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/MenuFillers.h"
#include "quotation/shell/StyleTemplates.h"
#include "quotation/grid/TableHost.h"

namespace qshell {

namespace {
FramePaneServices& Services() {
  // Constructed at the first call, so code that installs services during static initialisation
  // finds it ready.
  static FramePaneServices services;
  return services;
}

// Tells whether the window still exists, not whether the C++ object does: the pointer must be null
// or refer to an existing object.
bool Live(const CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

CString SelfBlockName() {
  const CString name = GetPublicData()->GetSelfBlockName();
  // The fallback lives here so that testing, adding and removing all work on the same block.
  return name.IsEmpty() ? CString("自选板块") : name;
}

// Type and code alone identify a contract; two objects that differ in other fields still match.
// Both pointers must be non-null.
bool SameContract(const StockUserInfo* a, const StockUserInfo* b) {
  return a->codeInfo.type == b->codeInfo.type &&
         FixedText(a->codeInfo.code, sizeof a->codeInfo.code) == FixedText(b->codeInfo.code, sizeof b->codeInfo.code);
}
}  // namespace

void InstallFramePanes(FramePaneServices services) { Services() = std::move(services); }

int IsAlarmOn(CWnd* alarmList) {
  if (!Live(alarmList)) return 0;
  // The list is asked by message, and only an answer of exactly 1 counts as on.
  return alarmList->SendMessage(RegisteredMessage(MessageId::CompileData), 5, 0) == 1 ? 1 : 0;
}

void FocusWithMainWindow(CWnd* window) {
  HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
  // Climbs to the outermost parent, which takes the focus first; if `window` no longer exists, the
  // focus simply stays there.
  for (HWND up = main ? ::GetParent(main) : nullptr; up; up = ::GetParent(up)) main = up;
  if (main) ::SetFocus(main);
  if (Live(window)) window->SetFocus();
}

const FramePaneServices& InstalledFramePanes() { return Services(); }

int IsPaneBoxEnabled(CQVView* page) {
  // Without a page or an installed service the box counts as enabled.
  if (!page || !Services().boxFlag) return 1;
  return Services().boxFlag(page);
}

namespace {
// The side a dock flag word names; 0 for none.
DWORD DockSide(DWORD flags, bool topByDefault) {
  // The order settles words with several bits: left and top together give left.
  for (DWORD side : {BarLeft, BarRight, BarBottom, BarTop})
    if (flags & side) return side;
  return topByDefault ? BarTop : 0;
}

void TakeSide(CRect& area, DWORD side, const CRect& bar) {
  if (side == BarLeft) area.left += bar.Width();
  else if (side == BarRight) area.right -= bar.Width();
  else if (side == BarBottom) area.bottom -= bar.Height();
  else if (side == BarTop) area.top += bar.Height();
}
}  // namespace

// Example: window (0,0)-(1000,700), frame 8 by 8, a top bar 40 high and a status bar 20 high give
// left 8, right 992, top 40 and bottom 700 - (20 + 12) = 668. The frame height counts only
// together with the status bar.
CRect FloatingWorkArea(const CRect& mainWindow, int frameWidth, int frameHeight, const DockedBarPlace* first,
                       const DockedBarPlace* second, const CRect* statusBar) {
  CRect area = mainWindow;
  area.left += frameWidth;
  area.right -= frameWidth;
  // A first bar without a side bit is taken as docked at the top, whereas a second one without a
  // side takes no space.
  const DWORD firstSide = first ? DockSide(first->dockFlags, true) : 0;
  if (first) TakeSide(area, firstSide, first->rect);
  if (second) {
    const DWORD side = DockSide(second->dockFlags, false);
    // Bars on the same side are counted once, by the first one's size: top bars of 40 and 30 take
    // 40.
    if (side && side != firstSide) TakeSide(area, side, second->rect);
  }
  if (statusBar) area.bottom -= statusBar->Height() + frameHeight * 3 / 2;
  return area;
}

BOOL GetFloatingWorkArea(CRect& rect) {
  CWnd* main = AfxGetMainWnd();
  // On FALSE `rect` is left unchanged.
  if (!Live(main)) return FALSE;
  CRect window;
  main->GetWindowRect(&window);
  auto place = [](CDlgToolBarBase* bar, DockedBarPlace& out) {
    // A hidden bar takes no space, so it is reported as absent and reaches FloatingWorkArea as a
    // null pointer.
    if (!bar || !Live(bar) || !bar->IsWindowVisible()) return false;
    bar->GetWindowRect(&out.rect);
    out.dockFlags = bar->m_nBarFlags & BarSides;
    return true;
  };
  DockedBarPlace first, second, status;
  const bool hasFirst = place(FindDockBar(main, BarKindMain), first);
  const bool hasSecond = place(FindDockBar(main, BarKindPage), second);
  const bool hasStatus = place(FindDockBar(main, BarKindStatus), status);
  rect =
      FloatingWorkArea(window, ::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME),
                       hasFirst ? &first : nullptr, hasSecond ? &second : nullptr, hasStatus ? &status.rect : nullptr);
  return TRUE;
}

bool IsShownInFrame(const CWnd* page) {
  if (!page || !::IsWindow(page->GetSafeHwnd())) return false;
  // Climbs from the page until a frame or a window that is not a child ends the walk. That last
  // window's own visibility is not tested, so a page in a hidden frame still counts as shown,
  // while a hidden child window in between, such as an unchosen tab's, makes it not shown.
  for (HWND window = page->GetSafeHwnd(); window; window = ::GetParent(window)) {
    const LONG style = ::GetWindowLong(window, GWL_STYLE);
    // The permanent lookup finds existing MFC objects without creating temporary wrappers for
    // plain windows.
    if (!(style & WS_CHILD) || dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window))) return true;
    if (!(style & WS_VISIBLE)) return false;
  }
  return true;
}

}  // namespace qshell

using namespace qshell;

CQVView* CQVChildFrame::GetActiveQuoteView() {
  const FramePaneServices& panes = Services();
  // Candidates are tried from the most specific to the most general: the installed service's page,
  // the MDI child's active view, the main view, then the base frame's active view. One whose
  // window is gone falls through to the next.
  if (panes.activePage)
    if (CQVView* page = panes.activePage(this); Live(page)) return page;
  if (auto* view = dynamic_cast<CQVView*>(CMDIChildWnd::GetActiveView()); Live(view)) return view;
  if (auto* view = dynamic_cast<CQVView*>(m_pMainView); Live(view)) return view;
  if (CQVView* view = CQVBaseMainFrame::GetActiveView(); Live(view)) return view;
  return nullptr;
}

CQVView* CQVChildFrame::GetActiveCutPage() {
  CQVView* view = GetActiveQuoteView();
  const FramePaneServices& panes = Services();
  // Null when the active view is an ordinary quote view, so callers that need a page must use this
  // and not GetActiveQuoteView.
  return view && panes.isPageView && panes.isPageView(view) ? view : nullptr;
}

CWnd* CQVChildFrame::GetCurrentPane() {
  const FramePaneServices& panes = Services();
  CWnd* pane = panes.currentPane ? panes.currentPane(this) : nullptr;
  return Live(pane) ? pane : nullptr;
}

void CQVChildFrame::SetActivePane(CWnd* window) {
  if (Services().setActivePane && Live(window)) Services().setActivePane(this, window);
}

int CQVChildFrame::OnPageShown(CWnd* window, int value) {
  ActivatePageView(window, value);
  return 0;
}

void CQVChildFrame::ActivatePageView(CWnd* window, int flag) {
  // Only a null window falls back to the active view; a window that is not a quote view ends in
  // doing nothing.
  auto* view = window ? dynamic_cast<CQVView*>(window) : GetActiveQuoteView();
  const FramePaneServices& panes = Services();
  if (!Live(view) || !panes.isPageView || !panes.isPageView(view) || !panes.pageAction) return;
  panes.pageAction(view, "ActivatePage", flag);
}

void CQVChildFrame::ActivateCurrentPane() {
  if (Services().activateCurrentPane) Services().activateCurrentPane(this);
}

CQVView* CQVChildFrame::GetRightPanelView() {
  // The docked right bar is preferred; the second column of the panel splitter is the fallback
  // when the bar or its view is missing.
  if (CDlgToolBarBase* bar = FindDockBar(this, BarKindRight))
    if (auto* view = dynamic_cast<CQVView*>(bar->GetDlgItem(RightViewId)); Live(view)) return view;
  if (m_pPanelSplitter && Live(m_pPanelSplitter))
    if (auto* view = dynamic_cast<CQVView*>(m_pPanelSplitter->GetPane(0, 1)); Live(view)) return view;
  return nullptr;
}

std::vector<CQVView*> CQVChildFrame::PanePages(CQVView* page) {
  std::vector<CQVView*> pages;
  if (!Live(page) || !Services().panePages) return pages;
  // The result is a separate list without null or destroyed panes. Whether it includes `page`
  // itself is up to the service, so SendToPanes skips that entry and KLinePageInFront adds the
  // page on its own.
  for (CQVView* pane : Services().panePages(page))
    if (Live(pane)) pages.push_back(pane);
  return pages;
}

LRESULT CQVChildFrame::PaneCommand(CQVView* page, WPARAM id, LPARAM argument) {
  if (!Live(page) || !Services().paneCommand) return 0;
  return Services().paneCommand(page, id, argument);
}

LRESULT CQVChildFrame::SendToPanes(WPARAM wParam, LPARAM lParam) {
  CQVView* page = GetActiveCutPage();
  if (!page) return 0;
  // The active page gets the command last, after its other panes, and exactly once even when it is
  // in the list.
  for (CQVView* pane : PanePages(page))
    if (pane != page) PaneCommand(pane, wParam, lParam);
  // a pane may have closed the page
  if (Live(page)) PaneCommand(page, wParam, lParam);
  return 0;
}

void CQVChildFrame::RedrawAllPanes() {
  if (CQVView* page = GetActiveCutPage())
    for (CQVView* pane : PanePages(page)) PaneCommand(pane, 0, 0);
  // Marks the frame and its children for painting; the drawing comes later with their paint
  // messages.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CQVChildFrame::RefreshPanePages() {
  if (CQVView* right = GetRightPanelView()) PaneCommand(right, RefreshPanesCommand, 0);
  if (CQVView* page = GetActiveCutPage()) PaneCommand(page, RefreshPanesCommand, 0);
  return 0;
}

// Fills up to two independent results: packets with their lengths, and the instruments shown.
// Packets put into `requests` pass to the caller, who frees them with delete[]. The return value
// is the size of `stocks`, counting entries it already held, or 0 without that list.
int CQVChildFrame::CollectPageRequests(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) {
  // the split page asks the right-hand view and then each of its pages; so
  // does a page the user composed of analysis units (a frame of its page
  // file), whose split root asks nothing of its own; any other page its
  // active view
  std::vector<CQVView*> asked;
  CQVView* active = GetActiveCutPage();
  const std::vector<CQVView*> pages = active ? PanePages(active) : std::vector<CQVView*>();
  const FramePaneServices& panes = Services();
  // A single pane is never treated as units, even if it is a split view; at least two are needed
  // and all of them must be split views.
  const bool units = pages.size() > 1 && panes.isSplitView &&
                     std::all_of(pages.begin(), pages.end(), [&](CQVView* page) { return panes.isSplitView(page); });
  const bool split = m_nPageId == SplitPageId || units;
  if (split) {
    if (CQVView* right = GetRightPanelView()) asked.push_back(right);
    asked.insert(asked.end(), pages.begin(), pages.end());
  } else if (CQVView* view = GetActiveQuoteView()) {
    asked.push_back(view);
  }
  for (CQVView* view : asked) {
    // Packets are built only for lists that take them: a pane that builds
    // one takes the asker's serial as its own, so a packet built only to be
    // dropped would make it refuse the answers to its own requests. Of a
    // split page's views those the frame does not show (a tab not chosen,
    // a unit another one's zoom hides) are not asked; their instruments
    // stay subscribed.
    if (requests && lengths && (!split || IsShownInFrame(view))) {
      int16_t length = 0;
      uint8_t* packet = view->MakeAskData(serial, &length);
      if (packet && length > 0) {
        requests->push_back(packet);
        lengths->push_back(length);
      } else {
        // A packet with no length is not handed on, so it is freed here; a null one is harmless to
        // delete.
        delete[] packet;
      }
    }
    // Reached for views not shown as well, which is how their instruments stay in the list.
    if (!stocks) continue;
    std::vector<StockUserInfo*> shown;
    view->AppendCurrentStock(&shown);
    for (StockUserInfo* stock : shown)
      if (stock && std::find(stocks->begin(), stocks->end(), stock) == stocks->end()) stocks->push_back(stock);
  }
  return stocks ? static_cast<int>(stocks->size()) : 0;
}

void CQVChildFrame::RefreshPageData() {
  // Cleared before the early return, so a refresh done by the current pane leaves the count at 0.
  m_nLastRefreshRequests = 0;  // (the current pane's refresh sends its own)
  // On the split page the current pane may do the whole refresh. If there is no such pane or its
  // action returns 0, the frame goes on to collect and send the requests itself.
  if (m_nPageId == SplitPageId)
    if (auto* pane = dynamic_cast<CQVView*>(GetCurrentPane()))
      if (Services().pageAction && Services().pageAction(pane, "Refresh", RefreshPageCommand)) return;
  // A new serial is taken first because the packets are built with it and then posted under it.
  const int serial = AdvanceRequestSerial(1);
  StockList stocks;
  RequestList requests;
  LengthList lengths;
  MakeViewRequests(&stocks, serial, &requests, &lengths);
  m_nLastRefreshRequests = static_cast<int>(requests.size());
  if (!requests.empty()) PostRequestPackets(serial, requests, lengths, stocks, RefreshSendFlags);
  // The arrays are still owned here after posting, so they are freed only now.
  for (uint8_t* left : requests) delete[] left;
}

void CQVChildFrame::RememberKindCommand(uint16_t marketClass, int commandId) {
  RememberLastKindCommand(marketClass, commandId);
}

int CQVChildFrame::LastKindIndex(uint16_t marketType) { return LastKindIndexOf(marketType); }

void CQVChildFrame::ForwardToPane(UINT id) {
  if (CQVView* page = GetActiveCutPage()) PaneCommand(page, id, 0);
}

CQVView* CQVChildFrame::ChartStepPage() {
  CQVView* page = GetActiveQuoteView();
  StockUserInfo* stock = page ? page->GetCurrentStock() : nullptr;
  // No stepping for code 000001 or for an instrument whose name is blank after trimming.
  if (!stock || stock->GetCode() == "000001" || stock->GetName().Trim().IsEmpty()) return nullptr;
  // a chart: the page type of what the page shows is 4 or 5 (a K-line
  // display gives 4); the view mode tells only ordinary from history
  if (!page->IsPageType(4) && !page->IsPageType(5)) return nullptr;
  // The step needs an active pane inside the page; without one the page counts as no chart and
  // StepChart does nothing.
  return page->GetActivePane() ? page : nullptr;
}

void CQVChildFrame::StepChart(int step) {
  // the view's chart step message (WM_USER + 101)
  if (CQVView* page = ChartStepPage()) page->SendMessage(WM_USER + 101, 0x4000000, step);
}

void CQVChildFrame::ChooseColourScheme(int number) {
  const std::vector<CString> names = ColourSchemeNames();
  if (number < 0 || number >= static_cast<int>(names.size())) return;
  CString current, font, keys;
  GetPublicData()->GetStyleTemplates(current, font, keys);
  const CString& chosen = names[static_cast<size_t>(number)];
  // Choosing the scheme already in use stops here, which spares the user the hiding and showing of
  // the main window below.
  if (chosen.CompareNoCase(current) == 0) return;
  // The focus window is noted before the change and gets the focus back only if it still exists
  // afterwards.
  HWND focus = ::GetFocus();
  ApplyStyleTemplates(chosen, nullptr, ColourTemplates);
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  if (CWnd* main = AfxGetMainWnd()) {
    // Hiding and showing the main window makes it draw again as a whole in the new colours.
    main->ShowWindow(SW_HIDE);
    ::Sleep(10);
    main->ShowWindow(SW_SHOW);
  }
}

void CQVChildFrame::ChooseFontScheme(int number) {
  const std::vector<CString> names = FontSchemeNames();
  if (number < 0 || number >= static_cast<int>(names.size())) return;
  CString colour, current, keys;
  GetPublicData()->GetStyleTemplates(colour, current, keys);
  const CString& chosen = names[static_cast<size_t>(number)];
  if (chosen.CompareNoCase(current) == 0) return;
  CPublicData* data = GetPublicData();
  // The zoom goes back to 1 and is saved before the fonts are applied, so a zoom set under the old
  // scheme does not carry over to the new one.
  data->fontZoom = 1.0f;
  data->SaveFontZoom();
  HWND focus = ::GetFocus();
  ApplyStyleTemplates(nullptr, chosen, ColourTemplates | FontTemplates);
  RedrawAllPanes();
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

void CQVChildFrame::PageAction(const char* name, int value) {
  // The frame handles this action itself, before looking for a page, so it also works when no page
  // is active.
  if (name && strcmp(name, "UserBlock") == 0) return ShowUserBlock(value);
  CQVView* page = GetActiveCutPage();
  if (page && name && Services().pageAction) Services().pageAction(page, name, value);
}

StockUserInfo* CQVChildFrame::CurrentContract() {
  CQVView* page = GetActiveCutPage();
  return page ? page->GetCurrentStock() : nullptr;
}

bool CQVChildFrame::InSelfBlock(const StockUserInfo* stock) {
  // No list is passed, only the contract to look for; a result of 1 means it was found.
  return stock && GetPublicData()->LoadBlockStocks(nullptr, SelfBlockName(), true, &stock->codeInfo, nullptr) == 1;
}

void CQVChildFrame::AddToSelfBlock(const StockUserInfo* stock) {
  if (!stock) return;
  // appended as a list of one: the favourites' file is made when the user
  // never had one (appending a single instrument leaves a missing file alone)
  const std::vector<const StockUserInfo*> one = {stock};
  // Nothing here tests whether the block already holds the instrument; InSelfBlock gives that
  // answer.
  GetPublicData()->ModifyBlockFile(SelfBlockName(), 1, &one, nullptr, false);
}

// Removal rewrites the block: from A, B, C without B it reads all three, keeps A and C, empties
// the block and appends those two. The reading must come before the emptying, or the others would
// be lost.
void CQVChildFrame::RemoveFromSelfBlock(const StockUserInfo* stock) {
  if (!stock) return;
  const CString name = SelfBlockName();
  std::vector<StockUserInfo*> held;
  GetPublicData()->LoadBlockStocks(&held, name, false, nullptr, nullptr);
  std::vector<const StockUserInfo*> kept;
  for (StockUserInfo* other : held)
    if (other && !SameContract(other, stock)) kept.push_back(other);
  // the block made anew and empty, then given the others
  GetPublicData()->ModifyBlockFile(name, 2, nullptr, nullptr, false);
  // Skipped when the last instrument was removed; the block then stays empty.
  if (!kept.empty()) GetPublicData()->ModifyBlockFile(name, 1, &kept, nullptr, false);
}

// The leading :: calls the global function; without it this method would call itself.
void CQVChildFrame::RebuildUserBlockMap() { ::RebuildUserBlockMap(); }

CQVView* CQVChildFrame::GetLeftPanelView() {
  // With a splitter only its first column counts: if that is no live quote view the result is
  // null, without falling back to the base frame's view.
  if (m_pPanelSplitter && Live(m_pPanelSplitter)) {
    auto* view = dynamic_cast<CQVView*>(m_pPanelSplitter->GetPane(0, 0));
    return Live(view) ? view : nullptr;
  }
  CQVView* view = CQVBaseMainFrame::GetActiveView();
  return Live(view) ? view : nullptr;
}

CWnd* CQVChildFrame::GetActiveSplitView() {
  if (!Services().isSplitView) return nullptr;
  // from the page the user works in: the current pane, else the active
  // page, else the frame's active view (the document view holding them
  // lies above every unit)
  CWnd* starts[] = {Services().currentPane ? Services().currentPane(this) : nullptr,
                    Services().activePage ? Services().activePage(this) : nullptr, CMDIChildWnd::GetActiveView()};
  for (CWnd* start : starts) {
    if (!Live(start)) continue;
    // The start itself is tested first, then its parents. The climb ends at this frame or at a
    // splitter, so a split view beyond a splitter is not taken; the next start is then tried.
    for (CWnd* at = start; at && at != this; at = at->GetParent()) {
      if (Services().isSplitView(at)) return at;
      if (dynamic_cast<CSplitterWnd*>(at)) break;
    }
  }
  return nullptr;
}

bool CQVChildFrame::PassToSplitView(UINT id) {
  auto* unit = dynamic_cast<CQVView*>(GetActiveSplitView());
  // False when there is no unit or its action returns 0, so the caller can tell that the command
  // was not taken.
  return unit && Services().pageAction && Services().pageAction(unit, "UnitCommand", static_cast<int>(id));
}

namespace {
// A view that passes the command back to its frame ends the round here.
bool g_printing = false;
// SendMessage returns only after the view has handled the command, so the flag covers the whole
// round: if the view hands the print command back to the frame, the nested call finds it set and
// returns. The flag is shared by all frames and by both print and preview.
void SendToView(CView* view, UINT command) {
  if (!Live(view) || g_printing) return;
  g_printing = true;
  view->SendMessage(WM_COMMAND, command);
  g_printing = false;
}
}  // namespace

CView* CQVChildFrame::GetPrintView() {
  // The view in the frame's first pane is preferred over the active view, which may lie inside it.
  // The result can be null; SendToView accepts that.
  if (auto* document = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)); Live(document)) return document;
  return CMDIChildWnd::GetActiveView();
}

void CQVChildFrame::PrintPreview() { SendToView(GetPrintView(), ID_FILE_PRINT_PREVIEW); }

void CQVChildFrame::Print() { SendToView(GetPrintView(), ID_FILE_PRINT); }

uint8_t* CQVChildFrame::MakeAskData(int serial, int16_t* length) {
  // Set to 0 first, so a caller reads an empty packet and not an old length when there is no page.
  if (length) *length = 0;
  CQVView* page = GetActiveQuoteView();
  return page ? page->MakeAskData(serial, length) : nullptr;
}

bool CQVChildFrame::AlarmsOn() {
  CompileDataHost* host = GetCompileDataHost();
  return host && IsAlarmOn(host->AlarmList(false)) == 1;
}

ZoomEntry* CQVChildFrame::FindZoomByPane(HWND pane) {
  for (ZoomEntry& entry : m_zoom)
    if (entry.pane == pane) return &entry;
  return nullptr;
}

ZoomEntry* CQVChildFrame::FindZoomByHost(HWND host) {
  for (ZoomEntry& entry : m_zoom)
    if (entry.host == host) return &entry;
  return nullptr;
}

// Entries are compared by address, so `entry` must come from FindZoomByPane or FindZoomByHost; a
// copy would match none and hide every host. Null has the same effect.
void CQVChildFrame::ZoomPane(ZoomEntry* entry) {
  for (ZoomEntry& other : m_zoom) {
    // Negative states are left out of the zoom. States 0, -1, 0 with the first entry zoomed become
    // 1, -1, 2: shown, untouched, hidden.
    if (other.state < 0) continue;
    other.state = &other == entry ? 1 : 2;
    if (other.host) ::ShowWindow(other.host, other.state == 1 ? SW_SHOW : SW_HIDE);
  }
}

void CQVChildFrame::RelayoutZoomHosts() {
  // The size in the message, 0x20002, reads as 2 by 2 and is not the host's real size.
  for (const ZoomEntry& entry : m_zoom)
    if (entry.host && ::IsWindow(entry.host)) ::SendMessage(entry.host, WM_SIZE, 3, 0x20002);
}

int CQVChildFrame::LastZoomHostWidth() {
  // Only the last entry is measured; an empty list or a window that is gone gives 0.
  if (m_zoom.empty() || !m_zoom.back().host || !::IsWindow(m_zoom.back().host)) return 0;
  RECT rect;
  ::GetWindowRect(m_zoom.back().host, &rect);
  return rect.right - rect.left;
}

void CQVChildFrame::ReloadWithExRights(bool on) { PageAction("Reload", on ? 1 : 0); }

bool CQVChildFrame::OnMultiChartPage() {
  CQVView* page = GetActiveCutPage();
  // Calls the service directly because the answer is its return value, which PageAction does not
  // pass on.
  return page && Services().pageAction && Services().pageAction(page, "IsMultiChartPage", 0);
}

void CQVChildFrame::MultiChartCommand(UINT id) { PageAction("MultiChartExRights", static_cast<int>(id)); }

bool CQVChildFrame::Connected() {
  const FrameHooks& hooks = GetFrameHooks();
  // Without an installed hook the frame counts as not connected.
  return hooks.connected && hooks.connected();
}

void CQVChildFrame::ConnectServer() {
  if (GetFrameHooks().connectServer) GetFrameHooks().connectServer();
}

void CQVChildFrame::DisconnectServer() {
  if (GetFrameHooks().disconnectServer) GetFrameHooks().disconnectServer();
}

void CQVChildFrame::ReinitServerLink() {
  if (GetFrameHooks().reinitServerLink) GetFrameHooks().reinitServerLink();
}

void CQVChildFrame::ShowTool(const char* name) {
  if (!name) return;
  constexpr int CommonBlocksMode = 2;
  // This dialog is run by the compile data host, while the others go by name to the installed tool
  // service.
  if (strcmp(name, "CDlgIncluedStock") == 0) {
    GetCompileDataHost()->RunRangeDialog(this, CommonBlocksMode, nullptr);
    return;
  }
  const MarketPageServices& tools = GetMarketPageServices();
  if (tools.runToolDialog) tools.runToolDialog(name, this, 0);
  else Log(CString("the tool dialog ") + name + " is not in this program");
}

int CQVChildFrame::ShowContextMenu() {
  CMenu popup;
  // Returns 0 without a tool bar id or when the menu cannot be loaded, and 1 once the menu was
  // shown, even if the user chose nothing.
  if (m_nToolBarId <= 0 || !LoadPopupResource(popup, static_cast<UINT>(m_nToolBarId), true)) return 0;
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  // The frame owns the menu, so the chosen item arrives here as a command.
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
  return 1;
}

void CQVChildFrame::ShowUserBlock(int index) {
  const std::vector<CString> blocks = UserBlockMenuItems(GetSystemPath(FolderKind::Block) + "UsrDefblock.def");
  if (blocks.empty()) return;
  DisplayRequest request;
  request.kind = 130;
  request.flags = 768 | 0x8000;
  request.code.type = 0x1101;
  // An index outside the list is no error: the request keeps type 0x1101 and gets no block name. A
  // valid one sets the name and type 0x1401.
  if (index >= 0 && index < static_cast<int>(blocks.size())) {
    const CString& name = blocks[static_cast<size_t>(index)];
    memset(request.name, 0, sizeof request.name);
    // At most size - 1 bytes are copied over the cleared field, so the name stays terminated and a
    // longer one is cut.
    memcpy(request.name, static_cast<const char*>(name),
           std::min(static_cast<size_t>(name.GetLength()), sizeof request.name - 1));
    request.code.type = 0x1401;
  }
  const DocumentServices& documents = InstalledDocumentServices();
  CQVChildFrame* frame = documents.openSystemPage ? documents.openSystemPage(26201, true, 0) : nullptr;
  CQVView* page = frame ? frame->GetActiveQuoteView() : nullptr;
  if (!page && documents.openPageForRequest) {
    // without the market report page a page opened for the request
    frame = documents.openPageForRequest(request);
    page = frame ? frame->GetActiveQuoteView() : nullptr;
  }
  // A page implies a frame, so `frame` is not null below this test.
  if (!page) return;
  page->ShowRequest(&request, true, true, 0, false);
  // The kind was set to 130 above, so this test matters only if the request was changed while the
  // page was opened or shown; it must therefore come after ShowRequest.
  if (request.kind != 80) frame->RefreshData();
  frame->RecalcLayout();
}

// ---- the K-line period commands

namespace {
// A null or destroyed page, or one without a request, counts as showing no K-line.
bool ShowsKLine(CQVView* page) {
  const DisplayRequest* request = Live(page) ? page->GetDisplayRequest() : nullptr;
  return request && (request->kind == 105 || request->kind == 36);
}
}  // namespace

CQVView* CQVChildFrame::OpenPageForCurrentContract(CQVView* page) {
  if (!Live(page)) page = GetActiveCutPage();
  StockUserInfo* current = page ? page->GetCurrentStock() : nullptr;
  if (!current) return nullptr;
  StockUserInfo contract;
  contract.Copy(current);  // the page that shows it may go with the opening
  // Expires with this frame, which may be closed while the other page opens; it tells afterwards
  // whether `this` may still be used.
  const std::weak_ptr<const bool> alive = m_liveness;
  // the page's technical analysis opens the contract's page (by the page
  // style's page file, else the contract's own page) and shows it there
  GetTableHost().OpenTechAnalysis(page, &contract);
  auto* front = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame());
  // Null also when this same frame stayed in front, which leaves the caller to look at it again.
  // The address is compared only while this frame lives, as a new frame could occupy the memory of
  // a closed one.
  if (!front || !Live(front) || (!alive.expired() && front == this)) return nullptr;
  return front->KLinePageInFront();
}

// Searches the active page, then its panes, then the MDI child's active view. The first with a
// K-line wins; otherwise the active page is returned, which may be null or show no chart, so
// callers must check.
CQVView* CQVChildFrame::KLinePageInFront() {
  CQVView* active = GetActiveCutPage();
  std::vector<CQVView*> pages;
  if (active) pages.push_back(active);
  for (CQVView* pane : PanePages(active)) pages.push_back(pane);
  if (auto* view = dynamic_cast<CQVView*>(CMDIChildWnd::GetActiveView());
      Live(view) && Services().isPageView && Services().isPageView(view))
    pages.push_back(view);
  for (CQVView* page : pages)
    if (ShowsKLine(page)) return page;
  return active;
}

void CQVChildFrame::ShowContractPeriod(int period) {
  if (period < 1 || period > 10) return;
  const std::weak_ptr<const bool> alive = m_liveness;
  CQVChildFrame* frame = this;
  // a chart of the contract in front (a K-line first) takes the period in
  // place: another page of the same contract would only repeat it
  CQVView* target = KLinePageInFront();
  // A page with an active pane takes the period even if it shows no K-line; only the pages found
  // below must pass ShowsKLine.
  if (!target || !target->activePane) {
    // a page without a chart (a table): the contract's page with its
    // technical analysis, else this frame's page turned to it; nothing
    // when neither shows a K-line (the page file the style names missing)
    target = OpenPageForCurrentContract(target);
    if (target) {
      // The page may now lie in another frame, and SetActivePane must be called on that one.
      frame = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame());
    } else if (!alive.expired()) {
      target = KLinePageInFront();
    }
    if (!ShowsKLine(target)) return;
  }
  if (!Live(target) || !frame || !Live(frame)) return;
  // the page the key acts on is its frame's current page
  frame->SetActivePane(target);
  const UINT parent = RegisteredMessage(MessageId::ParentMsg);
  // The period travels in a key message: F8 as the key, the registered message number in the low
  // word of lParam and the period in the high word. Period 5 therefore adds 0x50000.
  target->SendMessage(WM_KEYDOWN, VK_F8, MAKELPARAM(parent & 0xFFFF, period));
}
