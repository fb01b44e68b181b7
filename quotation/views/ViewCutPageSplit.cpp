// The split tree of a page: splitting, re-splitting, closing a half, the
// frame's page array and its numbering, grids of views; saving a page into
// the page file's records and rebuilding it from them.
#include <stdlib.h>

#include "mfc/core/file.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/views/ViewReport.h"
#include "quotation/views/InsertContent.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

using namespace cutpage;

// Keeps the pages of a frame as a tree, in which a page either shows content or owns a splitter
// whose cells are pages again. A split makes the splitter first, then the halves, then their
// sizes. Closing a half moves the surviving page up into its container's place and destroys the
// container. The frame holds a flat array of raw page pointers, so the paths that change the tree
// clear it, rebuild it or drop the page from it. Saving walks the tree into nested records, and
// loading rebuilds each splitter before it descends into the children.
IMPLEMENT_DYNCREATE(CViewCutPage, CWnd)

CViewCutPage* g_pCurCutPage = nullptr;

namespace {

constexpr UINT FirstPaneId = 0xE900;
constexpr uint32_t ContentStyle = 2;
// The chart page's class a page file names for a page of panes.
const char* const ChartPageClass = "CViewQuote";
constexpr uint16_t CodeTypeMarketMask = 0xFF00;

// Reads the live size of a row or column for the page file. A negative size is stored as 0, since
// the 16-bit cast would turn -1 into 65535.
uint32_t SizeWord(CQVSplitterWnd& splitter, bool row, int index) {
  int current = 0, minimum = 0;
  if (row) splitter.GetRowInfo(index, current, minimum);
  else splitter.GetColumnInfo(index, current, minimum);
  return LayoutSizeWord(static_cast<uint16_t>(current < 0 ? 0 : current), static_cast<uint16_t>(minimum));
}
// The low 16 bits of a layout word are the size and the high 16 bits the minimum: 0x00140190 gives
// 400 here and 20 from Minimum.
int Ideal(uint32_t word) { return static_cast<int>(word & 0xFFFF); }
int Minimum(uint32_t word) { return static_cast<int>(word >> 16); }

}  // namespace

// Null text gives 3 by 3 and empty text 2 by 2; text without a star gives 2 by 3. "3*4" is cut at
// the star into 3 rows and 4 columns.
void GridFromSetting(const CString* text, int& rows, int& columns) {
  rows = columns = 3;
  if (!text) return;
  CString value = text->IsEmpty() ? CString("2*2") : *text;
  const int star = value.Find('*');
  if (star < 0) {
    rows = 2;
    columns = 3;
    return;
  }
  rows = atoi(value.Left(star));
  columns = atoi(value.Mid(star + 1));
  // A grid of one cell or none becomes two columns: "1*1" and "0*5" both end as 1 by 2, and so
  // does text that atoi reads as 0. The test is on the product, so SplitIntoGrid still checks that
  // each number is at least 1.
  if (rows * columns <= 1) {
    rows = 1;
    columns = 2;
  }
}

// The window is gone by now, so the object can delete itself. With autoDelete_ set, a pointer to
// the page is dead once DestroyWindow returns.
void CViewCutPage::PostNcDestroy() {
  if (autoDelete_) delete this;
}

// Takes this page out of the places that hold it as a raw pointer: the global current page, the
// link partner and the frame's state. A page destroyed without this would leave them dangling.
void CViewCutPage::OnDestroyPage() {
  if (g_pCurCutPage == this) g_pCurCutPage = nullptr;
  // A link lives as long as both pages: the partner forgets this page.
  if (m_pLinkPage && m_pLinkPage != this && m_pLinkPage->m_pLinkPage == this) m_pLinkPage->m_pLinkPage = nullptr;
  m_pLinkPage = nullptr;
  if (CPageFrameState* frame = GetFrameState()) {
    auto& pages = frame->pages;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    if (frame->currentPage == this) frame->currentPage = nullptr;
    if (frame->activeView == this) frame->activeView = nullptr;
  }
  // The halves are cells of the splitter, so their pointers are cleared together with it.
  m_pSplitter.reset();
  m_pPageBox.reset();
  m_pFirstPage = m_pSecondPage = nullptr;
}

// Sets both ends, which the destroy handler relies on: it clears the partner's pointer when that
// points back here. A null argument clears this end and touches no other page.
void CViewCutPage::LinkPages(CViewCutPage* other) {
  m_pLinkPage = other;
  if (other) other->m_pLinkPage = this;
}

void CViewCutPage::OnInitialUpdate() { Invalidate(FALSE); }

void CViewCutPage::OnSize(UINT type, int cx, int cy) {
  // A size of 0 by 0 carries no layout to compute, so the children keep their places.
  if (std::abs(cx) + std::abs(cy) == 0) return;
  if (type != SIZE_MINIMIZED) {
    // the splitter of a split page (id 0xE900) takes what the bars leave
    RepositionBars(0, 0xFFFF, FirstPaneId);
    // RepositionBars gives the remaining area to the child with id FirstPaneId. A splitter with
    // another id is not reached by that and gets the whole client area here.
    if (IsSplit() && m_pSplitter->GetDlgCtrlID() != static_cast<int>(FirstPaneId))
      m_pSplitter->MoveWindow(0, 0, cx, cy, TRUE);
  }
  RelayoutToolBar();
  // The empty rectangle tells LayoutPanes to use the page's own draw area.
  LayoutPanes(CRect(0, 0, 0, 0));
}

