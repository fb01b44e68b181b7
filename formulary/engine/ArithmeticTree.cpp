// Arithmetic over series (+, -, *, /) calculated a block of bars at a time:
// the operands that are not arithmetic (prices, lines, calls, constants) are
// calculated first, in the order the operators would calculate them, then
// every operator's cells of a block are made in a small array that stays in
// the cache, and only the tree's result is written as a series. EMA and SMA
// operands step their running averages inside the same blocks, side by
// side, so their chains of divisions overlap; a spread of a price comes as
// plain doubles instead of a series. A cell is what the operators
// one by one would give: no value where an operand has none, where the
// result is not a finite number, or where a divisor is 0.
#include "formulary/engine/ArithmeticTree.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cmath>
#include <memory>
#include <vector>

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/Recurrences.h"
#include "formulary/engine/SeriesCells.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int kBlock = 256;
// The most nodes (operators and operands) a tree calculated so may have.
constexpr int kMaxNodes = 16;

bool IsArithmetic(const nodElement* node) {
  if (!node) return false;
  switch (node->code) {
    case NODE_ADD:
    case NODE_SUBTRACT:
    case NODE_MULTIPLY:
    case NODE_DIVIDE:
      return true;
    default:
      return false;
  }
}

// The nodes of the arithmetic tree under node, its operands counted once
// each; stops counting past kMaxNodes.
int CountNodes(const nodElement* node) {
  if (!IsArithmetic(node)) return 1;
  int left = CountNodes(node->left);
  if (left > kMaxNodes) return left;
  return 1 + left + CountNodes(node->right);
}

FunctionHandler HandlerOf(const nodElement* node) {
  FunctionParam* param = node ? node->GetFunctionParam() : nullptr;
  return param && param->m_pFunction ? param->m_pFunction->m_pHandler : nullptr;
}

FunctionArgs* ArgsOf(const nodElement* node) {
  FunctionParam* param = node ? node->GetFunctionParam() : nullptr;
  return param ? param->m_pArgs : nullptr;
}

// A call that may be kept for a later line: a spread or MA of a price
// with a number written in the formula.
bool IsKeptKind(const nodElement* node) {
  FunctionHandler handler = HandlerOf(node);
  const FunctionHandler kinds[] = {StdFunction,   StdpFunction,   VarFunction, VarpFunction,
                                   DevsqFunction, AvedevFunction, MaFunction};
  if (std::find(std::begin(kinds), std::end(kinds), handler) == std::end(kinds)) return false;
  FunctionArgs* args = ArgsOf(node);
  if (!args || args->Count() != 2) return false;
  const nodElement* price = args->Item(0);
  const nodElement* number = args->Item(1);
  FunctionHandler read = HandlerOf(price);
  bool plain = read == OpenFunction || read == HighFunction || read == LowFunction || read == CloseFunction;
  return plain && (!ArgsOf(price) || ArgsOf(price)->Count() == 0) && number && number->code == NODE_CONSTANT;
}

bool SameCall(const nodElement* a, const nodElement* b) {
  if (!IsKeptKind(a) || !IsKeptKind(b) || HandlerOf(a) != HandlerOf(b)) return false;
  return HandlerOf(ArgsOf(a)->Item(0)) == HandlerOf(ArgsOf(b)->Item(0)) &&
         ArgsOf(a)->Item(1)->m_dValue == ArgsOf(b)->Item(1)->m_dValue;
}

// The operand of an arithmetic tree under node that is the same call as
// call, or null.
const nodElement* FindSameCall(const nodElement* node, const nodElement* call) {
  if (!node) return nullptr;
  if (!IsArithmetic(node)) return SameCall(node, call) ? node : nullptr;
  if (const nodElement* left = FindSameCall(node->left, call)) return left;
  return FindSameCall(node->right, call);
}

// The first later line of line's formula with the same call in the
// arithmetic tree of its root; its node in found.
CExpression* LaterLineWithCall(CExpression* line, const nodElement* call, const nodElement*& found) {
  CExpression* parent = line->m_pParent;
  CMapVariabile* lines = parent ? parent->GetVariables() : nullptr;
  bool after = false;
  for (int i = 0; lines && i < lines->GetOrderCount(); i++) {
    CValue* value = lines->GetOrderAt(i);
    if (!value || !value->IsStyle(VALUE_FORMULA)) continue;
    CExpression* other = static_cast<CExpValue*>(value)->GetExpression();
    if (other == line) {
      after = true;
      continue;
    }
    nodElement* root = other ? other->GetRoot() : nullptr;
    if (after && IsArithmetic(root) && (found = FindSameCall(root, call)) != nullptr) return other;
  }
  return nullptr;
}

