/*
 * Wraps Win32 file handles in a class that throws on failure, and adds a buffered text layer, a
 * file kept in a memory block and a directory search. Open fills the handle and the full path,
 * Read, Write and Seek work on that handle, and Close or Abort resets both. The text layer reads
 * ahead into its own buffer, so the handle's position can lie past the point the caller has
 * reached; members that write, seek or resize first move it back. The memory file replaces the
 * handle with a block, a position and a size. The search keeps two records, the current match and
 * the one after it, so it can say early whether more follow.
 */
#include "mfc/core/file.h"

#include <cstdlib>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CFileFind, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Byte offset just past the last "\\" or "/" of a path (GBK-aware), 0 when
// there is none.
int NameStart(const CString& path) {
  // For "C:\dir\a.txt" the last separator is at offset 6, so the result is 7. The walk goes by
  // whole characters because the second byte of a GBK character can have the same value as a
  // backslash.
  int start = 0;
  for (const char* p = path.GetString(); *p;) {
    size_t l = platform::GbkCharLen(p);
    if (l == 1 && (*p == '\\' || *p == '/')) start = (int)(p - path.GetString()) + 1;
    p += l;
  }
  return start;
}

// The name without its last extension; a leading dot belongs to the name.
CString TitleOf(const CString& name) {
  // "a.tar.gz" gives "a.tar". A dot at offset 0, as in ".profile", and a missing dot (-1) both
  // leave the name whole.
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

CString FullPath(LPCSTR name) {
  char buf[4096];
  // On success the result is the length without the terminator; when the buffer is too small it is
  // the size needed. Zero and too-large results both fall back to the name as it was given.
  DWORD n = GetFullPathNameA(name, sizeof(buf), buf, nullptr);
  if (n == 0 || n >= sizeof(buf)) return CString(name);
  return CString(buf, (int)n);
}

[[noreturn]] void ThrowLastError(LPCSTR name) {
  // The error code must be read before another call can replace it. A code of zero is turned into
  // a general failure, so that the exception doesn't report success.
  DWORD err = GetLastError();
  if (err == 0) err = ERROR_GEN_FAILURE;
  AfxThrowFileException(CFileException::OsErrorToException((LONG)err), (LONG)err, name);
}

}  // namespace