// Fits the page's content into a rectangle in logical coordinates; an empty one is replaced by the
// draw area. A pane takes precedence, and the embedded table is placed when a report page has no
// pane.
void CViewCutPage::LayoutPanes(CRect rect) {
  if (activePane) {
    if (rect.IsRectEmpty()) GetViewDrawRect(rect);
    if (!rect.IsRectEmpty()) activePane->SetRect(rect, this);
  } else if (IsReportPage() && m_pTableWnd) {
    if (rect.IsRectEmpty()) GetViewDrawRect(rect);
    // The table is a real child window, so it needs device coordinates, while a pane takes the
    // logical rectangle.
    const CRect target = LogicalToDeviceRect(rect);
    CWnd* table = m_pTableWnd->TableWindow();
    if (table && ::IsWindow(table->GetSafeHwnd())) {
      CRect now;
      table->GetWindowRect(&now);
      ScreenToClient(&now);
      // A table whose right and bottom edges already match is left alone, which spares a move and
      // a relayout on repeated calls.
      if (now.right != target.right || now.bottom != target.bottom) {
        table->MoveWindow(&target, FALSE);
        m_pTableWnd->RelayoutTable();
      }
    }
  }
  RelayoutToolBar();
}

CPageFrameState* CViewCutPage::GetFrameState() const { return FindPageFrame(this); }

// ---- page ids

bool CViewCutPage::HasPageId(int id) {
  // The id belongs to the unit around the page, so the three id methods pass the call on to it.
  // The comparison with this keeps a page that is its own unit from calling back into the same
  // object.
  CQVSplitViewBase* unit = GetOwnerSplitView();
  return unit && unit != static_cast<CViewCutPage*>(this) && unit->HasPageId(id);
}
int CViewCutPage::GetPageId() {
  CQVSplitViewBase* unit = GetOwnerSplitView();
  return unit && unit != static_cast<CViewCutPage*>(this) ? unit->GetPageId() : NoPageId;
}
void CViewCutPage::SetPageId(int id) {
  CQVSplitViewBase* unit = GetOwnerSplitView();
  if (unit && unit != static_cast<CViewCutPage*>(this)) unit->SetPageId(id);
}

// ---- walking the tree

CViewCutPage* CViewCutPage::GetSplitParentPage() const {
  // Null unless the page is directly a splitter cell; a page hosted by a container without a
  // splitter between them has no split parent.
  auto* splitterWnd = dynamic_cast<CQVSplitterWnd*>(GetParent());
  return splitterWnd ? dynamic_cast<CViewCutPage*>(splitterWnd->GetParent()) : nullptr;
}

// Climbs through splitters and through containers alike until the parent is no longer a page. A
// page with no page above it returns itself.
CViewCutPage* CViewCutPage::GetOuterCutPage() {
  CViewCutPage* page = this;
  for (;;) {
    CWnd* parent = page->GetParent();
    if (dynamic_cast<CQVSplitterWnd*>(parent)) parent = parent->GetParent();
    auto* up = dynamic_cast<CViewCutPage*>(parent);
    if (!up) return page;
    page = up;
  }
}

// The search starts with the page itself and then follows direct page parents. A splitter in
// between ends it with null, so a page never gets a unit from beyond its own splitter.
CQVSplitViewBase* CViewCutPage::GetOwnerSplitView() {
  CViewCutPage* page = this;
  for (;;) {
    if (auto* unit = dynamic_cast<CQVSplitViewBase*>(page)) return unit;
    auto* host = dynamic_cast<CViewCutPage*>(page->GetParent());
    if (!host) return nullptr;
    page = host;
  }
}

// Removes the first page with this owner from the array and hands it to the caller, or returns
// null when none matches. Returning right after the erase matters, as the iterator is invalid by
// then.
CViewCutPage* CViewCutPage::TakeByOwner(CViewCutPage* owner, std::vector<CViewCutPage*>& array) {
  for (auto at = array.begin(); at != array.end(); ++at)
    if (*at && (*at)->m_pOwnerPage == owner) {
      CViewCutPage* page = *at;
      array.erase(at);
      return page;
    }
  return nullptr;
}

// Rebuilds the array from the outermost page, whichever page of the tree is passed. Split halves
// go in as well as leaves, each before its own halves. The counter starts at 1 and is raised
// before use: for an outer page split into A and B, with A split into A1 and A2, the ids are A 2,
// A1 3, A2 4 and B 5.
void CViewCutPage::RebuildPaneArray(CViewCutPage* page, std::vector<CViewCutPage*>* array) {
  if (!array || !page) return;
  array->clear();
  CViewCutPage* outer = page->GetOuterCutPage();
  // An unsplit outer page is not visited by CollectPanes, which looks at halves. It is added here
  // when the rebuild was asked for by a page inside it.
  if (outer != page && !outer->m_pFirstPage && !outer->m_pSecondPage) array->push_back(outer);
  int counter = 1;
  CollectPanes(outer, array, true, &counter);
  if (!outer->m_pFirstPage && !outer->m_pSecondPage) ActivateHostedPage(outer, false);
}

void CViewCutPage::ActivateHostedPage(CViewCutPage* page, bool chartsOnly) {
  // the page a container shows becomes its frame's current page and active
  // view; with `chartsOnly` only a trend, K-line or report page
  CViewCutPage* hosted = page->GetActivePage();
  // A container that shows nothing, or a page that is its own content, leaves the frame's current
  // page as it is.
  if (!hosted || hosted == page) return;
  const int32_t kind = hosted->displayRequest.kind;
  if (chartsOnly && kind != DisplayKind::StockTrend && kind != DisplayKind::KLine && kind != viewreport::ReportKind)
    return;
  if (CPageFrameState* frame = hosted->GetFrameState()) {
    frame->SetCurrentCutPage(hosted, false);
    frame->ActivateView(hosted, 0);
  }
}

