// The quote request switch.
#include "quotation/foundation/config/RequestSwitch.h"

namespace {
int g_requestsEnabled = 1;
}

int GetRequestsEnabled() { return g_requestsEnabled; }

int SetRequestsEnabled(int value) { return g_requestsEnabled = value; }
