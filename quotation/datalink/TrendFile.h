#pragma once
// The per-market index file of the local store, "FenshiDat\<market
// type>.fen": a 16-byte head (magic, the market's trading date, 4000, the
// entry count), one 318-byte entry per instrument (its CodeInfo and its
// 310-byte position record) and the instruments' data blocks. The index is
// reused while the trading date and the instrument count stay the same and
// rebuilt (the file emptied) otherwise. Positions live in the market's
// position map, keyed by the whole instrument code (code type and code), so
// instruments of one market that share six code characters keep blocks of
// their own. A market of more than 10,000 instruments stores the first
// 10,000 and keeps that index from one load to the next. File faults make
// an operation return failure; nothing is logged here. Main thread only.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <memory>
#include <set>
#include <vector>

#include "quotation/datalink/StockPosition.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace store {

constexpr int32_t TrendFileMagic = 12344321;
constexpr int32_t TrendFileMark = 4000;
constexpr int MaximumIndexEntries = 10000;
constexpr int IndexEntrySize = 318;
constexpr int TrendFileHeadSize = 16;
constexpr int TrendUnit = 468;

#pragma pack(push, 1)
struct TrendFileHead {
  int32_t magic;
  int32_t date;
  int32_t mark;
  int32_t count;
};
#pragma pack(pop)
static_assert(sizeof(TrendFileHead) == 16, "the trend file head is 16 bytes");

// The map key of an instrument: the code type in four hex digits and the
// code up to its first NUL.
CString PositionKey(const CodeInfo& code);

// Deletes the position objects of a market (the release hook the store
// gives the instrument index).
void ReleasePositionObject(void* object);

}  // namespace store

// The market's file classes; the market record holds its CQVTrendFile.
class CQVBaseFile : public CObject {
 public:
  using NewStockPosition = store::NewStockPosition;
  using TrendFileHead = store::TrendFileHead;

  CQVBaseFile() = default;
  CQVBaseFile(CQVBourseInfo* bourse, int truncate);
  ~CQVBaseFile() override;
  CQVBaseFile(const CQVBaseFile&) = delete;
  CQVBaseFile& operator=(const CQVBaseFile&) = delete;

  BOOL Attach(CQVBourseInfo* bourse, int truncate);
  BOOL Open(const char* path, int truncate);
  virtual void Close();
  virtual void Hook() {}
  virtual int LoadIndex(TrendFileHead* head, const std::vector<StockUserInfo*>& instruments, int rebuild);
  virtual int CompareHead(const TrendFileHead* first, const TrendFileHead* second) const;
  virtual BOOL WriteHead(const TrendFileHead& head);
  virtual BOOL ReadHead(TrendFileHead& head);
  virtual BOOL WriteData(const CodeInfo* code, const void* data, int length, int reserve);
  virtual bool ReadData(const CodeInfo* code, std::vector<uint8_t>& buffer, void* entryOut, int entryLength);
  virtual BOOL WriteEntryPart(const CodeInfo* code, const void* data, int offset, int length);
  virtual BOOL ReadEntry(const CodeInfo* code, void* out, int length);
  // The whole stored index (count x 318 bytes) in a process-wide buffer
  // valid until the next call; null when the file holds no index.
  virtual const uint8_t* ReadAllEntries(int& count);
  virtual CMapStringToPtr* GetPositionMap() const { return positions_; }
  virtual BOOL IsLoaded() const = 0;
  virtual int GetTrendUnit() const = 0;

  NewStockPosition* FindPosition(const CodeInfo* code) const;
  bool HasOpenFile() const { return file_ && file_->m_hFile != CFile::hFileNull; }
  CString GetPath() const { return path_; }

 protected:
  // The room of a placed block before the next block begins.
  int64_t BlockCapacity(const NewStockPosition& position);

  std::unique_ptr<CFile> file_;
  CMapStringToPtr* positions_ = nullptr;
  CString path_;
};

class CQVTrendFile : public CQVBaseFile {
 public:
  using CQVBaseFile::CQVBaseFile;
  BOOL IsLoaded() const override { return positions_ && positions_->GetCount() > 0; }
  int GetTrendUnit() const override { return store::TrendUnit; }
};
