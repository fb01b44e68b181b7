/*
 * Turns order-book answers and pushes into grid rows of six text cells and draws them. A data
 * query reaches OnParentMessage, where MakeRequest empties the grid and builds the packet; the
 * answer returns through OnCommData and OnCommNotify to Fill and the filler of its layout, while
 * pushes go to OnRealTimeData. Both paths format with TradeCell and Lines and store through
 * WriteRow. The builders put a colour mark first in a line and DrawBookLines strips it, so both
 * sides must agree on the marks. m_stock, m_askSerial and m_lastOpenInterest carry state from a
 * request to later answers and pushes.
 */
#include "quotation/panels/OrderBook.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/idtable.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/ValueFormat.h"
#include "quotation/panels/PanelTables.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
// OnCommData passes answers on under this kind and OnCommNotify drops other kinds, so both must
// use the same value.
constexpr int kAnswerKind = 4;
constexpr WORD kPushAnswer = answertype::Push;
constexpr int kColumns[] = {11082, 11083, 11084, 11085, 11086, 11087};
// Must equal the length of kColumns and of the cells[6] arrays the fillers build, since WriteRow
// reads this many cells.
constexpr int kColumnCount = 6;
constexpr UINT kOpenPageCommand = 26233;
constexpr int kVolumeColourId = 13;  // 现手
// A pushed entry: the minute and the current volume in its head, then the
// record of its layout.
constexpr int kEntryMinute = 8, kEntryVolume = 12, kEntryHead = 32;
// This offset and those below count from the start of the record, after the 32-byte entry head.
constexpr int kLastPrice = 12;
// Each of the five levels takes 8 bytes, the price and then the volume: the third bid's price is
// at 24 + 8 * 2 = 40 and its volume at 44.
constexpr int kStockBids = 24, kStockAsks = 64;
// Bid and ask are a price with its volume 4 bytes later; the counts are four consecutive 32-bit
// values.
constexpr int kFuturesInterest = 20, kFuturesCounts = 60, kFuturesBid = 84, kFuturesAsk = 124;

template <class T>
T Read(const BYTE* at) {
  // Copied bytewise because record fields are not aligned: a futures record is 58 bytes long and
  // has 32-bit values at offset 2. The length is not checked here, so the caller must know the
  // bytes exist.
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

WORD AnswerTypeOf(short type) {
  // Foreign and gold contracts share the futures layout. The result 0 marks a market without an
  // order book, for which MakeRequest returns an empty packet.
  switch (GetMarketClass(type)) {
    case MarketClass::Stocks:
      return OrderBookAnswer::Stocks;
    case MarketClass::Futures:
    case MarketClass::Foreign:
    case MarketClass::Gold:
      return OrderBookAnswer::Futures;
    case MarketClass::HongKong:
      return OrderBookAnswer::HongKong;
    default:
      return 0;
  }
}

// How the lines of a cell are written.
struct LineFormat {
  // The previous close, against which a price counts as risen or fallen.
  long reference;
  // Integer steps in a price of 1.0: with a unit of 1000, the value 12340 stands for 12.34.
  long unit;
  int decimals;
  long volumeDivisor;
};

CString PriceLine(long value, const LineFormat& format) {
  // The text buffer is local, but the result is returned as a CString that holds its own copy.
  char text[kValueTextSize];
  return FormatSignedValue(value, format.reference, format.unit, format.decimals, text, 0);
}

CString CountLine(long value) {
  char text[kValueTextSize];
  // With reference 0 and unit 1 the count is written as a whole number and compared with zero, so
  // changes show their direction.
  return FormatSignedValue(value, 0, 1, 0, text, 0);
}

CString VolumeLine(double value, long divisor) {
  char text[kValueTextSize];
  // Volumes come as double because an unsigned 32-bit volume above 2147483647 would turn negative
  // in a Windows long. A divisor of 0 counts as 1 to avoid dividing by zero.
  CString line = FormatDoubleValue(value, 0, divisor ? divisor : 1, 0, text, 0);
  // The formatter's own first character is replaced, not preceded, by the volume mark; an empty
  // text has no position 0 to write to.
  if (!line.IsEmpty()) line.SetAt(0, '?');
  return line;
}

CString Lines(const CString& a, const CString& b, const CString& c, const CString& d) {
  // DrawBookLines splits at exactly this separator. In a book cell the order is sell price, sell
  // volume, buy price, buy volume.
  return a + "\r\n" + b + "\r\n" + c + "\r\n" + d;
}

// A count cell whose second and fourth lines carry the volume mark.
CString CountCell(long a, long b, long c, long d) {
  CString second = CountLine(b), fourth = CountLine(d);
  if (!second.IsEmpty()) second.SetAt(0, '?');
  if (!fourth.IsEmpty()) fourth.SetAt(0, '?');
  return Lines(CountLine(a), second, CountLine(c), fourth);
}

void LogEmpty(const char* description, int line) {
  // The line number is the filler's __LINE__, so the run log tells which layout's answer had no
  // records.
  CString text;
  text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "GridBuySellOrder", line, description);
  WriteRunLog(text);
}

