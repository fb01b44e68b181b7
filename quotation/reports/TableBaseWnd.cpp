/*
 * Hosts one grid with its own scroll bars, a tab strip and a splitter between strip and horizontal
 * bar. OpenTable turns a request into a title, puts it in the default item, lets CreateGridTable
 * reuse or replace the grid, and then has a quote report open the request. Most other calls check
 * IsTableValid and pass on to the grid, answering 0 or doing nothing without one. Size changes go
 * through LayoutAt to PlaceChildren, and DeleteAll takes the grid and the tabs down, both when the
 * window is destroyed and in the destructor.
 */
#include "quotation/reports/TableBaseWnd.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/grid/GridLook.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/reports/ReportAnalysisGrid.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/reports/ReportFeed.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageFile.h"
#include "platform/idtable.h"

IMPLEMENT_DYNCREATE(CTableBaseWnd, CWnd)

namespace {
constexpr UINT kHorzBarId = 257;
constexpr UINT kVertBarId = 258;
constexpr int kVertBarWidth = 16;
constexpr int kSplitterWidth = 5;
constexpr int kRightMargin = 50;
constexpr int kPromptTop = 18;
constexpr int kAnswerKind = 4;
constexpr UINT kFirstRankingCommand = 27221, kLastRankingCommand = 27280;
constexpr UINT kFirstGridId = 1000;
constexpr COLORREF kSplitterColor = RGB(46, 44, 44);
constexpr COLORREF kPromptColor = RGB(255, 0, 0);
// Selects the digit of the request's flags that MakeTableTitle switches on.
constexpr uint32_t kListMask = 0xF00;
constexpr size_t kNameChars = 31;
constexpr int kMarketTypes = 12;
constexpr DWORD kStripStyle = 0x80000;
constexpr size_t kTabTextChars = 128;

// A grid with a window deletes itself when the window goes.
void DestroyGrid(CQVGridTable* grid) {
  if (!grid) return;
  if (grid->GetSafeHwnd()) grid->DestroyWindow();
  else delete grid;
}

// CreateGridTable makes a new grid for these kinds only; any other kind gets none.
bool IsQuoteTableKind(int32_t kind) { return kind == 130 || kind == 132 || kind == 133 || kind == 272; }

void CopyName(char* to, size_t size, const CString& text) {
  memset(to, 0, size);
  // The buffer is zeroed and its last byte left out, so a longer text is cut and still ends in a
  // zero.
  strncpy(to, text.GetString(), size - 1);
}
}  // namespace

const char* const CTableBaseWnd::EmptyPrompt = "鼠标单击加载报价...";

void TabItemData::DeleteChildren() {
  while (!children.empty()) {
    TabItemData* last = children.back();
    // The child leaves the list before it is deleted, so the list never holds a dangling pointer.
    children.pop_back();
    delete last;  // its own children first
  }
}

int TabItemData::ShowChildMenu(CPoint point) {
  auto* window = dynamic_cast<CTableBaseWnd*>(owner);
  if (children.empty() || !window) return 0;
  CMenu menu;
  menu.CreatePopupMenu();
  // Commands start at 1 because 0 from TrackMenu means nothing was chosen; command 1 is
  // children[0].
  for (size_t i = 0; i < children.size(); ++i)
    menu.AppendMenu(MF_STRING, static_cast<UINT>(i + 1), FixedText(children[i]->title, sizeof children[i]->title));
  const UINT chosen = window->TabStrip().TrackMenu(&menu, point);
  if (chosen == 0 || chosen > children.size()) return 0;
  // OpenTable writes a title into the record it is given, so it gets a copy and the child's record
  // stays as it was.
  DisplayRequest record = children[chosen - 1]->record;
  return window->OpenTable(&record, 0, 1);
}

