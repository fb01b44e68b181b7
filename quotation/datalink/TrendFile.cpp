/*
 * Keeps a market's index file and its in-memory map of positions in step, and reads and writes
 * instrument data through them. The constructor or Attach binds the map and opens the file, then
 * LoadIndex reads or rewrites the index and fills the map. After that, each data or entry call
 * looks up the instrument's position and lets it work on the shared file handle. Until the map is
 * filled those lookups find nothing and the calls fail. The file object owns the handle but not
 * the positions, which stay in the market's map after Close.
 */
#include "quotation/datalink/TrendFile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "quotation/datalink/QuotePackets.h"

namespace store {

namespace {

constexpr UINT OpenExisting = CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone;
// Creating empties a file that exists, so this mode is used just where there is no file or where
// the index is being rebuilt.
constexpr UINT OpenCreating = OpenExisting | CFile::modeCreate;
// The hash table of a new map is sized to the count plus a fifth.
constexpr double MapSizeFactor = 1.2;

void EncodeHead(const TrendFileHead& head, uint8_t* out) {
  quotepackets::WriteI32(out, head.magic);
  quotepackets::WriteI32(out + 4, head.date);
  quotepackets::WriteI32(out + 8, head.mark);
  quotepackets::WriteI32(out + 12, head.count);
}

std::vector<uint8_t>& EntriesBuffer() {
  static std::vector<uint8_t> buffer;
  return buffer;
}

}  // namespace

CString PositionKey(const CodeInfo& code) {
  CString key;
  // The 16-bit cast keeps the type at four digits; a negative value widened to 32 bits would print
  // eight. Type 0x1101 with code 600000 gives "1101600000".
  key.Format("%04X", static_cast<unsigned>(static_cast<uint16_t>(code.type)));
  // The bounded length also handles a code that fills its array and has no NUL.
  key += CString(code.code, static_cast<int>(strnlen(code.code, sizeof code.code)));
  return key;
}

// The map holds plain void pointers, so the cast back is needed for the right destructor to run.
void ReleasePositionObject(void* object) { delete static_cast<NewStockPosition*>(object); }

}  // namespace store

using namespace store;

CQVBaseFile::CQVBaseFile(CQVBourseInfo* bourse, int truncate) {
  if (!bourse) return;
  positions_ = &bourse->positionMap;
  Open(GetMinuteFilePath(bourse, "fen"), truncate);
}

CQVBaseFile::~CQVBaseFile() { Close(); }

BOOL CQVBaseFile::Attach(CQVBourseInfo* bourse, int truncate) {
  if (!bourse) return FALSE;
  positions_ = &bourse->positionMap;
  // The test looks at the market's own file, which need not be this object. When that one is open
  // and loaded, nothing is opened here.
  if (bourse->trendFile && bourse->trendFile->HasOpenFile() && bourse->trendFile->IsLoaded()) return TRUE;
  return Open(GetMinuteFilePath(bourse, "fen"), truncate);
}

BOOL CQVBaseFile::Open(const char* path, int truncate) {
  // A file already held is kept: the path and the truncate flag are then ignored. Close must be
  // called before another file can be opened.
  if (!file_ && path) {
    path_ = path;
    file_ = std::make_unique<CFile>();
    BOOL opened = FALSE;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
      opened = file_->Open(path, OpenExisting);
      if (opened && truncate) {
        try {
          file_->SetLength(0);
        } catch (CFileException* e) {
          e->Delete();
        }
      }
    } else {
      opened = file_->Open(path, OpenCreating);
    }
    // Dropping the object after a failed open lets the next call try again.
    if (!opened) file_.reset();
  }
  if (!file_) return FALSE;
  // The result tells whether positions are loaded, not just whether the file opened. A fresh file
  // with an empty map is open but gives FALSE, so HasOpenFile is the test for the handle.
  return positions_ && positions_->GetCount() > 0;
}

void CQVBaseFile::Close() {
  if (!file_) return;
  // Abort closes the handle without throwing, which matters because the destructor comes through
  // here.
  if (file_->m_hFile != CFile::hFileNull) file_->Abort();
  file_.reset();
}

