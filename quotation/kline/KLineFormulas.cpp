/*
 * Turns the formula engine's results into lines for the K-line and trend figures. The K-line
 * object keeps its binding between calculations and checks it again at the start of each one, then
 * scales the engine's doubles to integers; the trend object binds anew for every calculation and
 * keeps the doubles. For kind 1 both pass the program's own text along as a fallback. A bound
 * formula is either borrowed from the settings' table or owned by the object, and the flag filled
 * at binding decides whether it is freed here.
 */
#include "quotation/kline/KLineFormulas.h"

#include <math.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/FormulaOutput.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/trend/TrendFormula.h"

namespace {
// Searched after the texts set at run time, so an entry of SetIndicatorText hides the one of the
// same name here until it is removed.
const struct {
  const char* name;
  const char* text;
} Defaults[] = {
    {"MA", "MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);"},
    {"VOL", "VOLUME:VOL;MA5:MA(VOL,5);MA10:MA(VOL,10);"},
    {"MACD", "DIFF:EMA(C,12)-EMA(C,26);DEA:EMA(DIFF,9);MACD:2*(DIFF-DEA);"},
    {"KDJ", "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;"},
    {"OPI", "OPI:AMOUNT;"},
};
}  // namespace

namespace {
// The list is built on first use, so a call during another file's static initialisation finds it
// ready.
std::vector<std::pair<std::string, std::string>>& OwnTexts() {
  static std::vector<std::pair<std::string, std::string>> texts;
  return texts;
}
}  // namespace

// Erasing before adding keeps at most one entry per name, whatever its case: setting "ma" replaces
// "MA". The text must not point into the list itself, as the erase comes before the copy.
void SetIndicatorText(const char* name, const char* text) {
  if (!name) return;
  auto& texts = OwnTexts();
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [name](const auto& entry) { return strcasecmp(entry.first.c_str(), name) == 0; }),
              texts.end());
  if (text) texts.emplace_back(name, text);
}

// A pointer to a text set at run time holds only until the next SetIndicatorText, which may move
// or erase the strings; the built-in texts are literals and stay valid.
const char* DefaultIndicatorText(const char* name) {
  if (!name) return nullptr;
  for (const auto& entry : OwnTexts())
    if (strcasecmp(entry.first.c_str(), name) == 0) return entry.second.c_str();
  for (const auto& entry : Defaults)
    if (strcasecmp(entry.name, name) == 0) return entry.text;
  return nullptr;
}

void EnsureFormulaEngine() { formulabridge::EnsureEngine(); }

std::shared_ptr<FormulaLineMarks> formulabridge::ReadLineMarks(const DoubleValue* cells, int count) {
  auto marks = std::make_shared<FormulaLineMarks>();
  if (!marks->Read(cells, count)) return nullptr;
  return marks;
}

CTechAnalysisFormula::CTechAnalysisFormula(const char* name, CDrawTechKLine* figure) : CTechAnalysisObj(figure) {
  name_ = name ? name : "";
}

// The answer of SetExpression is not looked at: for a refused kind such as 3 the object stays at
// kind 1, and SetName is still called.
CTechAnalysisFormula* MakeFormulaOfKind(const char* name, int kind, CDrawTechKLine* figure) {
  auto* indicator = new CTechAnalysisFormula("", figure);
  indicator->SetExpression(name, kind);
  indicator->SetName(name ? name : "");
  return indicator;
}

CTechAnalysisFormula::~CTechAnalysisFormula() {
  if (own_) formulabridge::FreeFormula(formula_);
}

// Bind calls this first, so that the engine is not run on a formula the table has let go. An owned
// formula is left out of the comparison because its address never comes from the table.
void CTechAnalysisFormula::DropStaleFormula() {
  // only the address is compared: a formula gone may have been freed
  if (formula_ && !own_ && GetPublicData()->GetExpression(name_.c_str(), kind_) != formula_) formula_ = nullptr;
}

// Since shared_ outlives a dropped binding, a rename told after the formula was let go is still
// recognised. A change of case alone does not count as a rename, nor does a formula that now has
// another kind.
bool CTechAnalysisFormula::FollowRename(const void* told) {
  if (!told || told != shared_ || name_.empty()) return false;
  std::string name;
  int kind = 0;
  if (!formulabridge::DescribeTableFormula(GetPublicData()->GetFormulaTable(), told, name, kind)) return false;
  if (kind != kind_ || name.empty() || strcasecmp(name.c_str(), name_.c_str()) == 0) return false;
  name_ = name;
  return true;
}

