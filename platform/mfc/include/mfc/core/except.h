#pragma once
// Framework exceptions. They are thrown as pointers to heap objects
// (throw new CFileException(...)); the handler deletes them with Delete():
//
//   try { ... } catch (CFileException* e) { ... e->Delete(); }
//
// The TRY/CATCH/END_CATCH macros delete the caught exception themselves at
// the end of the handler unless it is thrown on with THROW_LAST().
#include "mfc/core/cstring.h"
#include "mfc/core/object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override = default;

  // Deletes the exception when it lives on the heap (the normal case).
  void Delete();
  // The message of the exception into a buffer of nMaxError bytes.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  // Shows the message through the handler installed by the window layer
  // (standard error without one); returns that handler's answer.
  virtual int ReportError(UINT nType = 0, UINT nMessageID = 0) const;

  BOOL m_bAutoDelete;
};

// Message boxes belong to the window layer; it installs this handler.
typedef int (*AFX_REPORTERROR_PROC)(LPCSTR lpszText, UINT nType);
void AfxSetReportErrorProc(AFX_REPORTERROR_PROC pfn);

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  explicit CSimpleException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  explicit CNotSupportedException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

// A resource (a window class, a bitmap, a dialog template) could not be
// registered or loaded.
class CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  explicit CResourceException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  explicit CInvalidArgException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

  // The cause for a Windows error code (ERROR_FILE_NOT_FOUND -> fileNotFound ...).
  static int PASCAL OsErrorToException(LONG lOsError);
  static void PASCAL ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);
  void Clear() {
    m_cause = none;
    m_lOsError = -1;
    m_strFileName.Empty();
  }
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, bufferFull };
  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowResourceException();
[[noreturn]] void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

// Deletes the exception caught by a CATCH block when the block ends.
struct AfxExceptionLink {
  explicit AfxExceptionLink(CException* e) : m_pException(e) {}
  ~AfxExceptionLink() {
    if (m_pException) m_pException->Delete();
  }
  CException* m_pException;
};

#define TRY try {
#define CATCH(class_name, e) \
  }                          \
  catch (class_name * e) {   \
    AfxExceptionLink _afxExceptionLink(e);
#define AND_CATCH(class_name, e) \
  }                              \
  catch (class_name * e) {       \
    AfxExceptionLink _afxExceptionLink(e);
#define END_CATCH }
#define CATCH_ALL(e)       \
  }                        \
  catch (CException * e) { \
    AfxExceptionLink _afxExceptionLink(e);
#define AND_CATCH_ALL(e) CATCH_ALL(e)
#define END_CATCH_ALL }
#define END_TRY }
#define THROW(e) throw e
#define THROW_LAST()                          \
  do {                                        \
    _afxExceptionLink.m_pException = nullptr; \
    throw;                                    \
  } while (0)
