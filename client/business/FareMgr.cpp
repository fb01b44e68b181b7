/*
 * Keeps the customer's fee rates in two lists, b and m, and works out fees from them.
 * LoadFareRates fetches both lists, SetRates swaps them in under the lock, and FindFare returns a
 * copy of a rate by instrument and fee code. The order and fixing calculations pick the fee codes,
 * then let CalcFee apply each rate. In a FareAmounts part, index 0 belongs to the b list and index
 * 1 to the m list.
 */
#include "client/business/FareMgr.h"

#include <cmath>
#include <cstdlib>

#include "client/business/AlmHtmBase.h"
#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/foundation/ConfigMgr.h"

namespace {
// Rates no larger than this in either direction count as no fee at all, and CalcFee then returns
// exactly 0.
constexpr double kZeroValue = 1e-6;
constexpr double kFeeRoundUp = 1e-8;
constexpr char kFeeSection[] = "FeeTemplate";
// The highest cell read from a row is index 6, so a row needs seven cells.
constexpr unsigned kRateCells = 7;
constexpr int kFareModeTurnover = 0;
constexpr int kFareModePerUnit = 1;
constexpr int kFareModePerHand = 2;
// The fixing-price type text that selects the other fee codes.
constexpr char kFixingTypeOther[] = "8";

// Skips a short row and keeps the rest in the order received. Duplicates are kept too; FindFare
// then answers with the first.
std::vector<FareRate> RatesOf(const ArrayListMsg& list) {
  std::vector<FareRate> rates;
  for (unsigned i = 0; i < list.size(); ++i) {
    const ArrayListMsg row = list.GetValue(i);
    if (row.size() < kRateCells) {
      BusinessLog("CFareMgr::LoadFareRates", __LINE__, "费率第%u行只有%u列，已跳过", i, row.size());
      continue;
    }
    FareRate rate;
    // The market is fixed at 1 here, which does no harm to the lookup because FindFare compares
    // the instrument id and the fee code only.
    rate.key = InstKey(row.GetStringEx(0), 1);
    rate.fareCode = row.GetStringEx(2);
    rate.fareMode = FareModeToIndex(row.GetStringEx(4));
    rate.text5 = row.GetStringEx(5);
    rate.fareValue = atof(row.GetStringEx(6).c_str());
    rates.push_back(rate);
  }
  return rates;
}

// Both amounts of one part from the rates of a code that exist.
void WritePair(const CFareTemplateMgr& rates, double part[2], const InstKey& key, const char* code, double turnover,
               double unit, int count) {
  // An empty instrument id is FindFare's sign for no rate. The amount then keeps its earlier
  // value, so the caller should start from a fresh FareAmounts, whose amounts are 0.
  const FareRate fromB = rates.FindFare(key, code, true);
  if (!fromB.key.instId.empty()) part[0] = CFareTemplateMgr::CalcFee(turnover, unit, count, fromB);
  const FareRate fromM = rates.FindFare(key, code, false);
  if (!fromM.key.instId.empty()) part[1] = CFareTemplateMgr::CalcFee(turnover, unit, count, fromM);
}
}  // namespace

FareRate CFareTemplateMgr::FindFare(const InstKey& key, const std::string& fareCode, bool fromBList) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const FareRate& rate : fromBList ? m_bList : m_mList)
    if (rate.key.instId == key.instId && rate.fareCode == fareCode) return rate;
  return FareRate();
}

// With unit 1000, count 2 and price 400 the turnover is 800000. A rate of 0.0008 by turnover gives
// 640, a rate of 0.01 per unit gives 20, and a rate of 3 per hand gives 6, each plus kFeeRoundUp.
double CFareTemplateMgr::CalcFee(double turnover, double unit, int count, const FareRate& rate) {
  if (std::fabs(rate.fareValue) <= kZeroValue) return 0;
  double fee = 0;
  switch (rate.fareMode) {
    case kFareModeTurnover:
      fee = rate.fareValue * turnover;
      break;
    case kFareModePerUnit:
      fee = rate.fareValue * count * unit;
      break;
    case kFareModePerHand:
      fee = rate.fareValue * count;
      break;
    default:
      break;
  }
  return fee + kFeeRoundUp;
}

void CFareTemplateMgr::SetRates(const ArrayListMsg& bList, const ArrayListMsg& mList) {
  // Parsing happens before the lock is taken, so readers wait only for the two swaps and never see
  // a half-filled list. The old lists are freed after the guard is released.
  std::vector<FareRate> b = RatesOf(bList);
  std::vector<FareRate> m = RatesOf(mList);
  std::lock_guard<std::mutex> guard(m_lock);
  m_bList.swap(b);
  m_mList.swap(m);
}

