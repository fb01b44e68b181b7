// The sample quote program (see ui_sample_app.h).
#include "platform/mfc/tests/ui_sample_app.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

namespace sample_app {

namespace {
// These three tables are indexed by market number, 0 to 2 for the first exchange and 3 to 5 for
// the second. ExchangeName and the tree's steps of three rely on that order.
const char* const kMarketNames[kMarkets] = {"A股", "基金", "债券", "A股", "基金", "债券"};
const char* const kShortNames[kMarkets] = {"沪A", "沪基", "沪债", "深A", "深基", "深债"};
// The ranges must not overlap, because find and the watch list identify a quote by its code alone.
// A market holds at most 1667 quotes, so market 0 runs from 600000 to 601666 and market 3 from
// 000001 to 001667.
const int kCodeBase[kMarkets] = {600000, 500000, 10000, 1, 150000, 100000};

// the first index i with i * kMarkets / kCount == m
int FirstOfMarket(int m) { return (m * CQuoteDoc::kCount + kMarkets - 1) / kMarkets; }

// The sign is written apart from the digits because integer division would drop it for amounts
// under one unit: -5 gives "-0.05". Percentages in hundredths go through here too.
CString Money(int cents) {
  CString s;
  s.Format("%s%d.%02d", cents < 0 ? "-" : "", (cents < 0 ? -cents : cents) / 100, (cents < 0 ? -cents : cents) % 100);
  return s;
}

// Copies the text with its terminator into a movable block, the kind the clipboard and OLE
// transfers take. The caller hands the block on to a data source, which then owns it.
HGLOBAL TextBlock(const CString& s) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, s.GetLength() + 1);
  memcpy(::GlobalLock(h), (LPCSTR)s, s.GetLength() + 1);
  ::GlobalUnlock(h);
  return h;
}
}  // namespace

// An index outside the table gives an empty string, not null.
const char* MarketName(int m) { return m >= 0 && m < kMarkets ? kMarketNames[m] : ""; }
const char* ExchangeName(int m) { return m < 3 ? "沪市" : "深市"; }

// Windows returns the same number for the same registered name, so the drag source and the drop
// target agree on it. The static keeps it after the first call.
UINT QuoteFormat() {
  static UINT cf = ::RegisterClipboardFormat("Sample Quote Code");
  return cf;
}

// ---- the document ----
IMPLEMENT_DYNCREATE(CQuoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CQuoteDoc, CDocument)
ON_COMMAND(ID_SQ_REFRESH, OnRefresh)
END_MESSAGE_MAP()

BOOL CQuoteDoc::OnNewDocument() {
  // The framework calls this before the views get OnInitialUpdate, so the list finds m_quotes
  // already filled.
  if (!CDocument::OnNewDocument()) return FALSE;
  m_quotes.resize(kCount);
  // The fixed seed gives each new sheet the same prices, so results are repeatable.
  unsigned seed = 20261215;
  for (int i = 0; i < kCount; i++) {
    Quote& q = m_quotes[i];
    // Splits the rows into six nearly equal runs: rows 0 to 1666 are market 0, and row 1667 is the
    // first of market 1, since 1667 * 6 / 10000 is 1. k then counts from 0 within the market.
    q.market = i * kMarkets / kCount;
    int k = i - FirstOfMarket(q.market);
    q.code.Format("%06d", kCodeBase[q.market] + k);
    q.name.Format("%s%04d", kShortNames[q.market], k);
    // The unsigned product wraps by design. The low 8 bits are shifted out because they repeat
    // with a short period in this kind of generator. Prices come out from 1.00 to 999.99 and
    // changes from -10.00% to 10.00%.
    seed = seed * 1103515245u + 12345u;
    q.price = 100 + (int)((seed >> 8) % 99900);
    seed = seed * 1103515245u + 12345u;
    q.change = (int)((seed >> 8) % 2001) - 1000;
  }
  m_watch.RemoveAll();
  return TRUE;
}

