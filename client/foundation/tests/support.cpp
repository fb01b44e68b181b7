/*
 * Gives the tests a temporary folder and helpers that write, read, age and look up files in it.
 */
#include "support.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() : m_folder("cf_test") {
  if (m_folder.path().empty()) throw std::runtime_error("mkdtemp failed");
  m_path = m_folder.path() + "/";
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as empty text, not as an error.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void SetAge(const std::string& path, long secondsAgo) {
  struct timeval tv[2];
  tv[0].tv_sec = tv[1].tv_sec = time(nullptr) - secondsAgo;
  tv[0].tv_usec = tv[1].tv_usec = 0;
  // Changes a link itself, not the file it points to.
  lutimes(path.c_str(), tv);
}

// Does not follow links, so a link with no target still counts as present.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsRoot() { return geteuid() == 0; }
