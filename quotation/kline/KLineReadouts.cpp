// The read-outs of the K-line charts: bars between dates, the page's range
// in per cent, the hints of the bars' marks (special dates, ex-rights
// events, information items), the range statistics of the price figure,
// and the double click on a mark.
#include <math.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/StockTrendPane.h"

namespace kline_readouts {

// Both extremes stand for a missing price, and they also seed the searches for a highest and
// lowest value. A seed still in place after the loop therefore means that no price was found.
constexpr int32_t NoValue = 2147483647, NoLowValue = -2147483647 - 1;
constexpr uint16_t SpecialDateMark = 0x0100;
constexpr uint16_t InfoItemsMark = 0x0400;
constexpr int MarkDateNode = 0, MarkEventNode = 1;
constexpr int MarkBand = 17, InfoBand = 16, MarkReach = 8, MarkWindow = 3;
constexpr UINT ExRightsDataCommand = 30030, MarkTipCommand = 30021, CopyRangeItem = 28739;

// A number with three decimals, its trailing zeros (and a bare point) gone.
CString Trimmed(double value) {
  CString text;
  text.Format("%.3f", value);
  // Zeros go before the point: "10.000" becomes "10." and then "10", while "2.500" stops at "2.5".
  text.TrimRight('0');
  text.TrimRight('.');
  return text;
}

// Calendar seconds of a bar's date at midnight; 0 for a date that does
// not convert.
int32_t DateTime(uint32_t date) {
  // The date is a decimal yyyymmdd number: 20240315 gives tm_year 124, tm_mon 2 and tm_mday 15.
  // The -1 in tm_isdst leaves it to mktime to decide on daylight saving, as the result is reckoned
  // in local time.
  struct tm at {};
  at.tm_year = static_cast<int>(date / 10000) - 1900;
  at.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  at.tm_mday = static_cast<int>(date % 100);
  at.tm_isdst = -1;
  if (at.tm_year < 70 || at.tm_mon < 0 || at.tm_mon > 11 || at.tm_mday < 1 || at.tm_mday > 31) return 0;
  const time_t seconds = mktime(&at);
  return seconds == static_cast<time_t>(-1) ? 0 : static_cast<int32_t>(seconds);
}

}  // namespace kline_readouts

using namespace kline_readouts;

// ---- the figure

int CDrawTechKLine::CountBarsBetween(uint32_t start, uint32_t end) const {
  // A date without a bar of its own falls back to the nearest bar FindBarByDate reports. Both ends
  // count, so bars 4 to 9 make 6, and an end that lies before the start gives 0.
  if (!bars_ || dataCount_ < 1) return 0;
  int nearest = -1;
  int last = FindBarByDate(end, nearest);
  if (last < 0) last = nearest;
  if (last < 0) return 0;
  int first = FindBarByDate(start, nearest);
  if (first < 0) first = nearest;
  if (first < 0) return 0;
  return std::max(0, last - first + 1);
}

int CDrawTechKLine::GetRangePercents(double& high, double& low) const {
  high = low = 0;
  if (!bars_) return 0;
  // Only bars from the first shown up to, but not including, DrawEnd() take part. Bars with date 0
  // and missing prices are passed over, so a sentinel can't become the high or the low.
  int32_t h = NoLowValue, l = NoValue;
  for (int i = std::max(0, firstShown_); i < DrawEnd(); ++i) {
    if (bars_[i].date == 0) continue;
    if (bars_[i].high != NoValue && bars_[i].high != NoLowValue) h = std::max(h, bars_[i].high);
    if (bars_[i].low != NoValue && bars_[i].low != NoLowValue) l = std::min(l, bars_[i].low);
  }
  const double reference = GetReferencePrice();
  // The division below needs a usable reference price. On this exit both outputs keep the 0 they
  // were given at the start.
  if (reference == NoValue || fabs(reference) <= 0.001 || h == NoLowValue || l == NoValue) return 0;
  // With a reference of 1000, a high of 1100 gives 10 and a low of 950 gives -5.
  high = (h - reference) * 100.0 / reference;
  low = (l - reference) * 100.0 / reference;
  return 1;
}

