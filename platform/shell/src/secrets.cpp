// The per-user secret store: a folder of the user's configuration folder
// that only the user may enter (0700), with one file of mode 0600 per name.
// A file name is the hexadecimal form of the secret's name, so no name can
// reach outside the folder.
#include "platform/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <windows.h>

#include "platform/paths.h"

namespace platform {
namespace {

std::string SecretFile(const std::string& name) {
  std::string folder = UserConfigFolder() + "/secrets";
  mkdir(folder.c_str(), 0700);
  chmod(folder.c_str(), 0700);
  static const char hex[] = "0123456789abcdef";
  std::string file = folder + "/";
  for (unsigned char c : name) {
    file += hex[c >> 4];
    file += hex[c & 15];
  }
  return file;
}

}  // namespace

bool StoreSecret(const std::string& name, const std::string& value) {
  std::string file = SecretFile(name);
  std::string temporary = file + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  fchmod(fd, 0600);
  size_t done = 0;
  while (done < value.size()) {
    ssize_t n = write(fd, value.data() + done, value.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = errno;
      close(fd);
      unlink(temporary.c_str());
      SetLastErrorFromErrno(e);
      return false;
    }
    done += (size_t)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), file.c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool LoadSecret(const std::string& name, std::string* value) {
  int fd = open(SecretFile(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastErrorFromErrno(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, (size_t)n);
  }
  close(fd);
  if (value) *value = data;
  return true;
}

bool RemoveSecret(const std::string& name) {
  if (unlink(SecretFile(name).c_str()) != 0 && errno != ENOENT) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace platform