// Walks the halves in depth-first order, first half before second. Adding numbers them and needs a
// counter; removing takes the whole subtree out of the array and leaves the ids alone. Leaves are
// activated along the way, so the last one that qualifies is the last one made current.
int CViewCutPage::CollectPanes(CViewCutPage* page, std::vector<CViewCutPage*>* array, bool add, int* counter) {
  for (CViewCutPage* half : {page->m_pFirstPage, page->m_pSecondPage}) {
    if (!half) continue;
    if (add) {
      ++*counter;
      half->SetPageId(*counter);
      array->push_back(half);
    } else {
      array->erase(std::remove(array->begin(), array->end(), half), array->end());
    }
    CollectPanes(half, array, add, counter);
    if (add && !half->m_pFirstPage && !half->m_pSecondPage) ActivateHostedPage(half, true);
  }
  return 1;
}

void CViewCutPage::RebuildFrameArray() {
  if (CPageFrameState* frame = GetFrameState()) RebuildPaneArray(this, &frame->pages);
}

// ---- splitting

bool CViewCutPage::MakeHalvesSplitter(int state, bool hideable) {
  // the two halves a page is split into: the hideable two-pane splitter
  std::unique_ptr<CQVSplitterWnd> splitterWnd;
  // The hideable splitter is told whether it splits columns, and it alone supports the hiding that
  // ToggleHalf does first.
  if (hideable) splitterWnd = std::make_unique<ST_SplitterWnd>(0, state == TwoColumns ? TRUE : FALSE);
  else splitterWnd = std::make_unique<CQVSplitterWnd>();
  const int rows = state == TwoRows ? 2 : 1, columns = state == TwoRows ? 1 : 2;
  // On failure the local pointer frees the splitter and m_pSplitter is untouched, so callers can
  // return without undoing anything.
  if (!splitterWnd->CreateStatic(this, rows, columns, WS_CHILD | WS_VISIBLE, FirstPaneId)) return false;
  splitterWnd->SetBarStyle(splitter::PageHalves, &splitter::SplitterColour());
  m_pSplitter = std::move(splitterWnd);
  // a half split again is its outer splitter's nested one (which forgets it
  // when it goes)
  if (auto* outer = dynamic_cast<ST_SplitterWnd*>(GetParent()); outer && hideable)
    outer->m_pChildSplitter[outer->GetPane(0, 0) == this ? 0 : 1] = static_cast<ST_SplitterWnd*>(m_pSplitter.get());
  return true;
}

// Fills the two cells with split units, whereas SplitPage fills them with plain pages. The second
// cell is (1, 0) for rows and (0, 1) for columns.
void CViewCutPage::CreateHalves(CQVSplitterWnd& bars, bool rows) {
  bars.CreateView(0, 0, RUNTIME_CLASS(CQVSplitViewBase), CSize(0, 0), nullptr);
  bars.CreateView(rows ? 1 : 0, rows ? 0 : 1, RUNTIME_CLASS(CQVSplitViewBase), CSize(0, 0), nullptr);
  m_pFirstPage = dynamic_cast<CViewCutPage*>(bars.GetPane(0, 0));
  m_pSecondPage = dynamic_cast<CViewCutPage*>(rows ? bars.GetPane(1, 0) : bars.GetPane(0, 1));
  for (CViewCutPage* half : {m_pFirstPage, m_pSecondPage})
    if (half) half->OnInitialUpdate();
}

// Splits a page that already shows something: the first half takes over its request and kind, and
// the second starts as a panel with the same request. Refuses a page already split and any state
// other than two rows or two columns.
int CViewCutPage::SplitPage(int state) {
  if (IsSplit() || (state != TwoRows && state != TwoColumns)) return 0;
  if (CCutPageBox* box = GetPageBox(); box && ::IsWindow(box->GetSafeHwnd())) box->ShowBox(FALSE);
  if (!MakeHalvesSplitter(state, true)) return 0;
  pageState = state;
  const bool rows = state == TwoRows;
  CQVSplitterWnd& bars = *m_pSplitter;
  bars.CreateView(0, 0, RUNTIME_CLASS(CViewCutPage), CSize(0, 0), nullptr);
  bars.CreateView(rows ? 1 : 0, rows ? 0 : 1, RUNTIME_CLASS(CViewCutPage), CSize(0, 0), nullptr);
  m_pFirstPage = dynamic_cast<CViewCutPage*>(bars.GetPane(0, 0));
  m_pSecondPage = dynamic_cast<CViewCutPage*>(rows ? bars.GetPane(1, 0) : bars.GetPane(0, 1));
  // Both halves or neither: the page returns to its unsplit state, because later code takes a set
  // pageState to mean that both exist.
  if (!m_pFirstPage || !m_pSecondPage) {
    m_pSplitter.reset();
    m_pFirstPage = m_pSecondPage = nullptr;
    pageState = NotSplit;
    return 0;
  }
  m_pFirstPage->displayRequest = displayRequest;
  m_pFirstPage->pageKind = pageKind;
  // The first half applies its request here; the second merely holds a copy and gets its initial
  // update.
  m_pFirstPage->ApplyRequest();
  m_pSecondPage->displayRequest = displayRequest;
  m_pSecondPage->OnInitialUpdate();
  // The parent's rectangle in this page's coordinates.
  CRect area;
  if (CWnd* parent = GetParent()) {
    parent->GetWindowRect(&area);
    ScreenToClient(&area);
  } else {
    GetClientRect(&area);
  }
  const int h = area.Height(), w = area.Width();
  // Each row asks for the full height. In columns the second takes PanelWidth and the first what
  // is left, never below 0 when the page is narrower than the panel.
  for (int row = 0; row < bars.GetRowCount(); ++row) bars.SetRowInfo(row, h, 0);
  for (int col = 0; col < bars.GetColumnCount(); ++col)
    bars.SetColumnInfo(col, col == 1 ? PanelWidth : std::max(w - PanelWidth, 0), 0);
  // the proportion the halves keep when a hidden half shows again
  const int first = rows ? h : std::max(w - PanelWidth, 0), second = rows ? h : PanelWidth;
  // Two rows give h / 2h = 0.5. Columns in an area 1000 wide with, say, a panel of 200 give 800 /
  // 1000 = 0.8. An area with no extent sets no ratio, which avoids a division by zero.
  if (first + second > 0) bars.SetSplitRatio(float(first) / float(first + second));
  bars.RecalcLayout();
  bars.MoveWindow(&area, TRUE);
  m_pFirstPage->PrepareData();
  if (CPageFrameState* frame = GetFrameState()) frame->SetCurrentCutPage(m_pFirstPage, false);
  return 1;
}

