#include "quotation/panels/HKTables.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CDrawRHKForm, CDrawRStockForm)
IMPLEMENT_DYNCREATE(CDrawRHKTableQuote, CDrawRTable)
IMPLEMENT_DYNCREATE(CDrawRHKValue, CDrawRTable)
IMPLEMENT_DYNCREATE(CDrawRHKTableStatic, CDrawRTable)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
// Row flags of the Hong Kong layouts.
constexpr uint16_t kPlain = 0x0A00, kPrice = 0x4A00, kChange = 0x6A00, kSigned = 0x8A00;
constexpr uint32_t kNoRedraw = 0x4000000;
constexpr WORD kStatisticsRequest = answertype::HongKongValues;

uint32_t U32(const uint8_t* bytes, int at) { return Read<uint32_t>(bytes, at); }
int32_t I32(const uint8_t* bytes, int at) { return Read<int32_t>(bytes, at); }
// A divisor of 0 counts as 1.
double Divisor(double value) { return value == 0 ? 1 : value; }
int64_t RoundHalfAway(double value) { return static_cast<int64_t>(value < 0 ? value - 0.5 : value + 0.5); }

// The table's layout: one column definition, the rows, in `groups`.
int Define(CDrawRTable& table, CQVView* view, const GridLineInfo& column, const CGridLineArray& rows, int perGroup,
           int groups) {
  CGridLineArray columns;
  columns.Add(column);
  TableDefinition definition;
  definition.styleBits = 0;
  definition.columns = 1;
  definition.rowsPerGroup = perGroup;
  definition.groups = groups;
  definition.font = TableFontItem(TableFont::Fixed);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  const int result = table.DefineTable(definition);
  table.SetFilledRows(rows.GetSize());
  return result;
}

GridLineInfo Row(const char* label, uint16_t flags, int valueColour = 0) {
  GridLineInfo row = MakeLine(label, flags, LineAlign::Right);
  row.labelColour = TableColourItem(TableColour::FixedText);
  if (valueColour) row.valueColour = TableColourItem(valueColour);
  return row;
}

void StoreLotSize(const CodeInfo& code, const uint8_t* record) {
  const int32_t lot = I32(record, HKRecord::LotSize);
  SetHKStaticValue(&code, lot != 0 ? lot : 1);
}

CString LotText(int32_t lot) {
  CString text;
  text.Format(" %d", lot);
  return text;
}

// The 28-byte statistics request of the table's instrument.
void* StatisticsRequest(CDrawRTable& table, void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) {
  void* request = table.CDrawRTable::MakeAskData(stockOut, serial, b, length, c, d, e);
  if (request) memcpy(request, &kStatisticsRequest, 2);
  return request;
}
}  // namespace

int HKLotSize(const CodeInfo& code) {
  const int32_t lot = GetHKStaticValue(&code);
  return lot < 1 ? 1 : lot;  // the store answers 1 for a code it does not know
}

CString HKKiloText(double value) {
  if (value >= 1000001) return Double(value / 1000000, 0, 1, 2) + "M";
  if (value < 1001) return Double(value, 0, 1, 0);
  return Double(value / 1000, 0, 1, 2) + "K";
}

bool TakeHKAnswer(CDrawRTable& table, const void* notification,
                  const std::function<void(const uint8_t*, const uint8_t*)>& fill,
                  const std::function<void(const uint8_t*, int)>& statistics) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = table.GetStock();
  // the answer of the table's own newest request counts though the page
  // has asked for more since
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(table, data, table.GetAskSerial()))
    return false;
  AnswerReader answer(data, length);
  auto take = [&](int record, int extra) {
    if (!answer.Has(record, HKRecord::Size) || !answer.Has(extra, HKExtra::Size)) return;
    table.KeepRealTimeRecord(data + record, HKRecord::Size, data + extra);
    fill(data + record, data + extra);
  };
  // today's trend answers carry part of the quote, over the newest record,
  // and none of the summary
  auto trend = [&](int record, int extra) {
    uint8_t merged[HKRecord::Size] = {}, summary[HKExtra::Size] = {};
    if (answer.Has(record, HKRecord::Size) && answer.Has(extra, HKExtra::Size) &&
        table.TrendAnswerRecord(data, length, record, merged, HKRecord::Size) &&
        table.TrendAnswerExtra(data, length, extra, summary))
      fill(merged, summary);
  };
  if (answer.Type() == answertype::Push) {
    if (table.InHistoryMode()) return false;
    const void* entry = nullptr;
    if (table.FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return false;
    const int at = static_cast<int>(static_cast<const uint8_t*>(entry) - data);
    take(at + 32, at + 8);
    return true;
  }
  if (!table.IsAnswerForStock(data, stock)) return false;
  switch (answer.Type()) {
    case answertype::RealTime: {
      if (table.InHistoryMode() || answer.U16(16) < 1 || !answer.Has(20, 8)) return false;
      CodeInfo code;
      memcpy(&code, data + 20, sizeof code);
      if (GetRealTimeDataSize(&code, 0) == HKRecord::Size) take(52, 28);
      return true;
    }
    case answertype::Trend:
      if (table.InHistoryMode()) return false;
      trend(44, 20);
      return true;
    case answertype::TickTrend:
      if (table.InHistoryMode()) return false;
      trend(40, 16);
      return true;
    case answertype::HongKongValues:
      if (!statistics || table.InHistoryMode()) return false;
      statistics(data, length);
      return true;
    default:
      return false;
  }
}

