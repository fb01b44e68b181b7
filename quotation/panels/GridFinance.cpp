/*
 * Lists a stock's price limits, valuation, turnover and average figures in a grid of two columns,
 * label and value. MakeStockRequests builds the requests and keeps their serial, by which
 * OnCommNotify later accepts the answers; pushes go to OnRealTimeData instead and are matched by
 * code. The statistics answer and the pushes update one shared FinanceStatistics, from which
 * WriteStatisticsRows rewrites rows 2 to 17. Rows 0 and 1 come straight from the price limits
 * answer. Answers and pushes are dropped unless the parent window is a CDefRightChartValue.
 */
#include "quotation/panels/GridFinance.h"

#include <cstring>

#include "platform/idtable.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/ValueFormat.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr int kFieldColumn = 11080;
constexpr int kDataColumn = 11081;
constexpr int kEarningsPerShare = 11195;
constexpr int kAnswerKind = 4;
constexpr WORD kPushAnswer = answertype::Push;
constexpr int kPushCountOffset = 16;
constexpr int kEntryHead = 32;
// Where a pushed record (the 112-byte layout) keeps its figures.
constexpr int kPushPrice = 12;
constexpr int kPushVolume = 16;
constexpr int kPushAmount = 20;
constexpr double kInvalid = 0x7FFFFFFF;
constexpr UINT kCellFlags = CellSet::ById | CellSet::Redraw | 0x10;

// Copies the bytes out, so the field may lie at an unaligned address.
template <class T>
T Read(const BYTE* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

CString Text(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

CString Whole(long value, const char* unit) {
  CString text;
  text.Format("%d%s", static_cast<int>(value), unit);
  return text;
}

// 0x7FFFFFFF marks a figure that is not there and counts as 0. The whole parts are compared, so a
// fraction behind the marker does not hide it.
double Valid(double value) { return static_cast<long long>(value) == static_cast<long long>(kInvalid) ? 0 : value; }
}  // namespace

IMPLEMENT_DYNCREATE(CGridFinance, CGridRightBase)

BEGIN_MESSAGE_MAP(CGridFinance, CGridRightBase)
ON_REGISTERED_MESSAGE(RegisteredMessageNumbers[int(MessageId::CommData)], OnCommData)
END_MESSAGE_MAP()

CGridFinance::CGridFinance() { SetHelpID("[个股-右小图财]"); }

CGridFinance::~CGridFinance() { delete m_pStatistics; }

// The two columns are put in anew whatever the layout says, after the old ones are deleted, so a
// second call does not double them.
void CGridFinance::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  AddColumn(kFieldColumn);
  AddColumn(kDataColumn);
  CQVGridTable::ResetColumnMap(layout);
}

bool CGridFinance::InChartValuePanel() {
  return GetSafeHwnd() && dynamic_cast<CDefRightChartValue*>(GetParent()) != nullptr;
}

StockUserInfo* CGridFinance::GetPanelStock() {
  auto* panel = GetSafeHwnd() ? dynamic_cast<CDefRightChartValue*>(GetParent()) : nullptr;
  return panel ? panel->GetStock() : nullptr;
}

// Created zeroed at first use, so a push that comes before the statistics answer has something to
// add to. This object owns it until DropStatistics or the destructor.
FinanceStatistics* CGridFinance::Statistics() {
  if (!m_pStatistics) m_pStatistics = new FinanceStatistics{};
  return m_pStatistics;
}

void CGridFinance::DropStatistics() {
  delete m_pStatistics;
  m_pStatistics = nullptr;
  // Serials are stored from a BYTE, 0 to 255, so -1 stands for no request.
  m_askSerial = -1;
}

RequestPacket CGridFinance::MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>*,
                                        std::vector<RequestPacket>* extras) {
  StockUserInfo* stock = GetPanelStock();
  return MakeStockRequests(stock ? stock : GetCurrentStock(), serial, extras);
}

RequestPacket CGridFinance::MakeStockRequests(StockUserInfo* stock, BYTE serial, std::vector<RequestPacket>* extras) {
  // Without a stock the packet is empty and the serial of the last request stays in force.
  if (!stock) return {};
  auto make = [&](WORD type) {
    // The packet starts zeroed, so bytes behind the head and the code go out as 0. RequestSize
    // must have room for both.
    RequestPacket packet(FinanceAnswer::RequestSize, 0);
    quotepackets::AskDataHead head{};
    head.type = type;
    head.index = serial;
    head.key = platform::IdOf(this);
    std::memcpy(&head.code, &stock->codeInfo, sizeof head.code);
    head.count = 1;
    std::memcpy(packet.data(), &head, sizeof head);
    std::memcpy(packet.data() + sizeof head, &stock->codeInfo, sizeof head.code);
    return packet;
  };
  // Both requests carry the same serial, so the one m_askSerial admits both answers. A caller that
  // passes no extras gets no price limits request.
  if (extras) extras->push_back(make(FinanceAnswer::PriceLimits));
  m_askSerial = serial;
  return make(FinanceAnswer::Statistics);
}

