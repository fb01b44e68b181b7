#pragma once
// The drawing record attached to a cell of a result series: what the chart
// draws at that bar (an icon, a line to a later bar, a text, a broken line, a
// stick) or a bare text. Records, their texts and their value arrays are made
// and freed only through the host hooks (kinds 3, 6 and 4), so the chart of
// either deliverable may free what the formula library made.
#include <afx.h>

#include "formulary/engine/FormulaValue.h"

enum DrawKind : BYTE {
  DRAW_TEXT_ONLY = 0,
  DRAW_ICON = 1,
  DRAW_LINE = 2,
  DRAW_TEXT = 3,
  DRAW_POLYLINE = 4,
  DRAW_STICK = 5,
};

struct DrawItem {
  BYTE m_cKind = DRAW_TEXT_ONLY;
  // Icon number (icon), distance in bars to the end bar, low byte (line),
  // width (stick).
  BYTE m_cInfo1 = 0;
  // 0 (line); the empty flag (stick).
  BYTE m_cInfo2 = 0;
  // The extension flag (line).
  BYTE m_cInfo3 = 0;
  // The end price (line); the second price (stick).
  double m_dPrice2 = 0;
  // A host text block (a CString) or null.
  CString* m_pText = nullptr;
  int m_nCount = 0;
  DoubleValue* m_pValues = nullptr;
  // The whole distance of a line in bars; the byte above keeps its low byte.
  int m_nDistance = 0;

  void ClearText();
  void ClearValues();
  void SetText(LPCSTR text);
  // A deep copy: the bytes, the prices, a host copy of the text and of the
  // values.
  void CopyFrom(const DrawItem* source);
  LPCSTR GetText() const { return m_pText ? m_pText->GetString() : ""; }
};

// Attaches a copy of item to cell (its old block released first).
void AttachDrawItem(DoubleValue* cell, const DrawItem& item);
// The record attached to a cell, or null.
inline const DrawItem* GetDrawItem(const DoubleValue& cell) { return static_cast<const DrawItem*>(cell.m_pAttached); }