// Splits an empty container into two equal units. A page with a pane or a table is refused, since
// its content would have no half to go to here.
int CViewCutPage::ResplitPage(int state) {
  if (IsSplit() || activePane || IsReportPage() || (state != TwoRows && state != TwoColumns)) return 0;
  if (!MakeHalvesSplitter(state, true)) return 0;
  // The style bits are cleared once the splitter exists, so a failed split leaves the page's style
  // unchanged.
  m_dwViewStyle &= ~SplitClearsStyle;
  Invalidate(FALSE);
  pageState = state;
  const bool rows = state == TwoRows;
  CQVSplitterWnd& bars = *m_pSplitter;
  CreateHalves(bars, rows);
  CRect area;
  GetDrawRect(area);
  // Integer division gives equal shares: an area 801 wide asks for 400 and 400.
  for (int row = 0; row < bars.GetRowCount(); ++row) bars.SetRowInfo(row, area.Height() / bars.GetRowCount(), 0);
  for (int col = 0; col < bars.GetColumnCount(); ++col)
    bars.SetColumnInfo(col, area.Width() / bars.GetColumnCount(), 0);
  bars.RecalcLayout();
  bars.MoveWindow(&area, TRUE);
  // The new halves need entries and ids in the frame's array, and the old ids may shift.
  RebuildFrameArray();
  return 1;
}

int CViewCutPage::SplitOwnerColumns(int flag) {
  CQVSplitViewBase* unit = GetOwnerSplitView();
  if (!unit) return 0;
  // The flag has two uses: this one value asks for zooming instead of a split, and any other value
  // chooses the half that receives the unit's pages.
  if (flag == ToggleHalvesCommand) {
    ToggleOwnerHalves();
    return 0;
  }
  return SplitOwner(unit, TwoColumns, flag);
}

int CViewCutPage::SplitOwnerRows(int flag) {
  CQVSplitViewBase* unit = GetOwnerSplitView();
  return unit ? SplitOwner(unit, TwoRows, flag) : 0;
}

int CViewCutPage::SplitOwner(CQVSplitViewBase* unit, int state, int flag) {
  const int result = unit->ResplitPage(state);
  // When the unit split itself there are no surrounding tabs to move. Otherwise a nonzero flag
  // sends them to the second half and 0 to the first.
  if (unit == this || !result) return result;
  // The unit's pages go into one of its new halves.
  auto* target = dynamic_cast<CQVTabManagerView*>(flag ? unit->m_pSecondPage : unit->m_pFirstPage);
  return target ? unit->MoveTabsTo(target) : result;
}

// Closes the half that holds this page and keeps its sibling. Nothing happens unless both halves
// of the container are units.
void CViewCutPage::Unsplit() {
  CQVSplitViewBase* unit = GetOwnerSplitView();
  if (!unit) return;
  CViewCutPage* container = unit->GetSplitParentPage();
  if (!container || !dynamic_cast<CQVSplitViewBase*>(container->m_pFirstPage) ||
      !dynamic_cast<CQVSplitViewBase*>(container->m_pSecondPage))
    return;
  CViewCutPage* keep = unit == container->m_pFirstPage ? container->m_pSecondPage : container->m_pFirstPage;
  // The frame is looked up before the collapse, which may delete the container. The array is then
  // rebuilt from the kept page for the same reason.
  CPageFrameState* frame = container->GetFrameState();
  if (!container->CollapseToHalf(keep)) return;
  if (frame) RebuildPaneArray(keep, &frame->pages);
}

int CViewCutPage::ReplaceHalf(CViewCutPage* old, CViewCutPage* now) {
  if (m_pFirstPage == old) m_pFirstPage = now;
  else if (m_pSecondPage == old) m_pSecondPage = now;
  else return 0;
  return 1;
}

// Puts one half in this page's place, in the outer splitter or directly in the frame, and destroys
// the page. The kept half must be moved out before DropHalves resets the splitter, or it would go
// with its old parent. Returns 0 with nothing changed when the page sits in neither place.
int CViewCutPage::CollapseToHalf(CViewCutPage* keep) {
  if (!keep) return 0;
  CPageFrameState* frame = GetFrameState();
  auto* outerSplitter = dynamic_cast<CQVSplitterWnd*>(GetParent());
  CWnd* frameWindow = FindPageFrameWindow(this);
  if (outerSplitter) {
    // Two records name the old page, the parent's half pointer and the splitter's cell, and both
    // must change to the kept half.
    if (CViewCutPage* above = GetSplitParentPage()) above->ReplaceHalf(this, keep);
    outerSplitter->ReplacePane(this, keep);
  } else if (frameWindow && (GetParent() == frameWindow || (frame && frame->frameView == this))) {
    // the frame's own page (a child of the frame, or of the frame's view)
    CWnd* host = GetParent();
    keep->SetParent(host);
    // The kept page inherits the control id and the place, so a layout that finds its child by id
    // still finds it.
    keep->SetDlgCtrlID(GetDlgCtrlID());
    CRect place;
    GetWindowRect(&place);
    host->ScreenToClient(&place);
    keep->MoveWindow(&place, TRUE);
    if (frame) frame->TakeView(keep);
  } else {
    return 0;
  }
  DropHalves(frame);
  keep->m_pOwnerPage = keep;
  // From here on just the locals and the kept page are used, which is why the outer splitter was
  // fetched at the top.
  DestroyWindow();  // may delete this page
  if (outerSplitter) {
    outerSplitter->RecalcLayout();
    outerSplitter->Invalidate();
  }
  keep->Invalidate(FALSE);
  return 1;
}

