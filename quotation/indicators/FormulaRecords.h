#pragma once
// Small operations the market program keeps with the formula and page
// records: the text of an output line's value by the line's format, the
// integer part of a value, the drag record's test and copy, a value
// slot's test, and `NamedRecord`, the named instrument record of a page
// file.
#include <afx.h>
#include <stdint.h>

#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/LineRecords.h"

namespace indicators {

// The text of a value: `attached` when given; else with a format holding
// "%" the format applied (to the value as a 64-bit integer when the format
// holds any of "DdIi", else as a double); else "%.3f"; empty without value.
CString FormatLineValue(const CString& format, double value, const char* attached = nullptr);
// The integer part of the line's value at a bar; 0 without values or value.
int GetLineIntValue(const FormulaLineData& line, int bar);

// The record of "Compile Drag Data": empty when its name is empty and the
// code type and first code character its two words carry are zero.
bool IsDragDataEmpty(const CompileDragData& data);
// Copies the name, the two words and the item of `source`; without one the
// record is cleared.
void CopyDragData(CompileDragData& target, const CompileDragData* source);

// A signed 32-bit id and a double.
struct ValueSlot {
  int32_t id = -1;
  double value = kNoValue;
  // Whether the slot holds a value for `wanted`.
  bool HasValueFor(int32_t wanted) const;
};

// The named instrument record of a page file.
struct NamedRecord {
  static constexpr int NameSize = 32;
  static constexpr int NumberCount = 12;
  int32_t first = 0;
  int32_t second = 0;
  int16_t codeType = 0;
  CString code;
  char name[NameSize] = {};
  int16_t numbers[NumberCount] = {};

  // At most 32 characters, without a terminator when the text fills them.
  void SetName(const char* text);
  CString GetName() const;
  // The twelve numbers are always written and read only from a document
  // of a version above 0.
  void Serialize(CArchive& archive, int documentVersion);
};

}  // namespace indicators