int CTechAnalysisFormula::LookBack(int below) const {
  // before its first calculation binds it, the formula of the name in the
  // chart settings' table
  const void* shared = GetPublicData()->GetExpression(name_.c_str(), kind_);
  // A borrowed formula is read only while the table still answers the same address. Otherwise the
  // pointer may dangle, and the table's present formula, possibly null, takes its place.
  const void* formula = formula_ && (own_ || formula_ == shared) ? formula_ : shared;
  return std::max(formulabridge::LongestParam(formula, below), CTechAnalysisObj::LookBack(below));
}

// All refusals come before the first change, so a refused call leaves the old binding whole. The
// kind must be stored before Bind, which looks the formula up by it.
int CTechAnalysisFormula::SetExpression(const char* name, int kind) {
  if (!name || !*name) return 0;
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return 0;
  if (!name_.empty() && (strcasecmp(name_.c_str(), name) != 0 || kind != kind_)) return 0;
  if (own_) formulabridge::FreeFormula(formula_);
  formula_ = nullptr;
  own_ = false;
  if (name_.empty()) name_ = name;
  kind_ = kind;
  Bind();
  return 1;
}

bool CTechAnalysisFormula::OnPriceScale() const {
  const CExpression* shared = GetExpression();
  return formulabridge::FormulaHasStyle(shared ? static_cast<const void*>(shared) : formula_, 8);
}

const CExpression* CTechAnalysisFormula::GetExpression() const {
  if (name_.empty()) return nullptr;
  return GetPublicData()->GetExpression(name_.c_str(), kind_);
}

// Clearing own_ together with the pointer keeps the destructor from freeing twice. The address in
// shared_ stays for FollowRename, and the parameter text stays until the next binding.
int CTechAnalysisFormula::OnSettingsChange(int, int, const uint8_t*) {
  if (name_.empty()) return 0;
  if (own_) formulabridge::FreeFormula(formula_);
  formula_ = nullptr;
  own_ = false;
  return 1;
}

bool CTechAnalysisFormula::Bind() {
  // a formula missing at binding is looked for again on every calculation
  DropStaleFormula();
  if (formula_) return true;
  if (name_.empty()) return false;
  // Counts attempts, including those that find no formula.
  ++binds_;
  formula_ = formulabridge::BindFormula(GetPublicData()->GetExpression(name_.c_str(), kind_), name_.c_str(),
                                        kind_ == 1 ? DefaultIndicatorText(name_.c_str()) : nullptr, own_);
  // Only a table formula can be told as renamed, so the address of an owned one is not noted.
  if (formula_ && !own_) shared_ = formula_;
  const std::string params = formulabridge::FormatParams(formula_);
  paramText_ = params.empty() ? std::string() : "(" + params + ")";
  return formula_ != nullptr;
}