// The global page, the active view and the frame's array may name pages inside the splitter, so
// they are cleared before it is reset. The array stays empty until a caller rebuilds it. Without a
// frame just the page's own state is dropped.
void CViewCutPage::DropHalves(CPageFrameState* frame) {
  g_pCurCutPage = nullptr;
  if (frame) {
    frame->ActivateView(nullptr, 0);
    frame->pages.clear();
  }
  m_pSplitter.reset();
  pageState = NotSplit;
  m_pFirstPage = m_pSecondPage = nullptr;
}

LRESULT CViewCutPage::OnRemoveSplit() {
  DropHalves(GetFrameState());
  RebuildFrameArray();
  return 0;
}

// A nonzero flag lets the given half fill the page; 0 hides it. If a half is hidden already, the
// hideable splitter takes the call as a request to toggle back, whatever the flag.
int CViewCutPage::ToggleHalf(CViewCutPage* half, int flag) {
  if (!IsSplit()) return 0;
  // The two-pane splitter hides the other half, so that the half keeps the
  // whole page through resizes; asked again it shows the hidden half at the
  // sizes the two had before.
  if (auto* halves = dynamic_cast<ST_SplitterWnd*>(m_pSplitter.get())) {
    if (halves->m_hiddenCol >= 0 || halves->m_hiddenRow >= 0) {
      halves->ToggleMaximise(half);
    } else if (half == m_pFirstPage || half == m_pSecondPage) {
      // The proportion is recorded while both halves are still visible, as it cannot be read from
      // them once one is hidden.
      halves->SaveRatio(CRect());
      if (flag) halves->ToggleMaximise(half);
      else halves->TogglePane(half == m_pFirstPage ? 0 : 1);
    }
    return 1;
  }
  CQVSplitterWnd& bars = *m_pSplitter;
  CRect area;
  GetDrawRect(area);
  const bool rows = bars.GetRowCount() > 1;
  const int full = rows ? area.Height() : area.Width();
  const bool first = half == m_pFirstPage;
  // The size of the first cell; the second takes the rest.
  const int firstSize = first ? (flag ? full : 0) : (flag ? 0 : full);
  // With 600 to share, the first half and flag 1 give 600 and 0; the second half and flag 1 give 0
  // and 600. Flag 0 swaps each pair.
  const int secondSize = full - firstSize;
  if (rows) {
    bars.SetRowInfo(0, firstSize, 0);
    bars.SetRowInfo(1, secondSize, 0);
  } else {
    bars.SetColumnInfo(0, firstSize, 0);
    bars.SetColumnInfo(1, secondSize, 0);
  }
  // a layout kept in proportion starts from these sizes, as after a drag
  bars.m_rectLastLayout.SetRectEmpty();
  bars.RecalcLayout();
  return 1;
}

void CViewCutPage::ToggleOwnerHalves() {
  // The hidden pages are listed before the toggling, because afterwards it could no longer be told
  // which of them had been hidden.
  const std::vector<CViewCutPage*> hidden = HiddenFramePages();
  CViewCutPage* page = this;
  // Every split above is toggled for the half on the path to this page; one level alone would fill
  // just the nearest splitter.
  while (CViewCutPage* above = page->GetSplitParentPage()) {
    above->ToggleHalf(page, 1);
    page = above;
  }
  // the units the zoom hid show again: they ask, as the frame's refresh
  // left them out
  AskPagesShownAgain(hidden);
}

// Returns 1 when the page has no visible extent: hidden by its splitter, in a row or column of
// size 0, or inside a split page for which the same holds. A page outside a splitter returns 0.
int CViewCutPage::IsAtMinimumSize() {
  auto* bars = dynamic_cast<CQVSplitterWnd*>(GetParent());
  if (!bars) return 0;
  int row = 0, col = 0;
  if (auto* halves = dynamic_cast<ST_SplitterWnd*>(bars);
      halves && (halves->m_hiddenCol >= 0 || halves->m_hiddenRow >= 0) && !halves->IsChildPane(this, &row, &col))
    return 1;  // the hidden half of a maximised one
  if (bars->IsChildPane(this, &row, &col)) {
    int current = 0, minimum = 0;
    bars->GetRowInfo(row, current, minimum);
    if (current <= 0) return 1;
    bars->GetColumnInfo(col, current, minimum);
    if (current <= 0) return 1;
  }
  CViewCutPage* above = GetSplitParentPage();
  if (above && above->pageKind) return above->IsAtMinimumSize();
  return 0;
}