// ---- the quote form

CDrawRHKForm::CDrawRHKForm() : CDrawRHKForm(RECT{}) {}

CDrawRHKForm::CDrawRHKForm(const RECT& rect) : CDrawRStockForm(rect, QuoteFormKind::Stocks) {
  style_ = TableStyle::LabelColumn | TableStyle::RowsFromDefinitions | TableStyle::BorderTop | TableStyle::BorderBottom;
}

int CDrawRHKForm::DefineForm(CQVView* view) {
  CGridLineArray rows;
  const char* left[] = {"委比", "卖⑤", "卖④",  "卖③",  "卖②",  "卖①",  "买①",  "买②", "买③",
                        "买④",  "买⑤", "成交", "涨跌", "幅度", "总量", "现量", "IEP"};
  const uint16_t leftFlags[] = {kSigned, kPrice, kPrice, kPrice,  kPrice,  kPrice, kPrice, kPrice, kPrice,
                                kPrice,  kPrice, kPrice, kChange, kSigned, kPlain, kPlain, kPlain};
  const int leftColours[17] = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, TableColour::TotalVolume, TableColour::CurrentVolume, TableColour::Up};
  for (int i = 0; i < 17; ++i) rows.Add(Row(left[i], leftFlags[i], leftColours[i]));
  rows.Add(Row(" 委差", kPlain));
  for (int i = 0; i < 10; ++i) rows.Add(Row("", kPlain, TableColour::CurrentVolume));
  for (const char* label : {" 均价", " 开盘", " 最高", " 最低"}) rows.Add(Row(label, kPrice));
  rows.Add(Row(" 量比", kPlain, TableColour::CurrentVolume));
  rows.Add(Row(" IEV", kPlain, TableColour::Down));
  return Define(*this, view, MakeLine("12345", LineFlag::FlexibleValue, LineAlign::Centre), rows, 17, 2);
}

void CDrawRHKForm::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  const bool redraw = TakeHKAnswer(
      *this, notification, [&](const uint8_t* record, const uint8_t* extra) { FillQuote(record, extra, dc.get(), 0); },
      nullptr);
  if (redraw && IsVisible()) RedrawAll(view);
}

