/*
 * Orders a list of instruments through key records that pair each sort value with its instrument.
 * Sort first makes sure the keys fit the column and the list, then sorts the records and writes
 * the instruments back into the same list. Null entries for the kept rows go in front, so a list
 * index is ahead of its key index by the kept count. GetKeyValue depends on that alignment.
 */
#include "quotation/grid/SortKeyCache.h"

#include <string.h>

#include <algorithm>

#include "quotation/foundation/helpers/RecordSort.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/grid/ColProperty.h"

namespace {
constexpr double kInvalid = -2147483648.0;

// Takes the kept entries off the front of the list.
void DropKept(SortKeyCache::StockList* list, int kept) {
  // Clamped so that a list shorter than the kept count is emptied rather than overrun.
  const int count = std::min<int>(kept, static_cast<int>(list->GetSize()));
  if (count > 0) list->RemoveAt(0, count);
}
}  // namespace

bool SortKeyCache::IsFinanceColumn(int id) { return (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199); }

bool SortKeyCache::IsTextColumn(int id) { return id == ColumnId::Name || id == ColumnId::Code; }

void SortKeyCache::Reset() {
  m_numeric.clear();
  m_texts.clear();
  m_values.clear();
  m_nColumnId = -1;
  m_nDirection = -1;
  m_nKept = 0;
  m_pList = nullptr;
}

bool SortKeyCache::BuildFinanceKeys(StockList* list, int columnId, int kept) {
  if (!list || columnId == -1) return false;
  // Must come before the assignments below, since it clears the same fields.
  Reset();
  m_pList = list;
  m_nColumnId = columnId;
  m_nKept = kept;
  DropKept(list, kept);
  m_numeric.reserve(static_cast<size_t>(list->GetSize()));
  for (INT_PTR i = 0; i < list->GetSize(); ++i) {
    StockUserInfo* stock = list->GetAt(i);
    double value = kInvalid;
    if (stock) {
      const HisFinanceData* data = FindHisFinanceData(&stock->codeInfo);
      value = data ? data->GetItem(columnId) : 0;
      // A stored marker becomes 0, as does missing finance data, so among fresh keys kInvalid
      // stands for null entries alone.
      if (value == kInvalid) value = 0;
    }
    m_numeric.push_back({value, stock});
  }
  return true;
}

void SortKeyCache::BuildTextKeys(StockList* list, int columnId, int kept) {
  m_numeric.clear();
  m_texts.clear();
  m_values.clear();
  m_pList = list;
  m_nColumnId = columnId;
  m_nKept = kept;
  DropKept(list, kept);
  m_texts.reserve(static_cast<size_t>(list->GetSize()));
  for (INT_PTR i = 0; i < list->GetSize(); ++i) {
    StockUserInfo* stock = list->GetAt(i);
    TextKey key{};
    key.stock = stock;
    if (stock) {
      const CString text = columnId == ColumnId::Name ? stock->GetName() : stock->codeInfo.GetCode();
      // The key starts zeroed and the last byte is never written, so a text over 63 bytes is cut
      // but still terminated.
      strncpy(key.text, text.GetString(), sizeof key.text - 1);
    }
    m_texts.push_back(key);
  }
}

const double* SortKeyCache::Sort(StockList* list, int columnId, int ascending, int kept) {
  if (!list) return nullptr;
  const bool text = IsTextColumn(columnId);
  bool rebuilt = false;
  // The list is matched by size: 3 kept entries and 40 keys fit a list of 43.
  if (columnId != m_nColumnId || GetKeyCount() + m_nKept != list->GetSize()) {
    if (text) {
      BuildTextKeys(list, columnId, kept);
    } else if (!BuildFinanceKeys(list, columnId, kept)) {
      return nullptr;
    }
    rebuilt = true;
  }
  const int direction = ascending ? 1 : 0;
  const bool turned = direction != m_nDirection;
  m_nDirection = direction;
  // Same keys and same direction mean the order already stands, so the list is left untouched.
  if (!rebuilt && !turned) return m_values.empty() ? nullptr : m_values.data();

  SortRecordDesc desc{};
  if (text) {
    desc.data = m_texts.data();
    desc.recordSize = sizeof(TextKey);
    desc.keyOffset = offsetof(TextKey, text);
    // For text keys this field holds the key's width, 64 bytes, instead of a SortKeyType value.
    desc.keyType = sizeof(TextKey::text);
    desc.last = static_cast<int>(m_texts.size()) - 1;
  } else {
    desc.data = m_numeric.data();
    desc.recordSize = sizeof(NumericKey);
    desc.keyOffset = offsetof(NumericKey, value);
    desc.keyType = SortKeyType::Double;
    desc.last = static_cast<int>(m_numeric.size()) - 1;
  }
  // `last` is the index of the final record, so lists of none or one need no sorting.
  if (desc.last > 0) {
    if (direction) QuickSortAscending(&desc);
    else QuickSortDescending(&desc);
  }

  list->RemoveAll();
  for (int i = 0; i < m_nKept; ++i) list->Add(nullptr);
  if (text) {
    for (const TextKey& key : m_texts) list->Add(key.stock);
    m_texts.clear();
    m_values.clear();
    return nullptr;
  }
  // Null records leave the list; their keys go with them so that keys and
  // entries stay aligned.
  m_numeric.erase(std::remove_if(m_numeric.begin(), m_numeric.end(), [](const NumericKey& k) { return !k.stock; }),
                  m_numeric.end());
  m_values.clear();
  for (const NumericKey& key : m_numeric) {
    list->Add(key.stock);
    m_values.push_back(key.value);
  }
  return m_values.empty() ? nullptr : m_values.data();
}

double SortKeyCache::GetKeyValue(int index, const StockUserInfo* stock) const {
  if (index < 0 || index >= static_cast<int>(m_numeric.size())) return kInvalid;
  const NumericKey& key = m_numeric[static_cast<size_t>(index)];
  // A null stock asks by position alone. Otherwise the key must belong to that instrument, so a
  // list reordered elsewhere yields the marker and not another instrument's figure.
  return stock && key.stock != stock ? kInvalid : key.value;
}