long PriceStepUnits(long price, const StockUserInfo* stock, long unit) {
  // The step depends on the price itself, so it is looked up in real money and scaled back. Adding
  // 0.5 rounds: a step of 0.01 with unit 1000 gives 10.5, cut to 10, and 9.9999 would also give
  // 10, not 9.
  const double step = GetPriceStep(static_cast<float>(price) / static_cast<float>(unit), stock->codeInfo.type);
  return static_cast<long>(step * unit + 0.5);
}
}  // namespace

IMPLEMENT_DYNCREATE(CGridBuySellOrder, CGridRightBase)

BEGIN_MESSAGE_MAP(CGridBuySellOrder, CGridRightBase)
ON_REGISTERED_MESSAGE(RegisteredMessageNumbers[int(MessageId::CommData)], OnCommData)
END_MESSAGE_MAP()

CGridBuySellOrder::CGridBuySellOrder() {
  SetHelpID("[个股-右小图盘]");
  // Gives GetShownStock and the comparison in MakeRequest a defined, blank code before the first
  // request.
  memset(&m_stock.codeInfo, 0, sizeof m_stock.codeInfo);
  UseBookRowHeight();
}

void CGridBuySellOrder::ResetColumnMap(const CString& layout) {
  // Old columns go first, so a repeated call does not add the six a second time.
  DeleteColumns(-1, -1);
  for (int id : kColumns) AddColumn(id);
  // Calls CQVGridTable directly, bypassing any version in CGridRightBase.
  CQVGridTable::ResetColumnMap(layout);
}

StockUserInfo* CGridBuySellOrder::PanelStock() {
  // GetParent needs a window, so a grid that is not created yet skips it. A panel's own instrument
  // wins over the program's current one.
  auto* panel = GetSafeHwnd() ? dynamic_cast<CDefRightBase*>(GetParent()) : nullptr;
  if (panel && panel->GetStock()) return panel->GetStock();
  return GetCurrentStock();
}

RequestPacket CGridBuySellOrder::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>*,
                                             std::vector<RequestPacket>*) {
  // The row list and the extras are ignored: the book belongs to one instrument and needs one
  // packet.
  return MakeRequest(PanelStock(), serial);
}

