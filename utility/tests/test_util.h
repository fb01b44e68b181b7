/*
 * The file helpers raise no error: a path that cannot be opened leaves nothing written or gives an
 * empty result. Run reports failure through its optional flag, and Hex and Unhex convert between
 * raw bytes and text.
 */
#pragma once
// Small helpers shared by the utility tests: a private temporary folder,
// whole-file reads and writes, and running a command to collect its output.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/tests/temp_folder.h"

namespace testutil {

class TempDir : public suitepaths::TempFolder {
 public:
  TempDir() : TempFolder("utility_test") {}
};

// Replaces what the file held before; the size comes from the string, so zero bytes are written
// too.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Names come in readdir order, which is unspecified, so sort them before comparing with a fixed
// list.
inline std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

// Runs a shell command; returns its standard output, or sets ok to false.
inline std::string Run(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    if (ok) *ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The pipe is read to its end first; pclose then waits for the shell, and only a zero status
  // counts as success.
  int rc = pclose(p);
  if (ok) *ok = rc == 0;
  return out;
}

inline std::string Hex(const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  // Unsigned bytes keep the table index within 0 to 15: 0xB0 gives 11 and 0, hence "b0".
  for (unsigned char c : bytes) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

inline std::string Unhex(const std::string& hex) {
  std::string out;
  // An odd last digit is dropped: "abc" yields the single byte 0xAB. A pair such as "zz" makes
  // std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace testutil
