/*
 * Moves binary values, text, strings and object graphs between memory and a CFile through one
 * buffer that serves either storing or loading. Writes collect in the buffer until it is full or
 * Flush runs; reads refill it from the file. On top of that byte layer sit variable-length counts,
 * string lengths and tagged objects. Classes and objects share one index sequence, kept in
 * m_storeMap when storing and in the m_load vectors when loading, so loading must repeat the exact
 * order used for storing. Close or the destructor passes on the last buffered bytes.
 */
#include "mfc/core/archive.h"

#include <algorithm>
#include <string>

#include "mfc/core/file.h"

namespace {

// A tag word is 0 for NULL, 1 to 0x7FFE for a known object, 0x7FFF when a 32-bit tag follows,
// 0x8001 to 0xFFFE for a known class and 0xFFFF for a class described in place.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
// Keeps every index clear of bit 31, which marks a class in a 32-bit tag.
const DWORD nMaxMapCount = 0x3FFFFFFE;

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode),
      m_pDocument(nullptr),
      m_bForceFlat(TRUE),
      m_pFile(pFile),
      m_nBufPos(0),
      m_nBufLen(0),
      m_bEof(false),
      m_nObjectSchema((UINT)-1),
      m_nMapCount(1) {
  if (!pFile) AfxThrowInvalidArgException();
  // ReadString relies on this minimum: a one-byte read must always come from the buffer.
  if (nBufSize < 128) nBufSize = 128;
  m_buf.resize((size_t)nBufSize);
  m_strFileName = pFile->GetFilePath();
  // The three load vectors grow together, and their size must stay equal to m_nMapCount, which
  // therefore starts at 1.
  m_loadArray.push_back(nullptr);  // index 0 is the NULL object
  m_loadKinds.push_back(typeUndefined);
  m_loadSchemas.push_back(0);
}

CArchive::~CArchive() {
  if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      // A CException must not leave the destructor, so a failed last write is lost here. Callers
      // that need to know about it call Close themselves.
      e->Delete();
    }
  }
  m_pFile = nullptr;
}

BOOL CArchive::IsBufferEmpty() const { return IsLoading() ? m_nBufPos == m_nBufLen : m_nBufLen == 0; }

// The schema can be taken once per object: the call resets it, so a second call returns (UINT)-1.
UINT CArchive::GetObjectSchema() {
  UINT n = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return n;
}

// A closed or aborted archive has no file and fails here with genericException, before the
// direction is looked at.
void CArchive::CheckStoring() {
  if (!m_pFile) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::CheckLoading() {
  if (!m_pFile) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

// Overwrites the buffer, so it may run only when all buffered bytes are used. End of file is
// remembered, and later calls do not ask the file again.
bool CArchive::FillBuffer() {
  if (m_bEof) return false;
  m_nBufPos = 0;
  m_nBufLen = m_pFile->Read(m_buf.data(), (UINT)m_buf.size());
  if (m_nBufLen == 0) m_bEof = true;
  return m_nBufLen > 0;
}

// Returns the number of bytes delivered, which is less than nMax only at end of file; EnsureRead
// turns such a short read into an exception.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  CheckLoading();
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nMax) {
    // Buffered bytes go out first, which keeps the order right when the rest bypasses the buffer.
    // With a 128-byte buffer holding 20 unread bytes, a request for 300 copies 20 and then reads
    // 280 directly.
    if (m_nBufPos == m_nBufLen) {
      // Large reads go straight to the file.
      if (nMax - done >= m_buf.size()) {
        UINT n = m_pFile->Read(out + done, nMax - done);
        if (n == 0) {
          m_bEof = true;
          break;
        }
        done += n;
        continue;
      }
      if (!FillBuffer()) break;
    }
    size_t n = std::min<size_t>(nMax - done, m_nBufLen - m_nBufPos);
    memcpy(out + done, m_buf.data() + m_nBufPos, n);
    m_nBufPos += n;
    done += (UINT)n;
  }
  return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount) {
  if (Read(lpBuf, nCount) != nCount) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  CheckStoring();
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  // With 100 of 128 bytes used, a write of 50 flushes the 100 and then buffers the 50. A block at
  // least as large as the buffer goes straight to the file, after the flush so that order holds.
  if (m_nBufLen + nMax > m_buf.size()) {
    Flush();
    if (nMax >= m_buf.size()) {
      m_pFile->Write(in, nMax);
      return;
    }
  }
  memcpy(m_buf.data() + m_nBufLen, in, nMax);
  m_nBufLen += nMax;
}

