/*
 * Queries the server for a customer's account-service data and keeps the answers in one shared
 * object, tagged with the user id and login seat they were learned under. The two account queries
 * first drop values tagged with another login, then send a request through the trade handler and
 * renew the tag once the answer is taken. Seats need no query: they come from a list handed in or
 * from the application context. Operator rights are not kept here. They are built in the caller's
 * structure, first as candidates without a grant, then marked from the answer.
 */
#include "client/business/AcctQueryCache.h"

#include "client/business/AlmHtmBase.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/messages/Messages.h"

namespace {
constexpr int kInstitutionsOperFlag = 4;
constexpr int kFundAccountOperFlag = 1;
constexpr int kOperatorQueryOperFlag = 5;
constexpr char kExchangeTable[] = "exch_code";

// Sets granted on every entry whose id is cell 0 of a non-empty row.
void MarkGranted(std::vector<RightEntry>& entries, const ArrayListMsg& rows) {
  for (unsigned i = 0; i < rows.size(); ++i) {
    const ArrayListMsg row = rows.GetValue(i);
    if (row.size() == 0) continue;
    const std::string id = row.GetStringEx(0);
    // The scan goes on after a hit, so candidates sharing an id are all marked. A granted id
    // without a candidate is ignored.
    for (RightEntry& entry : entries)
      if (entry.id == id) entry.granted = 1;
  }
}
}  // namespace

CAcctQueryCache& CAcctQueryCache::GetInstance() {
  static CAcctQueryCache cache;
  return cache;
}

// Call it after storing values. One tag covers seats, institutions and fund account together,
// which is why KeepToLogin drops them together.
void CAcctQueryCache::NoteLearned() {
  const CAppContext& context = CAppContext::Instance();
  m_learned = true;
  m_learnedUser = context.GetUserId();
  m_learnedSeat = context.GetLoginSeat();
}

void CAcctQueryCache::KeepToLogin() {
  const CAppContext& context = CAppContext::Instance();
  // User and seat must both match: the same customer coming back through another seat counts as a
  // new login.
  if (!m_learned || (context.GetUserId() == m_learnedUser && context.GetLoginSeat() == m_learnedSeat)) return;
  m_learned = false;
  m_seatList.clear();
  m_institutions.clear();
  m_defaultInst = ThirdPartyInst();
  m_fundAccount.clear();
}

bool CAcctQueryCache::QuerySeats(const ArrayListMsg& list) {
  std::vector<SeatInfo> seats;
  for (unsigned row = 0; row < list.size(); ++row) {
    const std::string id = list.GetStringEx(row, 0), name = list.GetStringEx(row, 1);
    // A row without an id is skipped, and a seat without a name shows its id, so ("12", "")
    // becomes seat 12 named "12".
    if (!id.empty()) seats.push_back(SeatInfo{id, name.empty() ? id : name});
  }
  CAppContext& context = CAppContext::Instance();
  if (seats.empty() && !context.GetLoginSeat().empty()) {
    // The seat the customer logged in through, by its member's name.
    const std::string seat = context.GetLoginSeat(), name = context.GetLoginSeatName();
    seats.push_back(SeatInfo{seat, name.empty() ? seat : name});
  }
  if (seats.empty()) {
    // The customer's own seat: the member id of the customer query.
    const std::string seat = context.GetMemberId();
    if (!seat.empty()) seats.push_back(SeatInfo{seat, seat});
  }
  if (seats.empty()) return false;
  // The list was built in a local vector, so the return above leaves the earlier seats in place.
  m_seatList = std::move(seats);
  NoteLearned();
  return true;
}

