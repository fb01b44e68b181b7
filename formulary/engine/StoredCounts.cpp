#include "formulary/engine/StoredCounts.h"

ULONGLONG RemainingBytes(CArchive& ar) {
  // Flushing a loading archive moves its file back to the reading position.
  ar.Flush();
  CFile* file = ar.GetFile();
  if (!file) return 0;
  ULONGLONG length = file->GetLength();
  ULONGLONG position = file->GetPosition();
  return position < length ? length - position : 0;
}

int ReadStoredCount(CArchive& ar, int minimumItemSize) {
  int count = 0;
  ar >> count;
  if (count < 0 || (ULONGLONG)count * (ULONGLONG)minimumItemSize > RemainingBytes(ar))
    AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFile() ? ar.GetFile()->GetFilePath() : CString());
  return count;
}
