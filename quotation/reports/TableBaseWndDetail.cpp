#include "quotation/reports/TableBaseWndDetail.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tuple>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CTableBaseWndDetail, CTableBaseWnd)

namespace {
constexpr int32_t kNoSwitchKind = 144;
constexpr UINT kFirstDetailGridId = 1000;

struct DetailKind {
  int32_t kind;
  const char* title;
  const char* gridClass;
  const char* help;
};
const DetailKind kDetailKinds[] = {
    {97, "成交明细", "CGridTrendDetail", nullptr},
    {98, "分价表", "CGridSpread", nullptr},
    {99, "一分钟成交明细", "CGridTrendDetail", nullptr},
    {101, "日线成交明细", "CGridTechDetail", nullptr},
    {102, "大盘一分钟成交明细", "CGridMajorIndexDetail", "[大盘-一分钟成交明细]"},
    {103, "大盘五分钟成交明细", "CGridMajorIndexDetail", "[大盘-五分钟成交明细]"},
    {104, "买卖盘明细", "CGridHisBuySellOrder", nullptr},
};

constexpr int32_t kBookDetailKind = 104;
constexpr UINT kPickDateCommand = 26217;
// the real-time answer and push every table of the instrument takes beside
// its own answer
constexpr WORD kDetailRealTimeAnswer = answertype::RealTime;
constexpr WORD kDetailPushAnswer = answertype::Push;
bool IsDetailRealTime(WORD answer) { return answer == kDetailRealTimeAnswer || answer == kDetailPushAnswer; }

const DetailKind* FindKind(int32_t kind) {
  for (const DetailKind& entry : kDetailKinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CTableBaseWndDetail, CTableBaseWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CTableBaseWndDetail::OnCreate(LPCREATESTRUCT create) {
  if (CTableBaseWnd::OnCreate(create) == -1) return -1;
  m_nCategoryButtons = 0;
  return 0;
}

int CTableBaseWndDetail::SwitchDetailKind(DisplayRequest* record, UINT key) {
  if (!record) return 0;
  const bool index = IsIndexCode(record->code.type);
  const int32_t kind = record->kind;
  if (key == F1 || key == F2) {
    if (kind == kNoSwitchKind) return 0;
    int32_t next = kind;
    if (kind == 36 || kind == 101 || kind == 105) next = key == F2 ? (index ? 103 : 98) : 101;
    else next = key == F2 ? (index ? 103 : 98) : (index ? 102 : 97);
    record->kind = next;
    return next != kind ? 1 : 0;
  }
  if (index) {
    if (kind == 98) record->kind = 103;
    else if (kind != 101 && kind != 102 && kind != 103) record->kind = 102;
  } else {
    if (kind == 100 || kind == 102) record->kind = 97;
    else if (kind == 103) record->kind = 98;
    else if (kind < 97 || kind > 104) record->kind = 97;
  }
  return 1;
}

CString CTableBaseWndDetail::DetailTitle(int32_t kind) {
  const DetailKind* entry = FindKind(kind);
  return entry ? CString(entry->title) : CString();
}

const char* CTableBaseWndDetail::GridClassName(int32_t kind) {
  const DetailKind* entry = FindKind(kind);
  return entry ? entry->gridClass : nullptr;
}

const char* CTableBaseWndDetail::HelpText(int32_t kind) {
  const DetailKind* entry = FindKind(kind);
  return entry ? entry->help : nullptr;
}

CString CTableBaseWndDetail::MakeTableTitle(const DisplayRequest& record, CString* categoryName) {
  if (categoryName) categoryName->Empty();
  DisplayRequest normal = record;
  SwitchDetailKind(&normal, 0);
  return DetailTitle(normal.kind);
}

TabItemData* CTableBaseWndDetail::GetTabItemData(const CString& title, const DisplayRequest& record, int* index) {
  DeleteAll(false);
  return CTableBaseWnd::GetTabItemData(title, record, index);
}

CQVGridTable* CTableBaseWndDetail::CreateGridTable(const CString& title, const DisplayRequest& record,
                                                   TabItemData* item, int id, const CString&) {
  GridTableInit setup;
  if (m_pGrid) {
    CQVGridTable* old = m_pGrid;
    m_pGrid = nullptr;
    m_defaultItem.grid = nullptr;
    // a grid with a window deletes itself when the window goes
    if (old->GetSafeHwnd()) old->DestroyWindow();
    else delete old;
  }
  const char* className = GridClassName(record.kind);
  CRuntimeClass* gridClass = className ? CRuntimeClass::FromName(className) : nullptr;
  CObject* made = gridClass ? gridClass->CreateObject() : nullptr;
  auto* grid = dynamic_cast<CQVGridTable*>(made);
  if (!grid) {
    delete made;
    return nullptr;
  }
  if (const char* help = HelpText(record.kind)) grid->SetHelpID(help);
  const UINT gridId = id < 0 ? kFirstDetailGridId : static_cast<UINT>(id);
  if (!grid->Create(CRect(0, 0, 0, 0), this, gridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
    delete grid;
    return nullptr;
  }
  grid->SetTableSetting(&record);
  (void)title;
  if (item) {
    item->styleName = "缺省";
    item->record = record;
  }
  grid->InitTable(setup);
  m_pGrid = grid;
  Relayout();
  return grid;
}

int CTableBaseWndDetail::OpenTable(DisplayRequest* record, int mode, int rebuild) {
  if (record) SwitchDetailKind(record, 0);
  return CTableBaseWnd::OpenTable(record, mode, rebuild);
}

bool CTableBaseWndDetail::ShowsRequest(const DisplayRequest& request) {
  const DisplayRequest* shown = IsTableValid() ? GetCurStock() : nullptr;
  if (!shown) return false;
  DisplayRequest record = request;
  SwitchDetailKind(&record, 0);
  return record.kind == shown->kind && record.flags == shown->flags &&
         memcmp(&record.code, &shown->code, sizeof record.code) == 0 &&
         memcmp(record.values, shown->values, sizeof record.values) == 0;
}

int CTableBaseWndDetail::ShowDetail(const DisplayRequest* record, int, int, int, int reopen) {
  if (!record) return 0;
  if (reopen) {
    DisplayRequest copy = *record;
    OpenTable(&copy, 0, 1);
  }
  // the present detail grids take no position of their own
  return m_pGrid ? 1 : 0;
}

// QUOTATION_DETAIL_BOOK: once the first table of the detail page has taken
// its own answer (a real-time answer or push that came first may add a row
// but is not the table's answer) the page turns to the buy and sell detail of the instrument, and once
// that one shows its snapshots its menu's 选择日期 (26217) goes to the main
// frame as the menu sends it (once each), from the message loop as the
// menu's command comes: the date dialog's loop inside the handler of the
// answer would take the answers after it. Then it tells the program, whose
// screenshot waits for it.
namespace {
HWND g_bookDetailWindow = nullptr;  // the table window the date command goes to
}  // namespace

void CTableBaseWndDetail::DemonstrateBookDetail(CQVGridTable* grid, WORD answer) {
  static int step = 0;
  if (!getenv("QUOTATION_DETAIL_BOOK") || step > 1 || !grid) return;
  const DisplayRequest* shown = GetCurStock();
  if (step == 0 && shown && shown->kind != kBookDetailKind && !IsDetailRealTime(answer)) {
    step = 1;
    DisplayRequest book = *shown;
    book.kind = kBookDetailKind;
    printf("Quotation: the detail page turns to its kind %d\n", static_cast<int>(kBookDetailKind));
    fflush(stdout);
    ShowDetail(&book, 0, 0, 0, 1);
    RequestRealTimeData(0, 0, nullptr);
  } else if (step == 1 && shown && shown->kind == kBookDetailKind) {
    step = 2;
    g_bookDetailWindow = GetSafeHwnd();
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      const HWND window = g_bookDetailWindow;
      g_bookDetailWindow = nullptr;
      // the table window's command operation, as the page views pass their
      // menu's date command on
      if (auto* detail =
              ::IsWindow(window) ? dynamic_cast<CTableBaseWndDetail*>(CWnd::FromHandlePermanent(window)) : nullptr) {
        printf("Quotation: the detail page's table window is given %u\n", kPickDateCommand);
        fflush(stdout);
        detail->PassTableCommand(kPickDateCommand);
      }
      // the demonstration waits for this before its screenshot
      qshell::NotifyDetailShown();
    });
  }
}

// QUOTATION_DETAIL_CHANGE=<code>: once the first table of the detail page
// shows its rows the page is given that instrument as a refresh (the low
// word of the flags set), as a page that shows another instrument asks it;
// the table's data of the new instrument follow in the trace, and the
// program's screenshot waits for them.
void CTableBaseWndDetail::DemonstrateInstrumentChange(CQVGridTable* grid) {
  static int step = 0;
  const char* code = getenv("QUOTATION_DETAIL_CHANGE");
  StockUserInfo* shown = grid ? grid->GetCurrentStock() : nullptr;
  if (!code || !shown || grid->GetRowCount() <= grid->GetFixedRowCount()) return;
  if (step == 0 && shown->GetCode() != code) {
    StockUserInfo* next = FindStockAnyMarket(code, 0, FindFlag::Code);
    CViewCutPage* page = GetHostPage();
    if (!next || !page) return;
    step = 1;
    printf("Quotation: the detail page is given %s with the refresh flag\n", code);
    fflush(stdout);
    page->ChangeStock(next, 1, nullptr);
  } else if (step == 1 && shown->GetCode() == code) {
    step = 2;
    qshell::NotifyDetailShown();
  }
}

int CTableBaseWndDetail::OnAnswerData(const void* notification) {
  CQVGridTable* grid = GetGridTable();
  // What the grid shows: its rows and, for a paged grid, its pages and the
  // page shown (an answer that moves a paged grid to its last page may
  // leave the row count as it was).
  auto shownRows = [grid] {
    return grid ? std::make_tuple(grid->GetRowCount(), grid->GetPageCount(), grid->GetCurrentPage())
                : std::make_tuple(0, 0, 0);
  };
  const auto before = shownRows();
  const int taken = CTableBaseWnd::OnAnswerData(notification);
  // an answer that made the window change its grid leaves nothing to trace,
  // nor does a real-time answer or push that changed no row, nor an answer
  // that left the table empty (the table's own answers are told though
  // their rows are those a push before made)
  if (!taken || !getenv("QUOTATION_TRACE") || !grid || grid != GetGridTable()) return taken;
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  const BYTE* bytes = platform::ResolveAs<BYTE>(note->data);
  const WORD answer = bytes ? static_cast<WORD>(bytes[0] | bytes[1] << 8) : 0;
  if (shownRows() == before && (IsDetailRealTime(answer) || grid->GetRowCount() <= grid->GetFixedRowCount()))
    return taken;
  StockUserInfo* stock = grid->GetCurrentStock();
  CString shown;
  shown.Format("the detail page's %s of %s took answer 0x%04X, %d rows", grid->GetRuntimeClass()->m_lpszClassName,
               stock ? stock->GetCode().GetString() : "nothing", answer,
               grid->GetRowCount() - grid->GetFixedRowCount());
  printf("Quotation: %s\n", shown.GetString());
  fflush(stdout);
  // a demonstration may wait for the page's rows as for a pane's data
  qshell::NotifyPaneData(shown.GetString());
  DemonstrateBookDetail(grid, answer);
  // (the book's turn may have replaced the grid)
  if (grid == GetGridTable()) DemonstrateInstrumentChange(grid);
  return taken;
}
