// What the price bars show of the indications of their pane: the trading
// systems' buy and sell marks, the coloured bars and the selections' icons.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace {
// The kinds whose values mark single bars. The values are the low byte of an indicator's
// GetKind(), which callers mask with 0xFF before asking.
bool IsIndicationKind(int kind) { return kind == 2 || kind == 4 || kind == 8; }
}  // namespace

// Answers an empty result unless this figure is the pane's main K-line and has a first shown bar.
// Otherwise it holds one entry per figure of the pane, in the pane's order.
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
    // A figure without an indicator, or one that is itself a K-line, still gets an entry, with
    // kind 0 and no lines.
    object.declines = !indicator || indicator->IsKLine();
    object.kind = indicator && !object.declines ? static_cast<uint32_t>(indicator->GetKind() & 0xFF) : 0;
    if (IsIndicationKind(static_cast<int>(object.kind))) {
      const std::vector<IndicatorLine>& lines = indicator->Lines();
      for (size_t k = 0; k < lines.size(); ++k) {
        const IndicatorLine& line = lines[k];
        // The length test also keeps begin() + firstShown_ below within the values.
        if (!(line.style & 0x200000) || static_cast<int>(line.values.size()) <= firstShown_) continue;
        // Index 0 becomes the first shown bar: with firstShown_ 100 and 250 values, 150 are kept.
        std::vector<double> values(line.values.begin() + firstShown_, line.values.end());
        // NoSeriesValue stays undivided, or the gap could no longer be told from a value.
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
        // The pointer is taken after the move into signals.values, which owns the numbers; the
        // local vector is empty by then.
        signal.values = signals.values.back().data();
        object.lines.push_back(signal);
      }
    }
    // Both lists grow once per figure, so objects[f] and names[f] belong together, as
    // TraceBarSignals expects.
    signals.objects.push_back(std::move(object));
    signals.names.push_back(pane->FigureName(figure));
  }
  // Pointers are taken only now that objects has stopped growing, since growth could move its
  // elements.
  for (const BarIndicator& object : signals.objects) signals.figures.push_back(&object);
  return signals;
}

// Prints only when QUOTATION_TRACE is set, and skips hidden and declining figures.
void CDrawTechKLine::TraceBarSignals(const BarSignals& signals, int count) const {
  if (!getenv("QUOTATION_TRACE") || signals.Empty()) return;
  // what the page's bars carry, told once for every change of it
  std::string text;
  for (size_t f = 0; f < signals.objects.size(); ++f) {
    const BarIndicator& object = signals.objects[f];
    if ((object.state & 0x1) || object.declines || !IsIndicationKind(static_cast<int>(object.kind))) continue;
    int buys = 0, sells = 0, marked = 0;
    for (int i = 0; i < count; ++i) {
      bool any = false;
      for (const BarSignalLine& line : object.lines) {
        if (i >= line.count || line.values[i] == 0 || line.values[i] == static_cast<double>(NoSeriesValue)) continue;
        any = true;
        // Marks count per line, while `marked` counts a bar once: two lines on one bar give two
        // marks but one marked bar.
        if (object.kind == 4) ++(line.name.CompareNoCase("EXITLONG") == 0 ? sells : buys);
      }
      marked += any;
    }
    char part[160];
    if (object.kind == 4)
      snprintf(part, sizeof part, "%s's %d buy and %d sell marks", signals.names[f].c_str(), buys, sells);
    else
      snprintf(part, sizeof part, "%s's %d %s", signals.names[f].c_str(), marked,
               object.kind == 8 ? "coloured bars" : "selection icons");
    text += (text.empty() ? "" : ", ") + std::string(part);
  }
  // Static, so a text equal to the last one printed is not repeated on the next call.
  static std::string told;
  if (text.empty() || text == told) return;
  told = text;
  auto* pane = dynamic_cast<CCutTechAnalysis*>(const_cast<CDrawTechKLine*>(this)->GetParentCut());
  StockUserInfo* stock = pane ? pane->GetStock() : nullptr;
  printf("Quotation: the K-line price bars of %s show %s\n", stock ? stock->GetCode().GetString() : "none",
         text.c_str());
  fflush(stdout);
}