inline bool IsValue(double x) { return x != kNoValue; }
inline double Finite(double x) { return std::isfinite(x) ? x : kNoValue; }

// One operator's cell from its operands' cells, as the operator gives it.
inline double Combine(int code, double a, double b) {
  if (!IsValue(a) || !IsValue(b)) return kNoValue;
  switch (code) {
    case NODE_ADD:
      return Finite(a + b);
    case NODE_SUBTRACT:
      return Finite(a - b);
    case NODE_MULTIPLY:
      return Finite(a * b);
    default:
      return b != 0 ? Finite(a / b) : kNoValue;
  }
}

struct Node {
  enum Kind { kScalar, kSeries, kPlain, kAverage, kOperator } kind = kScalar;
  // An operator: its code and operands.
  int code = 0, left = -1, right = -1;
  // A scalar operand's value, or an operator's over scalars.
  double value = kNoValue;
  // A series operand (or an average's data) and its cells, kept when its
  // series is handed on to the result.
  std::unique_ptr<Argument> operand;
  const DoubleValue* x = nullptr;
  int length = 0;
  std::unique_ptr<Recurrence> average;
  // A spread's cells as plain doubles (length of them), for a kPlain node.
  PlainCells plain;
  // Whether a series is under the node.
  bool series = false;
  // The node's cells of the block in hand: in its own array, or for a
  // kPlain node wholly inside its cells, those cells.
  double* cells = nullptr;
  double* own = nullptr;
};

class Tree {
 public:
  Tree(CExpression* formula, CalcContext* result) : m_formula(formula), m_result(result) { m_nodes.reserve(kMaxNodes); }

  // Calculates the operands under node in order and builds its nodes; the
  // index of node's own.
  int Build(nodElement* node) {
    if (IsArithmetic(node)) {
      int left = Build(node->left);
      int right = Build(node->right);
      Node& op = Add(Node::kOperator);
      op.code = node->code;
      op.left = left;
      op.right = right;
      op.series = m_nodes[(size_t)left].series || m_nodes[(size_t)right].series;
      if (!op.series) op.value = Combine(op.code, m_nodes[(size_t)left].value, m_nodes[(size_t)right].value);
      return (int)m_nodes.size() - 1;
    }
    if (BuildAverage(node)) return (int)m_nodes.size() - 1;
    std::unique_ptr<Argument> operand(new Argument);
    PlainCells plain;
    int plainLength = 0;
    if (!TakeKeptCall(node, *operand, plain, plainLength)) {
      // A spread of a price over a number written in the formula goes into
      // plain doubles (its arguments have no effects, so they may be
      // evaluated again when it gives no series); the price's cells that a
      // later line with the same call checks are copied while it reads them.
      const nodElement* found = nullptr;
      PlainCells input;
      bool later = !m_keptFor && IsKeptKind(node) && LaterLineWithCall(m_formula, node, found);
      if (IsKeptKind(node) && HandlerOf(node) != MaFunction &&
          CalcSpreadCells(HandlerOf(node), m_formula, ArgsOf(node), m_result, plain, plainLength,
                          later ? &input : nullptr)) {
        KeepForLaterLine(node, nullptr, (int)m_nodes.size(), std::move(input), plainLength);
      } else {
        operand->Evaluate(m_formula, node, m_result);
        KeepForLaterLine(node, operand.get(), -1);
      }
    }
    if (plain) {
      Node& leaf = Add(Node::kPlain);
      leaf.value = kSeriesMarker;
      leaf.series = true;
      leaf.plain = std::move(plain);
      leaf.length = plainLength;
      m_length = std::max(m_length, leaf.length);
      return (int)m_nodes.size() - 1;
    }
    Node& leaf = Add(operand->IsSeries() ? Node::kSeries : Node::kScalar);
    leaf.value = operand->value;
    leaf.series = operand->IsSeries();
    leaf.x = operand->Cells();
    leaf.length = operand->Length();
    if (leaf.series) m_length = std::max(m_length, leaf.length);
    leaf.operand = std::move(operand);
    return (int)m_nodes.size() - 1;
  }