CArchive& CArchive::Put(const void* p, UINT n) {
  CheckStoring();
  Write(p, n);
  return *this;
}

CArchive& CArchive::Get(void* p, UINT n) {
  CheckLoading();
  // Fast path for small values that lie wholly in the buffer; otherwise EnsureRead joins the
  // pieces or throws endOfFile.
  if (m_nBufLen - m_nBufPos >= n) {
    memcpy(p, m_buf.data() + m_nBufPos, n);
    m_nBufPos += n;
  } else {
    EnsureRead(p, n);
  }
  return *this;
}

void CArchive::Flush() {
  if (!m_pFile) return;
  if (IsStoring()) {
    if (m_nBufLen) {
      size_t n = m_nBufLen;
      // Cleared before the write, so if the write throws, a later Flush or the destructor does not
      // send the same bytes again.
      m_nBufLen = 0;
      m_pFile->Write(m_buf.data(), (UINT)n);
    }
  } else if (m_nBufPos != m_nBufLen) {
    // Moves the file back over bytes read ahead but not consumed. After 4096 bytes buffered and
    // 100 used, it seeks back 3996, so the file stands where the reader stopped.
    m_pFile->Seek(-(LONGLONG)(m_nBufLen - m_nBufPos), CFile::current);
    m_nBufPos = m_nBufLen = 0;
  }
}

// Detaches from the CFile without closing it. If Flush throws, m_pFile stays set.
void CArchive::Close() {
  if (!m_pFile) return;
  Flush();
  m_pFile = nullptr;
}

// Drops buffered data without writing it or moving the file position; a later Close does nothing.
void CArchive::Abort() {
  m_pFile = nullptr;
  m_nBufPos = m_nBufLen = 0;
}

// ---------------------------------------------------------------- text lines

void CArchive::WriteString(LPCSTR lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  Write(lpsz, (UINT)strlen(lpsz));
}

// Reads at most nMax - 1 characters and keeps the newline, with "\r\n" stored as a single '\n'.
// Returns nullptr when no byte was read.
LPSTR CArchive::ReadString(LPSTR lpsz, UINT nMax) {
  CheckLoading();
  if (!lpsz || nMax == 0) AfxThrowInvalidArgException();
  UINT n = 0;
  bool any = false;
  while (n < nMax - 1) {
    BYTE ch;
    if (Read(&ch, 1) != 1) break;
    any = true;
    if (ch == '\n') {
      lpsz[n++] = '\n';
      break;
    }
    if (ch == '\r') {
      BYTE next;
      if (Read(&next, 1) == 1) {
        if (next == '\n') {
          lpsz[n++] = '\n';
          break;
        }
        // Stepping back is possible because a one-byte read always passes through the buffer, so
        // m_nBufPos is at least 1 here.
        m_nBufPos--;  // the byte just read stays in the buffer
      }
      lpsz[n++] = '\r';
      continue;
    }
    lpsz[n++] = (char)ch;
  }
  lpsz[n] = 0;
  return any ? lpsz : nullptr;
}