void CQuoteDoc::Refresh() {
  for (int i = 0; i < (int)m_quotes.size(); i++) {
    // The step is -1, 0 or 1 by row: row 0 falls a cent, row 1 stays and row 2 rises.
    int step = i % 3 - 1;
    m_quotes[i].price += step;
    m_quotes[i].change += step;
  }
  m_nRefreshes++;
  // The list passes this hint to its base class, which invalidates the window, and repainting asks
  // for the new texts through OnGetDispInfo. The rows are not sorted again, so a list sorted by
  // price keeps its old order.
  UpdateAllViews(nullptr, kHintPrices);
}

// ---- the list of quotes ----
IMPLEMENT_DYNCREATE(CQuoteListView, CListView)
BEGIN_MESSAGE_MAP(CQuoteListView, CListView)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_SQ_GRID, OnGrid)
ON_UPDATE_COMMAND_UI(ID_SQ_GRID, OnUpdateGrid)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SEL, OnUpdateSelIndicator)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

BOOL CQuoteListView::PreCreateWindow(CREATESTRUCT& cs) {
  // The selection has to stay visible without focus, because choosing a market selects a row here
  // while the tree keeps the focus.
  cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS;
  return CListView::PreCreateWindow(cs);
}

void CQuoteListView::OnInitialUpdate() {
  CListView::OnInitialUpdate();
  CListCtrl& list = GetListCtrl();
  const Options& o = App()->m_options;
  list.SetExtendedStyle((o.fullRow ? LVS_EX_FULLROWSELECT : 0) | (o.grid ? LVS_EX_GRIDLINES : 0));
  // The column numbers are used again as subitem numbers in OnGetDispInfo, CompareQuotes and
  // OnPrint, so a new or moved column must be changed there too.
  list.InsertColumn(0, "代码", LVCFMT_LEFT, 64);
  list.InsertColumn(1, "名称", LVCFMT_LEFT, 80);
  list.InsertColumn(2, "最新价", LVCFMT_RIGHT, 72);
  list.InsertColumn(3, "涨跌幅", LVCFMT_RIGHT, 64);
  CQuoteDoc* doc = GetDoc();
  // Reserves room for all the rows at once, so the inserts below don't keep growing the control's
  // storage.
  list.SetItemCount((int)doc->m_quotes.size());
  for (int i = 0; i < (int)doc->m_quotes.size(); i++) {
    const Quote& q = doc->m_quotes[i];
    // The item data is the quote's index in m_quotes. It travels with the row when the list is
    // sorted, so other methods must go from a list position to a quote through GetItemData, never
    // by using the position itself.
    list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, q.code, 0, 0, 0, i);
    list.SetItemText(i, 1, q.name);
    // The control stores no text for these two columns and asks for it when needed, so a price
    // change needs a repaint and no item updates.
    list.SetItemText(i, 2, LPSTR_TEXTCALLBACK);
    list.SetItemText(i, 3, LPSTR_TEXTCALLBACK);
  }
}

void CQuoteListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == kHintMarket) {
    // the tree chose a market: its first quote in the current order
    CListCtrl& list = GetListCtrl();
    int n = list.GetItemCount();
    for (int i = 0; i < n; i++)
      if (GetDoc()->m_quotes[list.GetItemData(i)].market == m_nMarket) {
        // Index -1 means every item. The list allows several selected rows, so the old selection
        // must be cleared first or the new row would join it.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(i, FALSE);
        break;
      }
    return;
  }
  // The watch list isn't shown here, so the repaint is skipped.
  if (lHint == kHintWatch) return;
  CListView::OnUpdate(pSender, lHint, pHint);
}

