// Block statistics over the current quotes of a block's members: volume,
// amount, number of members, turnover, price-earnings ratio, plain and
// capital-weighted change and the member that rose or fell most. A member
// counts when it is present and its current price is above 0. The
// functions that read a member's finance data switch the formula's data
// source to that member and put it back on the caller's instrument after.
#include <cmath>
#include <cstring>

#include "formulary/engine/BlockFunctions.h"
#include "formulary/engine/BuiltinSupport.h"

namespace {

constexpr double kSmallest = 0.0001;
constexpr double kPercent = 100.0;
constexpr int kBlockStatus = -10000;
constexpr int kCountStatus = -20000;
constexpr int kVolumeHundreds = 100;

const BlockMemberList* MemberList(FunctionArgs* args) {
  nodElement* first = args ? args->Item(0) : nullptr;
  if (!first || first->code != NODE_MEMBER_LIST || !first->payload) return nullptr;
  const BlockMemberList* list = static_cast<const BlockMemberList*>(first->payload);
  return list->m_pMembers && list->m_nCount > 0 ? list : nullptr;
}

bool Counts(const BlockMemberQuote* member) { return member && member->m_lNewPrice > 0; }

double VolumeOf(const BlockMemberQuote* member) {
  return member->m_nVolumeUnitFlag > 0 ? (double)member->m_lTotal : (double)(member->m_lTotal / kVolumeHundreds);
}

// Keeps the data source's instrument and finance record while the call
// visits the members, and puts them back.
class SourceVisit {
 public:
  explicit SourceVisit(CQVDataSource* source) : m_source(source) {
    m_stock = *source->m_pStock;
    m_option = source->m_nBlockOption;
    memcpy(m_finance, source->m_finance, sizeof(m_finance));
  }
  ~SourceVisit() {
    m_source->SetStock(&m_stock, m_option);
    memcpy(m_source->m_finance, m_finance, sizeof(m_finance));
  }
  SourceVisit(const SourceVisit&) = delete;
  SourceVisit& operator=(const SourceVisit&) = delete;

  void SwitchTo(const BlockMemberQuote* member) {
    StockRecord stock;
    memset(&stock, 0, sizeof(stock));
    stock.m_code = member->m_code;
    m_source->SetStock(&stock, 0);
    m_source->LoadFinance(&stock.m_code);
  }
  double Capital() {
    DoubleValue value;
    m_source->GetTradableCapital(&value);
    return value.m_dValue;
  }

 private:
  CQVDataSource* m_source;
  StockRecord m_stock;
  int m_option;
  BYTE m_finance[sizeof(CQVDataSource::m_finance)];
};

// The previous close of a member: the host's instrument record's, else the
// member's own.
int PreviousClose(CQVDataSource* source, const BlockMemberQuote* member) {
  char code[sizeof(member->m_code.code) + 1] = {};
  memcpy(code, member->m_code.code, sizeof(member->m_code.code));
  const char* text = code;
  const auto* instrument =
      source ? reinterpret_cast<const StockUserInfo*>(source->QueryHost(HOST_INSTRUMENT_BY_CODE, (LPARAM)&text))
             : nullptr;
  return instrument ? instrument->prevClose : member->m_lPrevClose;
}

// The change of a member in percent; a previous close of 0 divides by 1.
double ChangeOf(CQVDataSource* source, const BlockMemberQuote* member) {
  int previous = PreviousClose(source, member);
  double divisor = previous != 0 ? previous : 1;
  return (member->m_lNewPrice - previous) * kPercent / divisor;
}

// Calls visit(member, position) for every counted member, in list order,
// until it answers false; false when it did.
template <class Visit>
bool ForEachCounted(const BlockMemberList* list, Visit visit) {
  for (int i = 0; i < list->m_nCount; i++) {
    const BlockMemberQuote* member = list->m_pMembers[i];
    if (Counts(member) && !visit(member, i)) return false;
  }
  return true;
}

struct BlockCall {
  const BlockMemberList* list = nullptr;
  CQVDataSource* source = nullptr;
};

// The member list and the formula's own data source (when needed); false
// with result set when the call gives no value.
bool Start(BlockCall& call, DoubleValue* result, CExpression* formula, FunctionArgs* args, int* status, int startStatus,
           bool needsSource) {
  *status = startStatus;
  call.list = MemberList(args);
  call.source = GetFormulaDataSource(formula);
  if (!call.list || (needsSource && !call.source)) {
    SetResult(result, kNoValue);
    return false;
  }
  return true;
}

}  // namespace

