#pragma once
// The index strip of the status bar: one group of three index instruments
// per market (16-bit market word), the market whose group the strip shows,
// and the file "UserDefineIndex.dat" (UserDefineIndex folder) that keeps
// them: a 16-byte header {0, 1, 0, 0}, then the current market, the number
// of groups, and per group its market word and its three instruments
// (StockUserInfo::Serialize each), through an archive (`SafeArchiveFile`:
// a store that fails leaves the file as it was, a file that does not read
// whole is deleted). A group not stored shows the major indexes 18, 27 and
// 16. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace indexstrip {
// The header before the object: 0, the format version 1, two zero words.
struct ArchiveFileHeader {
  uint32_t words[4] = {0, 1, 0, 0};
  void Serialize(CArchive& archive);
};
constexpr int StoreMode = 0, LoadMode = 1;
// Stores (mode 0) the object into the path: written first to a temporary
// file and only when that worked copied over the target; loads (mode 1):
// a file that does not read whole is deleted. 1 on success, else 0.
int SafeArchiveFile(const std::function<void(CArchive&)>& serialize, const char* path, int mode);
}  // namespace indexstrip

class IndexStripGroup {
 public:
  static constexpr int Count = 3;
  // Appends the group's instruments (those with a code type); a group whose
  // first instrument has none is first filled with the major indexes of
  // ids 18, 27 and 16 that the stock manager lists. A group so built from
  // the defaults goes on taking each of them as it is listed: one not
  // listed yet leaves its slot empty, filled by a later call (a Shenzhen
  // index listed after the Shanghai one joins). The array's size.
  int GetStocks(std::vector<StockUserInfo*>* out);
  // 0, 5 or 10 for the first, second or third instrument's code; -1
  // otherwise or without a code.
  int PositionOf(const CodeInfo* code) const;
  void Serialize(CArchive& archive);
  StockUserInfo stocks[Count];
  // Set while the group is built from the default indexes; whoever writes
  // its instruments by choice (the strip settings) clears it, so that the
  // slots left empty stay so.
  bool fromDefaults = false;
};

class IndexStripSet {
 public:
  IndexStripSet() = default;
  IndexStripSet(const IndexStripSet&) = delete;
  IndexStripSet& operator=(const IndexStripSet&) = delete;

  // The group of a market (-1: the current one), made empty when missing.
  IndexStripGroup* GetGroup(int market);
  int PositionOfCode(const CodeInfo* code);
  // The instruments of the markets 0x1000, 0x4000, 0x8000, 0x2000, 0x5000
  // and 0x6000 in that order; the array's size.
  int CollectAll(std::vector<StockUserInfo*>* out);
  // The current market; saved at once.
  void SetCurrentMarket(uint16_t market);
  uint16_t CurrentMarket() const { return m_currentMarket; }
  // Frees the groups and reads the file; false when it cannot be read (the
  // groups are then empty: the defaults show; a damaged file is deleted).
  // A file of earlier builds, without the header (its first word the
  // current market, never 0, where a header's is 0), that reads to its
  // last byte with at least one group is taken and written back with the
  // header.
  bool Load();
  bool Save() const;
  void Serialize(CArchive& archive);
  // Test seam: the file read and written (empty: the program's).
  void SetFile(const CString& path) { m_file = path; }
  CString FilePath() const;

  // While set, a grid's data request is followed by a real-time request
  // for every strip instrument; 1 after construction.
  bool m_bRequestStrip = true;

 private:
  bool ReadHeaderless(const CString& path);
  uint16_t m_currentMarket = 0x1000;
  std::map<uint16_t, std::unique_ptr<IndexStripGroup>> m_groups;
  CString m_file;
};

// The program's one set.
IndexStripSet& GetIndexStripSet();
