// Evaluation of a compiled formula: Calc walks the tree through a table of
// operator handlers indexed by node code; names are resolved to parameters,
// variables and host values; calls go to the built-in functions; references
// to other formulas compute the referenced line.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "formulary/engine/ArithmeticTree.h"
#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"

namespace {

using OperatorHandler = double (*)(nodElement* node, CalcContext* result, CExpression* formula, double* leftValue,
                                   double* rightValue, CalcContext* leftCtx, CalcContext* rightCtx);

// kNoValue is found by equality, so a NaN passes as a value here. Calculated numbers therefore go
// through Finite before they are stored.
bool IsValue(double x) { return x != kNoValue; }

// Cells from to to - 1 of a series from TakeResultSeries without value.
void PutNoValue(DoubleValue* out, int from, int to) {
  for (int i = from; i < to; i++) PutCell(&out[i], kNoValue);
}

// The operand whose series the result may be made in: one it owns of the
// result's length (its cells are read once each, at the bar written).
CalcContext* Donor(CalcContext* first, CalcContext* second, int length) {
  // Borrowed cells belong to a variable or a data source that others still read, and offered ones
  // to a line record, so an operand holding either cannot donate them.
  auto owns = [length](const CalcContext* c) {
    return c && c->HasSeries() && c->length == length && !(c->flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES));
  };
  return owns(first) ? first : owns(second) ? second : nullptr;
}

// Two operands: scalar(a, b) when neither is a series, else a series of the
// longer length whose cells get cell(a, b) where the operands have values.
template <class Scalar, class Cell>
double Binary(nodElement* node, CalcContext* result, CExpression* formula, double* leftValue, double* rightValue,
              CalcContext* leftCtx, CalcContext* rightCtx, Scalar scalar, Cell cell) {
  *leftValue = formula->Calc(node->left, leftCtx);
  *rightValue = formula->Calc(node->right, rightCtx);
  bool leftSeries = leftCtx->HasSeries(), rightSeries = rightCtx->HasSeries();
  if (!leftSeries && !rightSeries) return scalar(*leftValue, *rightValue);
  if (!result) return kNoValue;
  int length = std::max(leftSeries ? leftCtx->length : 0, rightSeries ? rightCtx->length : 0);
  // Pointers and lengths are taken before TakeResultSeries, because a donor may lose its series to
  // the result.
  const DoubleValue* a = leftCtx->series;
  const DoubleValue* b = rightCtx->series;
  const int leftLength = leftCtx->length, rightLength = rightCtx->length;
  DoubleValue* out = result->TakeResultSeries(length, Donor(leftCtx, rightCtx, length));
  if (!out) return kNoValue;
  if (leftSeries && rightSeries) {
    int common = std::min(leftLength, rightLength);
    for (int i = 0; i < common; i++) {
      // Both cells are read before out[i] is written, since out may be the same memory as a or b.
      double x = a[i].m_dValue, y = b[i].m_dValue;
      PutCell(&out[i], IsValue(x) && IsValue(y) ? cell(x, y) : kNoValue);
    }
    // With 100 and 80 cells, 0 to 79 are calculated and 80 to 99 are left without value.
    PutNoValue(out, common, length);
    return kSeriesMarker;
  }
  double constant = leftSeries ? *rightValue : *leftValue;
  if (!IsValue(constant)) {
    PutNoValue(out, 0, length);
    return kSeriesMarker;
  }
  const DoubleValue* cells = leftSeries ? a : b;
  for (int i = 0; i < length; i++) {
    double x = cells[i].m_dValue;
    // The operands keep their order, which matters for subtraction, division, power and the
    // comparisons: 10 - X must not become X - 10.
    PutCell(&out[i], !IsValue(x) ? kNoValue : leftSeries ? cell(x, constant) : cell(constant, x));
  }
  return kSeriesMarker;
}

