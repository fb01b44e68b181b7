/*
 * Keeps the cells and the format text of an output line, both obtained from HostAlloc and returned
 * through HostFree, and turns single values into text. Resize decides whether the cell array is
 * kept or replaced; SetSize then fills it at once, while SizeForCalculation only sets m_bFillOwed
 * and leaves the fill to PayOwedFill. FormatValue takes a text from the value's drawing record
 * first and goes to the format only without one. The remaining functions put small drag, request
 * and dialog records into a known state.
 */
#include "formulary/engine/LineRecords.h"

#include <cmath>
#include <cstring>

#include "formulary/engine/DrawItem.h"
#include "formulary/engine/SeriesCells.h"

namespace {

constexpr char kIntegerLetters[] = "DdIi";

// The format with its integer conversion widened to 64 bits.
CString WidenIntegerConversion(const CString& format) {
  // FormatText passes a long long, so the conversion must carry "ll" for the argument to match.
  // "%5D" becomes "%5lld", and "%lld" is left as it is.
  CString wide(format);
  const int percent = wide.Find('%');
  for (int at = percent + 1; percent >= 0 && at < wide.GetLength(); at++) {
    const char letter = wide[at];
    if (!strchr(kIntegerLetters, letter)) continue;
    wide.SetAt(at, letter == 'D' ? 'd' : letter == 'I' ? 'i' : letter);
    if (at < 2 || wide.Mid(at - 2, 2) != "ll") wide.Insert(at, "ll");
    break;
  }
  return wide;
}

}  // namespace

CString FormulaLineData::FormatText(const CString& format, double value, LPCSTR attached) {
  // The attached text wins even when the value itself is missing, so this test comes before the
  // one for kNoValue.
  if (attached) return CString(attached);
  CString text;
  if (value == kNoValue) return text;
  if (format.Find('%') < 0) {
    text.Format("%.3f", value);
  } else if (format.FindOneOf(kIntegerLetters) >= 0) {
    text.Format(WidenIntegerConversion(format), static_cast<long long>(value));
  } else {
    text.Format(format, value);
  }
  return text;
}

int FormulaLineData::GetIntValue(int bar) const {
  if (!m_pValues || bar < 0 || bar >= m_nCount) return 0;
  const double value = m_pValues[bar].m_dValue;
  // Truncates towards zero, so -2.7 gives -2.
  return value == kNoValue ? 0 : static_cast<int>(std::trunc(value));
}

void FormulaLineData::ResetRange() {
  // The range starts inverted, so the first value within these limits that a scan compares
  // replaces both ends.
  m_first.m_dValue = 2147483647.0;
  m_second.m_dValue = -2147483648.0;
}

void FormulaLineData::SetFormat(LPCSTR text) {
  // The old text is freed before the new one is read, so text must not point into the current
  // format.
  FreeExtra();
  if (HostAlloc) m_pExtra = HostAlloc(0, kHostText);
  if (m_pExtra && text) *static_cast<CString*>(m_pExtra) = text;
}

CString FormulaLineData::GetFormat() const { return m_pExtra ? *static_cast<const CString*>(m_pExtra) : CString(); }

CString FormulaLineData::FormatValue(const DoubleValue& value) const {
  const DrawItem* item = GetDrawItem(value);
  return FormatText(GetFormat(), value.m_dValue, item && item->m_pText ? item->GetText() : nullptr);
}

CString FormulaLineData::GetTexts() const {
  CString texts;
  for (int i = 0; m_pValues && i < m_nCount; i++)
    if (const DrawItem* item = GetDrawItem(m_pValues[i])) texts += item->GetText();
  return texts;
}

FormulaLineData::~FormulaLineData() {
  FreeValues();
  FreeExtra();
}

void FormulaLineData::FreeValues() {
  if (m_pValues && HostFree) HostFree(m_pValues, kHostSeries);
  m_pValues = nullptr;
  m_nCount = 0;
  m_bFillOwed = false;
}

void FormulaLineData::FreeExtra() {
  if (m_pExtra && HostFree) HostFree(m_pExtra, kHostText);
  m_pExtra = nullptr;
}

#if defined(__x86_64__)
namespace {
// The doubles of the cells of a line of the cache in one store where the
// processor has AVX-512 (their pointers left as they are); how many cells.
__attribute__((target("avx512f"))) int FillFourCellsAStep(DoubleValue* cells, int n) {
  const LeavingWideLoop leaving;
  const __m512d none = _mm512_set1_pd(kNoValue);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    PrefetchWrite(cells + i);
    // A cell is a double followed by a pointer, so four cells are eight slots of 8 bytes. The mask
    // 0x55 has bits 0, 2, 4 and 6 set, which are the four doubles.
    _mm512_mask_storeu_pd(&cells[i].m_dValue, 0x55, none);
  }
  return i;
}
}  // namespace
#endif

bool FormulaLineData::Resize(int n) {
  m_bFillOwed = false;
  if (n <= 0) {
    FreeValues();
    return false;
  }
  if (n != m_nCount || !m_pValues) {
    FreeValues();
    if (!HostAlloc) return false;
    m_pValues = static_cast<DoubleValue*>(HostAlloc(n, kHostSeries));
    if (!m_pValues) return false;
    m_nCount = n;
  }
  return true;
}

void FormulaLineData::SetSize(int n, int current) {
  // The array survives only when n equals both current and m_nCount; a differing current forces a
  // new one.
  if (n != current) FreeValues();
  if (Resize(n)) FillNoValue();
}

void FormulaLineData::SizeForCalculation(int n) { m_bFillOwed = Resize(n); }

void FormulaLineData::PayOwedFill() {
  if (!m_bFillOwed) return;
  m_bFillOwed = false;
  if (m_pValues) FillNoValue();
}

void FormulaLineData::FillNoValue() {
  // Four cells a step: the fill of a long record is mostly its stores (the
  // lines ahead asked for, see kPrefetchBytes).
  DoubleValue* cells = m_pValues;
  const int n = m_nCount;
  int i = 0;
#if defined(__x86_64__)
  // The loops below take what is left: for n = 10 the wide fill does 8 cells and the last loop
  // does 2.
  if (HasAvx512()) i = FillFourCellsAStep(cells, n);
#endif
  for (; i + 4 <= n; i += 4) {
    PrefetchWrite(cells + i);
    cells[i].m_dValue = kNoValue;
    cells[i + 1].m_dValue = kNoValue;
    cells[i + 2].m_dValue = kNoValue;
    cells[i + 3].m_dValue = kNoValue;
  }
  for (; i < n; i++) cells[i].m_dValue = kNoValue;
}

void CompileDragItem::Clear() {
  // Of the 80 bytes, 0 to 7 and 56 to 79 are zeroed; 8 to 55 keep their content.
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
  // At most 255 characters are copied, and the zeros from Clear supply the terminator for a longer
  // name.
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

// The text of a copy-constructed entry is empty, while an assigned entry keeps the text it had
// before.
DialogEntry::DialogEntry(const DialogEntry& other) { *this = other; }

DialogEntry& DialogEntry::operator=(const DialogEntry& other) {
  m_nFirst = other.m_nFirst;
  m_nSecond = other.m_nSecond;
  m_nThird = other.m_nThird;
  m_nFourth = other.m_nFourth;
  return *this;
}