BEGIN_MESSAGE_MAP(CTableBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTableBaseWnd::CTableBaseWnd()
    : m_tab(kStripStyle | cooltab::ReportStyle), m_splitRect(0, 0, 0, 0), m_dragPoint(0, 0) {}

// After a normal OnDestroy the grid is already gone and DeleteAll finds little to do. It leaves
// the default item's children alone, so they are freed here.
CTableBaseWnd::~CTableBaseWnd() {
  DeleteAll(true);
  m_defaultItem.DeleteChildren();
}

BOOL CTableBaseWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  // Set before the window exists, because the size message during creation lays out the window and
  // HidesScrollBars reads this member.
  m_pParentView = parent;
  const BOOL made = CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
  if (made && !m_tab.GetSafeHwnd()) {
    m_tab.Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, static_cast<UINT>(-1));
    m_tab.AddFixedButtons(m_nCategoryButtons);
    // The layout made during creation had no strip yet; this one makes room for it.
    Relayout();
  }
  return made;
}

int CTableBaseWnd::GetTabHeight() {
  if (!m_bShowTab || !m_tab.GetSafeHwnd()) return 0;
  // A fifth is added to the wanted height in whole pixels: 20 gives 24.
  return m_tab.GetWantedSize().cy * 6 / 5;
}

int CTableBaseWnd::ActivatePage(CWnd* page, int) {
  if (!page) page = GetParentPage();
  if (!page) return 0;
  // Climbs to the nearest CQVChildFrame, however many windows lie between; without one nothing is
  // activated and the answer is 0.
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CQVChildFrame*>(window)) {
      frame->SetActivePane(page);
      return 1;
    }
  return 0;
}

CString CTableBaseWnd::MarketTextOf(const DisplayRequest* record, CWnd*) {
  if (!record) return CString();
  // the page frames keep no market text of their own: the record's market
  CString text;
  // The cast to 16 bits drops the upper half of the type. 0x5009 gives "5000"; a type without a
  // market digit gives "6000" below.
  const uint16_t market = static_cast<uint16_t>(record->code.type) & 0xF000;
  if (market) text.Format("%hx", market);
  if (text.IsEmpty()) text = "6000";
  return text;
}

int CTableBaseWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // The bars start without a size; PlaceChildren gives them their places.
  const CRect none(0, 0, 0, 0);
  m_hScroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, none, this, kHorzBarId);
  m_vScroll.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, none, this, kVertBarId);
  if (CFont* font = GetGridLook().GetFont(GridFont::Cell)) SendMessage(WM_SETFONT, (WPARAM)font->GetSafeHandle(), 0);
  return 0;
}

// A quote report answers its own request; another grid answers the setting that CreateGridTable
// gave it, read back as the same type. The pointer belongs to the grid, so do not keep it across
// OpenTable or DeleteAll.
const DisplayRequest* CTableBaseWnd::GetCurStock() const {
  auto* report = dynamic_cast<CGridTableReport*>(m_pGrid);
  if (report) return &report->GetStock();
  return m_pGrid ? reinterpret_cast<const DisplayRequest*>(m_pGrid->GetTableSetting()) : nullptr;
}

int CTableBaseWnd::IsTableValid(CWnd* window) {
  // A given window is tested in place of the grid, so the answer then says nothing about the
  // table.
  if (window) return ::IsWindow(window->GetSafeHwnd()) ? 1 : 0;
  return m_pGrid && ::IsWindow(m_pGrid->GetSafeHwnd()) ? 1 : 0;
}

// ---- forwarding

int CTableBaseWnd::ResetTable(int, int) {
  // The font comes first because the strip's height, which the layout uses, is asked from the
  // strip. Both steps run even without a table, when the answer is 0.
  if (m_tab.GetSafeHwnd()) m_tab.RefreshFont();
  Relayout();
  if (!IsTableValid()) return 0;
  m_pGrid->ResetColumnWidths();
  m_pGrid->Invalidate(FALSE);
  return 1;
}