// Replaces the page's split with a grid of views of one class. The halves stay null for a grid, so
// CollectPanes does not walk its cells. Every path returns 0, so the result does not tell whether
// a grid was made.
int CViewCutPage::SplitIntoGrid(CRuntimeClass* viewClass, UINT command, int first, int second) {
  if (!viewClass) return 0;
  int rows = 0, columns = 0, mode = 0;
  switch (command) {
    case GridTwoByFour:
      mode = ModeTwoByFour;
      rows = 2;
      columns = 4;
      break;
    case GridBySetting: {
      mode = ModeBySetting;
      QelSettingProperty* item = GetPublicData()->GetSettingProperty(GridSetting);
      CString text = item ? item->value : CString();
      // A missing setting passes null and gives 3 by 3, while a setting that exists but is empty
      // gives 2 by 2.
      GridFromSetting(item ? &text : nullptr, rows, columns);
      break;
    }
    case GridThreeByThree:
    case GridRanking:
      mode = ModeThreeByThree;
      rows = columns = 3;
      break;
    default:
      return 0;
  }
  // The frame lets go of its current page first, as that page may be a cell of the splitter about
  // to be reset.
  if (CPageFrameState* frame = GetFrameState()) frame->SetCurrentCutPage(nullptr, false);
  m_pSplitter.reset();
  m_pFirstPage = m_pSecondPage = nullptr;
  SetGridMode(mode);
  auto grid = std::make_unique<CQVSplitterWnd>();
  if (rows < 1 || columns < 1 || !grid->CreateStatic(this, rows, columns, WS_CHILD | WS_VISIBLE, FirstPaneId)) return 0;
  if (TestMultiMode(ModeWithPanel)) grid->SetBarStyle(splitter::GridWithPanel, &splitter::AlternativeBarColour());
  else grid->SetBarStyle(splitter::PageGrid, &splitter::SplitterColour());
  CRect area;
  GetDrawRect(area);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      grid->CreateView(row, col, viewClass, CSize(area.Width() / columns, area.Height() / rows), nullptr);
      auto* cell = dynamic_cast<CViewCutPage*>(grid->GetPane(row, col));
      // The cells of a three by three grid get neither mode nor initial update here; other cells
      // need their mode before OnInitialUpdate runs.
      if (cell && !TestMultiMode(ModeThreeByThree)) {
        cell->SetGridMode(mode);
        cell->OnInitialUpdate();
      }
    }
  grid->RecalcLayout();
  grid->MoveWindow(&area, TRUE);
  // The grid becomes the page's splitter before OnGridCreated, so that code called from there
  // finds it in place.
  m_pSplitter = std::move(grid);
  OnGridCreated(command, first, command, second);
  return 0;
}

// ---- saving and loading

void CViewCutPage::FillSplitLayout() {
  // Without a splitter the words loaded or stored earlier stay as they are.
  if (!m_pSplitter) return;
  CQVSplitterWnd& bars = *m_pSplitter;
  float ratio = 0;
  bars.GetSplitRatio(ratio);
  // The order of the words depends on the direction, and LoadSplit reads them the same way. Rows
  // store ratio, first row, column, second row; columns store first column, ratio, second column,
  // row.
  if (pageState == TwoRows) {
    m_SplitLayout[0] = LayoutRatioWord(ratio);
    m_SplitLayout[1] = SizeWord(bars, true, 0);
    m_SplitLayout[2] = SizeWord(bars, false, 0);
    m_SplitLayout[3] = SizeWord(bars, true, 1);
  } else {
    m_SplitLayout[0] = SizeWord(bars, false, 0);
    m_SplitLayout[1] = LayoutRatioWord(ratio);
    m_SplitLayout[2] = SizeWord(bars, false, 1);
    m_SplitLayout[3] = SizeWord(bars, true, 0);
  }
}

// Fills a record from the live page and descends into the halves. It also updates this page's own
// displayRequest on the way, so saving changes the page.
void CViewCutPage::StoreRecord(PageFileNode& node) {
  // Keeps the high byte of the type: 0x1234 becomes 0x1200. The cast to unsigned keeps the sign
  // bit out of the masking.
  displayRequest.code.type = static_cast<short>(static_cast<uint16_t>(displayRequest.code.type) & CodeTypeMarketMask);
  CViewCutPage* content = GetActivePage();
  if (content) {
    displayRequest = content->displayRequest;
    // A page may have moved to another instrument since its request was set, so the current one is
    // saved. A report page keeps the code of its request.
    if (strcmp(content->GetRuntimeClass()->m_lpszClassName, "CViewReport") != 0 && content->GetCurrentStock())
      displayRequest.code = content->GetCurrentStock()->codeInfo;
  } else if (!dynamic_cast<CQVSplitViewBase*>(this)) {
    // A plain page is its own content. A unit that shows nothing keeps null and is stored with an
    // empty class name.
    content = this;
  }
  node.pageKind = pageKind;
  node.pageState = pageState;
  node.request = displayRequest;
  node.unitId = static_cast<uint16_t>(GetPageId());
  node.viewStyle = m_dwViewStyle;
  if (node.IsSplit()) {
    FillSplitLayout();
    memcpy(node.layout, m_SplitLayout, sizeof node.layout);
    CViewCutPage* halves[2] = {m_pSplitter ? m_pFirstPage : nullptr, m_pSplitter ? m_pSecondPage : nullptr};
    for (int half = 0; half < 2; ++half) {
      node.children[half].reset();
      if (!halves[half]) continue;
      auto child = std::make_unique<PageFileNode>();
      child->nodeClass = pagefile::SplitCellClass;
      halves[half]->StoreRecord(*child);
      node.children[half] = std::move(child);
    }
    // A split page has no content of its own, so the fields below are left for leaves.
    return;
  }
  node.hostedClass = content ? content->ContentClassName() : CString();
  // The record borrows the live pane without owning it, so the page must stay alive until the file
  // is written.
  node.borrowedPane = content ? dynamic_cast<CCutBase*>(content->activePane) : nullptr;
  node.contentId = m_nPageId;
  if (content) content->StoreGridRecord(node);
}

CString CViewCutPage::ContentClassName() const {
  return standsInFor_.IsEmpty() ? CString(GetRuntimeClass()->m_lpszClassName) : standsInFor_;
}

