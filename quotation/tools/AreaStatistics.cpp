/*
 * Works out figures for a stretch of a chart and shows them in a modal dialog with two faces: one
 * over price bars handed in by the caller, one over the day's ticks, which the dialog requests
 * itself. The areastats functions turn raw records into finished texts and percentages; the dialog
 * keeps the data and the range. A tick answer comes in through WindowProc and OnCommData, which
 * only store it and invalidate. The paint then runs Compute and puts the results into frames,
 * legend and pie. The list of big trades is rebuilt only while m_refill is set, because Compute
 * runs again with each paint.
 */
#include "quotation/tools/AreaStatistics.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <ctime>

#include "platform/idtable.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/PhaseSort.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

const char* const CAreaStatisticsDlg::Title = "区间统计";

namespace areastats {

namespace {

// Bytes per tick record. ComputeTicks reads the point index at offset 0, the price at 4, the
// volume at 8 and the compare price at 12; OnCommData cuts its answers to the same 24 bytes.
constexpr int TickSize = 24;
constexpr int ThresholdSetting = 26177;
constexpr double Pi = 3.142857142857143;  // 22/7, as the pie always drew

// Copies the bytes instead of casting the pointer, since a field inside a packet need not be
// aligned.
int32_t I32(const uint8_t* at) {
  int32_t value;
  memcpy(&value, at, 4);
  return value;
}

// Builds a printf format from the instrument's decimals: 2 decimals give "%.2f". PriceText and the
// average price rely on it taking exactly one double.
CString PriceFormat(const CodeInfo& code) {
  CString format;
  format.Format("%%.%df", GetPriceDecimals(&code));
  return format;
}

// Raw prices are whole numbers scaled by the unit: 1234 with unit 100 shows 12.34. A unit of 0 or
// less counts as 1, so the division cannot fail.
CString PriceText(const CString& format, double raw, int unit) {
  CString text;
  text.Format(format, raw / (unit > 0 ? unit : 1));
  return text;
}

// "1.20(12.00%)": a change in the price format and its percentage of `base`.
CString ChangeText(const CString& format, double change, double base, int unit) {
  // The percentage uses the raw values, where the unit cancels out. A base of 0 shows 0.00%.
  CString percent;
  percent.Format("(%.2f%%)", base != 0 ? change * 100 / base : 0.0);
  return PriceText(format, change, unit) + percent;
}

// Falls back to 100 for a lot size below 1, so callers may divide by the result.
int LotOf(const CodeInfo& code) {
  const int lot = GetLotSize(&code, 0);
  return lot < 1 ? 100 : lot;
}

}  // namespace

// Writes x with a Chinese magnitude suffix and returns the number as the text shows it, cut to the
// same two decimals. k says how many base units one x stands for: 1 for plain sums, 1000 for sums
// already reduced to thousands. A k below 1 counts as 1.
double FormatBigNumber(double x, int k, Quantity kind, CString& text) {
  if (k < 1) k = 1;
  double scaled = x, unit = 1;
  const char* format = "%.f";
  if (kind == Quantity::Amount) {
    // Amounts arrive in thousands, so 100000 is already 1.00亿 and 25000 shows 2500.00万. The limits
    // are divided by k because x is that much smaller.
    if (x >= 100000000.0 / k) {
      scaled = x / (100000000.0 / k), format = "%.2f千亿", unit = 1e11;
    } else if (x >= 100000.0 / k) {
      scaled = x / (100000.0 / k), format = "%.2f亿", unit = 1e8;
    } else {
      const double y = k > 1 ? x * k : x;
      // Below ten thousand the amount is written out in full: 7 shows 7000.00.
      if (y >= 10) scaled = y / 10, format = "%.2f万", unit = 10000;
      else scaled = y * 1000, format = "%.2f", unit = 1;
    }
  } else {
    // Volumes are plain counts. With k = 1000, an x of 250000 passes the limit of 100000 and shows
    // 2.50亿.
    if (x >= 100000000.0 / k) {
      scaled = x / (100000000.0 / k), format = "%.2f亿", unit = 1e8;
    } else if (x >= 10000.0 / k) {
      scaled = x / (10000.0 / k), format = "%.2f万", unit = 10000;
    } else if (k < 2) {
      scaled = x, format = "%.f", unit = 1;
    } else {
      // Small reduced sums are scaled back first: x = 7 with k = 1000 shows 7000.
      const double y = x * k;
      if (y >= 10000) scaled = y / 10000, format = "%.2f万", unit = 10000;
      else scaled = y, format = "%.f", unit = 1;
    }
  }
  text.Format(format, scaled);
  // Rounds to hundredths of the shown unit: 12345 is scaled to 1.2345, shows 1.23万 and returns
  // 12300. ComputeTicks adds two such results so that its total matches the figures beside it.
  return std::floor((scaled + 0.005) * 100 + 1e-15) * unit / 100;
}

// Minutes since midnight for a point of the day's chart. Without a time from MinuteIndexToTime it
// assumes a day with a midday break: index 0 is 570 (09:30), 120 is 690 (11:30) and 122 is 781
// (13:01).
int PointIndexToMinutes(short type, int index) {
  CTime time;
  if (MinuteIndexToTime(time, type, index, 0)) return time.GetHour() * 60 + time.GetMinute();
  return index < 122 ? 570 + index : 659 + index;
}

// Counts the minutes of a range with both ends included, leaving out the 90 minutes of the midday
// break. 0930 to 1000 gives 31; 1100 to 1330 gives 810 - 660 - 89 = 61. A first time after 11:30
// with a last time before it gives 0.
int RangeMinutes(int firstHhmm, int lastHhmm) {
  const int f = firstHhmm / 100 * 60 + firstHhmm % 100, l = lastHhmm / 100 * 60 + lastHhmm % 100;
  constexpr int Noon = 690;
  if ((f <= Noon && l <= Noon) || (f > Noon && l > Noon)) return l - f + 1;
  if (f <= Noon && l > Noon) return l - f - 89;
  return 0;
}

// Needs the bars in ascending date order, as both searches below stop at the first match. Without
// bars it returns untouched figures, so the dialog shows nothing.
KLineFigures ComputeKLine(const StockUserInfo& stock, const KLineBar* bars, int n, uint32_t& first, uint32_t& last) {
  KLineFigures out;
  if (!bars || n < 1) return out;
  // A first date of 0 means all bars. The dates chosen are written back through the references;
  // Compute uses them to fill the date pickers.
  if (static_cast<int32_t>(first) < 1) {
    first = bars[0].date;
    last = bars[n - 1].date;
  }
  const CodeInfo& code = stock.codeInfo;
  const int unit = GetPriceUnit(&code);
  const CString format = PriceFormat(code);
  const int lot = LotOf(code);
  int begin = 0;
  double start = bars[0].open;
  // The range starts at the first bar on or after `first`, so a date without a bar moves forward
  // to the next one.
  for (int i = 0; i < n; ++i)
    if (bars[i].date >= first) {
      begin = i;
      start = bars[i].open;
      break;
    }
  int end = n;
  double close = bars[n - 1].open;
  // Searching from the back, a `last` without a bar moves to the bar before it.
  for (int i = n - 1; i >= 0; --i)
    if (bars[i].date <= last) {
      end = i;
      close = bars[i].close;
      break;
    }
  // Both ends count: bars 3 to 7 are 5 bars.
  out.count = end - begin + 1;
  int32_t high = INT32_MIN, low = 999999999;
  int64_t volume = 0, amount = 0;
  bool volumeOver = false, amountOver = false;
  // 32-bit sums: a sum that would overflow goes on in thousands
  auto add = [](int64_t& sum, bool& over, int64_t value) {
    // Once a sum has switched, each later value is reduced before it is added, so both sides stay
    // in thousands.
    if (over) value /= 1000;
    // Example: 2000000000 + 300000000 exceeds the limit of 2147483647, so the sum becomes 2000000,
    // the value 300000 and the result 2300000. The flag must travel with the sum, as everything
    // below needs it to know the scale.
    if (sum + value > INT32_MAX) {
      if (!over) {
        sum /= 1000;
        over = true;
        value /= 1000;
      }
    }
    sum += value;
  };
  // `end` equals n when no bar lies on or before `last`; the second test keeps the loop inside the
  // array.
  for (int i = begin; i <= end && i < n; ++i) {
    high = std::max(high, bars[i].high);
    low = std::min(low, bars[i].low);
    add(volume, volumeOver, bars[i].volume);
    add(amount, amountOver, bars[i].amount);
  }
  if (high == INT32_MIN) high = 0;
  out.texts[0] = PriceText(format, start, unit);
  out.texts[1] = PriceText(format, high, unit);
  out.texts[2] = PriceText(format, low, unit);
  out.texts[3] = PriceText(format, close, unit);
  // A k of 1000 tells the formatter that the sum was reduced to thousands on the way.
  FormatBigNumber(static_cast<double>(volume), volumeOver ? 1000 : 1, Quantity::Volume, out.texts[4]);
  FormatBigNumber(static_cast<double>(amount), amountOver ? 1000 : 1, Quantity::Amount, out.texts[5]);
  double average = 0;
  if (volume != 0) {
    // The amount is in thousands, so the volume is brought to thousands as well, unless its sum
    // already is. Amount 50000, volume 40000 and lot 100 give 50000 / 100 / 40 = 12.50.
    double v = volumeOver ? static_cast<double>(volume) : static_cast<double>(volume) / 1000;
    // A reduced amount is 1000 times too small; shrinking the divisor by the same factor makes up
    // for it.
    if (amountOver) v /= 1000;
    average = static_cast<double>(amount) / lot / v;
    const uint16_t market = GetMarketClass(code.type);
    if (market == MarketClass::HongKong) average /= 1000;
    if (market == MarketClass::Stocks) {
      if (GetCodeKind(code.type) == 3) average /= 10;
      else if (GetCodeKind(code.type) == 10) average /= 10000;
    }
  }
  // The average is already a real price, not a raw one, so it is not divided by the unit as the
  // other prices are.
  out.texts[6].Format(format, average);
  // The change is measured from the open of the first bar in the range, not from the close before
  // it; the swing in the next text is a percentage of the low.
  out.texts[7] = ChangeText(format, close - start, start, unit);
  out.texts[8] = ChangeText(format, static_cast<double>(high) - low, low, unit);
  HisFinanceData record;
  // Without a finance record the turnover text stays as it was constructed.
  if (const HisFinanceData* finance = CopyHisFinanceData(&code, record) ? &record : nullptr) {
    double shares = finance->GetTradableShares(&code);
    // A missing share count is treated as 0, which leaves the rate at 0.00% and avoids dividing by
    // it.
    if (shares == static_cast<double>(InvalidQuoteValue)) shares = 0;
    const double v = volumeOver ? static_cast<double>(volume) : static_cast<double>(volume / 1000);
    double rate = 0;
    if (shares > 0) rate = shares <= 10000 ? v * 1000 / (lot * shares) : v * 1000 / (lot * shares / 10000);
    out.texts[9].Format("%.2f%%", rate);
  }
  out.shown = true;
  return out;
}

// Walks the raw tick records once, then formats. A firstHhmm of 0 takes in all ticks; otherwise
// both end minutes are included. Without a tick in the range the figures come back untouched and
// nothing is shown.
TickFigures ComputeTicks(const StockUserInfo& stock, const std::vector<uint8_t>& ticks, int firstHhmm, int lastHhmm,
                         int threshold) {
  TickFigures out;
  const size_t n = ticks.size() / TickSize;
  if (n == 0) return out;
  const CodeInfo& code = stock.codeInfo;
  const int unit = GetPriceUnit(&code);
  const CString format = PriceFormat(code);
  const int lot = LotOf(code);
  // In this market class a tick holds its own volume; elsewhere it holds the day's running total,
  // and the trade is the difference from the record before.
  const bool ownVolumes = GetMarketClass(code.type) == MarketClass::HongKong;
  const bool ranged = firstHhmm > 0;
  const int f = firstHhmm / 100 * 60 + firstHhmm % 100, l = lastHhmm / 100 * 60 + lastHhmm % 100;
  int tickCount = 0;
  int32_t start = 0, close = 0, high = 0, low = 0;
  int64_t total = 0, bigBuy = 0, bigSell = 0, smallBuy = 0, smallSell = 0;
  int bigBuyCount = 0, bigSellCount = 0;
  double money = 0;
  const CTime now = CTime::GetCurrentTime();
  CString today;
  today.Format("%02d/%02d", now.GetMonth(), now.GetDay());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* tick = ticks.data() + i * TickSize;
    uint16_t point = 0;
    memcpy(&point, tick, 2);
    const int32_t price = I32(tick + 4), running = I32(tick + 8), compare = I32(tick + 12);
    if (ranged) {
      const int minute = PointIndexToMinutes(code.type, point);
      if (minute < f || minute > l) continue;
    }
    // The previous record is used even when it lies outside the range. Otherwise the first tick in
    // range would count everything traded before it. A running total of 50000 after 47000 with lot
    // 100 is a trade of 30.
    const int32_t before = i > 0 ? I32(tick - TickSize + 8) : 0;
    const int64_t v = (ownVolumes ? running : running - before) / lot;
    if (tickCount == 0) start = price;
    close = price;
    high = tickCount == 0 ? price : std::max(high, price);
    // A price of 0 never becomes the low, and a low of 0 means that none has been found yet.
    if (price != 0 && (low == 0 || price < low)) low = price;
    ++tickCount;
    total += v;
    money += static_cast<double>(price) * v;
    // Without a compare price the side is unknown. The volume is already in the total, so it ends
    // up in the fifth share, "不明成交".
    if (compare == 0) continue;
    // A trade at the compare price counts as a buy, at another price as a sell.
    const bool buy = price == compare;
    // The threshold is in lots, like v, and a trade that equals it counts as big.
    if (v < threshold) {
      (buy ? smallBuy : smallSell) += v;
    } else {
      (buy ? bigBuy : bigSell) += v;
      (buy ? bigBuyCount : bigSellCount) += 1;
      BigTick big;
      strncpy(big.direction, buy ? "主买" : "主卖", sizeof big.direction - 1);
      big.price = price;
      big.volume = static_cast<int32_t>(v);
      big.unit = unit;
      // The date text has exactly five characters, such as 03/07, and is copied without a
      // terminator; FillBigList therefore limits its read to the size of the field.
      memcpy(big.date, today.GetString(), 5);
      CTime at;
      int minute = PointIndexToMinutes(code.type, point);
      snprintf(big.time, sizeof big.time, "%02d:%02d", minute / 60 % 100, minute % 60);
      out.bigTicks.push_back(big);
    }
  }
  // Also protects the division by tickCount further down.
  if (tickCount == 0) return out;
  // the day of the range: yesterday for the markets that trade overnight
  const uint16_t market = GetMarketClass(code.type), bourse = GetMarketBourse(code.type);
  CTime day = now;
  if (market == MarketClass::Foreign || market == MarketClass::Forex || bourse == Bourse::ShanghaiGold ||
      bourse == Bourse::InternationalGold)
    day = CTime(now.GetTime() - 86400);
  KindRecord* kind = GetKindInfo(code.type);
  const int trading = kind ? kind->totalMinutes : 0;
  // Turns a point index into hhmm, for example 930, which the texts below split into 9 and 30. It
  // supplies the ends when no range was given.
  auto clock = [&](int index) {
    CTime time;
    return MinuteIndexToTime(time, code.type, index, 0) ? time.GetHour() * 100 + time.GetMinute() : 0;
  };
  const int shownFirst = ranged ? firstHhmm : clock(0), shownLast = ranged ? lastHhmm : clock(trading);
  out.texts[0].Format("%02d/%02d %02d:%02d", day.GetMonth(), day.GetDay(), shownFirst / 100, shownFirst % 100);
  // The end carries today's date; only the start can fall on the day before.
  out.texts[1].Format("%s %02d:%02d", today.GetString(), shownLast / 100, shownLast % 100);
  // Without a range, the first point is counted on top of the trading minutes: 240 minutes give
  // 241.
  out.texts[2].Format("%d个", ranged ? RangeMinutes(firstHhmm, lastHhmm) : trading + 1);
  out.texts[3] = PriceText(format, start, unit);
  out.texts[4] = PriceText(format, high, unit);
  out.texts[5] = PriceText(format, low, unit);
  out.texts[6] = PriceText(format, close, unit);
  // The volume-weighted average is still a raw price, so it passes through PriceText. Without
  // volume the start price stands in.
  out.texts[7] = PriceText(format, money > 0 && total > 0 ? money / total : start, unit);
  out.texts[8].Format("%d", static_cast<int>(total / tickCount));
  out.texts[9] = ChangeText(format, static_cast<double>(close) - start, start, unit);
  out.texts[10] = ChangeText(format, static_cast<double>(high) - low, low, unit);
  const double inner = FormatBigNumber(static_cast<double>(bigBuy + smallBuy), 1, Quantity::Volume, out.texts[11]);
  const double outer = FormatBigNumber(static_cast<double>(bigSell + smallSell), 1, Quantity::Volume, out.texts[12]);
  out.texts[13].Format("%d", tickCount);
  const double both = inner + outer;
  // Large totals go in as thousands with a matching k: 250000000 becomes 250000 with k = 1000 and
  // shows 2.50亿.
  if (both > 100000000) FormatBigNumber(both / 1000, 1000, Quantity::Volume, out.texts[14]);
  else FormatBigNumber(both, 1, Quantity::Volume, out.texts[14]);
  CString number, count;
  FormatBigNumber(static_cast<double>(bigBuy + bigSell), 1, Quantity::Volume, number);
  count.Format("[%d个]", bigBuyCount + bigSellCount);
  out.texts[15] = number + count;
  FormatBigNumber(static_cast<double>(bigBuy), 1, Quantity::Volume, number);
  count.Format("[%d个]", bigBuyCount);
  out.texts[16] = number + count;
  FormatBigNumber(static_cast<double>(bigSell), 1, Quantity::Volume, number);
  count.Format("[%d个]", bigSellCount);
  out.texts[17] = number + count;
  if (total > 0) {
    const int64_t parts[4] = {bigBuy, smallBuy, bigSell, smallSell};
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
      // Each share is cut to a whole percent, and the rest goes to the fifth. It holds the trades
      // of unknown side plus what the cutting lost: three shares of one third give 33 each and
      // leave 1. The order must match PieLabels and PieColours.
      out.percents[i] = static_cast<int>(parts[i] * 100 / total);
      sum += out.percents[i];
    }
    out.percents[4] = std::max(0, 100 - sum);
  }
  out.shown = true;
  return out;
}