int CTableBaseWnd::OnAnswerData(const void* notification) {
  if (!IsTableValid() || !notification) return 0;
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  // Only a completed receipt with data goes on; other notifications answer 0.
  if (note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete || !note->data)
    return 0;
  const BYTE* bytes = platform::ResolveAs<BYTE>(note->data);
  // The length is cast to size_t below, where a negative one would become huge.
  if (!bytes || note->total <= 0) return 0;
  m_pGrid->OnCommNotify(kAnswerKind, bytes, static_cast<size_t>(note->total));
  return 1;
}

int CTableBaseWnd::RequestRealTimeData(int, int, const void*) {
  const int valid = IsTableValid();
  if (valid) m_pGrid->RequestRealTimeData();
  // The caption is refreshed without a table too; the result tells only whether there was one to
  // request for.
  UpdateCaption();
  return valid;
}

void CTableBaseWnd::RefreshRows() {
  if (!RequestRealTimeData(-1, -1, nullptr)) return;
  m_pGrid->Invalidate(FALSE);
}

void CTableBaseWnd::UpdateCaption() {
  // the page frame's caption: its name with the table's title
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(window)) {
      // Only the nearest MDI child counts; its main frame builds the title text.
      if (CMDIFrameWnd* main = frame->GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
      return;
    }
}

int CTableBaseWnd::ExportText() { return IsTableValid() ? m_pGrid->ExportToText() : 0; }

int CTableBaseWnd::SaveList(const CString& path, int kind, int) {
  return IsTableValid() ? m_pGrid->Save(path, kind) : 0;
}

int CTableBaseWnd::ExportTable(const CString& file, int kind, CWnd*) {
  if (!IsTableValid() || file.IsEmpty()) return 0;
  constexpr int kPictureKind = 2;
  const int saved = SaveList(file, kind, 0);
  // Save answers 0 for a picture that succeeded but 1 for the other kinds; both become 1 here.
  return (kind == kPictureKind ? saved == 0 : saved == 1) ? 1 : 0;
}

int CTableBaseWnd::OnGridCommand(UINT id) {
  if (!IsTableValid()) return 0;
  // the ranking menu's commands rank the market quote table's rows
  if (id >= kFirstRankingCommand && id <= kLastRankingCommand)
    if (auto* report = dynamic_cast<CGridTableReport*>(m_pGrid)) return report->OnMenuCommand(id) ? 1 : 0;
  m_pGrid->OnTableCommand(id);
  return 1;
}

// The grid carries the print job through PreparePrint, PrintPage and EndPrint, so call them in
// that order with the same table open.
int CTableBaseWnd::PreparePrint(CDC* dc, CPrintInfo* info) {
  if (!IsTableValid()) return 0;
  m_pGrid->OnBeginPrinting(dc, info);
  return 1;
}

int CTableBaseWnd::PrintPage(CDC* dc, CPrintInfo* info) {
  if (!IsTableValid()) return 0;
  m_pGrid->OnPrint(dc, info);
  return 1;
}

int CTableBaseWnd::EndPrint(CDC* dc, CPrintInfo* info) {
  if (!IsTableValid()) return 0;
  m_pGrid->OnEndPrinting(dc, info);
  return 1;
}

int CTableBaseWnd::GetStockList(CArray<StockUserInfo*, StockUserInfo*>* out, int scope) {
  if (!out || !IsTableValid()) return 0;
  // Scope 2 asks for the rows of the grid's request; any other value gives all rows.
  if (scope == 2) return m_pGrid->GetRequestRowStocks(out, 0);
  return m_pGrid->GetAllRowStocks(out);
}

RequestPacket CTableBaseWnd::MakeRequest(BYTE serial, int* length) {
  RequestPacket packet;
  // Without a table the packet stays empty and the length is 0.
  if (IsTableValid()) packet = m_pGrid->MakeAskData(serial, nullptr);
  if (length) *length = static_cast<int>(packet.size());
  return packet;
}

