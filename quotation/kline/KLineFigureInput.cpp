// What the panes hand a K-line figure: the cursor bar (scrolled onto the
// page), a new indicator, a formula dropped on it, an intraday pane's bars,
// the title text of price bars, the properties of its study or indicator and
// the formulas compiled again.
#include <afxwin.h>
#include <math.h>
#include <strings.h>

#include <algorithm>
#include <string>

#include "quotation/chart/LineStudy.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace {

// The K-line pane that holds the figure, or null.
CCutTechAnalysis* HoldingPane(CDrawTechKLine* figure) {
  auto* pane = dynamic_cast<CCutTechAnalysis*>(figure->GetParentCut());
  return pane && pane->HoldsFigure(figure) ? pane : nullptr;
}

bool IsCompileMessage(UINT message) {
  // "Compile Data" is registered just before "Compile Update Data"
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);
  return message == update || message + 1 == update;
}

}  // namespace

void CDrawTechKLine::CalculateIndicator(int* changed) {
  if (!indicator_) return;
  if (CCutTechAnalysis* pane = HoldingPane(this)) {
    pane->CalculateFigure(this, changed);
    return;
  }
  if (auto* formula = dynamic_cast<CTechAnalysisFormula*>(indicator_)) {
    formula->Calculate(bars_, dataCount_, 1000, 1000, changed);
  } else if (auto* object = dynamic_cast<CTechAnalysisObj*>(indicator_)) {
    // lines handed over with the object keep their values for the same count
    if (object->DataCount() != dataCount_) object->SetDataCount(dataCount_);
  }
}

void CDrawTechKLine::TakeIndicatorRange() {
  if (!indicator_ || mode_ == KLineMode::TimeAxis) return;
  if (!window_.flag) {
    PageRange();
    return;
  }
  // the pan's vertical window spans every bar
  indicator_->CalcMaxMin(0, dataCount_);
  max = indicator_->GetMax();
  min = indicator_->GetMin();
  const double r = trunc(max - min);
  valueStep = divCount > 0 ? r / divCount / 2 : 0;
  max = min + r;
}

void CDrawTechKLine::SetCursorIndex(int index, CQVView* view, CDC* dc) {
  // a cursor past the bars names the newest one
  if (index >= dataCount_) index = dataCount_ - 1;
  cursor_ = index;
  if (index >= 0 && shownCount_ > 0) {
    if (index >= firstShown_ + shownCount_) ScrollTo(view, index - shownCount_ + 1);
    else if (index < firstShown_) ScrollTo(view, index);
  }
  if (dc && rect_.bottom > rect_.top)
    if (CCutTechAnalysis* pane = HoldingPane(this)) DrawTitle(dc, pane->TitleItemsOf(this));
  RecalculateAtCursor(view);
}

int CDrawTechKLine::RecalculateAtCursor(CQVView* view) {
  if (!indicator_ || mode_ != KLineMode::KLine) return 1;
  int changed = 1;
  CalculateIndicator(&changed);
  if (changed != -1) return changed;
  TakeIndicatorRange();
  if (view) view->RedrawObject(this);
  return -1;
}

int CDrawTechKLine::SetTechObj(KLineIndicator* indicator, CQVView* view) {
  if (!indicator) return 0;
  SetIndicator(indicator);
  if (auto* object = dynamic_cast<CTechAnalysisObj*>(indicator)) {
    object->SetFigure(this);
    SetTitle(object->GetName().c_str());
    if (CCutTechAnalysis* pane = HoldingPane(this)) pane->RenameFigure(this, object->GetName());
  }
  SetDataCount(dataCount_);
  CalculateIndicator();
  TakeIndicatorRange();
  if (view) view->RedrawObject(this);
  return 1;
}

