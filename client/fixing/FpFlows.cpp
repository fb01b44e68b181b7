/*
 * Turns the fixing market's positional records into rows of named display texts, and sets a
 * window's clock by the server's time. An order table is filled from the order book by
 * ReloadOrders and then follows single notifications through OrderChanged and the removals; a
 * round table grows through AddRound, which sorts it and hands back the last round's values. Rows
 * hold translated names for instruments and sessions, so later matching has to translate its keys
 * the same way. The rows have no lock, so calls on one table must not overlap.
 */
#include "client/fixing/FpFlows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "client/business/CodeTableMgr.h"
#include "client/business/FpSessionMgr.h"
#include "client/business/InstMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/messages/MsgFixing.h"
#include "client/trade/TradeHandler.h"

namespace {
std::string InstName(const std::string& id) {
  const std::string name = CInstMgr::Instance().GetInstName(InstKey(id));
  return name.empty() ? id : name;
}
std::string CodeName(const char* table, const std::string& code) { return CCodeTableMgr::GetCodeName(table, code); }
std::string IntText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}
std::string Signed(const std::string& text) { return LeadingInt(text) > 0 ? "+" + text : text; }
bool IsNumber(const std::string& text) {
  // Empty text has to be refused here: strtod would stop on the terminator at once, and the test
  // below would take that for a fully read number.
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}
}  // namespace

// The lists live until the program ends, so the returned reference stays valid. Their texts must
// equal the keys written by the row builders, because Cell answers an unknown key with empty text.
const std::vector<std::string>& FpRowTable::Keys() const {
  static const std::vector<std::string> goldOrders = {"OrderNo",    "LocalOrderNo", "ProdCode",  "GameID",
                                                      "RoundID",    "Bs",           "OrderType", "Amount",
                                                      "ApplyPrice", "ApplyDate",    "ApplyTime", "EntrPhase"};
  static const std::vector<std::string> silverOrders = {
      "orderNo",    "localOrderNo", "ProdCode", "GameID",   "RoundID",   "buyOrSell",
      "entryType",  "cancelType",   "quantity", "price",    "applyDate", "applyTime",
      "entryPhase", "cashFrozen",   "traderID", "MemberID", "AcctNo"};
  static const std::vector<std::string> goldRounds = {"game_id", "round_id",   "price",        "adjust",  "bid_lot",
                                                      "ask_lot", "difference", "MrDiffAmount", "FrAmount"};
  static const std::vector<std::string> silverRounds = {"ProdCode",   "GameID",       "RoundID", "price",
                                                        "bidLot1",    "askLot1",      "bidLot2", "askLot2",
                                                        "difference", "MrDiffAmount", "FrAmount"};
  switch (m_kind) {
    case FpFlowKind::kGoldOrders:
      return goldOrders;
    case FpFlowKind::kSilverOrders:
      return silverOrders;
    case FpFlowKind::kGoldRounds:
      return goldRounds;
    default:
      return silverRounds;
  }
}

std::string FpRowTable::Cell(size_t row, const std::string& key) const {
  if (row >= m_rows.size()) return "";
  const auto it = m_rows[row].find(key);
  return it == m_rows[row].end() ? "" : it->second;
}

FpRow FpRowTable::GoldOrderRow(const FpFields& o) const {
  return {{"OrderNo", o[0]},
          {"LocalOrderNo", o[1]},
          {"ProdCode", InstName(o[4])},
          {"GameID", GetFpSessionMgr().GetGameName(o[4], o[5])},
          {"RoundID", o[6]},
          {"Bs", CodeName("b_buyorsell", o[7])},
          {"OrderType", CodeName("fp_order_type", o[8])},
          {"Amount", o[9]},
          {"ApplyPrice", FormatAmountText(o[10], 2)},
          {"ApplyDate", FormatDateText(o[12])},
          {"ApplyTime", FormatTimeText(o[13])},
          {"EntrPhase", CodeName("fp_entr_phase", o[14])}};
}

// The silver record puts types, phase, member and account ahead of the instrument, and price ahead
// of quantity, so the gold positions cannot be reused: the instrument is at 7 here, at 4 there.
FpRow FpRowTable::SilverOrderRow(const FpFields& o) const {
  return {{"orderNo", o[0]},
          {"localOrderNo", o[1]},
          {"ProdCode", InstName(o[7])},
          {"GameID", GetFpAgSessionMgr().GetGameName(o[7], o[8])},
          {"RoundID", o[9]},
          {"buyOrSell", CodeName("b_buyorsell", o[10])},
          {"entryType", CodeName("fp_order_type", o[2])},
          {"cancelType", CodeName("fp_order_type", o[3])},
          {"quantity", o[12]},
          {"price", FormatAmountText(o[11], 2)},
          {"applyDate", FormatDateText(o[13])},
          {"applyTime", FormatTimeText(o[14])},
          {"entryPhase", CodeName("fp_entr_phase", o[4])},
          {"cashFrozen", FormatAmountText(o[15], 0)},
          {"traderID", o[16]},
          {"MemberID", o[5]},
          {"AcctNo", o[6]}};
}