int CQVBaseFile::CompareHead(const TrendFileHead* first, const TrendFileHead* second) const {
  // A missing head counts as different, so it can not pass for a match.
  if (!first || !second) return 1;
  uint8_t a[TrendFileHeadSize], b[TrendFileHeadSize];
  EncodeHead(*first, a);
  EncodeHead(*second, b);
  for (int i = 0; i < TrendFileHeadSize; ++i)
    if (a[i] != b[i]) return b[i] > a[i] ? 1 : -1;
  return 0;
}

BOOL CQVBaseFile::WriteHead(const TrendFileHead& head) {
  if (!HasOpenFile()) return FALSE;
  try {
    uint8_t bytes[TrendFileHeadSize];
    EncodeHead(head, bytes);
    file_->Seek(0, CFile::begin);
    file_->Write(bytes, sizeof bytes);
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

// On success the file stands right behind the head, and ReadAllEntries reads the entries on from
// there. A short read leaves the caller's head unchanged.
BOOL CQVBaseFile::ReadHead(TrendFileHead& head) {
  if (!HasOpenFile()) return FALSE;
  try {
    uint8_t bytes[TrendFileHeadSize];
    file_->Seek(0, CFile::begin);
    if (file_->Read(bytes, sizeof bytes) != sizeof bytes) return FALSE;
    head.magic = quotepackets::ReadI32(bytes);
    head.date = quotepackets::ReadI32(bytes + 4);
    head.mark = quotepackets::ReadI32(bytes + 8);
    head.count = quotepackets::ReadI32(bytes + 12);
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

NewStockPosition* CQVBaseFile::FindPosition(const CodeInfo* code) const {
  if (!positions_ || !code) return nullptr;
  void* object = nullptr;
  if (!positions_->Lookup(PositionKey(*code), object)) return nullptr;
  return static_cast<NewStockPosition*>(object);
}

// Walks the whole map for the nearest block that starts later. With blocks at 5000, 9000 and 7000,
// the one at 5000 has room for 2000 bytes; the one at 9000 has none after it and is unlimited.
int64_t CQVBaseFile::BlockCapacity(const NewStockPosition& position) {
  int64_t next = -1;
  CString key;
  void* object = nullptr;
  for (POSITION at = positions_->GetStartPosition(); at;) {
    positions_->GetNextAssoc(at, key, object);
    auto* other = static_cast<NewStockPosition*>(object);
    if (other->dataOffset > position.dataOffset && (next < 0 || other->dataOffset < next)) next = other->dataOffset;
  }
  return next < 0 ? UnlimitedCapacity : next - position.dataOffset;
}

BOOL CQVBaseFile::WriteData(const CodeInfo* code, const void* data, int length, int reserve) {
  if (!HasOpenFile() || !data || length <= 0) return FALSE;
  NewStockPosition* position = FindPosition(code);
  if (!position) return FALSE;
  // An offset of 0 means the block has no place yet, so no neighbour limits it.
  int64_t capacity = position->dataOffset ? BlockCapacity(*position) : UnlimitedCapacity;
  return position->WriteData(file_.get(), data, length, reserve, capacity);
}

bool CQVBaseFile::ReadData(const CodeInfo* code, std::vector<uint8_t>& buffer, void* entryOut, int entryLength) {
  if (!HasOpenFile()) return false;
  NewStockPosition* position = FindPosition(code);
  return position && position->ReadData(file_.get(), buffer, entryOut, entryLength);
}

BOOL CQVBaseFile::WriteEntryPart(const CodeInfo* code, const void* data, int offset, int length) {
  if (!HasOpenFile() || length < 0 || !data) return FALSE;
  NewStockPosition* position = FindPosition(code);
  return position && position->WriteEntryPart(file_.get(), data, offset, length);
}

BOOL CQVBaseFile::ReadEntry(const CodeInfo* code, void* out, int length) {
  if (!HasOpenFile() || length <= 0) return FALSE;
  NewStockPosition* position = FindPosition(code);
  return position && position->ReadEntry(file_.get(), out, length);
}

const uint8_t* CQVBaseFile::ReadAllEntries(int& count) {
  count = 0;
  if (!HasOpenFile()) return nullptr;
  try {
    ULONGLONG length = file_->GetLength();
    if (length <= static_cast<ULONGLONG>(TrendFileHeadSize)) return nullptr;
    TrendFileHead head{};
    if (!ReadHead(head) || head.magic != TrendFileMagic) return nullptr;
    // the index can hold no more entries than the file has bytes for
    if (head.count < 0 || head.count > MaximumIndexEntries ||
        static_cast<ULONGLONG>(TrendFileHeadSize) + static_cast<ULONGLONG>(head.count) * IndexEntrySize > length)
      return nullptr;
    auto& buffer = EntriesBuffer();
    buffer.assign(static_cast<size_t>(head.count) * IndexEntrySize, 0);
    if (!buffer.empty() && file_->Read(buffer.data(), static_cast<UINT>(buffer.size())) != buffer.size())
      return nullptr;
    // The count is set after the whole read has succeeded, so each failure leaves it at 0 along
    // with the null result.
    count = head.count;
    return buffer.data();
  } catch (CFileException* e) {
    e->Delete();
    return nullptr;
  }
}

// Returns 1 when the index is loaded, 0 when there is nothing to load or the file can not be made
// again, and -1 on a fault while reading or writing it.
int CQVBaseFile::LoadIndex(TrendFileHead* head, const std::vector<StockUserInfo*>& instruments, int rebuild) {
  if (!HasOpenFile() || !head || !positions_) return 0;
  // The stored count never exceeds the cap, so the caller's head is capped
  // before the comparison: a large market keeps its index.
  head->count = static_cast<int32_t>(std::min<size_t>(instruments.size(), MaximumIndexEntries));
  bool existing = false;
  try {
    if (file_->GetLength() > static_cast<ULONGLONG>(TrendFileHeadSize)) {
      TrendFileHead stored{};
      if (ReadHead(stored) && !rebuild && CompareHead(&stored, head) == 0) {
        head->count = stored.count;
        existing = true;
      }
    }
    if (!existing) {
      // The old data blocks go together with the old index, since the offsets that led to them are
      // replaced. The handle must be closed before the same object can open the path again.
      file_->Abort();
      if (!file_->Open(path_, OpenCreating)) {
        file_.reset();
        return 0;
      }
    }
    const int count = head->count;
    if (count <= 0) return 0;
    // the market record deletes the positions made here when it is cleared
    SetPositionObjectRelease(ReleasePositionObject);
    // MFC allows the table to be sized just while the map is empty. 1000 instruments get about
    // 1200 slots.
    if (positions_->GetCount() == 0)
      positions_->InitHashTable(static_cast<UINT>(count + count * (MapSizeFactor - 1.0)));
    if (existing) {
      file_->Seek(TrendFileHeadSize, CFile::begin);
    } else {
      uint8_t bytes[TrendFileHeadSize];
      EncodeHead(*head, bytes);
      file_->Seek(0, CFile::begin);
      file_->Write(bytes, sizeof bytes);
    }
    // Entries are read or written one after the other without seeking, so the code and its
    // position record must keep this order.
    for (int i = 0; i < count; ++i) {
      CodeInfo code{};
      if (existing) {
        if (file_->Read(&code, sizeof code) != sizeof code) return -1;
      } else {
        // A null instrument still gets an entry, with a zeroed code, so the file holds as many
        // entries as the head says.
        if (instruments[static_cast<size_t>(i)]) code = instruments[static_cast<size_t>(i)]->codeInfo;
        file_->Write(&code, sizeof code);
      }
      NewStockPositionEx record;
      if (existing) {
        if (!record.Read(file_.get())) return -1;
      } else if (!record.Write(file_.get(), 0)) {
        return -1;
      }
      CString key = PositionKey(code);
      void* object = nullptr;
      // A position already in the map is updated and not replaced, so pointers to it stay valid
      // when the index is loaded again.
      if (!positions_->Lookup(key, object)) {
        object = new NewStockPosition;
        positions_->SetAt(key, object);
      }
      auto* position = static_cast<NewStockPosition*>(object);
      position->entryOffset = record.entryOffset;
      position->dataOffset = record.dataOffset;
      position->dataLength = record.dataLength;
    }
    return 1;
  } catch (CFileException* e) {
    e->Delete();
    return -1;
  }
}