void CQuoteListView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  *pResult = 0;
  // The control may ask for other things than text, and then there is no buffer to fill.
  if (!(di->item.mask & LVIF_TEXT) || !di->item.pszText || di->item.cchTextMax <= 0) return;
  // The control fills lParam with the row's item data, here the quote's index, so this lookup
  // holds in any sort order.
  const Quote& q = GetDoc()->m_quotes[di->item.lParam];
  CString s;
  if (di->item.iSubItem == 2) s = Money(q.price);
  else if (di->item.iSubItem == 3) s = Money(q.change) + "%";
  // Cuts the text to the buffer's size, terminator included.
  lstrcpyn(di->item.pszText, s, di->item.cchTextMax);
}

namespace {
// The list passes the item data of two rows, which are quote indexes, and the view as the third
// argument. The column and direction are read from the view, so SortBy must set them before it
// sorts.
int CALLBACK CompareQuotes(LPARAM a, LPARAM b, LPARAM self) {
  CQuoteListView* v = (CQuoteListView*)self;
  const Quote& x = v->GetDoc()->m_quotes[a];
  const Quote& y = v->GetDoc()->m_quotes[b];
  int r = 0;
  switch (v->m_nSortColumn) {
    case 0:
      r = strcmp(x.code, y.code);
      break;
    case 1:
      r = strcmp(x.name, y.name);
      break;
    case 2:
      r = x.price < y.price ? -1 : x.price > y.price;
      break;
    case 3:
      r = x.change < y.change ? -1 : x.change > y.change;
      break;
  }
  if (r == 0) r = a < b ? -1 : a > b;  // a stable order for equal keys
  // The negation covers the tie-break too: quotes 3 and 7 with equal prices come as 3, 7 ascending
  // and as 7, 3 descending.
  return v->m_bSortAscending ? r : -r;
}
}  // namespace

void CQuoteListView::SortBy(int column) {
  // A second click on the same column reverses it, while another column starts ascending. The
  // comparison needs the old m_nSortColumn, so that is replaced afterwards.
  m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : TRUE;
  m_nSortColumn = column;
  CListCtrl& list = GetListCtrl();
  list.SortItems(CompareQuotes, (DWORD_PTR)this);
  // the arrow in the header shows the column and direction
  CHeaderCtrl* header = list.GetHeaderCtrl();
  for (int i = 0; i < header->GetItemCount(); i++) {
    HDITEM hi{};
    // The format is read, changed and written back so that each column keeps its alignment, and
    // clearing both arrow bits removes the arrow from the column sorted before.
    hi.mask = HDI_FORMAT;
    header->GetItem(i, &hi);
    hi.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column) hi.fmt |= m_bSortAscending ? HDF_SORTUP : HDF_SORTDOWN;
    header->SetItem(i, &hi);
  }
  // Selected rows move with the sort, so the first of them is scrolled back into view.
  int sel = list.GetNextItem(-1, LVNI_SELECTED);
  if (sel >= 0) list.EnsureVisible(sel, FALSE);
}

void CQuoteListView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  SortBy(((NMLISTVIEW*)pNMHDR)->iSubItem);
  *pResult = 0;
}

CString CQuoteListView::SelectedRows() const {
  CString out;
  CListCtrl& list = GetListCtrl();
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) {
    // GetNextSelectedItem also advances pos, which ends the loop when it becomes null. Rows come
    // out in the list's current order.
    const Quote& q = GetDoc()->m_quotes[list.GetItemData(list.GetNextSelectedItem(pos))];
    out += q.code + "\t" + q.name + "\t" + Money(q.price) + "\r\n";
  }
  return out;
}

void CQuoteListView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* nm = (NMLISTVIEW*)pNMHDR;
  // Drags the one row under the mouse, even when several are selected.
  const Quote& q = GetDoc()->m_quotes[GetListCtrl().GetItemData(nm->iItem)];
  COleDataSource source;
  // Plain text serves other programs, while the registered format carries the bare code, which is
  // what CWatchDropTarget looks for.
  source.CacheGlobalData(CF_TEXT, TextBlock(q.code + "\t" + q.name));
  source.CacheGlobalData((CLIPFORMAT)QuoteFormat(), TextBlock(q.code));
  source.DoDragDrop(DROPEFFECT_COPY);
}