// The rule over an operand already calculated into `value` and its context.
template <class Rule>
double ApplyUnary(CalcContext* result, double value, CalcContext* operandCtx, Rule rule) {
  if (!operandCtx->HasSeries()) return IsValue(value) ? rule(value) : kNoValue;
  if (!result) return kNoValue;
  const DoubleValue* cells = operandCtx->series;
  const int length = operandCtx->length;
  DoubleValue* out = result->TakeResultSeries(length, Donor(operandCtx, nullptr, length));
  if (!out) return kNoValue;
  for (int i = 0; i < length; i++) {
    double x = cells[i].m_dValue;
    PutCell(&out[i], IsValue(x) ? rule(x) : kNoValue);
  }
  return kSeriesMarker;
}

// One operand (the node's left child, or its right one for '!'), calculated
// once.
template <class Rule>
double Unary(nodElement* operand, CalcContext* result, CExpression* formula, double* value, CalcContext* operandCtx,
             Rule rule) {
  *value = formula->Calc(operand, operandCtx);
  return ApplyUnary(result, *value, operandCtx, rule);
}

// A result that is not a number (an overflow, a power of a negative base)
// is no value.
inline double Finite(double x) { return std::isfinite(x) ? x : kNoValue; }

// Arithmetic: no value when an operand has none.
template <class Rule>
double Arithmetic(nodElement* n, CalcContext* r, CExpression* f, double* lv, double* rv, CalcContext* lc,
                  CalcContext* rc, Rule rule) {
  // Finite runs inside the rule for one cell, so an overflow such as 1e200 * 1e200 costs only its
  // own bar.
  auto cell = [rule](double a, double b) { return Finite(rule(a, b)); };
  auto scalar = [cell](double a, double b) { return IsValue(a) && IsValue(b) ? cell(a, b) : kNoValue; };
  return Binary(n, r, f, lv, rv, lc, rc, scalar, cell);
}

// Comparisons and logic: 0 when an operand has no value.
template <class Rule>
double Logical(nodElement* n, CalcContext* r, CExpression* f, double* lv, double* rv, CalcContext* lc, CalcContext* rc,
               Rule rule) {
  // The 0 for a missing operand comes from scalar alone. In a series Binary does not call cell for
  // a bar where an operand has no value, and that bar is left without value, not 0.
  auto cell = [rule](double a, double b) { return rule(a, b) ? 1.0 : 0.0; };
  auto scalar = [cell](double a, double b) { return IsValue(a) && IsValue(b) ? cell(a, b) : 0.0; };
  return Binary(n, r, f, lv, rv, lc, rc, scalar, cell);
}

// Repeats the parameter list of OperatorHandler, so that the functions fit the table. Calc
// supplies the arguments; lv, rv, lc and rc are its own locals.
#define OPERATOR(name) \
  double name(nodElement* n, CalcContext* r, CExpression* f, double* lv, double* rv, CalcContext* lc, CalcContext* rc)

OPERATOR(Add) {
  // CalcArithmeticTree gets the node first. When it returns true the answer is in *lv, and the
  // operands are not calculated again here. Subtract, Multiply and Divide keep the same order.
  if (CalcArithmeticTree(f, n, r, lv)) return *lv;
  return Arithmetic(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a + b; });
}
OPERATOR(Subtract) {
  if (CalcArithmeticTree(f, n, r, lv)) return *lv;
  return Arithmetic(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a - b; });
}
OPERATOR(Multiply) {
  if (CalcArithmeticTree(f, n, r, lv)) return *lv;
  return Arithmetic(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a * b; });
}
OPERATOR(Power) {
  return Arithmetic(n, r, f, lv, rv, lc, rc, [](double a, double b) { return pow(a, b); });
}
OPERATOR(Less) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a < b; });
}
OPERATOR(Greater) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a > b; });
}
OPERATOR(Equal) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a == b; });
}
OPERATOR(GreaterEqual) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a >= b; });
}
OPERATOR(LessEqual) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a <= b; });
}
OPERATOR(NotEqual) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a != b; });
}
OPERATOR(Or) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a != 0 || b != 0; });
}
OPERATOR(And) {
  return Logical(n, r, f, lv, rv, lc, rc, [](double a, double b) { return a != 0 && b != 0; });
}