// ---------------------------------------------------------------- CFile

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// A handle passed in stays the caller's: the destructor leaves it open, though an explicit Close
// or Abort still closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  // Open reports into a local exception object, and its cause, system code and file name are
  // carried over into the one that is thrown.
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Just a handle obtained through Open is closed here. Close can throw, and an exception leaving
  // a destructor would end the program, so it is caught and deleted.
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (pError) pError->Clear();
  // Reopening drops the previous handle through Abort, which ignores a failed close; Close could
  // throw here and keep the new file from being opened.
  if (m_hFile != hFileNull) Abort();
  if (!lpszFileName || !*lpszFileName) {
    if (pError) {
      pError->m_cause = CFileException::badPath;
      pError->m_lOsError = ERROR_INVALID_NAME;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  nOpenFlags &= ~(UINT)typeBinary;
  // The full path is kept because GetStatus looks the attributes up by name later, when the
  // current directory may have changed.
  m_strFileName = FullPath(lpszFileName);

  DWORD dwAccess = 0;
  // The access mode is a number in the two lowest bits, not a set of flags. The fourth value, 3,
  // is a caller error and throws, whereas a file that can't be opened returns FALSE.
  switch (nOpenFlags & 3) {
    case modeRead:
      dwAccess = GENERIC_READ;
      break;
    case modeWrite:
      dwAccess = GENERIC_WRITE;
      break;
    case modeReadWrite:
      dwAccess = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      AfxThrowInvalidArgException();
  }
  DWORD dwShare = 0;
  // The flags name what other openers are denied, while Win32 wants what they are allowed, so the
  // sense is reversed: denying writes means sharing reads.
  switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive:
      dwShare = 0;
      break;
    case shareDenyWrite:
      dwShare = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      dwShare = FILE_SHARE_WRITE;
      break;
    case shareDenyNone:
      dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:
      AfxThrowInvalidArgException();
  }
  DWORD dwCreate;
  // modeCreate alone empties an existing file; with modeNoTruncate the content is kept and the
  // file is created just when absent. Without modeCreate the file must exist, and modeNoTruncate
  // has no effect.
  if (nOpenFlags & modeCreate) dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  else dwCreate = OPEN_EXISTING;
  DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
  if (nOpenFlags & osNoBuffer) dwFlags |= FILE_FLAG_NO_BUFFERING;
  if (nOpenFlags & osWriteThrough) dwFlags |= FILE_FLAG_WRITE_THROUGH;
  if (nOpenFlags & osRandomAccess) dwFlags |= FILE_FLAG_RANDOM_ACCESS;
  if (nOpenFlags & osSequentialScan) dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;

  HANDLE h = CreateFileA(lpszFileName, dwAccess, dwShare, nullptr, dwCreate, dwFlags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      // The code is taken first, before the conversion and the string assignment can run system
      // calls that change it.
      DWORD err = GetLastError();
      pError->m_lOsError = (LONG)err;
      pError->m_cause = CFileException::OsErrorToException((LONG)err);
      pError->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  // From here on the object owns the handle and the destructor will close it.
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile::Close() {
  BOOL bError = FALSE;
  DWORD err = 0;
  if (m_hFile != hFileNull) {
    // The error is saved and the members are reset before anything is thrown, so a caught failure
    // can't lead to a second close of the same handle. ThrowLastError reads the thread's last
    // error, which is why the saved code is put back first. The name is cleared after that point
    // because the exception needs it.
    bError = !CloseHandle(m_hFile);
    if (bError) err = GetLastError();
  }
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (bError) {
    SetLastError(err);
    ThrowLastError(m_strFileName);
  }
  m_strFileName.Empty();
}

void CFile::Abort() {
  // The result of the close is ignored, so this can be used for cleanup where a throw is
  // unwelcome.
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  // A zero count returns before the checks, so a null buffer or a closed file is accepted with it.
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  DWORD dwRead = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, nullptr)) ThrowLastError(m_strFileName);
  // This may be less than nCount, and is 0 at the end of the file; neither counts as an error.
  return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  DWORD dwWritten = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, nullptr)) ThrowLastError(m_strFileName);
  // A write that succeeds but stores fewer bytes than asked is reported as a full disk, so a
  // normal return means that everything was written.
  if (dwWritten != nCount) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  // nFrom is handed to SetFilePointerEx unchanged, so begin, current and end must keep the values
  // of the Win32 move methods.
  if (nFrom != begin && nFrom != current && nFrom != end) AfxThrowInvalidArgException();
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  LARGE_INTEGER li, out;
  li.QuadPart = lOff;
  if (!SetFilePointerEx(m_hFile, li, &out, nFrom)) ThrowLastError(m_strFileName);
  return (ULONGLONG)out.QuadPart;
}