// Returns null for an empty or unknown class, this page when it already fits the class, or else a
// new tab page; self tells the last two apart. With flag 0 a new page takes this page's request at
// once, otherwise the caller has to supply it.
CViewCutPage* CViewCutPage::CreateFromClassName(const CString& className, int flag, bool* self) {
  if (self) *self = false;
  if (className.IsEmpty()) return nullptr;
  CRuntimeClass* viewClass = GetViewClass(className);
  // Without the chart page's class registered a plain page shows its panes
  // and keeps its name for the page file.
  const bool standIn = !viewClass && className == ChartPageClass;
  if (standIn) viewClass = RUNTIME_CLASS(CViewCutPage);
  if (!viewClass) return nullptr;
  if (standIn ? GetRuntimeClass() == viewClass : GetRuntimeClass()->IsDerivedFrom(viewClass)) {
    if (standIn) standsInFor_ = className;
    m_dwViewStyle |= ContentStyle;
    OnInitialUpdate();
    ApplyRequest();
    if (self) *self = true;
    return this;
  }
  CViewCutPage* page = CreateTabPage(viewClass, UnknownTitle, flag == 0, -1);
  if (!page) return nullptr;
  if (standIn) page->standsInFor_ = className;
  page->m_dwViewStyle |= ContentStyle;
  if (flag == 0) {
    page->displayRequest = displayRequest;
    page->pageKind = pageKind;
    page->ApplyRequest();
  }
  return page;
}

// Rebuilds the splitter and its two units from stored words. A page already split is refused, and
// an unknown state from a file leaves the page unsplit.
int CViewCutPage::LoadSplit(int state, const uint32_t layout[4]) {
  if (IsSplit() || state == NotSplit) return 0;
  if (state != TwoRows && state != TwoColumns) {
    pageState = NotSplit;
    m_pSplitter.reset();
    return 0;
  }
  // the two-pane splitter, in which a unit locks; it keeps the stored sizes
  // as the page splitter base does until a unit is locked
  if (!MakeHalvesSplitter(state, true)) return 0;
  static_cast<ST_SplitterWnd*>(m_pSplitter.get())->m_bBaseLayout = true;
  pageState = state;
  const bool rows = state == TwoRows;
  CQVSplitterWnd& bars = *m_pSplitter;
  CreateHalves(bars, rows);
  // The halves were stored at the size of the page that was saved (the two
  // halves and the bar between them). A page of another size (a frame not
  // yet at its final size) takes them in the same proportion; the splitter's
  // proportional layout keeps it from there, so that a page saved and
  // loaded again keeps its layout. A page within a bar's width of the
  // stored size takes the sizes as they are.
  CRect area;
  GetClientRect(&area);
  // Scales two stored sizes to the present extent. With a bar of, say, 4, stored sizes 300 and 500
  // make 804; for an extent of 1604 the first becomes (300 * 1604 + 402) / 804 = 599 and the
  // second 1604 - 4 - 599 = 1001.
  auto share = [](uint32_t first, uint32_t second, int size, int& firstSize, int& secondSize) {
    firstSize = Ideal(first);
    secondSize = Ideal(second);
    const int bar = splitter::GetSplitBarWidth();
    const int stored = firstSize + secondSize + bar;
    if (firstSize + secondSize <= 0 || size <= bar || std::abs(stored - size) <= bar) return;
    // The product is taken in 64 bits so that it cannot overflow, and adding half the divisor
    // rounds to the nearest pixel. The second size takes the rest, so rounding loses nothing.
    firstSize = static_cast<int>((static_cast<int64_t>(firstSize) * size + stored / 2) / stored);
    secondSize = std::max(0, size - bar - firstSize);
  };
  int first = 0, second = 0;
  if (rows) {
    share(layout[1], layout[3], area.Height(), first, second);
    // Minimum sizes are not scaled; they are set as stored.
    bars.SetRowInfo(0, first, Minimum(layout[1]));
    bars.SetRowInfo(1, second, Minimum(layout[3]));
    bars.SetColumnInfo(0, Ideal(layout[2]), Minimum(layout[2]));
    bars.SetSplitRatio(LayoutRatio(layout[0]));
  } else {
    share(layout[0], layout[2], area.Width(), first, second);
    bars.SetRowInfo(0, Ideal(layout[3]), Minimum(layout[3]));
    bars.SetColumnInfo(0, first, Minimum(layout[0]));
    bars.SetColumnInfo(1, second, Minimum(layout[2]));
    bars.SetSplitRatio(LayoutRatio(layout[1]));
  }
  bars.MoveWindow(&area, TRUE);
  bars.RecalcLayout();
  return 1;
}

// Applies a record to this page, the counterpart of StoreRecord. The kind and request are set
// first because CreateFromClassName copies them to the page it makes.
void CViewCutPage::LoadRecord(PageFileNode& node) {
  pageKind = node.pageKind;
  displayRequest = node.request;
  if (node.IsSplit()) {
    memcpy(m_SplitLayout, node.layout, sizeof m_SplitLayout);
    SetPageId(node.unitId);
    // If the splitter could not be made there are no halves to receive the children, so their
    // records are skipped.
    if (!LoadSplit(node.pageState, node.layout)) return;
    CViewCutPage* halves[2] = {m_pFirstPage, m_pSecondPage};
    for (int half = 0; half < 2; ++half)
      if (halves[half] && node.children[half]) halves[half]->LoadRecord(*node.children[half]);
    return;
  }
  pageState = NotSplit;
  // The view style is taken over just for the classes whose record carries the container part;
  // other pages keep the style they have.
  if (HasContainerTail(node.nodeClass)) m_dwViewStyle = node.viewStyle;
  bool self = false;
  CViewCutPage* content = CreateFromClassName(node.hostedClass, 0, &self);
  auto* pane = content ? dynamic_cast<CCutBase*>(content->activePane) : nullptr;
  if (pane && node.activePane) {
    // The pane's data as the file held it, handed to the live pane.
    CMemFile buffer;
    {
      CArchive out(&buffer, CArchive::store);
      node.activePane->Serialize(out);
      // Closing flushes the archive's buffer into the memory file. Reading before that could find
      // the data cut short.
      out.Close();
    }
    buffer.SeekToBegin();
    CArchive in(&buffer, CArchive::load);
    pane->Serialize(in);
    in.Close();
  }
  m_nPageId = node.contentId;
  SetPageId(node.unitId);
  // a page made of an item of "插入内容" takes its tab title back from it
  if (content && content != this && node.contentId > 0)
    if (auto* container = dynamic_cast<CQVTabManagerView*>(this)) {
      // The items must exist before FindInsertContent can look up the id.
      BuildInsertContentMenu();
      if (const InsertContentItem* item = FindInsertContent(node.contentId)) {
        content->m_nPageId = node.contentId;
        container->SetTabText(item->text, content);
      }
    }
  // the page the record names is this one even where no class registry
  // made it
  if (!content && node.hostedClass == ContentClassName()) content = this;
  // Grid data goes to the content page, not to its container, as it does in StoreRecord.
  if (content) content->LoadGridRecord(node);
  // a unit saved locked in width or height is locked in its splitter again
  if (auto* unit = dynamic_cast<CQVSplitViewBase*>(this)) unit->TellSplitterLocks();
}

