// The quote table's requests for the data of its rows and the answers that
// fill them. Every answer is read within its byte length: counts the bytes
// cannot hold end the walk.
#include <cstring>

#include "platform/idtable.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr WORD kSortedPageRequest = answertype::SortedPage;
constexpr WORD kDetailAnswer = answertype::BigOrders;
constexpr WORD kPushAnswer = answertype::Push;
constexpr WORD kPushNotice = answertype::PushNotice;
constexpr int kAnswerKind = 4;
constexpr size_t kDetailCountOffset = 144;
constexpr int kItemHead = 8 + 24;  // code and RealTimeExtraRecord
constexpr DWORD kRequestClassMask = 0xF00;
constexpr DWORD kClassCategory = 0x100;
constexpr DWORD kRequestClassBlock = 0x200;
constexpr DWORD kRequestClassList = 0x300;
constexpr DWORD kClassOther = 0x400;
constexpr WORD kListRequestClass = 0x800;
constexpr int kTurnover = 10122;
constexpr int kPriceEarnings = 10124;
constexpr int kRequestEarningsPerShare = 11195;
constexpr UINT kAnswerCellFlags = 24;
constexpr DWORD kRequestFocusRowState = 34;  // selected and shown selected
constexpr UINT kPushCellFlags = 60;
constexpr int kPushCellExtra = 1;
constexpr UINT kRedrawDelay = 2000;
constexpr int kPushRenewalOption = 0x402;

// Copies the bytes, so the position need not be aligned; the caller has to check that two bytes
// are there.
WORD ReadShort(const BYTE* bytes) {
  WORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

DWORD ReadLong(const BYTE* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Writes into a packet that already has its final size: nothing here grows it or checks the
// position.
template <class T>
void Put(RequestPacket& packet, size_t at, const T& value) {
  std::memcpy(packet.data() + at, &value, sizeof value);
}

// The six letters are copied without a terminating zero, so the code must be read by its length.
CodeInfo DollarCode() {
  CodeInfo code{};
  code.type = static_cast<short>(0x8100);
  std::memcpy(code.code, "USDRMB", 6);
  return code;
}

// The columns the table sorts by itself; any other id goes to the server as a sorted page request.
// Both ranges include their ends.
bool IsSortedLocally(int id) {
  return id == ColumnId::Name || id == ColumnId::Code || (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199);
}

// Calls `each` for every whole item of valid code; false from `each` stops.
template <class Each>
void WalkItems(const BYTE* records, size_t length, int count, Each each) {
  // The offset moves on only by a size already checked against the bytes left, so it cannot pass
  // `length` and the unsigned subtraction below cannot wrap.
  size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    if (length - offset < static_cast<size_t>(kItemHead)) return;
    CodeInfo code;
    std::memcpy(&code, records + offset, sizeof code);
    if (!IsValidCode(&code)) return;
    // The size of an item depends on its code and includes the 32 bytes of its head. A size of
    // just the head would mean no record, and ends the walk like one that overruns the answer.
    const int size = GetRealTimeDataSize(&code, kItemHead);
    if (size <= kItemHead || static_cast<size_t>(size) > length - offset) return;
    if (!each(code, records + offset + 8, records + offset + kItemHead)) return;
    offset += static_cast<size_t>(size);
  }
}
}  // namespace

DWORD CQVGridTable::GetSettingKind() const {
  DWORD kind;
  std::memcpy(&kind, m_TableSetting + kSettingKindOffset, sizeof kind);
  return kind;
}

void CQVGridTable::SetSettingKind(DWORD kind) { std::memcpy(m_TableSetting + kSettingKindOffset, &kind, sizeof kind); }

void CQVGridTable::SetTableSetting(const void* record) {
  if (record) std::memcpy(m_TableSetting, record, kDisplayRequestSize);
  else std::memset(m_TableSetting, 0, kDisplayRequestSize);
}