OPERATOR(Divide) {
  if (CalcArithmeticTree(f, n, r, lv)) return *lv;
  // A zero divisor between two plain numbers is reported as -1001 if r asks for reports. In a
  // series it concerns single bars, and cell below leaves those without value silently.
  auto scalar = [r](double a, double b) {
    if (!IsValue(a) || !IsValue(b)) return kNoValue;
    if (b != 0) return Finite(a / b);
    if (CalcContext::ReportsErrors(r)) ReportError(-1001, -1, -1);
    return kNoValue;
  };
  // A cell without a usable divisor, or whose quotient overflows, keeps no
  // value.
  constexpr double kNoQuotient = kNoValue;
  auto cell = [](double a, double b) { return b != 0 ? Finite(a / b) : kNoQuotient; };
  return Binary(n, r, f, lv, rv, lc, rc, scalar, cell);
}

// The operand is the right child, though its context is lc. Plain numbers are handled here because
// ApplyUnary would answer a missing operand with no value, where this operator gives 0.
OPERATOR(Not) {
  *lv = f->Calc(n->right, lc);
  if (!lc->HasSeries()) return IsValue(*lv) && *lv == 0 ? 1.0 : 0.0;
  return ApplyUnary(r, *lv, lc, [](double x) { return x == 0 ? 1.0 : 0.0; });
}

// The function is a template argument, so each instance is a plain function that fits the table.
// asin(2) becomes no value without a report, unlike a number outside the domain in Checked.
template <double (*Function)(double)>
OPERATOR(Math) {
  return Unary(n->left, r, f, lv, lc, [](double x) { return Finite(Function(x)); });
}

// At 0 the quotient is infinite, and Finite in Math turns it into no value.
double Cotangent(double x) { return 1.0 / tan(x); }

// SQRT and LOGX: a scalar outside the domain is an error; series cells
// outside it keep no value.
template <double (*Function)(double), bool Strict>
OPERATOR(Checked) {
  // The two differ at 0: the logarithm refuses it, the square root of 0 is 0.
  auto inDomain = [](double x) { return Strict ? x > 0 : x >= 0; };
  *lv = f->Calc(n->left, lc);
  if (!lc->HasSeries()) {
    if (!IsValue(*lv)) return kNoValue;
    if (inDomain(*lv)) return Finite(Function(*lv));
    if (CalcContext::ReportsErrors(r)) ReportError(-1004, -1, -1);
    return kNoValue;
  }
  return ApplyUnary(r, *lv, lc, [inDomain](double x) { return inDomain(x) ? Finite(Function(x)) : kNoValue; });
}

OPERATOR(Absolute) {
  return Unary(n->left, r, f, lv, lc, [](double x) { return fabs(x); });
}

OPERATOR(Constant) { return n->m_dValue; }

OPERATOR(Sequence) { return 0.0; }

OPERATOR(List) { return f->CalcList(n, r); }
OPERATOR(DefineVariable) { return f->DeclareVariable(n, r); }
OPERATOR(DefineLine) { return f->DeclareLine(n, r); }
OPERATOR(Call) { return f->CalcCall(n, r); }
OPERATOR(LineReferenceOperator) { return f->CalcLineReference(n, r); }
OPERATOR(InContext) { return f->CalcInContext(n, r); }

// Goes on with 0, not with no value, after the report.
OPERATOR(InvalidOperator) {
  if (CalcContext::ReportsErrors(r)) ReportError(-1011, -1, -1);
  return 0.0;
}

#undef OPERATOR