// ---- page files of live pages

std::unique_ptr<CCutBase> MakeStoredPane(const PageFileNode& leaf) {
  const int32_t kind = leaf.request.kind;
  // the pane of the kind's display, of no view and no instrument: the
  // index panes store their indices (the long-short pane its kind) after
  // the pane's own part; the star field and the Gann pane store only that
  // part, which a plain pane reads
  bool known = false;
  const PaneClass paneClass = ClassOfPageKind(kind, known);
  if (known && paneClass == PaneClass::TechAnalysis) return std::make_unique<CCutTechAnalysis>();
  PaneRequest request;
  // The pane gets the low 16 bits of the kind, while its class was chosen from the whole value:
  // 0x00010005 is passed on as 5.
  request.kind = kind & 0xFFFF;
  if (known && paneClass != PaneClass::StarField && paneClass != PaneClass::GannAnalysis &&
      paneClass != PaneClass::BasicInfo)
    if (CCutBase* pane = CreatePane(paneClass, request)) return std::unique_ptr<CCutBase>(pane);
  // An unknown kind, a pane that could not be created and the classes excluded above all end with
  // the plain pane, so the caller never gets null.
  return std::make_unique<CCutBase>();
}

// One record per view, in the order given. LoadPageViews matches records to views by position, so
// both calls need the same views in the same order.
bool SavePageViews(const char* path, const std::vector<CViewCutPage*>& views) {
  std::vector<PageFileNode> nodes(views.size());
  for (size_t index = 0; index < views.size(); ++index) {
    nodes[index].nodeClass = views[index]->GetRuntimeClass()->m_lpszClassName;
    views[index]->StoreRecord(nodes[index]);
  }
  return SavePageFile(path, nodes);
}

bool LoadPageViews(const char* path, const std::vector<CViewCutPage*>& views) {
  std::vector<PageFileNode> nodes(views.size());
  // The class names are filled in before reading, as LoadPageFile receives the records with the
  // classes of the views that will take them.
  for (size_t index = 0; index < views.size(); ++index)
    nodes[index].nodeClass = views[index]->GetRuntimeClass()->m_lpszClassName;
  CFileStatus status;
  // An existing file of length 0 counts as loaded and leaves the views as they are. A missing file
  // goes on to LoadPageFile.
  if (CFile::GetStatus(path, status) && status.m_size == 0) return true;
  // All records are read before a view is touched, so a failed read changes no page.
  if (!LoadPageFile(path, nodes)) return false;
  for (size_t index = 0; index < views.size(); ++index) {
    views[index]->LoadRecord(nodes[index]);
    if (CPageFrameState* frame = views[index]->GetFrameState())
      CViewCutPage::RebuildPaneArray(views[index], &frame->pages);
  }
  return true;
}

// Writes or reads one page, depending on the archive's direction. Both branches must keep the same
// order and widths: request, class name, a pane byte, the pane's data if any, an int page id and a
// 16-bit unit id.
void CViewCutPage::SaveByClassName(CArchive& archive) {
  if (archive.IsStoring()) {
    if (StockUserInfo* stock = GetCurrentStock()) displayRequest.code = stock->codeInfo;
    SerializeDisplayRequest(archive, displayRequest);
    archive << ContentClassName();
    CCutBase* pane = dynamic_cast<CCutBase*>(activePane);
    archive << static_cast<BYTE>(pane ? 1 : 0);
    if (pane) pane->Serialize(archive);
    archive << static_cast<int>(m_nPageId);
    archive << static_cast<WORD>(GetPageId());
    return;
  }
  DisplayRequest request;
  SerializeDisplayRequest(archive, request);
  CString className;
  archive >> className;
  // An overlong class name ends the load with an exception before this page's request is changed
  // or a page is made.
  if (className.GetLength() > pagefile::MaxClassName) AfxThrowArchiveException(CArchiveException::badClass);
  displayRequest = request;
  // Flag 1 keeps a new page from applying a request at creation; it gets the one just read below.
  // For an unknown class this page takes the data itself.
  CViewCutPage* page = CreateFromClassName(className, 1, nullptr);
  CViewCutPage* target = page ? page : this;
  if (page) {
    page->displayRequest = request;
    page->ApplyRequest();
  }
  BYTE hasPane = 0;
  archive >> hasPane;
  if (hasPane) {
    // The pane's data is read by the pane shown, else by a plain pane.
    CCutBase* pane = dynamic_cast<CCutBase*>(target->activePane);
    std::unique_ptr<CCutBase> spare;
    if (!pane) {
      spare = std::make_unique<CCutBase>();
      pane = spare.get();
    }
    // The data must be consumed even when no live pane wants it, since the two ids follow directly
    // after it in the archive.
    pane->Serialize(archive);
  }
  int id = 0;
  archive >> id;
  target->m_nPageId = id;
  WORD unit = 0;
  archive >> unit;
  target->SetPageId(unit);
}