// Two settings count as the same when their first four bytes, their kind and their two category
// bytes agree; differences elsewhere, such as in the block name, do not matter.
bool CQVGridTable::IsSameTableSetting(const void* record) const {
  if (!record) return false;
  const BYTE* other = static_cast<const BYTE*>(record);
  return std::memcmp(other, m_TableSetting, 4) == 0 &&
         std::memcmp(other + kSettingKindOffset, m_TableSetting + kSettingKindOffset, 4) == 0 &&
         std::memcmp(other + kSettingCodeOffset, m_TableSetting + kSettingCodeOffset, 2) == 0;
}

void CQVGridTable::SetSettingCategory(short codeType) {
  std::memcpy(m_TableSetting + kSettingCodeOffset, &codeType, sizeof codeType);
}

// While the server ranks fewer instruments than the list holds, m_ayRowStock is cut to that number
// and m_ayUnrankedStock keeps the whole list. An empty m_ayUnrankedStock therefore means that
// nothing was cut.
const CArray<StockUserInfo*, StockUserInfo*>& CQVGridTable::RankedList() const {
  return m_ayUnrankedStock.IsEmpty() ? m_ayRowStock : m_ayUnrankedStock;
}

// Tells MakeAskData how the server is to find the instruments to rank: by a category it knows, or
// by a list of codes sent along. False means that the server cannot be asked, and the caller then
// drops the sort.
bool CQVGridTable::GetSortRequestClass(int columnId, int* count, WORD* requestClass) {
  // the server ranks the whole list, also while the rows hold its ranking
  // of fewer
  const int dataRows = static_cast<int>(RankedList().GetSize()) - m_nFixedRowCount;
  DWORD kind = GetSettingKind();
  // A category needs no codes in the request. The count stays 0 except for the two columns whose
  // figures the table supplies itself, one for each data row.
  if ((kind & kRequestClassMask) == kClassCategory || (kind & kRequestClassMask) == kClassOther) {
    *count = (columnId == kTurnover || columnId == kPriceEarnings) ? dataRows : 0;
    WORD category = ReadShort(m_TableSetting + kSettingCodeOffset);
    // Bit 0x40 marks categories that are folded into the 0x1300 range by their low four bits:
    // 0x0042 becomes 0x1302.
    if (category & 0x40) category = static_cast<WORD>((category & 0xF) | 0x1300);
    *requestClass = category;
    return category != 0xFFFF;
  }
  if ((kind & kRequestClassMask) == kRequestClassBlock) {
    // A block is asked for by its codes, just like a list, and the setting is changed for good:
    // kind 0x201 is stored as 0x301. Later requests then see a list.
    kind = (kind & ~kRequestClassMask) | kRequestClassList;
    SetSettingKind(kind);
  }
  if ((kind & kRequestClassMask) != kRequestClassList) return false;
  *count = dataRows;
  *requestClass = kListRequestClass;
  return true;
}