CWnd* CTableBaseWnd::GetParentPage() {
  // Before the window exists the parent passed to Create stands in. A parent that is not a page
  // view gives null.
  CWnd* parent = GetSafeHwnd() ? GetParent() : m_pParentView;
  // the page views' class, by name: its header and the grid's do not meet
  CRuntimeClass* page = CRuntimeClass::FromName("CViewCutPage");
  return parent && page && parent->IsKindOf(page) ? parent : nullptr;
}

int CTableBaseWnd::DeleteSelectedFromBlock() {
  if (m_nCurrentTab < 0 || m_nCurrentTab >= static_cast<int>(m_tabItems.size())) return 0;
  TabItemData* item = m_tabItems[static_cast<size_t>(m_nCurrentTab)];
  if (!item || !item->grid) return 0;
  item->grid->DeleteSelectedFromBlock(item->title);
  return 0;
}

CWnd* CTableBaseWnd::SetParentView(CWnd* window) {
  if (!GetSafeHwnd()) return nullptr;
  // The grid's page view takes its dropped rows, shows the menu of a right
  // click on its rows and lets the server's sorted pages in.
  if (window && m_pGrid) {
    CRuntimeClass* page = CRuntimeClass::FromName("CViewCutPage");
    // This runs before the comparison with the present parent on purpose: OpenTable passes the
    // same parent again so that a newly made grid gets its drop target.
    m_pGrid->SetDropTarget(page && window->IsKindOf(page) ? window : nullptr);
  }
  CWnd* previous = GetParent();
  // Null means the parent did not change, not that the call failed.
  if (window == previous) return nullptr;
  SetParent(window);
  m_pParentView = window;
  return previous;
}

// ---- opening a table

CString CTableBaseWnd::MakeTableTitle(const DisplayRequest& record, CString* categoryName) {
  // Asked for every list type, since OpenTable shows the category as window text even where the
  // title is a fixed one.
  CString category = GetPublicData()->GetCategoryName(&record, 0);
  CString title;
  switch (record.flags & kListMask) {
    case 0x100:
      title = category;
      break;
    case 0x200:
    case 0x300:
      title = category = record.GetName();
      break;
    case 0x700:
      title = "条件选股";
      break;
    case 0xA00:
      title = "股本权息";
      break;
    case 0xB00:
      title = "财务数据";
      break;
    case 0xC00:
      title = "财务指标";
      break;
    case 0xD00:
      title = "基金周报";
      break;
    // Any other list type leaves the title empty; OpenTable then makes no new grid and works with
    // the one already there.
    default:
      break;
  }
  if (categoryName) *categoryName = category;
  return title;
}

// Every request shares the one default item, so the pointer stays valid but its contents change
// with the next call. The index stays -1, as the item belongs to no tab in the strip.
TabItemData* CTableBaseWnd::GetTabItemData(const CString& title, const DisplayRequest& record, int* index) {
  if (index) *index = -1;
  if (title.IsEmpty()) return nullptr;
  m_defaultItem.record = record;
  CopyName(m_defaultItem.title, sizeof m_defaultItem.title, title);
  return &m_defaultItem;
}

