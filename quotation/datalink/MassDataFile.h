#pragma once
// Big-order files of the local store: per market "OTHER\901.MSS" below the
// market folder, a 20-byte head (magic 20031005, the market's trading date
// when the file was started, version 2003, 0) and the 24-byte big-order
// records of the latest saved run for that market. A file of an earlier
// trading date is started again on its next open. The same path rule names
// the per-market ".GEN" file of answer type 0x0205. File faults write one
// run-log line and make the operation return 0. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <vector>

namespace store {

constexpr int32_t MassFileMagic = 20031005;
constexpr int32_t MassFileVersion = 2003;
constexpr int MassHeadSize = 20;
constexpr int MassRecordSize = 24;

#pragma pack(push, 1)
struct MassDataHead {
  int32_t magic;
  int64_t date;
  int32_t version;
  int32_t zero;
};
#pragma pack(pop)
static_assert(sizeof(MassDataHead) == 20, "the big-order file head is 20 bytes");

class CMassDataFile {
 public:
  // The per-market path of an answer type (0x0205, 0x0901, else the
  // folder); empty when the market has no name.
  static CString MassDataPath(short codeType, uint16_t answerType);
  static BOOL OpenMarketFile(CFile& file, short codeType, int restart);
  static BOOL ReadMarketRecords(std::vector<uint8_t>& buffer, short codeType);
  static BOOL SaveRecords(const void* records, int count);
};

}  // namespace store
