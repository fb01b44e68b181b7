/*
 * Fills, copies and empties drawing records, whose blocks no destructor frees. SetText and
 * CopyFrom clear what the record holds before they ask the host for new blocks. AttachDrawItem
 * gives a cell its own copy, so a record built on the stack can be attached to many bars and then
 * cleared.
 */
#include "formulary/engine/DrawItem.h"

#include <cstring>

void DrawItem::ClearText() {
  if (m_pText && HostFree) HostFree(m_pText, kHostTextCopy);
  m_pText = nullptr;
}

void DrawItem::ClearValues() {
  if (m_pValues && HostFree) HostFree(m_pValues, kHostSeries);
  m_pValues = nullptr;
  m_nCount = 0;
}

void DrawItem::SetText(LPCSTR text) {
  ClearText();
  if (!HostAlloc) return;
  CString copy(text ? text : "");
  m_pText = static_cast<CString*>(HostAlloc((INT_PTR)&copy, kHostTextCopy));
}

void DrawItem::CopyFrom(const DrawItem* source) {
  if (!source) return;
  ClearText();
  ClearValues();
  m_cKind = source->m_cKind;
  m_cInfo1 = source->m_cInfo1;
  m_cInfo2 = source->m_cInfo2;
  m_cInfo3 = source->m_cInfo3;
  m_dPrice2 = source->m_dPrice2;
  m_nDistance = source->m_nDistance;
  if (source->m_pText && HostAlloc) m_pText = static_cast<CString*>(HostAlloc((INT_PTR)source->m_pText, kHostTextCopy));
  if (source->m_pValues && source->m_nCount > 0 && HostAlloc) {
    m_pValues = static_cast<DoubleValue*>(HostAlloc(source->m_nCount, kHostSeries));
    if (m_pValues) {
      // The count is set only once the array exists, so a failed allocation leaves 0 values.
      m_nCount = source->m_nCount;
      for (int i = 0; i < m_nCount; i++) CopyDoubleValue(&m_pValues[i], &source->m_pValues[i]);
    }
  }
}

void AttachDrawItem(DoubleValue* cell, const DrawItem& item) {
  if (!cell) return;
  AttachCopy(cell, const_cast<DrawItem*>(&item));
}