namespace {
// The running end points of the slices, counter-clockwise from the right.
CPoint PiePoint(const CPoint& centre, double radius, double percentSum) {
  // Percent 0 lies at the right. The sine is subtracted because y grows downwards, so 25 comes out
  // at about the top and 50 at about the left.
  const double angle = 2 * Pi * percentSum / 100;
  return CPoint(static_cast<int>(centre.x + std::cos(angle) * radius),
                static_cast<int>(centre.y - std::sin(angle) * radius));
}
}  // namespace

// Finds the middle of a slice at half the radius, or returns false if the slice is under 1% or too
// narrow for its label. It must step through the slices exactly as DrawPieChart does, or labels
// would land in the wrong slice.
bool PieLabelPlace(const CRect& box, const int* percents, int count, int slice, int labelWidth, CPoint& place) {
  const double radius = box.Width() / 2.0;
  const CPoint centre = box.CenterPoint();
  int sum = 0, last = -1;
  for (int i = 0; i < count; ++i)
    if (percents[i] >= 1) last = i;
  for (int i = 0; i < count; ++i) {
    if (percents[i] < 1) continue;
    const CPoint from = PiePoint(centre, radius, sum);
    sum += percents[i];
    // The last visible slice ends at percent 0, so the circle closes whatever the rounded angles
    // and shares add up to.
    const CPoint to = i == last ? PiePoint(centre, radius, 0) : PiePoint(centre, radius, sum);
    if (i != slice) continue;
    const double chord = std::hypot(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y));
    // A label 20 wide needs a chord of at least 40. Slices of 50% or more skip the test, because
    // past the half circle the chord gets shorter while the slice keeps growing.
    if (percents[i] < 50 && chord < 2.0 * labelWidth) return false;
    const double middle = i == last ? sum - percents[i] / 2.0 : sum - percents[i] / 2.0;
    place = PiePoint(centre, radius / 2, middle);
    return true;
  }
  return false;
}

