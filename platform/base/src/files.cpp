// Files: CreateFile with share modes and dispositions, reads, writes,
// pointers, times, attributes, finds, folders, copy, move, delete and
// temporary names.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include "kobject.h"
#include "shared.h"
#include "platform/paths.h"
#include "platform/winstr.h"
#include <io.h>

using namespace platform;

namespace {

// Maps Windows file calls onto Linux descriptors and paths. CreateFileA resolves a name, opens it,
// enters the open in the shared table and returns a FileObject as a handle; the handle calls take
// a reference with RefFile, work on its descriptor and end with Unref. Delete and move consult the
// same table through DeleteBlocked, under shareLock. A search takes a sorted snapshot of a folder
// in FindFirstFileA, which FindNextFileA walks until FindClose.
const int64_t kFileTimeEpochTicks = 116444736000000000LL;

// A FILETIME counts ticks of 100 nanoseconds, split into two 32-bit halves. One second and 550
// nanoseconds after the Unix epoch gives kFileTimeEpochTicks + 10000005; the odd 50 nanoseconds
// are dropped.
FILETIME ToFileTime(const struct timespec& ts) {
  int64_t t = kFileTimeEpochTicks + (int64_t)ts.tv_sec * 10000000LL + ts.tv_nsec / 100;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)((uint64_t)t & 0xFFFFFFFF);
  ft.dwHighDateTime = (DWORD)((uint64_t)t >> 32);
  return ft;
}
struct timespec FromFileTime(const FILETIME* ft) {
  int64_t t = (int64_t)(((uint64_t)ft->dwHighDateTime << 32) | ft->dwLowDateTime) - kFileTimeEpochTicks;
  struct timespec ts;
  ts.tv_sec = (time_t)(t / 10000000LL);
  ts.tv_nsec = (long)(t % 10000000LL) * 100;
  // Division truncates towards zero, so a time before 1970 can leave a negative remainder, which
  // futimens would refuse. Five ticks before the epoch give 0 seconds and -500 nanoseconds, turned
  // here into -1 and 999999500.
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000L;
    --ts.tv_sec;
  }
  return ts;
}

