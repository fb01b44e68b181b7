// The common-controls library as programs load it by name ("comctl32.dll")
// to look functions up with GetProcAddress. The controls live in the
// program; each function here calls the program's own, which it exports
// under a C name.
#include <dlfcn.h>

namespace {
struct Point {
  int x, y;  // POINT
};
typedef int (*ItemFromPt)(void*, Point, int);
}  // namespace

extern "C" __attribute__((visibility("default"))) int LBItemFromPt(void* hLB, Point pt, int bAutoScroll) {
  static ItemFromPt f = (ItemFromPt)dlsym(RTLD_DEFAULT, "platform_LBItemFromPt");
  return f ? f(hLB, pt, bAutoScroll) : -1;
}
