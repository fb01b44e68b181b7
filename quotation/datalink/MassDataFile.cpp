/*
 * Keeps one file of fixed-size big-order records per market. Reading and saving both go through
 * OpenMarketFile, which checks the file's head against the market's current trading date and
 * starts the file again when they disagree. Reading returns the bytes behind the head; saving cuts
 * its input into runs of one code type and replaces that market's file with each run. The two
 * calls share no state in memory, since each opens and closes the file itself.
 */
#include "quotation/datalink/MassDataFile.h"

#include <cstring>

#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace store {

namespace {
constexpr const char* MassSourceName = ".\\MassDataFile";
constexpr int RecordCodeTypeOffset = 4;

void Fault(int line, CException* e) { WriteStoreException(MassSourceName, line, e); }
}  // namespace

CString CMassDataFile::MassDataPath(short codeType, uint16_t answerType) {
  CString path;
  path.Format("%s%s\\", (const char*)GetDataRoot(), (const char*)GetMarketFolderName(codeType));
  if (path.IsEmpty()) return path;
  // Strips trailing separators so that the appended "\OTHER\" does not give a doubled one.
  path.TrimRight(" \\/");
  path += "\\OTHER\\";
  CreateDirectoryPath(path, 1);
  CString name;
  if (answerType == StoreType::Information) {
    // The cast through uint16_t keeps a negative code type to four digits: 0x8100 gives
    // "8100.GEN", where sign extension would give "FFFF8100.GEN".
    name.Format("%X.GEN", static_cast<unsigned>(static_cast<uint16_t>(codeType)));
  } else if (answerType == StoreType::BigOrders) {
    name.Format("%X.MSS", static_cast<unsigned>(answerType));
  }
  return path + name;
}

// Leaves the file positioned just behind the 20-byte head. Exceptions from reading or writing the
// head are not caught here, so a caller needs its own handler.
BOOL CMassDataFile::OpenMarketFile(CFile& file, short codeType, int restart) {
  CQVBourseInfo* bourse = GetBourseInfoOfType(codeType);
  if (!bourse) return FALSE;
  CString path = MassDataPath(codeType, StoreType::BigOrders);
  if (!file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::typeBinary |
                           CFile::shareDenyNone))
    return FALSE;
  uint8_t bytes[MassHeadSize] = {};
  UINT got = file.Read(bytes, sizeof bytes);
  // The low half passes through uint32_t because sign extension of a set top bit would overwrite
  // the high half in the OR.
  const int64_t storedDate = static_cast<int64_t>(static_cast<uint32_t>(quotepackets::ReadI32(bytes + 4))) |
                             (static_cast<int64_t>(quotepackets::ReadI32(bytes + 8)) << 32);
  // A short read counts as not current, so a newly created empty file gets its head by the same
  // path as an outdated one.
  const bool current = got == sizeof bytes && quotepackets::ReadI32(bytes) == MassFileMagic &&
                       quotepackets::ReadI32(bytes + 12) == MassFileVersion &&
                       storedDate == static_cast<int64_t>(bourse->date);
  if (restart || !current) {
    file.SetLength(0);
    const int64_t date = bourse->date;  // sign-extended
    quotepackets::WriteI32(bytes, MassFileMagic);
    quotepackets::WriteI32(bytes + 4, static_cast<int32_t>(date & 0xFFFFFFFF));
    quotepackets::WriteI32(bytes + 8, static_cast<int32_t>(date >> 32));
    quotepackets::WriteI32(bytes + 12, MassFileVersion);
    quotepackets::WriteI32(bytes + 16, 0);
    file.Seek(0, CFile::begin);
    file.Write(bytes, sizeof bytes);
  }
  return TRUE;
}

BOOL CMassDataFile::ReadMarketRecords(std::vector<uint8_t>& buffer, short codeType) {
  buffer.clear();
  CFile file;
  try {
    if (!OpenMarketFile(file, codeType, 0)) return FALSE;
    ULONGLONG length = file.GetLength();
    if (length > static_cast<ULONGLONG>(MassHeadSize)) {
      buffer.resize(static_cast<size_t>(length - MassHeadSize));
      file.Seek(MassHeadSize, CFile::begin);
      // The second resize cuts the buffer to what was really read. A file holding just its head
      // leaves it empty, and the result is FALSE.
      buffer.resize(file.Read(buffer.data(), static_cast<UINT>(buffer.size())));
    }
    file.Close();
    return !buffer.empty();
  } catch (CException* e) {
    Fault(__LINE__, e);
    buffer.clear();
    return FALSE;
  }
}

BOOL CMassDataFile::SaveRecords(const void* records, int count) {
  if (!records || count < 1) return FALSE;
  const uint8_t* p = static_cast<const uint8_t*>(records);
  try {
    int start = 0;
    while (start < count) {
      const short type = static_cast<short>(quotepackets::ReadU16(p + start * MassRecordSize + RecordCodeTypeOffset));
      int end = start + 1;
      while (end < count &&
             static_cast<short>(quotepackets::ReadU16(p + end * MassRecordSize + RecordCodeTypeOffset)) == type)
        ++end;
      CFile file;
      // Restart 1 empties the market's file first, so records of one market must be adjacent: for
      // markets A A B A, A's file ends up with the last record alone.
      if (OpenMarketFile(file, type, 1)) {
        file.SeekToEnd();
        file.Write(p + start * MassRecordSize, static_cast<UINT>((end - start) * MassRecordSize));
        file.Close();
      }
      start = end;
    }
    return TRUE;
  } catch (CException* e) {
    Fault(__LINE__, e);
    return FALSE;
  }
}

}  // namespace store