// The file a missing path would be in: "file not found" when its folder
// exists, "path not found" when it does not.
DWORD MissingError(const std::string& native) {
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  std::string dir = slash == 0 ? "/" : native.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// ENOENT does not say which part of the path is missing, so MissingError looks at the folder to
// choose between the two Windows errors.
void SetErrorForPath(int err, const std::string& native) {
  if (err == ENOENT) SetLastError(MissingError(native));
  else if (err == ENOTDIR) SetLastError(ERROR_PATH_NOT_FOUND);
  else SetLastErrorFromErrno(err);
}

std::string BaseName(const std::string& native) {
  size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

DWORD AttributesOf(const struct stat& st, const std::string& name) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  else a |= FILE_ATTRIBUTE_ARCHIVE;
  // The owner's write bit alone decides read-only. A file ".profile" with mode 0444 gets ARCHIVE,
  // READONLY and HIDDEN, while "." and ".." are not hidden.
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// Linux keeps no creation time; the earlier of the last change of the
// contents and of the status stands in for it.
FILETIME CreationTime(const struct stat& st) {
  return ToFileTime(st.st_mtim.tv_sec < st.st_ctim.tv_sec ? st.st_mtim : st.st_ctim);
}

// The attributes, times and size of a file, as the attribute query and the
// directory search both report them.
template <class Record>
void FillStatus(const struct stat& st, const std::string& name, Record* r) {
  r->dwFileAttributes = AttributesOf(st, name);
  r->ftCreationTime = CreationTime(st);
  r->ftLastAccessTime = ToFileTime(st.st_atim);
  r->ftLastWriteTime = ToFileTime(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
  r->nFileSizeHigh = (DWORD)(size >> 32);
  r->nFileSizeLow = (DWORD)size;
}

// The status of a named file: false, with the error set, for an empty name
// or a file that `look` (stat or lstat) cannot see.
bool StatNamed(LPCSTR name, int (*look)(const char*, struct stat*), std::string* native, struct stat* st) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  *native = NativePath(name);
  if (look(native->c_str(), st) != 0) {
    SetErrorForPath(errno, *native);
    return false;
  }
  return true;
}

// Whether a read or write of `n` bytes may start: the handle must allow it
// (`permitted`) and a transfer of any bytes needs a buffer. Sets the error
// when it may not.
BOOL TransferAllowed(bool permitted, DWORD n, const void* buffer) {
  if (!permitted) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (n && !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

// Where an overlapped transfer starts; 0 without one.
off_t OverlappedOffset(const OVERLAPPED* ov) { return ov ? (off_t)(((uint64_t)ov->OffsetHigh << 32) | ov->Offset) : 0; }

// ---------------------------------------------------------------- share table
// Opens of the same file within this process, by device and inode, so that
// share modes are honoured as on Windows.
struct OpenRecord {
  DWORD access;  // 1 read, 2 write
  DWORD share;
};
#define g_shareLock (Shared().shareLock)
// The values point to the OpenRecord inside a FileObject, so an entry must be erased before its
// object is freed. Opens through different paths or hard links to one file share a key.
std::multimap<std::pair<dev_t, ino_t>, void*>& Opens() { return Shared().opens; }

// The caller must hold g_shareLock. Both directions are tested against each existing open: it must
// share what the new one wants, and the new one must share what it already uses. Beside a reader
// that shares FILE_SHARE_READ, a new writer fails the second test, and a new reader passing share
// 0 fails the third.
bool ShareAllows(const std::pair<dev_t, ino_t>& key, DWORD access, DWORD share) {
  auto range = Opens().equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    const OpenRecord* e = (const OpenRecord*)it->second;
    if ((access & 1) && !(e->share & FILE_SHARE_READ)) return false;
    if ((access & 2) && !(e->share & FILE_SHARE_WRITE)) return false;
    if ((e->access & 1) && !(share & FILE_SHARE_READ)) return false;
    if ((e->access & 2) && !(share & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

// Whether an open of the file forbids deleting or renaming it.
bool DeleteBlocked(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> g(g_shareLock);
  auto range = Opens().equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it)
    if (!(((const OpenRecord*)it->second)->share & FILE_SHARE_DELETE)) return true;
  return false;
}

struct FileObject : KObject {
  FileObject() : KObject(KType::File) {}
  // The record leaves the share table first, as the table points into this object. The path may be
  // unlinked while the descriptor is open; Linux keeps the contents until the last descriptor
  // closes.
  ~FileObject() override {
    if (registered) {
      std::lock_guard<std::mutex> g(g_shareLock);
      auto range = Opens().equal_range(key);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == &record) {
          Opens().erase(it);
          break;
        }
    }
    if (deleteOnClose) unlink(path.c_str());
    if (fd >= 0 && ownsFd) close(fd);
  }
  int fd = -1;
  bool ownsFd = true;
  std::string path;
  OpenRecord record{0, 0};
  std::pair<dev_t, ino_t> key{};
  bool registered = false;
  bool deleteOnClose = false;
  bool isDir = false;
  std::mutex posLock;  // serialises the pointer for one handle used by several threads
};

FileObject* RefFile(HANDLE h) { return RefAs<FileObject>(h, KType::File); }

}  // namespace

// The descriptor is lent: the handle still owns it and the reference is dropped before returning,
// so the number is good only while the handle stays open.
int platform::FileDescriptor(HANDLE h) {
  FileObject* f = RefFile(h);
  if (!f) return -1;
  int fd = f->fd;
  Unref(f);
  return fd;
}

// The order of the stages matters: the request becomes access bits and open flags, folders and
// read-only files are checked, then the file is opened, tested against the share table and entered
// there under one lock, and truncated last. `access` uses the bits of OpenRecord: 1 read, 2 write,
// 3 both, 0 for a query without data access. Failure gives INVALID_HANDLE_VALUE, not null. The
// security attributes and the template handle are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = NativePath(lpFileName);
  DWORD access = 0;
  if (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) access |= 1;
  if (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) access |= 2;
  bool appendOnly =
      (dwDesiredAccess & FILE_APPEND_DATA) && !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  int flags = O_CLOEXEC;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    // O_TRUNC here would empty the file before the share check could refuse the open; ftruncate
    // does it later.
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!(access & 2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  struct stat before;
  // Taken before the open, since O_CREAT makes the file exist afterwards. It decides on truncation
  // and on reporting ERROR_ALREADY_EXISTS.
  bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || (access & 2) || dwCreationDisposition == CREATE_NEW) {
      SetLastError(dwCreationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // A read-only file refuses writers and replacement, as on Windows.
  if (existed && !S_ISDIR(before.st_mode) && !(before.st_mode & S_IWUSR) &&
      ((access & 2) || dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (access == 3) flags |= O_RDWR;
  else if (access == 2) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  if (appendOnly) flags |= O_APPEND;
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

  auto* f = new FileObject;
  f->path = path;
  f->record.access = access;
  f->record.share = dwShareMode;
  // Held from the open until the record is inserted: otherwise two threads could both pass
  // ShareAllows with conflicting modes before either was entered.
  std::unique_lock<std::mutex> g(g_shareLock);
  int fd = open(path.c_str(), flags, mode);
  // Without read permission a file can still be queried when no data access was asked for: O_PATH
  // needs none on the file itself, and fstat works on such a descriptor.
  if (fd < 0 && errno == EACCES && access == 0) fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    g.unlock();
    delete f;
    if (e == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else if (e == EISDIR) SetLastError(ERROR_ACCESS_DENIED);
    else SetErrorForPath(e, path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  fstat(fd, &st);
  f->fd = fd;
  f->isDir = S_ISDIR(st.st_mode);
  f->key = {st.st_dev, st.st_ino};
  if (!ShareAllows(f->key, access, dwShareMode)) {
    g.unlock();
    if (!existed) unlink(path.c_str());
    delete f;
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  Opens().insert({f->key, &f->record});
  f->registered = true;
  // Released before the `delete f` below: the destructor of a registered object locks this
  // non-recursive mutex and would deadlock.
  g.unlock();
  if (existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)) {
    if (ftruncate(fd, 0) != 0) {
      int e = errno;
      delete f;
      SetLastErrorFromErrno(e);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Set after the last failure exit, so that a failed open does not delete the file.
  f->deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Both values accompany a valid handle; ERROR_ALREADY_EXISTS just tells the caller that the file
  // was there before. The value is put back after AddObject in case that call changes it.
  SetLastError((existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS))
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  DWORD keep = GetLastError();
  HANDLE h = AddObject(f);
  SetLastError(keep);
  return h;
}

// The three objects are made once, on first use, and later calls return the same handles. They
// stay out of the share table; input can be read, output and error written.
HANDLE GetStdHandle(DWORD n) {
  static HANDLE handles[3] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 3; ++i) {
      auto* f = new FileObject;
      f->fd = i;
      f->ownsFd = false;
      f->record.access = i == 0 ? 1 : 2;
      f->refs.store(1 << 30);  // never freed
      handles[i] = AddObject(f);
    }
  });
  if (n == STD_INPUT_HANDLE) return handles[0];
  if (n == STD_OUTPUT_HANDLE) return handles[1];
  if (n == STD_ERROR_HANDLE) return handles[2];
  SetLastError(ERROR_INVALID_PARAMETER);
  return INVALID_HANDLE_VALUE;
}

// Without an OVERLAPPED the descriptor's own pointer is used and moved; with one, pread starts at
// the given offset and leaves the pointer alone. Both complete before returning. A regular file is
// read until `n` bytes, the end or an error.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead, LPOVERLAPPED ov) {
  if (lpRead) *lpRead = 0;
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  BOOL ok = TransferAllowed((f->record.access & 1) && !f->isDir, n, lpBuffer);
  if (ok) {
    size_t done = 0;
    off_t off = OverlappedOffset(ov);
    struct stat st;
    bool regular = fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode);
    while (done < n) {
      ssize_t r = ov ? pread(f->fd, (char*)lpBuffer + done, n - done, off + (off_t)done)
                     : read(f->fd, (char*)lpBuffer + done, n - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ErrnoToWinError(errno));
        ok = FALSE;
        break;
      }
      if (r == 0) break;
      done += (size_t)r;
      // Pipes and terminals give what they have, as Windows does.
      if (!regular) break;
    }
    if (lpRead) *lpRead = (DWORD)done;
    if (ov) ov->InternalHigh = done;
    // End of file shows in two ways: a plain read succeeds with a count of 0, an overlapped one
    // fails with ERROR_HANDLE_EOF. Asking for 0 bytes succeeds in both.
    if (ok && ov && done == 0 && n > 0) {
      SetLastError(ERROR_HANDLE_EOF);
      ok = FALSE;
    }
  }
  Unref(f);
  return ok;
}

// write may take fewer bytes than offered, so the loop goes on from `done`: if 6 of 10 bytes are
// taken, 4 remain for the next round. The count is stored on failure too, covering what went in
// before the error.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten, LPOVERLAPPED ov) {
  if (lpWritten) *lpWritten = 0;
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  BOOL ok = TransferAllowed((f->record.access & 2) != 0, n, lpBuffer);
  if (ok) {
    size_t done = 0;
    off_t off = OverlappedOffset(ov);
    while (done < n) {
      ssize_t w = ov ? pwrite(f->fd, (const char*)lpBuffer + done, n - done, off + (off_t)done)
                     : write(f->fd, (const char*)lpBuffer + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ErrnoToWinError(errno));
        ok = FALSE;
        break;
      }
      done += (size_t)w;
    }
    if (lpWritten) *lpWritten = (DWORD)done;
    if (ov) ov->InternalHigh = done;
  }
  Unref(f);
  return ok;
}

// The target is computed as base plus distance and then set absolutely, so a negative one can be
// told from other failures: from position 10, a move of -20 gives ERROR_NEGATIVE_SEEK and the
// pointer stays. A base of -1 marks a descriptor without a position, such as a pipe.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER dist, PLARGE_INTEGER newPos, DWORD method) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  BOOL ok = FALSE;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    std::lock_guard<std::mutex> g(f->posLock);
    off_t base = 0;
    if (whence == SEEK_CUR) {
      base = lseek(f->fd, 0, SEEK_CUR);
    } else if (whence == SEEK_END) {
      struct stat st;
      base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0 || (LONGLONG)base + dist.QuadPart < 0) {
      SetLastError(base < 0 ? ERROR_INVALID_HANDLE : ERROR_NEGATIVE_SEEK);
    } else {
      off_t r = lseek(f->fd, (off_t)(base + dist.QuadPart), SEEK_SET);
      if (r < 0) {
        SetLastErrorFromErrno(errno);
      } else {
        if (newPos) newPos->QuadPart = r;
        ok = TRUE;
      }
    }
  }
  Unref(f);
  return ok;
}

// With a high part the two halves form one signed 64-bit distance: high 1 and low 0 move by
// 4294967296. Without it the low part alone is signed, so -1 steps back one byte.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  LARGE_INTEGER d, r;
  if (lpDistanceToMoveHigh)
    d.QuadPart = (LONGLONG)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) | (uint32_t)lDistanceToMove);
  else d.QuadPart = lDistanceToMove;
  if (!SetFilePointerEx(hFile, d, &r, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = r.HighPart;
  else if (r.HighPart != 0) {
    // The position does not fit in 32 bits and the caller gave no high part.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // A genuine low part of 0xFFFFFFFF equals INVALID_SET_FILE_POINTER; the cleared error lets the
  // caller tell it from a failure. GetFileSize does the same.
  SetLastError(ERROR_SUCCESS);
  return r.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER size) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  struct stat st;
  BOOL ok = fstat(f->fd, &st) == 0;
  if (ok && size) size->QuadPart = st.st_size;
  if (!ok) SetLastErrorFromErrno(errno);
  Unref(f);
  return ok;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD high) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(hFile, &s)) return INVALID_FILE_SIZE;
  if (high) *high = (DWORD)s.HighPart;
  SetLastError(ERROR_SUCCESS);
  return s.LowPart;
}