// Unlike the other overload, this drops the line end. An empty line still returns TRUE; FALSE
// means no byte was left.
BOOL CArchive::ReadString(CString& rString) {
  CheckLoading();
  std::string line;
  bool any = false;
  for (;;) {
    BYTE ch;
    if (Read(&ch, 1) != 1) break;
    any = true;
    if (ch == '\n') break;
    line += (char)ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString.SetString(line.data(), (int)line.size());
  return any;
}

// ---------------------------------------------------------------- counts and lengths

void CArchive::WriteCount(DWORD_PTR dwCount) {
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    *this << (WORD)0xFFFF;
    if (dwCount < 0xFFFFFFFF) {
      *this << (DWORD)dwCount;
    } else {
      *this << (DWORD)0xFFFFFFFF;
      *this << (ULONGLONG)dwCount;
    }
  }
}

DWORD_PTR CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  if (dwCount != 0xFFFFFFFF) return dwCount;
  ULONGLONG qwCount;
  *this >> qwCount;
  return (DWORD_PTR)qwCount;
}

// Lets a loader reject an impossible count before it allocates. If the file cannot tell its length
// or position, the check is skipped.
void CArchive::CheckItemCount(DWORD_PTR count, size_t minItemBytes) {
  CheckLoading();
  if (count == 0 || !m_pFile) return;
  ULONGLONG left;
  try {
    ULONGLONG length = m_pFile->GetLength(), position = m_pFile->GetPosition();
    left = (m_nBufLen - m_nBufPos) + (length > position ? length - position : 0);
  } catch (CException* e) {
    e->Delete();
    return;
  }
  if (minItemBytes == 0) minItemBytes = 1;
  // Dividing avoids the overflow that count * minItemBytes could have. With 1000 bytes left and 4
  // per item, 250 passes and 251 throws.
  if ((ULONGLONG)count > left / minItemBytes) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// The length counts characters, not bytes. 300 becomes 0xFF and the WORD 0x012C; a Unicode string
// has 0xFF, 0xFFFE in front of the same encoding.
void CArchive::WriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode) {
  if (bUnicode) {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFE;
  }
  if (nLength < 0xFF) {
    ar << (BYTE)nLength;
  } else if (nLength < 0xFFFE) {
    // 0xFFFE itself would read as the UTF-16 marker, so it takes the long form.
    ar << (BYTE)0xFF;
    ar << (WORD)nLength;
  } else if (nLength < 0xFFFFFFFF) {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << (DWORD)nLength;
  } else {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << (DWORD)0xFFFFFFFF;
    ar << (ULONGLONG)nLength;
  }
}

ULONGLONG CArchive::ReadStringLength(CArchive& ar, int* pnCharSize) {
  *pnCharSize = 1;
  BYTE bLength;
  ar >> bLength;
  if (bLength < 0xFF) return bLength;
  WORD wLength;
  ar >> wLength;
  // The marker only sets the character size; the real length follows and starts again from its
  // one-byte form.
  if (wLength == 0xFFFE) {
    *pnCharSize = 2;
    ar >> bLength;
    if (bLength < 0xFF) return bLength;
    ar >> wLength;
  }
  if (wLength < 0xFFFF) return wLength;
  DWORD dwLength;
  ar >> dwLength;
  if (dwLength < 0xFFFFFFFF) return dwLength;
  ULONGLONG qwLength;
  ar >> qwLength;
  return qwLength;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CString& str) {
  CArchive::WriteStringLength(ar, (ULONGLONG)str.GetLength(), FALSE);
  ar.Write(str.GetString(), (UINT)str.GetLength());
  return ar;
}

// A null pointer is stored like an empty string, as the single length byte 0, so loading cannot
// tell them apart.
CArchive& CArchive::operator<<(LPCSTR psz) {
  size_t n = psz ? strlen(psz) : 0;
  WriteStringLength(*this, n, FALSE);
  Write(psz ? psz : "", (UINT)n);
  return *this;
}

