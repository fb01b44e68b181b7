#include "quotation/reports/IndexStrip.h"

#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
constexpr int kMajorIndexIds[IndexStripGroup::Count] = {18, 27, 16};
constexpr uint16_t kStripMarkets[] = {0x1000, 0x4000, 0x8000, 0x2000, 0x5000, 0x6000};
constexpr int kPositionStep = 5;
// More groups than there are market words cannot be a file of the set.
constexpr int32_t kMostGroups = 0x10000;
}  // namespace

int IndexStripGroup::GetStocks(std::vector<StockUserInfo*>* out) {
  if (!out) return 0;
  if (stocks[0].codeInfo.type == 0)
    for (int i = 0; i < Count; ++i)
      if (StockUserInfo* major = GetMajorIndexStock(kMajorIndexIds[i])) stocks[i].Copy(major);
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

bool IndexStripSet::Load() {
  m_groups.clear();
  CFile file;
  if (!file.Open(FilePath(), CFile::modeRead | CFile::shareDenyWrite)) return false;
  try {
    CArchive archive(&file, CArchive::load);
    Serialize(archive);
    return true;
  } catch (CException* error) {
    // a file cut short: what it held so far stays, the rest shows the defaults
    error->Delete();
    return false;
  }
}

bool IndexStripSet::Save() const {
  CFile file;
  if (!file.Open(FilePath(), CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    CArchive archive(&file, CArchive::store);
    const_cast<IndexStripSet*>(this)->Serialize(archive);
    archive.Close();
    return true;
  } catch (CException* error) {
    error->Delete();
    return false;
  }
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