bool CAcctQueryCache::QueryThirdPartyInsts() {
  // a failed query under a new login shows none, not the one before's
  KeepToLogin();
  ReqQueryThirdPartyInst request;
  request.oper_flag = kInstitutionsOperFlag;
  request.acct_no = CAppContext::Instance().GetUserId();
  request.member_id = CAppContext::Instance().GetSessionText();
  RspQueryThirdPartyInst answer;
  if (CTradeHandler::Instance().Run(tx::QueryThirdPartyInst, answer, request, tx::QueryThirdPartyInst.code, 0,
                                    kTipOnFailure, "获取第三方机构信息") != 0)
    return false;
  // Cleared only once the query has succeeded, so a failure under the same login keeps the earlier
  // institutions.
  m_institutions.clear();
  m_defaultInst = ThirdPartyInst();
  const ArrayListMsg& rows = answer.alm_result_info;
  for (unsigned i = 0; i < rows.size(); ++i) {
    const ArrayListMsg row = rows.GetValue(i);
    const ThirdPartyInst inst{row.GetStringEx(0), row.GetStringEx(1)};
    // With a repeated id the map keeps the last row while the default keeps the first: rows (A, x)
    // and (A, y) give a default named x and a map entry named y. An answer without rows succeeds
    // and leaves both empty.
    if (i == 0) m_defaultInst = inst;
    m_institutions[inst.instId] = inst;
  }
  NoteLearned();
  return true;
}

bool CAcctQueryCache::QueryFundAccount() {
  // a failed query under a new login shows none, not the one before's
  KeepToLogin();
  ReqQueryFundAccount request;
  request.oper_flag = kFundAccountOperFlag;
  request.acct_no = CAppContext::Instance().GetUserId();
  request.member_id = CAppContext::Instance().GetSessionText();
  RspQueryFundAccount answer;
  if (CTradeHandler::Instance().Run(tx::QueryFundAccount, answer, request, tx::QueryFundAccount.code, 0, kTipOnFailure,
                                    "获取资金账户信息") != 0)
    return false;
  // An answer without a full first row leaves the account as it was.
  if (!TakeFundAccount(answer, m_fundAccount)) return false;
  NoteLearned();
  return true;
}

bool CAcctQueryCache::FillOperatorRightsLists(OperatorRights& out) {
  CMenuMgr& menus = CMenuMgr::GetInstance();
  ArrayListMsg menuList;
  menus.GetCustMenuList(menuList);
  // Without a customer menu list, the candidates are the commands flagged custom.
  if (menuList.size() == 0) {
    for (const auto& entry : menus.GetCommandMap()) {
      if (!entry.second->custom) continue;
      ArrayListMsg row;
      // The separator closes each cell, key first and name second, the order in which the loop
      // below reads them.
      row.Parse(entry.second->menuKey + NESTED_SEPARATORS[1] + entry.second->menuName + NESTED_SEPARATORS[1], 1);
      menuList.AddValue(row);
    }
  }
  for (unsigned i = 0; i < menuList.size(); ++i) {
    const ArrayListMsg row = menuList.GetValue(i);
    // Cell 1 is read as the name, so a row with a single cell cannot become an entry.
    if (row.size() > 1) out.menus.push_back(RightEntry{row.GetStringEx(0), row.GetStringEx(1), 0});
  }
  for (const auto& entry : CInstMgr::Instance().GetInsts())
    out.instruments.push_back(RightEntry{entry.first, entry.second.prodName, 0});
  for (const CodeItem& item : CCodeTableMgr::GetCodeList(kExchangeTable))
    out.exchanges.push_back(RightEntry{item.codeId, item.codeDesc, 0});
  return true;
}

bool CAcctQueryCache::QueryOperatorRights(const std::string& memberId, const std::string& operatorId,
                                          OperatorRights& out) {
  // Has to come before the marking, which only sets flags on entries already in the lists. It
  // appends, so pass an empty `out`; after a failed query the candidates stay there with granted
  // 0.
  FillOperatorRightsLists(out);
  ReqQueryOperatorInfo request;
  request.oper_flag = kOperatorQueryOperFlag;
  request.user_id = operatorId;
  request.member_id = memberId;
  // The account is that of the logged-in customer; the operator asked about goes in user_id.
  request.acct_no = CAppContext::Instance().GetUserId();
  RspQueryOperatorInfo answer;
  if (CTradeHandler::Instance().Run(tx::QueryOperatorInfo, answer, request, tx::QueryOperatorInfo.code, 0,
                                    kTipOnFailure, "操作员席位权限查询") != 0)
    return false;
  out.memberId = memberId;
  MarkGranted(out.instruments, answer.alm_prod_info);
  MarkGranted(out.menus, answer.alm_menu_info);
  MarkGranted(out.exchanges, answer.alm_exch_info);
  return true;
}
