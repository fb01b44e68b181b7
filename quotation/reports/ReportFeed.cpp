#include "quotation/reports/ReportFeed.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/reports/ReportServices.h"
#include "quotation/reports/TableBaseWnd.h"
#include "quotation/controls/bars/TabBar.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/ShellRules.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr int32_t kMarketQuoteKind = 130;
constexpr uint32_t kMarketCategoryFlags = 0x8100;
constexpr short kGoldSpot = static_cast<short>(0x6100);
}  // namespace

ReportQuoteFeed::~ReportQuoteFeed() {
  GetPushSubscription().DropSender(this);
  if (m_ownsSender && GetProgramQuoteRequests().HasSender()) {
    GetProgramQuoteRequests().SetSender(nullptr);
    GetProgramQuoteRequests().SetPushSubscriber(nullptr);
  }
}

bool ReportQuoteFeed::Bind(uint32_t session) {
  if (m_session || !session) return m_session != 0;
  m_session = session;
  // the subscriptions of pushes leave on the session too, unless the
  // program's quote link sends them already
  if (!GetPushSubscription().HasSender())
    GetPushSubscription().SetSender(this, [this](const std::vector<uint8_t>& request) {
      return m_api.SendData(m_session, request.data(), static_cast<int>(request.size())) > 0;
    });
  if (!GetProgramQuoteRequests().HasSender()) {
    // the tables' requests leave as the pages' do, each class's instruments
    // on the session of their class (a table of the outer markets or the
    // futures on that class's server, not on the gold one); without the
    // frames' road on the session that answers the program
    GetProgramQuoteRequests().SetSender([this](const RequestPacket& packet) {
      const int length = static_cast<int>(packet.size());
      if (const auto& send = qshell::GetFrameHooks().sendRequest) {
        const int market = quotepackets::GetRequestMarketClass(packet.data(), length);
        if (market >= 0) return send(packet.data(), length, 0, market) > 0;
      }
      return m_api.SendData(m_session, packet.data(), length) > 0;
    });
    // the rows a sorted page of the server chose, with every other view's
    GetProgramQuoteRequests().SetPushSubscriber([](const std::vector<CodeInfo>&) {
      const int subscribed = GetPushSubscription().Renew();
      if (subscribed > 0 && getenv("QUOTATION_TRACE")) {
        printf("Quotation: a sorted page of the market quote table subscribed the pushes of %d rows\n", subscribed);
        fflush(stdout);
      }
      return subscribed > 0;
    });
    m_ownsSender = true;
  }
  return true;
}

int ReportQuoteFeed::Subscribe(CQVGridTable* grid) {
  if (!grid || !m_session) return 0;
  const int subscribed = GetPushSubscription().Renew();
  if (subscribed > 0) m_subscribed = subscribed;
  return subscribed;
}

short ChooseReportMarket() {
  short first = 0;
  for (CQVBourseInfo* market : AllBourseInfo()) {
    if (!market || market->GetStockCount() <= 0) continue;
    StockUserInfo* stock = market->GetStock(0);
    if (!stock) continue;
    // the kind of the market's first instrument, whose name titles the table
    const short type = stock->codeInfo.type;
    if (static_cast<short>(type & 0xFF00) == kGoldSpot) return type;
    if (!first) first = type;
  }
  return first;
}

DisplayRequest MarketReportRecord(short codeType) {
  DisplayRequest record;
  record.kind = kMarketQuoteKind;
  record.flags = kMarketCategoryFlags;
  record.code.type = codeType;
  return record;
}

void TraceOpenedTable(CTableBaseWnd* table, short market) {
  if (!getenv("QUOTATION_TRACE") || !table) return;
  CQVGridTable* grid = table->GetGridTable();
  CWnd* page = table->GetParent();
  printf("Quotation: the market quote page opened %s (%04x) in %s of %s with %s, %d rows\n",
         platform::GbkToUtf8(table->GetTitle().GetString()).c_str(), static_cast<unsigned>(market & 0xFFFF),
         table->GetRuntimeClass()->m_lpszClassName, page ? page->GetRuntimeClass()->m_lpszClassName : "no page",
         grid ? grid->GetRuntimeClass()->m_lpszClassName : "no grid",
         grid ? grid->GetRowStockCount() - grid->GetFixedRowCount() : 0);
}

namespace {
const char* ClassOf(const CWnd* window) { return window ? window->GetRuntimeClass()->m_lpszClassName : "none"; }
}  // namespace