void CDrawRHKForm::FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  if (reference < 1) reference = stock->prevClose;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  StoreLotSize(code, record);
  const int32_t bestAsk = I32(record, HKRecord::BestAsk), bestBid = I32(record, HKRecord::BestBid);
  const int32_t askStep = static_cast<int32_t>(GetPriceStep(static_cast<float>(bestAsk) / unit, code.type) * unit);
  const int32_t bidStep = static_cast<int32_t>(GetPriceStep(static_cast<float>(bestBid) / unit, code.type) * unit);
  int64_t bids = 0, asks = 0;
  for (int k = 0; k < 5; ++k) {
    bids += U32(record, HKRecord::BidVolumes + 4 * k);
    asks += U32(record, HKRecord::AskVolumes + 4 * k);
  }
  const CString empty = GetEmptyValueText();
  auto price = [&](int32_t value) { return Long(value, reference, unit, decimals); };
  auto set = [&](int row, const CString& text) { SetCellText(0, row, text, dc); };
  set(0, bids + asks != 0 && bids != asks
             ? Long(static_cast<long>(RoundHalfAway((bids - asks) * 10000.0 / (bids + asks))), 0, 100, 2) + "%"
             : empty);
  for (int k = 0; k < 5; ++k) {
    set(1 + k, bestAsk > 0 ? price(bestAsk + (4 - k) * askStep) : empty);
    set(6 + k, bestBid > 0 ? price(bestBid - k * bidStep) : empty);
  }
  const int32_t last = I32(record, HKRecord::Last);
  set(11, price(last));
  const bool changed = last >= 1 && reference >= 1;
  set(12, changed ? Long(last - reference, 0, unit, decimals) : empty);
  set(13, changed ? Double((last - reference) * 100.0, 0, reference, 2) + "%" : empty);
  const double volume = U32(record, HKRecord::Volume);
  if (volume <= 10000) set(14, Double(volume, 0, 1, 0));
  else if (volume <= 100000000) set(14, Double(volume / 10000, 0, 1, 2) + "万");
  else set(14, Double(volume / 100000000, 0, 1, 2) + "亿");
  set(15, Double(U32(extra, HKExtra::Current), 0, 1, 0));
  set(16, Long(I32(record, HKRecord::Iep), reference, unit, decimals, 3));
  set(17, Long(static_cast<long>(bids - asks), 0, 1, 0));
  auto level = [&](int volumeAt, int ordersAt) {
    CString text;
    text.Format("+%d(%3d)", static_cast<int>(U32(record, volumeAt)), Read<uint16_t>(record, ordersAt));
    return text;
  };
  for (int k = 0; k < 5; ++k) {
    const int ask = 4 - k;  // 卖⑤ first
    set(18 + k, level(HKRecord::AskVolumes + 4 * ask, HKRecord::AskOrders + 2 * ask));
    set(23 + k, level(HKRecord::BidVolumes + 4 * k, HKRecord::BidOrders + 2 * k));
  }
  if (volume != 0) {
    double average = Read<float>(record, HKRecord::Turnover) * unit / volume;
    if (GetMarketClass(code.type) == MarketClass::Stocks && GetCodeKind(code.type) == 3) average *= 10;
    set(28, price(static_cast<int32_t>(average)));
  } else {
    set(28, empty);
  }
  set(29, price(I32(record, HKRecord::Open)));
  set(30, price(I32(record, HKRecord::High)));
  set(31, price(I32(record, HKRecord::Low)));
  const uint16_t minutes = Read<uint16_t>(extra, HKExtra::Minutes);
  if (stock->fiveDayVolume != 0) {
    const double ratio = volume * 100 * GetTrendPointCount(code.type) / ((minutes + 1.0) * stock->fiveDayVolume);
    set(32, Long(static_cast<long>(RoundHalfAway(ratio)), 0, 100, 2));
  } else {
    set(32, empty);
  }
  set(33, Double(U32(record, HKRecord::Iev), 0, 1, 0));
}

// ---- the text quote

CDrawRHKTableQuote::CDrawRHKTableQuote() : CDrawRHKTableQuote(RECT{}, 1) {}

CDrawRHKTableQuote::CDrawRHKTableQuote(const RECT& rect, int mode) : CDrawRTable(rect), mode_(mode) {
  if (GetPublicData()->IsPageStyle(0x84)) {
    AddStyle(kNoRedraw | TableStyle::RowsFromDefinitions | TableStyle::LabelColumn);
  } else {
    style_ &= ~(TableStyle::BorderLeft | TableStyle::BorderRight | TableStyle::BorderBottom);
    AddStyle(kNoRedraw | TableStyle::RowsFromDefinitions | TableStyle::LabelColumn | TableStyle::BorderTop);
  }
  SetHelpID("[港股-文本报价]");
}

int CDrawRHKTableQuote::InitLayout(CQVView* view) {
  CGridLineArray rows;
  const struct {
    const char* label;
    uint16_t flags;
  } plan[] = {{"开盘价", kPrice},
              {"最高价", kPrice},
              {"最低价", kPrice},
              {"昨收价", kPrice},
              {"按盘价", kPrice},
              {"涨跌", kChange},
              {"幅度", kSigned},
              {"成交股数", kSigned},
              {"成交金额", kSigned},
              {"交易宗数", kSigned},
              {"交易单位", kSigned},
              {"平衡价格", kPrice},
              {"平衡成交", kPlain},
              {mode_ == 1 ? "市盈率" : " 溢价 %", kSigned},
              {mode_ == 1 ? "周息率%" : "认股价", kSigned},
              {"加权均价", kSigned},
              {"买价差", kSigned},
              {"卖价差", kSigned}};
  for (const auto& row : plan)
    rows.Add(Row(row.label, row.flags, row.label == plan[8].label ? TableColour::Amount : 0));
  GridLineInfo column = MakeLine("", LineFlag::FlexibleValue, LineAlign::Centre);
  column.labelColour = TableColourItem(TableColour::FixedText);
  return Define(*this, view, column, rows, 18, 1);
}

