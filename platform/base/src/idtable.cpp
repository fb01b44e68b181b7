// The 32-bit id table.
//
// Every id lives in the slot its low bits name: the counter passes over ids
// whose slot is taken, and the table doubles before it is half full. A
// lookup then reads one slot, without the lock: the id, the object, and the
// id again, since the slot may be given up or given to another id while it
// is read (ids are not handed out twice before the counter wraps, so an id
// read twice the same names the same object).
#include <memory>
#include <mutex>
#include <unordered_map>
#include "platform/idtable.h"
#include "shared.h"

namespace platform {

struct IdSlots {
  struct Slot {
    std::atomic<uint32_t> id{0};
    std::atomic<void*> object{nullptr};
  };
  explicit IdSlots(size_t count) : size(count), slots(new Slot[count]) {}
  Slot& At(uint32_t id) const { return slots[id & (size - 1)]; }

  const size_t size;  // a power of two
  const std::unique_ptr<Slot[]> slots;
};

namespace {
#define g_lock (Shared().idLock)
#define g_next (Shared().nextId)
constexpr size_t kFirstSlots = 256;

std::unordered_map<void*, uint32_t>& ByPtr() { return Shared().byPtr; }

// Under the lock.
void Place(IdSlots::Slot& slot, uint32_t id, void* p) {
  slot.object.store(p, std::memory_order_release);
  slot.id.store(id, std::memory_order_release);
}

void Clear(IdSlots::Slot& slot) {
  slot.id.store(0, std::memory_order_release);
  slot.object.store(nullptr, std::memory_order_release);
}

// The table, with room for one more id; under the lock.
IdSlots& Room() {
  SharedState& shared = Shared();
  IdSlots* table = shared.idSlots.load(std::memory_order_relaxed);
  if (table && (shared.liveIds + 1) * 2 <= table->size) return *table;
  auto* grown = new IdSlots(table ? table->size * 2 : kFirstSlots);
  if (table) {
    for (size_t i = 0; i < table->size; ++i) {
      const IdSlots::Slot& slot = table->slots[i];
      const uint32_t id = slot.id.load(std::memory_order_relaxed);
      if (id) Place(grown->At(id), id, slot.object.load(std::memory_order_relaxed));
    }
    shared.outgrownIdSlots.push_back(table);
  }
  shared.idSlots.store(grown, std::memory_order_release);
  return *grown;
}

// The slot holding the id, or null; under the lock.
IdSlots::Slot* SlotOf(uint32_t id) {
  IdSlots* table = Shared().idSlots.load(std::memory_order_relaxed);
  if (!id || !table) return nullptr;
  IdSlots::Slot& slot = table->At(id);
  return slot.id.load(std::memory_order_relaxed) == id ? &slot : nullptr;
}
}  // namespace

uint32_t IdOf(void* p) {
  if (!p) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ByPtr().find(p);
  if (it != ByPtr().end()) return it->second;
  IdSlots& table = Room();
  // The next number whose slot is free; 0 is never handed out.
  uint32_t id;
  do {
    id = g_next++;
    if (g_next == 0) g_next = 1;
  } while (id == 0 || table.At(id).id.load(std::memory_order_relaxed) != 0);
  Place(table.At(id), id, p);
  ByPtr()[p] = id;
  ++Shared().liveIds;
  return id;
}

void* Resolve(uint32_t id) {
  if (!id) return nullptr;
  const IdSlots* table = Shared().idSlots.load(std::memory_order_acquire);
  if (!table) return nullptr;
  IdSlots::Slot& slot = table->At(id);
  if (slot.id.load(std::memory_order_acquire) != id) return nullptr;
  void* object = slot.object.load(std::memory_order_acquire);
  return slot.id.load(std::memory_order_acquire) == id ? object : nullptr;
}

void ReleaseId(void* p) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = ByPtr().find(p);
  if (it == ByPtr().end()) return;
  if (IdSlots::Slot* slot = SlotOf(it->second)) Clear(*slot);
  ByPtr().erase(it);
  --Shared().liveIds;
}

void ReleaseIdNumber(uint32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  IdSlots::Slot* slot = SlotOf(id);
  if (!slot) return;
  ByPtr().erase(slot->object.load(std::memory_order_relaxed));
  Clear(*slot);
  --Shared().liveIds;
}

}  // namespace platform

#undef g_lock