RequestPacket CGridBuySellOrder::MakeRequest(StockUserInfo* stock, BYTE serial) {
  if (!stock) return {};
  const WORD type = AnswerTypeOf(stock->codeInfo.type);
  if (!type) return {};
  // Rows must exist as well: an instrument whose answer brought none is asked for again. With rows
  // present the pushes keep them up to date, so scrolling to the newest is enough.
  if (GetRowCount() > GetFixedRowCount() && SameStockRecord(*stock, m_stock)) {
    EnsureCellVisible(GetRowCount() - 1, 0, -1, -1);
    Refresh();
    return {};
  }
  // Remembered at request time, before the answer arrives, for the comparison above in the next
  // call.
  m_stock.Copy(stock);
  m_stock.reserved = stock->reserved;
  DeleteNonFixedRows();
  // Otherwise the first push of the new instrument would count its change from the old one's open
  // interest.
  m_lastOpenInterest = 0;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  // Falls back to 86 pixels when the height is unset, which also keeps the division below from
  // dividing by zero.
  const int rowHeight = GetDefaultRowHeightValue() > 0 ? GetDefaultRowHeightValue() : OrderBookAnswer::RowHeight;
  // The extra row covers a partly visible one: a height of 600 gives 600 / 86 + 1 = 7. Without a
  // window the height is 0, giving 1, which the minimum raises to 5.
  int rows = client.Height() / rowHeight + 1;
  if (rows < OrderBookAnswer::MinimumRows) rows = OrderBookAnswer::MinimumRows;
  RequestPacket packet(OrderBookAnswer::RequestSize, 0);
  quotepackets::AskDataHead head{};
  head.type = type;
  head.index = serial;
  // The grid's own id goes out with the request; OnCommNotify checks with IsOwnAnswer that an
  // answer belongs to this grid.
  head.key = platform::IdOf(this);
  head.code = stock->codeInfo;
  head.count = 2;
  memcpy(packet.data(), &head, sizeof head);
  memcpy(packet.data() + sizeof head, &stock->codeInfo, sizeof stock->codeInfo);
  const uint16_t count = static_cast<uint16_t>(rows);
  memcpy(packet.data() + 30, &count, sizeof count);
  // Kept so that OnCommNotify can tell the answer to this request from a late one to an earlier
  // request.
  m_askSerial = serial;
  return packet;
}

LRESULT CGridBuySellOrder::OnCommData(WPARAM, LPARAM lParam) { return PassCompleteAnswer(lParam, kAnswerKind); }

void CGridBuySellOrder::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  // The length is checked before the type is read from the answer's first two bytes.
  if (kind != kAnswerKind || !answer || length < static_cast<size_t>(kAnswerHeadSize)) return;
  const WORD type = Read<WORD>(answer);
  if (type == kPushAnswer) {
    StockUserInfo* stock = PanelStock();
    if (!stock) return;
    const BYTE* entry = nullptr;
    // A push may concern other instruments; the search finds the panel's entry, and the length
    // passed on is what remains from that entry to the end of the answer.
    if (FindStockRecords(answer, length, &entry, stock, nullptr) >= 0 && entry)
      OnRealTimeData(entry, length - static_cast<size_t>(entry - answer));
    return;
  }
  if (type != OrderBookAnswer::Stocks && type != OrderBookAnswer::HongKong && type != OrderBookAnswer::Futures) return;
  if (!IsOwnAnswer(answer, length, this)) return;
  // answers of requests made before the newest (another instrument's) are
  // not the rows' any more
  if (!IsAnswerOfSerial(answer, m_askSerial) && !GetQuoteRequests().IsCurrentAnswer(answer, length)) return;
  Fill(answer, length, type);
}