void CQuoteListView::OnEditCopy() {
  // The object lives on the heap because the clipboard goes on using it after this method returns.
  // SetClipboard hands it over, so it must not be deleted here.
  COleDataSource* source = new COleDataSource;
  source->CacheGlobalData(CF_TEXT, TextBlock(SelectedRows()));
  source->SetClipboard();
}

void CQuoteListView::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(GetListCtrl().GetSelectedCount() > 0); }

void CQuoteListView::OnGrid() {
  CListCtrl& list = GetListCtrl();
  // Flips the lines in this list alone and leaves m_options as it is, so the next ApplyOptions
  // replaces the choice made here.
  list.SetExtendedStyle(list.GetExtendedStyle() ^ LVS_EX_GRIDLINES);
}

void CQuoteListView::OnUpdateGrid(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck((GetListCtrl().GetExtendedStyle() & LVS_EX_GRIDLINES) != 0);
}

void CQuoteListView::OnUpdateSelIndicator(CCmdUI* pCmdUI) {
  CString s;
  s.Format("已选 %u", GetListCtrl().GetSelectedCount());
  pCmdUI->SetText(s);
  // A disabled status bar pane draws no text, so the pane must be enabled for the count to show.
  pCmdUI->Enable(TRUE);
}

void CQuoteFrame::OnFind() {
  CString code;
  ((CMainFrame*)AfxGetMainWnd())->m_wndFindBar.GetDlgItemText(IDC_SFIND_CODE, code);
  CListCtrl& list = GetList()->GetListCtrl();
  LVFINDINFO fi{};
  // Without the partial flag the whole text of the first column must match: "600000" is found,
  // "6000" is not. That column's text is stored in the control, so the search can see it.
  fi.flags = LVFI_STRING;
  fi.psz = code;
  int i = list.FindItem(&fi);
  if (i < 0) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  list.SetItemState(-1, 0, LVIS_SELECTED);
  list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.EnsureVisible(i, FALSE);
  SetActiveView(GetList());
}

BOOL CQuoteListView::OnPreparePrinting(CPrintInfo* pInfo) {
  CListCtrl& list = GetListCtrl();
  // A print cancelled in the dialog never reaches OnEndPrinting, so rows may be left from the last
  // attempt.
  m_printRows.clear();
  // One selected row is the usual state after a click or a find, so it counts as no choice and the
  // whole list is printed.
  if (list.GetSelectedCount() > 1) {
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
      m_printRows.push_back(i);
  } else {
    for (int i = 0; i < list.GetItemCount(); i++) m_printRows.push_back(i);
  }
  // Rounds up: 50 rows make one page, 51 make two and 10,000 make 200. It is set before the print
  // dialog opens so that the dialog can offer the right range.
  pInfo->SetMaxPage((UINT)((m_printRows.size() + kRowsPerPage - 1) / kRowsPerPage));
  return DoPreparePrinting(pInfo);
}

