// The 32-bit id table.
#include <mutex>
#include <unordered_map>
#include "platform/idtable.h"
#include "shared.h"

namespace platform {

namespace {
#define g_lock (Shared().idLock)
#define g_next (Shared().nextId)
std::unordered_map<uint32_t, void*>& ById() { return Shared().byId; }
std::unordered_map<void*, uint32_t>& ByPtr() { return Shared().byPtr; }
}  // namespace

uint32_t IdOf(void* p) {
  if (!p) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ByPtr().find(p);
  if (it != ByPtr().end()) return it->second;
  // The next free number; 0 is never handed out.
  uint32_t id;
  do {
    id = g_next++;
    if (g_next == 0) g_next = 1;
  } while (id == 0 || ById().count(id));
  ById()[id] = p;
  ByPtr()[p] = id;
  return id;
}

void* Resolve(uint32_t id) {
  if (!id) return nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ById().find(id);
  return it == ById().end() ? nullptr : it->second;
}

void ReleaseId(void* p) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ByPtr().find(p);
  if (it == ByPtr().end()) return;
  ById().erase(it->second);
  ByPtr().erase(it);
}

void ReleaseIdNumber(uint32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ById().find(id);
  if (it == ById().end()) return;
  ByPtr().erase(it->second);
  ById().erase(it);
}

}  // namespace platform