CArchive& AFXAPI operator>>(CArchive& ar, CString& str) {
  int nCharSize;
  ULONGLONG nLength = CArchive::ReadStringLength(ar, &nCharSize);
  // The bound keeps the doubling for two-byte characters from wrapping around; an oversized length
  // becomes the largest value and fails in the loop.
  ULONGLONG nBytes = nLength > (1ULL << 62) ? ~0ULL : nLength * (ULONGLONG)nCharSize;
  // The bytes are taken in pieces, so a damaged length asks for no more
  // memory than the archive really holds before it runs out (endOfFile).
  std::string bytes;
  char chunk[65536];
  while (bytes.size() < nBytes) {
    UINT want = (UINT)std::min<ULONGLONG>(sizeof(chunk), nBytes - bytes.size());
    // Keeps the total within the int length that SetString takes.
    if (bytes.size() + want > 0x7FFFFFF0) AfxThrowMemoryException();
    ar.EnsureRead(chunk, want);
    bytes.append(chunk, want);
  }
  if (nCharSize == 1) {
    str.SetString(bytes.data(), (int)bytes.size());
  } else {
    std::u16string w(nLength, u'\0');
    // Joins each pair low byte first, whatever the host byte order: 0x2D, 0x4E gives 0x4E2D.
    for (size_t i = 0; i < nLength; ++i) w[i] = (char16_t)((BYTE)bytes[2 * i] | ((BYTE)bytes[2 * i + 1] << 8));
    std::string g = platform::Utf16ToGbk(w);
    str.SetString(g.data(), (int)g.size());
  }
  return ar;
}

// The field order is the stored format, with the day of week before the day, and must match the
// loading operator.
CArchive& AFXAPI operator<<(CArchive& ar, const SYSTEMTIME& st) {
  return ar << st.wYear << st.wMonth << st.wDayOfWeek << st.wDay << st.wHour << st.wMinute << st.wSecond
            << st.wMilliseconds;
}
CArchive& AFXAPI operator>>(CArchive& ar, SYSTEMTIME& st) {
  return ar >> st.wYear >> st.wMonth >> st.wDayOfWeek >> st.wDay >> st.wHour >> st.wMinute >> st.wSecond >>
         st.wMilliseconds;
}
CArchive& AFXAPI operator<<(CArchive& ar, const FILETIME& ft) { return ar << ft.dwLowDateTime << ft.dwHighDateTime; }
CArchive& AFXAPI operator>>(CArchive& ar, FILETIME& ft) { return ar >> ft.dwLowDateTime >> ft.dwHighDateTime; }

CArchive& AFXAPI operator<<(CArchive& ar, CTime t) { return ar << (long long)t.GetTime(); }
CArchive& AFXAPI operator>>(CArchive& ar, CTime& t) {
  long long v;
  ar >> v;
  t = CTime((__time64_t)v);
  return ar;
}
CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan s) { return ar << (long long)s.GetTimeSpan(); }
CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& s) {
  long long v;
  ar >> v;
  s = CTimeSpan((__time64_t)v);
  return ar;
}
// The status goes in front of the value as an int, so an invalid or null state survives the round
// trip.
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTime& d) { return ar << (int)d.m_status << d.m_dt; }
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& d) {
  int status;
  ar >> status >> d.m_dt;
  d.m_status = (COleDateTime::DateTimeStatus)status;
  return ar;
}
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTimeSpan& s) { return ar << (int)s.m_status << s.m_span; }
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& s) {
  int status;
  ar >> status >> s.m_span;
  s.m_status = (COleDateTimeSpan::DateTimeSpanStatus)status;
  return ar;
}

// ---------------------------------------------------------------- objects

DWORD CArchive::MapCountCheck() {
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  return m_nMapCount++;
}

