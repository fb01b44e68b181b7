// The per-thread last error, errno translation and system messages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "platform/paths.h"
#include "shared.h"
#include "platform/winbase.h"
#include "platform/winstr.h"

// Keeps one error code per thread under a pthread key from the shared state, so a code must be
// read on the thread that set it. The code travels inside the pointer value itself: nothing is
// allocated for it, and a thread that has set nothing reads 0, which is success. Failures of POSIX
// calls enter through a switch from errno to Win32 codes, and FormatMessageA turns codes into
// English text from a second switch. The two switches are separate: ERROR_BUSY, for one, comes out
// of the first but has no text in the second.
DWORD GetLastError() { return (DWORD)(uintptr_t)pthread_getspecific(platform::Shared().lastErrorKey); }
void SetLastError(DWORD code) { pthread_setspecific(platform::Shared().lastErrorKey, (void*)(uintptr_t)code); }

namespace platform {

// Several errno values fold into one Win32 code, so the way back is lost: EACCES, EPERM, EROFS and
// EISDIR all give ERROR_ACCESS_DENIED. A value without a case gives ERROR_GEN_FAILURE, so no
// failure reads as success.
unsigned long ErrnoToWinError(int err) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_BUSY;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ETIMEDOUT:
      return ERROR_TIMEOUT;
    // Fits a non-blocking file lock held elsewhere. A socket's EAGAIN sent through here would give
    // this code too, not WSAEWOULDBLOCK.
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EIO:
      return ERROR_GEN_FAILURE;
    case ENOSYS:
      return ERROR_CALL_NOT_IMPLEMENTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Takes errno as an argument, so a caller can save it before cleanup calls overwrite it.
void SetLastErrorFromErrno(int err) { SetLastError((DWORD)ErrnoToWinError(err)); }

}  // namespace platform

namespace {
// Returns a literal the caller must not free, without a line end, or null for a code with no text.
const char* MessageFor(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_INVALID_FUNCTION:
      return "Incorrect function.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough storage is available to process this command.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_HANDLE_EOF:
      return "Reached the end of the file.";
    case ERROR_FILE_EXISTS:
      return "The file exists.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_DISK_FULL:
      return "There is not enough space on the disk.";
    case ERROR_INSUFFICIENT_BUFFER:
      return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_MOD_NOT_FOUND:
      return "The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND:
      return "The specified procedure could not be found.";
    case ERROR_DIR_NOT_EMPTY:
      return "The directory is not empty.";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    case ERROR_MORE_DATA:
      return "More data is available.";
    case ERROR_NO_MORE_ITEMS:
      return "No more data is available.";
    case ERROR_NO_MORE_FILES:
      return "There are no more files.";
    case ERROR_DIRECTORY:
      return "The directory name is invalid.";
    case ERROR_TIMEOUT:
      return "This operation returned because the timeout period expired.";
    case WSAEWOULDBLOCK:
      return "A non-blocking socket operation could not be completed immediately.";
    case WSAECONNREFUSED:
      return "No connection could be made because the target machine actively refused it.";
    case WSAECONNRESET:
      return "An existing connection was forcibly closed by the remote host.";
    case WSAETIMEDOUT:
      return "A connection attempt failed because the connected party did not respond.";
    default:
      return nullptr;
  }
}
}  // namespace

// A string source wins when both source flags are set. Returns the length without the NUL; 0 means
// failure, but an empty source string gives 0 too, with no error set.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void* Arguments) {
  std::string text;
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    text = lpSource ? (const char*)lpSource : "";
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* m = MessageFor(dwMessageId);
    if (!m) {
      SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
      return 0;
    }
    text = std::string(m) + "\r\n";
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Under this flag lpBuffer is not a buffer but the address of the caller's char*, which receives
  // the new block. nSize is not consulted, as the block is sized to fit.
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!lpBuffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The buffer is freed with LocalFree.
    char* p = (char*)LocalAlloc(LMEM_FIXED, text.size() + 1);
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    memcpy(p, text.c_str(), text.size() + 1);
    *(char**)lpBuffer = p;
    return (DWORD)text.size();
  }
  // "Access is denied." has 17 characters, 19 with the line end, so nSize must be 20 or more and
  // 19 is returned. A short buffer gets nothing, not a cut text.
  if (!lpBuffer || nSize < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}