int CDrawTechKLine::FindRangeByDates(uint32_t startDate, uint32_t endDate, int& first, int& last) const {
  if (!bars_ || dataCount_ < 1 || endDate < startDate) return 0;
  const int end = DrawEnd();
  int nearest = -1;
  last = FindBarByDate(endDate, nearest);
  // Without an exact or a nearest bar the range opens to the last drawn bar, and the start below
  // likewise to bar 0. Both indexes returned are inclusive.
  if (last < 0) last = nearest >= 0 ? nearest : end - 1;
  first = FindBarByDate(startDate, nearest);
  if (first < 0) first = nearest >= 0 ? nearest : 0;
  if (first >= end || last < first) return 0;
  return 1;
}

int CDrawTechKLine::OnCommand(UINT command, CQVView* view) {
  auto* indicator = dynamic_cast<CTechAnalysisObj*>(indicator_);
  if (!indicator) return 0;
  // Handled ahead of the general indicator commands because the copy needs this figure, which
  // indicator->OnCommand isn't given.
  if (command == CopyRangeItem) return indicator->CopyRangeToClipboard(this);
  if (CTechAnalysisObj::IsIndicatorCommand(command)) return indicator->OnCommand(command, view);
  return 0;
}

// ---- the pane

void CCutTechAnalysis::ShowMarkHint(const CDrawTechKLine* figure, int x, int y) {
  DataTipInfo tip;
  const int bar = figure ? figure->IndexOfPoint(x, y, false) : -1;
  if (!GetMarkHint(tip, figure, bar, x, y)) {
    // Forgetting the text when the mouse leaves a mark lets the same hint appear again on its
    // return.
    shownHint_.Empty();
    return;
  }
  // a hint is shown once while the mouse stays over its mark
  if (tip.text == shownHint_ || !ownView_) return;
  shownHint_ = tip.text;
  // tip is a local, so the pointer handed over is good only until this method ends.
  ownView_->OnObjectCommand(MarkTipCommand, &tip);
}

int CCutTechAnalysis::OnMarkDoubleClick(const CDrawTechKLine* figure, int x, int y, CQVView* view) {
  DataTipInfo tip;
  const int bar = figure ? figure->IndexOfPoint(x, y, false) : -1;
  // The title tells the kinds of mark apart: GetMarkHint sets this one just for ex-rights events,
  // so a double click on another mark does nothing. The two strings must stay identical.
  if (!view || !GetMarkHint(tip, figure, bar, x, y) || tip.title != "除权日提示") return 0;
  view->OnObjectCommand(ExRightsDataCommand, nullptr);
  return 1;
}

CString CCutTechAnalysis::ExRightsHintText(const ChuQuanData& event) {
  CString text;
  // Share counts and the dividend are held per share and shown per ten: a bonus of 0.3 reads 送3股
  // and a dividend of 0.25 reads 红利2.5元. The rights price is shown unscaled. The dividend part
  // ends without a comma, so the trim below matters when it is absent.
  text.Format("%04d年%02d月%02d日除权(每十股:", event.date / 10000, event.date % 10000 / 100, event.date % 100);
  if (event.bonus != 0) text += "送" + Trimmed(event.bonus * 10.0) + "股,";
  if (event.rights != 0) text += "配" + Trimmed(event.rights * 10.0) + "股,";
  if (event.rightsPrice != 0) text += "配股价" + Trimmed(event.rightsPrice) + ",";
  if (event.dividend != 0) text += "红利" + Trimmed(event.dividend * 10.0) + "元";
  text.TrimRight(',');
  text += ")";
  return text;
}