  // The tree's value: a scalar, or kSeriesMarker with the series in the
  // result context.
  double Calculate(int root, bool reportsErrors) {
    Node& last = m_nodes[(size_t)root];
    if (!last.series) return TopScalar(last, reportsErrors);
    DoubleValue* out = m_result->TakeResultSeries(m_length, Donor());
    if (!out) return kNoValue;
    std::unique_ptr<double[]> storage(new double[m_nodes.size() * kBlock]);
    std::vector<Node*> averages;
    for (size_t i = 0; i < m_nodes.size(); i++) {
      Node& node = m_nodes[i];
      node.cells = node.own = storage.get() + i * kBlock;
      if (!node.series) std::fill(node.cells, node.cells + kBlock, node.value);
      if (node.kind == Node::kAverage) averages.push_back(&node);
    }
    if (m_kept && averages.size() == 2) {
      m_kept->output = NewPlainCells((size_t)m_length);
      m_kept->length = m_length;
    } else {
      m_kept.reset();
    }
    int lastBlock = 0;
    for (int block = 0; block < m_length; block += kBlock) {
      const int count = std::min(kBlock, m_length - block);
      lastBlock = block;
      if (m_kept && block > 0) {
        StepWithFollower(*averages[0], *averages[1], block, count);
      } else {
        StepAverages(averages, block, count);
      }
      for (Node& node : m_nodes) {
        if (node.kind == Node::kSeries) Copy(node, block, count);
        if (node.kind == Node::kPlain) CopyPlain(node, block, count);
        if (node.kind != Node::kOperator || !node.series) continue;
        const double* a = m_nodes[(size_t)node.left].cells;
        const double* b = m_nodes[(size_t)node.right].cells;
        Apply(node.code, a, b, count, node.cells);
      }
      PutCells(out + block, last.cells, count);
      if (m_kept) std::copy(last.cells, last.cells + count, m_previous);
    }
    if (m_kept) {
      // The follower's last block, alone.
      m_kept->recurrence.RunPlain(m_previous, m_length - lastBlock, m_kept->output.get() + lastBlock);
      KeepAverage(m_follower, m_kept.release());
    }
    return kSeriesMarker;
  }

  // An EMA or SMA of this line in a later line, made beside this line's
  // pair of averages (see KeptAverage): the later line and its recurrence.
  void Follow(CExpression* follower, FunctionArgs* call, const Recurrence& recurrence) {
    m_follower = follower;
    m_kept.reset(new KeptAverage);
    m_kept->call = call;
    m_kept->recurrence.keep = recurrence.keep;
    m_kept->recurrence.weight = recurrence.weight;
    m_kept->recurrence.divisor = recurrence.divisor;
  }

 private:
  Node& Add(Node::Kind kind) {
    m_nodes.emplace_back();
    m_nodes.back().kind = kind;
    return m_nodes.back();
  }

  // The call's series kept by an earlier line, when its price still has
  // the cells it was made from; the kept series is dropped either way.
  bool TakeKeptCall(nodElement* node, Argument& operand, PlainCells& plain, int& plainLength) {
    if (!m_formula->m_pKeptCall || m_formula->m_pKeptCall->call != node) return false;
    std::unique_ptr<KeptCall> kept(m_formula->m_pKeptCall);
    m_formula->m_pKeptCall = nullptr;
    Argument price;
    price.Evaluate(m_formula, ArgsOf(node)->Item(0), m_result);
    if (!price.IsSeries() || price.Length() != kept->inputLength ||
        !SameCells(price.Cells(), kept->input.get(), kept->inputLength))
      return false;
    if (kept->plain) {
      plain = std::move(kept->plain);
      plainLength = kept->length;
      return true;
    }
    operand.ctx.InitFrom(m_result);
    operand.ctx.series = kept->series;
    operand.ctx.length = kept->length;
    operand.value = kSeriesMarker;
    kept->series = nullptr;
    return true;
  }