// Builds one of two requests: a page ranked by the server when a column it must sort is set,
// otherwise the data of the visible rows. An empty packet means that there is nothing to send, and
// the sort column may have been dropped on the way. `rows` collects the instruments asked for,
// `extras` the standing push requests.
RequestPacket CQVGridTable::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                        std::vector<RequestPacket>* extras) {
  ColumnItem* sortItem = m_nSortColumn >= 0 ? GetColumnDef(m_nSortColumn) : nullptr;
  if (!m_ayUnrankedStock.IsEmpty() && (!sortItem || IsSortedLocally(sortItem->columnId))) {
    // the rows leave the server's ranking: the whole list again
    m_ayRowStock.Copy(m_ayUnrankedStock);
    m_ayUnrankedStock.RemoveAll();
    if (m_bPaging) BuildPages(static_cast<int>(m_ayRowStock.GetSize()), 1, 0);
  }
  if (sortItem) {
    PAGEINFO* page = GetCurRowData();
    const int id = sortItem->columnId;
    if (!page && IsSortedLocally(id)) {
      // Without pages the rows live in the grid, which the click sorted:
      // the sort stays and the rows' data is asked as usual.
      const short sorted = m_nSortColumn;
      // With the sort column hidden, the nested call takes the path for visible rows; the column
      // is put back afterwards so that the table still counts as sorted.
      m_nSortColumn = -1;
      RequestPacket packet = MakeAskData(serial, rows, extras);
      m_nSortColumn = sorted;
      return packet;
    }
    // A server ranking is requested by page position. Without a page there is none to name, so the
    // sort is given up and the caller gets an empty packet.
    if (!page) {
      m_nSortColumn = -1;
      Refresh();
      return {};
    }
    if (IsSortedLocally(id)) {
      // The table sorts these itself and asks for plain real-time data.
      m_SortKeyCache.Sort(&m_ayRowStock, id, m_bSortAscending, m_nFixedRowCount);
      // Sorting moves only the list; the rows of the page must be filled again from it before the
      // visible range is read for the request.
      FillPageRows(*page);
      const short sorted = m_nSortColumn;
      m_nSortColumn = -1;
      RequestPacket packet = MakeAskData(serial, rows, extras);
      m_nSortColumn = sorted;
      return packet;
    }
    int count = 0;
    WORD requestClass = 0;
    if (!GetSortRequestClass(id, &count, &requestClass)) {
      m_nSortColumn = -1;
      Refresh();
      return {};
    }
    // The body is measured in units of 8 bytes. Three units cover the 16 fixed bytes and 8 more; a
    // list adds one unit for each code, so 10 codes take 13 units or 104 bytes.
    size_t units = 3;
    if (requestClass == kListRequestClass) units = static_cast<size_t>(count) + 3;
    else if (requestClass == kClassOther) units = (36 * static_cast<size_t>(count) + 24 + 7) / 8;
    const bool floats = !rows && (id == kTurnover || id == kPriceEarnings);
    // The figures follow the codes. For a list of 10 they start at 16 + 80 = 96, and (40 + 4 + 7)
    // / 8 = 6 more units bring the body to 152 bytes, enough for their end at 136.
    const size_t floatStart = 16 + (requestClass == kListRequestClass ? 8 * static_cast<size_t>(count) : 0);
    if (floats) units += (4 * static_cast<size_t>(count) + 4 + 7) / 8;
    size_t bodySize = 8 * units;
    // The block name is written from body offset 20, so a small body is raised to 52 bytes. With a
    // count of 0 the formula above gives just 24.
    if (requestClass == kClassOther && bodySize < 52) bodySize = 52;
    RequestPacket packet(kAnswerHeadSize + bodySize, 0);
    Put(packet, 0, kSortedPageRequest);
    packet[2] = serial;
    packet[3] = requestClass == kClassOther ? 4 : 0;
    Put(packet, 4, platform::IdOf(this));
    Put(packet, 16, static_cast<WORD>(bodySize / 8));
    BYTE* body = packet.data() + kAnswerHeadSize;
    // The server counts positions without the fixed rows: with one fixed row, a page that begins
    // at row 21 asks from position 20.
    const int firstData = page->firstRow - m_nFixedRowCount;
    // The page size is taken from the first page where there is one, since the last page can be
    // shorter than the others.
    PAGEINFO* sizing = GetPageInfo(0) ? GetPageInfo(0) : page;
    std::memcpy(body, &requestClass, 2);
    const WORD first16 = static_cast<WORD>(firstData),
               size16 = static_cast<WORD>(sizing->lastRow - sizing->firstRow + 1);
    std::memcpy(body + 2, &first16, 2);
    std::memcpy(body + 4, &size16, 2);
    body[6] = m_bSortAscending ? 0 : 1;
    const DWORD column = static_cast<DWORD>(id);
    std::memcpy(body + 8, &column, 4);
    const WORD n = static_cast<WORD>(count);
    std::memcpy(body + 12, &n, 2);
    // The server ranks the listed codes and sends the page's positions of
    // that ranking: the list goes whole, whichever page is shown.
    const CArray<StockUserInfo*, StockUserInfo*>& ranked = RankedList();
    // Takes a position among the data rows and gives null past the end of the list, in which case
    // the slot in the packet stays zero.
    auto listed = [&](int k) {
      const INT_PTR index = m_nFixedRowCount + k;
      return index < ranked.GetSize() ? ranked[index] : nullptr;
    };
    if (requestClass == kListRequestClass) {
      for (int k = 0; k < count; ++k) {
        StockUserInfo* stock = listed(k);
        if (stock) std::memcpy(body + 16 + 8 * k, &stock->codeInfo, 8);
        // The first code of the list also goes into the packet head.
        if (stock && k == 0) std::memcpy(packet.data() + 8, &stock->codeInfo, 8);
        if (rows && stock) rows->Add(stock);
      }
    } else if (requestClass == kClassOther) {
      std::memcpy(body + 20, m_TableSetting + kSettingNameOffset, kSettingNameSize);
    }
    if (floats) {
      for (int k = 0; k < count; ++k) {
        StockUserInfo* stock = listed(k);
        double value = 0;
        // A missing instrument or lookup sends 0 rather than nothing, so that the k-th figure
        // still belongs to the k-th code.
        if (stock && s_financeLookup)
          value = id == kTurnover ? s_financeLookup(stock, kTurnover)
                                  : s_financeLookup(stock, kRequestEarningsPerShare) * 1000;
        const float number = static_cast<float>(value);
        if (floatStart + 4 * static_cast<size_t>(k) + 4 <= bodySize) std::memcpy(body + floatStart + 4 * k, &number, 4);
      }
    }
    // TakesAnswer compares this serial with the one in the answer, so it is stored only on the
    // paths that return a packet to send.
    m_nAskSerial = serial;
    return packet;
  }

  // Real-time data of the visible rows.
  if (m_ayRowStock.GetSize() == 0) return {};
  CellRange visible;
  GetVisibleRange(&visible);
  // The request reaches one row beyond the visible range on either side: for visible rows 5 to 14,
  // `first` is 4 and the count of 10 becomes 12, which covers rows 4 to 15.
  const int first = visible.minRow - 1;
  int count = visible.maxRow - visible.minRow + 1;
  if (first + count > m_nRowCount) count = m_nRowCount - first;
  if (count < 1) return {};
  // With several sections side by side, each visible line stands for that many rows of the list.
  if (m_nSectionCount > 1) count *= m_nSectionCount;
  count += 2;
  std::vector<CodeInfo> codes;
  StockUserInfo* last = nullptr;
  for (int row = first; row < first + count; ++row) {
    StockUserInfo* stock = GetRowStock(row);
    if (!stock) continue;
    codes.push_back(stock->codeInfo);
    last = stock;
    if (rows) rows->Add(stock);
  }
  const size_t listed = codes.size();
  codes.push_back(DollarCode());
  // The last instrument is added twice so that `rows` has as many entries as the packet has codes,
  // the dollar code included.
  if (rows && last) rows->Add(last);
  const bool list = (GetSettingKind() & kRequestClassMask) == kRequestClassList;
  const size_t size =
      list ? kAnswerHeadSize + 8 * listed + 8 : kAnswerHeadSize + 8 * static_cast<size_t>(count - 2) + 32;
  // Rows without an instrument leave unused zero bytes at the end, while the larger of the two
  // sizes makes sure that the codes found all fit.
  RequestPacket packet(std::max(size, kAnswerHeadSize + 8 * codes.size()), 0);
  Put(packet, 0, kRealTimeRequest);
  packet[2] = serial;
  Put(packet, 4, platform::IdOf(this));
  if (!list && listed) std::memcpy(packet.data() + 8, &codes[0], 8);
  Put(packet, 16, static_cast<WORD>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) std::memcpy(packet.data() + kAnswerHeadSize + 8 * i, &codes[i], 8);
  // The dollar code is not part of this count, unlike the count written into the packet.
  m_nRequestCount = static_cast<int>(listed);
  if (extras && GetQuoteRequests().StandingPushRequests()) GetQuoteRequests().AppendPushRequests(*extras);
  m_nAskSerial = serial;
  return packet;
}