BOOL SetEndOfFile(HANDLE hFile) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  BOOL ok = FALSE;
  if (!(f->record.access & 2)) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else {
    // The pointer marks the new end: before the old end it cuts the file, beyond it the file grows
    // with zeros.
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    ok = pos >= 0 && ftruncate(f->fd, pos) == 0;
    if (!ok) SetLastErrorFromErrno(errno);
  }
  Unref(f);
  return ok;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  // fsync gives EINVAL for descriptors that cannot be synchronised, such as pipes, and EROFS can
  // come from a read-only file system; these count as success.
  BOOL ok = fsync(f->fd) == 0 || errno == EINVAL || errno == EROFS;
  if (!ok) SetLastErrorFromErrno(errno);
  Unref(f);
  return ok;
}

DWORD GetFileType(HANDLE hFile) {
  FileObject* f = RefFile(hFile);
  if (!f) return FILE_TYPE_UNKNOWN;
  struct stat st;
  DWORD t = FILE_TYPE_UNKNOWN;
  if (fstat(f->fd, &st) == 0) {
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) t = FILE_TYPE_DISK;
    else if (S_ISCHR(st.st_mode)) t = FILE_TYPE_CHAR;
    else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) t = FILE_TYPE_PIPE;
  }
  SetLastError(ERROR_SUCCESS);
  Unref(f);
  return t;
}

