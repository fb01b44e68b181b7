/*
 * Keeps the order-book snapshots of one instrument and one date and draws them as a table of
 * four-line cells. ShowDate sets the date and RequestRealTimeData builds the packet, empties the
 * rows and posts it; OnCommNotify then takes either a book answer, which replaces the snapshots,
 * or a real-time push, which may append one. Both ways fill m_snapshots, and DrawRow reads it back
 * through CellTextOf. The shown date steers the request, the title and whether pushes are taken,
 * so it has to be set before a request is made.
 */
#include "quotation/panels/GridHisBuySellOrder.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/idtable.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/OrderBook.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridHisBuySellOrder, CGridTrendDetail)

BEGIN_MESSAGE_MAP(CGridHisBuySellOrder, CGridTrendDetail)
ON_WM_CREATE()
END_MESSAGE_MAP()

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kBookAnswerKind = 4;
constexpr WORD kBookStockBook = answertype::StockBook, kBookHongKongBook = answertype::HongKongBook,
               kBookFuturesBook = answertype::FuturesBook, kBookRealTimePush = answertype::Push;
constexpr int kBookRequestSize = 36;
// An answer has to reach byte 28 before its date and count are read; the snapshots follow from
// there without gaps.
constexpr int kBookDateAt = 20, kBookCountAt = 24, kBookRecordsAt = 28;
constexpr int kBookTradeColumn = 11082;
constexpr int kBookLevelColumns[] = {11083, 11084, 11085, 11086, 11087};
constexpr int kBookGroups = 2;
constexpr DWORD kBookGridStyle = 0x80000;
constexpr DWORD kBookRowsOption = 0x80000;
constexpr int kBookDefaultRowHeight = 70;
// Used by CellTextOf when a snapshot carries a lot of 0.
constexpr int kBookDefaultLot = 100;
constexpr int kBookRequestPriority = 2;
// Offsets in a real-time push entry (the code, the 24-byte common part,
// then the stock-layout record).
constexpr int kBookEntryMinute = 8, kBookEntryCheck = 12, kBookEntryRecord = 32;
// These count from the start of the record, which itself begins 32 bytes into the entry: the price
// is at entry byte 44, the levels at bytes 56 to 135. The 80 bytes of levels are ten pairs of a
// 4-byte price and a 4-byte volume.
constexpr int kBookRecordLot = 104, kBookRecordTotal = 16, kBookRecordPrice = 12, kBookRecordLevels = 24,
              kBookLevelsSize = 80;
// The 32 bytes before the record and a record of up to 164; it sizes the local copy in
// AddPushSnapshot.
constexpr int kBookLargestEntry = 32 + 164;

void BookLogRefusedPush() {
  CString line;
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "GridHisBuySellOrder", __LINE__,
              "历史买卖盘收到错误的主推实时数据包");
  WriteRunLog(line);
}

CString BookJoinLines(const CString& a, const CString& b, const CString& c, const CString& d) {
  return a + "\r\n" + b + "\r\n" + c + "\r\n" + d;
}

// A volume line: its first character becomes the volume mark.
CString BookVolumeText(double volume, int lot) {
  CString text = Double(volume, 0, lot, 0);
  // SetAt needs an existing character, so an empty text is left as it is.
  if (!text.IsEmpty()) text.SetAt(0, '?');
  return text;
}

// The date of a yyyymmdd value moved by whole days, as the calendar has it.
int32_t BookMovedDate(int32_t date, int days) {
  // 20240301 splits into 2024, 3 and 1; a day back gives 20240229. Starting from noon keeps the
  // result on the right day when the clocks change, since a span of one day is exactly 24 hours
  // and may land at 11:00 or 13:00.
  CTime time(date / 10000, date / 100 % 100, date % 100, 12, 0, 0);
  time += CTimeSpan(days, 0, 0, 0);
  return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay();
}
}  // namespace