// The box should be square: its width alone sets the diameter, and the circle is placed around its
// centre. Shares below 1% are not drawn.
void DrawPieChart(CDC* dc, const CRect& box, const int* percents, int count, const COLORREF* colours, int colourCount) {
  if (!dc || box.Width() <= 0) return;
  const double radius = box.Width() / 2.0;
  const CPoint centre = box.CenterPoint();
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  int sum = 0, last = -1;
  for (int i = 0; i < count; ++i)
    if (percents[i] >= 1) last = i;
  const CRect circle(centre.x - static_cast<int>(radius), centre.y - static_cast<int>(radius),
                     centre.x + static_cast<int>(radius), centre.y + static_cast<int>(radius));
  for (int i = 0; i < count; ++i) {
    if (percents[i] < 1) continue;
    const CPoint from = PiePoint(centre, radius, sum);
    sum += percents[i];
    const CPoint to = i == last ? PiePoint(centre, radius, 0) : PiePoint(centre, radius, sum);
    // Colours repeat when there are more slices than entries. Without a palette they are random
    // and differ from paint to paint.
    const COLORREF colour = colourCount > 0 ? colours[i % colourCount] : RGB(rand() % 256, rand() % 256, rand() % 256);
    CBrush brush(colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // A single slice starts and ends at percent 0, so the full circle is drawn as an ellipse.
    if (from == to) dc->Ellipse(&circle);
    else dc->Pie(circle.left, circle.top, circle.right, circle.bottom, from.x, from.y, to.x, to.y);
    // The brush has to leave the device context before it goes out of scope, as GDI does not
    // delete a selected object. The same holds for the pen at the end.
    dc->SelectObject(oldBrush);
    CString label;
    label.Format("%d%%", percents[i]);
    const CSize size = dc->GetTextExtent(label);
    CPoint place;
    if (!PieLabelPlace(box, percents, count, i, size.cx, place)) continue;
    int x = place.x, y = place.y;
    // Pushes the label outwards from its anchor. Where the anchor is mainly to the side, it is
    // centred vertically and grows away from the centre; otherwise it is centred horizontally and
    // grows up or down.
    if (std::abs(place.x - centre.x) > std::abs(place.y - centre.y)) {
      y -= size.cy / 2;
      if (place.x < centre.x) x -= size.cx;
    } else {
      x -= size.cx / 2;
      if (place.y < centre.y) y -= size.cy;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(x, y, label);
  }
  dc->SelectObject(oldPen);
}

}  // namespace areastats

using namespace areastats;

namespace {
const COLORREF PieColours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                               RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
// In the order of the five percentages from ComputeTicks; Paint uses one index for label, share
// and colour.
const char* const PieLabels[] = {"主买大单", "主买小单", "主卖大单", "主卖小单", "不明成交"};

// The picker's date as yyyymmdd, for example 20240307, the form in which Compute compares it with
// bar dates. 0 without a picker or a valid date.
int StatsPickerDate(CWnd* picker) {
  SYSTEMTIME time{};
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

// The reverse of StatsPickerDate: 20240307 splits into 2024, 3 and 7. A date of 0 leaves the
// picker as it is.
void SetStatsPickerDate(CWnd* picker, uint32_t date) {
  if (!picker || date == 0) return;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}
}  // namespace

// The bars are copied, so the caller's array need not outlive the call. Without an instrument the
// dialog opens but computes and paints nothing.
CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock, const KLineBar* bars, int count, bool dateMode,
                                       CWnd* parent)
    : CQelBaseDialog(KLineTemplate, parent), m_face(KLineTemplate), m_hasStock(stock != nullptr), m_dateMode(dateMode) {
  if (stock) m_stock.Copy(stock);
  if (bars && count > 0) m_bars.assign(bars, bars + count);
}

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock, CWnd* parent)
    : CQelBaseDialog(TickTemplate, parent), m_face(TickTemplate), m_hasStock(stock != nullptr) {
  if (stock) m_stock.Copy(stock);
  // The saved threshold replaces the default only if the setting exists and is not empty.
  if (QelSettingProperty* setting = GetPublicData()->GetSettingProperty(26177))
    if (!setting->value.IsEmpty()) m_threshold = atoi(setting->value);
}