ULONGLONG CFile::GetPosition() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  LARGE_INTEGER li, out;
  // A move by zero from the current position changes nothing and returns where the pointer is.
  li.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, li, &out, FILE_CURRENT)) ThrowLastError(m_strFileName);
  return (ULONGLONG)out.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError(m_strFileName);
  return (ULONGLONG)size.QuadPart;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  // SetEndOfFile cuts or extends the file at the pointer, so the pointer has to move there first.
  // The old position is restored when it lies before the new end; otherwise the pointer stays at
  // the new end. With length 40, position 10 comes back to 10 and position 100 ends at 40.
  ULONGLONG pos = GetPosition();
  Seek((LONGLONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError(m_strFileName);
  if (pos < dwNewLen) Seek((LONGLONG)pos, begin);
}

void CFile::Flush() {
  // Flushing a file that isn't open is a no-op, unlike Read and Write, which throw.
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
  // Win32 takes each 64-bit value as two halves: position 0x100000010 is passed as low 0x10 and
  // high 1.
  if (!LockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
    ThrowLastError(m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
  if (!UnlockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
    ThrowLastError(m_strFileName);
}

CString CFile::GetFileName() const { return m_strFileName.Mid(NameStart(m_strFileName)); }

CString CFile::GetFileTitle() const { return TitleOf(GetFileName()); }

CString CFile::GetFilePath() const { return m_strFileName; }

// This changes just the stored name. The open handle stays as it is, while later error reports,
// GetFileName and the attribute lookup in GetStatus use the new name.
void CFile::SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  memset(&rStatus.m_size, 0, sizeof(rStatus.m_size));
  // The comparison with >= keeps room for the terminator that strcpy adds.
  if (m_strFileName.GetLength() >= (int)sizeof(rStatus.m_szFullName)) return FALSE;
  strcpy(rStatus.m_szFullName, m_strFileName);
  // The name has been copied by now, so a closed file returns FALSE with m_szFullName filled and a
  // size of 0.
  if (m_hFile == hFileNull) return FALSE;
  FILETIME c, a, w;
  if (!GetFileTime(m_hFile, &c, &a, &w)) return FALSE;
  rStatus.m_ctime = CTime(c);
  rStatus.m_atime = CTime(a);
  rStatus.m_mtime = CTime(w);
  rStatus.m_size = GetLength();
  // Times and size come from the handle, but attributes are looked up by path. If that lookup
  // fails, the status still counts as good and the attribute is 0.
  DWORD attr = GetFileAttributesA(m_strFileName);
  rStatus.m_attribute = attr == INVALID_FILE_ATTRIBUTES ? 0 : (BYTE)attr;
  return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  if (!lpszFileName) return FALSE;
  CString full = FullPath(lpszFileName);
  if (full.GetLength() >= (int)sizeof(rStatus.m_szFullName)) return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The file isn't opened for this. rStatus is first written after the lookup succeeds, so on
  // FALSE it keeps what it held.
  if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
  strcpy(rStatus.m_szFullName, full);
  rStatus.m_attribute = (BYTE)data.dwFileAttributes;
  // The size arrives in two 32-bit halves; high 1 and low 5 make 4294967301. The widening must
  // come before the shift, or the high half would be lost.
  rStatus.m_size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  rStatus.m_ctime = CTime(data.ftCreationTime);
  rStatus.m_atime = CTime(data.ftLastAccessTime);
  rStatus.m_mtime = CTime(data.ftLastWriteTime);
  return TRUE;
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  // A failure is reported under the old name. MoveFileA doesn't replace an existing file, so a
  // taken target name throws.
  if (!MoveFileA(lpszOldName, lpszNewName)) ThrowLastError(lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
  if (!DeleteFileA(lpszFileName)) ThrowLastError(lpszFileName);
}

// ---------------------------------------------------------------- CStdioFile

CStdioFile::CStdioFile() : m_bText(true), m_nBufPos(0), m_nBufLen(0) {}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_bText(true), m_nBufPos(0), m_nBufLen(0) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  // Close resets the handle, so the base destructor that runs next finds nothing left to close.
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Text mode applies unless typeBinary is given. The flag has to be read here, since both type
  // flags are removed before the base class opens the file. Bytes read ahead from an earlier file
  // are dropped as well.
  m_bText = !(nOpenFlags & typeBinary);
  m_nBufPos = m_nBufLen = 0;
  return CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError);
}

void CStdioFile::DropReadAhead() {
  // Moves the handle back over the bytes that were buffered but not handed out. With 500 bytes
  // buffered and 120 consumed, it goes back by 380 and then matches the caller's position.
  if (m_nBufPos != m_nBufLen) CFile::Seek(-(LONGLONG)(m_nBufLen - m_nBufPos), current);
  m_nBufPos = m_nBufLen = 0;
}

bool CStdioFile::FillReadAhead() {
  // Call this just when the buffer is used up, because unread bytes would be overwritten. FALSE
  // means end of file; read errors throw from CFile::Read.
  m_nBufPos = 0;
  m_nBufLen = CFile::Read(m_buf, sizeof(m_buf));
  return m_nBufLen > 0;
}

int CStdioFile::ReadByte() {
  if (m_nBufPos == m_nBufLen && !FillReadAhead()) return -1;
  // The cast keeps byte 0xFF at 255; as a signed char it would become -1 and look like the end of
  // the file.
  return (unsigned char)m_buf[m_nBufPos++];
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  char* out = static_cast<char*>(lpBuf);
  UINT n = 0;
  // An earlier ReadString may have left bytes in the buffer, and they come before what the handle
  // gives next. The rest is read straight into the caller's memory, so large binary reads skip the
  // buffer.
  if (!m_bText) {
    while (n < nCount && m_nBufPos < m_nBufLen) out[n++] = m_buf[m_nBufPos++];
    if (n < nCount) n += CFile::Read(out + n, nCount - n);
    return n;
  }
  // nCount counts bytes after conversion: "a\r\nb" fills three bytes of output from four in the
  // file.
  while (n < nCount) {
    int c = ReadByte();
    if (c < 0) break;
    if (c == '\r') {
      // A '\r' can be judged only with the byte after it, which may need a refill when the pair
      // falls across two buffers.
      int next = ReadByte();
      if (next == '\n') {
        c = '\n';
      } else if (next >= 0) {
        // A lone '\r' is kept and the byte after it is given back. ReadByte has just advanced the
        // position to at least 1, even after a refill, so stepping back by one stays inside the
        // buffer.
        m_nBufPos--;
      }
    }
    out[n++] = (char)c;
  }
  return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  // Without this the data would land after the read-ahead rather than where the caller stopped
  // reading.
  DropReadAhead();
  if (!m_bText) {
    CFile::Write(lpBuf, nCount);
    return;
  }
  const char* in = static_cast<const char*>(lpBuf);
  std::string out;
  // Room for one line break in 16 bytes: 160 bytes reserve 172. More breaks than that just make
  // the string grow.
  out.reserve(nCount + nCount / 16 + 2);
  for (UINT i = 0; i < nCount; ++i) {
    // "a\nb" goes out as four bytes. Callers pass a bare '\n'; a '\r' already in front of it is
    // written too, followed by the added one.
    if (in[i] == '\n') out += '\r';
    out += in[i];
  }
  CFile::Write(out.data(), (UINT)out.size());
}

BOOL CStdioFile::ReadString(CString& rString) {
  std::string line;
  // Tells an empty line from the end of the file. "ab\r\n\r\n" gives "ab", then an empty string
  // with TRUE, then FALSE.
  bool any = false;
  for (;;) {
    int c = ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    line += (char)c;
  }
  // The pair is not converted while reading, so one '\r' left at the end of the line is removed
  // here, in binary mode too.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString.SetString(line.data(), (int)line.size());
  return any;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) AfxThrowInvalidArgException();
  UINT n = 0;
  bool any = false;
  // One place is kept for the terminator. A line longer than nMax - 1 is handed out in pieces over
  // several calls, and just the last piece ends in '\n', which, unlike in the CString version, is
  // kept.
  while (n + 1 < nMax) {
    int c = ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\r' && m_bText) {
      int next = ReadByte();
      if (next == '\n') {
        c = '\n';
      } else if (next >= 0) {
        m_nBufPos--;
      }
    }
    lpsz[n++] = (char)c;
    if (c == '\n') break;
  }
  lpsz[n] = 0;
  // Null means that no byte was read: at the end of the file, or when nMax is 1 and there is room
  // for the terminator alone.
  return any ? lpsz : nullptr;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  // Going through Write gives the '\n' expansion of text mode. The terminator isn't written.
  Write(lpsz, (UINT)strlen(lpsz));
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  // An offset from current must count from the caller's position, not from the end of the
  // read-ahead.
  DropReadAhead();
  return CFile::Seek(lOff, nFrom);
}