namespace {
// Sets or clears a lock without waiting. It is exclusive for a handle with write access and shared
// for a reader, since fcntl refuses a write lock on a descriptor not open for writing.
BOOL RangeLock(HANDLE hFile, DWORD offLow, DWORD offHigh, DWORD lenLow, DWORD lenHigh, bool lock) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  // Zeroed because F_OFD_SETLK demands that l_pid be 0.
  struct flock fl = {};
  fl.l_type = lock ? ((f->record.access & 2) ? F_WRLCK : F_RDLCK) : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t)(((uint64_t)offHigh << 32) | offLow);
  fl.l_len = (off_t)(((uint64_t)lenHigh << 32) | lenLow);
  // Locks belong to the handle (open file description), as on Windows.
  BOOL ok = fcntl(f->fd, F_OFD_SETLK, &fl) == 0;
  if (!ok) SetLastError((errno == EAGAIN || errno == EACCES) ? ERROR_LOCK_VIOLATION : ErrnoToWinError(errno));
  Unref(f);
  return ok;
}
}  // namespace

BOOL LockFile(HANDLE h, DWORD a, DWORD b, DWORD c, DWORD d) { return RangeLock(h, a, b, c, d, true); }
BOOL UnlockFile(HANDLE h, DWORD a, DWORD b, DWORD c, DWORD d) { return RangeLock(h, a, b, c, d, false); }

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  struct stat st;
  BOOL ok = fstat(f->fd, &st) == 0;
  if (ok) {
    if (lpCreationTime) *lpCreationTime = CreationTime(st);
    if (lpLastAccessTime) *lpLastAccessTime = ToFileTime(st.st_atim);
    if (lpLastWriteTime) *lpLastWriteTime = ToFileTime(st.st_mtim);
  } else {
    SetLastErrorFromErrno(errno);
  }
  Unref(f);
  return ok;
}