// Gives back the id that RequestTicks sends as the key for its answer.
CAreaStatisticsDlg::~CAreaStatisticsDlg() { platform::ReleaseId(this); }

// The meaning depends on the face: bar dates for the bar face, hhmm times for the tick face. In
// both, a first value of 0 selects everything.
void CAreaStatisticsDlg::SetRange(int32_t first, int32_t last) {
  if (m_face == KLineTemplate) {
    m_first = static_cast<uint32_t>(first);
    m_last = static_cast<uint32_t>(last);
  } else {
    m_firstTime = first;
    m_lastTime = last;
  }
}

BOOL CAreaStatisticsDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // the instrument's name before the title; without a name the title alone
  // (no caption that starts with a blank)
  CString name = m_hasStock ? m_stock.GetName() : CString();
  name.Trim();
  SetWindowText(name.IsEmpty() ? CString(Title) : name + " " + Title);
  if (m_face == KLineTemplate) {
    // the face of the other mode hides (named arrays: a list made in the
    // condition would be gone before the loop reads it)
    const UINT dates[] = {StartDate, EndDate}, pickers[] = {StartPicker, EndPicker};
    for (UINT id : m_dateMode ? dates : pickers)
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  } else {
    m_list.SubclassDlgItem(BigList, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    CRect client;
    m_list.GetClientRect(&client);
    // The adjustments below cancel out, so the five columns fill the width: 300 gives 60, 60, 70,
    // 55 and 55.
    const int w = client.Width() / 5;
    int column = 0;
    const struct {
      const char* title;
      int width;
    } columns[] = {{"方向", w}, {"成交价", w}, {"成交量", w + 10}, {"日期", w - 5}, {"时间", w - 5}};
    for (const auto& c : columns) m_list.InsertColumn(column++, c.title, LVCFMT_LEFT, c.width);
    // Whether the list is visible also records which tab is showing: Paint fills the figures only
    // while it is hidden.
    m_list.ShowWindow(SW_HIDE);
    if (CTabCtrl* tabs = static_cast<CTabCtrl*>(GetDlgItem(Tabs))) {
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>("统计信息");
      tabs->SendMessage(TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
      item.pszText = const_cast<char*>("大单成交");
      tabs->SendMessage(TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));
      tabs->SendMessage(TCM_SETCURSEL, 0);
    }
    CString threshold;
    threshold.Format("%d", m_threshold);
    SetDlgItemText(ThresholdEdit, threshold);
    // Registered before the request goes out, so that the answer finds this window among the
    // receivers.
    qshell::AddCommDataReceiver(m_hWnd);
    RequestTicks();
  }
  return TRUE;
}