void CQVGridTable::RequestRealTimeData() {
  QuoteRequests& requests = GetQuoteRequests();
  const BYTE serial = requests.AdvanceRequestSerial(1);
  std::vector<RequestPacket> packets;
  RequestPacket packet = MakeAskData(serial, nullptr, &packets);
  if (packet.empty()) return;
  packets.insert(packets.begin(), std::move(packet));
  // Read after MakeAskData, which may have dropped a sort the server cannot serve. The table's own
  // packet is placed in front of the push requests.
  const bool sorted = m_nSortColumn >= 0 && GetColumnDef(m_nSortColumn);
  requests.PostRequestPackets(serial, packets, sorted ? 2 : 1);
}

// Accepts an answer that belongs to the current request, or one that carries this table's last
// serial and its own id. The length test comes first because the serial is read from the head.
bool CQVGridTable::TakesAnswer(const BYTE* answer, size_t length) {
  if (!answer || length < kAnswerHeadSize) return false;
  if (GetQuoteRequests().IsCurrentAnswer(answer, length)) return true;
  return m_nAskSerial == answer[2] && IsOwnAnswer(answer, length, this);
}

void CQVGridTable::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kAnswerKind || !TakesAnswer(answer, length)) return;
  const WORD type = ReadShort(answer);
  if (type == kPushNotice) {
    OnPushAnswer(nullptr, 0, 0);
    return;
  }
  // Pushes are handled before the owner test below, which only the answers to this table's own
  // requests have to pass.
  if (type == kPushAnswer) {
    const int count = static_cast<int>(ReadLong(answer + 16));
    if (count > 0) OnPushAnswer(answer + kAnswerHeadSize, length - kAnswerHeadSize, count);
    return;
  }
  if (!IsOwnAnswer(answer, length, this)) return;
  if (type == kSortedPageRequest) {
    // Read as signed, so a count of 0x8000 or more turns negative and is treated like an answer
    // without rows.
    const int count = static_cast<short>(ReadShort(answer + 16));
    const PAGEINFO* page = GetCurRowData();
    if (!page) return;
    // The server's total decides the pages: the list grows or shrinks to it
    // and the page shown stays.
    const int total = static_cast<short>(ReadShort(answer + 18));
    const int dataRows = static_cast<int>(m_ayRowStock.GetSize()) - m_nFixedRowCount;
    const int firstData = page->firstRow - m_nFixedRowCount;
    if (count <= 0) {
      OnUnrankedAnswer(total, firstData);
      return;
    }
    if (total > 0 && total != dataRows) {
      if (m_bPaging) FitRowsToRanking(total);
    } else if (m_bPaging && count < page->lastRow - page->firstRow + 1) {
      // Fewer items than the page has rows mean that the list ends with them: a page starting at
      // row 41 with 7 items gives 48 rows, the last one at index 47.
      const int first = page->firstRow;
      BuildPages(first + count, first + count - 1, 0);
    }
    OnSortedAnswer(answer + kAnswerHeadSize, length - kAnswerHeadSize, count);
  } else if (type == kRealTimeRequest) {
    const int count = static_cast<short>(ReadShort(answer + 16));
    if (count > 0) OnRealTimeAnswer(answer + kAnswerHeadSize, length - kAnswerHeadSize, count);
  } else if (type == kDetailAnswer && length >= kDetailCountOffset + 4) {
    const int count = static_cast<int>(ReadLong(answer + kDetailCountOffset));
    if (count > 0) OnRealTimeAnswer(answer, length, count);
  }
}

