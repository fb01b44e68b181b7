#include "client/shell/ThreadStop.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "client/foundation/AppContext.h"

bool StopWithin(std::function<void()> stop, unsigned waitMs) {
  // The stop runs on a thread of its own, so that waiting for it can end:
  // a thread that does not end in time is left to the end of the process
  // and the answer says so.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread stopper([stop = std::move(stop), done] {
    stop();
    done->set_value();
  });
  if (ended.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready) {
    stopper.join();
    return true;
  }
  stopper.detach();
  return false;
}

bool StopClientThreads(unsigned waitMs) {
  return StopWithin([] { CAppContext::Instance().StopThreads(); }, waitMs);
}
