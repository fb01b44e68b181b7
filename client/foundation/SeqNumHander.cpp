/*
 * Counts serial numbers up as digit strings in a chosen radix, and holds request header fields as
 * fixed-width text. A counter is given its width, radix and start, then advances in place by
 * carrying from the last digit. Header fields are stored NUL-terminated; formatting pads a copy
 * and leaves the stored text alone. The serial suffix comes from a separate counter shared by the
 * whole process.
 */
#include "client/foundation/SeqNumHander.h"
#include "client/foundation/StringUtils.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Clearing first keeps the tail of a longer old value from showing behind a shorter new one. The
// last byte stays zero, so a width of 4 stores "ABCDE" as "ABCD".
template <size_t N>
void SetFixedField(char (&field)[N], const std::string& v) {
  if (v.empty()) return;
  memset(field, 0, N);
  const size_t n = v.size() < N - 1 ? v.size() : N - 1;
  memcpy(field, v.data(), n);
}

}  // namespace

CSeqNumHander::CSeqNumHander() : m_width(0), m_radix(10), m_value("0") {}

// Width and radix go first because an empty start draws its random digits from both. Rejected
// values leave the previous setting in place.
bool CSeqNumHander::Init(int width, int radix, const std::string& start) {
  SetWidth(width);
  SetRadix(radix);
  SetStart(start);
  return true;
}

void CSeqNumHander::SetWidth(int width) {
  if (width > 0) m_width = width;
}

void CSeqNumHander::SetRadix(int radix) {
  // A radix above 36 lies outside the digit alphabet.
  if (radix > 1 && radix <= 36) m_radix = radix;
}

void CSeqNumHander::SetStart(const std::string& start) {
  if (!start.empty()) {
    m_value = start;
    return;
  }
  srand(static_cast<unsigned>(time(nullptr)));
  std::string v;
  for (int i = 0; i < m_width; ++i) v += kDigits[rand() % m_radix];
  m_value = v;
}

// Raises the last digit and, when it passes the highest one, sets it to '0' and moves left. In
// radix 16, "09" becomes "0a" and "0f" becomes "10".
std::string CSeqNumHander::Next() {
  if (m_value.empty()) return std::string();
  const char highest = kDigits[m_radix - 1];
  for (std::string::size_type i = m_value.size(); i-- > 0;) {
    char c = static_cast<char>(m_value[i] + 1);
    if (c <= highest) {
      // '9' + 1 continues with 'a' in the radixes that have letters.
      if (c == ':' && m_radix > 10) c = 'a';
      m_value[i] = c;
      return m_value;
    }
    if (i == 0) {
      // The length comes from m_width, not from the old value: "99" in radix 10 with width 4 turns
      // into "0000".
      m_value.assign(static_cast<size_t>(m_width), '0');
      return m_value;
    }
    m_value[i] = '0';
  }
  return m_value;
}

// Zeroing the whole object works only while the struct holds plain character arrays; a virtual
// method or a std::string member would be corrupted.
ReqHeaderFields::ReqHeaderFields() { memset(this, 0, sizeof(*this)); }

void ReqHeaderFields::SetField3(const std::string& v) { SetFixedField(field3, v); }
void ReqHeaderFields::SetField5(const std::string& v) { SetFixedField(field5, v); }
void ReqHeaderFields::SetField6(const std::string& v) { SetFixedField(field6, v); }
void ReqHeaderFields::SetField7(const std::string& v) { SetFixedField(field7, v); }
void ReqHeaderFields::SetField8(const std::string& v) { SetFixedField(field8, v); }
void ReqHeaderFields::SetField9(const std::string& v) { SetFixedField(field9, v); }
void ReqHeaderFields::SetField10(const std::string& v) { SetFixedField(field10, v); }
void ReqHeaderFields::SetField11(const std::string& v) { SetFixedField(field11, v); }
void ReqHeaderFields::SetField12(const std::string& v) { SetFixedField(field12, v); }

std::string ReqHeaderFields::GetField10() const { return TrimString(std::string(field10, strnlen(field10, 12))); }

int ReqHeaderFields::FieldWidth(int fieldNo) {
  // These widths leave out the NUL and must match the array sizes in the struct: they add up to
  // 72, and twelve terminators make the asserted 84.
  static const int kWidths[12] = {8, 8, 1, 4, 1, 2, 2, 10, 4, 12, 10, 10};
  if (fieldNo < 1 || fieldNo > 12) return 0;
  return kWidths[fieldNo - 1];
}

const char* ReqHeaderFields::FieldText(int fieldNo) const {
  switch (fieldNo) {
    case 1:
      return field1;
    case 2:
      return field2;
    case 3:
      return field3;
    case 4:
      return field4;
    case 5:
      return field5;
    case 6:
      return field6;
    case 7:
      return field7;
    case 8:
      return field8;
    case 9:
      return field9;
    case 10:
      return field10;
    case 11:
      return field11;
    case 12:
      return field12;
    default:
      return "";
  }
}

void CopyHeaderField(char* dest, size_t destSize, const char* field, int width) {
  if (dest == nullptr || destSize == 0) return;
  memset(dest, 0, destSize);
  if (field == nullptr || width <= 0) return;
  size_t n = strnlen(field, static_cast<size_t>(width));
  // A destination too small for the text gets it cut short, with room kept for the terminator.
  if (n > destSize - 1) n = destSize - 1;
  memcpy(dest, field, n);
}

std::string FormatHeaderField(const ReqHeaderFields& header, int fieldNo) {
  const int width = ReqHeaderFields::FieldWidth(fieldNo);
  if (width == 0) return std::string();
  char value[16];
  CopyHeaderField(value, sizeof(value), header.FieldText(fieldNo), width);
  char format[16];
  // Builds the format at run time: field 8 gets "%-10s" and field 10 gets "%12s", so "0123" in
  // field 10 comes out behind eight blanks.
  if (fieldNo == 8) snprintf(format, sizeof(format), "%c-%ds", '%', width);
  else snprintf(format, sizeof(format), "%c%ds", '%', width);
  char out[32];
  snprintf(out, sizeof(out), format, value);
  return out;
}

std::string NextSerialSuffix() {
  static std::atomic<unsigned> counter{0};
  char tail[8];
  // The atomic increment gives concurrent callers different counts, and the remainder keeps the
  // text at four digits: count 10000 gives "0000" again.
  std::snprintf(tail, sizeof tail, "%04u", counter.fetch_add(1) % 10000);
  return tail;
}