FORMULA_HANDLER(BlockCountFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kCountStatus, false)) return result;
  return SetResult(result, call.list->m_nCount);
}

namespace {

DoubleValue* BlockSum(DoubleValue* result, CExpression* formula, FunctionArgs* args, int* status, bool volume) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, false)) return result;
  double sum = 0;
  int counted = 0;
  ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    sum += volume ? VolumeOf(member) : member->m_fAmount;
    counted++;
    return true;
  });
  return SetResult(result, counted ? sum : kNoValue);
}

bool UsableCapital(double capital) { return fabs(capital) > kSmallest && capital != kNotAvailable; }

}  // namespace

FORMULA_HANDLER(BlockVolumeFunction) { return BlockSum(result, formula, args, status, true); }
FORMULA_HANDLER(BlockAmountFunction) { return BlockSum(result, formula, args, status, false); }

FORMULA_HANDLER(BlockDealFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, true)) return result;
  SourceVisit visit(call.source);
  double volume = 0, capital = 0;
  bool usable = ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    visit.SwitchTo(member);
    double own = visit.Capital();
    volume += VolumeOf(member);
    capital += own;
    return UsableCapital(own);
  });
  return SetResult(result, usable && fabs(capital) > kSmallest ? volume / capital : kNoValue);
}

FORMULA_HANDLER(BlockTurnoverFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, true)) return result;
  SourceVisit visit(call.source);
  double sum = 0;
  int counted = 0;
  bool usable = ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    visit.SwitchTo(member);
    double capital = visit.Capital();
    if (!UsableCapital(capital)) return false;
    sum += VolumeOf(member) / capital;
    counted++;
    return true;
  });
  return SetResult(result, usable && counted ? sum / counted : kNoValue);
}

FORMULA_HANDLER(BlockEarningsRatioFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, true)) return result;
  SourceVisit visit(call.source);
  double sum = 0;
  int counted = 0;
  ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    visit.SwitchTo(member);
    DoubleValue earnings;
    call.source->GetFinanceValue(&earnings, kEarningsFinanceId);
    if (earnings.m_dValue == 0 || earnings.m_dValue == kNotAvailable) return true;
    int unit = (int)call.source->QueryHost(HOST_PRICE_UNIT, (LPARAM)&member->m_code);
    sum += member->m_lNewPrice / (earnings.m_dValue * (unit != 0 ? unit : 1));
    counted++;
    return true;
  });
  return SetResult(result, counted ? sum / counted : kNoValue);
}

FORMULA_HANDLER(BlockChangeFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, false)) return result;
  double sum = 0;
  int counted = 0;
  ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    sum += ChangeOf(call.source, member);
    counted++;
    return true;
  });
  return SetResult(result, counted ? sum / counted : kNoValue);
}

FORMULA_HANDLER(BlockWeightedChangeFunction) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, kBlockStatus, true)) return result;
  SourceVisit visit(call.source);
  double weighted = 0, weights = 0;
  ForEachCounted(call.list, [&](const BlockMemberQuote* member, int) {
    visit.SwitchTo(member);
    double capital = visit.Capital();
    if (capital == 0 || capital == kNotAvailable) capital = 1;
    weighted += capital * ChangeOf(call.source, member);
    weights += capital;
    return true;
  });
  return SetResult(result, fabs(weights) > kSmallest ? weighted / weights : kNoValue);
}

namespace {

// The position of the member with the largest rise (or fall); -1 when none
// moved that way. A member without a previous close has no change.
DoubleValue* Leader(DoubleValue* result, CExpression* formula, FunctionArgs* args, int* status, bool rise) {
  BlockCall call;
  if (!Start(call, result, formula, args, status, 0, false)) return result;
  int leader = -1;
  double best = 0;
  ForEachCounted(call.list, [&](const BlockMemberQuote* member, int position) {
    int previous = PreviousClose(call.source, member);
    if (previous == 0) return true;
    double change = (member->m_lNewPrice - previous) * kPercent / previous;
    if (rise ? change > best : change < best) {
      best = change;
      leader = position;
    }
    return true;
  });
  return SetResult(result, leader);
}

}  // namespace

FORMULA_HANDLER(BlockLeaderUpFunction) { return Leader(result, formula, args, status, true); }
FORMULA_HANDLER(BlockLeaderDownFunction) { return Leader(result, formula, args, status, false); }
