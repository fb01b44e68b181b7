// Fuzz target: the configuration file reader on arbitrary file contents.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "utility/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/utility_config_fuzz_" + std::to_string(getpid()) + ".cfg";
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