  // A call whose series a later line's same call may take: its price's
  // cells now, and the operand whose series (or the node whose plain
  // doubles, when operand is null) is kept once the tree is done.
  void KeepForLaterLine(nodElement* node, Argument* operand, int plainNode, PlainCells input = nullptr,
                        int inputLength = 0) {
    const nodElement* found = nullptr;
    CExpression* later = m_keptFor || !IsKeptKind(node) ? nullptr : LaterLineWithCall(m_formula, node, found);
    if (!later) return;
    if (operand && (!operand->IsSeries() || (operand->ctx.flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES))))
      return;
    Argument price;
    price.Evaluate(m_formula, ArgsOf(node)->Item(0), m_result);
    if (!price.IsSeries()) return;
    m_keptCall.reset(new KeptCall);
    m_keptCall->call = found;
    m_keptCall->inputLength = price.Length();
    if (input && inputLength == price.Length()) {
      m_keptCall->input = std::move(input);
    } else {
      m_keptCall->input = NewPlainCells((size_t)price.Length());
      CopyCells(price.Cells(), price.Length(), m_keptCall->input.get());
    }
    m_keptFor = later;
    m_keptOperand = operand;
    m_keptPlainNode = plainNode;
  }

 public:
  // Hands the kept call's series to its later line, unless it went into
  // the result.
  void HandOnKeptCall() {
    if (!m_keptFor) return;
    bool kept = false;
    if (!m_keptOperand) {
      Node& node = m_nodes[(size_t)m_keptPlainNode];
      m_keptCall->length = node.length;
      m_keptCall->plain = std::move(node.plain);
      kept = true;
    } else {
      CalcContext& c = m_keptOperand->ctx;
      if (c.HasSeries() && !(c.flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES))) {
        m_keptCall->length = c.length;
        m_keptCall->series = c.ReleaseSeries();
        kept = true;
      }
    }
    if (kept) {
      DropKeptCall(m_keptFor);
      m_keptFor->m_pKeptCall = m_keptCall.release();
    }
    m_keptFor = nullptr;
  }

 private:
  // An EMA or SMA call whose arguments give a running average over a
  // series: its node, with the arguments calculated as the function does.
  // A call that gives no series is a scalar operand without value.
  bool BuildAverage(nodElement* node) {
    FunctionParam* param = node ? node->GetFunctionParam() : nullptr;
    FunctionHandler handler = param && param->m_pFunction ? param->m_pFunction->m_pHandler : nullptr;
    if (handler != EmaFunction && handler != SmaFunction) return false;
    std::unique_ptr<Recurrence> average(new Recurrence);
    DoubleValue result;
    int status = -1;
    bool series = handler == EmaFunction ? PrepareEma(*average, &result, m_formula, param->m_pArgs, m_result, &status)
                                         : PrepareSma(*average, &result, m_formula, param->m_pArgs, m_result, &status);
    Node& leaf = Add(series ? Node::kAverage : Node::kScalar);
    leaf.series = series;
    if (series) {
      m_length = std::max(m_length, average->length);
      leaf.average = std::move(average);
    }
    return true;
  }

  // A series operand's cells of a block; no value past its end.
  static void Copy(Node& node, int block, int count) {
    const DoubleValue* x = node.x + block;
    const int within = std::max(0, std::min(count, node.length - block));
    CopyCells(x, within, node.cells);
    std::fill(node.cells + within, node.cells + count, kNoValue);
  }

  // A spread's plain cells of a block; no value past its end.
  static void CopyPlain(Node& node, int block, int count) {
    const int within = std::max(0, std::min(count, node.length - block));
    if (within == count) {
      node.cells = node.plain.get() + block;
      for (int k = 0; k < count; k += 8) PrefetchRead(node.cells + k);
      return;
    }
    node.cells = node.own;
    std::copy(node.plain.get() + block, node.plain.get() + block + within, node.cells);
    std::fill(node.cells + within, node.cells + count, kNoValue);
  }

