#pragma once
// Temporary folders and fixture files for the tests of the client foundation.
#include <string>

#include "platform/base/tests/temp_folder.h"

// A fresh folder below the system temporary folder, removed with everything
// in it when the object goes away.
class TempDir {
 public:
  TempDir();

  const std::string& Path() const { return m_path; }  // ends with "/"
  std::string operator/(const std::string& name) const { return m_path + name; }

 private:
  suitepaths::TempFolder m_folder;
  std::string m_path;
};

// Writes the bytes to the file, creating missing folders; "/" separates them.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
// Sets the file's modification time to `secondsAgo` before now.
void SetAge(const std::string& path, long secondsAgo);
bool PathExists(const std::string& path);
bool IsRoot();
