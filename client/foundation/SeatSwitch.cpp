/*
 * Keeps texts by index for the process and writes them to a scrambled file for a later run. Saving
 * checks the store, joins the texts and scrambles them before it touches the disk, so an
 * incomplete store or a failed encryption leaves an earlier file alone. The folder is checked
 * before the old file is removed.
 */
#include "client/foundation/SeatSwitch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "client/foundation/Base64Coder.h"
#include "client/foundation/ConfigMgr.h"
#include "tradeapi/NestedMsg.h"

namespace {

const char kDefaultSeatFileKey[] = "席位切换交接";  // six GBK characters, 12 bytes

std::string SeatPosixPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Makes sure the folder exists, is a real folder of this user and is closed to
// everybody else.
bool PrepareOwnFolder(const std::string& folder) {
  // Creates the last folder level only, so its parent must exist. EEXIST may also mean a file or a
  // link, which the lstat below rejects because it does not follow links.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  // Mode 0755 leaves 055 after the mask, so the folder is tightened to 0700; it is refused only if
  // that fails.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data, so the loop goes on from the first unwritten byte.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SeatSwitchValues& SeatSwitchValues::Instance() {
  static SeatSwitchValues instance;
  return instance;
}

std::string SeatSwitchValues::Get(int index) const {
  auto it = m_values.find(index);
  return it == m_values.end() ? std::string() : it->second;
}

void SeatSwitchValues::Set(int index, const std::string& text) { m_values[index] = text; }

std::string GetSeatFileKey() {
  CConfigMgr& cfg = CConfigMgr::Instance();
  return cfg.ReadIniString("Info", "SeatFileKey", cfg.GetConfigIniPath(), kDefaultSeatFileKey);
}

bool SaveSeatSwitchValues(const SeatSwitchValues& store) {
  const std::string path = GetTempFilePath();
  if (path.empty() || store.Count() != 5) return false;
  const std::map<int, std::string>& values = store.Values();
  // A count of five does not prove the indexes: 1 to 5 would pass it, and at(0) below would throw.
  for (int i = 0; i < 5; ++i)
    if (values.find(i) == values.end()) return false;

  ArrayListMsg list;
  for (int i = 0; i < 5; ++i) list.Parse(values.at(i) + NESTED_SEPARATORS[0], 0);
  std::string text = list.ToString();

  CEncryption scrambler;
  const std::string key = GetSeatFileKey();
  scrambler.SetKey(key.c_str());
  int size = 0;
  const unsigned char* block = scrambler.Encrypt(text.c_str(), text.size() + 1, &size);
  if (block == nullptr) return false;

  const std::string file = SeatPosixPath(path);
  const std::string::size_type cut = file.rfind('/');
  if (cut == std::string::npos || !PrepareOwnFolder(file.substr(0, cut))) return false;
  // O_EXCL refuses an existing name, so the earlier file has to go first; ENOENT just means there
  // was none.
  if (unlink(file.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, block, static_cast<size_t>(size));
  close(fd);
  if (!ok) unlink(file.c_str());
  return ok;
}
