#pragma once
// The process-wide switch that suspends sending quote requests while pages,
// documents or several views are being built. 1 (the start value) lets
// requests go out, 0 suppresses them. Code that builds views suspends the
// switch with a RequestsSuspended guard, which puts back the value it found
// however the block is left. The program's page-data flag (the shell's
// SetPageLoading, off while a page is being built) is this switch. Main
// thread only.
#include <functional>

int GetRequestsEnabled();
// Stores the value and returns it; the switch turned on again (from 0) calls
// the opening handler, once the value is stored.
int SetRequestsEnabled(int value);
// What runs when the switch turns on again after it was off (what was held
// back while a page was being built goes out then); empty: nothing.
void SetRequestsOpenedHandler(std::function<void()> handler);

class RequestsSuspended {
 public:
  RequestsSuspended() : previous_(GetRequestsEnabled()) { SetRequestsEnabled(0); }
  ~RequestsSuspended() { SetRequestsEnabled(previous_); }
  RequestsSuspended(const RequestsSuspended&) = delete;
  RequestsSuspended& operator=(const RequestsSuspended&) = delete;

 private:
  int previous_;
};
