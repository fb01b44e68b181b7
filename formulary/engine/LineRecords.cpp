#include "formulary/engine/LineRecords.h"

#include <cstring>

FormulaLineData::~FormulaLineData() {
  FreeValues();
  FreeExtra();
}

void FormulaLineData::FreeValues() {
  if (m_pValues && HostFree) HostFree(m_pValues, kHostSeries);
  m_pValues = nullptr;
  m_nCount = 0;
}

void FormulaLineData::FreeExtra() {
  if (m_pExtra && HostFree) HostFree(m_pExtra, kHostText);
  m_pExtra = nullptr;
}

void FormulaLineData::SetSize(int n, int current) {
  if (n <= 0) {
    FreeValues();
    return;
  }
  if (n != current || !m_pValues) {
    FreeValues();
    if (!HostAlloc) return;
    m_pValues = static_cast<DoubleValue*>(HostAlloc(n, kHostSeries));
    if (!m_pValues) return;
    m_nCount = n;
  }
  for (int i = 0; i < n; i++) m_pValues[i].m_dValue = kNoValue;
}

void CompileDragItem::Clear() {
  memset(m_bytes, 0, kLeadingCounters);
  memset(m_bytes + sizeof(m_bytes) - kTrailingArea, 0, kTrailingArea);
}

void CompileDragData::Clear() {
  memset(m_szName, 0, sizeof(m_szName));
  m_nValues[0] = m_nValues[1] = 0;
  m_item = CompileDragItem();
}

void CompileDragData::SetName(LPCSTR text) {
  Clear();
  if (text) strncpy(m_szName, text, kNameSize - 1);
}

void CompileDragData::SetPair(const int pair[2]) {
  Clear();
  if (!pair) return;
  m_nValues[0] = pair[0];
  m_nValues[1] = pair[1];
}

void CompileDragData::SetItem(const CompileDragItem* item) {
  Clear();
  if (item) m_item = *item;
}

void CompileDragData::Reset() {
  m_nValues[0] = m_nValues[1] = 0;
  m_item.Clear();
  m_nType = -1;
  Clear();
}

void ExpressRequest::Init(WORD code) {
  *this = ExpressRequest();
  m_wCode = code;
}

DialogEntry::DialogEntry(const DialogEntry& other) { *this = other; }

DialogEntry& DialogEntry::operator=(const DialogEntry& other) {
  m_nFirst = other.m_nFirst;
  m_nSecond = other.m_nSecond;
  m_nThird = other.m_nThird;
  m_nFourth = other.m_nFourth;
  return *this;
}
