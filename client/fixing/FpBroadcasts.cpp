#include "client/fixing/FpBroadcasts.h"

#include <memory>
#include <vector>

#include "client/fixing/FpModel.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/messages/TradePacket.h"
#include "client/trade/BroadcastHandler.h"

namespace {

// The broadcast's keys in the positions of the record the windows read.
const char* const kGoldKeys[] = {"prod_code", "state_key", "exch_date",  "inst_stat",
                                 "game_id",   "round_id",  "start_time", "continue_time"};
const char* const kSilverKeys[] = {"prod_code",   "game_id",   "round_id",   "inst_stat",
                                   "round_phase", "exch_date", "start_time", "continue_time"};

}  // namespace

bool FileFpBroadcast(const std::string& apiName, const CBroadcastPacket& packet) {
  const bool silver = apiName == kFpAgInstStateApi;
  if (!silver && apiName != kFpInstStateApi) return false;
  std::vector<std::string> fields;
  for (const char* key : silver ? kSilverKeys : kGoldKeys) fields.push_back(packet.GetFieldValue(key));
  const std::string prod = fields[silver ? fp::kAgStateProd : fp::kStateProd];
  if (prod.empty()) return false;
  auto record = std::make_shared<FpFields>(std::move(fields));
  (silver ? SilverFpTables() : GoldFpTables()).PutState(prod, record);
  const fpmsg::Event event = silver ? fpmsg::kAgInstState : fpmsg::kInstState;
  CMsgNotifyMgr::Instance().NotifyCopy(event.id, event.message, *record);
  return true;
}

void InstallFpBroadcasts() {
  CBroadcastHandler::SetOtherReceiver(
      [](const std::string& apiName, const CBroadcastPacket& packet) { FileFpBroadcast(apiName, packet); });
}

void UninstallFpBroadcasts() { CBroadcastHandler::SetOtherReceiver({}); }