// Dynamic creation needs a constructor without arguments; such a table has no owner, so
// ShowTitleInPane looks for its pane among the parents.
CGridHisBuySellOrder::CGridHisBuySellOrder() : CGridHisBuySellOrder(nullptr) {}

CGridHisBuySellOrder::CGridHisBuySellOrder(CWnd* owner) : CGridTrendDetail(owner) {
  m_dwGridStyle |= kBookGridStyle;
  SetRequestedGroups(kBookGroups);
  SetHelpID("[买卖盘明细]");
}

int CGridHisBuySellOrder::OnCreate(LPCREATESTRUCT create) {
  // Calls CGridTableDetailBase and passes over the direct base CGridTrendDetail.
  if (CGridTableDetailBase::OnCreate(create) == -1) return -1;
  m_nDefaultRowHeight = kBookDefaultRowHeight;
  CClientDC dc(this);
  if (dc.GetSafeHdc()) {
    const int line = dc.GetTextExtent("A").cy;
    // Room for the four lines of a cell and 4 pixels more: a text height of 16 gives rows of 68.
    // Without a usable measure the default set above stays.
    if (line > 0) m_nDefaultRowHeight = 4 * line + 4;
  }
  return 0;
}

// 0 stands for unknown: no instrument, no bourse entry or no positive date in it. Callers have to
// allow for that value.
int32_t CGridHisBuySellOrder::TradingDate() const {
  if (!m_pStock) return 0;
  const CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type);
  return bourse && bourse->date > 0 ? bourse->date : 0;
}

void CGridHisBuySellOrder::SetStock(const void* openRecord) {
  // Has to be read before the base call, which may set m_pStock. Only the first instrument brings
  // the trading date with it; a later one keeps the date being shown.
  const bool first = m_pStock == nullptr;
  CGridTrendDetail::SetStock(openRecord);
  if (first && m_pStock && TradingDate() > 0) m_shownDate = TradingDate();
}

void CGridHisBuySellOrder::ClearRecords() {
  m_snapshots.clear();
  // clear() alone keeps the capacity; this asks the vector to give the memory back as well.
  m_snapshots.shrink_to_fit();
  CGridTrendDetail::ClearRecords();
}

void CGridHisBuySellOrder::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  // The trade column comes first and levels 1 to 5 follow, before the layout is applied to them.
  AddColumn(kBookTradeColumn);
  for (int id : kBookLevelColumns) AddColumn(id);
  CQVGridTable::ResetColumnMap(layout);
}

// Layout of the 36 bytes: type at 0, serial at 2, the grid's id at 4, the code at 8, a size field
// at 16, the code again at 20, -1 at 28 and the date at 32. RequestRealTimeData compares bytes 8
// to 15 and 32 to 35, so moving the code or the date means changing it too.
RequestPacket CGridHisBuySellOrder::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                                std::vector<RequestPacket>*) {
  RequestPacket packet;
  if (!m_pStock) return packet;
  const CodeInfo& code = m_pStock->codeInfo;
  uint16_t type = 0;
  switch (GetMarketClass(code.type)) {
    case MarketClass::Stocks:
    case MarketClass::HongKong:
      type = kBookStockBook;
      break;
    case MarketClass::Futures:
    case MarketClass::Foreign:
      type = kBookFuturesBook;
      break;
    default:
      // The empty packet tells the caller that there is nothing to ask for this market.
      return packet;
  }
  packet.assign(kBookRequestSize, 0);
  memcpy(packet.data(), &type, 2);
  packet[2] = serial;
  const uint32_t key = platform::IdOf(this);
  memcpy(packet.data() + 4, &key, 4);
  memcpy(packet.data() + 8, &code, 8);
  const uint16_t size = 0xFFF0;
  memcpy(packet.data() + 16, &size, 2);
  memcpy(packet.data() + 20, &code, 8);
  const int16_t all = -1;
  memcpy(packet.data() + 28, &all, 2);
  // The trading date travels as 0, another day as itself: with a trading date of 20240305, showing
  // that day sends 0 and showing the day before sends 20240304.
  const int32_t date = m_shownDate == TradingDate() ? 0 : m_shownDate;
  memcpy(packet.data() + 32, &date, 4);
  if (rows) rows->Add(m_pStock);
  return packet;
}