void TraceTableClick(CQVGridTable* grid) {
  if (!getenv("QUOTATION_CLICK_TABLE") || !grid || grid->GetRowCount() <= grid->GetFixedRowCount()) return;
  CWnd* frame = grid->GetChildFrame();
  CPageFrameState* state = frame ? FindPageFrame(frame) : nullptr;
  // the frame's activation made its page current: the click must do it again
  if (state) state->currentPage = nullptr;
  const CWnd* before = state ? state->currentPage : nullptr;
  CRect cell;
  grid->GetCellRect(grid->GetFixedRowCount(), grid->GetFixedColumnCount(), &cell);
  const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  grid->SendMessage(WM_LBUTTONUP, 0, at);
  const CWnd* after = state ? state->currentPage : nullptr;
  CWnd* shown = frame ? GetTableHost().GetActivePageView(frame) : nullptr;
  printf(
      "Quotation: a click in the market quote table made %s the active pane of its frame %s (before: %s; the "
      "active frame: %s; the frame's page view: %s)\n",
      ClassOf(after), ClassOf(frame), ClassOf(before),
      frame && frame == GetTableHost().GetActiveChildFrame() ? "yes" : "no", ClassOf(shown));
}

// QUOTATION_TABLE_SORT=<column id>[,<clicks>][@<kind>]: that column's heading
// clicked as the user clicks it (once, or that many times), then the codes of the
// rows in their new order. A column the server sorts is clicked once: its
// rows are written as the server's sorted page fills them, then once more
// after the table's next request; one it cannot rank by ends the sort and
// the rows are written in their order.
namespace reportfeed_local {
struct PendingSort {
  CTableBaseWnd* table = nullptr;
  int columnId = -1;
  int answers = 0;
  int pagesShown = 0;  // by the table before the next answer
} g_pendingSort;

std::string RowCodes(CQVGridTable* grid, int valueColumn) {
  std::string codes;
  for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
    StockUserInfo* stock = grid->GetRowStock(row);
    if (row > grid->GetFixedRowCount()) codes += ", ";
    codes += stock ? stock->GetCode().GetString() : "?";
    if (valueColumn >= 0) codes += " " + platform::GbkToUtf8(grid->GetItemText(row, valueColumn).Trim().GetString());
  }
  return codes;
}

void TraceSortedRequest(CQVGridTable* grid) {
  const int sorted = grid->GetSortColumn();
  ColumnItem* item = sorted >= 0 ? grid->GetColumnDef(sorted) : nullptr;
  printf("Quotation: after its next request the market quote table (%s) is sorted by %d\n",
         grid->GetCurRowData() ? "paged" : "not paged", item ? item->columnId : -1);
  fflush(stdout);
}

// "@<code type in hex>" after the clicks: the heading is clicked once the
// table lists that market kind (its first row's), as a user who chose the
// kind first clicks it.
bool SortWaitsForAnotherKind(CQVGridTable* grid, const char* wanted) {
  const char* kind = strchr(wanted, '@');
  if (!kind) return false;
  StockUserInfo* first =
      grid->GetRowCount() > grid->GetFixedRowCount() ? grid->GetRowStock(grid->GetFixedRowCount()) : nullptr;
  return !first || static_cast<uint16_t>(first->codeInfo.type) != strtoul(kind + 1, nullptr, 16);
}

// Each table clicks once its prices are in (`listedAgain` false); with a
// market kind given, the first table to list that kind clicks, once, when
// it lists it (`listedAgain` true when the rows change).
void TraceTableSort(CTableBaseWnd* table, bool listedAgain) {
  static bool kindClicked = false;
  const char* wanted = getenv("QUOTATION_TABLE_SORT");
  CQVGridTable* grid = table->GetGridTable();
  if (!wanted || !grid) return;
  if (strchr(wanted, '@')) {
    if (kindClicked || SortWaitsForAnotherKind(grid, wanted)) return;
    kindClicked = true;
  } else if (listedAgain) {
    return;
  }
  const int id = atoi(wanted);
  const char* comma = strchr(wanted, ',');
  const int clicks = comma ? atoi(comma + 1) : 1;
  const int column = grid->FindColumnIndex(id);
  if (column < 0) {
    printf("Quotation: the market quote table has no column %d\n", id);
    return;
  }
  for (int click = 0; click < clicks; ++click) {
    CRect cell;
    grid->GetCellRect(0, column, &cell);
    const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid->SendMessage(WM_LBUTTONUP, 0, at);
    if (grid->IsSortKeyStale()) {
      // the server sorts the column: its answer brings the rows
      printf("Quotation: a click on the market quote table's heading %d asked the server for its rows %s\n", id,
             grid->IsSortAscending() ? "ascending" : "descending");
      fflush(stdout);
      g_pendingSort = {table, id, 0, grid->GetSortedPagesShown()};
      return;
    }
    printf("Quotation: a click on the market quote table's heading %d sorted it %s: %s\n", id,
           grid->IsSortAscending() ? "ascending" : "descending", RowCodes(grid, -1).c_str());
  }
  // the table's next request, as its refresh sends it
  grid->RequestRealTimeData();
  TraceSortedRequest(grid);
}