void CDrawRHKTableQuote::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  StockUserInfo* stock = GetStock();
  if (!records || !stock) return;
  const int lot = HKLotSize(stock->codeInfo);
  if (lot < 1) return;
  TableDC dc(view ? view : GetView(), font_);
  SetCellText(0, 10, LotText(lot), dc.get());
}

void CDrawRHKTableQuote::FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  if (reference < 1) reference = stock->prevClose;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  StoreLotSize(code, record);
  const CString empty = GetEmptyValueText();
  auto price = [&](int32_t value) { return Long(value, reference, unit, decimals); };
  auto set = [&](int row, const CString& text) { SetCellText(0, row, text, dc); };
  set(0, price(I32(record, HKRecord::Open)));
  set(1, price(I32(record, HKRecord::High)));
  set(2, price(I32(record, HKRecord::Low)));
  set(3, price(reference));
  const int32_t last = I32(record, HKRecord::Last);
  set(4, price(last));
  const bool changed = last >= 1 && reference >= 1;
  set(5, changed ? Long(last - reference, 0, unit, decimals) : Long(0, reference, unit, decimals));
  set(6, changed ? Double((last - reference) * 100.0, 0, reference, 2) + "%" : empty);
  const double volume = U32(record, HKRecord::Volume);
  set(7, HKKiloText(volume));
  const double turnover = Read<float>(record, HKRecord::Turnover);
  if (turnover > 1000000) set(8, Double(turnover / 1000000, 0, 1, 2) + "M");
  else if (turnover > 1000) set(8, Double(turnover / 1000, 0, 1, 2) + "K");
  else set(8, Double(turnover, 0, 1, 0));
  set(9, HKKiloText(U32(extra, HKExtra::Trades)));
  set(10, LotText(I32(record, HKRecord::LotSize)));
  set(11, price(I32(record, HKRecord::Iep)));
  set(12, HKKiloText(U32(record, HKRecord::Iev)));
  if (mode_ == 1) {
    set(13, Double(I32(extra, HKExtra::Earnings) / 100.0, 0, 1, 2));
    set(14, Long(I32(record, HKRecord::Yield), 0, unit, decimals, 3));
  } else {
    set(13, price(I32(record, HKRecord::Yield)));
    const unsigned char* statics = ReadHKStaticRecord(&code);
    set(14, Double(statics ? Read<float>(statics, 128) : 0, 0, 1, decimals, 3));
  }
  set(15, volume != 0 ? Double(turnover / volume, 0, 1, decimals) : price(last));
  set(16, Long(I32(extra, HKExtra::BidSpread), 0, unit, decimals));
  set(17, Long(I32(extra, HKExtra::AskSpread), 0, unit, decimals));
}

void CDrawRHKTableQuote::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  const bool redraw = TakeHKAnswer(
      *this, notification, [&](const uint8_t* record, const uint8_t* extra) { FillQuote(record, extra, dc.get(), 0); },
      nullptr);
  if (redraw) RedrawAll(view);
}

// ---- the value table

CDrawRHKValue::CDrawRHKValue() : CDrawRHKValue(RECT{}) {}

CDrawRHKValue::CDrawRHKValue(const RECT& rect) : CDrawRTable(rect) { AddStyle(kNoRedraw); }