// Builds a 36-byte packet: type at 0, serial at 2, answer key at 4, the instrument at 8 and again
// at 20. Does nothing on the bar face or without an instrument.
void CAreaStatisticsDlg::RequestTicks() {
  if (m_face != TickTemplate || !m_hasStock) return;
  std::vector<uint8_t> request(36, 0);
  const uint16_t type = answertype::Ticks;
  memcpy(request.data(), &type, 2);
  m_serial = static_cast<uint8_t>(AdvanceRequestSerial(1));
  request[2] = m_serial;
  // The key comes back at offset 4 of the answer, where OnCommData uses it to tell its own data
  // from that of other receivers.
  const uint32_t key = platform::IdOf(this);
  memcpy(request.data() + 4, &key, 4);
  memcpy(request.data() + 8, &m_stock.codeInfo, 8);
  const uint16_t all = 0xFFF0;
  memcpy(request.data() + 16, &all, 2);
  memcpy(request.data() + 20, &m_stock.codeInfo, 8);
  const uint16_t every = 0xFFFF;
  memcpy(request.data() + 28, &every, 2);
  if (CQVChildFrame* frame = tools::ActiveFrame())
    frame->SendRequestPacket(request.data(), static_cast<int>(request.size()), 0,
                             GetMarketClass(m_stock.codeInfo.type) == MarketClass::HongKong ? 5 : 1);
}

