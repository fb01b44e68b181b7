#pragma once
// How the layer maps Windows paths onto the file system. Offered to the other
// layers (CFile, CFileFind, ...) and to code that must hand a path to a C or
// POSIX function.
#include <string>

namespace platform {
// The file-system path for a path written the Windows way: "\\" becomes
// "/", a leading drive ("C:") is dropped, and each part that does not exist
// as written is matched without regard to case in its folder. Parts that
// match nothing stay as written, so the result can name a file to create.
std::string NativePath(const char* path);
// The same path written the Windows way ("/" becomes "\\").
std::string WindowsPath(const std::string& path);
// The program folder with a trailing "\\", e.g. "\\opt\\suite\\".
std::string ProgramFolder();
// The running program's full path ("\\" separators).
std::string ProgramPath();
// The per-user configuration folder ($XDG_CONFIG_HOME/BullionSuite, native
// form, created on demand).
std::string UserConfigFolder();
// Writes data to path atomically (a temporary file beside it, then a
// rename). False (with the last error set) when it could not.
bool ReplaceFileContents(const std::string& nativePath, const std::string& data);
// Holds an exclusive lock, shared by every process of the user, named after
// a key (a file path, a store name) while it lives.
class NamedFileLock {
 public:
  explicit NamedFileLock(const std::string& key);
  ~NamedFileLock();
  NamedFileLock(const NamedFileLock&) = delete;
  NamedFileLock& operator=(const NamedFileLock&) = delete;

 private:
  int fd_;
};
// Sets the last error from an errno value.
void SetLastErrorFromErrno(int err);
unsigned long ErrnoToWinError(int err);
}  // namespace platform