CQVGridTable* CTableBaseWnd::CreateGridTable(const CString& title, const DisplayRequest& record, TabItemData* item,
                                             int id, const CString&) {
  CQVGridTable* grid = nullptr;
  // the item already holds the new record here, so the window's grid is
  // reused for any record of a kind it can show
  if (m_pGrid && item && item->record.kind == record.kind) grid = m_pGrid;
  if (!grid) {
    if (!IsQuoteTableKind(record.kind)) return nullptr;
    auto* made = new CGridTableReport;
    // A negative id, which OpenTable passes, stands for the first grid id, 1000.
    const UINT gridId = id < 0 ? kFirstGridId : static_cast<UINT>(id);
    if (!made->Create(CRect(0, 0, 0, 0), this, gridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
      DestroyGrid(made);
      return nullptr;
    }
    grid = made;
  }
  CString style = "缺省";
  if (auto* report = dynamic_cast<CGridTableReport*>(grid)) {
    report->SetStock(record);
    report->SetTitle(title);
    // The report answers the name of the style it loaded, and the item keeps that name; other
    // grids keep "缺省".
    style = report->LoadHeaderStyle("缺省");
  } else {
    grid->SetTableSetting(&record);
  }
  if (item) {
    item->styleName = style;
    item->record = record;
  }
  if (grid != m_pGrid) {
    // Asked before the old grid goes, because destroying a window can move the focus.
    const bool focused = GridTakesFocus();
    DestroyGrid(m_pGrid);
    m_pGrid = grid;
    // The bars keep a window handle, so both must be turned to the new grid or their scrolling
    // would go to the destroyed one.
    m_hScroll.SetNotifyWindow(grid->GetSafeHwnd());
    m_vScroll.SetNotifyWindow(grid->GetSafeHwnd());
    Relayout();
    if (focused) grid->SetFocus();
  }
  return grid;
}

bool CTableBaseWnd::GridTakesFocus() {
  HWND focus = ::GetFocus();
  if (!focus || !GetSafeHwnd()) return false;
  if (focus == GetSafeHwnd()) return true;
  // the market quote page passes its focus on to its table, also when the
  // table comes after the page took the focus
  CWnd* parent = GetParent();
  CRuntimeClass* quotePage = CRuntimeClass::FromName("CViewReport");
  return parent && focus == parent->GetSafeHwnd() && quotePage && parent->IsKindOf(quotePage);
}

// Answers 1 whenever the window has a grid in the end, whatever status the report returned. The
// caller's record is changed: its name becomes the table's title.
int CTableBaseWnd::OpenTable(DisplayRequest* record, int mode, int) {
  if (!record) return 0;
  CString category;
  const CString title = MakeTableTitle(*record, &category);
  // The title is a string of its own, so zeroing the name loses nothing even when the title came
  // from it.
  if (!title.IsEmpty()) CopyName(record->name, kNameChars + 1, title);
  int index = -1;
  if (TabItemData* item = GetTabItemData(title, *record, &index)) {
    item->grid = CreateGridTable(title, *record, item, -1, category);
    // Replaces the title that GetTabItemData put in the item; for a list such as "条件选股" the two
    // can differ.
    CopyName(item->title, sizeof item->title, category);
    SetWindowText(category);
    OnTableOpened(*record, 1);
    // The parent stays the same; the call connects the grid to its page.
    SetParentView(GetParent());
  }
  auto* report = dynamic_cast<CGridTableReport*>(m_pGrid);
  if (!m_pGrid) return 0;
  if (report) {
    const int status = report->OpenReport(record, mode);
    // Statuses 0 and 3 leave the view as it is; any other one refreshes it.
    if (status != 0 && status != 3) report->RefreshView();
  }
  return 1;
}

bool CTableBaseWnd::HidesScrollBars() {
  // The parent is asked through an interface it may not have; without it the bars are not hidden.
  auto* host = dynamic_cast<ReportPageHost*>(m_pParentView);
  return host && (host->GetReportPageState() & kPageHidesScrollBars) != 0;
}

CString CTableBaseWnd::GetTitle() {
  CString title = m_pGrid ? m_pGrid->GetTitle() : CString();
  if (title.IsEmpty() && GetSafeHwnd()) GetWindowText(title);
  // A single space keeps the answer from ever being empty.
  if (title.IsEmpty()) title = " ";
  return title;
}

// The kinds are those of SB_HORZ (0) and SB_VERT (1). Null until OnCreate has made the bar.
CScrollBar* CTableBaseWnd::GetGridScrollBar(int kind) {
  if (kind == 0) return m_hScroll.GetSafeHwnd() ? &m_hScroll : nullptr;
  if (kind == 1) return m_vScroll.GetSafeHwnd() ? &m_vScroll : nullptr;
  return nullptr;
}

// For types 0x5009 and 0x5210 the twelve values run in steps of 0x10: 0x5009, 0x5019 and so on up
// to 0x50B9. Any other type gets twelve zeros.
void CTableBaseWnd::FillMarketTypes(DisplayRequest* record) {
  if (!record) return;
  const uint16_t type = static_cast<uint16_t>(record->code.type);
  for (int i = 0; i < kMarketTypes; ++i)
    record->values[i] =
        (type == 0x5009 || type == 0x5210) ? static_cast<int16_t>(type + 0x10 * i) : static_cast<int16_t>(0);
}

void CTableBaseWnd::ResetMarketTypes(DisplayRequest* record) {
  if (!record) return;
  const uint16_t type = static_cast<uint16_t>(record->code.type);
  // The two types that FillMarketTypes expands keep their list; for any other type the whole array
  // is cleared.
  if (type == 0x5009 || type == 0x5210) return;
  memset(record->values, 0, sizeof record->values);
}

// Deletes the tabs, and with destroyGrid also the grid. Without it the grid stays open while the
// strip is emptied. Calling it again is harmless, as everything it frees is emptied or nulled.
void CTableBaseWnd::DeleteAll(bool destroyGrid) {
  while (!m_tabItems.empty()) {
    TabItemData* last = m_tabItems.back();
    m_tabItems.pop_back();
    delete last;
  }
  if (destroyGrid && m_pGrid) {
    CQVGridTable* grid = m_pGrid;
    // Cleared before the window is destroyed, so that calls arriving meanwhile find no table
    // rather than a half-destroyed one.
    m_pGrid = nullptr;
    m_hScroll.SetNotifyWindow(nullptr);
    m_vScroll.SetNotifyWindow(nullptr);
    m_defaultItem.grid = nullptr;
    auto* analysis = dynamic_cast<CGridReportAnalysisBase*>(grid);
    // Only an analysis grid that has a window needs the longer way below, because its
    // DestroyWindow can refuse.
    if (!analysis || !analysis->GetSafeHwnd()) {
      DestroyGrid(grid);
    } else if (!analysis->DestroyWindow()) {
      CString line;
      line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\TableBaseWnd", 904, "删除表格错误");
      WriteRunLog(line);
      // the run could not be stopped: the window goes all the same, its
      // reports then find no window
      analysis->ForceDestroy();
    }
  }
  // From the destructor the strip's window may be gone already.
  if (m_tab.GetSafeHwnd()) {
    m_tab.DeleteAllItems();
    m_tab.DeleteLeftButtons();
  }
  m_nCurrentTab = -1;
  m_tabLines.RemoveAll();
}

void CTableBaseWnd::Serialize(CArchive& archive) {
  try {
    const int tabs = m_tab.GetSafeHwnd() ? m_tab.GetItemCount() : 0;
    if (archive.IsStoring()) {
      // The stream holds the tab count, then for each tab its text, cut to 128 bytes, and its
      // request. Reading must follow the same order.
      archive << static_cast<int32_t>(tabs);
      for (int i = 0; i < tabs; ++i) {
        CQelCoolTab::QelTCItem* tab = m_tab.GetTab(i);
        archive << tab->text.Left(static_cast<int>(kTabTextChars));
        auto* item = static_cast<TabItemData*>(tab->data);
        // A tab without data writes an empty request, so that each tab takes the same fields when
        // read.
        DisplayRequest record = item ? item->record : DisplayRequest();
        SerializeDisplayRequest(archive, record);
      }
      return;
    }
    int32_t count = 0;
    archive >> count;
    for (int32_t i = 0; i < count; ++i) {
      CString text;
      archive >> text;
      DisplayRequest record;
      SerializeDisplayRequest(archive, record);
      CQelCoolTab::QelTCItem* tab = i < tabs ? m_tab.GetTab(i) : nullptr;
      if (!tab) continue;  // a tab this window does not have: read and dropped
      TCITEM description{};
      // Only the text is marked as set, so the tab keeps its data pointer, which is used next.
      description.mask = TCIF_TEXT;
      description.pszText = const_cast<char*>(text.GetString());
      m_tab.SetItem(i, &description);
      if (auto* item = static_cast<TabItemData*>(tab->data)) {
        item->record = record;
        // The open report holds a request of its own and has to be given the new one too.
        if (auto* report = dynamic_cast<CGridTableReport*>(item->grid)) report->SetStock(record);
      }
    }
  } catch (CException* error) {
    error->Delete();  // the tabs keep what was read
  }
}

// ---- layout

void CTableBaseWnd::Relayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutAt(client.Width(), client.Height());
}

void CTableBaseWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutAt(cx, cy);
}

void CTableBaseWnd::OnGridBarShown() {
  // Called while children are being placed, it only leaves a note for LayoutAt; placing them again
  // from inside would nest the layouts.
  if (m_bLayingOut) m_bLayoutAgain = true;
  else Relayout();
}

void CTableBaseWnd::LayoutAt(int width, int height) {
  // A window without any size, as while it is being created, is left alone.
  if (!GetSafeHwnd() || width + height <= 0) return;
  // The grid's new size may change its pages and so show or hide its bar.
  m_bLayingOut = true;
  PlaceChildren(width, height);
  m_bLayingOut = false;
  if (m_bLayoutAgain) {
    // Cleared before the second pass, or the next layout would run twice for no reason.
    m_bLayoutAgain = false;
    PlaceChildren(width, height);
  }
}

// With 800 by 600, a strip height of 24, both bars shown and a horizontal bar of 200, the grid
// takes 787 by 576, the horizontal bar starts at 600, the splitter covers 595 to 600 and the strip
// is 596 wide.
void CTableBaseWnd::PlaceChildren(int width, int height) {
  const int tabHeight = m_bShowTab ? GetTabHeight() : 0;
  const bool hides = HidesScrollBars();
  int stripTop = height - tabHeight;
  const bool horzShown = m_hScroll.GetSafeHwnd() && m_hScroll.IsWindowVisible();
  const bool vertShown = m_vScroll.GetSafeHwnd() && m_vScroll.IsWindowVisible();
  // Where the page hides the bars they get width 0 but keep their visible state.
  const int vertWidth = hides ? 0 : kVertBarWidth;
  // Only the local width is limited to the window; the width the user dragged is kept for when the
  // window grows again.
  const int horzWidth = (hides || !horzShown) ? 0 : std::min(m_nHScrollWidth, width);
  if (m_pGrid && m_pGrid->GetSafeHwnd()) {
    CRect grid(0, 0, width, height - tabHeight);
    // The grid gives up 13 of the bar's 16 pixels, so the bar's last 3 fall outside the window.
    if (vertShown && vertWidth > 0) grid.right -= vertWidth - 3;
    m_pGrid->MoveWindow(&grid);
    if (m_hScroll.GetSafeHwnd()) m_hScroll.MoveWindow(width - horzWidth, grid.bottom, horzWidth, tabHeight);
    if (horzShown)
      m_splitRect.SetRect(width - horzWidth - kSplitterWidth, grid.bottom - 1, width - horzWidth,
                          grid.bottom + tabHeight);
    if (m_vScroll.GetSafeHwnd()) m_vScroll.MoveWindow(grid.right, 0, vertWidth, grid.bottom - grid.top);
    stripTop = grid.bottom;
  }
  if (m_tab.GetSafeHwnd()) {
    const int stripWidth = std::max(0, width - horzWidth - (horzShown ? 4 : 0));
    m_tab.MoveWindow(0, stripTop, m_bShowTab ? stripWidth : 0, m_bShowTab ? height - stripTop : 0);
  }
  if (CWnd* page = GetParentPage()) page->Invalidate(FALSE);
  Invalidate(FALSE);
}