// Takes ticks from either of two packet layouts and asks for a repaint. Returns 0 for packets that
// are too short or carry another key.
LRESULT CAreaStatisticsDlg::OnCommData(const uint8_t* data, int length) {
  if (!data || length < 20) return 0;
  uint32_t key = 0;
  memcpy(&key, data + 4, 4);
  if (key != platform::IdOf(this)) return 0;
  uint16_t type = 0;
  memcpy(&type, data, 2);
  if (type == answertype::Ticks) {
    const int32_t count = areastats::I32(data + 16);
    if (count <= 0) return 1;
    // Takes the smaller of the announced count and the whole records that really arrived: a length
    // of 100 leaves 80 bytes, which is 3 records or 72 bytes.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(count) * 24, static_cast<size_t>(length - 20) / 24 * 24);
    m_ticks.assign(data + 20, data + 20 + bytes);
  } else if (type == answertype::StockBook || type == answertype::HongKongBook) {
    if (length < 28) return 1;
    const int32_t count = areastats::I32(data + 24);
    if (count <= 0) return 1;
    m_ticks.clear();
    if (areastats::I32(data + 20) != 0) return 0;
    // Book records are 96 bytes long, and their first 24 are kept as a tick record. The loop stops
    // before an incomplete record: a length of 250 yields 2.
    for (int32_t i = 0; i < count && 28 + (i + 1) * 96 <= length; ++i)
      m_ticks.insert(m_ticks.end(), data + 28 + i * 96, data + 28 + i * 96 + 24);
  } else {
    return 1;
  }
  // Marks the list as stale; the next paint computes the new ticks and refills it.
  m_refill = true;
  Invalidate();
  return 1;
}

