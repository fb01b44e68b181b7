#pragma once
// CArchive: the framework's binary stream over a CFile, byte for byte the
// stored form Windows programs wrote. Every number is little-endian with the
// Windows width (int, long-sized LONG and DWORD are 4 bytes; "long" is taken
// as 8 bytes on this platform, as LONGLONG is).
//
// Strings: a length prefix, then the bytes without a terminator. The prefix
// is a BYTE below 0xFF; else 0xFF and a WORD below 0xFFFE; else 0xFF, 0xFFFF
// and a DWORD (below 0xFFFFFFFF; else 0xFFFFFFFF and a QWORD). The WORD
// 0xFFFE after the first 0xFF marks UTF-16 text (a length prefix in
// characters follows), which loading converts to GBK.
//
// Objects: WORD 0 for NULL; a new class is WORD 0xFFFF followed by the class
// record (WORD schema, WORD name length, name); a class seen before is
// 0x8000 | index; an object seen before is its index; indexes from 0x7FFF on
// are written as WORD 0x7FFF and a DWORD (with bit 31 set for classes).
// Classes and objects share one numbering that starts at 1.
//
// Reading past the end raises CArchiveException(endOfFile); storing into a
// loading archive raises readOnly, loading from a storing one writeOnly.
#include <map>
#include <type_traits>
#include <vector>

#include "mfc/core/except.h"
#include "mfc/core/time.h"