void CGridBuySellOrder::Fill(const BYTE* answer, size_t length, WORD type) {
  // The record size must match the filler chosen below, as it decides how many records fit and how
  // far the filler steps.
  int size = OrderBookAnswer::StockRecord;
  if (type == OrderBookAnswer::HongKong) size = OrderBookAnswer::HongKongRecord;
  if (type == OrderBookAnswer::Futures) size = OrderBookAnswer::FuturesRecord;
  int count =
      length >= static_cast<size_t>(OrderBookAnswer::RecordsAt) ? Read<int32_t>(answer + OrderBookAnswer::CountAt) : 0;
  // the records the bytes hold, whatever the count says
  const int held = length >= static_cast<size_t>(OrderBookAnswer::RecordsAt)
                       ? static_cast<int>((length - OrderBookAnswer::RecordsAt) / static_cast<size_t>(size))
                       : 0;
  // Keeps the fillers inside the buffer: 366 bytes of stock records hold (366 - 28) / 96 = 3, so a
  // count of 10 becomes 3. A count of zero or less passes through and FillRows logs it.
  if (count > held) count = held;
  const BYTE* records = answer + OrderBookAnswer::RecordsAt;
  if (type == OrderBookAnswer::Stocks) FillStock(records, count);
  else if (type == OrderBookAnswer::HongKong) FillHongKong(records, count);
  else FillFutures(records, count);
}

CString CGridBuySellOrder::TradeCell(StockUserInfo* stock, int minute, long price, unsigned long volume, long buyPrice,
                                     long divisor) {
  int firstLength = 0, firstStart = 0, secondStart = 0;
  // The trading periods of the instrument are needed to turn the minute number into a clock time.
  GetFirstPeriodRange(stock, &firstLength, &firstStart, &secondStart, nullptr, nullptr);
  CString time;
  FormatTradeMinute(&time, minute, firstLength, secondStart, firstStart);
  LineFormat format{stock->prevClose, GetPriceUnit(&stock->codeInfo), GetPriceDecimals(&stock->codeInfo), divisor};
  // The blank before the time is the level mark; without it DrawBookLines could not tell mark from
  // text. Example: a trade at the best buy price with volume 1200 and divisor 100 shows 12 and
  // "-卖", while one at a higher price shows "+买".
  return Lines(" " + time, PriceLine(price, format), VolumeLine(static_cast<double>(volume), divisor),
               price == buyPrice ? "-卖" : "+买");
}

void CGridBuySellOrder::WriteRow(int row, const CString cells[6]) {
  // the grid's cell setter answers 0 for a row it does not have
  if (row >= GetRowCount() || !SetItemText(row, 0, cells[0], 9)) row = InsertRow(cells[0], -1);
  // No row could be inserted, so this snapshot is dropped.
  if (row < 0) return;
  for (int col = 0; col < kColumnCount; ++col) SetItemText(row, col, cells[col], 9);
}

namespace {
// What the three fillers share: the checks, the formats and the rows.
template <class Record>
void FillRows(CGridBuySellOrder& grid, StockUserInfo* panel, const BYTE* records, int count, int size,
              const char* invalid, int line, Record record) {
  // Returns before the callback, which is what deletes the old rows, so an empty answer leaves the
  // grid's contents alone.
  if (!records || count <= 0) {
    LogEmpty(invalid, line);
    return;
  }
  // Checked before the callback as well, so without an instrument or an active page nothing is
  // deleted or written.
  if (!panel || !grid.CanFill()) return;
  record(panel, records, count, size);
}
}  // namespace