// With the handle at 500 and 380 bytes unread, the position is 120. It counts bytes in the file,
// so a converted line break moves it by two.
ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_nBufLen - m_nBufPos); }

ULONGLONG CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
  // The base class saves and restores the position, which is right just when the handle stands
  // where the caller does. It also discards buffered bytes that a cut would remove from the file.
  DropReadAhead();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
  if (m_hFile == hFileNull) return;
  DropReadAhead();
  CFile::Flush();
}

void CStdioFile::Close() {
  // The buffer is dropped with no seek back, since the handle's position ends with the handle.
  m_nBufPos = m_nBufLen = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_nBufPos = m_nBufLen = 0;
  CFile::Abort();
}

// ---------------------------------------------------------------- CMemFile

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes) {
  // The delegated constructor has set the block to null, which Attach requires.
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
  if (m_lpBuffer) Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  // A block already held must be detached or closed first, or it would be lost. A null block is
  // accepted just with size 0.
  if (m_lpBuffer) AfxThrowInvalidArgException();
  if (!lpBuffer && nBufferSize) AfxThrowInvalidArgException();
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = nBufferSize;
  // A block that may grow holds no data yet; a fixed one is the data.
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  // The caller still owns the block and must keep it alive while the file uses it.
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  // The block passes to the caller with no copy. If the file allocated or grew it, it came from
  // malloc or realloc and must be released with free. m_bAutoDelete isn't changed.
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  return p;
}

