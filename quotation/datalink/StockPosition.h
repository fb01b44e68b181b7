#pragma once
// Stock position records of the local store: where one instrument's entry
// and data block lie inside a per-market store file. The 16-byte head
// (reserved word, entry offset, data offset, data length) and the 310-byte
// extended record (the head, a 288-byte snapshot area, a 32-bit and a
// 16-bit value) are written and read in their raw little-endian form. A
// data block keeps its place while it fits the space reserved for it; a
// block that grows beyond that space moves to the end of the file instead
// of running into the next instrument's block. File faults make an
// operation return 0 and change nothing that was not written yet.
#include <afx.h>
#include <stdint.h>

#include <vector>

namespace store {

constexpr int PositionHeadSize = 16;
constexpr int PositionExSize = 310;
constexpr int SnapshotSize = 288;
// Trend blocks open with a tick area that a longer write leaves alone.
constexpr int TickAreaSize = 432;
// The capacity of a block that nothing follows: it may grow freely.
constexpr int64_t UnlimitedCapacity = -1;

class NewStockPositionBase {
 public:
  virtual ~NewStockPositionBase() = default;
  // Writes the record at its entry offset; an unplaced record is appended
  // (and placed) unless `placedOnly` is set, when the call fails.
  virtual BOOL Write(CFile* file, int placedOnly);
  // Reads the record at the file's current position.
  virtual BOOL Read(CFile* file);

  void Init() { entryOffset = dataOffset = dataLength = 0; }
  // Writes the instrument's data block (see the store's file rules);
  // `capacity` is the room of a placed block before the next block
  // (UnlimitedCapacity when none follows). Rewrites the head.
  BOOL WriteData(CFile* file, const void* data, int length, int reserve, int64_t capacity = UnlimitedCapacity);
  // Reads the block into `buffer` and `entryLength` bytes of the entry into
  // `entryOut` (when given); false when the block could not be read whole.
  bool ReadData(CFile* file, std::vector<uint8_t>& buffer, void* entryOut, int entryLength);
  BOOL WriteEntryPart(CFile* file, const void* data, int offset, int length);
  BOOL ReadEntry(CFile* file, void* out, int length);

  int32_t entryOffset = 0;
  int32_t dataOffset = 0;
  int32_t dataLength = 0;

 protected:
  virtual int RecordSize() const { return PositionHeadSize; }
  virtual void Encode(uint8_t* out) const;
  virtual void Decode(const uint8_t* in);
};

// The in-memory position of the index file's map.
class NewStockPosition : public NewStockPositionBase {};

class NewStockPositionEx : public NewStockPositionBase {
 public:
  NewStockPositionEx();
  uint8_t snapshot[SnapshotSize];
  int32_t snapshotValue = 0;
  int16_t snapshotShort = 0;

 protected:
  int RecordSize() const override { return PositionExSize; }
  void Encode(uint8_t* out) const override;
  void Decode(const uint8_t* in) override;
};

}  // namespace store
