/*
 * Defines the exception classes' messages and the helpers that throw them. A helper creates the
 * exception on the heap and throws the pointer, so handlers catch a pointer and dispose of it with
 * Delete. ReportError gets its text from GetErrorMessage and passes it to an installable hook, or
 * to stderr when there is none. File errors take one more step first, from a system error code to
 * a cause, which later selects the message.
 */
#include <cstdio>
#include <cstring>

#include "mfc/core/except.h"

// The second argument names the base class. It has to match the real inheritance, since run-time
// type checks such as IsKindOf follow this chain.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// While this is null, ReportError writes to stderr.
AFX_REPORTERROR_PROC g_reportError = nullptr;

BOOL CopyMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  // The help context is cleared before the buffer is checked, so the caller gets 0 there even when
  // the result is FALSE.
  if (pnHelpContext) *pnHelpContext = 0;
  // Size 0 must be turned away here, as nMaxError - 1 would wrap round to a huge unsigned value
  // below.
  if (!lpszError || nMaxError == 0) return FALSE;
  size_t n = strlen(text);
  // Long texts are cut to leave space for the terminator: with nMaxError 5, "Out of memory."
  // becomes "Out " and the result is still TRUE.
  if (n > nMaxError - 1) n = nMaxError - 1;
  memcpy(lpszError, text, n);
  lpszError[n] = 0;
  return TRUE;
}

}  // namespace

void AfxSetReportErrorProc(AFX_REPORTERROR_PROC pfn) { g_reportError = pfn; }

void CException::Delete() {
  // An object whose flag is not positive is left to its owner. After this call the caller must not
  // touch the exception again.
  if (m_bAutoDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // The base class has no text. It leaves an empty string and returns FALSE, which makes
  // ReportError use its general sentence.
  if (lpszError && nMaxError) *lpszError = 0;
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) const {
  char sz[512];
  if (!GetErrorMessage(sz, sizeof(sz))) snprintf(sz, sizeof(sz), "An unsupported operation was attempted.");
  // The hook's answer becomes the result; the stderr path returns 1.
  if (g_reportError) return g_reportError(sz, nType);
  fprintf(stderr, "%s\n", sz);
  return 1;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError, pnHelpContext);
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  return CopyMessage("A required resource was unavailable.", lpszError, nMaxError, pnHelpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  return CopyMessage("Invalid argument.", lpszError, nMaxError, pnHelpContext);
}

int PASCAL CFileException::OsErrorToException(LONG lOsError) {
  // Several system codes can share one cause: 25 and 131 both become badSeek, and 23, 29 and 30
  // become hardIO. The mapping cannot be reversed, which is why ThrowOsError passes the system
  // code along with the cause.
  switch (lOsError) {
    case 0:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case 16:
      return removeCurrentDir;  // ERROR_CURRENT_DIRECTORY
    case 18:
      return directoryFull;  // ERROR_NO_MORE_FILES
    case 25:
      return badSeek;  // ERROR_SEEK
    case 131:
      return badSeek;  // ERROR_NEGATIVE_SEEK
    case 23:
      return hardIO;  // ERROR_CRC
    case 29:
      return hardIO;  // ERROR_WRITE_FAULT
    case 30:
      return hardIO;  // ERROR_READ_FAULT
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    // An existing file is reported as accessDenied, so only the system code tells it from a real
    // refusal.
    case ERROR_FILE_EXISTS:
      return accessDenied;
    case ERROR_ALREADY_EXISTS:
      return accessDenied;
    case ERROR_INVALID_NAME:
      return badPath;
    default:
      return genericException;
  }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  // Code 0 returns normally, so the result of a system call can be passed in without a test.
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  // Indexed by m_cause, so the order must follow the numeric values of the causes. An entry may
  // use at most one %s, the file name; the first uses none, and the spare argument is ignored.
  static const char* const texts[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %s.",
      "%s was not found.",
      "%s contains an incorrect path.",
      "%s could not be opened because there are too many open files.",
      "Access to %s was denied.",
      "An incorrect file handle was associated with %s.",
      "%s could not be removed because it is the current directory.",
      "%s could not be created because the directory is full.",
      "Seek failed on %s.",
      "A hardware I/O error was reported while accessing %s.",
      "A sharing violation occurred while accessing %s.",
      "A locking violation occurred while accessing %s.",
      "Disk full while accessing %s.",
      "An attempt was made to access %s past its end.",
  };
  // A cause outside the table falls back to the generic text; with 15 entries that applies to -1
  // and 15 alike.
  int cause = (m_cause >= 0 && m_cause < (int)_countof(texts)) ? m_cause : genericException;
  char buf[1024];
  // The format comes from the table and the name is only an argument, so a percent sign in a file
  // name is printed as it is.
  snprintf(buf, sizeof(buf), texts[cause], m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
  return CopyMessage(buf, lpszError, nMaxError, pnHelpContext);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  static const char* const texts[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %s.",
      "An attempt was made to write to the reading %s.",
      "An attempt was made to access %s past its end.",
      "An attempt was made to read from the writing %s.",
      "%s has a bad format.",
      "%s contained an unexpected object.",
      "%s contains an incorrect schema.",
      "The archive buffer of %s is full.",
  };
  // The same range check for this class's own 9 texts: a cause of 9 or more gets the generic one.
  int cause = (m_cause >= 0 && m_cause < (int)_countof(texts)) ? m_cause : genericException;
  char buf[1024];
  snprintf(buf, sizeof(buf), texts[cause], m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
  return CopyMessage(buf, lpszError, nMaxError, pnHelpContext);
}

// These helpers do not return, so callers such as CString::Reserve go on without handling the
// failed case any further.
void AFXAPI AfxThrowMemoryException() { throw new CMemoryException(); }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AFXAPI AfxThrowResourceException() { throw new CResourceException(); }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
