#pragma once
// A private temporary folder per test, removed afterwards.
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/tests/temp_folder.h"

class TempDir {
 public:
  TempDir() : folder_("platform_base"), path_(folder_.path()) {}
  // Native path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The same, written the Windows way.
  std::string Win(const std::string& name) const {
    std::string p = path_ + "/" + name;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  suitepaths::TempFolder folder_;
  std::string path_;
};

inline void WriteFileBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool PathExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