// `total` counts data rows, so the fixed rows are added throughout. The whole list is saved only
// if none is saved yet; a second call would otherwise overwrite it with the list already cut.
void CQVGridTable::FitRowsToRanking(int total) {
  // the instruments the server does not rank come back once it no longer
  // sorts the rows
  if (m_ayUnrankedStock.IsEmpty()) m_ayUnrankedStock.Copy(m_ayRowStock);
  m_ayRowStock.SetSize(total + m_nFixedRowCount);
  // Resizing keeps the page shown; if that fails, the pages are built anew from the first data
  // row.
  if (!ResizePages(total + m_nFixedRowCount)) BuildPages(total + m_nFixedRowCount, m_nFixedRowCount, 0);
  if (PAGEINFO* page = GetCurRowData()) FillPageRows(*page);
}

// The server sent no rows for the sorted page: either the page lies beyond its set, or it cannot
// rank by this column.
void CQVGridTable::OnUnrankedAnswer(int total, int firstData) {
  if (!IsSortKeyStale()) return;
  // With a total of 50 and a page that starts at position 60, the list is cut to 50 and the
  // request is repeated with the sort still set.
  if (m_bPaging && total > 0 && firstData >= total) {
    // the page lies past the server's set: its last page is asked for
    FitRowsToRanking(total);
    RequestRealTimeData();
    return;
  }
  // The server cannot rank the rows by the column: they stay in the list's
  // order and show their own data (the request brings back a list the
  // ranking had cut).
  CQVGridCtrl::ClearSort();
  // When the ranking had cut the list, filling is left to the request below, because MakeAskData
  // first restores the list and its pages.
  if (PAGEINFO* page = m_ayUnrankedStock.IsEmpty() ? GetCurRowData() : nullptr) FillPageRows(*page);
  RequestRealTimeData();
}