// A failed query leaves the earlier rates in place. The file is written after the rates are
// already in use, so a failed write is logged and the result is still true.
bool CFareMgr::LoadFareRates() {
  ReqAcctNo request;
  request.oper_flag = 1;
  request.acct_no = CCommHandler::Instance().GetHeaderUserId();
  RspQueryFareRates answer;
  if (CTradeHandler::Instance().Run(tx::QueryFareRates, answer, request, tx::QueryFareRates.code, 0, kTipOnFailure,
                                    "查询费率") != 0)
    return false;
  SetRates(answer.alm_b_fare_list, answer.alm_m_fare_list);
  const std::string file = CConfigMgr::Instance().GetServerDataIniPath();
  const bool written = WritePrivateProfileStringA(kFeeSection, "alm_b_fare_list",
                                                  answer.alm_b_fare_list.ToString().c_str(), file.c_str()) != FALSE &&
                       WritePrivateProfileStringA(kFeeSection, "alm_m_fare_list",
                                                  answer.alm_m_fare_list.ToString().c_str(), file.c_str()) != FALSE;
  if (!written) BusinessLog("CFareMgr::LoadFareRates", __LINE__, "费率写入文件失败：%s", file.c_str());
  return true;
}

// Returns false only for an order without a side. An unknown instrument or a market kind outside 0
// to 2 returns true with the amounts untouched, so true does not prove that a fee was found.
bool CFareMgr::CalcOrderFees(FareAmounts& out, const OrderParam& order) const {
  const TradeType& type = order.tradeType;
  if (type.bs == 0) return false;
  const InstInfo* info = CInstMgr::Instance().FindInst(order.key);
  if (!info) return true;
  const double unit = info->priceUnit;
  const int count = order.amount;
  const double turnover = unit * count * order.price;
  const InstKey& key = order.key;
  auto pair = [&](double part[2], const char* code) { WritePair(*this, part, key, code, turnover, unit, count); };
  switch (info->marketKind) {
    case 1:
      // Kind 9 chooses its part2 code by bs, while kind 3 asks IsLongPosition. Kinds 4 to 7 fill
      // part1 alone, and other kinds add nothing.
      if (type.kind == 9) {
        pair(out.part2, type.bs == 2 ? "105" : "125");
        if (type.bs == 1) pair(out.part3, "108");
      } else if (type.kind == 3) {
        pair(out.part2, type.IsLongPosition() ? "105" : "125");
        pair(out.part1, "103");
      } else if (type.kind >= 4 && type.kind <= 7) {
        pair(out.part1, "104");
      }
      break;
    case 0:
      if (type.bs == 1) {
        // This is the full turnover, not a fee: unit 1, count 100 and price 400 put 40000 here,
        // and GetTotal includes it.
        out.part2[0] = turnover;
        pair(out.part1, "101");
        if (info->varietyType == 3) pair(out.part3, "106");
      } else {
        pair(out.part1, "102");
      }
      break;
    case 2:
      pair(out.part2, "105");
      pair(out.part1, "103");
      break;
    default:
      break;
  }
  return true;
}

// The caller's amount takes the place of the turnover. Kind 1 with type "8" uses codes 411 and
// 403; any other kind with another type uses 412 and 402. Part3 is left alone.
bool CFareMgr::CalcFixingFees(FareAmounts& out, const InstKey& key, double amount, const std::string& typeText,
                              int kind, int count) const {
  const InstInfo* info = CInstMgr::Instance().FindInst(key);
  if (!info) return false;
  const double unit = info->priceUnit;
  const bool other = typeText == kFixingTypeOther;
  const char* goodsCode = kind == 1 ? "411" : "412";
  const char* tradeCode = kind == 1 ? (other ? "403" : "401") : (other ? "404" : "402");
  // Every first amount from the b list, every second from the m list, as
  // the parts of a breakdown are laid out.
  auto fee = [&](const char* code, bool fromBList) {
    return CalcFee(amount, unit, count, FindFare(key, code, fromBList));
  };
  out.part2[0] = fee(goodsCode, true);
  out.part2[1] = fee(goodsCode, false);
  out.part1[0] = fee(tradeCode, true);
  out.part1[1] = fee(tradeCode, false);
  return true;
}

CSGEFareMgr& CSGEFareMgr::Instance() {
  static CSGEFareMgr mgr;
  return mgr;
}