// Gives an object an index without writing or reading any data, so later references to it can
// resolve. Both directions must call it at the same point in the sequence.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (pOb && m_storeMap.find(pOb) == m_storeMap.end()) m_storeMap[pOb] = MapCountCheck();
  } else {
    MapCountCheck();
    m_loadArray.push_back(pOb);
    m_loadKinds.push_back(typeCObject);
    m_loadSchemas.push_back(0);
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (!pClassRef) AfxThrowInvalidArgException();
  CheckStoring();
  if (pClassRef->m_wSchema == 0xFFFF) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    DWORD nClassIndex = it->second;
    // Larger indexes need the long form: 0x7FFF is the escape word, and with the class bit added
    // it would equal wNewClassTag.
    if (nClassIndex < wBigObjectTag) {
      *this << (WORD)(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag;
      *this << (DWORD)(dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  // In a fresh archive the first object's class gets index 1 and the object 2. A second object of
  // that class is written with tag 0x8001 and gets index 3.
  m_storeMap[pClassRef] = MapCountCheck();
}

void CArchive::WriteObject(const CObject* pOb) {
  CheckStoring();
  if (!pOb) {
    *this << wNullTag;
    return;
  }
  // Identity is the address, so stored objects must stay alive while the archive is in use; a new
  // object at a reused address would be written as a reference to the old one.
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag) {
      *this << (WORD)nObIndex;
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  // Indexed before Serialize, so a cycle back to this object writes a reference instead of
  // recursing forever. ReadObject assigns its index at the same point.
  m_storeMap[pOb] = MapCountCheck();
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  CheckLoading();
  if (pClassRefRequested && pClassRefRequested->m_wSchema == 0xFFFF)
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  // Brings short tags into the 32-bit layout by moving the class bit from 15 to 31: 0x8001 becomes
  // 0x80000001, and 0x0002 stays 2.
  if (wTag == wBigObjectTag) *this >> obTag;
  else obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {
    // Not a class: an object reference (or NULL) for the caller.
    if (!pObTag) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (!pClassRef) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // A differing schema is accepted only for a versionable class, whose Serialize can then ask
    // GetObjectSchema which layout was stored.
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
      AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
    MapCountCheck();
    m_loadArray.push_back(pClassRef);
    m_loadKinds.push_back(typeCRuntimeClass);
    m_loadSchemas.push_back(nSchema);
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    // The vector holds untyped pointers, so the kind must be checked before the cast; an object's
    // index used as a class index is rejected.
    if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || m_loadKinds[nClassIndex] != typeCRuntimeClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = static_cast<CRuntimeClass*>(const_cast<void*>(m_loadArray[nClassIndex]));
    nSchema = m_loadSchemas[nClassIndex];
  }
  if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  if (pSchema) *pSchema = nSchema;
  else m_nObjectSchema = nSchema;
  if (pObTag) *pObTag = obTag;
  return pClassRef;
}

// On loading, no object tag is accepted here: ReadClass throws badIndex if the archive holds an
// object reference or NULL instead of a class.
void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring()) WriteClass(pClassRef);
  else ReadClass(pClassRef, &m_nObjectSchema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  CheckLoading();
  UINT nSchema;
  DWORD obTag;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  if (!pClassRef) {
    // Tag 0 passes and yields the NULL entry. A reference returns the same pointer as the first
    // read, so callers must not delete it once per reference.
    if (obTag >= m_loadArray.size() || m_loadKinds[obTag] == typeCRuntimeClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = static_cast<CObject*>(const_cast<void*>(m_loadArray[obTag]));
    if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  CObject* pOb = pClassRef->CreateObject();
  if (!pOb) AfxThrowMemoryException();
  // Entered before it loads, so that it can refer to itself.
  MapCountCheck();
  m_loadArray.push_back(pOb);
  m_loadKinds.push_back(typeCObject);
  m_loadSchemas.push_back(0);
  // Taken before Serialize, because nested objects append further entries.
  const size_t slot = m_loadArray.size() - 1;
  // Nested reads replace the current schema; saving and restoring it lets the enclosing object
  // still fetch its own after loading a member.
  UINT nOldSchema = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // The half-loaded object is given up; nothing outside the archive has
    // seen it. Its own slot is cleared (objects it loaded come after it), so
    // a later reference finds nothing instead of the freed object.
    m_loadArray[slot] = nullptr;
    m_nObjectSchema = nOldSchema;
    delete pOb;
    throw;
  }
  m_nObjectSchema = nOldSchema;
  return pOb;
}
