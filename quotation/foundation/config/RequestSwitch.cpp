// The quote request switch.
#include "quotation/foundation/config/RequestSwitch.h"

#include <utility>

namespace {
int g_requestsEnabled = 1;
std::function<void()>& OpenedHandler() {
  // Never deleted, so the handler stays usable during static initialisation and program exit.
  static std::function<void()>* handler = new std::function<void()>;
  return *handler;
}
}  // namespace

int GetRequestsEnabled() { return g_requestsEnabled; }

int SetRequestsEnabled(int value) {
  // Taken before the store overwrites the old value. With nested guards the inner one puts back 0,
  // and the handler runs when the outer one puts back 1.
  const bool opened = !g_requestsEnabled && value;
  g_requestsEnabled = value;
  // a copy: the handler may replace itself
  if (opened)
    if (std::function<void()> handler = OpenedHandler()) handler();
  return value;
}

void SetRequestsOpenedHandler(std::function<void()> handler) { OpenedHandler() = std::move(handler); }
