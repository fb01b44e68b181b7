/*
 * Turns each known fixing-market broadcast into a flat list of fields, files it in the gold or
 * silver tables and then raises its event with the record. A static table drives this: the row
 * found by broadcast name gives the event, the metal, the way of filing and the keys to read.
 * Filing comes before the event, so a window that handles it can already find the new data in the
 * tables. The install function hooks this path into the general broadcast handler, and
 * uninstalling empties that hook.
 */
#include "client/fixing/FpBroadcasts.h"

#include <memory>
#include <vector>

#include "client/business/FpSessionMgr.h"
#include "client/fixing/FpModel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/messages/TradePacket.h"
#include "client/trade/BroadcastHandler.h"

namespace {

// Where a broadcast's record is filed before its event is raised.
enum class Filing { kNone, kState, kQuote, kFixingPrice, kDeclStat, kRefPrice, kOrder, kOrderPhaseOut, kOrderSideOut };

// One row per broadcast. The order of keys defines the record's layout, so it must agree with the
// fp index constants and with the literal indexes in File; prodField is an index into the same
// list.
struct FpBroadcastKind {
  const char* api;
  fpmsg::Event event;
  bool silver;
  Filing filing;
  int prodField;  // -1: the record names no instrument
  std::vector<const char*> keys;
};

// Built once, on the first call. Append new keys at the end of a row: inserting one shifts all
// later fields. In the fixing-price row, for example, round_id is field 5 and init_price is field
// 7, and File reads both by number.
const std::vector<FpBroadcastKind>& Kinds() {
  static const std::vector<FpBroadcastKind> kinds = {
      {"onRecvRtnFpOpen", fpmsg::kOpened, false, Filing::kNone, 0, {"prod_code", "game_id", "exch_date"}},
      {"onRecvRtnFpFixingPrice",
       fpmsg::kFixingPrice,
       false,
       Filing::kFixingPrice,
       fp::kFixProd,
       {"prod_code", "exch_date", "state_key", "game_id", "base_price", "round_id", "is_fixed", "init_price"}},
      {kFpInstStateApi,
       fpmsg::kInstState,
       false,
       Filing::kState,
       fp::kStateProd,
       {"prod_code", "state_key", "exch_date", "inst_stat", "game_id", "round_id", "start_time", "continue_time"}},
      {"onRecvRtnFpRefPrice",
       fpmsg::kRefPrice,
       false,
       Filing::kRefPrice,
       fp::kRefProd,
       {"prod_code", "game_id", "exch_date", "ref_price"}},
      {"onRecvRtnFpAgRefPrice",
       fpmsg::kRefPrice,
       true,
       Filing::kRefPrice,
       fp::kRefProd,
       {"prod_code", "game_id", "exch_date", "ref_price"}},
      {"onRecvRtnFpQuote",
       fpmsg::kQuote,
       false,
       Filing::kQuote,
       fp::kQuoteProd,
       {"prod_code", "exch_date", "state_key", "game_id", "round_id", "price", "adjust", "bid_lot", "ask_lot",
        "fr_bid_lot", "fr_ask_lot", "quote_time", "MrDiffAmount", "FrAmount"}},
      {"onRecvRtnFpDeclStat",
       fpmsg::kDeclStat,
       false,
       Filing::kDeclStat,
       fp::kStatProd,
       {"state_key", "exch_date", "round_id", "prod_code", "game_id", "price", "mr_bid_lot", "mr_ask_lot", "fr_bid_lot",
        "fr_ask_lot", "last_mr_bid_lot", "last_mr_ask_lot", "last_fr_bid_lot", "last_fr_ask_lot"}},
      {"onRecvRtnFpOrder",
       fpmsg::kOrder,
       false,
       Filing::kOrder,
       fp::kOrderProd,
       {"order_no", "local_order_no", "acct_no", "member_id", "prod_code", "game_id", "round_id", "bs", "order_type",
        "amount", "price", "order_stat", "apply_date", "apply_time", "entr_phase"}},
      {"onRecvRtnFpOrderRemovedByPhase",
       fpmsg::kOrderPhaseRemoved,
       false,
       Filing::kOrderPhaseOut,
       fp::kPhaseOutProd,
       {"acct_no", "exch_date", "prod_code", "entr_phase", "game_id", "round_id"}},
      {"onRecvRtnFpOrderRemovedBySide",
       fpmsg::kOrderSideRemoved,
       false,
       Filing::kOrderSideOut,
       fp::kSideOutProd,
       {"game_id", "round_id", "prod_code", "bs"}},
      {"onRecvRtnFpServerTime", fpmsg::kServerTime, false, Filing::kNone, -1, {"exch_date", "server_time"}},
      {kFpAgInstStateApi,
       fpmsg::kAgInstState,
       true,
       Filing::kState,
       fp::kAgStateProd,
       {"prod_code", "game_id", "round_id", "inst_stat", "round_phase", "exch_date", "start_time", "continue_time"}},
      {"onRecvRtnFpAgQuote",
       fpmsg::kAgQuote,
       true,
       Filing::kQuote,
       fp::kAgQuoteProd,
       {"prod_code", "game_id", "round_id", "price", "exch_date", "adjust", "quote_time", "MrDiffAmount", "FrAmount",
        "mr_bid_lot", "mr_ask_lot", "fr_bid_lot", "fr_ask_lot"}},
      {"onRecvRtnFpAgOrder",
       fpmsg::kAgOrder,
       true,
       Filing::kOrder,
       fp::kAgOrderProd,
       {"order_no", "local_order_no", "entry_type", "cancel_type", "entr_phase", "member_id", "acct_no", "prod_code",
        "game_id", "round_id", "bs", "price", "amount", "apply_date", "apply_time", "cash_frozen", "trader_id"}},
      {"onRecvRtnFpAgOrderRemovedByPhase",
       fpmsg::kAgOrderPhaseRemoved,
       true,
       Filing::kOrderPhaseOut,
       fp::kPhaseOutProd,
       {"acct_no", "exch_date", "prod_code", "entr_phase", "game_id", "round_id"}},
  };
  return kinds;
}

// Passes the tables the same shared record that the event is raised from afterwards, so its fields
// must not be changed once filed.
void File(const FpBroadcastKind& kind, const std::string& prod, const std::shared_ptr<FpFields>& record) {
  FpTables& tables = kind.silver ? SilverFpTables() : GoldFpTables();
  const FpFields& r = *record;
  switch (kind.filing) {
    case Filing::kState:
      tables.PutState(prod, record);
      break;
    case Filing::kQuote:
      // The round needs a constant per metal: round_id is the fifth key of the gold quote row,
      // index 4, but the third of the silver one, index 2.
      tables.PutQuote(prod, r[kind.silver ? fp::kAgQuoteRound : fp::kQuoteRound], record);
      break;
    case Filing::kFixingPrice: {
      tables.PutFixingPrice(prod, record);
      // The price text lists each round's initial and base price by session.
      auto price = std::make_shared<FpPriceRecord>();
      price->prodCode = prod;
      price->gameId = r[fp::kFixGame];
      price->basePrice = r[fp::kFixPrice];
      price->initPrice = r[7];
      // The key joins instrument, session and round, so instrument P, session 20 and round 3 give
      // "P:20:3". Without the round, the prices of one session's rounds would share a key.
      GetFpSessionMgr().PutPriceRecord(prod + ":" + price->gameId + ":" + r[5], price);
      // The latest arrival becomes the current price whatever its round; it is the same object as
      // the one filed under the key.
      GetFpSessionMgr().SetCurrentPriceRecord(prod, price);
      break;
    }
    // No silver row uses this filing, so the statistics go to the gold tables only.
    case Filing::kDeclStat:
      tables.PutDeclStat(prod, record);
      break;
    case Filing::kRefPrice:
      // A silver reference price is filed twice, in the gold tables and in the silver ones, while
      // a gold price goes to the gold tables alone.
      GoldFpTables().PutRefPrice(prod, record);
      if (kind.silver) SilverFpTables().PutRefPrice(prod, record);
      break;
    case Filing::kOrder:
      // a declaration of this login's customer: the book drops another's first
      tables.KeepOrdersTo(CAppContext::Instance().GetUserId());
      tables.PutOrder(r[kind.silver ? fp::kAgOrderNo : fp::kOrderNo], record);
      break;
    case Filing::kOrderPhaseOut:
      // The whole record is handed over, because account, phase, session and round describe what
      // to remove, not the instrument alone.
      tables.RemoveOrdersByPhase(r);
      break;
    case Filing::kOrderSideOut:
      tables.RemoveOrdersBySide(r);
      break;
    // The opening and server time broadcasts store nothing; their data reaches the windows only
    // through the event.
    case Filing::kNone:
      break;
  }
}

}  // namespace