int CDrawRHKValue::InitLayout(CQVView* view, int mode) {
  mode_ = mode;
  CGridLineArray rows;
  rows.Add(Row("交易单位", kPrice));
  rows.Add(Row("交易币种", kSigned));
  rows.Add(Row("买卖差价", kPrice));
  rows.Add(Row("振幅(%)", kSigned));
  rows.Add(Row("历史波幅(%)", kSigned));
  rows.Add(mode == 1 ? Row("预期市盈率", kPrice) : Row("引申波幅(%)", kSigned));
  rows.Add(Row(mode == 1 ? "预期周息率" : "控股比率", kPrice));
  rows.Add(Row(mode == 1 ? "股价拆让率" : "有效控股比率", kPrice));
  rows.Add(Row("成交金额", kPlain, TableColour::Amount));
  rows.Add(Row("交易宗数", kPlain));
  rows.Add(Row("分钟均量", kPlain));
  for (const char* label : {"分钟均额", "股数/宗数", "金额/宗数", "10天均价", "20天均价", "50天均价", "月最高",
                            "月最低", "52周最高", "52周最低"})
    rows.Add(Row(label, kPrice));
  GridLineInfo column = MakeLine("", LineFlag::FlexibleValue, LineAlign::Right);
  column.labelColour = TableColourItem(TableColour::FixedText);
  const bool compact = GetPublicData()->IsPageStyle(0x84) != 0;
  return Define(*this, view, column, rows, compact ? 21 / 2 : 21, compact ? 2 : 1);
}

void* CDrawRHKValue::MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) {
  return StatisticsRequest(*this, stockOut, serial, b, length, c, d, e);
}

int CDrawRHKValue::OnKey(UINT key, UINT, UINT, CQVView* view) { return ScrollRowsByKey(key, view); }

void CDrawRHKValue::FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  StoreLotSize(code, record);
  auto set = [&](int row, const CString& text) { SetCellText(0, row, text, dc); };
  set(0, LotText(I32(record, HKRecord::LotSize)));
  CString steps;
  steps.Format(" %.3f/%.3f", GetPriceStep(static_cast<float>(I32(record, HKRecord::BestBid)) / unit, code.type),
               GetPriceStep(static_cast<float>(I32(record, HKRecord::BestAsk)) / unit, code.type));
  set(2, steps);
  const double high = I32(record, HKRecord::High), low = I32(record, HKRecord::Low);
  set(3, Double((high - low) * 100, 0, static_cast<int>(Divisor(low)), 2));
  const double turnover = Read<float>(record, HKRecord::Turnover), volume = U32(record, HKRecord::Volume);
  const double minutes = Divisor(Read<uint16_t>(extra, HKExtra::Minutes));
  const double trades = Divisor(U32(extra, HKExtra::Trades));
  set(8, Double(turnover, 0, unit, decimals));
  set(9, Double(U32(extra, HKExtra::Trades), 0, 1, 0));
  set(10, Double(volume / minutes, 0, 1, 0));
  set(11, Double(turnover / minutes, 0, unit, decimals));
  set(12, Double(volume / trades, 0, 1, 0));
  set(13, Double(turnover / trades, 0, 1, 0));
}

void CDrawRHKValue::FillStatistics(const uint8_t* data, int length, CDC* dc) {
  StockUserInfo* stock = GetStock();
  AnswerReader answer(data, length);
  if (!stock || !FrameOf(nullptr) || !answer.Has(0, HKStatistics::Size)) return;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const int32_t reference = answer.I32(HKStatistics::Reference);
  auto set = [&](int row, const CString& text) { SetCellText(0, row, text, dc); };
  auto thousandths = [&](int at) { return Double(answer.I32(at) / 1000.0, 0, 1, 3); };
  set(0, LotText(HKLotSize(code)));
  set(1, " HKD()");
  const double step = GetPriceStep(static_cast<float>(reference) / unit, code.type);
  CString steps;
  steps.Format(" %.3f/%.3f", step, step);
  set(2, steps);
  set(3, "");
  set(4, thousandths(HKStatistics::Volatility));
  if (mode_ == 1) {
    set(5, thousandths(HKStatistics::ExpectedEarnings));
  } else {
    const unsigned char* statics = ReadHKStaticRecord(&code);
    set(5, statics ? Double(Read<float>(statics, 132) / 1000.0, 0, 1, 3) : GetEmptyValueText());
  }
  set(6, thousandths(HKStatistics::Ratio1));
  set(7, thousandths(HKStatistics::Ratio2));
  const double turnover = answer.F32(HKStatistics::Turnover), volume = answer.I32(HKStatistics::Volume);
  const double minutes = Divisor(answer.I32(HKStatistics::Minutes));
  const double trades = Divisor(answer.I32(HKStatistics::Trades));
  set(8, Double(turnover, 0, unit, decimals));
  set(9, Double(answer.I32(HKStatistics::Trades), 0, 1, 0));
  set(10, Double(volume / minutes, 0, 1, 0));
  set(11, Double(turnover / (minutes * unit), 0, 1, 0));
  set(12, Double(volume / trades, 0, 1, 0));
  set(13, Double(turnover / trades, 0, 1, 0));
  const int prices[] = {HKStatistics::Average10, HKStatistics::Average20, HKStatistics::Average50,
                        HKStatistics::MonthHigh, HKStatistics::MonthLow,  HKStatistics::YearHigh,
                        HKStatistics::YearLow};
  for (int i = 0; i < 7; ++i) set(14 + i, Long(answer.I32(prices[i]), reference, unit, decimals));
}