void FpRowTable::OrderChanged(const FpFields& order, const std::string& currentGame) {
  const bool silver = m_kind == FpFlowKind::kSilverOrders;
  const std::string& game = order[silver ? 8 : 5];
  // With no current session known the check is skipped and the order is listed. On a mismatch the
  // order that caused the clearing is not added either.
  if (!currentGame.empty() && currentGame != game) {
    m_rows.clear();
    return;
  }
  const std::string numberKey = silver ? "orderNo" : "OrderNo";
  for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
    if ((*it)[numberKey] == order[0]) {
      // Erasing invalidates the iterator, so the loop has to end here. The changed order then goes
      // to the bottom instead of keeping its place.
      m_rows.erase(it);
      break;
    }
  m_rows.push_back(silver ? SilverOrderRow(order) : GoldOrderRow(order));
}

void FpRowTable::RemoveWhere(const std::string& inst, const std::string& game, const std::string& round,
                             const std::string& cellKey, const std::string& cellText) {
  const bool silver = m_kind == FpFlowKind::kSilverOrders;
  // The rows hold display texts, so the raw instrument and game id are translated here and
  // compared as names; cellText must come translated already.
  const std::string session =
      silver ? GetFpAgSessionMgr().GetGameName(inst, game) : GetFpSessionMgr().GetGameName(inst, game);
  const std::string name = InstName(inst);
  // Running from the end keeps the indices still to be visited valid after an erase.
  for (size_t i = m_rows.size(); i-- > 0;) {
    FpRow& row = m_rows[i];
    if (row["ProdCode"] == name && row["GameID"] == session && row["RoundID"] == round && row[cellKey] == cellText)
      m_rows.erase(m_rows.begin() + long(i));
  }
}

void FpRowTable::RemoveByPhase(const FpFields& r) {
  const bool silver = m_kind == FpFlowKind::kSilverOrders;
  RemoveWhere(r[2], r[4], r[5], silver ? "entryPhase" : "EntrPhase", CodeName("fp_entr_phase", r[3]));
}

// The positions differ from those of the phase record: game at 0, round at 1, instrument at 2,
// side at 3. Gold rows have the key "Bs"; silver rows call it "buyOrSell".
void FpRowTable::RemoveBySide(const FpFields& r) { RemoveWhere(r[2], r[0], r[1], "Bs", CodeName("b_buyorsell", r[3])); }

void FpRowTable::ReloadOrders(const std::map<std::string, FpRecordPtr>& orders, const std::string& inst,
                              const std::string& game) {
  m_rows.clear();
  const bool silver = m_kind == FpFlowKind::kSilverOrders;
  for (const auto& entry : orders) {
    const FpFields& o = *entry.second;
    // The filter compares raw codes. Rows follow the map's key order, which is text order: a key
    // "10" comes before "9".
    if (o[silver ? fp::kAgOrderGame : fp::kOrderGame] == game && o[silver ? fp::kAgOrderProd : fp::kOrderProd] == inst)
      m_rows.push_back(silver ? SilverOrderRow(o) : GoldOrderRow(o));
  }
}

// Compares with the row above, so the rows must already be sorted by round. Prices are read back
// from the formatted cells and cut to whole numbers: "5,810" after "5,795" gives 15.
std::string FpRowTable::PriceChange(size_t row) const {
  if (row == 0) return "--";
  const int now = int(NumberOf(Cell(row, "price")));
  const int before = int(NumberOf(Cell(row - 1, "price")));
  return FormatRoundedAmount(double(now - before), 0);
}