// Entries not set here stay null, and Calc then treats the node as a name. A new operator code
// needs its line here, or CalcIdentifier will look it up as a symbol.
struct OperatorTable {
  OperatorHandler handlers[256] = {};
  OperatorTable() {
    handlers[NODE_NOT] = Not;
    handlers[NODE_MULTIPLY] = Multiply;
    handlers[NODE_ADD] = Add;
    handlers[NODE_SUBTRACT] = Subtract;
    handlers[NODE_DIVIDE] = Divide;
    handlers[NODE_LESS] = Less;
    handlers[NODE_EQUAL] = Equal;
    handlers[NODE_GREATER] = Greater;
    handlers[NODE_GREATER_EQUAL] = GreaterEqual;
    handlers[NODE_LESS_EQUAL] = LessEqual;
    handlers[NODE_NOT_EQUAL] = NotEqual;
    handlers[NODE_CONSTANT] = Constant;
    handlers[NODE_POWER] = Power;
    handlers[NODE_ABSOLUTE] = Absolute;
    handlers[NODE_SIN] = Math<sin>;
    handlers[NODE_COS] = Math<cos>;
    handlers[NODE_EXP] = Math<exp>;
    handlers[NODE_SQRT] = Checked<sqrt, false>;
    handlers[NODE_LOGX] = Checked<log, true>;
    handlers[NODE_TG] = Math<tan>;
    handlers[NODE_CTG] = Math<Cotangent>;
    handlers[NODE_ASIN] = Math<asin>;
    handlers[NODE_ACOS] = Math<acos>;
    handlers[NODE_ATAN] = Math<atan>;
    handlers[NODE_OR] = Or;
    handlers[NODE_AND] = And;
    handlers[NODE_SEQUENCE] = Sequence;
    handlers[NODE_LIST] = List;
    handlers[NODE_VARIABLE] = DefineVariable;
    handlers[NODE_LINE] = DefineLine;
    handlers[NODE_CALL] = Call;
    handlers[NODE_LINE_REFERENCE] = LineReferenceOperator;
    handlers[NODE_CONTEXT] = InContext;
    handlers[NODE_INVALID_COMPARE] = InvalidOperator;
  }
};

OperatorHandler GetOperatorHandler(int code) {
  // Built once, by whichever thread evaluates first.
  static const OperatorTable table;
  return code >= 0 && code < 256 ? table.handlers[code] : nullptr;
}

}  // namespace

