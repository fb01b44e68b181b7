#pragma once
// The initialisation-packet worker: each packet received at login is
// copied into the program-wide init queue and a short-lived thread of its
// own (`CDataInitThread`, at the highest priority) takes the first queued
// packet, hands it to the initialisation-packet handler and frees it. The
// queue is touched only under its lock and the handler runs with the lock
// held, so packets are handled one at a time in arrival order, although
// their threads may overlap.
#include <afxwin.h>
#include <stdint.h>

#include <functional>

#include "quotation/datalink/QuotePackets.h"

namespace initpackets {
// What handles a packet; the shell's initial-data handler without a
// progress window by default. Set it before packets are queued.
using Handler = std::function<int(quotepackets::CommNotifyData* packet)>;
void SetHandler(Handler handler);

// The packets waiting; for tests.
int QueuedCount();
// Waits until every thread started has ended, at most `ms`; false when one
// still runs then.
bool WaitForThreads(DWORD ms);
}  // namespace initpackets

// Copies the notification and `packet->total` bytes of its data (the
// copy's last field is the id of the copied bytes), queues the copy and
// starts one CDataInitThread. False, queuing nothing, for a missing record
// or when no thread can be started (the copy is then freed again).
bool QueueInitPacket(const quotepackets::CommNotifyData* packet);

class CDataInitThread : public CWinThread {
 public:
  // Takes the first queued packet under the lock, hands it to the handler
  // and frees its data and the record; with an empty queue (another thread
  // took the packet) it calls nothing. False either way: the thread ends
  // after one packet.
  BOOL InitInstance() override;
};