void CGridBuySellOrder::FillStock(const BYTE* records, int count) {
  StockUserInfo* stock = PanelStock();
  FillRows(
      *this, stock, records, count, OrderBookAnswer::StockRecord, "右小图\"盘\"收到不合法的BuySellOrderData数据包",
      __LINE__, [&](StockUserInfo* panel, const BYTE* first, int n, int size) {
        DeleteNonFixedRows();
        // The lot size is taken once, with a value from the first record, and applies to every row
        // of the answer.
        const long lot = GetLotSize(&panel->codeInfo, Read<int16_t>(first + 2));
        LineFormat format{panel->prevClose, GetPriceUnit(&panel->codeInfo), GetPriceDecimals(&panel->codeInfo), lot};
        int row = GetFixedRowCount();
        uint32_t previous = 0;
        for (int i = 0; i < n; ++i, ++row) {
          const BYTE* r = first + i * size;
          const uint32_t total = Read<uint32_t>(r + 4);
          // Records carry the running total of the day, while the row shows the trade's share:
          // totals 1000 and 1500 give 1000 and 500. The first record, and one whose total does not
          // rise, show the total itself.
          const uint32_t volume = i > 0 && total > previous ? total - previous : total;
          previous = total;
          CString cells[6];
          cells[0] = TradeCell(panel, Read<int16_t>(r), Read<int32_t>(r + 8), volume, Read<int32_t>(r + 16), lot);
          // Sell levels start at byte 56 and buy levels at 16, 8 bytes apart. For the third level
          // (level 2) the sell price is at 72 and the buy price at 32; the last volume ends at
          // byte 96, the record size.
          for (int level = 0; level < 5; ++level)
            cells[level + 1] = Lines(PriceLine(Read<int32_t>(r + 56 + 8 * level), format),
                                     VolumeLine(Read<uint32_t>(r + 60 + 8 * level), lot),
                                     PriceLine(Read<int32_t>(r + 16 + 8 * level), format),
                                     VolumeLine(Read<uint32_t>(r + 20 + 8 * level), lot));
          WriteRow(row, cells);
        }
        // Scrolls to the newest snapshot, which comes last; row is one past it after the loop.
        EnsureCellVisible(row - 1, 0, -1, -1);
        while (GetRowCount() > row) DeleteRow(GetRowCount() - 1);
      });
  Refresh();
}

void CGridBuySellOrder::FillHongKong(const BYTE* records, int count) {
  StockUserInfo* stock = PanelStock();
  FillRows(
      *this, stock, records, count, OrderBookAnswer::HongKongRecord, "右小图\"盘\"收到不合法的HKBuySellOrderData数据包",
      __LINE__, [&](StockUserInfo* panel, const BYTE* first, int n, int size) {
        DeleteNonFixedRows();
        const long lot = GetLotSize(&panel->codeInfo, Read<int16_t>(first + 2));
        const long unit = GetPriceUnit(&panel->codeInfo);
        LineFormat format{panel->prevClose, unit, GetPriceDecimals(&panel->codeInfo), lot};
        int row = GetFixedRowCount();
        uint32_t previous = 0;
        for (int i = 0; i < n; ++i, ++row) {
          const BYTE* r = first + i * size;
          const uint32_t total = Read<uint32_t>(r + 4);
          const uint32_t volume = i > 0 && total > previous ? total - previous : total;
          previous = total;
          // This layout holds just the best buy and sell price, with five volumes for each side;
          // the other prices are derived below.
          const long buy = Read<int32_t>(r + 16), sell = Read<int32_t>(r + 20);
          // Each side gets its own step because the step depends on the price. It is taken at the
          // best price and used for all five levels.
          const long buyStep = PriceStepUnits(buy, panel, unit), sellStep = PriceStepUnits(sell, panel, unit);
          CString cells[6];
          cells[0] = TradeCell(panel, Read<int16_t>(r), Read<int32_t>(r + 8), volume, buy, lot);
          // Sell prices climb and buy prices descend: with a best buy of 10000 and a step of 50,
          // level 2 shows 9900. The volumes are 4 bytes apart, from 44 for sell and 24 for buy.
          for (int level = 0; level < 5; ++level)
            cells[level + 1] =
                Lines(PriceLine(sell + level * sellStep, format), VolumeLine(Read<uint32_t>(r + 44 + 4 * level), lot),
                      PriceLine(buy - level * buyStep, format), VolumeLine(Read<uint32_t>(r + 24 + 4 * level), lot));
          WriteRow(row, cells);
        }
        EnsureCellVisible(row - 1, 0, -1, -1);
        while (GetRowCount() > row) DeleteRow(GetRowCount() - 1);
      });
  Refresh();
}