void CDrawRHKValue::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  const bool redraw = TakeHKAnswer(
      *this, notification, [&](const uint8_t* record, const uint8_t* extra) { FillQuote(record, extra, dc.get()); },
      [&](const uint8_t* answer, int length) { FillStatistics(answer, length, dc.get()); });
  if (redraw) RedrawAll(view);
}

// ---- the static data table

CDrawRHKTableStatic::CDrawRHKTableStatic() : CDrawRHKTableStatic(RECT{}, 1) {}

CDrawRHKTableStatic::CDrawRHKTableStatic(const RECT& rect, int mode) : CDrawRTable(rect), mode_(mode) {
  AddStyle(kNoRedraw | TableStyle::RowsFromDefinitions | TableStyle::LabelColumn);
  SetHelpID("[港股-静态数据页]");
}

int CDrawRHKTableStatic::InitLayout(CQVView* view) {
  CGridLineArray rows;
  rows.Add(Row("振幅（%）", kSigned));
  rows.Add(Row("历史波幅（%）", kSigned));
  for (const char* label :
       {"一个月最高", "一个月最低", "股数/宗数", "  20天均值", "  50天均值", "  52周最高", "  52周最低", "  金额/宗数"})
    rows.Add(Row(label, kPrice));
  GridLineInfo column = MakeLine("", LineFlag::FlexibleValue, LineAlign::Centre);
  column.labelColour = TableColourItem(TableColour::FixedText);
  return Define(*this, view, column, rows, 5, 2);
}

void* CDrawRHKTableStatic::MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) {
  return StatisticsRequest(*this, stockOut, serial, b, length, c, d, e);
}

void CDrawRHKTableStatic::FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc) {
  if (!GetStock() || !record || !FrameOf(nullptr)) return;
  const double high = I32(record, HKRecord::High), low = I32(record, HKRecord::Low);
  const double trades = Divisor(U32(extra, HKExtra::Trades));
  SetCellText(0, 0, Double((high - low) * 100, 0, static_cast<int>(Divisor(low)), 3), dc);
  SetCellText(0, 4, Double(U32(record, HKRecord::Volume) / trades, 0, 1, 0), dc);
  SetCellText(0, 9, Double(Read<float>(record, HKRecord::Turnover) / trades, 0, 1, 0), dc);
}

void CDrawRHKTableStatic::FillStatistics(const uint8_t* data, int length, CDC* dc) {
  StockUserInfo* stock = GetStock();
  AnswerReader answer(data, length);
  if (!stock || !FrameOf(nullptr) || !answer.Has(0, HKStatistics::Size)) return;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const int32_t reference = answer.I32(HKStatistics::Reference);
  auto price = [&](int at) { return Long(answer.I32(at), reference, unit, decimals); };
  SetCellText(0, 1, Double(answer.I32(HKStatistics::Volatility) / 1000.0, 0, 1, 3), dc);
  SetCellText(0, 5, price(HKStatistics::Average20), dc);
  SetCellText(0, 6, price(HKStatistics::Average50), dc);
  SetCellText(0, 2, price(HKStatistics::MonthHigh), dc);
  SetCellText(0, 3, price(HKStatistics::MonthLow), dc);
  SetCellText(0, 7, price(HKStatistics::YearHigh), dc);
  SetCellText(0, 8, price(HKStatistics::YearLow), dc);
}

void CDrawRHKTableStatic::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  const bool redraw = TakeHKAnswer(
      *this, notification, [&](const uint8_t* record, const uint8_t* extra) { FillQuote(record, extra, dc.get()); },
      [&](const uint8_t* answer, int length) { FillStatistics(answer, length, dc.get()); });
  if (redraw) RedrawAll(view);
}
