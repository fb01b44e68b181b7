// Windows paths on the file system: separators, drives, case-insensitive
// lookup, GBK names, the program folder and the well-known folders.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>
#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include <direct.h>
#include <io.h>

namespace platform {

namespace {
// ASCII bytes are the same in GBK and UTF-8, so names are recoded only when this is true. The loop
// variable must be unsigned: where char is signed, bytes from 0x80 up would compare as negative.
bool HasHighBytes(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// lstat does not follow links, so a link whose target is missing still counts as present.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals name without regard to ASCII
// case, or "" when there is none.
std::string MatchInFolder(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      // The first match in readdir order wins, so when two names differ only in case the file
      // system decides which one is found.
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}
}  // namespace

// Recodes to UTF-8, swaps separators, drops the drive, then repairs the case part by part. With
// only /data/Log.txt on disk, "C:\Data\LOG.TXT" becomes "/Data/LOG.TXT" and then "/data/Log.txt".
// Null gives an empty string.
std::string NativePath(const char* path) {
  if (!path) return "";
  std::string s = path;
  // Recoding comes before the separator swap because the second byte of a GBK character can be
  // 0x5C, the code of a backslash; swapping first would break such characters.
  if (HasHighBytes(s)) {
    bool ok = true;
    std::string u = GbkToUtf8(s, &ok);
    if (ok) s = u;
  }
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    // The letter is dropped, so paths on different drives share one root, and a drive-relative
    // "C:x" also becomes "/x".
    s = s.substr(2);
    if (s.empty() || s[0] != '/') s = "/" + s;
  }
  if (s.empty() || Exists(s)) return s;
  // Walk the parts; the first one that does not exist as written is looked
  // up without regard to case, and so on for the rest.
  std::string out;
  size_t pos = 0;
  if (s[0] == '/') {
    out = "/";
    pos = 1;
  }
  // Once a part is not found in any case, the parts after it are kept as written. The path of a
  // new file so gets the real spelling of its existing folders and the caller's spelling of the
  // new name.
  bool matching = true;
  while (pos <= s.size()) {
    size_t next = s.find('/', pos);
    if (next == std::string::npos) next = s.size();
    std::string part = s.substr(pos, next - pos);
    if (!part.empty()) {
      std::string candidate = out + part;
      if (matching && !Exists(candidate) && part != "." && part != "..") {
        std::string m = MatchInFolder(out, part);
        if (!m.empty()) candidate = out + m;
        else matching = false;
      }
      out = candidate;
    }
    if (next < s.size()) {
      if (!out.empty() && out.back() != '/') out += '/';
    }
    pos = next + 1;
  }
  return out;
}

// The way back from NativePath, but without a drive letter: "/home/x" gives "\home\x". A name that
// does not convert to GBK keeps its bytes.
std::string WindowsPath(const std::string& path) {
  std::string s = path;
  if (HasHighBytes(s)) {
    bool ok = true;
    std::string g = Utf8ToGbk(s, &ok);
    if (ok) s = g;
  }
  // Only single bytes are separators; a GBK trail byte 0x5C stays.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsGbkLead((unsigned char)s[i]) && i + 1 < s.size()) {
      out += s[i];
      out += s[++i];
    } else {
      out += s[i] == '/' ? '\\' : s[i];
    }
  }
  return out;
}

std::string ProgramPath() {
  // Read once, on the first call. readlink writes no closing zero, so the string is built from the
  // returned length.
  static std::string path = [] {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, (size_t)n) : std::string("/");
  }();
  return WindowsPath(path);
}

// The result ends with a backslash, so a file name can be appended directly: "\opt\app\run" gives
// "\opt\app\".
std::string ProgramFolder() {
  std::string p = ProgramPath();
  size_t slash = p.rfind('\\');
  return slash == std::string::npos ? std::string("\\") : p.substr(0, slash + 1);
}