void CGridBuySellOrder::FillFutures(const BYTE* records, int count) {
  StockUserInfo* stock = PanelStock();
  FillRows(*this, stock, records, count, OrderBookAnswer::FuturesRecord,
           "右小图\"盘\"收到不合法的FuturesBuySellOrderData数据包", __LINE__,
           [&](StockUserInfo* panel, const BYTE* first, int n, int size) {
             DeleteNonFixedRows();
             // Contracts are counted singly, so the volume divisor is 1 here and in the cells
             // below.
             LineFormat format{panel->prevClose, GetPriceUnit(&panel->codeInfo), GetPriceDecimals(&panel->codeInfo), 1};
             int row = GetFixedRowCount();
             uint32_t previous = 0;
             int32_t previousInterest = 0;
             for (int i = 0; i < n; ++i, ++row) {
               const BYTE* r = first + i * size;
               const uint32_t total = Read<uint32_t>(r + 2);
               const uint32_t volume = i > 0 && total > previous ? total - previous : total;
               previous = total;
               const int32_t interest = Read<int32_t>(r + 18);
               // The first row has no row before it, so its change is measured against the value
               // in its own record: 5200 against 5000 gives 200. If the next row has 5260, its
               // change is 60, measured from the row before.
               int32_t change = interest - Read<int32_t>(r + 38);
               if (i > 0 && interest > previousInterest) {
                 change = interest - previousInterest;
                 m_lastOpenInterest = interest;
               }
               previousInterest = interest;
               CString cells[6];
               cells[0] = TradeCell(panel, Read<int16_t>(r), Read<int32_t>(r + 6), volume, Read<int32_t>(r + 22), 1);
               // Futures answers carry a single level, which fills the first book column; the next
               // two take open interest and counts, and the last two are filled with zeros.
               cells[1] = Lines(PriceLine(Read<int32_t>(r + 30), format), VolumeLine(Read<int32_t>(r + 34), 1),
                                PriceLine(Read<int32_t>(r + 22), format), VolumeLine(Read<int32_t>(r + 26), 1));
               cells[2] = CountCell(interest, change, 0, 0);
               cells[3] = CountCell(Read<int32_t>(r + 42), Read<int32_t>(r + 46), Read<int32_t>(r + 50),
                                    Read<int32_t>(r + 54));
               cells[4] = cells[5] = CountCell(0, 0, 0, 0);
               WriteRow(row, cells);
             }
             EnsureCellVisible(row - 1, 0, -1, -1);
             while (GetRowCount() > row) DeleteRow(GetRowCount() - 1);
           });
  Refresh();
}

