/*
 * Copies and frees the grid's heap-allocated cells, which a row owns once they are added to it,
 * and supplies static format and colour words whose addresses stay valid while the process runs.
 */
#include "quotation/grid/GridCell.h"

#include <map>

void CGridCell::CopyFrom(const CGridCell* other) {
  if (!other) return;
  state = other->state;
  text = other->text;
  data = other->data;
  savedText = other->savedText;
}

GRID_ROW::GRID_ROW(int count) {
  SetSize(0, 0);
  for (int i = 0; i < count; ++i) Add(new CGridCell);
}

GRID_ROW::~GRID_ROW() {
  for (INT_PTR i = GetSize() - 1; i >= 0; --i) delete GetAt(i);
  RemoveAll();
}

DWORD* MakeDefaultColorRef(DWORD value) {
  static std::map<DWORD, DWORD> words;  // node-based: addresses stay
  DWORD& word = words[value];
  word = value;
  return &word;
}

COLORREF* NoColorRef() {
  static COLORREF word;
  word = kNoColor;
  return &word;
}
