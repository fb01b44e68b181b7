#pragma once
// Host name lookups that a transfer's stop ends at once. The system's
// resolver runs on a worker of its own and the caller waits for its answer
// or for the stop, whichever comes first; a lookup left by a stop goes on to
// its own end on that worker, and its answer is dropped.
#include <netinet/in.h>

#include <string>

#include "platform/https.h"

namespace platform {

enum HostLookupResult { kLookupFound = 0, kLookupNotFound = 1, kLookupStopped = 2, kLookupTimedOut = 3 };

// The first IPv4 address of `host` (a dotted address or a name) into
// *address. Without a stop it waits as long as the resolver does, or at
// most `timeoutMs` when that is above 0.
int LookUpIpv4(const std::string& host, TransferStop* stop, in_addr* address, long timeoutMs = 0);

// The name server the lookups started from now on ask, instead of those of
// the system's settings (tests point it at a peer of their own); null gives
// the system's back. The system's host files are still read first.
void SetLookupNameServer(const sockaddr_in* server);

}  // namespace platform