// Looks only through the visible rows, so -1 can also mean that the instrument is scrolled out of
// view.
int CQVGridTable::FindRowOfStock(const CodeInfo& code) {
  CellRange visible;
  GetVisibleRange(&visible);
  const int last = std::min(m_nRowCount - 1, m_nSectionCount > 1 ? m_nSectionCount * visible.maxRow : visible.maxRow);
  for (int row = std::max(visible.minRow, m_nFixedRowCount); row <= last; ++row) {
    StockUserInfo* stock = GetRowStock(row);
    if (stock && IsSameCode(stock->codeInfo, code)) return row;
  }
  return -1;
}

void CQVGridTable::OnRealTimeAnswer(const BYTE* records, size_t length, int count) {
  if (!records || count <= 0) return;
  // An item without a visible row ends the walk. That is why MakeAskData puts the extra dollar
  // code last: ahead of the rows it could keep them from being filled.
  WalkItems(records, length, count, [&](const CodeInfo& code, const BYTE* extra, const BYTE* record) {
    const int row = FindRowOfStock(code);
    StockUserInfo* stock = row >= 0 ? GetRowStock(row) : nullptr;
    if (!stock || !stock->codeInfo.type || !stock->codeInfo.code[0]) return false;
    FillRowFromRecord(row, stock, GetPriceUnit(&stock->codeInfo), GetPriceDecimals(&stock->codeInfo), stock->prevClose,
                      record, extra, 0, kAnswerCellFlags);
    return true;
  });
  FitColumnsToWidth();
  Refresh();
}

