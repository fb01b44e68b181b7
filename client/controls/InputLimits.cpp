/*
 * Prepares input controls: it sets the mode and length of edits, the range and step of spins, and
 * the entries of combos. The fillers share one path: check that the combo has a window, clear it,
 * add a blank first entry where wanted, then append pairs of text and code. Cities, seats,
 * institutions and varieties come from shared stores that are loaded when found empty. Four offset
 * fillers instead send a request when asked to and keep the rows in function-local statics, so a
 * later call can refill a combo without a new request.
 */
#include "client/controls/InputLimits.h"

#include <algorithm>

#include "client/business/AcctQueryCache.h"
#include "client/business/CityInfoMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/DataCombos.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/OskEdit.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/WndMsgPass.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/trade/TradeHandler.h"

namespace {

// Integer spins: the number format kind without decimals or sign.
constexpr int kIntegerFormat = 3;
// Held as a double for the decimal spin, yet small enough to fit an int, which the whole-number
// branch of SetPriceSpinByTick relies on when it casts.
constexpr double kPriceSpinMax = 100000000;
constexpr int kAmountSpinMax = 2000000;
constexpr int kPasswordMaxLength = 16;

bool IsWindowCombo(const CDataComb* combo) { return combo != nullptr && ::IsWindow(combo->GetSafeHwnd()); }

// Empties the combo, with the empty entry when asked; false for no window.
bool StartFill(CDataComb* combo, bool addEmpty) {
  // False covers both a null pointer and a control whose window does not exist, so a filler can be
  // called before its dialog is created and simply does nothing.
  if (!IsWindowCombo(combo)) return false;
  combo->ClearItems();
  if (addEmpty) combo->InsertItem(0, "", "");
  return true;
}

// Inserting at the current count puts the entry last, so a blank entry added by StartFill stays at
// index 0 and the source order is kept.
void Append(CDataComb* combo, const std::string& text, const std::string& code) {
  combo->InsertItem(combo->GetCount(), text.c_str(), code.c_str());
}

// The rows of a table answer by column names.
void AppendRows(CDataComb* combo, HashtableMsg& rows, const char* textKey, const char* codeKey) {
  for (unsigned row = 0; row < rows.size(); ++row)
    Append(combo, rows.GetString(row, textKey), rows.GetString(row, codeKey));
}

// The count is a prefix length of kOrderCommands: set 2 gives 3, so codes "0", "1" and "2" are
// offered. It must not exceed the six entries of that table. An unknown set offers none.
int OrderCommandCount(int set) {
  switch (set) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 6;
    default:
      return 0;
  }
}

// The own lists of the offset-collateral fillers, kept between calls.
HashtableMsg& OffsetVarietyRows() {
  // There is one list for all combos. A call without a query shows the rows of the latest query,
  // whichever goods or subtype that one was made for.
  static HashtableMsg rows;
  return rows;
}
HashtableMsg& OffsetSubTypeRows() {
  static HashtableMsg rows;
  return rows;
}
HashtableMsg& OffsetGoodsRows() {
  static HashtableMsg rows;
  return rows;
}
ArrayListMsg& OffsetStateRows() {
  static ArrayListMsg rows;
  return rows;
}

}  // namespace

// The order matters: OrderCommandCount picks the first 1, 3 or 6 entries, so a new or moved row
// changes what the smaller sets offer.
const OrderCommand kOrderCommands[6] = {
    {"0", "普通限价指令"},       {"1", "限价FOK指令"}, {"2", "限价FAK指令"},
    {"3", "市价剩余转限价指令"}, {"4", "市价FOK指令"}, {"5", "市价FAK指令"},
};

// ---- edits ------------------------------------------------------------------