int CCutTechAnalysis::GetMarkHint(DataTipInfo& tip, const CDrawTechKLine* figure, int bar, int x, int y) const {
  if (!figure || figure != FindFigure(KLineFigureId::KLine)) return 0;
  const KLineBar* bars = figure->Bars();
  const int count = figure->DataCount();
  tip.title.Empty();
  tip.text.Empty();
  if (!bars || bar < 0 || bar >= count) return 0;
  const RECT plot = figure->PlotRect();
  const double at = figure->XOfBar(bar);
  // XOfBar below 0 means the bar has no place to point at. Otherwise the mouse must be within 8
  // pixels of it on either side.
  if (at < 0 || x < at - MarkReach || x > at + MarkReach) return 0;
  auto entry = [&](int index) -> MarkNode* {
    // mark is a position in marks_ counted from 1, with 0 for none: mark 1 reads element 0. The
    // upper check keeps an outdated number from reading past the array.
    const uint32_t mark = bars[index].mark;
    return mark > 0 && mark <= static_cast<uint32_t>(marks_.GetSize())
               ? static_cast<MarkNode*>(marks_.GetAt(static_cast<INT_PTR>(mark) - 1))
               : nullptr;
  };
  // the bar itself, else the first of the window around it with the flags
  auto find = [&](uint16_t flags) {
    // The bar under the mouse wins over its neighbours. Failing that, the earliest match is taken:
    // for bar 10 the search runs from 7 to 12. A bar needs both a mark entry and one of the flags.
    if (entry(bar) && (bars[bar].flags & flags)) return bar;
    for (int i = std::max(bar - MarkWindow, 0); i < std::min(bar + MarkWindow, count); ++i)
      if (entry(i) && (bars[i].flags & flags)) return i;
    return -1;
  };
  if (y >= plot.bottom - MarkBand && y <= plot.bottom) {
    // The band at the bottom of the plot serves two kinds of mark. A bar that carries both flags
    // shows its special date, because that flag is tested first.
    const int marked = find(SpecialDateMark | ExRightsMarkFlag);
    if (marked < 0) return 0;
    MarkNode* head = entry(marked);
    if (bars[marked].flags & SpecialDateMark) {
      MarkNode* slot = head->GetSlot(MarkDateNode);
      if (!slot || !slot->value) return 0;
      const int date = slot->value;
      // the date the data source marked (the program keeps no name of the
      // selection that marked it)
      tip.text.Format("%04d年%02d月%02d日", date / 10000, date % 10000 / 100, date % 100);
      tip.title = "选股提示";
      return 1;
    }
    MarkNode* slot = head->GetSlot(MarkEventNode);
    // This slot holds an object's id, not a pointer, so the event is looked up anew each time and
    // may come back null.
    const auto* event = slot ? platform::ResolveAs<ChuQuanData>(static_cast<uint32_t>(slot->value)) : nullptr;
    if (!event) return 0;
    tip.text = ExRightsHintText(*event);
    tip.title = "除权日提示";
    return 1;
  }
  if (y < plot.top || y > plot.top + InfoBand) return 0;
  const int marked = find(InfoItemsMark);
  if (marked < 0) return 0;
  int number = 0;
  for (const InfoItem& item : infoItems_) {
    // Items belong to the bar by date. Each match gets the next number and its own line; the title
    // stays empty for this kind of hint.
    if (item.date != bars[marked].date) continue;
    CString title = item.title;
    title.Trim();
    CString line;
    line.Format("%i、%s", ++number, static_cast<const char*>(title));
    if (!tip.text.IsEmpty()) tip.text += "\r\n";
    tip.text += line;
  }
  return number > 0 ? 1 : 0;
}

int CCutTechAnalysis::FillRangeStatistics(TrendRangeStats& stats) const {
  const CDrawTechKLine* figure = FindFigure(KLineFigureId::KLine);
  const KLineBar* bars = figure ? figure->Bars() : nullptr;
  if (!bars || figure->DataCount() < 1) return 0;
  int first = 0, last = 0;
  // Two dates of -1 ask for the selection or the page. If just one is negative it is clamped to 0
  // before the search by date.
  if (stats.startDate == -1 && stats.endDate == -1) {
    // the range the last right drag selected, else the bars on the page
    int count = 0;
    if (CTechAnalysisObj::RangeOfSelection(figure, first, count)) {
      // last is inclusive: a selection from bar 10 with a count of 5 ends at 14.
      last = first + count - 1;
    } else {
      first = std::max(0, figure->FirstShown());
      last = figure->DrawEnd() - 1;
    }
  } else if (!figure->FindRangeByDates(static_cast<uint32_t>(std::max(stats.startDate, 0)),
                                       static_cast<uint32_t>(std::max(stats.endDate, 0)), first, last)) {
    return 0;
  }
  if (last - first + 1 < 1) return 0;
  // stats is both input and output, so the dates asked for are saved before the reset wipes them.
  // Every exit with 0 comes earlier and leaves the caller's stats untouched.
  const int32_t startDate = stats.startDate, endDate = stats.endDate;
  stats = TrendRangeStats();
  stats.count = last - first + 1;
  if (stock_) stats.code = stock_->codeInfo;
  // A date below 19900101, -1 included, is replaced by that of the bar at this end of the range.
  stats.startDate = startDate < 19900101 ? static_cast<int32_t>(bars[first].date) : startDate;
  stats.endDate = endDate < 19900101 ? static_cast<int32_t>(bars[last].date) : endDate;
  // The first bar held has no previous close, so its own open stands in.
  stats.priceBefore = first > 0 ? bars[first - 1].close : bars[first].open;
  stats.firstPrice = bars[first].open;
  stats.firstTime = DateTime(bars[first].date);
  int32_t high = NoLowValue, low = NoValue;
  bool sums = false;
  for (int i = first; i <= last; ++i) {
    const KLineBar& bar = bars[i];
    if (bar.date == 0) continue;
    if (bar.high != NoValue && bar.high != NoLowValue && bar.high > high) {
      high = bar.high;
      stats.highPrice = high;
      stats.highTime = DateTime(bar.date);
    }
    if (bar.low != NoValue && bar.low != NoLowValue && bar.low < low) {
      low = bar.low;
      stats.lowPrice = low;
      stats.lowTime = DateTime(bar.date);
    }
    // A bar without a close may still have set the high or low above, but adds nothing to the
    // sums.
    if (bar.close == NoValue) continue;
    stats.amount += bar.amount;
    stats.volume += bar.volume;
    stats.averageSum += bar.close;
    sums = true;
  }
  // Marks the sums as missing, which a plain 0 could not be told from.
  if (!sums) stats.amount = stats.volume = stats.averageSum = NoLowValue;
  stats.lastPrice = bars[last].close;
  stats.lastTime = DateTime(bars[last].date);
  return 1;
}