// A sorted page of the server that the table of a pending sort showed: its
// rows with the sorted column's values; after the first one the table asks
// again, as a refresh does.
void TraceSortedAnswer(CTableBaseWnd* table, int answerType) {
  constexpr int kSortedPageAnswer = answertype::SortedPage;
  if (answerType != kSortedPageAnswer || !table || table != g_pendingSort.table) return;
  CQVGridTable* grid = table->GetGridTable();
  if (grid && grid->GetSortColumn() < 0 && grid->GetSortedPagesShown() == g_pendingSort.pagesShown) {
    printf("Quotation: the server ranked no rows of the market quote table by %d, which keeps its order: %s\n",
           g_pendingSort.columnId, RowCodes(grid, -1).c_str());
    TraceSortedRequest(grid);
    g_pendingSort = PendingSort();
    qshell::NoteTableSortEnded();
    return;
  }
  // an answer to a request the table has asked again since shows nothing
  if (!grid || grid->GetSortedPagesShown() == g_pendingSort.pagesShown) return;
  g_pendingSort.pagesShown = grid->GetSortedPagesShown();
  const int answer = ++g_pendingSort.answers;
  const std::string filled = "the server's sorted page " + std::to_string(answer) +
                             " filled the market quote table by " + std::to_string(g_pendingSort.columnId) + ": " +
                             RowCodes(grid, grid->FindColumnIndex(g_pendingSort.columnId));
  printf("Quotation: %s\n", filled.c_str());
  fflush(stdout);
  // a demonstration may wait for the sorted rows as for a pane's data
  qshell::NotifyPaneData(filled);
  if (answer == 1) {
    table->RequestRealTimeData(0, 0, nullptr);
    TraceSortedRequest(grid);
  } else {
    g_pendingSort = PendingSort();
    qshell::NoteTableSortEnded();
  }
}

// The headings of the table's columns in order (the marker column by its
// number).
void TraceTableColumns(CQVGridTable* grid) {
  std::string titles;
  for (int i = 0; i < grid->GetColumnItemCount(); ++i)
    if (ColumnItem* item = grid->GetColumnDef(i)) {
      if (!titles.empty()) titles += ", ";
      titles += platform::GbkToUtf8(GetColTitle(item->columnId).GetString());
    }
  printf("Quotation: the market quote table's columns: %s\n", titles.c_str());
  fflush(stdout);
}
}  // namespace reportfeed_local

// QUOTATION_TABLE_COMMAND=<id>: a command of the table's menus on its price
// column, as a right click on that column's heading leaves it; then what the
// column shows.
namespace reportfeed_local {
CQVGridTable* g_commandGrid = nullptr;

void RunTableCommand(CQVGridTable* grid, const char* command) {
  if (!command) return;
  const int column = grid->FindColumnIndex(ColumnId::Price);
  grid->m_nMenuColumn = static_cast<short>(column);
  printf("Quotation: the market quote table takes the command %s on its column %d\n", command, column);
  fflush(stdout);
  grid->OnTableCommand(static_cast<UINT>(atoi(command)));
  ColumnItem* item = grid->GetColumnItem(column);
  printf("Quotation: the market quote table's column %d is headed %s, %d pixels wide, its colour %s\n", column,
         platform::GbkToUtf8(grid->GetItemText(0, column).GetString()).c_str(), grid->GetColumnWidth(column),
         item && item->textColorRef ? "its own" : "automatic");
  TraceTableColumns(grid);
}
}  // namespace reportfeed_local