// Returns true once the record is filed and its event raised. An unknown name or a missing
// required field gives false, with nothing filed and no event.
bool FileFpBroadcast(const std::string& apiName, const CBroadcastPacket& packet) {
  for (const FpBroadcastKind& kind : Kinds()) {
    if (apiName != kind.api) continue;
    std::vector<std::string> fields;
    // Values are added in key order, so a key's position in the row becomes its index in the
    // record.
    for (const char* key : kind.keys) fields.push_back(packet.GetFieldValue(key));
    const std::string prod = kind.prodField < 0 ? std::string() : fields[size_t(kind.prodField)];
    if (kind.prodField >= 0 && prod.empty()) return false;
    // Only the server time row has no instrument; its field 1 is server_time, without which the
    // event would carry nothing to set a clock by. Another row with prodField -1 would need at
    // least two keys, the second one mandatory.
    if (kind.prodField < 0 && fields[1].empty()) return false;
    // Moving empties fields, so prod has to be copied out beforehand.
    auto record = std::make_shared<FpFields>(std::move(fields));
    File(kind, prod, record);
    CMsgNotifyMgr::Instance().NotifyCopy(kind.event.id, kind.event.message, *record);
    return true;
  }
  return false;
}

// The receiver drops the result, so a broadcast that is not in the table passes without effect.
void InstallFpBroadcasts() {
  CBroadcastHandler::SetOtherReceiver(
      [](const std::string& apiName, const CBroadcastPacket& packet) { FileFpBroadcast(apiName, packet); });
}

void UninstallFpBroadcasts() { CBroadcastHandler::SetOtherReceiver({}); }