// Keeps two operand contexts for each node and lends them to the handler, which calls Calc again
// for the children. A number is returned, a series is left in ctx. Test HasSeries to tell them
// apart, since CalcLineReference returns 0 with a series in ctx.
double CExpression::Calc(nodElement* node, CalcContext* ctx) {
  if (!node || node->code == 0) {
    if (CalcContext::ReportsErrors(ctx)) ReportError(-1000, -1, -1);
    return kNoValue;
  }
  CalcContext leftCtx, rightCtx;
  leftCtx.InitFrom(ctx);
  rightCtx.InitFrom(ctx);
  leftCtx.scratch.m_dValue = rightCtx.scratch.m_dValue = kNoValue;
  double leftValue = kNoValue, rightValue = kNoValue;
  // An exception ends only this subtree: it becomes no value and the parent node goes on. An MFC
  // exception has to be freed with Delete, so it is caught apart.
  try {
    if (OperatorHandler handler = GetOperatorHandler(node->code))
      return handler(node, ctx, this, &leftValue, &rightValue, &leftCtx, &rightCtx);
    return CalcIdentifier(node, ctx);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return kNoValue;
}

// Without a root it returns -1 and leaves out untouched. With one it returns 0 even when the value
// is kNoValue, so the outcome has to be read from the value and ctx.
int CExpression::CalcRoot(double* out, CalcContext* ctx) {
  if (!m_pRoot) return -1;
  double value = Calc(m_pRoot, ctx);
  if (out) *out = value;
  return 0;
}

double CExpression::CalcIdentifier(nodElement* node, CalcContext* ctx) {
  bool reports = CalcContext::ReportsErrors(ctx);
  LPCSTR text = node->GetText();
  if (!text) {
    if (reports) ReportError(-1032, -1, -1);
    return kNoValue;
  }
  int code = SYMBOL_NONE;
  CValue* value = FindSymbol(text, code, -1);
  if (!value) {
    if (reports) ReportError(-1003, -1, -1, text);
    return kNoValue;
  }
  if (code == SYMBOL_PARAMETER || code == SYMBOL_GLOBAL) return value->GetValue(ctx);
  if (code != SYMBOL_VARIABLE || !value->IsStyle(VALUE_FORMULA)) return kNoValue;
  const SeriesCall& last = static_cast<CExpValue*>(value)->GetSeriesCall();
  // Null while the variable has no calculated series, as after CalcLineReference has reset the
  // calls; the name then has no value.
  if (!last.m_pValues) return kNoValue;
  // Single-bar evaluation takes one cell as a plain number. An index outside the series falls
  // through to the loan of the whole series.
  if (ctx && (ctx->flags & CALC_SINGLE_BAR) && ctx->index >= 0 && ctx->index < last.m_nCount)
    return last.m_pValues[ctx->index].m_dValue;
  if (!ctx) return kNoValue;
  // No cells are copied: ctx points at the variable's own series, so that series must outlive ctx,
  // and Donor refuses it as a place for results.
  ctx->BorrowSeries(last.m_pValues, last.m_nCount);
  return kSeriesMarker;
}

double CExpression::CalcCall(nodElement* node, CalcContext* ctx) {
  FunctionParam* param = node->GetFunctionParam();
  if (!param || !param->m_pFunction) {
    ReportError(-1009, -1, -1);
    return kNoValue;
  }
  double result = kNoValue;
  int status = param->m_pFunction->Invoke(this, param->m_pArgs, ctx, &result);
  // A negative status means success; with zero or more, whatever the call left in result is
  // dropped.
  if (status >= 0) return kNoValue;
  // No function hands on a value that is not a number: such cells, and
  // such a result, are no value. A lent series is not the function's to
  // write (the bars and the lines before are numbers already), and a
  // function may vouch for its cells.
  if (result == kSeriesMarker && ctx && ctx->HasSeries()) {
    bool checked = ctx->flags & (CALC_BORROWED_SERIES | CALC_NUMBERS_ONLY);
    // The vouching holds for this one call, so the flag is read first and then cleared before ctx
    // goes back up the tree.
    ctx->flags &= ~CALC_NUMBERS_ONLY;
    if (checked) return result;
    DoubleValue* cells = ctx->series;
    for (int i = 0; i < ctx->length; i++)
      if (!std::isfinite(cells[i].m_dValue)) cells[i].m_dValue = kNoValue;
    return result;
  }
  return Finite(result);
}

double CExpression::CalcInContext(nodElement* node, CalcContext* ctx) {
  ContextReference* context = node->GetContextReference();
  if (!node->right || !context) return kNoValue;
  FunctionParam* param = node->right->GetFunctionParam();
  if (!param || !param->m_pFunction) {
    ReportError(-1009, -1, -1);
    return kNoValue;
  }
  CQVDataSource* other = context->m_pSource;
  if (other) {
    other->SetReference(GetDefaultDataSource());
    other->LoadOtherStock("");
  }
  // The call and its arguments read the other instrument's data: through a
  // context of its own (a caller's data source would win otherwise) and
  // through this formula's data-source reference, for the length of the call.
  CalcContext inner;
  inner.InitFrom(ctx);
  inner.dataSource = other;
  if (ctx) {
    inner.index = ctx->index;
    // Only flags that steer the evaluation are passed in. The loan and offer flags describe the
    // series ctx holds, not the one inner will get.
    inner.flags = ctx->flags & (CALC_REPORT_ERRORS | CALC_CHECK_PASS | CALC_SINGLE_BAR);
  }
  DataSourceHolder* saved = m_pSourceRef;
  m_pSourceRef = context;
  double result = kNoValue;
  int status = -1;
  try {
    status = param->m_pFunction->Invoke(this, param->m_pArgs, &inner, &result);
  } catch (...) {
    // Calc catches the exception further up and the formula stays in use, so the old reference
    // must be back first.
    m_pSourceRef = saved;
    throw;
  }
  m_pSourceRef = saved;
  if (status >= 0) return kNoValue;
  if (!inner.HasSeries() || !ctx) return inner.HasSeries() ? kNoValue : result;
  ctx->flags |= inner.flags & CALC_DRAWING;
  if (inner.flags & CALC_BORROWED_SERIES) {
    // The other instrument's series lives as long as the tree.
    ctx->BorrowSeries(inner.series, inner.length);
  } else {
    ctx->SetResultSeries(inner.length, DoubleValue{kNoValue, nullptr});
    // inner ends with this function, so a series it made has to be copied cell by cell.
    for (int i = 0; ctx->series && i < inner.length; i++) CopyDoubleValue(&ctx->series[i], &inner.series[i]);
  }
  return result;
}

// In a formula with variables a list is not a value: the check pass gives its items to the line
// declared last, and other passes skip it. Without variables both sides are calculated and the
// left one is preferred.
double CExpression::CalcList(nodElement* node, CalcContext* ctx) {
  if (m_pVariables && m_pVariables->GetOrderCount() > 0) {
    // The check pass: the line declared last takes the list's extra items.
    if (!ctx || !(ctx->flags & CALC_CHECK_PASS)) return kNoValue;
    CValue* last = GetVariableAt(-1);
    if (!last || !last->IsStyle(VALUE_FORMULA)) return kNoValue;
    CExpValue* line = static_cast<CExpValue*>(last);
    if (line->IsStyle(VALUE_UNNAMED_LINE)) {
      if (CExpression* own = line->GetExpression()) AttachLineParams(line, own->GetRoot(), ctx);
      return kNoValue;
    }
    // Lists nest to the left, as in ((line, 1), 2), so the leftmost node is the declaration the
    // items follow. Its name must match the line declared last, or the items are not attached.
    nodElement* head = node;
    while (head->left) head = head->left;
    LPCSTR name = head->GetText();
    if ((head->code == NODE_VARIABLE || head->code == NODE_LINE) && name &&
        MakeKeyName(name).CompareNoCase(m_pVariables->GetKeyByValue(line)) == 0)
      AttachLineParams(line, node, ctx);
    return kNoValue;
  }
  CalcContext leftCtx, rightCtx;
  leftCtx.InitFrom(ctx);
  rightCtx.InitFrom(ctx);
  double left = Calc(node->left, &leftCtx);
  double right = Calc(node->right, &rightCtx);
  // The right number counts only when the left has no value: 5 and 3 give 5, no value and 3 give
  // 3.
  if (!leftCtx.HasSeries() && !rightCtx.HasSeries()) return left != kNoValue ? left : right;
  if (!ctx) return kNoValue;
  CalcContext& from = leftCtx.HasSeries() ? leftCtx : rightCtx;
  // The longer side sets the length, yet only one side is copied. A left series of 50 beside a
  // right one of 80 gives 80 cells, of which 50 to 79 have no value.
  ctx->SetResultSeries(std::max(leftCtx.length, rightCtx.length), DoubleValue{kNoValue, nullptr});
  ctx->flags |= from.flags & CALC_DRAWING;
  if (!ctx->series) return kNoValue;
  for (int i = 0; i < from.length; i++) CopyDoubleValue(&ctx->series[i], &from.series[i]);
  return kSeriesMarker;
}

// Calculates the bound formula's variables in order and stops at the wanted line. Only that line
// is given ctx to receive its series; the others stay in their records.
double CExpression::CalcLineReference(nodElement* node, CalcContext* ctx) {
  LineReference* reference = node->GetLineReference();
  CExpValue* bound = reference ? reference->GetBoundValue() : nullptr;
  CExpression* formula = bound ? bound->GetCompiledExpression() : nullptr;
  CMapVariabile* variables = formula ? formula->GetVariables() : nullptr;
  int drawn = 0;
  if (variables) variables->CountFlagged(drawn);
  if (!variables || variables->GetOrderCount() == 0 || drawn == 0) {
    ReportError(-1037, -1, -1);
    return kNoValue;
  }
  CValue* target =
      reference->m_strLine.IsEmpty() ? formula->GetVariableAt(-1) : formula->FindVariable(reference->m_strLine);
  // Every record lives until the target is done: later variables read the
  // series of earlier ones.
  std::vector<std::unique_ptr<FormulaLineData>> records;
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    CValue* variable = variables->GetOrderAt(i);
    records.emplace_back(new FormulaLineData);
    // The vector may move its pointers as it grows, but the records stay where they are, so the
    // raw pointer remains good.
    FormulaLineData* line = records.back().get();
    line->m_pDataSource = ctx ? ctx->dataSource : nullptr;
    bool last = variable == target;
    variable->CalcSeries(&line, 0, 0, last ? ctx : nullptr);
    if (last) break;
  }
  // The records go; no variable keeps pointing into them.
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    CValue* variable = variables->GetOrderAt(i);
    // The records are freed on return. After the reset CalcIdentifier finds a null series and
    // gives no value instead of reading freed cells.
    if (variable->IsStyle(VALUE_FORMULA)) static_cast<CExpValue*>(variable)->GetSeriesCall() = SeriesCall();
  }
  return 0.0;
}