// Runs with every paint, so a change to range, threshold or data needs only an Invalidate.
void CAreaStatisticsDlg::Compute() {
  if (!m_hasStock) return;
  if (m_face == KLineTemplate) {
    // Once filled, the pickers decide the range; until then it comes from SetRange.
    if (m_dateMode && m_pickersSet) {
      m_first = static_cast<uint32_t>(StatsPickerDate(GetDlgItem(StartPicker)));
      m_last = static_cast<uint32_t>(StatsPickerDate(GetDlgItem(EndPicker)));
    }
    m_kline = ComputeKLine(m_stock, m_bars.data(), static_cast<int>(m_bars.size()), m_first, m_last);
    // The first successful run puts the dates it used into the pickers. The flag keeps later
    // paints from overwriting the user's choice.
    if (m_dateMode && !m_pickersSet && m_kline.shown && ::IsWindow(m_hWnd)) {
      SetStatsPickerDate(GetDlgItem(StartPicker), m_first);
      SetStatsPickerDate(GetDlgItem(EndPicker), m_last);
      m_pickersSet = true;
    }
  } else {
    m_tick = ComputeTicks(m_stock, m_ticks, m_firstTime, m_lastTime, m_threshold);
    if (m_refill) FillBigList();
  }
}

void CAreaStatisticsDlg::FillBigList() {
  // Returns with m_refill still set, so a later Compute tries again.
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  m_list.DeleteAllItems();
  for (const BigTick& big : m_tick.bigTicks) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), big.direction);
    CString text;
    text.Format("%.2f", static_cast<double>(big.price) / (big.unit > 0 ? big.unit : 1));
    m_list.SetItemText(row, 1, text);
    FormatBigNumber(big.volume, 1, Quantity::Volume, text);
    m_list.SetItemText(row, 2, text);
    // Reads at most the size of the field, since the date is stored without a terminator.
    m_list.SetItemText(row, 3, CString(big.date, static_cast<int>(strnlen(big.date, sizeof big.date))));
    m_list.SetItemText(row, 4, CString(big.time, static_cast<int>(strnlen(big.time, sizeof big.time))));
  }
  m_refill = false;
}

// The frames are windows above the dialog's own painting: a value goes into
// its frame as the frame's text (right-aligned and centred by the template),
// set only when it changed so that the painting does not paint again.
void CAreaStatisticsDlg::ShowInFrame(UINT id, const CString& text) {
  CWnd* frame = GetDlgItem(id);
  if (!frame) return;
  CString shown;
  frame->GetWindowText(shown);
  if (shown != text) frame->SetWindowText(text);
}

void CAreaStatisticsDlg::Paint(CDC& dc) {
  if (!m_hasStock || !tools::ActiveFrame()) return;
  Compute();
  CFont* oldFont = dc.SelectObject(GetFont());
  dc.SetBkMode(TRANSPARENT);
  if (m_face == KLineTemplate) {
    if (m_kline.shown) {
      const bool index = IsIndexCode(m_stock.codeInfo.type);
      // For an index, the average price (6) and the turnover rate (9) are left blank.
      for (int i = 0; i < 10; ++i)
        ShowInFrame(FirstFrame + static_cast<UINT>(i), index && (i == 6 || i == 9) ? CString() : m_kline.texts[i]);
      CString count;
      count.Format("%d个", m_kline.count);
      SetDlgItemText(CountText, count);
      if (!m_dateMode) {
        CString text;
        for (UINT id : {StartDate, EndDate}) {
          // Drops the year part of a packed minute date and keeps MMDDhhmm: 3071430 shows 03/07
          // 14:30.
          const uint32_t date = (id == StartDate ? m_first : m_last) % 100000000;
          text.Format("%02d/%02d %02d:%02d", date / 1000000, date / 10000 % 100, date / 100 % 100, date % 100);
          ShowInFrame(id, text);
        }
      }
    }
  } else if (m_tick.shown && !m_list.IsWindowVisible()) {
    for (int i = 0; i < 18; ++i) ShowInFrame(FirstFrame + static_cast<UINT>(i), m_tick.texts[i]);
    CWnd* legend = GetDlgItem(LegendFrame);
    CWnd* pie = GetDlgItem(PieFrame);
    if (legend && pie) {
      CRect box;
      legend->GetWindowRect(&box);
      ScreenToClient(&box);
      // A sample text gives all legend rows the same height and a percentage column wide enough
      // for 100%.
      const CSize height = dc.GetTextExtent("188%");
      int y = box.top;
      for (int i = 0; i < 5; ++i) {
        const CSize label = dc.GetTextExtent(PieLabels[i]);
        dc.TextOut(box.left, y, PieLabels[i]);
        CString percent;
        percent.Format("%d%%", m_tick.percents[i]);
        CRect right(box.left + label.cx + 2, y, box.left + label.cx + 2 + height.cx, y + height.cy);
        dc.DrawText(percent, &right, DT_RIGHT | DT_SINGLELINE);
        CRect square(right.right + 5, y + height.cy / 2 - 4, right.right + 14, y + height.cy / 2 + 5);
        dc.FillSolidRect(&square, PieColours[i]);
        dc.Draw3dRect(&square, RGB(255, 255, 255), RGB(255, 255, 255));
        y += height.cy + 1;
      }
      pie->GetWindowRect(&box);
      ScreenToClient(&box);
      // Cuts the box to a square at the right edge of its frame, as DrawPieChart takes the
      // diameter from the width.
      box.left = box.right - box.Height();
      DrawPieChart(&dc, box, m_tick.percents, 5, PieColours, 6);
    }
  }
  dc.SelectObject(oldFont);
}