void CQuoteListView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  // a title, then the page's rows in four columns, a rule under the title
  CRect page = pInfo->m_rectDraw;
  int margin = page.Width() / 12;
  page.DeflateRect(margin, margin);
  int line = page.Height() / (kRowsPerPage + 3);
  CFont font;
  font.CreateFont(-line * 4 / 5, 0, 0, 0, FW_NORMAL, 0, 0, 0, 134, 0, 0, 0, 0, "宋体");
  CFont* old = pDC->SelectObject(&font);
  CString title;
  title.Format("%s  第 %u 页", (LPCSTR)GetDocument()->GetTitle(), pInfo->m_nCurPage);
  pDC->TextOut(page.left, page.top, title);
  pDC->MoveTo(page.left, page.top + line * 3 / 2);
  pDC->LineTo(page.right, page.top + line * 3 / 2);
  static const int widths[] = {2, 3, 2, 2};  // ninths of the width
  // Page numbers start at 1, so page 2 begins at entry 50 of m_printRows.
  size_t first = (pInfo->m_nCurPage - 1) * kRowsPerPage;
  for (size_t k = first; k < first + kRowsPerPage && k < m_printRows.size(); k++) {
    int y = page.top + line * (int)(k - first + 2);
    int x = page.left;
    for (int c = 0; c < 4; c++) {
      CString text = GetListCtrl().GetItemText(m_printRows[k], c);
      if (c >= 2) {
        const Quote& q = GetDoc()->m_quotes[GetListCtrl().GetItemData(m_printRows[k])];
        text = c == 2 ? Money(q.price) : Money(q.change) + "%";
      }
      pDC->TextOut(x, y, text);
      x += page.Width() * widths[c] / 9;
    }
  }
  // The local font is destroyed on return and must not still be selected into the device context
  // then.
  pDC->SelectObject(old);
}

void CQuoteListView::OnEndPrinting(CDC*, CPrintInfo*) { m_printRows.clear(); }

// ---- the tree of markets ----
DROPEFFECT CWatchDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  return OnDragOver(pWnd, pData, dwKeyState, point);
}

DROPEFFECT CWatchDropTarget::OnDragOver(CWnd*, COleDataObject* pData, DWORD, CPoint) {
  // Plain text is refused. The point is ignored, so a quote can be dropped anywhere on the tree.
  return pData->IsDataAvailable((CLIPFORMAT)QuoteFormat()) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CWatchDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT, CPoint) {
  // The returned block belongs to the caller, so the code is copied into a CString before the
  // block is freed.
  HGLOBAL h = pData->GetGlobalData((CLIPFORMAT)QuoteFormat());
  if (!h) return FALSE;
  CString code((LPCSTR)::GlobalLock(h));
  ::GlobalUnlock(h);
  ::GlobalFree(h);
  // The cast holds because the target is registered with the tree view itself, in its
  // OnInitialUpdate.
  CQuoteDoc* doc = ((CMarketTreeView*)pWnd)->GetDoc();
  for (INT_PTR i = 0; i < doc->m_watch.GetSize(); i++)
    if (doc->m_watch[i] == code) return TRUE;
  doc->m_watch.Add(code);
  doc->SetModifiedFlag();
  // With no sender given, the tree is notified too, and its OnUpdate rebuilds the nodes.
  doc->UpdateAllViews(nullptr, kHintWatch);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CMarketTreeView, CTreeView)
BEGIN_MESSAGE_MAP(CMarketTreeView, CTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

BOOL CMarketTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS;
  return CTreeView::PreCreateWindow(cs);
}

void CMarketTreeView::OnInitialUpdate() {
  CTreeView::OnInitialUpdate();
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM exchange = nullptr;
  for (int m = 0; m < kMarkets; m++) {
    if (m % 3 == 0) exchange = tree.InsertItem(ExchangeName(m));
    m_hMarket[m] = tree.InsertItem(MarketName(m), exchange);
    // The data is one more than the market, so the default 0 of exchange and watch nodes means no
    // market once OnSelChanged subtracts 1.
    tree.SetItemData(m_hMarket[m], m + 1);
    // A node without children can't be expanded, so this waits for the exchange's third market.
    if (m % 3 == 2) tree.Expand(exchange, TVE_EXPAND);
  }
  CString watch;
  watch.LoadString(IDS_SWATCH);
  m_hWatch = tree.InsertItem(watch);
  // Registering needs the window to exist and OLE to be started, which InitInstance does first.
  m_dropTarget.Register(this);
}