void SetDigitEditLimit6(CLimitInputEdit* edit) { edit->SetDigitMode(6); }
void SetDigitEditLimit6NoPaste(CLimitInputEdit* edit) {
  edit->SetDigitMode(6);
  edit->SetNoCopyPaste(true);
}
void SetDigitEditLimit10(CLimitInputEdit* edit) { edit->SetDigitMode(10); }
void SetDigitEditLimit12(CLimitInputEdit* edit) { edit->SetDigitMode(12); }
void SetDigitEditLimit32(CLimitInputEdit* edit) { edit->SetDigitMode(32); }
void SetAlnumEditLimit10(CLimitInputEdit* edit) { edit->SetAlnumMode(10); }
void SetEditLimit12(CLimitInputEdit* edit) { edit->SetAlnumMode(12); }
void SetAlnumEditLimit14(CLimitInputEdit* edit) { edit->SetAlnumMode(14); }
void SetEditLimit16(CLimitInputEdit* edit) { edit->SetAlnumMode(16); }
void SetAlnumEditLimit20(CLimitInputEdit* edit) { edit->SetAlnumMode(20); }
// This one takes whole numbers, unlike SetEditLimit12 and SetEditLimit16, which set the
// alphanumeric mode.
void SetEditLimit10(CLimitInputEdit* edit) { edit->SetIntegerMode(10, kSignPositive); }
void SetIntEditLimit16(CLimitInputEdit* edit) { edit->SetIntegerMode(16, kSignPositive); }
void SetFloatEditLimit8(CLimitInputEdit* edit) { edit->SetFloatMode(8, 2, kSignPositive); }
void SetAmountEditLimit(CLimitInputEdit* edit) { edit->SetFloatMode(13, 2, kSignPositive); }

// The codes are compared exactly, upper and lower case being different. An unlisted or empty type
// gets 20.
int CertNumMaxLength(const std::string& certType) {
  if (certType == "1") return 14;
  if (certType == "2") return 32;
  if (certType == "s") return 18;
  if (certType == "h") return 7;
  if (certType == "w" || certType == "x" || certType == "t") return 30;
  if (certType == "3") return 11;
  return 20;
}

void LimitCertNumEdit(CLimitInputEdit* edit, const std::string& certType) {
  // The limit is worked out once, from the type passed in, so a change of certificate type needs
  // another call.
  edit->SetAlnumMode(CertNumMaxLength(certType));
}

// ---- spins and other controls ---------------------------------------------

bool SetSpinRange(CScrollEditEx* spin, int minimum, int maximum, int step) {
  // The step goes before the bounds here, while this function takes it after them.
  spin->SetNumberFormat(kIntegerFormat, 0, step, minimum, maximum, false);
  return true;
}

bool SetAmountSpinRange(CScrollEditEx* spin, int step) { return SetSpinRange(spin, 0, kAmountSpinMax, step); }

bool SetPriceSpinByTick(CScrollEditEx* spin, const std::string& instId) {
  const double tick = GetInstTick(instId);
  // Adding 0.5 before the cast rounds to the nearest whole step, so a tick held as 4.9999999 gives
  // 5 and not 4. A tick below 1, zero included, takes the decimal format instead, with the tick
  // itself as a double.
  if (tick >= 1) return SetSpinRange(spin, 0, static_cast<int>(kPriceSpinMax), static_cast<int>(tick + 0.5));
  spin->SetDecimalFormat(kIntegerFormat, static_cast<short>(GetDecimalCount(tick)), tick, 0, 0, kPriceSpinMax, false);
  return true;
}

void InitPasswordEdit(COskEdit* edit, CWndMsgPassHandle* messagePass) {
  edit->SetKeyboardOffset(POINT{0, 4});
  // Registration is optional: without a message pass the edit still gets its keyboard and length
  // settings.
  if (messagePass != nullptr) edit->RegisterWith(messagePass);
  edit->ShowButton(1);
  edit->SetMaxLength(kPasswordMaxLength);
  edit->EnableShuffleDigits();
  edit->EnableShuffleLetters();
  edit->SetShowOnClick(0);
}