// Here the order of the items decides the row, not a search by code. `row` counts grid rows from
// the first data row, while `index` counts on from the page's place in the whole list.
void CQVGridTable::OnSortedAnswer(const BYTE* records, size_t length, int count) {
  const PAGEINFO* page = GetCurRowData();
  if (!records || count <= 0 || !page || !HasDropTarget()) return;
  int row = m_nFixedRowCount;
  int index = page->firstRow;
  WalkItems(records, length, count, [&](const CodeInfo& code, const BYTE* extra, const BYTE* record) {
    if (row >= m_nRowCount) return false;
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    if (!stock) return true;  // an instrument the program does not know is left out
    // The grid row may have shown another instrument before, so its base cells are written before
    // the values of the record.
    for (int col = 0; col < m_nColCount; ++col) FillBaseCell(row, col, GetCell(row, col), stock, index, 0, nullptr);
    // The focus belongs to the grid row and not to the instrument: whichever one the server puts
    // there is shown selected.
    if (row == m_FocusCell.row)
      for (int col = 0; col < m_nColCount; ++col) SetItemState(row, col, kRequestFocusRowState);
    FillRowFromRecord(row, stock, GetPriceUnit(&stock->codeInfo), GetPriceDecimals(&stock->codeInfo), stock->prevClose,
                      record, extra, 0, kAnswerCellFlags);
    ++row;
    ++index;
    return true;
  });
  ++m_nSortedPagesShown;
  FitColumnsToWidth();
  Refresh();
  // The server chose the page's rows: the pushes are subscribed anew by an
  // empty batch that carries them with the instruments of every other view
  // (the other tables' rows, the chart pages'), which the new subscription
  // would otherwise leave without pushes.
  if (IsSortKeyStale()) {
    const std::vector<CodeInfo> shown = GetPushSubscription().Collect();
    if (!shown.empty()) GetQuoteRequests().PostPushStocks(0, shown, kPushRenewalOption);
  }
}

// Unlike an answer to a request, a push may bring instruments that are not in view; these are
// passed over and the walk goes on.
void CQVGridTable::OnPushAnswer(const BYTE* records, size_t length, int count) {
  if (!records || count <= 0 || m_ayRowStock.GetSize() == 0) return;
  WalkItems(records, length, count, [&](const CodeInfo& code, const BYTE* extra, const BYTE* record) {
    const int row = FindRowOfStock(code);
    if (StockUserInfo* stock = row >= 0 ? GetRowStock(row) : nullptr)
      FillRowFromRecord(row, stock, GetPriceUnit(&stock->codeInfo), GetPriceDecimals(&stock->codeInfo),
                        stock->prevClose, record, extra, kPushCellExtra, kPushCellFlags);
    return true;
  });
  if (IsSortKeyStale()) {
    // Rows sorted by the server keep their order as their values move.
    SortItems(m_nSortColumn, m_bSortAscending, 0);
    UpdateRowNumbers();
    Refresh();
  }
  if (!m_nRedrawTimer) {
    if (GetSafeHwnd()) m_nRedrawTimer = SetTimer(reinterpret_cast<UINT_PTR>(this), kRedrawDelay, nullptr);
  } else {
    m_nRedrawTimer = 0;
    Refresh();
  }
}

// Chooses the record layout by market. The order of the tests matters: the index test comes before
// those for forex and Hong Kong, so an index of these markets is read with the index layout.
void CQVGridTable::FillRowFromRecord(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                     const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags) {
  const CodeInfo& code = stock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  if (market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) {
    // Within the futures, foreign and gold markets, these spot instruments have records in the
    // layout of stocks.
    const bool spot = IsListedSpotCode(code) || GetMarketBourse(code.type) == Bourse::InternationalGold ||
                      GetMarketBourse(code.type) == Bourse::ForeignWhole;
    if (spot) FillStockRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
    else FillFuturesRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
  } else if (IsIndexCode(code.type)) {
    FillIndexRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
  } else if (market == MarketClass::Forex) {
    FillForexRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
  } else if (market == MarketClass::HongKong) {
    FillHKStockRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
  } else {
    FillStockRow(row, stock, unit, decimals, reference, record, extra, cellExtra, cellFlags);
  }
}