void CGridHisBuySellOrder::RequestRealTimeData() {
  if (!m_pStock) return;
  QuoteRequests& requests = GetQuoteRequests();
  // Built with serial 0 first, because a serial is drawn only once it is clear that the request
  // will go out. The comparison below leaves the serial out.
  RequestPacket packet = MakeAskData(0, nullptr, nullptr);
  if (packet.empty()) return;
  // the same instrument and date asked for already: nothing to do
  if (m_lastRequest.size() == packet.size() && memcmp(m_lastRequest.data() + 8, packet.data() + 8, 8) == 0 &&
      memcmp(m_lastRequest.data() + 32, packet.data() + 32, 4) == 0)
    return;
  // The old rows go before the new request is posted, so that those of the former date do not
  // stand under the new title. ResetRows comes after ClearRecords because it takes the row count
  // from the snapshots.
  ClearRecords();
  DeleteNonFixedRows();
  ResetRows();
  const BYTE serial = requests.AdvanceRequestSerial(1);
  packet[2] = serial;
  // Remembered so that the next call for the same instrument and date stops at the check above.
  m_lastRequest = packet;
  requests.PostRequestPackets(serial, {packet}, kBookRequestPriority);
  ShowTitleInPane();
}

CString CGridHisBuySellOrder::GetTitle() {
  // An unset date counts as today. Otherwise 20240304 gives "2024年3月4日买卖盘明细", without leading
  // zeros.
  if (m_shownDate <= 0 || m_shownDate == TradingDate()) return "今日买卖盘明细";
  CString title;
  title.Format("%d年%d月%d日买卖盘明细", m_shownDate / 10000, m_shownDate / 100 % 100, m_shownDate % 100);
  return title;
}

void CGridHisBuySellOrder::ShowTitleInPane() {
  if (!m_pStock) return;
  // A caption window as owner ends the search, even while its window does not exist yet; the
  // parents are tried only for other owners.
  if (auto* caption = dynamic_cast<CSuperTitle*>(m_pOwnerWnd)) {
    if (::IsWindow(caption->GetSafeHwnd())) caption->SetTitle(GetTitle(), &m_pStock->codeInfo);
    return;
  }
  // The walk starts only if the grid has a window of its own and stops at the nearest detail page,
  // which is told to renew its caption.
  for (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr; parent; parent = parent->GetParent())
    if (auto* page = dynamic_cast<CViewDetail*>(parent)) {
      page->UpdateCaption();
      return;
    }
}

// True means that the date was accepted. RequestRealTimeData may still send nothing, for instance
// when the same day was asked for last.
bool CGridHisBuySellOrder::ShowDate(int32_t date) {
  if (!m_pStock || date <= 0) return false;
  const int32_t today = TradingDate();
  // With an unknown trading date there is no upper limit. A refused date leaves m_shownDate and
  // the rows as they are.
  if (today > 0 && date > today) return false;
  m_shownDate = date;
  RequestRealTimeData();
  return true;
}

void CGridHisBuySellOrder::OnTableCommand(UINT command) {
  switch (command) {
    case BookDetailCommand::DayBack:
      // Steps go by calendar days, so weekends are passed through one by one. Without a shown date
      // there is nothing to count from.
      if (m_shownDate > 0) ShowDate(BookMovedDate(m_shownDate, -1));
      return;
    case BookDetailCommand::DayForward:
      // From the trading date this step is refused by ShowDate, and the table stays as it is.
      if (m_shownDate > 0) ShowDate(BookMovedDate(m_shownDate, 1));
      return;
    case BookDetailCommand::PickDate: {
      // the program's date dialog on the shown date; another day confirmed
      // is shown (a day after the trading date is refused)
      if (m_shownDate <= 0) return;
      // Noon again, and the dialog hands the chosen day back in the same variable.
      time_t day = CTime(m_shownDate / 10000, m_shownDate / 100 % 100, m_shownDate % 100, 12, 0, 0).GetTime();
      if (!history::RunDateDialog(this, day)) return;
      const CTime chosen(day);
      const int32_t date = chosen.GetYear() * 10000 + chosen.GetMonth() * 100 + chosen.GetDay();
      if (date != m_shownDate) ShowDate(date);
      return;
    }
    default:
      CGridTrendDetail::OnTableCommand(command);
  }
}