// QUOTATION_TABLE_KEYS=<key>,<key>...: the keys pressed one after another
// in the table once its prices are in, each followed by the focus row and
// the headings of the first and the last column the window shows right of
// the fixed ones.
namespace reportfeed_local {
CTableBaseWnd* g_keysTable = nullptr;
HWND g_keysWindow = nullptr;

void TraceShownColumns(CQVGridTable* grid, int key) {
  CellRange shown;
  grid->GetVisibleRange(&shown);
  auto heading = [grid](int column) {
    ColumnItem* item = column >= 0 ? grid->GetColumnDef(column) : nullptr;
    return item ? platform::GbkToUtf8(GetColTitle(item->columnId).GetString()) : std::string("none");
  };
  const int first = grid->GetTopLeftCell().col;
  printf("Quotation: after the key %d the market quote table's focus row is %d, it shows the columns %s to %s of %d\n",
         key, grid->GetFocusCell().row, heading(first).c_str(), heading(shown.maxCol).c_str(), grid->GetColumnCount());
  fflush(stdout);
}

// The rows whose first cell the table paints in the heading colour, as it
// marks the instruments of the user's own block.
void TraceOwnBlockRows(CQVGridTable* grid) {
  const COLORREF mark = GetGridLook().GetColor(GridColor::FixedRowText);
  // read from the window's own DC once it is painted: a read that paints
  // would run the messages that wait, and the program may end under it
  grid->UpdateWindow();
  CClientDC dc(grid);
  std::string rows;
  for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
    CRect cell;
    if (!grid->GetCellRect(row, 0, &cell)) continue;
    int marked = 0;
    for (int y = cell.top; y <= cell.bottom && !marked; ++y)
      for (int x = cell.left; x <= cell.right; ++x)
        if (dc.GetPixel(x, y) == mark) {
          marked = 1;
          break;
        }
    StockUserInfo* stock = grid->GetRowStock(row);
    if (marked) rows += (rows.empty() ? "" : ", ") + std::string(stock ? stock->GetCode().GetString() : "?");
  }
  printf("Quotation: the market quote table marks the rows of the user's own block: %s\n",
         rows.empty() ? "none" : rows.c_str());
  fflush(stdout);
}

void PressTableKeys(CTableBaseWnd* table, const char* keys) {
  // a key may have the window open its grid anew: each step takes the grid
  // the window holds then
  const HWND window = table->GetSafeHwnd();
  auto current = [table, window]() -> CQVGridTable* {
    return ::IsWindow(window) && CWnd::FromHandlePermanent(window) == table ? table->GetGridTable() : nullptr;
  };
  CQVGridTable* grid = current();
  if (!grid) return;
  TraceOwnBlockRows(grid);
  grid->SetFocus();
  for (const char* p = keys; p && *p;) {
    const int key = atoi(p);
    grid->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    if (!(grid = current())) return;
    grid->UpdateWindow();
    TraceShownColumns(grid, key);
    printf("Quotation: the market quote table lists %s after the key %d\n", RowCodes(grid, -1).c_str(), key);
    fflush(stdout);
    p = strchr(p, ',');
    if (p) ++p;
  }
  TraceOwnBlockRows(grid);
}
}  // namespace reportfeed_local

// The rows of a ranked table with the ranked column's values, each time a
// sorted page of the server changed them.
namespace reportfeed_local {
void TraceRankedRows(CTableBaseWnd* table, int answerType) {
  static std::string shown;
  auto* grid = dynamic_cast<CGridTableReport*>(table ? table->GetGridTable() : nullptr);
  if (answerType != answertype::SortedPage || !grid || grid->GetRankedColumnId() < 0 || !getenv("QUOTATION_TRACE"))
    return;
  const std::string rows = RowCodes(grid, grid->FindColumnIndex(grid->GetRankedColumnId()));
  if (rows == shown) return;
  shown = rows;
  printf("Quotation: the market quote table is ranked by %d %s: %s\n", grid->GetRankedColumnId(),
         grid->IsSortAscending() ? "ascending" : "descending", rows.c_str());
  fflush(stdout);
}
}  // namespace reportfeed_local

