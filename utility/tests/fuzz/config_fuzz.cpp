// Fuzz target: the configuration file reader on arbitrary file contents.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "utility/Config.h"

#include "platform/base/tests/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both objects are static, so the folder and path are built once per process; later runs reuse
  // the file, and opening it with "wb" drops the previous input's bytes.
  static const suitepaths::TempFolder dir("utility-config-fuzz");
  static const std::string path = dir / "fuzz.cfg";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  CConfigImpl config;
  config.Load(path);
  std::string value;
  config.GetProperty("ip", value);
  return 0;
}