int CTechAnalysisFormula::Calculate(const KLineBar* bars, int count, int priceUnit, double scale, int* changed) {
  if (changed && *changed == 1 && !FollowsCursor()) return static_cast<int>(lines_.size());
  if (figure_) LoadFormulaDrawContext(*figure_);
  // The destructor runs at every return below, after the lines have been rebuilt, so FollowsCursor
  // judges the new lines. The early return above comes before it and leaves the caller's 1 in
  // place.
  struct Answer {
    int* changed;
    const CTechAnalysisFormula* object;
    ~Answer() {
      if (changed && object->FollowsCursor()) *changed = -1;
    }
  } answer{changed, this};
  lines_.clear();
  references_.clear();
  SetDataCount(count);
  if (!Bind() || !bars || count <= 0) return 0;
  int styleCounter = 0;
  for (formulabridge::Line& calculated : formulabridge::Calculate(formula_, bars, count, priceUnit)) {
    IndicatorLine line;
    line.name = calculated.name;
    line.values.assign(static_cast<size_t>(count), INT32_MAX);
    line.unit = scale != 0 ? scale : 1;
    line.marks = std::move(calculated.marks);
    const bool reference = strcasecmp(line.name.c_str(), "REFLINE") == 0;
    if (reference) line.style &= ~0x200000u;  // a reference line is not drawn: its value is a reference
    else ApplyDrawAttributes(line, calculated.attributes, styleCounter);
    // a constant output (X:10;) is a level across every bar
    if (!reference && std::isfinite(calculated.scalar))
      calculated.values.assign(static_cast<size_t>(count), calculated.scalar);
    // NaN, infinities and values outside the integer range keep the no-value marker: with scale
    // 1000, 12.345 becomes 12345, while 3000000 would give 3000000000 and stays without a value.
    for (int i = 0; i < count; ++i) {
      const double scaled = calculated.values[i] * scale;
      if (std::isfinite(scaled) && fabs(scaled) < 2147483647.0) line.values[i] = static_cast<int32_t>(lround(scaled));
    }
    if (reference) {
      // the line's value: its constant, else its newest value
      double value = calculated.scalar * scale;
      // Walks back from the newest bar and stops at the first real value: 30, 45, no value gives
      // 45. A finite constant skips the walk and enters unrounded.
      for (int i = count - 1; !std::isfinite(value) && i >= 0; --i)
        if (line.values[i] != INT32_MAX) value = line.values[i];
      if (std::isfinite(value) && std::find(references_.begin(), references_.end(), value) == references_.end())
        references_.push_back(value);
      // and each of its attributes
      for (double attribute : calculated.attributes) {
        // Levels already present are skipped: at scale 1 a constant of 80 with the attributes 20
        // and 80 leaves 80 and 20.
        const double level = attribute * scale;
        if (std::isfinite(level) && std::find(references_.begin(), references_.end(), level) == references_.end())
          references_.push_back(level);
      }
    }
    // A reference line is stored too and counts in the answer, unlike in the trend calculation
    // below.
    lines_.push_back(std::move(line));
  }
  return static_cast<int>(lines_.size());
}

namespace {

// Holds just a name and a kind, no formula pointer, so nothing here can go stale between two
// calculations.
class CTrendFormula : public TrendIndicator {
 public:
  CTrendFormula(std::string name, int kind) : name_(std::move(name)), kind_(kind) {}
  int FormulaKind() const override { return kind_; }
  std::string Name() const override { return name_; }
  int Calculate(const StockDayRecord* records, int count, int, int priceUnit) override {
    lines.clear();
    if (!records || count <= 0) return 0;
    bool owned = false;
    void* formula = formulabridge::BindFormula(GetPublicData()->GetExpression(name_.c_str(), kind_), name_.c_str(),
                                               kind_ == 1 ? DefaultIndicatorText(name_.c_str()) : nullptr, owned);
    if (!formula) return 0;
    for (formulabridge::Line& calculated : formulabridge::Calculate(formula, records, count, priceUnit)) {
      // a reference line is a level, not a drawn series
      if (strcasecmp(calculated.name.c_str(), "REFLINE") == 0) continue;
      if (std::isfinite(calculated.scalar)) calculated.values.assign(static_cast<size_t>(count), calculated.scalar);
      lines.push_back(Line{calculated.name, std::move(calculated.values)});
    }
    // The values have been moved into lines by now, so an owned formula can go. A borrowed one
    // still belongs to the settings' table.
    if (owned) formulabridge::FreeFormula(formula);
    return static_cast<int>(lines.size());
  }

 private:
  std::string name_;
  int kind_;
};

}  // namespace

void InstallTrendFormulas() {
  // The maker takes only the name and kind from the formula it is given and does not keep the
  // pointer.
  SetTrendIndicatorMaker([](const CExpression* formula) -> std::unique_ptr<TrendIndicator> {
    std::string name;
    int kind = 0;
    if (!formulabridge::DescribeFormula(formula, name, kind)) return nullptr;
    if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return nullptr;
    return std::unique_ptr<TrendIndicator>(new CTrendFormula(name, kind));
  });
}

// A formula already in the settings wins and is returned untouched. Otherwise the table must exist
// before the text is entered, and the new formula is then fetched by the same lookup.
CExpression* EnsureSettingsFormula(const char* name) {
  if (!name || !*name) return nullptr;
  CPublicData* settings = GetPublicData();
  if (CExpression* formula = settings->GetExpression(name, 1)) return formula;
  if (!settings->GetFormulaTable()) settings->RegisterSharedObjects({});
  if (!formulabridge::AddTableFormula(settings->GetFormulaTable(), name, DefaultIndicatorText(name))) return nullptr;
  return settings->GetExpression(name, 1);
}