#if defined(__x86_64__)
  // Apply's cells four at a time, as many as fit in count; how many.
  __attribute__((target("avx2"))) static int ApplyFours(int code, const double* a, const double* b, int count,
                                                        double* cells) {
    const LeavingWideLoop leaving;
    const __m256d none = _mm256_set1_pd(kNoValue), zero = _mm256_setzero_pd();
    int k = 0;
    for (; k + 4 <= count; k += 4) {
      __m256d x = _mm256_loadu_pd(a + k), y = _mm256_loadu_pd(b + k), z;
      __m256d ok = _mm256_and_pd(_mm256_cmp_pd(x, none, _CMP_NEQ_UQ), _mm256_cmp_pd(y, none, _CMP_NEQ_UQ));
      switch (code) {
        case NODE_ADD:
          z = _mm256_add_pd(x, y);
          break;
        case NODE_SUBTRACT:
          z = _mm256_sub_pd(x, y);
          break;
        case NODE_MULTIPLY:
          z = _mm256_mul_pd(x, y);
          break;
        default:
          z = _mm256_div_pd(x, y);
          ok = _mm256_and_pd(ok, _mm256_cmp_pd(y, zero, _CMP_NEQ_UQ));
          break;
      }
      ok = _mm256_and_pd(ok, _mm256_cmp_pd(_mm256_sub_pd(z, z), zero, _CMP_EQ_OQ));
      _mm256_storeu_pd(cells + k, _mm256_blendv_pd(none, z, ok));
    }
    return k;
  }

  // ApplyFours eight cells at a time where the processor has AVX-512.
  __attribute__((target("avx512f"))) static int ApplyEights(int code, const double* a, const double* b, int count,
                                                            double* cells) {
    const LeavingWideLoop leaving;
    const __m512d none = _mm512_set1_pd(kNoValue), zero = _mm512_setzero_pd();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
      __m512d x = _mm512_loadu_pd(a + k), y = _mm512_loadu_pd(b + k), z;
      __mmask8 ok = _mm512_cmp_pd_mask(x, none, _CMP_NEQ_UQ) & _mm512_cmp_pd_mask(y, none, _CMP_NEQ_UQ);
      switch (code) {
        case NODE_ADD:
          z = _mm512_add_pd(x, y);
          break;
        case NODE_SUBTRACT:
          z = _mm512_sub_pd(x, y);
          break;
        case NODE_MULTIPLY:
          z = _mm512_mul_pd(x, y);
          break;
        default:
          z = _mm512_div_pd(x, y);
          ok &= _mm512_cmp_pd_mask(y, zero, _CMP_NEQ_UQ);
          break;
      }
      ok &= _mm512_cmp_pd_mask(_mm512_sub_pd(z, z), zero, _CMP_EQ_OQ);
      _mm512_storeu_pd(cells + k, _mm512_mask_blend_pd(ok, none, z));
    }
    return k;
  }
