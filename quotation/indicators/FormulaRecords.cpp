#include "quotation/indicators/FormulaRecords.h"

#include <cmath>
#include <cstring>

namespace indicators {

namespace {

constexpr char IntegerLetters[] = "DdIi";

// The format with its integer conversion widened to 64 bits.
CString WidenIntegerConversion(const CString& format) {
  CString wide(format);
  const int percent = wide.Find('%');
  for (int at = percent + 1; percent >= 0 && at < wide.GetLength(); at++) {
    const char letter = wide[at];
    if (!strchr(IntegerLetters, letter)) continue;
    wide.SetAt(at, letter == 'D' ? 'd' : letter == 'I' ? 'i' : letter);
    if (at < 2 || wide.Mid(at - 2, 2) != "ll") wide.Insert(at, "ll");
    break;
  }
  return wide;
}

}  // namespace

CString FormatLineValue(const CString& format, double value, const char* attached) {
  if (attached) return CString(attached);
  CString text;
  if (value == kNoValue) return text;
  if (format.Find('%') < 0) {
    text.Format("%.3f", value);
  } else if (format.FindOneOf(IntegerLetters) >= 0) {
    text.Format(WidenIntegerConversion(format), static_cast<long long>(value));
  } else {
    text.Format(format, value);
  }
  return text;
}

int GetLineIntValue(const FormulaLineData& line, int bar) {
  if (!line.m_pValues || bar < 0 || bar >= line.m_nCount) return 0;
  const double value = line.m_pValues[bar].m_dValue;
  return value == kNoValue ? 0 : static_cast<int>(std::trunc(value));
}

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
  return id != -1 && id == wanted && value != kNoValue && value != kNotAvailable;
}

void NamedRecord::SetName(const char* text) {
  memset(name, 0, sizeof name);
  if (text) strncpy(name, text, sizeof name);
}

CString NamedRecord::GetName() const { return CString(name, static_cast<int>(strnlen(name, sizeof name))); }

void NamedRecord::Serialize(CArchive& archive, int documentVersion) {
  if (archive.IsStoring()) {
    archive << first << second << codeType << code;
    archive.Write(name, sizeof name);
    for (int16_t number : numbers) archive << number;
    return;
  }
  archive >> first >> second >> codeType >> code;
  archive.Read(name, sizeof name);
  if (documentVersion > 0)
    for (int16_t& number : numbers) archive >> number;
}

}  // namespace indicators
