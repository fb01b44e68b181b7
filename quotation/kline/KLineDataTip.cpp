// The data tip of the K-line figures: the bar under the mouse read out by
// the first figure of its region whose indicator passes the point (the
// price bars, a line of an indicator, a trading system's signal, the notes
// of a selection or of coloured bars), and the pane's hover that shows it.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace kline_datatip {

constexpr int32_t NoValue = 2147483647;
constexpr uint32_t KeepSelection = 0x4000;  // the hit test leaves the selection as it is
constexpr uint32_t SideBySideLines = 0x10000000;
constexpr uint32_t DrawnLine = 0x200000;
constexpr UINT ShowTipCommand = 30021;

// The spot contracts of the gold bourse whose amount field is an amount
// (the others' holds the open interest).
bool AmountIsTurnover(const CodeInfo& code) {
  return GetMarketBourse(code.type) == Bourse::InternationalGold || IsListedSpotCode(code);
}

// "%%s:%%-10.%dlf " and the like with the decimals: a format for a name
// and a left-aligned value.
CString ValueFormat(const char* pattern, int decimals) {
  CString format;
  format.Format(pattern, std::max(decimals, 0));
  return format;
}

// A line's value at a bar in the formula's numbers; false for none.
bool LineValue(const IndicatorLine& line, int index, double& value) {
  if (index < 0 || index >= static_cast<int>(line.values.size())) return false;
  const int32_t raw = line.values[static_cast<size_t>(index)];
  if (raw == NoValue) return false;
  value = raw / (line.unit != 0 ? line.unit : 1.0);
  return true;
}

// "NAME:VALUE " for a line (a name and the value in `format`), the
// missing-value text for a bar without value; `end` after it.
CString LineText(const CString& format, const IndicatorLine& line, int index, const char* end) {
  CString text;
  double value = 0;
  if (LineValue(line, index, value)) text.Format(format, line.name.c_str(), value);
  else text.Format("%s:%s ", line.name.c_str(), GetEmptyValueText().GetString());
  return text + end;
}

}  // namespace kline_datatip

int CDrawTechKLine::GetDataTip(DataTipInfo& tip, int index, POINT point) {
  if (index < 0) return 0;
  tip.title.Empty();
  tip.text.Empty();
  tip.extra1.Empty();
  // a time-axis figure's tip is its plot's (none here)
  if (mode_ == KLineMode::TimeAxis) return 0;
  const auto* pane = dynamic_cast<const CCutTechAnalysis*>(GetParentCut());
  const std::vector<CDrawTechKLine*> figures = pane ? pane->RegionFiguresOf(this) : std::vector<CDrawTechKLine*>();
  if (figures.empty()) return 0;
  const CDrawTechKLine* last = nullptr;
  bool covers = false;
  for (CDrawTechKLine* figure : figures) {
    last = figure;
    covers = figure->bars_ && figure->dataCount_ > index;
    auto* indicator = dynamic_cast<CTechAnalysisObj*>(figure->indicator_);
    if (!covers || !indicator) continue;
    const int first = figure->firstShown_;
    const int count = std::min(figure->dataCount_ - first, figure->shownCount_);
    int line = -1;
    if (indicator->HitTest(*figure, point.x, point.y, first, count, kline_datatip::KeepSelection, &line) < 0) continue;
    figure->FillDataTip(tip, index, line);
    break;
  }
  if (last && covers) tip.extra1.Format("%u", last->bars_[index].date);
  return 1;
}

