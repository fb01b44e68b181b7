#pragma once
// 32-bit ids for objects whose address must travel in a 32-bit field (a
// requester key a server echoes back, a handle stored in a record). An id is
// never 0, is not handed out again while the counter has not wrapped, and an
// id that was released resolves to nothing. Safe from any thread.
#include <cstdint>

namespace platform {
// The id of p, registering it on first use (the same p keeps its id until
// released). 0 for a null pointer.
uint32_t IdOf(void* p);
// The object registered under id, or nullptr when there is none (0, never
// handed out, or released).
void* Resolve(uint32_t id);
// Forgets p (call when the object is destroyed); its id resolves to nothing.
void ReleaseId(void* p);
// Forgets an id.
void ReleaseIdNumber(uint32_t id);

template <class T>
inline T* ResolveAs(uint32_t id) {
  return static_cast<T*>(Resolve(id));
}
}  // namespace platform