// ---- input

void CTableBaseWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (IsTableValid())
    m_pGrid->SendMessage(WM_KEYDOWN, key, MAKELPARAM(static_cast<WORD>(repeat), static_cast<WORD>(flags)));
}

void CTableBaseWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_splitRect.IsRectEmpty() && m_splitRect.PtInRect(point)) {
    m_bDragging = TRUE;
    m_dragPoint = point;
    // With the capture, moves and the release still arrive when the mouse leaves the narrow
    // splitter.
    SetCapture();
    return;
  }
  // the prompt a window without a table shows asks for this click
  if (!IsTableValid() && LoadPageTable()) return;
  CWnd::OnLButtonDown(flags, point);
}

void CTableBaseWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (m_bDragging) {
    m_bDragging = FALSE;
    // Another window may have taken the capture since, and it must keep it.
    if (GetCapture() == this) ReleaseCapture();
  }
  CWnd::OnLButtonUp(flags, point);
}

void CTableBaseWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) {
    CRect client;
    GetClientRect(&client);
    const int tabHeight = m_bShowTab ? GetTabHeight() : 0;
    // Dragging from x 595 to 575 widens a bar of 200 to 220. The drag point then moves along, so
    // each message adds only its own step.
    m_nHScrollWidth += m_dragPoint.x - point.x;  // the bar is right-aligned
    m_dragPoint = point;
    m_nHScrollWidth = std::max(m_nHScrollWidth, 2 * tabHeight);
    // The upper limit comes last and wins in a narrow window: with a client width of 90 and a
    // strip height of 24, the minimum 48 is cut to 40.
    m_nHScrollWidth = std::min(m_nHScrollWidth, client.Width() - kRightMargin);
    const int horzWidth = m_nHScrollWidth;
    if (m_pGrid && m_pGrid->GetSafeHwnd()) {
      CRect grid(client.left, client.top, client.right, client.bottom - tabHeight);
      if (m_vScroll.GetSafeHwnd() && m_vScroll.IsWindowVisible()) grid.right -= kVertBarWidth;
      m_pGrid->MoveWindow(&grid);
      m_hScroll.MoveWindow(client.right - horzWidth, grid.bottom, horzWidth, tabHeight);
      m_splitRect.SetRect(client.right - horzWidth - kSplitterWidth, grid.bottom - 2, client.right - horzWidth,
                          grid.bottom + tabHeight);
      if (m_tab.GetSafeHwnd() && m_bShowTab)
        m_tab.MoveWindow(client.left, grid.bottom, std::max(0, client.right - horzWidth - 4 - client.left),
                         client.bottom - grid.bottom);
      UpdateWindow();
      Invalidate(FALSE);
    }
  }
  CWnd::OnMouseMove(flags, point);
}

