#pragma once
// Small operations the market program keeps with the formula and page
// records: the text of an output line's value by the line's format, the
// integer part of a value, the drag record's test and copy, a value
// slot's test, `NamedRecord`, the named instrument record of a page file,
// the formula reference record of an indicator (`FormulaOutputItem`), and a
// few small records of the charts and the child frame.
#include <afx.h>
#include <stdint.h>

#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/foundation/stocks/CodeInfo.h"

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

// The formula reference of an indicator: the formula's name as bound, its
// own name, the parameter text ("(...)" or empty), 16 flag bits and the
// line style it is drawn with.
struct FormulaOutputItem {
  CString name;
  CString displayName;
  CString parameterText;
  uint16_t flags = 0;
  formula::CLineProperty style;

  uint16_t IsStyle(uint16_t mask) const { return flags & mask; }
  void AddStyle(uint16_t mask) { flags |= mask; }
  void RemoveStyle(uint16_t mask) { flags &= static_cast<uint16_t>(~mask); }
  void SetStyle(uint16_t word) { flags = word; }
};

// A text stored as a 32-bit length followed by that many characters.
struct CountedText {
  // The text of the record at `bytes`; empty for a negative length.
  static CString GetText(const void* bytes);
};

// An instrument with a text of its own: the text when there is one, else
// the instrument's code.
struct CodeTextInfo {
  static constexpr int TextSize = 256;
  CodeInfo code{};
  char text[TextSize] = {};
  bool HasText() const { return text[0] != 0; }
  CString GetText() const;
};

// Three texts, a list of texts and a count; all empty at construction.
struct TripleTextInfo {
  CString first, second, third;
  CStringArray texts;
  int32_t count = 0;
};

// Four numbers and a text; the constructor keeps the numbers, not the text
// it is given.
struct IndexedTextItem {
  IndexedTextItem(int32_t a, int32_t b, int32_t c, const char* text, int32_t d);
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  CString text;
  int32_t fourth = 0;
};

}  // namespace indicators