namespace {
// Creates the prefixes in turn, for "/a/b" first "/a" and then "/a/b". Starting at 1 skips the
// root slash. The results of mkdir are ignored, since a folder that exists already fails with
// EEXIST.
void MakeFolders(const std::string& p) {
  for (size_t i = 1; i <= p.size(); ++i)
    if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0700);
}
}  // namespace

std::string UserConfigFolder() {
  const char* x = getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, since its meaning would move with the current folder.
  if (x && *x == '/') {
    base = x;
  } else {
    const char* home = getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  std::string dir = base + "/BullionSuite";
  MakeFolders(dir);
  return dir;
}

NamedFileLock::NamedFileLock(const std::string& key) : fd_(-1) {
  const char* rt = getenv("XDG_RUNTIME_DIR");
  std::string dir = rt && *rt ? rt : "/tmp";
  // FNV-1a of the key keeps the lock file name short.
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
  char name[64];
  snprintf(name, sizeof name, "/BullionSuite-%u-%016llx.lock", (unsigned)getuid(), (unsigned long long)h);
  // O_CLOEXEC matters for the lock: flock belongs to the open file, so a started program that
  // inherited the descriptor would keep the lock after this object is gone. The user id in the
  // name keeps users apart in a shared /tmp.
  fd_ = open((dir + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ >= 0)
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

NamedFileLock::~NamedFileLock() {
  if (fd_ >= 0) close(fd_);
}

// Writes a temporary file and renames it over the old one, so a reader finds either the old
// contents or the new ones. The temporary file sits in the same folder because rename cannot cross
// file systems.
bool ReplaceFileContents(const std::string& nativePath, const std::string& data) {
  std::string tmpl = nativePath + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  // mkstemp creates the file with mode 0600, so the old file's mode is copied. A new file gets
  // 0644 less the umask, which can only be read by setting it: a umask of 027 gives 0640.
  struct stat st;
  if (stat(nativePath.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  else
    fchmod(
        fd, 0644 & ~[] {
          mode_t m = umask(022);
          umask(m);
          return m;
        }());
  size_t done = 0;
  // write may take only part of the data, so done advances by what it took, and an interrupted
  // call is repeated.
  while (done < data.size()) {
    ssize_t w = write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      unlink(name.data());
      SetLastErrorFromErrno(e);
      return false;
    }
    done += (size_t)w;
  }
  if (fdatasync(fd) != 0 || close(fd) != 0) {
    int e = errno;
    unlink(name.data());
    SetLastErrorFromErrno(e);
    return false;
  }
  // The name moves only after the data was synced; the other order could leave it on incomplete
  // data after a crash.
  if (rename(name.data(), nativePath.c_str()) != 0) {
    int e = errno;
    unlink(name.data());
    SetLastErrorFromErrno(e);
    return false;
  }
  return true;
}

}  // namespace platform

using namespace platform;

namespace {
// Copies text into a caller's buffer the way most path functions do: the
// length without the zero on success, the needed size with the zero when the
// buffer is too small.
DWORD CopyOut(const std::string& text, LPSTR buf, DWORD size) {
  // A result not below size therefore means nothing was written. For a text of 4 characters, size
  // 4 returns 5 and size 5 returns 4.
  if (!buf || size < text.size() + 1) return (DWORD)text.size() + 1;
  memcpy(buf, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}
}  // namespace

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  const char* names[] = {"TMP", "TEMP", "TMPDIR"};
  std::string dir = "/tmp";
  for (const char* n : names) {
    const char* v = getenv(n);
    if (v && *v == '/') {
      dir = v;
      break;
    }
  }
  std::string w = WindowsPath(dir);
  if (w.empty() || w.back() != '\\') w += '\\';
  return CopyOut(w, lpBuffer, nBufferLength);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof buf)) {
    SetLastErrorFromErrno(errno);
    return 0;
  }
  return CopyOut(WindowsPath(buf), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (chdir(NativePath(lpPathName).c_str()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToWinError(errno));
    return FALSE;
  }
  return TRUE;
}

// Works on the text alone; the file need not exist. In folder "\a\b", "C:..\x.txt" splits into
// drive "C:" and "\a\b\..\x.txt", which resolves to "C:\a\x.txt".
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string p = lpFileName;
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsGbkLead((unsigned char)p[i]) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (p[i] == '/') p[i] = '\\';
  }
  std::string drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = p.substr(0, 2);
    p = p.substr(2);
  }
  if (p.empty() || p[0] != '\\') {
    char cwd[4096];
    std::string c = DWORD(GetCurrentDirectoryA(sizeof cwd, cwd)) ? std::string(cwd) : std::string("\\");
    if (c.back() != '\\') c += '\\';
    p = c + p;
  }
  // Resolve "." and "..".
  std::vector<std::string> parts;
  size_t pos = 0;
  bool trailing = !p.empty() && p.back() == '\\';
  while (pos < p.size()) {
    size_t next = p.find('\\', pos);
    if (next == std::string::npos) next = p.size();
    std::string part = p.substr(pos, next - pos);
    if (part == "..") {
      // At the root there is nothing to remove, so "\..\a" gives "\a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out = drive;
  for (auto& part : parts) out += "\\" + part;
  if (out.empty() || out == drive) out += "\\";
  else if (trailing) out += "\\";
  DWORD r = CopyOut(out, lpBuffer, nBufferLength);
  // r is below the buffer size only when CopyOut wrote the text. The file part is null when the
  // path ends with a backslash.
  if (lpFilePart && lpBuffer && r < nBufferLength) {
    char* last = strrchr(lpBuffer, '\\');
    *lpFilePart = (last && last[1]) ? last + 1 : nullptr;
  }
  return r;
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  std::string dir = UserConfigFolder() + "/Windows";
  mkdir(dir.c_str(), 0700);
  return CopyOut(WindowsPath(dir), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  std::string dir = UserConfigFolder() + "/Windows/System32";
  // mkdir makes one level at a time, so the parent comes first.
  mkdir((UserConfigFolder() + "/Windows").c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  return CopyOut(WindowsPath(dir), lpBuffer, uSize);
}

// ---------------------------------------------------------------- C library names

int _access(const char* path, int mode) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // F_OK is 0, so mode 0 asks only whether the file exists.
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return access(NativePath(path).c_str(), m);
}
int _unlink(const char* path) { return unlink(NativePath(path).c_str()); }
int _chmod(const char* path, int mode) {
  std::string p = NativePath(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  // Only write bits change: clearing turns 0664 into 0444, and setting gives write back to the
  // owner alone, 0444 to 0644.
  mode_t m = st.st_mode & 07777;
  if (mode & 0x80) m |= S_IWUSR;  // _S_IWRITE
  else m &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  return chmod(p.c_str(), m);
}
long _filelength(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (long)st.st_size : -1L;
}
long long _filelengthi64(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (long long)st.st_size : -1LL;
}
int _mkdir(const char* path) { return mkdir(NativePath(path).c_str(), 0777); }
int _rmdir(const char* path) { return rmdir(NativePath(path).c_str()); }
int _chdir(const char* path) { return chdir(NativePath(path).c_str()); }
char* _getcwd(char* buffer, int maxlen) {
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof buf)) return nullptr;
  std::string w = WindowsPath(buf);
  // The caller must free this buffer. A maxlen too small for the path is no error here; the buffer
  // is then made just large enough.
  if (!buffer) {
    size_t n = (maxlen > 0 && (size_t)maxlen > w.size()) ? (size_t)maxlen : w.size() + 1;
    buffer = (char*)malloc(n);
    if (!buffer) return nullptr;
    memcpy(buffer, w.c_str(), w.size() + 1);
    return buffer;
  }
  if (maxlen <= 0 || (size_t)maxlen < w.size() + 1) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(buffer, w.c_str(), w.size() + 1);
  return buffer;
}