// The creation time is ignored, as futimens has no place for it. A null pointer leaves that time
// unchanged through UTIME_OMIT.
BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
  FileObject* f = RefFile(hFile);
  if (!f) return FALSE;
  struct timespec ts[2];
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  if (lpLastAccessTime) ts[0] = FromFileTime(lpLastAccessTime);
  if (lpLastWriteTime) ts[1] = FromFileTime(lpLastWriteTime);
  BOOL ok = futimens(f->fd, ts) == 0;
  if (!ok) SetLastErrorFromErrno(errno);
  Unref(f);
  return ok;
}

// ---------------------------------------------------------------- attributes

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  std::string p;
  struct stat st;
  if (!StatNamed(lpFileName, stat, &p, &st)) return INVALID_FILE_ATTRIBUTES;
  return AttributesOf(st, BaseName(p));
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info || !lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string p = NativePath(lpFileName);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) {
    SetErrorForPath(errno, p);
    return FALSE;
  }
  auto* d = (WIN32_FILE_ATTRIBUTE_DATA*)info;
  FillStatus(st, BaseName(p), d);
  return TRUE;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD attrs) {
  std::string p = NativePath(lpFileName);
  struct stat st;
  if (!lpFileName || stat(p.c_str(), &st) != 0) {
    SetErrorForPath(errno, p);
    return FALSE;
  }
  // Read-only takes the write bit from owner, group and others, but its absence gives it back to
  // the owner alone: 0664 becomes 0444 and then 0644. Other attributes have no effect.
  mode_t m = st.st_mode & 07777;
  if (attrs & FILE_ATTRIBUTE_READONLY) m &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  else m |= S_IWUSR;
  if (chmod(p.c_str(), m) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------- finds

namespace {

size_t Utf8Len(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Matches a UTF-8 name against * and ?. ASCII letters compare without case, other bytes exactly,
// and ? takes a whole character through Utf8Len. A star tries the rest of the pattern at each
// character start: for "*.txt" and "a.txt", ".txt" fails at "a" and matches at the dot.
bool Glob(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (const char* s = n; *s; s += Utf8Len((unsigned char)*s))
        if (Glob(p, s)) return true;
      return Glob(p, n + strlen(n));
    }
    if (!*n) return false;
    if (*p == '?') {
      n += Utf8Len((unsigned char)*n);
      ++p;
      continue;
    }
    unsigned char a = (unsigned char)*p, b = (unsigned char)*n;
    if (a < 0x80 && b < 0x80 ? tolower(a) != tolower(b) : a != b) return false;
    ++p;
    ++n;
  }
  return *n == 0;
}

// Windows wildcard rules: "*.*" and "name.*" also match names without an
// extension; a pattern ending in "." matches names without one.
bool WinMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*" || pattern == "*.*") return true;
  // The whole pattern is tried first, then the pattern without ".*": "read.*" takes "read.me" in
  // the first try and "read" in the second.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
    if (Glob(pattern.c_str(), name.c_str())) return true;
    return Glob(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  }
  // "*." is cut to "*" and takes "Makefile" but not "a.txt", as a cut pattern without a dot
  // refuses a name with one. The entries "." and ".." would fail that test, so they are settled
  // first.
  if (!pattern.empty() && pattern.back() == '.' && pattern != "." && pattern != "..") {
    std::string p = pattern.substr(0, pattern.size() - 1);
    if (name == "." || name == "..") return p == "*";
    if (p.find('.') == std::string::npos && name.find('.') != std::string::npos) return false;
    return Glob(p.c_str(), name.c_str());
  }
  return Glob(pattern.c_str(), name.c_str());
}

// Holds the whole result of a search, so files added or removed after FindFirstFileA do not change
// what FindNextFileA returns.
struct FindObject : KObject {
  FindObject() : KObject(KType::Find) {}
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

void FillFind(const std::string& dir, const std::string& name, WIN32_FIND_DATAA* fd) {
  memset(fd, 0, sizeof *fd);
  std::string full = dir + "/" + name;
  struct stat st;
  // A link whose target is missing fails stat, so lstat describes the link itself. A file gone
  // since readdir is reported from a zeroed status.
  if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) memset(&st, 0, sizeof st);
  FillStatus(st, name, fd);
  std::string shown = WindowsPath(name);  // GBK name
  // At most MAX_PATH - 1 bytes are copied, so a zero from the memset above remains as the
  // terminator.
  size_t n = std::min(shown.size(), (size_t)MAX_PATH - 1);
  memcpy(fd->cFileName, shown.data(), n);
}

// Splits a Windows path at its last separator (never inside a GBK character).
void SplitLast(const std::string& p, std::string* dir, std::string* name) {
  size_t last = std::string::npos;
  // The second byte of a GBK character can be 0x5C, the backslash, so both bytes are stepped over
  // together. `dir` keeps its separator: "a\b.txt" gives "a\" and "b.txt".
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsGbkLead((unsigned char)p[i]) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (p[i] == '\\' || p[i] == '/') last = i;
  }
  if (last == std::string::npos) {
    *dir = "";
    *name = p;
  } else {
    *dir = p.substr(0, last + 1);
    *name = p.substr(last + 1);
  }
}

