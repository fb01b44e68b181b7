/*
 * Turns a position record into bytes and back and moves the block it points to in and out of an
 * open store file. An offset of 0 stands for "not placed yet" in both the entry and the data
 * block, so the first write appends and later ones go back to the same place. WriteData finishes
 * by rewriting the record, which must already have an entry offset by then. Derived records plug
 * in through RecordSize, Encode and Decode, which have to agree on the same byte count.
 */
#include "quotation/datalink/StockPosition.h"

#include <algorithm>
#include <cstring>

#include "quotation/datalink/QuotePackets.h"

namespace store {

using quotepackets::ReadI32;
using quotepackets::WriteI32;

// The first word is written as zero and Decode skips it, so nothing stored there survives a
// rewrite.
void NewStockPositionBase::Encode(uint8_t* out) const {
  WriteI32(out, 0);
  WriteI32(out + 4, entryOffset);
  WriteI32(out + 8, dataOffset);
  WriteI32(out + 12, dataLength);
}

void NewStockPositionBase::Decode(const uint8_t* in) {
  entryOffset = ReadI32(in + 4);
  dataOffset = ReadI32(in + 8);
  dataLength = ReadI32(in + 12);
}

BOOL NewStockPositionBase::Write(CFile* file, int placedOnly) {
  if (!file) return FALSE;
  try {
    if (entryOffset == 0) {
      if (placedOnly) return FALSE;
      entryOffset = static_cast<int32_t>(file->SeekToEnd());
    } else {
      file->Seek(entryOffset, CFile::begin);
    }
    // The buffer follows the virtual RecordSize, so the same code writes 16 bytes for the base
    // record and 310 for the extended one.
    std::vector<uint8_t> bytes(static_cast<size_t>(RecordSize()), 0);
    Encode(bytes.data());
    file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL NewStockPositionBase::Read(CFile* file) {
  if (!file) return FALSE;
  try {
    std::vector<uint8_t> bytes(static_cast<size_t>(RecordSize()), 0);
    // A short read returns before Decode, so the members keep their old values. After a full read
    // the entry offset is the stored one.
    if (file->Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) return FALSE;
    Decode(bytes.data());
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL NewStockPositionBase::WriteData(CFile* file, const void* data, int length, int reserve, int64_t capacity) {
  if (!file || !data || length < 1) return FALSE;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  try {
    if (dataOffset != 0) {
      // UnlimitedCapacity is -1, so it has to be tested apart from the comparison, which it would
      // always fail.
      const bool fits = capacity == UnlimitedCapacity || length <= capacity;
      if (fits) {
        // A longer write skips its own first 432 bytes: 1000 bytes for a block at 5000 put 568
        // bytes at 5432. Up to 432 bytes only the tick area is written and dataLength stays as it
        // was.
        if (length > TickAreaSize) {
          dataLength = length;
          file->Seek(static_cast<LONGLONG>(dataOffset) + TickAreaSize, CFile::begin);
          file->Write(bytes + TickAreaSize, static_cast<UINT>(length - TickAreaSize));
        } else {
          file->Seek(dataOffset, CFile::begin);
          file->Write(bytes, static_cast<UINT>(length));
        }
      } else {
        // The block outgrew its room: the whole block moves to the end of
        // the file with the old bytes the write keeps, so the next
        // instrument's block stays intact.
        const int64_t room = std::max<int64_t>({static_cast<int64_t>(length), reserve, capacity});
        std::vector<uint8_t> block(static_cast<size_t>(room), 0);
        file->Seek(dataOffset, CFile::begin);
        file->Read(block.data(), static_cast<UINT>(capacity));
        if (length > TickAreaSize) {
          memcpy(block.data() + TickAreaSize, bytes + TickAreaSize, static_cast<size_t>(length - TickAreaSize));
          dataLength = length;
        } else {
          memcpy(block.data(), bytes, static_cast<size_t>(length));
        }
        // The offset changes only after the old block was read from its former place. With
        // capacity 1000, reserve 800 and length 1200 the new block has 1200 bytes, 0 to 431 old
        // and the rest new.
        dataOffset = static_cast<int32_t>(file->SeekToEnd());
        file->Write(block.data(), static_cast<UINT>(block.size()));
      }
    } else {
      if (reserve <= 0) return FALSE;
      dataOffset = static_cast<int32_t>(file->SeekToEnd());
      dataLength = length;
      // Only `length` bytes are taken from the caller; the rest of the
      // reserved room is written as zeros, so the buffer is never read past.
      std::vector<uint8_t> block(static_cast<size_t>(reserve), 0);
      memcpy(block.data(), bytes, static_cast<size_t>(std::min(length, reserve)));
      file->Write(block.data(), static_cast<UINT>(reserve));
    }
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  // The head goes out last, once the block's bytes are written. Passing 1 means an unplaced record
  // is not appended here.
  return Write(file, 1);
}

bool NewStockPositionBase::ReadData(CFile* file, std::vector<uint8_t>& buffer, void* entryOut, int entryLength) {
  if (!file || dataLength < 0 || dataOffset < 0) return false;
  try {
    // a stored length that runs past the file is not believed
    if (static_cast<ULONGLONG>(dataOffset) + static_cast<ULONGLONG>(dataLength) > file->GetLength()) return false;
    file->Seek(dataOffset, CFile::begin);
    buffer.assign(static_cast<size_t>(dataLength), 0);
    UINT got = buffer.empty() ? 0 : file->Read(buffer.data(), static_cast<UINT>(buffer.size()));
    if (got != buffer.size()) return false;
    // The result speaks for the block alone; a failed entry read does not alter it.
    if (entryOut && entryLength > 0) ReadEntry(file, entryOut, entryLength);
    return true;
  } catch (CFileException* e) {
    e->Delete();
    return false;
  }
}

BOOL NewStockPositionBase::WriteEntryPart(CFile* file, const void* data, int offset, int length) {
  if (!file || !data || offset < 0 || length < 1) return FALSE;
  try {
    // The offset counts from behind the 16-byte head, so 0 is file position entryOffset + 16.
    // ReadEntry starts at the head itself.
    file->Seek(static_cast<LONGLONG>(entryOffset) + PositionHeadSize + offset, CFile::begin);
    file->Write(data, static_cast<UINT>(length));
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL NewStockPositionBase::ReadEntry(CFile* file, void* out, int length) {
  if (!file || !out || length < 1) return FALSE;
  try {
    file->Seek(entryOffset, CFile::begin);
    return file->Read(out, static_cast<UINT>(length)) == static_cast<UINT>(length);
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

NewStockPositionEx::NewStockPositionEx() { memset(snapshot, 0, sizeof snapshot); }

void NewStockPositionEx::Encode(uint8_t* out) const {
  NewStockPositionBase::Encode(out);
  memcpy(out + PositionHeadSize, snapshot, SnapshotSize);
  // The parts add up to PositionExSize: 16 + 288 + 4 + 2 = 310.
  WriteI32(out + PositionHeadSize + SnapshotSize, snapshotValue);
  quotepackets::WriteU16(out + PositionHeadSize + SnapshotSize + 4, static_cast<uint16_t>(snapshotShort));
}

void NewStockPositionEx::Decode(const uint8_t* in) {
  NewStockPositionBase::Decode(in);
  memcpy(snapshot, in + PositionHeadSize, SnapshotSize);
  snapshotValue = ReadI32(in + PositionHeadSize + SnapshotSize);
  snapshotShort = static_cast<int16_t>(quotepackets::ReadU16(in + PositionHeadSize + SnapshotSize + 4));
}

}  // namespace store
