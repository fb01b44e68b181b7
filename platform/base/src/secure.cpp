// The C library's secure forms that Windows code calls: random numbers from
// the system's random source and a wipe the compiler keeps.
#include <cerrno>
#include <cstring>

#include <pthread.h>
#include <sys/random.h>

#include <mutex>

#include "platform/winstr.h"
#include "platform/wintypes.h"

namespace {

// Each thread draws from its own block of system random bytes, refilled by
// one call to the system: a call per value costs a system call each, which
// controls drawing thousands of values at a time (picture noise) feel. Bytes
// are wiped once handed out, and a forked child starts with an empty block,
// so parent and child never share values.
struct RandomBlock {
  unsigned char bytes[256];
  size_t next = sizeof bytes;  // index of the first unused byte
};
thread_local RandomBlock t_block;

void ForgetBlockInChild() {
  explicit_bzero(t_block.bytes, sizeof t_block.bytes);
  t_block.next = sizeof t_block.bytes;
}

bool Refill(RandomBlock& block) {
  static std::once_flag atFork;
  std::call_once(atFork, [] { pthread_atfork(nullptr, nullptr, ForgetBlockInChild); });
  size_t filled = 0;
  while (filled < sizeof block.bytes) {
    const ssize_t got = getrandom(block.bytes + filled, sizeof block.bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += size_t(got);
  }
  block.next = 0;
  return true;
}

}  // namespace

errno_t rand_s(unsigned int* randomValue) {
  if (!randomValue) return EINVAL;
  RandomBlock& block = t_block;
  if (block.next + sizeof *randomValue > sizeof block.bytes && !Refill(block)) {
    *randomValue = 0;
    return ENOMEM;
  }
  memcpy(randomValue, block.bytes + block.next, sizeof *randomValue);
  explicit_bzero(block.bytes + block.next, sizeof *randomValue);
  block.next += sizeof *randomValue;
  return 0;
}

PVOID SecureZeroMemory(PVOID destination, SIZE_T length) {
  if (destination && length) explicit_bzero(destination, length);
  return destination;
}
