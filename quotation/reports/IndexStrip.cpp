#include "quotation/reports/IndexStrip.h"

#include <string.h>

#include <vector>

#include "mfc/core/file.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
constexpr int kMajorIndexIds[IndexStripGroup::Count] = {18, 27, 16};
constexpr uint16_t kStripMarkets[] = {0x1000, 0x4000, 0x8000, 0x2000, 0x5000, 0x6000};
constexpr int kPositionStep = 5;
// More groups than there are market words cannot be a file of the set.
constexpr int32_t kMostGroups = 0x10000;
// A file without the header holds the current market, the group count and
// at least one group (its market word and three instruments, each at least
// a code type, three empty strings and two numbers).
constexpr size_t kHeaderlessLeast = 2 + 4 + 2 + 3 * (2 + 3 + 8);
}  // namespace

// ---- the archive file

void indexstrip::ArchiveFileHeader::Serialize(CArchive& archive) {
  for (uint32_t& word : words) {
    if (archive.IsStoring()) archive << word;
    else archive >> word;
  }
}

namespace indexstrip_local {

bool ReadAll(const CString& path, std::vector<uint8_t>& bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
  bytes.resize(static_cast<size_t>(file.GetLength()));
  return bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

int Store(const std::function<void(CArchive&)>& serialize, const char* path) {
  char folder[MAX_PATH] = {}, temporary[MAX_PATH] = {};
  if (!::GetTempPath(sizeof folder, folder) || !::GetTempFileName(folder, "qel", 0, temporary)) return 0;
  {
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
    try {
      CArchive archive(&file, CArchive::store, 4096);
      indexstrip::ArchiveFileHeader header;
      header.Serialize(archive);
      serialize(archive);
      archive.Close();
    } catch (CException* error) {
      // the target stays as it was
      error->Delete();
      file.Abort();
      ::DeleteFile(temporary);
      return 0;
    } catch (...) {
      file.Abort();
      ::DeleteFile(temporary);
      return 0;
    }
    file.Close();
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadAll(temporary, bytes);
  ::DeleteFile(temporary);
  if (!read || bytes.empty()) return 0;
  // A target that cannot be opened or written is a failed store too: the
  // caller hears of it instead of an error thrown past it.
  CFile target;
  if (!target.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary)) return 0;
  try {
    target.SetLength(0);
    target.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    target.Close();
  } catch (CException* error) {
    error->Delete();
    target.Abort();
    return 0;
  }
  return 1;
}

int Load(const std::function<void(CArchive&)>& serialize, const char* path) {
  CFile file;
  if (!file.Open(path, CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone)) return 0;
  try {
    CArchive archive(&file, CArchive::load, 4096);
    indexstrip::ArchiveFileHeader header;  // its words are not tested
    header.Serialize(archive);
    serialize(archive);
  } catch (CException* error) {
    error->Delete();
    file.Close();
    ::DeleteFile(path);
    return 0;
  } catch (...) {
    file.Close();
    ::DeleteFile(path);
    return 0;
  }
  file.Close();
  return 1;
}

}  // namespace indexstrip_local

int indexstrip::SafeArchiveFile(const std::function<void(CArchive&)>& serialize, const char* path, int mode) {
  if (!path || !*path || !serialize) return 0;
  return mode == indexstrip::StoreMode ? indexstrip_local::Store(serialize, path)
                                       : indexstrip_local::Load(serialize, path);
}

int IndexStripGroup::GetStocks(std::vector<StockUserInfo*>* out) {
  if (!out) return 0;
  // only an index the stock manager lists fills a slot: before the market
  // is listed (or when it is not served) the slots stay empty, so that the
  // next call fills them, rather than holding the default stock for good;
  // a group begun so takes each of them as it comes
  const bool begin = stocks[0].codeInfo.type == 0;
  if (begin) fromDefaults = true;
  if (fromDefaults)
    for (int i = 0; i < Count; ++i) {
      if (!begin && stocks[i].codeInfo.type != 0) continue;
      short type = 0;
      const CString code = GetMajorIndexCode(kMajorIndexIds[i], type);
      if (StockUserInfo* major = code.IsEmpty() ? nullptr : FindStock(code, type, FindFlag::Code, 0))
        stocks[i].Copy(major);
    }
  for (StockUserInfo& stock : stocks)
    if (stock.codeInfo.type != 0) out->push_back(&stock);
  return static_cast<int>(out->size());
}

int IndexStripGroup::PositionOf(const CodeInfo* code) const {
  if (!code || !code->code[0]) return -1;
  for (int i = 0; i < Count; ++i)
    if (stocks[i].codeInfo.type == code->type && strncmp(stocks[i].codeInfo.code, code->code, sizeof code->code) == 0)
      return i * kPositionStep;
  return -1;
}

void IndexStripGroup::Serialize(CArchive& archive) {
  for (StockUserInfo& stock : stocks) stock.Serialize(archive);
}

IndexStripGroup* IndexStripSet::GetGroup(int market) {
  const uint16_t word = market == -1 ? m_currentMarket : static_cast<uint16_t>(market);
  std::unique_ptr<IndexStripGroup>& group = m_groups[word];
  if (!group) group = std::make_unique<IndexStripGroup>();
  return group.get();
}

int IndexStripSet::PositionOfCode(const CodeInfo* code) {
  auto found = m_groups.find(m_currentMarket);
  return found == m_groups.end() || !found->second ? -1 : found->second->PositionOf(code);
}

int IndexStripSet::CollectAll(std::vector<StockUserInfo*>* out) {
  if (!out) return 0;
  for (uint16_t market : kStripMarkets) GetGroup(market)->GetStocks(out);
  return static_cast<int>(out->size());
}

void IndexStripSet::SetCurrentMarket(uint16_t market) {
  m_currentMarket = market;
  Save();
}

CString IndexStripSet::FilePath() const {
  return m_file.IsEmpty() ? GetSystemPath(FolderKind::UserDefineIndex) : m_file;
}

bool IndexStripSet::ReadHeaderless(const CString& path) {
  std::vector<uint8_t> bytes;
  if (!indexstrip_local::ReadAll(path, bytes) || bytes.size() < kHeaderlessLeast) return false;
  // every header starts with a zero word, and no market's word is 0
  if (bytes[0] == 0 && bytes[1] == 0) return false;
  const uint16_t market = m_currentMarket;
  CMemFile buffer(bytes.data(), static_cast<UINT>(bytes.size()));
  bool whole = false;
  try {
    CArchive archive(&buffer, CArchive::load, 4096);
    Serialize(archive);
    // read to its last byte and not beyond: a file of the set in that form
    BYTE beyond = 0;
    whole = m_groups.size() > 0 && archive.Read(&beyond, 1) == 0;
    archive.Close();
  } catch (CException* error) {
    error->Delete();
  } catch (...) {
  }
  buffer.Detach();
  if (!whole) {
    m_groups.clear();
    m_currentMarket = market;
  }
  return whole;
}

bool IndexStripSet::Load() {
  m_groups.clear();
  const CString path = FilePath();
  // the form earlier builds wrote, without the header: read, and kept from
  // now on in the form with it
  if (ReadHeaderless(path)) {
    Save();
    return true;
  }
  if (indexstrip::SafeArchiveFile([this](CArchive& archive) { Serialize(archive); }, path, indexstrip::LoadMode))
    return true;
  // what a damaged file held so far is not kept: the defaults show
  m_groups.clear();
  return false;
}

bool IndexStripSet::Save() const {
  const CString path = FilePath();
  return indexstrip::SafeArchiveFile(
             [this](CArchive& archive) { const_cast<IndexStripSet*>(this)->Serialize(archive); }, path,
             indexstrip::StoreMode) == 1;
}

void IndexStripSet::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << m_currentMarket;
    archive << static_cast<int32_t>(m_groups.size());
    for (auto& entry : m_groups) {
      archive << entry.first;
      entry.second->Serialize(archive);
    }
    return;
  }
  m_groups.clear();
  int32_t count = 0;
  archive >> m_currentMarket >> count;
  if (count < 0 || count > kMostGroups) return;  // not a file of the set
  for (int32_t i = 0; i < count; ++i) {
    uint16_t market = 0;
    archive >> market;
    auto group = std::make_unique<IndexStripGroup>();
    group->Serialize(archive);
    m_groups[market] = std::move(group);
  }
}

IndexStripSet& GetIndexStripSet() {
  static IndexStripSet set;
  return set;
}