bool CDrawTechKLine::FillDataTip(DataTipInfo& tip, int index, int line) const {
  auto* indicator = dynamic_cast<CTechAnalysisObj*>(indicator_);
  if (!indicator || !bars_ || index < 0 || index >= dataCount_) return false;
  const CString name = indicator->GetName().c_str();
  const int places = decimals;
  if (indicator->IsKLine()) {
    // a single-figure pane's bars give no tip
    if (IsWideTable()) return false;
    const auto* pane = dynamic_cast<const CCutTechAnalysis*>(GetParentCut());
    const CodeInfo code = pane ? pane->CodeOf(this) : CodeInfo{};
    const KLineBar& bar = bars_[index];
    const double unit = priceUnit != 0 ? priceUnit : 1;
    const CString value = kline_datatip::ValueFormat("%%s%%-10.%dlf  \r\n", places);
    CString text, part;
    text.Format("日   期:  %08i \r\n", static_cast<int>(bar.date % 100000000u));
    part.Format(value, "开   盘: ", bar.open / unit);
    text += part;
    part.Format(value, "最   高: ", bar.high / unit);
    text += part;
    part.Format(value, "最   低: ", bar.low / unit);
    text += part;
    part.Format(value, "收   盘: ", bar.close / unit);
    text += part;
    if (GetMarketBourse(code.type) == Bourse::ShanghaiGold) {
      // the volume in lots of the contract's weight, shown in kilograms
      const double grams = static_cast<double>(bar.volume) * GetGoldLotUnit(&code);
      part.Format("%s%d  \r\n", "成交量(公斤): ", static_cast<int>(grams / 1000));
      text += part;
      if (kline_datatip::AmountIsTurnover(code))
        part.Format(value, "成交额(万): ", static_cast<double>(bar.amount / 10));
      else part.Format("%s%d  \r\n", "持仓量: ", bar.amount);
      text += part;
    } else {
      part.Format("%s%u  \r\n", "成交量: ", bar.volume);
      text += part;
      part.Format(value, "成交额(万): ", static_cast<double>(bar.amount / 10));
      text += part;
    }
    char change[64];
    const int32_t previous = index > 0 ? bars_[index - 1].close : 0;
    if (previous != 0)
      FormatDoubleValue((static_cast<double>(bar.close) - previous) * 100.0, 0, previous, 2, change,
                        FormatFlag::Percent);
    else FormatLongValue(0, 0, 100, 2, change, FormatFlag::Percent);
    part.Format("%s%s  \r\n", "涨跌幅: ", change);
    text += part;
    const double shares = pane ? pane->TradableShares(code) : 0;
    CString turnover;
    if (shares != 0) turnover.Format("%.3f%%", bar.volume / shares * 100.0);
    part.Format("%s%s  \r\n", "换手率: ", turnover.GetString());
    text += part;
    tip.title.Format("%s", name.GetString());
    tip.text = text.Left(text.GetLength() - 2);
    return true;
  }
  const CExpression* formula = indicator->GetExpression();
  const int kind = indicator->GetKind() & 0xFF;
  std::vector<IndicatorLine>& lines = indicator->Lines();
  if (formula && formula->IsStyle(kline_datatip::SideBySideLines)) {
    // lines side by side within a bar: every drawn line
    tip.title.Format("%s 指标", name.GetString());
    tip.text.Format("日   期:  %i \r\n", static_cast<int>(bars_[index].date));
    const CString format = kline_datatip::ValueFormat("%%s:%%-10.%dlf ", places);
    for (const IndicatorLine& entry : lines)
      if (!entry.values.empty() && (entry.style & kline_datatip::DrawnLine))
        tip.text += kline_datatip::LineText(format, entry, index, "\r\n");
    return true;
  }
  if (kind & 4) {
    // a trading system: the signal of the last line with a value at the bar
    bool signal = false;
    for (const IndicatorLine& entry : lines) {
      double at = 0;
      if (entry.values.empty() || !(entry.style & kline_datatip::DrawnLine) ||
          !kline_datatip::LineValue(entry, index, at))
        continue;
      tip.text = CString(entry.name.c_str()).CompareNoCase("EXITLONG") == 0 ? "多头/空头卖出" : "多头/空头买入";
      tip.title = name + "交易系统";
      signal = true;
    }
    return signal;
  }
  if (kind & (2 | 8)) {
    if (!formula) return false;
    tip.text = formula->GetNotes();
    tip.title = formula->GetName() + ((kind & 2) ? "条件选股" : "五彩K线");
    return true;
  }
  // an ordinary indicator: the line under the mouse alone
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  tip.title.Format("%s 指标", name.GetString());
  tip.text = kline_datatip::LineText(kline_datatip::ValueFormat("%%s:%%-10.%dlf ", places),
                                     lines[static_cast<size_t>(line)], index, "");
  return true;
}

// ---- the pane

std::vector<CDrawTechKLine*> CCutTechAnalysis::RegionFiguresOf(const CDrawTechKLine* figure) const {
  std::vector<CDrawTechKLine*> shown;
  const int region = RegionOf(figure);
  if (region < 0) return shown;
  for (CDrawTechKLine* member : regions_[static_cast<size_t>(region)].figures)
    if (member->IsVisible()) shown.push_back(member);
  return shown;
}

CodeInfo CCutTechAnalysis::CodeOf(const CDrawTechKLine* figure) const {
  const size_t item = ItemOf(figure);
  if (item < road_.Items().size()) return road_.Items()[item].code;
  return stock_ ? stock_->codeInfo : CodeInfo{};
}

double CCutTechAnalysis::TradableShares(const CodeInfo& code) const {
  const HisFinanceData* finance = FindHisFinanceData(&code);
  if (!finance) return 0;
  const double shares = finance->GetTradableShares(&code);
  // the finance table's and the bars' markers of a missing value
  if (shares == static_cast<double>(InvalidQuoteValue) || shares == kline_datatip::NoValue || shares <= 0) return 0;
  return shares;
}

void CCutTechAnalysis::ShowHoverTip(CDrawTechKLine* figure, int x, int y) {
  if (!figure) return;
  DataTipInfo tip;
  const int bar = figure->IndexOfPoint(x, y, false);
  const bool hint = figure == FindFigure(KLineFigureId::KLine) && GetMarkHint(tip, figure, bar, x, y);
  if (!hint) {
    tip = DataTipInfo();
    if (bar >= 0 && figure->GetDataTip(tip, bar, POINT{x, y})) tip.extra1 = FormatTimeText(tip.extra1);
  }
  if (tip.text.IsEmpty()) {
    shownHint_.Empty();
    return;
  }
  // a tip is shown once while the mouse stays over what gave it
  if (tip.text == shownHint_ || !ownView_) return;
  shownHint_ = tip.text;
  ownView_->OnObjectCommand(kline_datatip::ShowTipCommand, &tip);
}
