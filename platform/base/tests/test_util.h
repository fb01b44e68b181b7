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

class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/platform_base_XXXXXX";
    char buf[64];
    strcpy(buf, tmpl.c_str());
    path_ = mkdtemp(buf);
  }
  ~TempDir() {
    nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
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