// Calculates the root into a line record. A record that has cells, or a nonzero range, gets the
// result in its existing cells; otherwise the record takes the result's length. Once there is a
// record, its owed fill is paid or settled before every return, and a new return path must do the
// same.
int CExpression::CalcSeries(FormulaLineData** line, int start, int end, CalcContext* caller, SeriesCall* last) {
  if (!line || !*line) return 0;
  FormulaLineData* record = *line;
  if (start < 0 || !m_pRoot) {
    record->PayOwedFill();
    return 0;
  }
  CalcContext ctx;
  ctx.Init(0);
  ctx.dataSource = record->m_pDataSource;
  ctx.host = (void*)(INT_PTR)record->m_nHead;
  bool ranged = record->m_pValues || start != 0 || end != 0;
  // A result over all of the record's cells is made in them: the root writes
  // straight into the record.
  if (ranged && start == 0 && record->m_pValues) ctx.OfferSeries(record->m_pValues, record->m_nCount);
  double value = kNoValue;
  CalcRoot(&value, &ctx);
  record->m_wFlags |= (WORD)(ctx.flags & CALC_DRAWING);
  // A result made in the offered cells wrote every one of them (a series
  // from TakeResultSeries or SetResultSeries has every cell written).
  if (ctx.HoldsOffered()) {
    // The fill is dropped unpaid, because paying it now would overwrite the result.
    record->SettleOwedFill();
    return 1;
  }
  // The fill comes before the writes below, which may skip cells; made later it would wipe out
  // what they wrote.
  record->PayOwedFill();
  if (!ctx.HasSeries()) {
    // A plain number is spread over bars start to end - 1, cut at the record's size: 0 to 10 in a
    // record of 8 writes 8 cells.
    if (value != kNoValue && ranged && record->m_pValues)
      for (int i = start; i < end && i < record->m_nCount; i++) record->m_pValues[i].m_dValue = value;
    return 1;
  }
  // A cell without value may still carry a text or a drawing.
  auto carries = [&ctx](int i) { return ctx.series[i].m_dValue != kNoValue || ctx.series[i].m_pAttached; };
  if (ranged) {
    int stop = end != ctx.length ? ctx.length : end;
    // Cell i of the result goes to cell i of the record, with no shift by start. A cell that
    // carries nothing is skipped, so the record's cell stays as it was.
    for (int i = start; i < stop && i < record->m_nCount; i++)
      if (carries(i)) CopyDoubleValue(&record->m_pValues[i], &ctx.series[i]);
    return 1;
  }
  int length = ctx.length;
  if (last) {
    last->m_nStart = 0;
    last->m_nCount = length;
  }
  // The record has no cells yet: a series the root made is handed to it,
  // a lent one copied.
  record->FreeValues();
  // The record takes over the series without a copy. Null means that ctx had none to give away, as
  // with a lent one, and the cells are then copied.
  if ((record->m_pValues = ctx.ReleaseSeries()) != nullptr) {
    record->m_nCount = length;
  } else {
    record->SetSize(length, record->m_nCount);
    for (int i = 0; record->m_pValues && i < length; i++)
      if (carries(i)) CopyDoubleValue(&record->m_pValues[i], &ctx.series[i]);
  }
  if (caller) {
    // The caller needs cells of its own, because the record may be gone before they are read, as
    // in CalcLineReference.
    caller->SetResultSeries(length, DoubleValue{kNoValue, nullptr});
    const DoubleValue* cells = record->m_pValues ? record->m_pValues : ctx.series;
    for (int i = 0; caller->series && cells && i < length; i++)
      if (cells[i].m_dValue != kNoValue || cells[i].m_pAttached) CopyDoubleValue(&caller->series[i], &cells[i]);
  }
  return 1;
}

