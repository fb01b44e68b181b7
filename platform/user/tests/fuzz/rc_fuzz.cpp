// Fuzz target: the resource compiler on an arbitrary script. The compiler's
// own source is built into this program with its main renamed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/tests/temp_folder.h"

int platform_rc_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 50000) return 0;
  static const suitepaths::TempFolder dir("platform-rc-fuzz");
  static const std::string script = dir / "in.rc", out = dir / "out.cpp";
  FILE* f = fopen(script.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::string a0 = "platform_rc", a1 = "-o", a2 = out, a3 = script;
  char* argv[] = {&a0[0], &a1[0], &a2[0], &a3[0], nullptr};
  // Errors go to the standard error: keep the fuzzer's output readable.
  FILE* saved = stderr;
  stderr = fopen("/dev/null", "w");
  platform_rc_main(4, argv);
  fclose(stderr);
  stderr = saved;
  return 0;
}