void CGridHisBuySellOrder::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_RETURN || key == VK_F5) {
    ClearSort();
    return;
  }
  CGridTrendDetail::OnKeyDown(key, repeat, flags);
}

void CGridHisBuySellOrder::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  // 16 bytes cover the type at 0 and the code at 8, which are read before the longer checks.
  if (kind != kBookAnswerKind || !answer || length < 16 || !m_pStock) return;
  const uint16_t type = Read<uint16_t>(answer, 0);
  if (type == kBookRealTimePush) {
    const BYTE* entry = nullptr;
    if (FindStockRecords(answer, length, &entry, m_pStock, nullptr) < 0 || !entry) return;
    // The entry lies inside the answer, so the bytes readable from it are the length less its
    // offset.
    AddPushSnapshot(entry, length - static_cast<size_t>(entry - answer));
    return;
  }
  if (type != kBookStockBook && type != kBookHongKongBook) return;
  CodeInfo head;
  memcpy(&head, answer + 8, sizeof head);
  // Either proof is enough: the answer belongs to the current request, or its head names the
  // instrument shown. It is dropped only when both fail.
  if (!GetQuoteRequests().IsCurrentAnswer(answer, length) && !::IsSameCode(head, m_pStock->codeInfo)) return;
  if (length < static_cast<size_t>(kBookRecordsAt)) return;
  const int32_t count = Read<int32_t>(answer, kBookCountAt);
  if (count < 1) return;
  // The count in the answer is cut to the whole snapshots that really arrived: a count of 50 in an
  // answer of 988 bytes gives (988 - 28) / 96 = 10.
  const size_t fitting =
      std::min<size_t>(static_cast<size_t>(count), (length - kBookRecordsAt) / static_cast<size_t>(BookSnapshot::Size));
  // Only now are the old snapshots dropped; an answer refused above, or one with a count below 1,
  // leaves the table unchanged.
  ClearRecords();
  const int32_t date = Read<int32_t>(answer, kBookDateAt);
  // The server's date takes over, and with it the title and the test for pushes; 0 leaves the
  // shown date alone.
  if (date != 0) m_shownDate = date;
  for (size_t i = 0; i < fitting; ++i) {
    Snapshot snapshot;
    memcpy(snapshot.data(), answer + kBookRecordsAt + i * BookSnapshot::Size, BookSnapshot::Size);
    m_snapshots.push_back(snapshot);
  }
  ResetRows();
}

