// The C library's secure forms that Windows code calls: random numbers from
// the system's random source and a wipe the compiler keeps.
#include <cerrno>
#include <cstring>

#include <sys/random.h>

#include "platform/winstr.h"
#include "platform/wintypes.h"

errno_t rand_s(unsigned int* randomValue) {
  if (!randomValue) return EINVAL;
  unsigned int value = 0;
  size_t filled = 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
  while (filled < sizeof value) {
    const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      *randomValue = 0;
      return ENOMEM;
    }
    filled += size_t(got);
  }
  *randomValue = value;
  return 0;
}

PVOID SecureZeroMemory(PVOID destination, SIZE_T length) {
  if (destination && length) explicit_bzero(destination, length);
  return destination;
}