FpRoundValues FpRowTable::AddRound(const FpFields& r) {
  const bool silver = m_kind == FpFlowKind::kSilverRounds;
  const std::string roundKey = silver ? "RoundID" : "round_id";
  const std::string& round = r[silver ? fp::kAgQuoteRound : fp::kQuoteRound];
  for (size_t i = m_rows.size(); i-- > 0;)
    if (m_rows[i][roundKey] == round) m_rows.erase(m_rows.begin() + long(i));

  FpRow row;
  if (silver) {
    const std::string &mb = r[fp::kAgQuoteMrBuy], &ms = r[fp::kAgQuoteMrSell];
    const int fr = LeadingInt(r[fp::kAgQuoteFrBuy]) + LeadingInt(r[fp::kAgQuoteFrSell]);
    const int mr = LeadingInt(mb) + LeadingInt(ms);
    int difference = 0;
    // Stays 0 until both market lots are present. With fr lots 30 and 20 and market lots 25 and 15
    // it is 50 - 40 = 10; fewer fr than market lots gives 0.
    if (!mb.empty() && !ms.empty()) difference = std::max(0, fr - mr);
    row = {{"ProdCode", r[fp::kAgQuoteProd]},
           // The silver sessions are the silver cache's, which both trading
           // windows load; the gold one holds them only where the gold
           // window has loaded its own.
           {"GameID", GetFpAgSessionMgr().GetGameName(r[fp::kAgQuoteProd], r[fp::kAgQuoteGame])},
           {"RoundID", round},
           {"price", FormatAmountText(r[fp::kAgQuotePrice], 0)},
           {"bidLot1", mb},
           {"askLot1", ms},
           {"bidLot2", r[fp::kAgQuoteFrBuy]},
           {"askLot2", r[fp::kAgQuoteFrSell]},
           {"difference", IntText(difference)},
           {"MrDiffAmount", IntText(LeadingInt(mb) - LeadingInt(ms))},
           {"FrAmount", IntText(fr)}};
  } else {
    const std::string &bid = r[fp::kQuoteBid], &ask = r[fp::kQuoteAsk];
    int difference = 0;
    // The gap counts while FrAmount does not cover it: bid 120, ask 80 and MrDiffAmount 40 give 40
    // with a FrAmount of 25, but 0 with 40 or more.
    if (!bid.empty() && !ask.empty() && LeadingInt(r[fp::kQuoteFr]) < std::abs(LeadingInt(r[fp::kQuoteMrDiff])))
      difference = LeadingInt(bid) - LeadingInt(ask);
    row = {{"game_id", GetFpSessionMgr().GetGameName(r[fp::kQuoteProd], r[fp::kQuoteGame])},
           {"round_id", round},
           {"price", FormatAmountText(r[fp::kQuotePrice], 2)},
           {"adjust", FormatAmountText(r[fp::kQuoteAdjust], 2)},
           {"bid_lot", bid},
           {"ask_lot", ask},
           {"difference", IntText(difference)},
           {"MrDiffAmount", r[fp::kQuoteMrDiff]},
           {"FrAmount", r[fp::kQuoteFr]}};
  }
  m_rows.insert(m_rows.begin(), row);

  // Numeric order when every round is a number, else by text ignoring case.
  bool numeric = true;
  // One rule is chosen for the whole list, since mixing both comparisons could give the sort a
  // contradictory order. As numbers "9" comes before "10", as text after it.
  for (const FpRow& each : m_rows) numeric = numeric && IsNumber(each.at(roundKey));
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const FpRow& a, const FpRow& b) {
    const std::string &x = a.at(roundKey), &y = b.at(roundKey);
    return numeric ? std::strtod(x.c_str(), nullptr) < std::strtod(y.c_str(), nullptr)
                   : strcasecmp(x.c_str(), y.c_str()) < 0;
  });

  // The values come from the highest round, which need not be the one just added: a late record
  // for round 2 still returns round 3 if that is listed. The insert above keeps the subtraction
  // from wrapping.
  const size_t last = m_rows.size() - 1;
  FpRoundValues values;
  std::string price = Cell(last, "price");
  if (silver) {
    const size_t comma = price.find(',');
    if (comma != std::string::npos) price.erase(comma, 1);
  }
  values[0] = price;
  // Silver rows have no adjust column, so the change from the previous round is returned instead.
  values[1] = Signed(silver ? PriceChange(last) : Cell(last, "adjust"));
  values[2] = Cell(last, silver ? "bidLot1" : "bid_lot");
  values[3] = Cell(last, silver ? "askLot1" : "ask_lot");
  values[4] = Cell(last, "MrDiffAmount");
  values[5] = Cell(last, "FrAmount");
  values[6] = Signed(Cell(last, "difference"));
  // A gold row already has 0 in this case, so this changes silver values. With 50 fr lots against
  // a market difference of 10, a silver row can show 10 while the returned value is "0".
  if (LeadingInt(values[5]) >= std::abs(LeadingInt(values[4]))) values[6] = "0";
  return values;
}

// Half the round trip stands for the answer's way back: ticks of 1000 and 1240 add 120 ms. If the
// request fails, clock and halfTrip stay as they were. lastTick is left to the caller, and Advance
// counts from it.
bool SyncClockWithServer(FpClock& clock, bool silverWindow, const std::function<uint32_t()>& ticks, CWnd* owner,
                         int32_t* halfTrip) {
  constexpr int kOnFailure = 2;
  const uint32_t t0 = ticks();
  ReqOperFlag request;
  request.oper_flag = silverWindow ? 2 : 1;
  RspGetServerTime answer;
  if (CTradeHandler::Instance().GetServerTime(answer, request, kOnFailure) != 0) {
    CAppContext::Instance().ShowMessage("同步服务时间失败，请重新打开交易窗口才可进行定价交易！", owner);
    return false;
  }
  const int32_t half = int32_t((ticks() - t0) / 2);
  if (halfTrip) *halfTrip = half;
  clock.svrExchDate = ParseFpTime(answer.server_time, silverWindow);
  clock.svrExchDate.AddMilliseconds(half);
  if (silverWindow) {
    CTiming now;
    now.SetNow();
    clock.diff = CTiming();
    clock.diff.AddSeconds(now.GetTime() - clock.svrExchDate.GetTime());
  }
  return true;
}