void CGridHisBuySellOrder::AddPushSnapshot(const BYTE* entry, size_t length) {
  if (!m_pStock || !entry || length < static_cast<size_t>(kBookEntryRecord)) return;
  CodeInfo entryCode;
  memcpy(&entryCode, entry, sizeof entryCode);
  const int size = GetRealTimeDataSize(&entryCode, 32);
  uint8_t bytes[kBookLargestEntry] = {};
  // The copy stops at the shortest of the readable bytes, the size reported for the code and the
  // buffer. The rest stays zero, so the fixed offsets below can be read even from a short entry.
  memcpy(bytes, entry, std::min<size_t>({length, static_cast<size_t>(std::max(size, 0)), sizeof bytes}));
  if (Read<int32_t>(bytes, kBookEntryCheck) == 0) {
    BookLogRefusedPush();
    return;
  }
  // Pushes belong to the trading date, so they add nothing while another day is shown.
  if (m_shownDate != TradingDate()) return;
  if (m_snapshots.empty()) m_lastTotal = Read<uint32_t>(bytes, kBookEntryCheck);
  const uint8_t* record = bytes + kBookEntryRecord;
  Snapshot snapshot{};
  const int16_t minute = Read<int16_t>(bytes, kBookEntryMinute);
  const int16_t lot = Read<int16_t>(record, kBookRecordLot);
  const uint32_t total = Read<uint32_t>(record, kBookRecordTotal);
  const int32_t price = Read<int32_t>(record, kBookRecordPrice);
  // The previous close comes from the instrument, as the snapshot needs it for its price texts.
  const int32_t close = m_pStock->prevClose;
  memcpy(snapshot.data() + BookSnapshot::Minute, &minute, 2);
  memcpy(snapshot.data() + BookSnapshot::Lot, &lot, 2);
  memcpy(snapshot.data() + BookSnapshot::Total, &total, 4);
  memcpy(snapshot.data() + BookSnapshot::Price, &price, 4);
  memcpy(snapshot.data() + BookSnapshot::Close, &close, 4);
  // One copy fills bids and asks together: the bids take bytes 16 to 55, the asks 56 to 95, which
  // is the end of the snapshot.
  memcpy(snapshot.data() + BookSnapshot::Bids, record + kBookRecordLevels, kBookLevelsSize);
  // All 96 bytes are compared, so a push that changes neither trade nor book adds no row.
  if (!m_snapshots.empty() && m_snapshots.back() == snapshot) return;
  AppendSnapshot(snapshot);
}

void CGridHisBuySellOrder::AppendSnapshot(const Snapshot& snapshot) {
  m_snapshots.push_back(snapshot);
  // The count passed includes the new snapshot, so it has to be stored first.
  ShowAppendedRecord(static_cast<int>(m_snapshots.size()));
}

void CGridHisBuySellOrder::ResetRows() {
  GridTableInit setup;
  setup.options = kBookRowsOption;
  // Takes the count from m_snapshots, so call this after the snapshots have changed.
  setup.rows = static_cast<int>(m_snapshots.size());
  InitTable(setup);
}

CString CGridHisBuySellOrder::CellTextOf(int index, int columnId) const {
  CString text;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_snapshots.size())) return text;
  const uint16_t market = GetMarketClass(m_pStock->codeInfo.type);
  if (market != MarketClass::Stocks && market != MarketClass::HongKong) return text;
  const uint8_t* r = m_snapshots[static_cast<size_t>(index)].data();
  // The row before supplies the total from which this row's volume is derived; the first row has
  // none.
  const uint8_t* p = index > 0 ? m_snapshots[static_cast<size_t>(index) - 1].data() : nullptr;
  const CodeInfo& code = m_pStock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const long close = Read<int32_t>(r, BookSnapshot::Close);
  int lot = Read<int16_t>(r, BookSnapshot::Lot);
  if (lot == 0) lot = kBookDefaultLot;
  auto price = [&](int offset) { return Long(Read<int32_t>(r, offset), close, unit, decimals); };
  if (columnId == kBookTradeColumn) {
    int firstLength = 0, firstStart = 0, secondStart = 0;
    CQVGridTable::GetFirstPeriodRange(m_pStock, &firstLength, &firstStart, &secondStart, nullptr, nullptr);
    CString time;
    CQVGridTable::FormatTradeMinute(&time, Read<int16_t>(r, BookSnapshot::Minute), firstLength, secondStart,
                                    firstStart);
    const uint32_t total = Read<uint32_t>(r, BookSnapshot::Total);
    // Totals run through the day: 1200 followed by 1500 gives a volume of 300. The first row shows
    // its whole total.
    const uint32_t volume = p ? total - Read<uint32_t>(p, BookSnapshot::Total) : total;
    // A trade at the best bid counts as sold; at another price, also one between bid and ask, it
    // counts as bought.
    const bool sold = Read<int32_t>(r, BookSnapshot::Price) == Read<int32_t>(r, BookSnapshot::Bids);
    return BookJoinLines(" " + time, price(BookSnapshot::Price), BookVolumeText(volume, lot), sold ? "-卖" : "+买");
  }
  for (int level = 0; level < 5; ++level) {
    if (columnId != kBookLevelColumns[level]) continue;
    // Each level takes 8 bytes, price then volume. For the third level (index 2) the ask is at 56
    // + 16 = 72 and the bid at 16 + 16 = 32, with their volumes at 76 and 36. The ask pair goes
    // above the bid pair.
    const int ask = BookSnapshot::Asks + 8 * level, bid = BookSnapshot::Bids + 8 * level;
    return BookJoinLines(price(ask), BookVolumeText(Read<uint32_t>(r, ask + 4), lot), price(bid),
                         BookVolumeText(Read<uint32_t>(r, bid + 4), lot));
  }
  return text;
}

