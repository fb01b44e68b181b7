/*
 * Picks the sending flags of a pane's batch by the requester key inside its packets, then passes
 * the batch on.
 */
#include "quotation/shell/PaneRoute.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/RequestBatch.h"

namespace qshell {

namespace {
constexpr size_t RequesterAt = 4;
}  // namespace

uint32_t BatchRequester(const RequestList& requests, const LengthList& lengths) {
  for (size_t i = 0; i < requests.size() && i < lengths.size(); ++i) {
    // The key takes bytes 4 to 7, so a length of 8 is the least accepted; a request of 7 is passed
    // over for the next.
    if (!requests[i] || lengths[i] < static_cast<int16_t>(RequesterAt + sizeof(uint32_t))) continue;
    uint32_t key = 0;
    memcpy(&key, requests[i] + RequesterAt, sizeof key);
    return key;
  }
  return 0;
}

void PostPaneBatch(const std::vector<uint32_t>& own, int serial, RequestList& requests, LengthList& lengths,
                   const StockList& stocks, uint32_t flags) {
  const uint32_t requester = BatchRequester(requests, lengths);
  // Key 0 means none was found, so it never matches, even if `own` holds a 0.
  const bool ours = requester != 0 && std::find(own.begin(), own.end(), requester) != own.end();
  if (ours) flags |= BatchFlag::SendNow | BatchFlag::NoPushNoReset;
  PostRequestPackets(serial, requests, lengths, stocks, flags);
}

}  // namespace qshell
