// Fuzz target: the profile (ini) reader on arbitrary file contents, through
// every kind of lookup, and a write into the damaged file.
#include <windows.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/tests/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  static const suitepaths::TempFolder dir("platform-profile-fuzz");
  static const std::string path = dir / "fuzz.ini";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::vector<char> buffer(4096);
  const DWORD n = static_cast<DWORD>(buffer.size());
  GetPrivateProfileSectionNamesA(buffer.data(), n, path.c_str());
  GetPrivateProfileSectionA("Login", buffer.data(), n, path.c_str());
  GetPrivateProfileStringA("Login", nullptr, "", buffer.data(), n, path.c_str());
  GetPrivateProfileStringA("Login", "user", "none", buffer.data(), 8, path.c_str());
  GetPrivateProfileIntA("Login", "mode", 3, path.c_str());
  WritePrivateProfileStringA("Login", "user", "x", path.c_str());
  return 0;
}