// QUOTATION_TABLE_EXPORT=1: whether the frame offers 导出到... (30051) and
// 自动换页 (29804) on the market quote page, then 30051 from the main
// frame as the menu sends it, its dialog taking the file it proposes.
namespace reportfeed_local {
CTableBaseWnd* g_exportTable = nullptr;

void ExportTableFromMenu() {
  CWnd* main = AfxGetMainWnd();
  CTableBaseWnd* table = g_exportTable;
  g_exportTable = nullptr;
  if (!main || !table || !::IsWindow(table->GetSafeHwnd())) return;
  printf("Quotation: on the market quote page 30051 is %s, 29804 is %s\n",
         qshell::CommandEnabledNow(main, 30051) ? "enabled" : "disabled",
         qshell::CommandEnabledNow(main, 29804) ? "enabled" : "disabled");
  fflush(stdout);
  platform::test::SetModalHandler([](HWND modal) {
    if (platform::test::Text(modal) == "导出文件") ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  main->SendMessage(WM_COMMAND, 30051);
  platform::test::SetModalHandler({});
  CQVGridTable* grid = ::IsWindow(table->GetSafeHwnd()) ? table->GetGridTable() : nullptr;
  const int price = grid ? grid->FindColumnIndex(ColumnId::Price) : -1;
  const CString shown = price >= 0 && grid->GetRowCount() > grid->GetFixedRowCount()
                            ? grid->GetItemText(grid->GetFixedRowCount(), price)
                            : CString();
  printf("Quotation: the market quote page took 30051, its first row at %s\n", shown.GetString());
  fflush(stdout);
}
}  // namespace reportfeed_local

namespace {
std::string BlockRows(CGridTableReport* grid) {
  std::string rows = platform::GbkToUtf8(grid->GetStock().GetName().GetString()) + " lists";
  for (INT_PTR i = 0; i < grid->RankedList().GetSize(); ++i) {
    // (the heading row's place holds none)
    if (const StockUserInfo* stock = grid->RankedList()[i]) rows += " " + std::string(stock->GetCode().GetString());
  }
  return rows;
}
}  // namespace

void TraceBlockRows(CGridTableReport* grid) {
  if (!grid || !getenv("QUOTATION_TRACE")) return;
  printf("Quotation: the block table of %s\n", BlockRows(grid).c_str());
  fflush(stdout);
}

void TraceReopenedBlock(CGridTableReport* grid) {
  if (!grid || !getenv("QUOTATION_TRACE")) return;
  std::string rows = BlockRows(grid);
  rows.replace(rows.find(" lists"), 6, " lists again");
  printf("Quotation: the block table of %s\n", rows.c_str());
  fflush(stdout);
  qshell::NotifyPaneData("the block table of " + rows);
}

void TraceFilledTable(CTableBaseWnd* table, bool* traced) {
  if (*traced || !getenv("QUOTATION_TRACE")) return;
  CQVGridTable* grid = table->GetGridTable();
  if (!grid) return;
  const int price = grid->FindColumnIndex(ColumnId::Price);
  const int first = grid->GetFixedRowCount();
  if (price < 0 || grid->GetRowCount() <= first) return;
  const CString text = grid->GetItemText(first, price);
  // the first row's price came: a digit after the colour character
  if (text.GetLength() < 2 || text[1] < '0' || text[1] > '9') return;
  *traced = true;
  StockUserInfo* stock = grid->GetRowStock(first);
  CString shown;
  shown.Format("the market quote table shows %d rows, %s at %s", grid->GetRowCount() - first,
               stock ? stock->GetCode().GetString() : "?", text.Mid(1).GetString());
  printf("Quotation: %s\n", shown.GetString());
  fflush(stdout);
  // a demonstration may wait for the table's rows as for a pane's data
  qshell::NotifyPaneData(shown.GetString());
  reportfeed_local::TraceTableColumns(grid);
  TraceTableClick(grid);
  reportfeed_local::TraceTableSort(table, false);
  TraceTableEnter(grid);
  TraceTabClick(table);
  PostMarketKindCommand();
  if (getenv("QUOTATION_TABLE_COMMAND")) {
    // from the message loop, as the user's menu choice comes: a dialog's
    // loop inside the handler of an answer would hold the answers after it
    reportfeed_local::g_commandGrid = grid;
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      CQVGridTable* grid = reportfeed_local::g_commandGrid;
      reportfeed_local::g_commandGrid = nullptr;
      if (grid && ::IsWindow(grid->GetSafeHwnd()))
        reportfeed_local::RunTableCommand(grid, getenv("QUOTATION_TABLE_COMMAND"));
    });
  }
  if (getenv("QUOTATION_TABLE_KEYS")) {
    // from the message loop, as the user's keys come
    reportfeed_local::g_keysTable = table;
    reportfeed_local::g_keysWindow = table->GetSafeHwnd();
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      CTableBaseWnd* table = reportfeed_local::g_keysTable;
      reportfeed_local::g_keysTable = nullptr;
      if (table && ::IsWindow(reportfeed_local::g_keysWindow) &&
          CWnd::FromHandlePermanent(reportfeed_local::g_keysWindow) == table)
        reportfeed_local::PressTableKeys(table, getenv("QUOTATION_TABLE_KEYS"));
    });
  }
  if (const char* key = getenv("QUOTATION_TABLE_KEY")) {
    // a function key pressed in the table once its prices are in
    printf("Quotation: the key %s goes to the market quote table\n", key);
    grid->PostMessage(WM_KEYDOWN, static_cast<WPARAM>(atoi(key)), 0);
  }
}