CStringArray& CExpression::GetParamPrompt() {
  // There is one array per thread, and the next call on that thread empties it, so a caller that
  // needs the texts longer must copy them.
  static thread_local CStringArray prompt;
  prompt.RemoveAll();
  CMapVariabile* params = m_pParams ? m_pParams : (m_pParent ? m_pParent->GetParamVar() : nullptr);
  if (!params || params->GetOrderCount() == 0) return prompt;
  prompt.Add(" 请设置计算参数：");
  for (int i = 0; i < params->GetOrderCount(); i++) {
    CValue* value = params->GetOrderAt(i);
    if (!value || !value->IsStyle(VALUE_NUMERIC)) continue;
    CNumericValue* number = static_cast<CNumericValue*>(value);
    CString name, minimum, maximum, line;
    name.Format("%s:", params->GetKeyByValue(value).GetString());
    minimum.Format("%f", number->GetMin());
    maximum.Format("%f", number->GetMax());
    // The number is the place in the map, not a count of texts: if the second of three is not
    // numeric, they say Param#1 and Param#3.
    line.Format("%sParam#%i(%s-%s)", name.GetString(), i + 1, FormatTrimZeros(minimum).GetString(),
                FormatTrimZeros(maximum).GetString());
    prompt.Add(line);
  }
  return prompt;
}