void CMarketTreeView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != kHintWatch || !m_hWatch) return;
  // the watch list's codes under its node, in the order they were added
  CTreeCtrl& tree = GetTreeCtrl();
  while (HTREEITEM child = tree.GetChildItem(m_hWatch)) tree.DeleteItem(child);
  for (INT_PTR i = 0; i < GetDoc()->m_watch.GetSize(); i++) tree.InsertItem(GetDoc()->m_watch[i], m_hWatch);
  tree.Expand(m_hWatch, TVE_EXPAND);
}

void CMarketTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM item = ((NMTREEVIEW*)pNMHDR)->itemNew.hItem;
  int m = item ? (int)GetTreeCtrl().GetItemData(item) - 1 : -1;
  if (m < 0) return;
  CQuoteListView* list = ((CQuoteFrame*)GetParentFrame())->GetList();
  // The hint carries no market number, so it must be stored in the list before the views are
  // updated.
  list->m_nMarket = m;
  GetDoc()->UpdateAllViews(this, kHintMarket);
}

// ---- the sheet's frame ----
IMPLEMENT_DYNCREATE(CQuoteFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CQuoteFrame, CMDIChildWnd)
ON_COMMAND(ID_SQ_FIND, OnFind)
END_MESSAGE_MAP()

BOOL CQuoteFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
  // The base class is not called, as it would create a single view. Both panes get the same
  // pContext and so share one document. A static splitter needs all its panes created here.
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CMarketTreeView), CSize(120, 0), pContext) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CQuoteListView), CSize(0, 0), pContext))
    return FALSE;
  // Commands such as copy and print go to the active view first, and the list is the one that
  // handles them.
  SetActiveView((CView*)m_wndSplitter.GetPane(0, 1));
  return TRUE;
}

// ---- the order form ----
IMPLEMENT_DYNCREATE(COrderDoc, CDocument)

IMPLEMENT_DYNCREATE(COrderForm, CFormView)
BEGIN_MESSAGE_MAP(COrderForm, CFormView)
ON_NOTIFY(TCN_SELCHANGE, IDC_STAB, OnTabChange)
END_MESSAGE_MAP()

COrderForm::COrderForm() : CFormView(IDD_SFORM) {}

void COrderForm::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STAB, m_tab);
}

void COrderForm::OnInitialUpdate() {
  // The base call runs the data exchange that attaches m_tab to its control, so the tab can't be
  // used before it.
  CFormView::OnInitialUpdate();
  // Keeps the tabs from being added twice if this runs again.
  if (m_tab.GetItemCount() == 0) {
    m_tab.InsertItem(0, "下单");
    m_tab.InsertItem(1, "预警");
  }
  ShowPage(0);
}

void COrderForm::ShowPage(int page) {
  // Zeros pad the shorter group and are skipped below.
  static const int pages[2][4] = {{IDC_SCODE_LABEL, IDC_SCODE, IDC_SQTY_LABEL, IDC_SQTY},
                                  {IDC_SALERT, IDC_SLIMIT, 0, 0}};
  m_nPage = page;
  for (int p = 0; p < 2; p++)
    for (int id : pages[p])
      if (id) GetDlgItem(id)->ShowWindow(p == page ? SW_SHOW : SW_HIDE);
  // Setting the tab from code sends no TCN_SELCHANGE, so this doesn't lead back into OnTabChange.
  if (m_tab.GetCurSel() != page) m_tab.SetCurSel(page);
}

void COrderForm::OnTabChange(NMHDR*, LRESULT* pResult) {
  ShowPage(m_tab.GetCurSel());
  *pResult = 0;
}

// ---- the main frame ----
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_SEL, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  // Returning -1 from here makes window creation fail, and LoadFrame then reports it to
  // InitInstance.
  if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
      !m_wndToolBar.LoadToolBar(IDR_SMAIN))
    return -1;
  if (!m_wndFindBar.Create(this, IDD_SFINDBAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR)) return -1;
  // The rebar takes bars that already exist, so it comes after the toolbar and find bar.
  if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar) || !m_wndReBar.AddBar(&m_wndFindBar)) return -1;
  if (!m_wndStatusBar.Create(this) ||
      !m_wndStatusBar.SetIndicators(kIndicators, sizeof kIndicators / sizeof kIndicators[0]))
    return -1;
  return 0;
}