void CMemFile::Free() {
  if (m_lpBuffer && m_bAutoDelete) free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  // A growth step of 0 marks a block of fixed size, so running out of it is treated like a full
  // disk.
  if (m_nGrowBytes == 0) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
  // Sizes go up in whole steps: from 0 with a step of 1024, a need of 1500 bytes allocates 2048.
  SIZE_T dwNew = m_nBufferSize;
  while (dwNew < dwNewLen) dwNew += m_nGrowBytes;
  BYTE* p;
  if (!m_bAutoDelete) {
    // The caller's block stays the caller's: the data moves to our own.
    p = static_cast<BYTE*>(malloc(dwNew));
    if (p && m_lpBuffer) memcpy(p, m_lpBuffer, m_nFileSize);
  } else {
    p = static_cast<BYTE*>(realloc(m_lpBuffer, dwNew));
  }
  // Nothing has been changed yet, and a failed realloc leaves the old block in place, so the file
  // is still usable with its old content after this throw.
  if (!p) AfxThrowMemoryException();
  m_lpBuffer = p;
  m_nBufferSize = dwNew;
  m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  // Seek may have put the position past the end. Returning here also keeps the unsigned
  // subtraction below from wrapping.
  if (m_nPosition >= m_nFileSize) return 0;
  SIZE_T n = m_nFileSize - m_nPosition;
  if (n > nCount) n = nCount;
  memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  SIZE_T end = m_nPosition + nCount;
  // The sum is smaller than one of its parts just when it has wrapped round; growing to that value
  // would allocate too little.
  if (end < m_nPosition) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
  // Growing comes first, because it can move the block and the gap to be zeroed may lie in the new
  // part.
  if (end > m_nBufferSize) GrowFile(end);
  // A seek past the end leaves a gap of zeros.
  if (m_nPosition > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base;
  switch (nFrom) {
    case begin:
      base = 0;
      break;
    case current:
      base = (LONGLONG)m_nPosition;
      break;
    case end:
      base = (LONGLONG)m_nFileSize;
      break;
    default:
      AfxThrowInvalidArgException();
  }
  LONGLONG pos = base + lOff;
  // A position past the end is allowed and allocates nothing; Write or SetLength grows the block
  // when it is needed.
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = (SIZE_T)pos;
  return (ULONGLONG)pos;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile((SIZE_T)dwNewLen);
  if (dwNewLen > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
  // Cutting pulls the position back to the new end but keeps the block at its old capacity.
  if (dwNewLen < m_nPosition) m_nPosition = (SIZE_T)dwNewLen;
  m_nFileSize = (SIZE_T)dwNewLen;
}

void CMemFile::Close() {
  // With the step at 0 and no capacity, a closed file refuses writes until Attach supplies a new
  // block or step.
  m_nGrowBytes = 0;
  m_nPosition = m_nBufferSize = m_nFileSize = 0;
  Free();
}

void CMemFile::Abort() { Close(); }

// ---------------------------------------------------------------- CFileFind

CFileFind::CFileFind() : m_pFoundInfo(nullptr), m_pNextInfo(nullptr), m_hContext(nullptr), m_chDirSeparator('\\') {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  delete m_pFoundInfo;
  m_pFoundInfo = nullptr;
  delete m_pNextInfo;
  m_pNextInfo = nullptr;
  // Both null and INVALID_HANDLE_VALUE can stand for no search, so repeated calls do no harm.
  if (m_hContext && m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
  m_hContext = nullptr;
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD dwUnused) {
  Close();
  if (!pstrName) pstrName = "*.*";
  if (strlen(pstrName) >= MAX_PATH) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  // The first match goes into the next record, not the current one. FindNextFile must be called
  // once before the getters return anything.
  m_pNextInfo = new WIN32_FIND_DATAA;
  m_hContext = ::FindFirstFileA(pstrName, m_pNextInfo);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Close frees memory, which may change the last error, so the code is kept and set again for
    // the caller. The handle is nulled because there is no search to end.
    DWORD err = GetLastError();
    m_hContext = nullptr;
    Close();
    SetLastError(err);
    return FALSE;
  }
  // The root is the folder part of the full pattern.
  m_strRoot = FullPath(pstrName);
  int start = NameStart(m_strRoot);
  // "C:\work\*.txt" has its name at offset 8, so the root becomes "C:\work". "C:\*.*" leaves "C:",
  // and GetFilePath puts the separator back. A root made of a lone separator would become empty,
  // so it is restored.
  if (start > 0) {
    m_chDirSeparator = m_strRoot[start - 1];
    m_strRoot.Truncate(start - 1);
    if (m_strRoot.IsEmpty()) m_strRoot = CString(m_chDirSeparator);
  }
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_hContext) return FALSE;
  // The record fetched earlier becomes the current one and the old current record is reused for
  // the look-ahead. The result tells whether another match follows: with two matches the first
  // call returns TRUE and the second FALSE, yet both leave a file to handle. Loops must therefore
  // process the entry after the call and stop on FALSE.
  if (!m_pFoundInfo) m_pFoundInfo = new WIN32_FIND_DATAA;
  WIN32_FIND_DATAA* p = m_pFoundInfo;
  m_pFoundInfo = m_pNextInfo;
  m_pNextInfo = p;
  return ::FindNextFileA(m_hContext, m_pNextInfo);
}

ULONGLONG CFileFind::GetLength() const {
  if (!m_pFoundInfo) return 0;
  return ((ULONGLONG)m_pFoundInfo->nFileSizeHigh << 32) | m_pFoundInfo->nFileSizeLow;
}

CString CFileFind::GetFileName() const { return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  CString result = m_strRoot;
  int n = result.GetLength();
  bool endsWithSep = false;
  if (n > 0) {
    // Finds where the last character starts. Testing the last byte alone would take the second
    // byte of a GBK character for a backslash and leave the separator out.
    int last = 0;
    for (const char* p = result.GetString(); *p;) {
      last = (int)(p - result.GetString());
      p += platform::GbkCharLen(p);
    }
    endsWithSep = (result[last] == '\\' || result[last] == '/') && last == n - 1;
  }
  if (!endsWithSep) result += m_chDirSeparator;
  result += GetFileName();
  return result;
}

CString CFileFind::GetFileTitle() const { return TitleOf(GetFileName()); }

CString CFileFind::GetFileURL() const {
  CString path = GetFilePath();
  path.Replace('\\', '/');
  return "file://" + path;
}

CString CFileFind::GetRoot() const { return m_strRoot; }

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastWriteTime;
  return TRUE;
}
BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastAccessTime;
  return TRUE;
}
BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftCreationTime;
  return TRUE;
}
BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  // CTime holds whole seconds, so the fraction that the FILETIME version returns is lost here.
  refTime = CTime(m_pFoundInfo->ftLastWriteTime);
  return TRUE;
}
BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  refTime = CTime(m_pFoundInfo->ftLastAccessTime);
  return TRUE;
}
BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (!m_pFoundInfo) return FALSE;
  refTime = CTime(m_pFoundInfo->ftCreationTime);
  return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  // One matching bit is enough; a mask of several attributes doesn't ask for all of them.
  return m_pFoundInfo ? (m_pFoundInfo->dwFileAttributes & dwMask) != 0 : FALSE;
}

BOOL CFileFind::IsDots() const {
  if (!m_pFoundInfo || !IsDirectory()) return FALSE;
  const char* n = m_pFoundInfo->cFileName;
  // The tests run left to right and stop at the first mismatch, so a short name isn't read past
  // its terminator.
  return (n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0);
}