void TraceTabClick(CTableBaseWnd* table) {
  // QUOTATION_CLICK_TAB=<text>: a click on that tab of the window's strip
  const char* wanted = getenv("QUOTATION_CLICK_TAB");
  if (!wanted || !table) return;
  CQelCoolTab& strip = table->TabStrip();
  std::string tabs;
  for (int i = 0; i < strip.GetItemCount(); ++i)
    tabs += (i ? "," : "") + platform::GbkToUtf8(strip.GetTab(i)->text.GetString());
  const int index = strip.FindItemByText(platform::Utf8ToGbk(wanted).c_str());
  printf("Quotation: the %s shows the tabs %s; the tab %s %s\n", table->GetRuntimeClass()->m_lpszClassName,
         tabs.c_str(), wanted, index < 0 ? "is not there" : "is clicked");
  if (index < 0) return;
  strip.UpdateWindow();
  const CRect rect = strip.GetTab(index)->rect;
  strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
  strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
  CQVGridTable* grid = table->GetGridTable();
  const DisplayRequest* shown = table->GetCurStock();
  printf("Quotation: the tab's table %04x lists %d rows\n",
         shown ? static_cast<unsigned>(shown->code.type & 0xFFFF) : 0,
         grid ? grid->GetRowStockCount() - grid->GetFixedRowCount() : 0);
}

namespace reportfeed_local {
// The main window's title and the page tabs ("*" the current one).
void TracePagesInFront() {
  CString title;
  if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(title);
  printf("Quotation: the page tabs show %s; the main window's title \"%s\"\n", qshell::DescribePageTabs().c_str(),
         platform::GbkToUtf8(title.GetString()).c_str());
}
}  // namespace reportfeed_local

void TraceTableEnter(CQVGridTable* grid) {
  const char* times = getenv("QUOTATION_ENTER_TABLE");
  if (!times || !grid || grid->GetRowCount() <= grid->GetFixedRowCount()) return;
  const HWND table = grid->GetSafeHwnd();
  CWnd* tableFrame = grid->GetChildFrame();
  CWnd* opened = nullptr;
  // QUOTATION_ENTER_TABLE=N: N times Enter on the first row, the table's
  // page brought to the front by its page tab before each one after the
  // first, as the user goes back to the table
  for (int time = 0; time < std::max(1, atoi(times)) && ::IsWindow(table); ++time) {
    if (time > 0) {
      CTabBar* bar = qshell::MainPageTabBar();
      CTabButton* button = bar && tableFrame ? bar->FindButton(tableFrame) : nullptr;
      if (!button) break;
      button->SendMessage(BM_CLICK);
      printf("Quotation: the table's page tab clicked: ");
      reportfeed_local::TracePagesInFront();
    }
    grid->SetFocusCell(grid->GetFixedRowCount(), grid->GetFixedColumnCount());
    StockUserInfo* chosen = grid->GetCurrentStock();
    CWnd* before = GetTableHost().GetActiveChildFrame();
    grid->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    CWnd* frame = GetTableHost().GetActiveChildFrame();
    CWnd* view = frame ? GetTableHost().GetActivePageView(frame) : nullptr;
    StockUserInfo* shown = view ? GetTableHost().GetPageStock(view) : nullptr;
    auto* chart = dynamic_cast<CViewCutPage*>(view);
    const char* which = frame == before ? "the table's frame" : "another frame";
    if (time > 0) which = frame == opened ? "the frame the first Enter opened" : "another frame";
    if (time == 0) opened = frame;
    printf("Quotation: Enter on %s in the market quote table opened %s (%s) whose %s shows %s of %d to page through\n",
           chosen ? chosen->GetCode().GetString() : "?", ClassOf(frame), which, ClassOf(view),
           shown ? shown->GetCode().GetString() : "nothing", chart ? static_cast<int>(chart->pagingList.size()) : 0);
    reportfeed_local::TracePagesInFront();
  }
}