// Adds a new record for each drawn line; whoever holds lines must delete them. The result is the
// size of the whole list, including records that were in it before, or 0 when there are no
// variables.
int CollectLineProperties(CExpression* formula, CString* paramValues,
                          CArray<CFormulaDrawParam*, CFormulaDrawParam*>* lines) {
  CMapVariabile* variables = formula ? formula->GetVariables() : nullptr;
  if (!variables || !lines) return 0;
  constexpr int kExtraValues = 4;
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    CValue* variable = variables->GetOrderAt(i);
    if (!variable || !variable->IsStyle(VALUE_FORMULA)) continue;
    CExpValue* line = static_cast<CExpValue*>(variable);
    // Taken from the first variable alone and before the drawn test, so a first variable that is
    // not drawn still supplies the text.
    if (i == 0 && paramValues && line->GetExpression())
      *paramValues = CExpression::GetParamValuesText(line->GetExpression());
    if (!line->IsStyle(VALUE_DRAWN_LINE)) continue;
    CFormulaDrawParam* record = new CFormulaDrawParam;
    // The zeros also end m_szName, since strncpy copies at most one byte less than its size. An
    // unnamed line keeps an empty name.
    memset(record, 0, sizeof(*record));
    record->m_dwFlags = VALUE_DRAWN_LINE;
    if (!line->IsStyle(VALUE_UNNAMED_LINE))
      strncpy(record->m_szName, variables->GetKeyByValue(line), sizeof(record->m_szName) - 1);
    CMapVariabile* extras = line->GetParamMap();
    // The first extra is merged into the flags and the next three fill m_nValues: extras 3, 255
    // and 2 add 3 to the flags' bits and set m_nValues[0] to 255 and m_nValues[1] to 2. Extras
    // after the fourth are ignored.
    for (int k = 0; extras && k < extras->GetOrderCount() && k < kExtraValues; k++) {
      CalcContext at;
      at.Init(CALC_SINGLE_BAR);
      int value = (int)extras->GetOrderAt(k)->GetValue(&at);
      if (k == 0) record->m_dwFlags |= (DWORD)value;
      else record->m_nValues[k - 1] = value;
    }
    lines->Add(record);
  }
  return (int)lines->GetSize();
}