void CGridBuySellOrder::OnRealTimeData(const BYTE* entry, size_t length) {
  StockUserInfo* stock = PanelStock();
  // The head must be present in full before its code, minute and volume are read.
  if (!entry || !stock || length < static_cast<size_t>(kEntryHead)) return;
  CodeInfo code;
  memcpy(&code, entry, sizeof code);
  // The full entry size, head included, follows from the code's market; an entry cut short is
  // dropped below before its record is read.
  const int size = GetRealTimeDataSize(&code, kEntryHead);
  if (size <= kEntryHead || static_cast<size_t>(size) > length) return;
  const uint32_t current = Read<uint32_t>(entry + kEntryVolume);
  // A push without current volume brings no trade and so adds no row.
  if (current == 0 || !CanFill()) return;
  const BYTE* record = entry + kEntryHead;
  const uint16_t marketClass = GetMarketClass(code.type);
  // The futures layout is recognised by its record length, not by the market class, and decides
  // which offsets apply below.
  const bool futures = size - kEntryHead == 164;
  const bool hongKong = marketClass == MarketClass::HongKong;
  const long divisor = futures || hongKong ? 1 : GetStockLotSize(&code, record);
  const long price = Read<int32_t>(record + kLastPrice);
  const long buy1 = futures ? Read<int32_t>(record + kFuturesBid) : Read<int32_t>(record + kStockBids);
  CString cells[6];
  cells[0] = TradeCell(stock, Read<uint16_t>(entry + kEntryMinute), price, current, buy1, divisor);
  const int last = GetRowCount() - 1;
  // The trade cell holds time, price, volume and side; if all match the last row the push is taken
  // as a repeat, even when book levels have changed.
  if (last >= GetFixedRowCount() && GetItemText(last, 0) == cells[0]) return;
  LineFormat format{stock->prevClose, GetPriceUnit(&code), GetPriceDecimals(&code), divisor};
  if (futures) {
    const int32_t interest = Read<int32_t>(record + kFuturesInterest);
    // A fall shows as 0, but the new value is still kept: from 5000, a push of 5030 shows 30, then
    // 5010 shows 0 and becomes the base. Repeats returned earlier and leave the base untouched.
    const int32_t change = interest > m_lastOpenInterest ? interest - m_lastOpenInterest : 0;
    m_lastOpenInterest = interest;
    cells[1] = Lines(PriceLine(Read<int32_t>(record + kFuturesAsk), format),
                     VolumeLine(Read<int32_t>(record + kFuturesAsk + 4), 1), PriceLine(buy1, format),
                     VolumeLine(Read<int32_t>(record + kFuturesBid + 4), 1));
    cells[2] = CountCell(interest, change, 0, 0);
    cells[3] = CountCell(Read<int32_t>(record + kFuturesCounts), Read<int32_t>(record + kFuturesCounts + 4),
                         Read<int32_t>(record + kFuturesCounts + 8), Read<int32_t>(record + kFuturesCounts + 12));
    cells[4] = cells[5] = CountCell(0, 0, 0, 0);
  } else {
    for (int level = 0; level < 5; ++level)
      cells[level + 1] = Lines(PriceLine(Read<int32_t>(record + kStockAsks + 8 * level), format),
                               VolumeLine(Read<uint32_t>(record + kStockAsks + 4 + 8 * level), divisor),
                               PriceLine(Read<int32_t>(record + kStockBids + 8 * level), format),
                               VolumeLine(Read<uint32_t>(record + kStockBids + 4 + 8 * level), divisor));
  }
  // The row count is one past the last index, so WriteRow takes its insert path and appends.
  WriteRow(GetRowCount(), cells);
  EnsureCellVisible(GetRowCount() - 1, 0, -1, -1);
  Refresh();
}

int CGridBuySellOrder::DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell*, int erase, DWORD, ColumnItem*, DWORD*,
                                CFont* font, CFont*) {
  return DrawBookLines(dc, GetItemText(row, col), rect, erase, font, IsPrinting() != 0);
}

