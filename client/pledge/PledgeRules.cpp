/*
 * Turns the texts of the forms into verdicts and the request's detail list, with no window
 * touched. The form checks stop at the first fault and return its message with the control to
 * focus. Dates take two routes: ToTime proves a calendar day for DaysBetween and CellDate, while
 * DateNumber just orders texts as numbers. BuildDetailList must run before RefusedDetails, which
 * reads its count and total along with the same rows. Nothing is stored here; ids, unit names and
 * the account are looked up at each call.
 */
#include "client/pledge/PledgeRules.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>

#include "client/business/CodeTableMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MyLog.h"
#include "client/pledge/PledgeResource.h"

namespace {
// Casting NaN or a double outside 64 bits is undefined, so those cases are settled before the
// cast. The bound 9.2e18 lies just below 2^63. Otherwise the fraction is dropped: 1000.9 gives
// 1000.
std::int64_t Truncate(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Accepts eight digits that name a real day from 1900 on. On false, *out is left untouched, so
// callers may not read it.
bool ToTime(const std::string& ymd, std::tm* out) {
  if (ymd.size() != 8) return false;
  for (char c : ymd)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  std::tm t = {};
  t.tm_year = std::atoi(ymd.substr(0, 4).c_str()) - 1900;
  t.tm_mon = std::atoi(ymd.substr(4, 2).c_str()) - 1;
  t.tm_mday = std::atoi(ymd.substr(6, 2).c_str());
  // At noon UTC no day converts to -1, so -1 below can only mean failure; 19691231, for example,
  // gives -43200.
  t.tm_hour = 12;
  if (t.tm_year < 0 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1) return false;
  // timegm normalises its argument, so a day past the month's end moves on: 20150230 comes back as
  // 2 March and the month comparison refuses it.
  std::tm check = t;
  if (timegm(&check) == -1) return false;
  if (check.tm_mon != t.tm_mon || check.tm_mday != t.tm_mday) return false;
  *out = t;
  return true;
}

// Year, month and day in this order compare correctly as one number. An empty text counts as 0,
// before every date.
long DateNumber(const std::string& ymd) { return std::atol(ymd.c_str()); }
}  // namespace

const char* DetailKindWord(int kind) { return kind == kDetailLendReturn ? "还金" : "提货"; }

const char* DetailKindCaptionKey(int kind) {
  switch (kind) {
    case kDetailImpawn:
      return "impawn_title";
    case kDetailLend:
      return "lend_title";
    case kDetailImpawnCancel:
      return "impawn_cancel_title";
    case kDetailLendReturn:
      return "lend_return_title";
    case kDetailLendTake:
      return "lend_take_title";
  }
  return "";
}

// A step below one gram truncates to 0, which CheckDetailWeight treats as having no step rule.
WeightRule WeightRuleOf(const VarietyInfo& variety) {
  return WeightRule{Truncate(variety.min_pickup), Truncate(variety.pickup_base)};
}

std::string WeightHint(const VarietyInfo& variety, int kind) {
  const WeightRule rule = WeightRuleOf(variety);
  const char* word = DetailKindWord(kind);
  const std::string unit = CCodeTableMgr::GetCodeName("b_exch_unit", variety.weight_unit);
  char text[256];
  std::snprintf(text, sizeof text, "最小%s重量:%lld  %s步长:%lld  %s单位:%s", word,
                static_cast<long long>(rule.minimum), word, static_cast<long long>(rule.step), word, unit.c_str());
  return text;
}

std::int64_t ReadWeight(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<std::int64_t>(value);
}

// Steps count from the minimum, not from zero: with minimum 50 and step 100, 150 passes and 200 is
// refused, since (200 - 50) % 100 is 50.
std::string CheckDetailWeight(const std::string& text, const VarietyInfo& variety, int kind) {
  if (text.empty()) return "请输入标准重量！";
  const std::int64_t weight = ReadWeight(text);
  if (weight == 0) return "标准重量不能为0！";
  const WeightRule rule = WeightRuleOf(variety);
  if (weight < rule.minimum) return std::string("标准重量小于最小") + DetailKindWord(kind) + "重量！";
  // Must come before the remainder below: a zero step would divide by zero, and a negative one
  // would turn into a huge unsigned number.
  if (rule.step <= 0) {
    CMyLog::Instance().Log("CheckDetailWeight", __LINE__, 1, 0, "交割品种%s的步长%lld无效，不检查步长",
                           variety.variety_id.c_str(), static_cast<long long>(rule.step));
    return std::string();
  }
  // The difference of two in-range values cannot overflow once both are
  // known to be ordered (weight >= minimum).
  const std::uint64_t above = static_cast<std::uint64_t>(weight) - static_cast<std::uint64_t>(rule.minimum);
  if (above % static_cast<std::uint64_t>(rule.step) != 0) return "标准重量不满足步长要求！";
  return std::string();
}

// Both days stand at noon UTC, so no clock change disturbs the division: 20150228 to 20150302
// gives 2. The result 0 means either the same day or an invalid date.
long DaysBetween(const std::string& from, const std::string& to) {
  std::tm a, b;
  if (!ToTime(from, &a) || !ToTime(to, &b)) return 0;
  const std::time_t ta = timegm(&a), tb = timegm(&b);
  return static_cast<long>(std::lround(std::difftime(tb, ta) / 86400.0));
}

FormFault CheckImpawnForm(const ImpawnForm& f) {
  auto fault = [](const char* message, int focus) { return FormFault{message, focus}; };
  if (f.detailRows <= 0) return fault("没有明细数据！", IDC_IMPAWN_ADD_DETAIL);
  if (f.contactNo.empty()) return fault("请输入质押合约编号！", IDC_IMPAWN_CONTACT_NO);
  if (f.loanNo.empty()) return fault("请输入贷款合约编号！", IDC_IMPAWN_LOAN_NO);
  if (DateNumber(f.dueDate) <= DateNumber(f.applyDate)) return fault("到期日必须大于申报日！", IDC_IMPAWN_DUE_DATE);
  if (DateNumber(f.dueDate) <= DateNumber(f.startDate)) return fault("到期日必须大于起始日！", IDC_IMPAWN_DUE_DATE);
  const long days = std::atol(f.days.c_str());
  if (days < 1) return fault("请输质押天数必须大于0！", IDC_IMPAWN_DAYS);
  // From 20150302 to 20150401 are 30 days, so 31 is refused. An invalid date makes the interval 0,
  // which refuses any count that passed the check above.
  if (days > DaysBetween(f.startDate, f.dueDate))
    return fault("质押天数不能大于质押起始和到期间隔天数！", IDC_IMPAWN_DAYS);
  if (f.impawnFlag.empty()) return fault("请选择申报方！", IDC_IMPAWN_FLAG);
  if (f.inSeat.size() != 6) return fault("请填写正确的质权方席位代码！", IDC_IMPAWN_IN_SEAT);
  if (f.outSeat.size() != 6) return fault("请填写正确的出质方席位代码！", IDC_IMPAWN_OUT_SEAT);
  if (f.inCustId.size() != 10) return fault("请填写正确的质权方客户代码！", IDC_IMPAWN_IN_CUST_ID);
  if (f.outCustId.size() != 10) return fault("请填写正确的出质方客户代码！", IDC_IMPAWN_OUT_CUST_ID);
  if (f.outAcct.size() != 10) return fault("请填写正确的出质方客户号！", IDC_IMPAWN_OUT_ACCT);
  if (f.inAcct.size() != 10) return fault("请填写正确的质权方客户号！", IDC_IMPAWN_IN_ACCT);
  if (f.outAcct == f.inAcct) return fault("出质方客户号和质权方客户号不能相同！", IDC_IMPAWN_IN_ACCT);
  if (f.loanBal.empty()) return fault("请输入贷款金额！", IDC_IMPAWN_LOAN_BAL);
  return FormFault();
}

// Each cell, the last included, ends with the level 1 separator, and Parse splits the text at that
// same level. The weight travels as its text, while the total adds its numeric reading.
DetailList BuildDetailList(const std::vector<DetailRow>& rows, const std::string& registrationNo) {
  DetailList out;
  const std::string sep = NESTED_SEPARATORS[1];
  for (const DetailRow& row : rows) {
    const std::string storId = CStorInfoMgr::GetStorId(row.storName);
    const std::string varietyId = CVarietyMgr::GetInstance().GetVarietyId(row.varietyName);
    ArrayListMsg cells;
    cells.Parse(registrationNo + sep + row.acctNo + sep + storId + sep + varietyId + sep + row.weight + sep, 1);
    out.list.AddValue(cells);
    out.total += ReadWeight(row.weight);
    if (rows.size() == 1) {
      out.storId = storId;
      out.varietyId = varietyId;
    }
  }
  out.count = static_cast<int>(rows.size());
  return out;
}

// The weight is not part of the key, so two lines differing only in weight count as alike.
bool DetailsAreDistinct(const std::vector<DetailRow>& rows) {
  std::set<std::string> keys;
  for (const DetailRow& row : rows)
    if (!keys.insert(row.acctNo + "|" + row.varietyName + "|" + row.storName).second) return false;
  return true;
}

const char* RefusedDetails(const std::vector<DetailRow>& rows, const DetailList& details, const char* noLines,
                           const char* alike) {
  if (details.count == 0) return noLines;
  if (!DetailsAreDistinct(rows)) return alike;
  if (details.total > INT_MAX) return "标准重量合计超出范围！";
  return nullptr;
}

// Dashes are dropped wherever they stand, then ToTime judges the digits; "2015-02-30" therefore
// gives an empty text.
std::string CellDate(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '-') digits += c;
  std::tm t;
  return ToTime(digits, &t) ? digits : std::string();
}