// Corrects only the picker that was changed: a start after the end moves to the end, and one
// before the first bar moves to that bar. The end is treated likewise. The repaint then reads both
// pickers again.
void CAreaStatisticsDlg::OnPickerChanged(UINT id) {
  if (m_face != KLineTemplate || m_bars.empty()) return;
  CWnd* start = GetDlgItem(StartPicker);
  CWnd* end = GetDlgItem(EndPicker);
  const uint32_t from = static_cast<uint32_t>(StatsPickerDate(start)), to = static_cast<uint32_t>(StatsPickerDate(end));
  if (id == StartPicker) {
    if (from > to) SetStatsPickerDate(start, to);
    else if (from < m_bars.front().date) SetStatsPickerDate(start, m_bars.front().date);
  } else {
    if (to < from) SetStatsPickerDate(end, from);
    else if (to > m_bars.back().date) SetStatsPickerDate(end, m_bars.back().date);
  }
  Invalidate();
}

BOOL CAreaStatisticsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case ThresholdButton: {
        CString text;
        GetDlgItemText(ThresholdEdit, text);
        // Text that is not a number gives 0, which makes every trade with a known side a big one.
        m_threshold = atoi(text);
        // The old rows go at once; the next paint sorts the ticks by the new threshold and refills
        // the list.
        m_tick.bigTicks.clear();
        if (::IsWindow(m_list.GetSafeHwnd())) m_list.DeleteAllItems();
        m_refill = true;
        Invalidate();
        return TRUE;
      }
      case RankButton: {
        if (m_face != KLineTemplate) return TRUE;
        // the phase ranking over the range runs in place of this dialog
        CPhaseSortItem ranking(GetParent());
        if (m_dateMode) {
          ranking.m_startDate = StatsPickerDate(GetDlgItem(StartPicker));
          ranking.m_endDate = StatsPickerDate(GetDlgItem(EndPicker));
        } else {
          // packed minute dates: (year - 1990) x 10^8 + MMDDhhmm
          auto day = [](uint32_t packed) {
            // Example: 1503071430 gives year 1990 + 15 = 2005 and 3071430 / 10000 = 307, so
            // 20050307.
            return static_cast<int32_t>((1990 + packed / 100000000) * 10000 + packed % 100000000 / 10000);
          };
          ranking.m_startDate = day(m_first);
          ranking.m_endDate = day(m_last);
        }
        // EndDialog does not destroy the dialog at once; that happens after this handler returns.
        // The dates are therefore read first, and the ranking is owned by this dialog's parent.
        EndDialog(IDCANCEL);
        ranking.DoModal();
        return TRUE;
      }
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CAreaStatisticsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && (header->idFrom == StartPicker || header->idFrom == EndPicker) && header->code == DTN_DATETIMECHANGE) {
    OnPickerChanged(static_cast<UINT>(header->idFrom));
    *result = 0;
    return TRUE;
  }
  if (header && header->idFrom == Tabs && header->code == TCN_SELCHANGING) {
    // The notification arrives before the switch, so this is the tab being left. With two tabs,
    // leaving tab 0 means that the list is about to show.
    const int leaving = static_cast<int>(GetDlgItem(Tabs)->SendMessage(TCM_GETCURSEL));
    if (::IsWindow(m_list.GetSafeHwnd())) m_list.ShowWindow(leaving == 0 ? SW_SHOW : SW_HIDE);
    Invalidate();
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CAreaStatisticsDlg::PreTranslateMessage(MSG* msg) {
  // Swallows Enter and Escape, which would otherwise reach the dialog's default handling and could
  // close it while a threshold is being typed.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CAreaStatisticsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CommData)) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // Only notifications with status 4 carry on to OnCommData; the data field is a handle that has
    // to be resolved to a pointer first.
    if (!note || note->status != 4) return 0;
    return OnCommData(static_cast<const uint8_t*>(platform::Resolve(note->data)), note->total);
  }
  if (message == WM_PAINT) {
    // The base class paints first and thereby validates the window. The figures are then drawn
    // over it through a client DC, since a second paint DC would have an empty update region.
    const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    CClientDC dc(this);
    Paint(dc);
    return result;
  }
  // Signs off while the window handle is still valid, so no later data is sent to a destroyed
  // window.
  if (message == WM_DESTROY) qshell::RemoveCommDataReceiver(m_hWnd);
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