int DrawBookLines(CDC* dc, const CString& text, const RECT& rect, int erase, CFont* font, bool printing) {
  if (!dc) return 0;
  GridLook& look = GetGridLook();
  if (erase) dc->FillSolidRect(&rect, look.GetColor(GridColor::Background));
  // The font is selected before measuring, since the line height below depends on it.
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  // At least 1, so that lines still advance down the cell if measuring yields 0.
  const int lineHeight = std::max<int>(1, dc->GetTextExtent("A").cy);
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF saved = dc->GetTextColor();
  ColorProperty* volumeItem = GetPublicData()->GetColorItem(kVolumeColourId);
  const COLORREF volume = volumeItem ? volumeItem->GetColor() : RGB(192, 192, 0);
  int start = 0, index = 0;
  // Uses <= so that an empty text, or one ending in a separator, still counts as a last empty
  // line. For "a\r\nb", length 4, start runs 0, 3, 6 and the loop ends.
  while (start <= text.GetLength()) {
    int end = text.Find("\r\n", start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    COLORREF colour = look.GetColor(GridColor::Level);
    if (!line.IsEmpty()) {
      const char mark = line[0];
      if (mark == '+') colour = look.GetColor(GridColor::Rise);
      else if (mark == '-') colour = look.GetColor(GridColor::Fall);
      else if (mark == '?') colour = volume;
      // A first character that is no mark belongs to the text and stays, drawn in the level
      // colour.
      if (strchr("-+ ?", mark)) line = line.Mid(1);
    }
    // Set after the mark is removed, so print-outs lose the colour but never show the mark.
    if (printing) colour = RGB(0, 0, 0);
    dc->SetTextColor(colour);
    RECT band{rect.left + 2, rect.top + index * lineHeight, rect.right - 2, rect.top + (index + 1) * lineHeight};
    // Lines starting below the cell are left out, and one that is partly inside is cut at the edge
    // so it does not run into the next row.
    if (band.top >= rect.bottom) break;
    if (band.bottom > rect.bottom) band.bottom = rect.bottom;
    dc->DrawText(line, line.GetLength(), &band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    ++index;
    start = end + 2;
  }
  // Colour, background mode and font are put back because the device context belongs to the caller
  // and is used for further drawing.
  dc->SetTextColor(saved);
  dc->SetBkMode(mode);
  if (old) dc->SelectObject(old);
  return 1;
}

// MakeRequest divides the client height by this same height to decide how many rows to ask for.
void CGridBuySellOrder::UseBookRowHeight() { m_nDefaultRowHeight = OrderBookAnswer::RowHeight; }

// Asked by FillRows and OnRealTimeData before they touch rows; virtual, so a derived grid can set
// its own condition.
bool CGridBuySellOrder::CanFill() { return qshell::GetActiveChildFrame() != nullptr; }

void CGridBuySellOrder::OnLButtonDblClk(UINT, CPoint) {
  if (CMDIChildWnd* frame = qshell::GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, kOpenPageCommand, 0);
}

// ---- the definition window

IMPLEMENT_DYNAMIC(CDefBuySellOrder, CDefRightBase)

CQVGridTable* CDefBuySellOrder::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  // Held by the unique_ptr until setup is finished, so a failed Create destroys the grid and
  // nullptr is returned.
  std::unique_ptr<CGridBuySellOrder> grid(NewGrid());
  if (!grid->Create(CRect(0, 0, 0, 0), this, kOrderBookGridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
    return nullptr;
  GridTableInit setup;
  setup.options = TableInit::Columns;
  setup.rows = 0;
  setup.columns = 4;
  setup.fixedRows = 0;
  setup.fourthCount = 1;
  grid->InitTable(setup);
  grid->SetFixedColumnCount(0);
  // The constructor sets this too; repeating it after InitTable makes the book height the last one
  // set.
  grid->UseBookRowHeight();
  return grid.release();
}

LRESULT CDefBuySellOrder::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  // Read through only after wParam has named this tab, since lParam may mean something else in
  // other messages.
  const auto* query = reinterpret_cast<const PanelQuery*>(lParam);
  if (wParam != static_cast<WPARAM>(RightTab::BuySellOrder) || !query || query->id != RightTab::BuySellOrder)
    return CDefRightBase::OnParentMessage(wParam, lParam);
  auto* grid = dynamic_cast<CGridBuySellOrder*>(m_pGrid);
  StockUserInfo* stock = query->stock ? query->stock : m_pStock;
  if (!grid || !stock) return 0;
  // Comes before the request because the grid's PanelStock takes the instrument from this window
  // when the answer and the pushes arrive; with another instrument the rows would get the wrong
  // previous close and units.
  if (query->stock && query->stock != m_pStock) SetStock(query->stock);
  const BYTE serial = query->pointer ? *static_cast<const BYTE*>(query->pointer) : 0;
  RequestPacket packet = grid->MakeRequest(stock, serial);
  // Written before the empty check, so the caller reads length 0 when nothing is to be sent.
  if (query->length) *query->length = static_cast<short>(packet.size());
  if (packet.empty()) return 0;
  auto requests = std::make_unique<std::vector<RequestPacket>>();
  requests->push_back(std::move(packet));
  // Ownership passes to the receiver of the result, who must delete the vector.
  return reinterpret_cast<LRESULT>(requests.release());
}