class CFile;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };
  enum LoadArrayObjType { typeUndefined = 0, typeCRuntimeClass = 1, typeCObject = 2 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const;
  CFile* GetFile() const { return m_pFile; }
  UINT GetObjectSchema();  // once per object: later calls give (UINT)-1
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns how many bytes there were; EnsureRead raises
  // endOfFile when there are fewer than asked for.
  UINT Read(void* lpBuf, UINT nMax);
  void EnsureRead(void* lpBuf, UINT nCount);
  void Write(const void* lpBuf, UINT nMax);
  // Storing: writes what is buffered to the file (without asking the file
  // to flush its own buffers). Loading: moves the file back to the
  // archive's reading position.
  void Flush();
  void Close();
  void Abort();

  // Text lines: WriteString writes the bytes as they are; ReadString reads up
  // to "\n" and drops the "\r\n" or "\n".
  void WriteString(LPCSTR lpsz);
  LPSTR ReadString(LPSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  // Counts of collections: WORD below 0xFFFF, else 0xFFFF and a DWORD (and
  // 0xFFFFFFFF and a QWORD beyond that).
  void WriteCount(DWORD_PTR dwCount);
  DWORD_PTR ReadCount();
  // Loading: raises CArchiveException(endOfFile) when `count` items of at
  // least `minItemBytes` each cannot be in what is left of the data, so that
  // a damaged count never makes a reader set aside room for items that are
  // not there. Data of unknown length (a socket) is not checked.
  void CheckItemCount(DWORD_PTR count, size_t minItemBytes = 1);

  // Objects and classes (see above).
  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteClass(const CRuntimeClass* pClassRef);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  void MapObject(const CObject* pOb);

  // String length prefixes; *pnCharSize is 1 or 2 (UTF-16).
  static void WriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode);
  static ULONGLONG ReadStringLength(CArchive& ar, int* pnCharSize);

  CArchive& operator<<(BYTE by) { return Put(&by, 1); }
  CArchive& operator<<(WORD w) { return Put(&w, 2); }
  CArchive& operator<<(DWORD dw) { return Put(&dw, 4); }
  CArchive& operator<<(int i) { return Put(&i, 4); }
  CArchive& operator<<(short w) { return Put(&w, 2); }
  CArchive& operator<<(char ch) { return Put(&ch, 1); }
  CArchive& operator<<(signed char ch) { return Put(&ch, 1); }
  CArchive& operator<<(bool b) {
    BYTE by = b ? 1 : 0;  // stored as a BYTE
    return Put(&by, 1);
  }
  CArchive& operator<<(float f) { return Put(&f, 4); }
  CArchive& operator<<(double d) { return Put(&d, 8); }
  CArchive& operator<<(long l) { return Put(&l, 8); }
  CArchive& operator<<(unsigned long l) { return Put(&l, 8); }
  CArchive& operator<<(long long l) { return Put(&l, 8); }
  CArchive& operator<<(unsigned long long l) { return Put(&l, 8); }
  CArchive& operator<<(wchar_t ch) {
    WORD w = (WORD)ch;  // a Windows wide character is 2 bytes
    return Put(&w, 2);
  }
  CArchive& operator<<(char16_t ch) { return Put(&ch, 2); }
  CArchive& operator<<(const CObject* pOb) {
    WriteObject(pOb);
    return *this;
  }
  // A C string is stored as a string (length prefix and bytes).
  CArchive& operator<<(LPCSTR psz);
  // Any other pointer would silently become a bool: refused at compile time.
  template <class T, typename std::enable_if<!std::is_base_of<CObject, T>::value &&
                                                 !std::is_same<typename std::remove_cv<T>::type, char>::value,
                                             int>::type = 0>
  CArchive& operator<<(T*) = delete;

  CArchive& operator>>(BYTE& by) { return Get(&by, 1); }
  CArchive& operator>>(WORD& w) { return Get(&w, 2); }
  CArchive& operator>>(DWORD& dw) { return Get(&dw, 4); }
  CArchive& operator>>(int& i) { return Get(&i, 4); }
  CArchive& operator>>(short& w) { return Get(&w, 2); }
  CArchive& operator>>(char& ch) { return Get(&ch, 1); }
  CArchive& operator>>(signed char& ch) { return Get(&ch, 1); }
  CArchive& operator>>(bool& b) {
    BYTE by;
    Get(&by, 1);
    b = by != 0;
    return *this;
  }
  CArchive& operator>>(float& f) { return Get(&f, 4); }
  CArchive& operator>>(double& d) { return Get(&d, 8); }
  CArchive& operator>>(long& l) { return Get(&l, 8); }
  CArchive& operator>>(unsigned long& l) { return Get(&l, 8); }
  CArchive& operator>>(long long& l) { return Get(&l, 8); }
  CArchive& operator>>(unsigned long long& l) { return Get(&l, 8); }
  CArchive& operator>>(wchar_t& ch) {
    WORD w;
    Get(&w, 2);
    ch = (wchar_t)w;
    return *this;
  }
  CArchive& operator>>(char16_t& ch) { return Get(&ch, 2); }
  CArchive& operator>>(CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }
  CArchive& operator>>(const CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }

  UINT m_nMode;
  CString m_strFileName;
  void* m_pDocument;  // the document being stored or loaded (window layer)
  BOOL m_bForceFlat;

 private:
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  CArchive& Put(const void* p, UINT n);
  CArchive& Get(void* p, UINT n);
  void CheckStoring();
  void CheckLoading();
  bool FillBuffer();
  DWORD MapCountCheck();

  CFile* m_pFile;
  std::vector<BYTE> m_buf;
  size_t m_nBufPos;  // loading: next byte to hand out
  size_t m_nBufLen;  // loading: bytes in the buffer; storing: bytes waiting
  bool m_bEof;
  UINT m_nObjectSchema;

  // Storing: class or object -> index. Loading: index -> class or object.
  std::map<const void*, DWORD> m_storeMap;
  std::vector<const void*> m_loadArray;
  std::vector<BYTE> m_loadKinds;  // LoadArrayObjType of each entry
  std::vector<UINT> m_loadSchemas;
  DWORD m_nMapCount;
};

CArchive& AFXAPI operator<<(CArchive& ar, const CString& str);
CArchive& AFXAPI operator>>(CArchive& ar, CString& str);
CArchive& AFXAPI operator<<(CArchive& ar, const SYSTEMTIME& st);
CArchive& AFXAPI operator>>(CArchive& ar, SYSTEMTIME& st);
CArchive& AFXAPI operator<<(CArchive& ar, const FILETIME& ft);
CArchive& AFXAPI operator>>(CArchive& ar, FILETIME& ft);
// CTime and CTimeSpan as 8-byte seconds; the OLE dates as a 4-byte status
// followed by the 8-byte double.
CArchive& AFXAPI operator<<(CArchive& ar, CTime t);
CArchive& AFXAPI operator>>(CArchive& ar, CTime& t);
CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan s);
CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& s);
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTime& d);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& d);
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTimeSpan& s);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& s);