LRESULT CGridFinance::OnCommData(WPARAM, LPARAM lParam) { return PassCompleteAnswer(lParam, kAnswerKind); }

void CGridFinance::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kAnswerKind || !answer || length < static_cast<size_t>(kAnswerHeadSize)) return;
  if (!InChartValuePanel()) return;
  const WORD type = Read<WORD>(answer);
  // Pushes answer no request, so they are taken before the check of owner and serial.
  if (type == kPushAnswer) {
    const int count = Read<int32_t>(answer + kPushCountOffset);
    if (count > 0) OnRealTimeData(answer + kAnswerHeadSize, length - kAnswerHeadSize, count);
    return;
  }
  // An answer of older requests (another instrument's, or one the market
  // lists no longer hold) is not the rows' any more, though other pages
  // may have moved the program's serial on since the newest ones.
  if (IsOwnAnswer(answer, length, this) && IsAnswerOfSerial(answer, m_askSerial)) OnAnswers(answer, length, type);
}

void CGridFinance::PriceFormat(StockUserInfo* stock, long* unit, int* decimals) {
  CWnd* main = AfxGetMainWnd();
  // The instrument's own unit and decimals are used when the grid lies inside the main window;
  // otherwise prices are written with unit 1 and two decimals.
  if (stock && main && GetSafeHwnd() && ::IsChild(main->GetSafeHwnd(), GetSafeHwnd())) {
    *unit = GetPriceUnit(&stock->codeInfo);
    *decimals = GetPriceDecimals(&stock->codeInfo);
    // Callers multiply by the unit and format with it, so it must not be 0.
    if (*unit < 1) *unit = 1;
    return;
  }
  *unit = 1;
  *decimals = 2;
}

void CGridFinance::OnAnswers(const BYTE* answer, size_t length, WORD type) {
  if (!InChartValuePanel()) return;
  if (type == FinanceAnswer::PriceLimits && length >= FinanceAnswer::LimitDownOffset + 4) {
    StockUserInfo* stock = GetPanelStock();
    long unit;
    int decimals;
    PriceFormat(stock, &unit, &decimals);
    const double close = stock ? stock->prevClose : 0;
    char text[kValueTextSize];
    FormatDoubleValue(Read<int32_t>(answer + FinanceAnswer::LimitUpOffset), close, unit, decimals, text, 0);
    WriteRow(0, "涨停价", text);
    FormatDoubleValue(Read<int32_t>(answer + FinanceAnswer::LimitDownOffset), close, unit, decimals, text, 0);
    WriteRow(1, "跌停价", text);
  } else if (type == FinanceAnswer::Statistics && length >= sizeof(FinanceStatistics)) {
    // The answer replaces the whole structure, including the deal count and totals that pushes
    // have added to.
    std::memcpy(Statistics(), answer, sizeof(FinanceStatistics));
    WriteStatisticsRows();
  }
  RedrawVisibleCells();
}

void CGridFinance::OnRealTimeData(const BYTE* records, size_t length, int count) {
  StockUserInfo* stock = GetPanelStock();
  if (!stock || !InChartValuePanel()) return;
  size_t offset = 0;
  // Entries differ in size, and the size includes the 32-byte head. An entry with a 112-byte
  // record takes 144 bytes, so the next one starts at offset 144.
  for (int i = 0; i < count && length - offset >= static_cast<size_t>(kEntryHead); ++i) {
    CodeInfo code;
    std::memcpy(&code, records + offset, sizeof code);
    const int size = GetRealTimeDataSize(&code, kEntryHead);
    // A size of 0 would keep the loop on the same entry, and one past the end would make the
    // remaining length wrap round, so either ends the walk.
    if (size <= kEntryHead || static_cast<size_t>(size) > length - offset) return;
    // The amount is the last field read and ends at 32 + 20 + 4 = 56, the least size an entry must
    // have.
    if (std::memcmp(&code, &stock->codeInfo, sizeof code) == 0 && size >= kEntryHead + kPushAmount + 4) {
      const BYTE* record = records + offset + kEntryHead;
      FinanceStatistics* statistics = Statistics();
      const uint32_t volume = Read<uint32_t>(record + kPushVolume);
      // An older record than the last one taken changes nothing.
      if (volume < statistics->totalVolume) return;
      // The number of deals is not read from the record; an accepted push counts as one.
      ++statistics->dealCount;
      statistics->totalVolume = volume;
      statistics->totalAmount = Read<float>(record + kPushAmount);
      statistics->newPrice = Read<int32_t>(record + kPushPrice);
      statistics->minutes = GetKindElapsedMinutes(stock->codeInfo.type);
      WriteStatisticsRows();
      RedrawVisibleCells();
      return;
    }
    offset += static_cast<size_t>(size);
  }
}