int CCutTechAnalysis::UpdateDataWindow(int index) {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  if (!kline || !ownView_ || period_ != 6 || !kline->Bars() || kline->DataCount() < 1) return 0;
  CDrawTechKLine* window = kline->MoveCostSide();
  if (!window) return 0;
  double hi = 0, lo = 0;
  if (GetPublicData()->chartFlags & KLineCross::DataWindowWholeRange) {
    // The seeds are crossed on purpose: if no dated bar replaces them, hi stays below lo and the
    // method gives up.
    hi = -1e300, lo = 1e300;
    for (int i = 0; i < kline->DataCount(); ++i) {
      if (kline->Bars()[i].date == 0) continue;
      hi = std::max<double>(hi, kline->Bars()[i].high);
      lo = std::min<double>(lo, kline->Bars()[i].low);
    }
    if (hi < lo) return 0;
  } else if (!kline->DrawnRange(hi, lo)) {
    return 0;
  }
  // A negative index means the pane's own cursor; one past the data is pulled back to the last
  // bar.
  if (index < 0) index = cursor_;
  if (index >= kline->DataCount()) index = kline->DataCount() - 1;
  window->ShareScaleWith(*kline, hi, lo);
  window->SetCursorIndex(index);
  CQVView* there = window->GetView();
  (there ? there : ownView_)->RedrawObject(window);
  return 1;
}

int CCutTechAnalysis::ReadOverlayHistory(size_t item) {
  std::vector<KLineItem>& items = road_.Items();
  // Item 0 is the main instrument, so only the overlays behind it are read here.
  if (item == 0 || item >= items.size() || !GetBaseMainFrame(ownView_)) return 0;
  CQVDisk* disk = GetDiskInstance();
  KLinePeriodInfo info;
  if (!disk || !GetKLinePeriodInfo(period_, info, multi_)) return 0;
  // the store's base records of the period for a caller holding none
  KLineRequestParams params = road_.Params();
  // Works on a copy of the road's parameters: the request starts at the newest record, and the
  // road's place in the history doesn't move.
  params.multiplier = 1;
  params.storedCount = 0;
  params.start = 0;
  params.baseType = info.baseType;
  params.code = items[item].code;
  std::vector<store::StockDay> records;
  if (!disk->ReadHistoryData(&params, store::HistoryMode::FirstRequest, records) || records.empty()) return 0;
  std::vector<KLineBar> bars(records.size(), KLineBar{});
  for (size_t at = 0; at < records.size(); ++at) {
    // Copies the leading bytes straight across, so StockDay and KLineBar must agree in layout over
    // KLineAnswerRecordSize. Fields beyond it keep the zeros from KLineBar{}.
    memcpy(&bars[at], &records[at], KLineAnswerRecordSize);
    bars[at].flags = BarFromStore;
  }
  // Swapped in only after the read succeeded, so a failure leaves the overlay's earlier bars in
  // place.
  items[item].received.swap(bars);
  PrepareOverlayData(item);
  return 1;
}