// ---- the application ----
BEGIN_MESSAGE_MAP(CSampleApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_SQ_FORM, OnNewForm)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_SQ_OPTIONS, OnOptions)
END_MESSAGE_MAP()

BOOL CSampleApp::InitInstance() {
  // Drag and drop and the OLE clipboard both need this, so it comes before any window.
  if (!AfxOleInit()) return FALSE;
  m_pQuoteTemplate = new CMultiDocTemplate(IDR_SQUOTE, RUNTIME_CLASS(CQuoteDoc), RUNTIME_CLASS(CQuoteFrame),
                                           RUNTIME_CLASS(CQuoteListView));
  AddDocTemplate(m_pQuoteTemplate);
  m_pFormTemplate = new CMultiDocTemplate(IDR_SFORM, RUNTIME_CLASS(COrderDoc), RUNTIME_CLASS(CMDIChildWnd),
                                          RUNTIME_CLASS(COrderForm));
  AddDocTemplate(m_pFormTemplate);
  CMainFrame* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_SMAIN)) {
    delete frame;
    return FALSE;
  }
  m_pMainWnd = frame;
  frame->ShowWindow(m_nCmdShow);
  frame->UpdateWindow();
  OnFileNew();
  return TRUE;
}

int CSampleApp::ExitInstance() { return CWinApp::ExitInstance(); }

// Opens from the quote template directly; with two templates registered, the framework's own
// handler would ask which one to use.
void CSampleApp::OnFileNew() { m_pQuoteTemplate->OpenDocumentFile(nullptr); }

void CSampleApp::OnNewForm() { m_pFormTemplate->OpenDocumentFile(nullptr); }

void CSampleApp::OnAppAbout() {
  m_nAbout++;
  CString s;
  s.LoadString(IDS_SABOUT);
  AfxMessageBox(s, MB_OK | MB_ICONINFORMATION);
}

void CSampleApp::ApplyOptions() {
  POSITION pos = m_pQuoteTemplate->GetFirstDocPosition();
  while (pos) {
    CDocument* doc = m_pQuoteTemplate->GetNextDoc(pos);
    for (POSITION v = doc->GetFirstViewPosition(); v;) {
      CView* view = doc->GetNextView(v);
      if (CQuoteListView* list = dynamic_cast<CQuoteListView*>(view)) {
        // Clears just the two styles the options control, so any others the list has are kept. The
        // cast above skips the tree views.
        DWORD ex = list->GetListCtrl().GetExtendedStyle() & ~(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        if (m_options.grid) ex |= LVS_EX_GRIDLINES;
        if (m_options.fullRow) ex |= LVS_EX_FULLROWSELECT;
        list->GetListCtrl().SetExtendedStyle(ex);
      }
    }
  }
}

void CSampleApp::OnOptions() {
  CPropertySheet sheet(IDS_SOPTIONS, m_pMainWnd);
  CViewPage view;
  CAlertPage alert;
  // The pages edit copies, so cancelling leaves m_options alone. A page the user never opens runs
  // no data exchange, and these starting values then come back unchanged.
  view.m_bGrid = m_options.grid;
  view.m_bFullRow = m_options.fullRow;
  alert.m_nLimit = m_options.limit;
  alert.m_bBeep = m_options.beep;
  sheet.AddPage(&view);
  sheet.AddPage(&alert);
  if (sheet.DoModal() != IDOK) return;
  m_options.grid = view.m_bGrid;
  m_options.fullRow = view.m_bFullRow;
  m_options.limit = alert.m_nLimit;
  m_options.beep = alert.m_bBeep;
  ApplyOptions();
}

}  // namespace sample_app