void CGridHisBuySellOrder::DrawRow(int row, int pageRow, long, int, long) {
  // pageRow counts the fixed rows as well, so they are taken off to reach the snapshot; row is
  // where the texts are written.
  const int index = pageRow - m_nFixedRowCount;
  if (!m_pStock || index < 0 || index >= static_cast<int>(m_snapshots.size())) return;
  const CString trade = CellTextOf(index, kBookTradeColumn);
  if (trade.IsEmpty()) return;  // a market this table does not draw
  // The row has to exist before its cells are set: writing row 7 of a grid with 7 rows makes it 8.
  if (row >= m_nRowCount) SetRowCount(row + 1);
  SetCellText(CellTextRecord{row, kBookTradeColumn, trade, 5, 0});
  for (int id : kBookLevelColumns) SetCellText(CellTextRecord{row, id, CellTextOf(index, id), 5, 0});
}

int CGridHisBuySellOrder::DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode,
                                   ColumnItem* column, DWORD* formatRef, CFont* font, CFont* underline) {
  if (row < m_nFixedRowCount)
    return CGridTrendDetail::DrawCell(dc, row, col, rect, cell, erase, mode, column, formatRef, font, underline);
  // Below the fixed rows the cell text holds four lines, which DrawBookLines paints; the heading
  // keeps the base's drawing.
  return DrawBookLines(dc, GetItemText(row, col), rect, erase, font, IsPrinting() != 0);
}

double CGridHisBuySellOrder::GetSortValue(const void* record, const void*, int columnId) {
  const auto* r = static_cast<const uint8_t*>(record);
  if (!r) return 0;
  if (columnId == kBookTradeColumn) return Read<int16_t>(r, BookSnapshot::Minute);
  // A level column sorts by its selling price, the first of its four lines; an unknown column
  // gives 0 for each record.
  for (int level = 0; level < 5; ++level)
    if (columnId == kBookLevelColumns[level]) return Read<int32_t>(r, BookSnapshot::Asks + 8 * level);
  return 0;
}

void CGridHisBuySellOrder::SortRecords(int columnId) {
  std::vector<std::pair<double, Snapshot>> keyed;
  keyed.reserve(m_snapshots.size());
  // The keys are worked out before anything moves, so each snapshot is paired with its neighbour
  // in the old order.
  for (size_t i = 0; i < m_snapshots.size(); ++i)
    keyed.emplace_back(GetSortValue(m_snapshots[i].data(), i ? m_snapshots[i - 1].data() : nullptr, columnId),
                       m_snapshots[i]);
  const bool ascending = IsSortAscending();
  std::sort(keyed.begin(), keyed.end(),
            [ascending](const auto& a, const auto& b) { return ascending ? a.first < b.first : a.first > b.first; });
  // The snapshots are back in m_snapshots in their new order before the base's part of the sort
  // runs.
  for (size_t i = 0; i < keyed.size(); ++i) m_snapshots[i] = keyed[i].second;
  CGridTableDetailBase::SortRecords(columnId);
}