void CGridFinance::WriteRow(int row, const char* label, const CString& value) {
  if (row < 0) return;
  // Missing rows are appended up to the wanted one. When the statistics come before the price
  // limits, row 2 is written first: rows 0 and 1 go in blank and get their labels later. A failed
  // insertion gives up the write.
  while (row >= m_nRowCount)
    if (InsertRow(row == m_nRowCount ? label : "", -1) < 0) return;
  SetCellText({row, kFieldColumn, label, static_cast<WORD>(kCellFlags), 0});
  SetCellText({row, kDataColumn, value, static_cast<WORD>(kCellFlags), 0});
}

void CGridFinance::WriteStatisticsRows() {
  const FinanceStatistics& s = *Statistics();
  StockUserInfo* stock = GetPanelStock();
  long unit;
  int decimals;
  PriceFormat(stock, &unit, &decimals);
  const HisFinanceData* finance = stock ? FindHisFinanceData(&stock->codeInfo) : nullptr;
  char text[kValueTextSize];

  // The earnings are scaled by the unit like the price. With unit 100, a price of 1050 and
  // earnings of 0.5 a share, 1050 / 50 * 100 = 2100, which is 21.00 in that unit. Losses, missing
  // earnings and a zero price show 0.
  double earnings = finance ? Valid(finance->GetItem(kEarningsPerShare)) * unit : 0;
  if (earnings > 0 && s.newPrice != 0)
    FormatDoubleValue(s.newPrice / earnings * unit, 0, unit, 2, text, ValueFlag::NoPlus);
  else FormatDoubleValue(0, 0, unit, 2, text, ValueFlag::NoPlus);
  WriteRow(2, "市盈率", text);

  // Missing finance data and the invalid marker both become 0, which the branches below take as no
  // figure, so nothing is divided by 0.
  const double tradable = finance && stock ? Valid(finance->GetTradableShares(&stock->codeInfo)) : 0;
  double turnover = 0;
  if (tradable > 10000) turnover = s.totalVolume / (tradable / 10000);
  else if (tradable != 0) turnover = s.totalVolume / tradable;
  FormatDoubleValue(turnover, 0, 10000, 2, text, ValueFlag::NoPlus | ValueFlag::Percent);
  WriteRow(3, "换手率", text);

  if (tradable > 10000)
    WriteRow(4, "流通盘", CString(FormatDoubleValue(tradable, 0, 1000000, 2, text, ValueFlag::NoPlus)) + "亿");
  else if (tradable != 0)
    WriteRow(4, "流通盘", CString(FormatDoubleValue(tradable, 0, 1, 2, text, ValueFlag::NoPlus)) + "万");
  else WriteRow(4, "流通盘", FormatDoubleValue(0, 0, 1, 2, text, ValueFlag::NoPlus));

  // 万 is ten thousand, so an amount of 1234567 reads 123.46万.
  WriteRow(5, "总金额", Text("%.2f", s.totalAmount / 10000.0) + "万");
  WriteRow(6, "成交笔数", Whole(s.dealCount, "笔"));
  // A lot, 手, is 100 here: 250000 in 40 deals is 6250 a deal, written as 62 with the fraction cut
  // off. Without deals it is 0, which avoids the division.
  WriteRow(7, "每笔均量", Whole(s.dealCount ? static_cast<long>(s.totalVolume / s.dealCount / 100) : 0, "手"));
  WriteRow(8, "每笔均额", (s.dealCount ? Text("%.2f", s.totalAmount / s.dealCount / 10000.0) : CString("0")) + "万");

  int minutes = s.minutes;
  // A stored value below 1 may just mean that no answer or push has set it yet, so the elapsed
  // minutes are asked for again.
  if (minutes < 1 && stock) minutes = GetKindElapsedMinutes(stock->codeInfo.type);
  // The added 1 keeps minute 0 from dividing by 0: at 59 minutes a volume of 600000 is divided by
  // 60, then by 100, giving 100 lots. For -1 the divisor would be 0, so the totals stand
  // undivided.
  const double perMinuteVolume = minutes == -1 ? s.totalVolume / 100.0 : s.totalVolume / (minutes + 1.0) / 100.0;
  const double perMinuteAmount = minutes == -1 ? s.totalAmount / 10000.0 : s.totalAmount / (minutes + 1.0) / 10000.0;
  WriteRow(9, "分钟均量", Whole(static_cast<long>(perMinuteVolume), "手"));
  WriteRow(10, "分钟均额", Text("%.2f", perMinuteAmount) + "万");

  const struct {
    const char* label;
    int32_t value;
  } prices[] = {{"10天均值", s.average10},   {"20天均值", s.average20},  {"50天均值", s.average50},
                {"一个月最高", s.monthHigh}, {"一个月最低", s.monthLow}, {"一年最高", s.yearHigh},
                {"一年最低", s.yearLow}};
  // The seven prices take rows 11 to 17, each compared with the newest price. As long as no deal
  // is counted they show a plain 0.
  int row = 11;
  for (const auto& price : prices)
    WriteRow(row++, price.label,
             s.dealCount ? CString(FormatSignedValue(price.value, s.newPrice, unit, decimals, text, 0)) : CString("0"));
}
