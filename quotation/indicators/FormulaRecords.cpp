/*
 * Implements the small operations on formula and page records: formatting values, testing and
 * copying drag data, and reading or storing texts. Fixed-size text fields may be filled to the
 * last byte without a terminator, so they are read with a bounded length.
 */
#include "quotation/indicators/FormulaRecords.h"

#include <cmath>
#include <cstring>

namespace indicators {

CString FormatLineValue(const CString& format, double value, const char* attached) {
  return FormulaLineData::FormatText(format, value, attached);
}

int GetLineIntValue(const FormulaLineData& line, int bar) { return line.GetIntValue(bar); }

CString CountedText::GetText(const void* bytes) {
  if (!bytes) return CString();
  // The length is copied bytewise, so the record may start at any address. A length of 3 takes the
  // three characters from byte 4 on.
  int32_t length = 0;
  memcpy(&length, bytes, sizeof length);
  if (length <= 0) return CString();
  return CString(static_cast<const char*>(bytes) + sizeof length, length);
}

CString CodeTextInfo::GetText() const {
  if (HasText()) return CString(text, static_cast<int>(strnlen(text, sizeof text)));
  return code.GetCode();
}

IndexedTextItem::IndexedTextItem(int32_t a, int32_t b, int32_t c, const char*, int32_t d)
    : first(a), second(b), third(c), fourth(d) {}

bool IsDragDataEmpty(const CompileDragData& data) {
  // The words hold a `CodeInfo`: the 16-bit code type, then the code.
  uint8_t code[sizeof data.m_nValues];
  memcpy(code, data.m_nValues, sizeof code);
  return data.m_szName[0] == 0 && code[0] == 0 && code[1] == 0 && code[2] == 0;
}

void CopyDragData(CompileDragData& target, const CompileDragData* source) {
  if (!source) {
    target.Clear();
    return;
  }
  memcpy(target.m_szName, source->m_szName, sizeof target.m_szName);
  memcpy(target.m_nValues, source->m_nValues, sizeof target.m_nValues);
  target.m_item = source->m_item;
}

bool ValueSlot::HasValueFor(int32_t wanted) const {
  // An id of -1 marks an unused slot, so asking for -1 fails even on a default slot.
  return id != -1 && id == wanted && value != kNoValue && value != kNotAvailable;
}

void NamedRecord::SetName(const char* text) {
  // Zeroing first removes the rest of a longer earlier name and leaves the name empty for null.
  memset(name, 0, sizeof name);
  if (text) strncpy(name, text, sizeof name);
}

CString NamedRecord::GetName() const { return CString(name, static_cast<int>(strnlen(name, sizeof name))); }

// Both branches must keep the same field order, as the archive holds no field names.
void NamedRecord::Serialize(CArchive& archive, int documentVersion) {
  if (archive.IsStoring()) {
    archive << first << second << codeType << code;
    archive.Write(name, sizeof name);
    for (int16_t number : numbers) archive << number;
    return;
  }
  archive >> first >> second >> codeType >> code;
  archive.Read(name, sizeof name);
  // For version 0 the numbers keep the values they had before the call.
  if (documentVersion > 0)
    for (int16_t& number : numbers) archive >> number;
}

}  // namespace indicators