// Puts "." first and ".." second. The final strcmp separates names that differ only in case, so
// "A" and "a" do not compare equal and keep a fixed order.
int NameOrder(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
  auto rank = [](const char* n) { return strcmp(n, ".") == 0 ? 0 : strcmp(n, "..") == 0 ? 1 : 2; };
  int ra = rank(a.cFileName), rb = rank(b.cFileName);
  if (ra != rb) return ra - rb;
  int c = GbkCompareNoCase(a.cFileName, b.cFileName);
  return c ? c : strcmp(a.cFileName, b.cFileName);
}

}  // namespace

// Reads the whole folder at once: the path is split into folder and pattern, a non-ASCII pattern
// is converted to UTF-8 for comparison with the names on disk, and the matches are filled in and
// sorted. The first goes to the caller, the rest wait behind the handle for FindNextFileA.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !*lpFileName || !lpFindFileData) {
    SetLastError(lpFileName && *lpFileName ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string dirPart, pattern;
  SplitLast(lpFileName, &dirPart, &pattern);
  std::string dir = dirPart.empty() ? "." : NativePath(dirPart.c_str());
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (pattern.empty()) {
    // "folder\\" names nothing on Windows.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string upattern = pattern;
  for (unsigned char c : pattern)
    if (c >= 0x80) {
      bool ok;
      std::string u = GbkToUtf8(pattern, &ok);
      if (ok) upattern = u;
      break;
    }
  DIR* d = opendir(dir.c_str());
  if (!d) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWinError(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new FindObject;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // The root folder reports no "." or ".." entries; other folders do, if the pattern matches
    // them.
    if ((n == "." || n == "..") && dir == "/") continue;
    if (!WinMatch(upattern, n)) continue;
    WIN32_FIND_DATAA fd;
    FillFind(dir, n, &fd);
    f->entries.push_back(fd);
  }
  closedir(d);
  if (f->entries.empty()) {
    delete f;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir promises no order, so sorting keeps the sequence independent of the file system.
  std::sort(f->entries.begin(), f->entries.end(),
            [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) { return NameOrder(a, b) < 0; });
  *lpFindFileData = f->entries[0];
  f->next = 1;
  SetLastError(ERROR_SUCCESS);
  return AddObject(f);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA lpFindFileData) {
  auto* f = RefAs<FindObject>(h, KType::Find);
  if (!f) return FALSE;
  BOOL ok = FALSE;
  if (f->next < f->entries.size()) {
    if (lpFindFileData) *lpFindFileData = f->entries[f->next];
    ++f->next;
    ok = TRUE;
  } else {
    SetLastError(ERROR_NO_MORE_FILES);
  }
  Unref(f);
  return ok;
}

// Releases two references: the one RefAs took for this call and the one the handle has stood for
// since FindFirstFileA. The handle must not be used afterwards.
BOOL FindClose(HANDLE h) {
  auto* f = RefAs<FindObject>(h, KType::Find);
  if (!f) return FALSE;
  Unref(f);
  Unref(f);
  return TRUE;
}

// The search handle itself is the returned number, which _findnext and _findclose turn back into a
// HANDLE. A failed search gives ENOENT whatever the cause. Times become whole Unix seconds:
// 25000000 ticks after the epoch gives 2.
intptr_t _findfirst(const char* pattern, struct _finddata_t* info) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return -1;
  }
  auto fill = [&] {
    info->attrib = fd.dwFileAttributes & 0x37;
    auto secs = [](const FILETIME& ft) {
      int64_t t = (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
      return (t - kFileTimeEpochTicks) / 10000000LL;
    };
    info->time_create = secs(fd.ftCreationTime);
    info->time_access = secs(fd.ftLastAccessTime);
    info->time_write = secs(fd.ftLastWriteTime);
    info->size = fd.nFileSizeLow;
    memcpy(info->name, fd.cFileName, sizeof info->name);
  };
  fill();
  return (intptr_t)h;
}
int _findnext(intptr_t handle, struct _finddata_t* info) {
  WIN32_FIND_DATAA fd;
  if (!FindNextFileA((HANDLE)handle, &fd)) {
    errno = ENOENT;
    return -1;
  }
  info->attrib = fd.dwFileAttributes & 0x37;
  info->size = fd.nFileSizeLow;
  int64_t t = (int64_t)(((uint64_t)fd.ftLastWriteTime.dwHighDateTime << 32) | fd.ftLastWriteTime.dwLowDateTime);
  info->time_write = (t - kFileTimeEpochTicks) / 10000000LL;
  info->time_create = info->time_access = info->time_write;
  memcpy(info->name, fd.cFileName, sizeof info->name);
  return 0;
}
int _findclose(intptr_t handle) { return FindClose((HANDLE)handle) ? 0 : -1; }

// ---------------------------------------------------------------- folders and names

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string p = NativePath(lpPathName);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (mkdir(p.c_str(), 0777) != 0) {
    int e = errno;
    if (e == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
    else if (e == ENOENT || e == ENOTDIR) SetLastError(ERROR_PATH_NOT_FOUND);
    else SetLastErrorFromErrno(e);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  std::string p = NativePath(lpPathName);
  if (!lpPathName || rmdir(p.c_str()) != 0) {
    int e = lpPathName ? errno : ENOENT;
    // POSIX lets rmdir report a folder that is not empty by either of these codes.
    if (e == ENOTEMPTY || e == EEXIST) SetLastError(ERROR_DIR_NOT_EMPTY);
    else if (e == ENOTDIR) SetLastError(ERROR_DIRECTORY);
    else SetErrorForPath(e, p);
    return FALSE;
  }
  return TRUE;
}

// lstat looks at a link itself, so the link is removed and its target stays. The checks come
// before unlink because Linux would remove a read-only or open file without complaint, given write
// permission on its folder.
BOOL DeleteFileA(LPCSTR lpFileName) {
  std::string p;
  struct stat st;
  if (!StatNamed(lpFileName, lstat, &p, &st)) return FALSE;
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (DeleteBlocked(p)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(p.c_str()) != 0) {
    SetErrorForPath(errno, p);
    return FALSE;
  }
  return TRUE;
}

namespace {
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies src to dst; dst is created (exclusively when failIfExists).
bool CopyContents(const std::string& src, const std::string& dst, bool failIfExists) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetErrorForPath(errno, src);
    return false;
  }
  struct stat st;
  fstat(in, &st);
  if (S_ISDIR(st.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat dstSt;
  // Examined before the open below, since O_TRUNC would empty the target at once.
  if (stat(dst.c_str(), &dstSt) == 0) {
    if (failIfExists) {
      close(in);
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    if (S_ISDIR(dstSt.st_mode) || !(dstSt.st_mode & S_IWUSR)) {
      close(in);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (dstSt.st_dev == st.st_dev && dstSt.st_ino == st.st_ino) {
      // Copying a file onto itself would empty it.
      close(in);
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
  }
  // O_EXCL catches a target that appeared after the stat above. The umask may take bits from the
  // mode given here, so fchmod sets it again after the copy.
  int out =
      open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    close(in);
    if (e == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else SetErrorForPath(e, dst);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t r = read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r < 0) {
        SetLastErrorFromErrno(errno);
        ok = false;
      }
      break;
    }
    ssize_t done = 0;
    while (done < r) {
      ssize_t w = write(out, buf + done, (size_t)(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ErrnoToWinError(errno));
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok) {
    // Set after the last write, since writing would change the modification time again.
    struct timespec ts[2] = {st.st_atim, st.st_mtim};
    futimens(out, ts);
    fchmod(out, st.st_mode & 07777);
  }
  close(in);
  // Some file systems report a failed write only at close, so its result counts too, unless an
  // error was already reported.
  if (close(out) != 0 && ok) {
    SetLastErrorFromErrno(errno);
    ok = false;
  }
  // An incomplete copy is removed; an older target of that name has already been emptied by then.
  if (!ok) unlink(dst.c_str());
  return ok;
}
}  // namespace

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return CopyContents(NativePath(lpExistingFileName), NativePath(lpNewFileName), bFailIfExists != 0) ? TRUE : FALSE;
}

// Renames where it can. rename cannot cross file systems, so on EXDEV a regular file is copied and
// the source removed, if MOVEFILE_COPY_ALLOWED is given. The checks come first because Linux would
// replace a target file or move an open one without complaint.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName) {
    // Deleting at the next restart is not offered.
    SetLastError(lpExistingFileName ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string src = NativePath(lpExistingFileName);
  std::string dst = NativePath(lpNewFileName);
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) {
    SetErrorForPath(errno, src);
    return FALSE;
  }
  if (DeleteBlocked(src)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  struct stat dstSt;
  bool dstExists = lstat(dst.c_str(), &dstSt) == 0;
  bool sameName = dstExists && SameFile(src, dst);  // a change of case only
  if (dstExists && !sameName) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // Folders, read-only files and targets that an open does not share for deletion are not
    // replaced; the last reason decides the error when several apply.
    if (S_ISDIR(dstSt.st_mode) || !(dstSt.st_mode & S_IWUSR) || DeleteBlocked(dst)) {
      SetLastError(DeleteBlocked(dst) ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (sameName) {
    // The new name as the caller wrote it (only its case differs).
    std::string dir, name;
    SplitLast(lpNewFileName, &dir, &name);
    size_t slash = dst.rfind('/');
    dst = (slash == std::string::npos ? std::string() : dst.substr(0, slash + 1)) + NativePath(name.c_str());
  }
  if (rename(src.c_str(), dst.c_str()) == 0) {
    // sync starts writing the pending data of the whole system, not just this file.
    if (dwFlags & MOVEFILE_WRITE_THROUGH) sync();
    return TRUE;
  }
  int e = errno;
  if (e == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
    if (!CopyContents(src, dst, false)) return FALSE;
    unlink(src.c_str());
    return TRUE;
  }
  // The source was found by lstat above, so ENOENT here is taken as a missing target folder.
  if (e == EXDEV) SetLastError(ERROR_NOT_SAME_DEVICE);
  else if (e == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
  else SetLastErrorFromErrno(e);
  return FALSE;
}

BOOL MoveFileA(LPCSTR a, LPCSTR b) { return MoveFileExA(a, b, MOVEFILE_COPY_ALLOWED); }

// Joins the folder, up to three prefix bytes, four hex digits and ".TMP": "C:\t", "abc" and 0x1F
// give "C:\t\abc001F.TMP". With the number 0 a free one is sought and an empty file is left for
// the caller to use and delete. The result is the number used, or 0 for failure.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = lpPathName;
  char sep = '\\';
  if (dir.find('\\') == std::string::npos && dir.find('/') != std::string::npos) sep = '/';
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += sep;
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : "";
  std::string ndir = NativePath(dir.empty() ? "." : dir.c_str());
  struct stat st;
  if (stat(ndir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  auto make = [&](UINT u) {
    char hex[16];
    snprintf(hex, sizeof hex, "%.4X", u & 0xFFFF);
    return dir + prefix + hex + ".TMP";
  };
  auto put = [&](const std::string& name) {
    // The buffer must hold MAX_PATH bytes with the terminator; a longer name is refused, not cut.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return true;
  };
  // The name shows just the low 16 bits, so 0x10000 counts as 0 and takes the course that creates
  // a file.
  uUnique &= 0xFFFF;
  if (uUnique) {
    // The caller's number: only the name is made, no file.
    return put(make(uUnique)) ? uUnique : 0;
  }
  // Numbers are tried from a per-process starting point; the file is created
  // exclusively, so two callers (threads or processes) never get one name.
  static std::atomic<UINT> counter{(UINT)(getpid() * 7919u + (UINT)time(nullptr))};
  // 65536 tries let a lone caller pass through all 16-bit numbers once; the counter may wrap, as
  // its low 16 bits alone matter.
  for (UINT tries = 0; tries < 0x10000; ++tries) {
    UINT u = counter.fetch_add(1) & 0xFFFF;
    // Returning 0 would mean failure to the caller.
    if (u == 0) continue;
    std::string name = make(u);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    int fd = open(NativePath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      put(name);
      return u;
    }
    // A taken name leads to the next number. Other errors, such as a folder without write
    // permission, would likely repeat, so they end the search.
    if (errno != EEXIST) {
      SetLastErrorFromErrno(errno);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

// A null directory means the current one. f_bavail leaves out blocks reserved for privileged
// processes and f_bfree includes them, so the caller's figure can be smaller. Counts are widened
// before multiplying: 2000000 blocks of 4096 bytes give 8192000000, beyond 32 bits.
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
  std::string p = lpDirectoryName ? NativePath(lpDirectoryName) : std::string(".");
  struct statvfs sv;
  if (statvfs(p.c_str(), &sv) != 0) {
    SetErrorForPath(errno, p);
    return FALSE;
  }
  if (freeToCaller) freeToCaller->QuadPart = (ULONGLONG)sv.f_bavail * sv.f_frsize;
  if (total) total->QuadPart = (ULONGLONG)sv.f_blocks * sv.f_frsize;
  if (totalFree) totalFree->QuadPart = (ULONGLONG)sv.f_bfree * sv.f_frsize;
  return TRUE;
}