std::string OwnCustomerNumber() {
  CAppContext& context = CAppContext::Instance();
  const std::string acct = context.GetAcctNo();
  return acct.empty() ? context.GetUserId() : acct;
}

// Checks of the principal and the seats apply only while their controls are shown, as the user
// could not fill a hidden one.
FormFault CheckLendForm(const LendForm& f) {
  auto fault = [](const char* message, int focus) { return FormFault{message, focus}; };
  if (f.detailRows <= 0) return fault("没有明细数据！", IDC_LEND_ADD_DETAIL);
  if (f.contactNo.empty()) return fault("请输入租借合约编号！", IDC_LEND_CONTACT_NO);
  if (f.principalShown && f.principal.empty()) return fault("请填写正确的名义本金！", IDC_LEND_PRINCIPAL);
  if (DateNumber(f.dueDate) <= DateNumber(f.applyDate)) return fault("到期日必须大于申报日！", IDC_LEND_DUE_DATE);
  if (f.days.empty()) return fault("请输入租借天数！", IDC_LEND_DAYS);
  if (std::atol(f.days.c_str()) == 0) return fault("租借天数不能为0！", IDC_LEND_DAYS);
  if (f.rate.empty()) return fault("请输入租借年利率！", IDC_LEND_RATE);
  // Compares with a tolerance instead of exact zero; a text that is no number reads as 0 and is
  // refused too.
  if (std::fabs(std::atof(f.rate.c_str())) < 1e-6) return fault("租借年利率不能为0！", IDC_LEND_RATE);
  if (f.lendFlag.empty()) return fault("请选择申报方！", IDC_LEND_FLAG);
  if (f.inSeatShown && f.inSeat.size() != 6) return fault("请填写正确的借入方席位代码！", IDC_LEND_IN_SEAT);
  if (f.outSeatShown && f.outSeat.size() != 6) return fault("请填写正确的借出方席位代码！", IDC_LEND_OUT_SEAT);
  if (f.inCustId.size() != 10) return fault("请填写正确的借入方客户代码！", IDC_LEND_IN_CUST_ID);
  if (f.outCustId.size() != 10) return fault("请填写正确的借出方客户代码！", IDC_LEND_OUT_CUST_ID);
  if (f.outAcct.size() != 10) return fault("请填写正确的借出方客户号！", IDC_LEND_OUT_ACCT);
  if (f.inAcct.size() != 10) return fault("请填写正确的借入方客户号！", IDC_LEND_IN_ACCT);
  if (f.outAcct == f.inAcct) return fault("借入方、借出方客户号不能相同！", IDC_LEND_IN_ACCT);
  return FormFault();
}