#endif

  static void Apply(int code, const double* a, const double* b, int count, double* cells) {
    int k = 0;
#if defined(__x86_64__)
    if (HasAvx512()) {
      k = ApplyEights(code, a, b, count, cells);
    } else if (HasAvx2()) {
      k = ApplyFours(code, a, b, count, cells);
    }
#endif
#if defined(__SSE2__)
    const __m128d none = _mm_set1_pd(kNoValue), zero = _mm_setzero_pd();
    for (; k + 2 <= count; k += 2) {
      __m128d x = _mm_loadu_pd(a + k), y = _mm_loadu_pd(b + k), z;
      __m128d ok = _mm_and_pd(_mm_cmpneq_pd(x, none), _mm_cmpneq_pd(y, none));
      switch (code) {
        case NODE_ADD:
          z = _mm_add_pd(x, y);
          break;
        case NODE_SUBTRACT:
          z = _mm_sub_pd(x, y);
          break;
        case NODE_MULTIPLY:
          z = _mm_mul_pd(x, y);
          break;
        default:
          z = _mm_div_pd(x, y);
          ok = _mm_and_pd(ok, _mm_cmpneq_pd(y, zero));
          break;
      }
      // Finite: z - z is 0 only for a finite z.
      ok = _mm_and_pd(ok, _mm_cmpeq_pd(_mm_sub_pd(z, z), zero));
      _mm_storeu_pd(cells + k, _mm_or_pd(_mm_and_pd(ok, z), _mm_andnot_pd(ok, none)));
    }
#endif
    for (; k < count; k++) cells[k] = Combine(code, a[k], b[k]);
  }

  // The averages' cells of a block, two running side by side.
  static void StepAverages(const std::vector<Node*>& averages, int block, int count) {
    size_t i = 0;
    for (; i + 2 <= averages.size(); i += 2) StepPair(*averages[i], *averages[i + 1], block, count);
    if (i < averages.size()) StepOne(*averages[i], block, count);
  }

  static void StepOne(Node& node, int block, int count) {
    Recurrence& r = *node.average;
    const int within = std::max(0, std::min(count, r.length - block));
    r.Run(block, block + within, node.cells);
    std::fill(node.cells + within, node.cells + count, kNoValue);
  }

  static void StepPair(Node& first, Node& second, int block, int count) {
    Recurrence& r = *first.average;
    Recurrence& s = *second.average;
    const int within =
        std::min(std::max(0, std::min(count, r.length - block)), std::max(0, std::min(count, s.length - block)));
    Recurrence::RunPair(r, s, block, block + within, first.cells, second.cells);
    // Past the shorter data, each goes on alone.
    StepTail(first, block, within, count);
    StepTail(second, block, within, count);
  }

  // The pair's cells of a block and, in the same loop, the follower's of the
  // block before (one block behind: its data are this tree's result cells
  // of that block, in m_previous).
  void StepWithFollower(Node& first, Node& second, int block, int count) {
    Recurrence& r = *first.average;
    Recurrence& s = *second.average;
    const int within =
        std::min(std::max(0, std::min(count, r.length - block)), std::max(0, std::min(count, s.length - block)));
    const double* in = m_previous;
    double* cells = m_kept->output.get() + (block - kBlock);
    Recurrence::RunTriple(r, s, m_kept->recurrence, block, block + within, first.cells, second.cells, in, cells);
    m_kept->recurrence.RunPlain(in + within, kBlock - within, cells + within);
    StepTail(first, block, within, count);
    StepTail(second, block, within, count);
  }

  static void StepTail(Node& node, int block, int from, int count) {
    Recurrence& r = *node.average;
    const int within = std::max(from, std::min(count, r.length - block));
    r.Run(block + from, block + within, node.cells + from);
    std::fill(node.cells + within, node.cells + count, kNoValue);
  }

  // An operand that owns a series of the result's length, which the result
  // may be made in: its cells of a block are read before the block is
  // written.
  CalcContext* Donor() {
    for (Node& node : m_nodes) {
      Argument* operand = node.kind == Node::kSeries    ? node.operand.get()
                          : node.kind == Node::kAverage ? &node.average->data
                                                        : nullptr;
      if (!operand) continue;
      const CalcContext& c = operand->ctx;
      if (c.HasSeries() && c.length == m_length && !(c.flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES)))
        return &operand->ctx;
    }
    return nullptr;
  }

  // A tree over scalars only: its value, a division by 0 at the top
  // reported as the operator reports it.
  double TopScalar(const Node& top, bool reportsErrors) {
    if (top.kind == Node::kOperator && top.code == NODE_DIVIDE && reportsErrors) {
      double a = m_nodes[(size_t)top.left].value, b = m_nodes[(size_t)top.right].value;
      if (IsValue(a) && IsValue(b) && b == 0) ReportError(-1001, -1, -1);
    }
    return top.value;
  }

  CExpression* m_formula;
  CalcContext* m_result;
  std::vector<Node> m_nodes;
  int m_length = 0;
  CExpression* m_follower = nullptr;
  std::unique_ptr<KeptAverage> m_kept;
  // The result's cells of the block before, the follower's data.
  double m_previous[kBlock];
  CExpression* m_keptFor = nullptr;
  std::unique_ptr<KeptCall> m_keptCall;
  Argument* m_keptOperand = nullptr;
  int m_keptPlainNode = -1;
};

}  // namespace

bool CalcArithmeticTree(CExpression* formula, nodElement* node, CalcContext* result, double* value) {
  if (!formula || !result || !IsArithmetic(node) || CountNodes(node) > kMaxNodes) return false;
  Tree tree(formula, result);
  // The tree of a whole line: a later line's average of this one is made
  // beside it.
  CExpression* follower = nullptr;
  Recurrence recurrence;
  if (node == formula->GetRoot() && FindAverageOfLine(formula, follower, recurrence))
    tree.Follow(follower, follower->GetRoot()->GetFunctionParam()->m_pArgs, recurrence);
  *value = tree.Calculate(tree.Build(node), CalcContext::ReportsErrors(result));
  tree.HandOnKeptCall();
  return true;
}

KeptCall::~KeptCall() {
  if (series && HostFree) HostFree(series, kHostSeries);
}

void DropKeptCall(CExpression* line) {
  delete line->m_pKeptCall;
  line->m_pKeptCall = nullptr;
}
