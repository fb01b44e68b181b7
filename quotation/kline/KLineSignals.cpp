// What the price bars show of the indications of their pane: the trading
// systems' buy and sell marks, the coloured bars and the selections' icons.
#include <algorithm>

#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace {
bool IsIndicationKind(int kind) { return kind == 2 || kind == 4 || kind == 8; }
}  // namespace

CDrawTechKLine::BarSignals CDrawTechKLine::GatherBarSignals() const {
  BarSignals signals;
  auto* pane = dynamic_cast<CCutTechAnalysis*>(const_cast<CDrawTechKLine*>(this)->GetParentCut());
  if (!pane || !IsMainKLine() || pane->GetMainFigure() != this || firstShown_ < 0) return signals;
  const std::vector<CDrawTechKLine*>& figures = pane->Figures();
  bool any = false;
  for (CDrawTechKLine* figure : figures) {
    const CTechAnalysisObj* indicator = pane->IndicatorOf(figure);
    any = any || (indicator && !indicator->IsKLine() && IsIndicationKind(indicator->GetKind() & 0xFF));
  }
  if (!any) return signals;
  signals.objects.reserve(figures.size());
  for (CDrawTechKLine* figure : figures) {
    CTechAnalysisObj* indicator = pane->IndicatorOf(figure);
    BarIndicator object;
    object.state = figure->IsVisible() ? 0 : 0x1;
    object.declines = !indicator || indicator->IsKLine();
    object.kind = indicator && !object.declines ? static_cast<uint32_t>(indicator->GetKind() & 0xFF) : 0;
    if (IsIndicationKind(static_cast<int>(object.kind))) {
      const std::vector<IndicatorLine>& lines = indicator->Lines();
      for (size_t k = 0; k < lines.size(); ++k) {
        const IndicatorLine& line = lines[k];
        if (!(line.style & 0x200000) || static_cast<int>(line.values.size()) <= firstShown_) continue;
        std::vector<double> values(line.values.begin() + firstShown_, line.values.end());
        for (double& value : values)
          if (value != static_cast<double>(NoSeriesValue)) value /= line.unit != 0 ? line.unit : 1;
        BarSignalLine signal;
        signal.name = line.name.c_str();
        signal.style = line.style;
        signal.colour = line.colour != CLR_INVALID ? line.colour : CTechAnalysisObj::LineColour(static_cast<int>(k));
        signal.penStyle = PS_SOLID;
        signal.penWidth = 1 + line.widthIndex;
        signal.count = static_cast<int>(values.size());
        signals.values.push_back(std::move(values));
        signal.values = signals.values.back().data();
        object.lines.push_back(signal);
      }
    }
    signals.objects.push_back(std::move(object));
    signals.names.push_back(pane->FigureName(figure));
  }
  for (const BarIndicator& object : signals.objects) signals.figures.push_back(&object);
  return signals;
}
