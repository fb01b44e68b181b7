/*
 * Runs one selection condition against one instrument and counts the bars that meet it.
 * GetUnionCalcFunction turns a type number into an instance of Condition, which has CFormulaCalc
 * resolve and calculate the lines through CalcLines and then puts the bars to Passes. A condition
 * on a quote field skips the lines and compares plain numbers. The calculator owns its output
 * records, while m_pLineA, m_pLineB and m_pLineC only point into them. Lines are resolved once per
 * calculator, so one calculator serves one condition.
 */
#include "formulary/engine/UnionCalc.h"

#include <cstdlib>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/ValueNodes.h"

namespace {

constexpr char kUnnamedLine[] = "NONE";
constexpr char kEnterLong[] = "ENTERLONG";
constexpr char kExitLong[] = "EXITLONG";

bool Valid(double x) { return x != kNoValue; }

// Reading outside the line gives kNoValue instead of failing, so a test may ask for bar -1 or for
// a line that is null.
double Cell(const FormulaLineData* line, int i) {
  if (!line || !line->m_pValues || i < 0 || i >= line->m_nCount) return kNoValue;
  return line->m_pValues[i].m_dValue;
}

// A bound of a test: a line of the formula, or a number.
struct Bound {
  const FormulaLineData* line;
  double number;
  double At(int i) const { return line ? Cell(line, i) : number; }
};

enum UnionType {
  TYPE_GREATER = 0,
  TYPE_LESS = 1,
  TYPE_EQUAL = 2,
  TYPE_BETWEEN = 3,
  TYPE_CROSS_ABOVE = 4,
  TYPE_CROSS_BELOW = 5,
  TYPE_TRUE = 8,
  TYPE_TRADE_SIGNAL = 9,
  TYPE_TRUE_AGAIN = 10,
  TYPE_LAST = 10,
};

// Whether bar i passes the test of type.
bool Passes(int type, const FormulaLineData* a, const Bound& first, const Bound& second, int i) {
  double x = Cell(a, i);
  if (!Valid(x)) return false;
  switch (type) {
    case TYPE_GREATER:
      return Valid(first.At(i)) && x > first.At(i);
    case TYPE_LESS:
      return Valid(first.At(i)) && x < first.At(i);
    case TYPE_EQUAL:
      return Valid(first.At(i)) && x == first.At(i);
    case TYPE_BETWEEN: {
      double low = first.At(i), high = second.At(i);
      if (!Valid(low) || !Valid(high)) return false;
      // The bounds may come in either order and both are excluded: with 10 and 5, a value of 7
      // passes while 5 and 10 fail.
      if (low > high) std::swap(low, high);
      return x > low && x < high;
    }
    case TYPE_CROSS_ABOVE:
    case TYPE_CROSS_BELOW: {
      // A crossing compares two bars with strict signs. Against a constant 10, a move from 9 to 11
      // crosses above and a move from 10 to 11 does not. At bar 0 the previous cell has no value,
      // so the test fails.
      double previous = Cell(a, i - 1), before = first.At(i - 1), now = first.At(i);
      if (!Valid(previous) || !Valid(before) || !Valid(now)) return false;
      return type == TYPE_CROSS_ABOVE ? previous < before && x > now : previous > before && x < now;
    }
    case TYPE_TRUE:
    case TYPE_TRUE_AGAIN:
      return x != 0;
    default:
      return false;
  }
}

// Works without bars, which is why the hit it adds has -1 for both date and index. Types above
// TYPE_BETWEEN and a null quoteValue give 0. Text that does not start with a number is read as 0
// by atof.
int QuoteFieldTest(int type, UnionCalc* condition, CFormulaCalc* calc, LPCSTR quoteValue) {
  if (type > TYPE_BETWEEN || !quoteValue) return 0;
  double value = atof(quoteValue), first = atof(condition->m_strValue1), second = atof(condition->m_strValue2);
  bool passes;
  switch (type) {
    case TYPE_GREATER:
      passes = value > first;
      break;
    case TYPE_LESS:
      passes = value < first;
      break;
    case TYPE_EQUAL:
      passes = value == first;
      break;
    default:
      passes = value > std::min(first, second) && value < std::max(first, second);
      break;
  }
  if (!passes) return 0;
  calc->AddHit(-1, -1);
  return 1;
}

template <int Type>
int Condition(UnionCalc* condition, CFormulaCalc* calc, int start, int end, LPCSTR quoteValue) {
  if (!condition || !calc) return 0;
  try {
    if (condition->m_nKind == kQuoteFieldCondition) return QuoteFieldTest(Type, condition, calc, quoteValue);
    bool trade = Type == TYPE_TRADE_SIGNAL;
    CString lineA = condition->m_strLineA, value1 = condition->m_strValue1;
    // Empty names are filled in before CalcLines, because FindFormulaLine resolves an empty text
    // through GetVariableAt(-1) and not by name.
    if (trade && lineA.IsEmpty()) lineA = kEnterLong;
    if (trade && value1.IsEmpty()) value1 = kExitLong;
    int last =
        calc->CalcLines(condition->m_strName, condition->m_nKind, lineA, value1, condition->m_strValue2, start, end);
    // CalcLines returns end - 1, so a range with end at 1 gives 0 and stops here, as does the -1
    // of a failed lookup.
    if (last <= 0 || !calc->m_pLineA || calc->m_pLineA->IsEmpty()) return 0;
    // A node means the value text named a line of the formula; without one the text is read as a
    // number. With value1 "30" and no line of that name, bars are compared with 30.
    bool usesB = calc->m_pLineBNode != nullptr, usesC = calc->m_pLineCNode != nullptr;
    // A named line without cells ends the test, so its name is not read as a number instead.
    if ((usesB && (!calc->m_pLineB || calc->m_pLineB->IsEmpty())) ||
        (usesC && (!calc->m_pLineC || calc->m_pLineC->IsEmpty())))
      return 0;
    Bound first{usesB ? calc->m_pLineB : nullptr, atof(value1)};
    Bound second{usesC ? calc->m_pLineC : nullptr, atof(condition->m_strValue2)};
    // The trade signal tests the entry line and the exit line, each for truth.
    auto test = [&](int i, int* passed) {
      if (!trade) {
        *passed = Passes(Type, calc->m_pLineA, first, second, i) ? 1 : 0;
        return;
      }
      *passed = (Passes(TYPE_TRUE, calc->m_pLineA, first, second, i) ? 1 : 0) +
                (usesB && Passes(TYPE_TRUE, calc->m_pLineB, first, second, i) ? 1 : 0);
    };
    int date = 0;
    if (calc->m_pSettings->m_bAllBars) {
      // Comparisons run from bar 0, crossings from bar 1 because they read the bar before, and the
      // remaining types from start.
      int from = Type <= TYPE_BETWEEN ? 0 : (Type <= TYPE_CROSS_BELOW ? 1 : start);
      int hits = 0;
      for (int i = from; i <= last; i++) {
        int passed = 0;
        test(i, &passed);
        // For the trade signal passed can be 2, when both lines are true, and the bar is then
        // counted and recorded twice.
        for (int k = 0; k < passed; k++) {
          hits++;
          // A bar without a date still counts but leaves no record, so the result can exceed the
          // number of hits added.
          if (calc->DateOf(i, &date)) calc->AddHit(date, i);
        }
      }
      return hits;
    }
    int passed = 0;
    test(last, &passed);
    if (!passed) return 0;
    if (!calc->DateOf(last, &date)) return Type == TYPE_TRUE ? 1 : 0;
    for (int k = 0; k < passed; k++) calc->AddHit(date, last);
    return passed;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}

int NoTest(UnionCalc*, CFormulaCalc*, int, int, LPCSTR) { return 0; }

}  // namespace

// Types 6 and 7 hold NoTest, which gives 0. A type outside 0 to 10 gives null, so the caller must
// check before calling.
UnionCalcFunction GetUnionCalcFunction(int type) {
  static const UnionCalcFunction functions[TYPE_LAST + 1] = {Condition<0>, Condition<1>, Condition<2>, Condition<3>,
                                                             Condition<4>, Condition<5>, NoTest,       NoTest,
                                                             Condition<8>, Condition<9>, Condition<10>};
  return type >= 0 && type <= TYPE_LAST ? functions[type] : nullptr;
}

LineNameList::~LineNameList() {
  for (auto& entry : m_values) delete entry.second;
}

int LineNameList::Add(int index, LPCSTR name) {
  m_names.Add(Entry{index, CString(name)});
  return index;
}

// Creates the slot on first use, even for a null value, and it then holds kNoValue. Later calls
// write into the same slot, so a pointer from Lookup stays good until the list is destroyed.
void LineNameList::SetValue(int index, const double* value) {
  DoubleValue*& slot = m_values[index];
  if (!slot) slot = new DoubleValue{kNoValue, nullptr};
  if (value) slot->m_dValue = *value;
}

DoubleValue* LineNameList::Lookup(int index) const {
  auto it = m_values.find(index);
  return it == m_values.end() ? nullptr : it->second;
}

CFormulaCalc::CFormulaCalc(UnionCalcSettings* settings, LineNameList* names) : m_pSettings(settings), m_pNames(names) {}

CFormulaCalc::~CFormulaCalc() { TrimOutputs(0); }

void CFormulaCalc::AddHit(int date, int index) { m_hits.Add(UnionHit{date, index}); }

FormulaLineData* CFormulaCalc::GetOutput(int i) const {
  return i >= 0 && i < m_outputs.GetSize() ? m_outputs[i] : nullptr;
}

// Drops records from the end until n remain. The line pointers are cleared before the delete
// because they would otherwise dangle.
void CFormulaCalc::TrimOutputs(int n) {
  while (m_outputs.GetSize() > n) {
    INT_PTR last = m_outputs.GetSize() - 1;
    FormulaLineData* record = m_outputs[last];
    if (record == m_pLineA) m_pLineA = nullptr;
    if (record == m_pLineB) m_pLineB = nullptr;
    if (record == m_pLineC) m_pLineC = nullptr;
    delete record;
    m_outputs.RemoveAt(last);
  }
}

void CFormulaCalc::PrepareOutputs(int count) {
  for (INT_PTR i = 0; i < m_outputs.GetSize(); i++) {
    if (!m_outputs[i]) m_outputs[i] = new FormulaLineData;
    m_outputs[i]->SizeForCalculation(count);
  }
}

bool CFormulaCalc::DateOf(int i, int* date) const {
  CQVDataSource* source = m_pSettings->m_pCurrent ? m_pSettings->m_pCurrent->m_pSource : nullptr;
  DoubleValue* dates = source ? source->GetSeries(SERIES_DATE) : nullptr;
  if (!dates || i < 0 || i >= source->GetBarCount()) return false;
  *date = (int)dates[i].m_dValue;
  return true;
}

// Finds the formula by name and kind, compiles it and returns the node lineText names, or null.
// With prepare it also sets up one output record per variable, in the formula's order, reusing the
// records already there.
CValue* CFormulaCalc::FindFormulaLine(LPCSTR lineText, LPCSTR name, int kind, BOOL prepare) {
  CString formulaName(name ? name : "");
  formulaName.MakeUpper();
  CMapVariabile* formulas = m_pSettings->m_pFormulas ? m_pSettings->m_pFormulas : GetSharedMaps().formulas;
  CValue* found = nullptr;
  if (!LookupExpression(formulas, formulaName, kind, found) || !found->IsStyle(VALUE_FORMULA)) return nullptr;
  CExpValue* value = static_cast<CExpValue*>(found);
  CExpression* formula = nullptr;
  {
    ErrorListScope ownErrors;
    formula = value->GetCompiledExpression();
  }
  if (!formula) return nullptr;
  m_pSettings->m_used.Add(value);
  CMapVariabile* variables = formula->GetVariables();
  if (prepare && variables) {
    int count = variables->GetOrderCount();
    TrimOutputs(count);
    CQVDataSource* source = m_pSettings->m_pCurrent ? m_pSettings->m_pCurrent->m_pSource : nullptr;
    for (int i = 0; i < count; i++) {
      if (i >= m_outputs.GetSize()) m_outputs.Add(nullptr);
      if (!m_outputs[i]) m_outputs[i] = new FormulaLineData;
      FormulaLineData* record = m_outputs[i];
      record->m_pDataSource = source;
      CValue* variable = variables->GetOrderAt(i);
      record->m_pLine = variable;
      if (!variable->IsStyle(VALUE_DRAWN_LINE)) continue;
      CString key = variables->GetKeyByValue(variable), lineName;
      // In a formula MA the line FAST is reported as MA.FAST, while a line under the key NONE
      // takes the bare name MA.
      if (key.CompareNoCase(kUnnamedLine) != 0) lineName.Format("%s.%s", formulaName.GetString(), key.GetString());
      else lineName = formulaName;
      record->m_strName = lineName;
      if (m_pNames) {
        record->m_nNumber = m_pSettings->m_nLineCounter;
        m_pNames->Add(m_pSettings->m_nLineCounter, lineName);
        m_pSettings->m_nLineCounter++;
      }
    }
  }
  if (prepare && m_pNames && m_pNames->GetCount() > 0 && m_pSettings->m_pHost) {
    NamedLinesNotice notice{m_pNames, m_pSettings->m_nLineCounter};
    m_pSettings->m_pHost->Query(HOST_NAMED_LINES, (LPARAM)&notice);
  }
  CString line(lineText ? lineText : "");
  if (line.IsEmpty()) return formula->GetVariableAt(-1);
  line.MakeUpper();
  int code = SYMBOL_NONE;
  CValue* symbol = formula->FindSymbol(line, code, -1);
  return code == SYMBOL_VARIABLE ? symbol : nullptr;
}

int CFormulaCalc::CalcLines(LPCSTR name, int kind, LPCSTR lineA, LPCSTR value1, LPCSTR value2, int start, int end) {
  // The flag is set before the lookups, so a failed lookup is not retried and names given in later
  // calls are ignored. Line A goes first because its call sets up the records that the loop below
  // matches against all three nodes.
  if (!m_nPrepared) {
    m_nPrepared = 1;
    m_pLineANode = FindFormulaLine(lineA, name, kind, TRUE);
    m_pLineBNode = FindFormulaLine(value1, name, kind, FALSE);
    m_pLineCNode = FindFormulaLine(value2, name, kind, FALSE);
  }
  if (!m_pLineANode || end <= 0) return -1;
  PrepareOutputs(end - start);
  for (INT_PTR i = 0; i < m_outputs.GetSize(); i++) {
    FormulaLineData* record = m_outputs[i];
    CValue* node = record->m_pLine;
    if (!node) continue;
    if (node == m_pLineANode) m_pLineA = record;
    if (node == m_pLineBNode) m_pLineB = record;
    if (node == m_pLineCNode) m_pLineC = record;
    node->CalcSeries(&record, 0, end, nullptr);
    if (m_pNames && node->IsStyle(VALUE_DRAWN_LINE)) {
      double last = Cell(record, end - 1);
      if (Valid(last)) m_pNames->SetValue(record->m_nNumber, &last);
    }
  }
  // An output without a line has its cells without value.
  for (INT_PTR i = 0; i < m_outputs.GetSize(); i++) m_outputs[i]->PayOwedFill();
  return end - 1;
}
