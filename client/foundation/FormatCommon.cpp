/*
 * Formats, parses and checks the short texts that the client shows or takes in: dates, times,
 * numbers, codes and URL text. FormatFieldValue is the centre for display, choosing a formatter by
 * the column's kind or asking a lookup installed for that kind; FormatFieldByName finds the kind
 * from the field name first. The lookups are shared global state and must be installed before the
 * formatting that relies on them. Date arithmetic goes through OleDateOf, which turns a SYSTEMTIME
 * into a day number with a fraction. A few helpers ask the system for the time or version, or
 * start a program.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/foundation/AmountText.h"
#include "client/foundation/StringUtils.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/TextSplit.h"

namespace {

// Pads by width with spaces and then turns every space into "0": 2024, 3, 5 with "%4d-%2d-%2d"
// gives "2024- 3- 5" and then "2024-03-05". The format must take exactly three ints and contain no
// space of its own, which would become a zero too.
std::string ZeroPadded(const char* fmt, int a, int b, int c) {
  char buf[64];
  snprintf(buf, sizeof(buf), fmt, a, b, c);
  for (char* p = buf; *p; ++p)
    if (*p == ' ') *p = '0';
  return buf;
}

int AtoiPart(const std::string& text, size_t pos, size_t len) {
  // substr throws when pos lies beyond the end, so a part that is missing reads as 0.
  if (pos >= text.size()) return 0;
  return atoi(text.substr(pos, len).c_str());
}

// Days from 1 January 1970 of a Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of the year and the month
  // formula needs no leap case. January and February therefore belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years of 146097 days together. For 1 January 1970 the year becomes 1969, era 4
  // and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The refused characters of typed names and addresses, one GBK text.
// Double-byte ones: ！ ￥ … — — ‘ ； ： ” “ 。 ， 、 ？
const char kRefused[] =
    "`~!$^&*=|{}:;,\\[]<>/?'\"+~\\"
    "\xA3\xA1\xA3\xA4\xA1\xAD\xA1\xAA\xA1\xAA\xA1\xAE\xA3\xBB"
    "\xA3\xBA\xA1\xB1\xA1\xB0\xA1\xA3\xA3\xAC\xA1\xA2\xA3\xBF";

// Steps through the table character by character, so a double-byte character cannot match the
// second byte of one entry joined with the first byte of the next.
bool IsRefused(const char* ch, size_t len) {
  const size_t n = sizeof(kRefused) - 1;
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(kRefused[i]);
    const size_t clen = c >= 0x80 && i + 1 < n ? 2 : 1;
    if (clen == len && memcmp(kRefused + i, ch, len) == 0) return true;
    i += clen;
  }
  return false;
}

bool IsHex(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Empty when no table is set; FormatFieldValue then leaves a value of kind 1 as it is.
std::string ColumnFormat::GetCodeTable() const {
  auto it = options.find("d");
  return it == options.end() ? std::string() : it->second;
}

void ColumnFormat::SetCodeTable(const std::string& table) { options["d"] = table; }

std::string GetTimeText() { return GetLocalTimeText(true); }

std::string GetLocalTimeText(bool withColons) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buf[16];
  snprintf(buf, sizeof(buf), withColons ? "%02d:%02d:%02d" : "%02d%02d%02d", t.wHour, t.wMinute, t.wSecond);
  return buf;
}

// Goes by length alone: "093015" becomes "09:30:15", and "93015", whose hour lost its leading
// zero, becomes "9:30:15". Texts with a colon or of another length come back unchanged.
std::string FormatTimeText(const std::string& text) {
  if (text.find(':') != std::string::npos) return text;
  if (text.size() == 6) return text.substr(0, 2) + ":" + text.substr(2, 2) + ":" + text.substr(4, 2);
  if (text.size() == 5) return text.substr(0, 1) + ":" + text.substr(1, 2) + ":" + text.substr(3, 2);
  return text;
}

// Any text of eight characters is cut, digits or not: "20240305" becomes "2024-03-05". Other
// lengths are returned unchanged, including dates that already have dashes.
std::string FormatDateText(const std::string& text) {
  if (text.size() == 8) return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
  return text;
}

void FormatDateCompact(const SYSTEMTIME& t, std::string& out) {
  out = ZeroPadded("%4d%2d%2d", t.wYear, t.wMonth, t.wDay);
}

std::string FormatDateDashed(const SYSTEMTIME& t) { return ZeroPadded("%4d-%2d-%2d", t.wYear, t.wMonth, t.wDay); }

std::string FormatTimeOfDay(const SYSTEMTIME& t) { return ZeroPadded("%2d:%2d:%2d", t.wHour, t.wMinute, t.wSecond); }

void FormatTimeOfDay(const SYSTEMTIME& t, std::string& out) { out = FormatTimeOfDay(t); }

// A time of day, so whole days drop out: 90061 seconds are 25 hours, 1 minute and 1 second and
// give "01:01:01".
std::string SecondsToTimeText(unsigned int seconds) {
  return ZeroPadded("%2d:%2d:%2d", static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60));
}

namespace {
// Where the parts of a date-time text stand, the year at the start: the
// date is read from 10 characters on, the time once the seconds are whole,
// the milliseconds when the text runs to their end.
struct DateTimeLayout {
  size_t month, day, hour, minute, second, milliseconds;
};

// Parts the text does not reach keep their old values in t, so the caller has to initialise it.
// The compact layout has its seconds at 15, so the time needs 17 characters, as in "20240305
// 09:30:15". Milliseconds are taken only at exactly 21 characters there, or 23 in the dashed
// layout. Ranges are not checked.
void ParseDateTime(const std::string& text, const DateTimeLayout& at, SYSTEMTIME& t) {
  const size_t n = text.size();
  if (n > 9) {
    t.wYear = static_cast<WORD>(AtoiPart(text, 0, 4));
    t.wMonth = static_cast<WORD>(AtoiPart(text, at.month, 2));
    t.wDay = static_cast<WORD>(AtoiPart(text, at.day, 2));
  }
  if (n > at.second + 1) {
    t.wHour = static_cast<WORD>(AtoiPart(text, at.hour, 2));
    t.wMinute = static_cast<WORD>(AtoiPart(text, at.minute, 2));
    t.wSecond = static_cast<WORD>(AtoiPart(text, at.second, 2));
  }
  if (n == at.milliseconds + 3) t.wMilliseconds = static_cast<WORD>(AtoiPart(text, at.milliseconds, 3));
}
}  // namespace

// "YYYYMMDD HH:MM:SS.mmm"
void ParseDateTimeCompact(const std::string& text, SYSTEMTIME& t) { ParseDateTime(text, {4, 6, 9, 12, 15, 18}, t); }

// "YYYY-MM-DD HH:MM:SS.mmm"
void ParseDateTimeDashed(const std::string& text, SYSTEMTIME& t) { ParseDateTime(text, {5, 8, 11, 14, 17, 20}, t); }

// Days since 30 December 1899, the zero of OLE dates, with the time as a fraction: noon on 1
// January 1900 gives 2.5. Milliseconds are left out.
double OleDateOf(const SYSTEMTIME& t) {
  const int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) - DaysFromCivil(1899, 12, 30);
  const double seconds = t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond;
  return static_cast<double>(days) + seconds / 86400.0;
}

// Full 24-hour spans from second to first, negative when first is earlier. These are not calendar
// days: from 23:00 to 01:00 the next morning gives 0.
int DaysBetweenTimes(const SYSTEMTIME& first, const SYSTEMTIME& second) {
  const double diff = OleDateOf(first) - OleDateOf(second);
  // Half a second, added away from zero before the cast cuts the fraction; otherwise a difference
  // of exactly 3 days stored as 2.9999999 would give 2.
  const double half = 0.5 / 86400.0;
  return static_cast<int>(diff >= 0 ? diff + half : diff - half);
}

// Appends the last eight digits of the OLE date times one million: 45356.5 gives 45356500000 and
// the stamp "56500000". The time has whole seconds only, so two calls within one second give the
// same stamp, and the digits repeat after 100 days.
std::string AppendTimeStamp(const std::string& prefix) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buf[64];
  snprintf(buf, sizeof(buf), "%.0f", OleDateOf(t) * 1000000.0);
  const std::string stamp(buf);
  return prefix + (stamp.size() > 8 ? stamp.substr(stamp.size() - 8) : stamp);
}

// Accepts the empty text.
bool IsValidInputText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte is taken together with its trail byte. In GBK a trail byte can have the value of
    // an ASCII sign such as "\" or "|", and checking single bytes would refuse ordinary Chinese
    // characters.
    const size_t len = c >= 0x80 && i + 1 < text.size() ? 2 : 1;
    if (IsRefused(text.data() + i, len)) return false;
    i += len;
  }
  return true;
}

// True for an empty text as well, so callers that need at least one digit test for that
// themselves, as IsNumericText does.
bool IsAllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsNotBlank(const std::string& text) { return !TrimString(text).empty(); }

bool IsNumericText(const std::string& text) {
  const std::string t = TrimString(text);
  return !t.empty() && IsAllDigits(t);
}

// Checks only for eleven digits after trimming; the leading digits are not examined.
bool IsMobileNumber(const std::string& text) {
  const std::string t = TrimString(text);
  return t.size() == 11 && IsAllDigits(t);
}

bool IsPostCode(const std::string& text) {
  const std::string t = TrimString(text);
  return t.size() == 6 && IsAllDigits(t);
}

// An empty part is found in every text.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  std::string a = text, b = part;
  for (char& c : a) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

char FirstChar(const std::string& text) { return text.empty() ? 0 : text[0]; }

std::string FormatBracketed(const std::string& prefix, const std::string& text) { return "[" + prefix + "]" + text; }

std::string StripExtension(const std::string& text) {
  const std::string::size_type dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

// Adds to pieces without clearing it, so the result is also true when the vector already held
// entries. Empty pieces are kept except after a trailing separator: "a,,b," gives "a", "", "b".
bool SplitByText(const std::string& text, char sep, std::vector<std::string>& pieces) {
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type pos = text.find(sep, start);
    if (pos == std::string::npos) {
      if (start < text.size()) pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return !pieces.empty();
}

// Expects "left,top,right,bottom". Any other number of pieces sets all four sides to 0 rather than
// leaving some of them unset.
void ParseRectText(const std::string& text, RECT& rect) {
  std::vector<std::string> pieces;
  SplitString(text, ",", &pieces, true, true);
  if (pieces.size() == 4) {
    rect.left = atoi(pieces[0].c_str());
    rect.top = atoi(pieces[1].c_str());
    rect.right = atoi(pieces[2].c_str());
    rect.bottom = atoi(pieces[3].c_str());
  } else {
    rect.left = rect.top = rect.right = rect.bottom = 0;
  }
}

// Works in two steps: the escapes are first collected as raw bytes, then the whole is converted
// from UTF-8 through UTF-16 to the ANSI code page. Converting each escape alone would fail, since
// one UTF-8 character can span several of them. A failed conversion gives an empty text.
std::string DecodeUrlText(const std::string& text) {
  std::string bytes;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    // A "%" without two hex digits after it is not an escape and is copied as it stands.
    if (c == '%' && i + 2 < n && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      if (text[i + 1] == '0' && text[i + 2] == 'A') {
        bytes += "\r\n";
      } else {
        const char hex[3] = {text[i + 1], text[i + 2], 0};
        bytes += static_cast<char>(strtol(hex, nullptr, 16));
      }
      i += 3;
    } else if (c == '+') {
      bytes += ' ';
      ++i;
    } else {
      bytes += c;
      ++i;
    }
  }
  if (bytes.empty()) return bytes;
  // The first call only measures. The byte count is passed explicitly, so no terminating zero is
  // counted or written.
  const int wlen = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (wlen <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(wlen));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), wlen);
  const int alen = WideCharToMultiByte(CP_ACP, 0, wide.data(), wlen, nullptr, 0, nullptr, nullptr);
  if (alen <= 0) return std::string();
  std::string out(static_cast<size_t>(alen), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wlen, &out[0], alen, nullptr, nullptr);
  return out;
}

uint32_t GetOsVersion() {
  OSVERSIONINFOA info;
  memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return 0;
  // Major version in the low 16 bits, minor in the high ones: 6.1 gives 0x00010006. The result is
  // 0 when the version cannot be read.
  return (info.dwMajorVersion & 0xFFFF) | ((info.dwMinorVersion & 0xFFFF) << 16);
}

// Returns the process id without waiting for the program to end, or -1 with the error stored.
int StartProgram(const std::string& path, const std::string& args, bool show, int* error) {
  // The process is always created directly; the command line is a string of
  // any length.
  std::string cmd = "\"" + path + "\"";
  if (!args.empty()) cmd += " " + args;
  // CreateProcessA takes a writable command line, so it gets a copy with its own terminating zero.
  // The quotes around the path keep a folder name with spaces in one piece, as no separate
  // application name is passed.
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  STARTUPINFOA si;
  memset(&si, 0, sizeof(si));
  si.cb = sizeof(si);
  // Without this flag wShowWindow would be ignored.
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show ? SW_SHOW : SW_HIDE;
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof(pi));
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (error != nullptr) *error = static_cast<int>(GetLastError());
    return -1;
  }
  // Closing the handles does not end the program; it only releases this side's references, which
  // would otherwise stay open.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(pi.dwProcessId);
}

namespace {

// The lookups of kinds 1 to 14, installed while the program's objects are
// constructed, before anything runs.
constexpr int kLookupKinds = 15;
// Indexed by kind. Slot 0 stays empty, since installing and looking up both require a kind above
// 0.
FieldNameLookup g_nameLookups[kLookupKinds] = {};
FieldKindLookup g_kindLookup = nullptr;

// Without an installed lookup, kind 1 gives the code itself, so the user still sees something; the
// other kinds give an empty text, which FormatFieldValue takes as "keep the value".
std::string LookUpName(int kind, const std::string& table, const std::string& value) {
  const FieldNameLookup lookup = (kind > 0 && kind < kLookupKinds) ? g_nameLookups[kind] : nullptr;
  if (lookup) return lookup(table, value);
  return kind == 1 ? value : std::string();
}

}  // namespace

// A later installation for the same kind replaces the earlier one; a kind outside 1 to 14 is
// ignored.
void InstallFieldNameLookup(int kind, FieldNameLookup lookup) {
  if (kind > 0 && kind < kLookupKinds) g_nameLookups[kind] = lookup;
}

void InstallFieldKindLookup(FieldKindLookup lookup) { g_kindLookup = lookup; }

// Changes the value in place according to the column's kind. Empty values stay empty, and a kind
// with neither a formatter nor a lookup leaves the value unchanged.
void FormatFieldValue(const ColumnFormat& format, std::string& value) {
  if (value.empty()) return;
  switch (format.kind) {
    // The value may hold several codes separated by commas. Each is trimmed and looked up alone,
    // and the names are joined in the same order: if "0" stands for "Buy" and "1" for "Sell", "0,
    // 1" becomes "Buy,Sell".
    case 1: {
      const std::string table = format.GetCodeTable();
      if (table.empty()) return;
      std::vector<std::string> codes;
      SplitString(value, ",", &codes, true, true);
      std::string joined;
      for (size_t i = 0; i < codes.size(); ++i) {
        if (i != 0) joined += ",";
        joined += LookUpName(1, table, TrimString(codes[i]));
      }
      if (!joined.empty()) value = joined;
      return;
    }
    case 2:
      value = FormatMoneyText(value);
      return;
    case 3:
      FormatAmountTwoDecimals(value);
      return;
    case 4:
      value = FormatDateText(value);
      return;
    case 5:
      value = FormatTimeText(value);
      return;
    case 11:
      value = FormatAmountText(value, 2);
      return;
    case 12:
      NormalizeAmountText(value);
      return;
    case 13:
      value = FormatPercent(value, 2);
      return;
    case 15:
      value = StripExtension(value);
      return;
    default:
      break;
  }
  // The names of kinds 6 to 9 and 14; no other kind has a lookup.
  const std::string name = LookUpName(format.kind, std::string(), value);
  if (!name.empty()) value = name;
}

std::string FormatFieldByName(const std::string& fieldName, const std::string& value) {
  ColumnFormat format;
  // Without an installed kind lookup the kind is 0 and the value comes back unchanged.
  format.kind = g_kindLookup ? g_kindLookup(fieldName) : 0;
  // For coded fields the field name also serves as the name of the code table; without it
  // FormatFieldValue would return early.
  if (format.kind == 1) format.SetCodeTable(fieldName);
  std::string copy = value;
  FormatFieldValue(format, copy);
  return copy;
}