BOOL CTableBaseWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (!m_splitRect.IsRectEmpty()) {
    CPoint point;
    ::GetCursorPos(&point);
    // The cursor position is in screen coordinates, the splitter's in those of this window.
    ScreenToClient(&point);
    if (m_splitRect.PtInRect(point)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
      // TRUE ends the handling, so the default cursor does not replace this one.
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}

void CTableBaseWnd::OnDestroy() {
  // Before the base class, while the strip and the bars still have their windows and can be
  // emptied and detached.
  DeleteAll(true);
  CWnd::OnDestroy();
}

void CTableBaseWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_splitRect.IsRectEmpty()) {
    CRect band = m_splitRect;
    // Skips the pixels by which the splitter reaches above the strip, where the grid lies.
    band.top += 2;
    dc.FillSolidRect(&band, kSplitterColor);
    dc.MoveTo(band.right - 1, band.top);
    dc.LineTo(band.right - 1, band.bottom);
  }
  // The grid paints its own area; background and prompt are for a window without one.
  if (m_pGrid) return;
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetGridLook().GetColor(GridColor::Background));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kPromptColor);
  const CSize size = dc.GetTextExtent(EmptyPrompt);
  // Centred across the window: a text 160 wide in a client of 800 starts at 320.
  dc.TextOut(client.left + (client.Width() - size.cx) / 2, client.top + kPromptTop, EmptyPrompt);
}