void SetQueryInstComboOptions(CCmbProcode* combo, bool addEmpty) {
  if (combo == nullptr || !::IsWindow(combo->GetSafeHwnd())) return;
  combo->SetOptions(1, 5, addEmpty, CCmbProcode::kSourceList, nullptr, nullptr, true, "");
  combo->ReloadItems(false);
}

void RemoveInstsOfKind(int kind, std::vector<InstKey>& keys) {
  // Walking from the back keeps the indexes valid, because an erase shifts only keys already
  // visited. The test compares before it decrements, so the unsigned index stops cleanly at 0 and
  // an empty vector is never entered.
  for (std::size_t i = keys.size(); i-- > 0;)
    if (CInstMgr::Instance().GetInstKind(keys[i]) == kind) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- fillers ----------------------------------------------------------------

void FillOrderCmdCombo(CDataComb* combo, int set, bool addEmpty) {
  if (!IsWindowCombo(combo)) return;
  // The choice has to be read before StartFill clears the combo. It is restored if the new set
  // still has it; with "4" remembered and set 2 filled, the selection falls back to "0". With
  // nothing remembered, "0" is selected only when there is no blank entry.
  const std::string remembered = combo->GetCurData();
  StartFill(combo, addEmpty);
  for (int i = 0; i < OrderCommandCount(set); ++i) Append(combo, kOrderCommands[i].text, kOrderCommands[i].code);
  if (remembered.empty()) {
    if (!addEmpty) combo->SelectByData("0");
  } else if (!combo->SelectByData(remembered)) {
    combo->SelectByData("0");
  }
}

void FillTakeModeCombo(CDataComb* combo) {
  if (!StartFill(combo, false)) return;
  Append(combo, "自提", "0");
  Append(combo, "交提", "1");
  Append(combo, "部分交提", "2");
}

void FillCityCombo(CDataComb* combo) {
  if (!StartFill(combo, true)) return;
  CCityInfoMgr& cities = CCityInfoMgr::Instance();
  // The list is loaded only while it is empty, so later fills reuse it.
  if (cities.GetCityList().empty()) cities.Load(nullptr);
  for (const CityInfo* city : cities.GetCityList()) Append(combo, city->cityName, city->cityCode);
  combo->SetCurSel(0);
}

namespace {
// A warehouse's city codes are a comma-separated list; a filter names one
// whole code ("01" is not a part of "2001").
bool ServesCity(const std::string& cityCodes, const std::string& city) {
  // For "2001,01" and "01", the first piece is "2001" and fails; start becomes 5, no further comma
  // is found, so min turns npos into the length 7 and the piece "01" matches. After the last
  // piece, start is one past the length, which ends the loop.
  size_t start = 0;
  while (start <= cityCodes.size()) {
    const size_t end = std::min(cityCodes.find(',', start), cityCodes.size());
    if (cityCodes.compare(start, end - start, city) == 0) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

void FillStorCombo(CDataComb* combo, const std::string& cityFilter) {
  if (!StartFill(combo, true)) return;
  // An empty filter lists every warehouse; the test comes first, so ServesCity is not asked about
  // an empty city.
  for (const StorInfo* stor : CStorInfoMgr::GetInstance().GetStorList())
    if (cityFilter.empty() || ServesCity(stor->cityCode, cityFilter)) Append(combo, stor->storName, stor->storId);
  combo->SetCurSel(0);
}

void FillSeatCombo(CDataComb* combo, bool addEmpty) {
  if (!StartFill(combo, addEmpty)) return;
  // An empty seat list is filled first (the seat the login named, or the
  // customer's own); it stays empty when nothing gives a seat.
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  // This call precedes the emptiness test, so the decision to query rests on the list as the call
  // leaves it.
  cache.KeepToLogin();
  if (cache.GetSeatList().empty()) cache.QuerySeats(ArrayListMsg());
  for (const SeatInfo& seat : cache.GetSeatList()) Append(combo, seat.seatName, seat.seatId);
}

void FillTakeManCombo(CDataComb* combo, bool addEmpty) {
  if (!StartFill(combo, addEmpty)) return;
  const ArrayListMsg people = CAppContext::Instance().GetLoginAlmList();
  for (unsigned i = 0; i < people.size(); ++i) {
    const std::string first = people.GetStringEx(i, 0);
    // The first column serves as both the shown text and the code.
    Append(combo, first, first);
  }
  if (addEmpty) combo->SetCurSel(0);
}

void FillInstitutionCombo(CDataComb* combo, bool addEmpty) {
  if (!StartFill(combo, addEmpty)) return;
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  cache.KeepToLogin();
  if (cache.GetInstitutions().empty()) cache.QueryThirdPartyInsts();
  for (const auto& entry : cache.GetInstitutions()) Append(combo, entry.second.instName, entry.second.instId);
}

namespace {
const CVarietyList& OffsetVarieties() {
  CVarietyList& list = GetOffsetVarietyList();
  // While the list stays empty, each call tries the load again.
  if (list.Offsets().empty()) list.LoadOffsetVarieties();
  return list;
}
}  // namespace

void FillOffsetVarietyCombo(CDataComb* combo, bool addEmpty) {
  if (!StartFill(combo, addEmpty)) return;
  for (const auto& entry : OffsetVarieties().Offsets())
    Append(combo, entry.second->offset_name, entry.second->offset_id);
}

void FillOffsetVarietyComboByAcct(CDataComb* combo, bool addEmpty) {
  if (!StartFill(combo, addEmpty)) return;
  const std::string acctType = CAppContext::Instance().GetAcctType();
  for (const auto& entry : OffsetVarieties().Offsets()) {
    const OffsetVarietyInfo& v = *entry.second;
    // Two conditions must hold: is_exch is "1", and the state suits the account type. State "1"
    // suits type "2", state "2" suits type "3", and state "3" suits both. Other account types get
    // no varieties.
    if (v.is_exch != "1") continue;
    const bool listed = (acctType == "2" && (v.offset_prod_stat == "1" || v.offset_prod_stat == "3")) ||
                        (acctType == "3" && (v.offset_prod_stat == "2" || v.offset_prod_stat == "3"));
    if (listed) Append(combo, v.offset_name, v.offset_id);
  }
}

namespace {
// The dates are compared as strings, which follows the calendar only if they share one
// fixed-width, year-first form. Both ends of the period count as inside. The empty checks are
// needed because an empty string sorts before any other, so a missing start date would otherwise
// pass. An unknown business code offers nothing.
bool EtfOffered(const EtfFundInfo& etf, const std::string& businessCode, const std::string& exchDate) {
  if (businessCode == "020")
    return etf.etf_sub_state == "0" && etf.subs_rede_flag == "1" && !exchDate.empty() &&
           !etf.start_subscription_date.empty() && !etf.end_subscription_date.empty() &&
           etf.start_subscription_date <= exchDate && exchDate <= etf.end_subscription_date;
  if (businessCode == "022")
    return etf.etf_sub_state == "1" && (etf.subs_rede_flag == "1" || etf.subs_rede_flag == "2");
  if (businessCode == "024")
    return etf.etf_sub_state == "1" && (etf.subs_rede_flag == "1" || etf.subs_rede_flag == "3");
  return false;
}
}  // namespace

void FillEtfVarietyCombo(CDataComb* combo, bool addEmpty, const std::string& businessCode) {
  if (!StartFill(combo, addEmpty)) return;
  CVarietyList& etfs = GetEtfVarietyMgr();
  if (etfs.Etfs().empty()) etfs.LoadEtfFunds();
  const std::string exchDate = CAppContext::Instance().GetExchDate();
  for (const auto& entry : etfs.Etfs()) {
    const EtfFundInfo& etf = *entry.second;
    // Without a business code every fund is listed under its plain name, whatever its state. With
    // one, only the funds on offer appear, and the id is added in brackets.
    if (businessCode.empty()) Append(combo, etf.etf_name, etf.etf_id);
    else if (EtfOffered(etf, businessCode, exchDate)) Append(combo, etf.etf_name + "[" + etf.etf_id + "]", etf.etf_id);
  }
  if (addEmpty) combo->SetCurSel(0);
}

void FillOffsetVarietiesCombo(CDataComb* combo, const std::string& goodsId, const std::string& subTypeId, bool query,
                              bool addEmpty) {
  // The window is checked before the query, so no request is sent for a combo that cannot show the
  // answer. The goods and subtype ids matter only to the request; they do not filter stored rows.
  if (!IsWindowCombo(combo)) return;
  if (query) {
    ReqQueryOffsetVarieties req;
    req.oper_flag = 1;
    req.offseted_id = goodsId;
    req.offset_type_id = subTypeId;
    RspQueryOffsetVarieties rsp;
    CTradeHandler::Instance().QueryOffsetVarieties(rsp, req, "查询充抵物子类型信息", kTipOnFailure);
    OffsetVarietyRows() = rsp.currencyconfig_result;
  }
  StartFill(combo, addEmpty);
  AppendRows(combo, OffsetVarietyRows(), "variety_name", "variety_id");
  if (addEmpty) combo->SetCurSel(0);
}

void FillOffsetSubTypesCombo(CDataComb* combo, const std::string& goodsId, bool query, bool addEmpty) {
  if (!IsWindowCombo(combo)) return;
  if (query) {
    ReqQueryOffsetSubTypes req;
    req.oper_flag = 1;
    req.offseted_id = goodsId;
    RspQueryOffsetSubTypes rsp;
    CTradeHandler::Instance().QueryOffsetSubTypes(rsp, req, "查询充抵物子类型信息", kTipOnFailure);
    OffsetSubTypeRows() = rsp.htm_result;
  }
  // Clearing waits until the request has returned, so the combo keeps its former entries
  // meanwhile.
  StartFill(combo, addEmpty);
  AppendRows(combo, OffsetSubTypeRows(), "offset_type_name", "offset_type_id");
  if (addEmpty) combo->SetCurSel(0);
}

void FillOffsetGoodsCombo(CDataComb* combo, bool query, bool addEmpty) {
  if (!IsWindowCombo(combo)) return;
  if (query) {
    ReqQueryOffsetConfig req;
    req.oper_flag = 1;
    RspQueryOffsetConfig rsp;
    CTradeHandler::Instance().QueryOffsetConfig(rsp, req, "查询充抵物品种信息", kTipOnFailure);
    OffsetGoodsRows() = rsp.offsetconfig_result;
  }
  StartFill(combo, addEmpty);
  AppendRows(combo, OffsetGoodsRows(), "offseted_type", "offseted_id");
  if (addEmpty) combo->SetCurSel(0);
}

void FillOffsetStateCombo(CDataComb* combo, bool query, bool addEmpty) {
  if (!IsWindowCombo(combo)) return;
  if (query) {
    ReqOffsetPledge req;
    req.oper_flag = 5;
    RspOffsetPledge rsp;
    CTradeHandler::Instance().QueryOffsetPledgeState(rsp, req, "查询充抵物状态信息", kTipOnFailure);
    OffsetStateRows() = rsp.alm_code_list;
  }
  StartFill(combo, addEmpty);
  const ArrayListMsg& states = OffsetStateRows();
  // The state rows are read by column number, not by name: column 1 is the text and column 0 the
  // code.
  for (unsigned i = 0; i < states.size(); ++i) Append(combo, states.GetStringEx(i, 1), states.GetStringEx(i, 0));
  if (addEmpty) combo->SetCurSel(0);
}