int CDrawTechKLine::SetIndicatorByName(const char* name, const CExpression* formula) {
  std::string formulaName;
  int formulaKind = 1;
  if (formula && !formulabridge::DescribeFormula(formula, formulaName, formulaKind)) return indicator_ ? 1 : 0;
  CQVView* view = GetView();
  // the figure's own formula dropped again switches its indicator off
  if (indicator_ && formula) {
    const CExpression* own = indicator_->GetExpression();
    auto* bound = dynamic_cast<CTechAnalysisFormula*>(indicator_);
    if (own == formula ||
        (bound && bound->GetKind() == formulaKind && strcasecmp(bound->GetName().c_str(), formulaName.c_str()) == 0)) {
      SetIndicator(nullptr);
      max = min = 0;
      if (view) view->RedrawObject(this);
      return 0;
    }
  }
  KLineIndicator* made = nullptr;
  if (formula) {
    auto* object = new CTechAnalysisFormula("");
    if (!object->SetExpression(formulaName.c_str(), formulaKind)) {
      delete object;
      return indicator_ ? 1 : 0;
    }
    made = object;
  } else if (name && *name) {
    // a bar style's name gives price bars, any other a technical formula
    if (CTechAnalysisObj* bars = CreateTechAnalysisObj(name, true)) {
      made = bars;
    } else {
      auto* object = new CTechAnalysisFormula("");
      object->SetExpression(name, 1);
      made = object;
    }
  }
  // nothing to bind: the figure keeps what it has
  if (!made) return indicator_ ? 1 : 0;
  return SetTechObj(made, view);
}

int CDrawTechKLine::SetTrendData(const DataRecord& record, CQVView* view, int type) {
  if (!indicator_ || record.count <= 0 || !record.records) return 0;
  bars_ = record.records;
  hasItem_ = true;
  const bool update = record.kind == RealTimeKind;
  if (record.count != dataCount_ || type == 2) SetDataCount(record.count);
  CalculateIndicator();
  if (update) PageRange();
  if (view) view->RedrawObject(this);
  return 1;
}

void CDrawTechKLine::SetText(const char* text) {
  if (!indicator_) {
    SetTitle(text);
    return;
  }
  auto* bars = dynamic_cast<CTechAnalysisKLine*>(indicator_);
  if (!bars) return;
  bars->referenceFlags = 0x500;
  bars->titleText = text ? text : "";
  if (bars->titleText.IsEmpty())
    if (CCutTechAnalysis* pane = HoldingPane(this)) bars->titleText = pane->GetItemStockName(pane->ItemOf(this));
}

void CDrawTechKLine::ShowProperties(int hit, CQVView* view) {
  if (hit == LineStudyHit && activeLine) {
    redrawRect_ = rect_;
    CQVMinuteFigure::ShowProperties(hit, view);
    return;
  }
  auto* object = dynamic_cast<CTechAnalysisObj*>(indicator_);
  // price bars have no parameters
  if (!object || object->IsKLine() || !object->AdjustParams()) return;
  // the parameters changed: the formula is read anew
  indicator_->OnSettingsChange(0, 0, nullptr);
  CalculateIndicator();
  TakeIndicatorRange();
  if (!view) view = GetView();
  if (view) view->RedrawObject(this);
}

int CDrawTechKLine::OnCompileNotify(int remeasure, UINT message, const CExpression* formula) {
  CQVView* view = GetView();
  const bool compiled = IsCompileMessage(message);
  if (!compiled && remeasure && view) {
    if (CGraphics* plot = GetPlot()) MeasureMargins(plot);
    Recalc();
  }
  if (!indicator_) return 0;
  auto* bound = dynamic_cast<CTechAnalysisFormula*>(indicator_);
  if (!bound || !bound->GetName().size() || !bars_ || dataCount_ <= 0) return 0;
  if (compiled) {
    // the formula's text may have changed: it is read anew
    bound->OnSettingsChange(0, 0, nullptr);
  } else {
    std::string name = bound->GetName();
    int kind = bound->GetKind();
    if (formula && !formulabridge::DescribeFormula(formula, name, kind)) return 0;
    if (!bound->SetExpression(name.c_str(), kind)) return 0;
  }
  SetDataCount(dataCount_);
  CalculateIndicator();
  TakeIndicatorRange();
  if (view) view->RedrawObject(this);
  return 1;
}
