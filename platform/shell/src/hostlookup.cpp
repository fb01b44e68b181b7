// Host name lookups on a worker, left at once by a stop.
#include "platform/hostlookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <resolv.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

std::mutex g_serverLock;
bool g_serverSet = false;
sockaddr_in g_server;

// What the waiter and the worker share; it lives as long as either.
struct Lookup {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false, stopped = false;
  bool found = false;
  in_addr address{};
};

// On the worker: the resolver's state is the thread's own, so a name server
// set for the lookups changes only this one.
void Resolve(const std::string& host, Lookup& lookup) {
  {
    std::lock_guard<std::mutex> hold(g_serverLock);
    if (g_serverSet && res_init() == 0) {
      _res.nscount = 1;
      _res.nsaddr_list[0] = g_server;
      _res.options |= RES_NORELOAD;
    }
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found && found->ai_addr;
  in_addr address{};
  if (ok) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  if (found) freeaddrinfo(found);
  std::lock_guard<std::mutex> hold(lookup.lock);
  lookup.found = ok;
  lookup.address = address;
  lookup.done = true;
  lookup.changed.notify_all();
}

}  // namespace

int LookUpIpv4(const std::string& host, TransferStop* stop, in_addr* address, long timeoutMs) {
  if (host.empty() || host.find('\0') != std::string::npos) return kLookupNotFound;
  if (stop && stop->Stopped()) return kLookupStopped;
  in_addr numeric{};
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    *address = numeric;
    return kLookupFound;
  }
  auto lookup = std::make_shared<Lookup>();
  int wake = 0;
  if (stop) {
    wake = stop->AttachWake([lookup] {
      std::lock_guard<std::mutex> hold(lookup->lock);
      lookup->stopped = true;
      lookup->changed.notify_all();
    });
    if (!wake) return kLookupStopped;
  }
  try {
    std::thread([host, lookup] { Resolve(host, *lookup); }).detach();
  } catch (const std::system_error&) {
    Resolve(host, *lookup);  // no worker to be had: the lookup is waited for
  }
  bool done, found;
  {
    std::unique_lock<std::mutex> hold(lookup->lock);
    auto over = [&] { return lookup->done || lookup->stopped; };
    if (timeoutMs > 0) lookup->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), over);
    else lookup->changed.wait(hold, over);
    done = lookup->done;
    found = lookup->found;
    if (found) *address = lookup->address;
  }
  if (stop) stop->DetachWake(wake);
  if (stop && stop->Stopped()) return kLookupStopped;
  if (!done) return kLookupTimedOut;
  return found ? kLookupFound : kLookupNotFound;
}

void SetLookupNameServer(const sockaddr_in* server) {
  std::lock_guard<std::mutex> hold(g_serverLock);
  g_serverSet = server != nullptr;
  if (server) g_server = *server;
}

}  // namespace platform