void PostMarketKindCommand() {
  // QUOTATION_MARKET_KIND=<code type in hex>: the menu command of that
  // market kind goes to the main frame, as the kind's menu item sends it
  const char* wanted = getenv("QUOTATION_MARKET_KIND");
  CWnd* main = AfxGetMainWnd();
  if (!wanted || !main) return;
  const short type = static_cast<short>(strtoul(wanted, nullptr, 16));
  const uint16_t bourse = GetMarketBourse(type);
  const int id = FindKindCommandId(bourse, static_cast<uint16_t>(static_cast<uint16_t>(type) ^ bourse));
  printf("Quotation: the command %d of the market kind %04x goes to the main frame\n", id,
         static_cast<unsigned>(type & 0xFFFF));
  if (id > 0) main->PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void TraceOwnAnswer(CTableBaseWnd* table, int subscribed) {
  static bool exported = false;
  if (subscribed > 0 && getenv("QUOTATION_TABLE_EXPORT") && !exported) {
    exported = true;
    reportfeed_local::g_exportTable = table;
    // once the table's own answer filled its rows; from the message loop,
    // as the menu's choice comes
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      reportfeed_local::ExportTableFromMenu();
    });
  }
  if (subscribed <= 0 || !getenv("QUOTATION_TRACE")) return;
  CQVGridTable* grid = table->GetGridTable();
  StockUserInfo* stock =
      grid && grid->GetRowCount() > grid->GetFixedRowCount() ? grid->GetRowStock(grid->GetFixedRowCount()) : nullptr;
  printf(
      "Quotation: the market quote table took its own real-time answer, first row %s, and subscribed the "
      "pushes of %d rows\n",
      stock ? stock->GetCode().GetString() : "none", subscribed);
}

void TraceChangedTable(CTableBaseWnd* table, int answerType, CString* shown) {
  reportfeed_local::TraceSortedAnswer(table, answerType);
  reportfeed_local::TraceRankedRows(table, answerType);
  if (!getenv("QUOTATION_TRACE")) return;
  CQVGridTable* grid = table->GetGridTable();
  const int price = grid ? grid->FindColumnIndex(ColumnId::Price) : -1;
  const int first = grid ? grid->GetFixedRowCount() : 0;
  if (price < 0 || grid->GetRowCount() <= first) return;
  const CString text = grid->GetItemText(first, price);
  if (text.GetLength() < 2 || text == *shown) return;
  *shown = text;
  StockUserInfo* stock = grid->GetRowStock(first);
  printf("Quotation: the market quote table changed by %04x, %s at %s\n", static_cast<unsigned>(answerType),
         stock ? stock->GetCode().GetString() : "?", text.Mid(1).GetString());
  // the columns again whenever the table lists other instruments
  static std::string listed;
  const std::string rows = reportfeed_local::RowCodes(grid, -1);
  if (rows != listed) {
    listed = rows;
    reportfeed_local::TraceTableColumns(grid);
    // each row's cells under their headings ("DJI: 开盘 40421.02, 现价 ..."),
    // which a demonstration may wait for as for a pane's data
    std::string cells;
    for (int row = first; row < grid->GetRowCount(); ++row) {
      StockUserInfo* listedStock = grid->GetRowStock(row);
      cells += row > first ? "; " : "";
      cells += listedStock ? listedStock->GetCode().GetString() : "?";
      cells += ":";
      for (int i = 0; i < grid->GetColumnItemCount(); ++i)
        if (ColumnItem* item = grid->GetColumnDef(i)) {
          CString text = grid->GetItemText(row, i);
          cells += (i ? ", " : " ") + platform::GbkToUtf8(GetColTitle(item->columnId).GetString()) + " " +
                   platform::GbkToUtf8(text.Trim().GetString());
        }
    }
    printf("Quotation: the market quote table's rows: %s\n", cells.c_str());
    fflush(stdout);
    qshell::NotifyPaneData("the market quote table's rows: " + cells);
    reportfeed_local::TraceTableSort(table, true);
  }
}
