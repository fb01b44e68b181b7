#pragma once
// Display texts of amounts, prices, percentages, dates and times; checks of
// typed input; conversion of list fields by their display kind; starting
// other programs. The functions keep no state. Texts are GBK byte strings,
// the decimal point is "." and the thousands separator ",".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/foundation/WinRecords.h"

// Display format of one list field. Kinds: 1 code (through the code table of
// option "d"), 2 money, 3 amount with two decimals, 4 date, 5 time, 6 variety
// name, 7 warehouse name, 8 city name, 9 ETF variety name, 11 amount,
// 12 normalised amount, 13 percentage, 14 variety abbreviation, 15 file name
// without extension; any other kind leaves the value unchanged.
struct ColumnFormat {
  int kind = 0;
  std::map<std::string, std::string> options;

  std::string GetCodeTable() const;
  void SetCodeTable(const std::string& table);
};

// Number texts.
// Rounds at maxDecimals (half up, on the text's next digit), optionally groups
// the integer part by thousands, cuts trailing zeros and pads to minDecimals.
std::string FormatNumberText(const std::string& text, bool group, int minDecimals, int maxDecimals);
std::string FormatAmount(double value, int decimals);
std::string FormatAmountText(const std::string& text, int decimals);
std::string FormatRoundedAmount(double value, int decimals);
std::string FormatDecimals(double value, uint16_t decimals);
std::string FormatPercentText(const std::string& text, int decimals);
std::string FormatPercent(const std::string& text, int decimals);
std::string FormatDouble3(double value);
std::string Int64ToText(int64_t value);
int64_t TextToInt64(const std::string& text);
std::string RemoveChar(const std::string& text, char ch);
std::string RemoveCommas(const std::string& text);
int SignificantLength(const std::string& text);
uint16_t GetDecimalCount(double value);
// Keeps `decimals` decimals: the next digit rounds up from 6, a 5 rounds down,
// negative values are truncated toward zero; 1e-9 is added to the result.
// Values too large for the computation are left unchanged.
void RoundToDecimals(double& value, int decimals);
int TruncateWithEpsilon(double value, double epsilon);
bool IsZeroValue(double value);
int CompareDouble(double a, double b, double epsilon);
// The amount in Chinese capital numerals ("壹仟零壹元伍角"); empty for a
// negative amount or one of more than 15 digits in fen.
std::string MoneyToChineseUpper(double value);

// Dates and times.
std::string GetTimeText();
std::string GetLocalTimeText(bool withColons);
std::string FormatTimeText(const std::string& text);
std::string FormatDateText(const std::string& text);
void FormatDateCompact(const SYSTEMTIME& t, std::string& out);
std::string FormatDateDashed(const SYSTEMTIME& t);
std::string FormatTimeOfDay(const SYSTEMTIME& t);
void FormatTimeOfDay(const SYSTEMTIME& t, std::string& out);
std::string SecondsToTimeText(unsigned int seconds);
void ParseDateTimeCompact(const std::string& text, SYSTEMTIME& t);
void ParseDateTimeDashed(const std::string& text, SYSTEMTIME& t);
// first - second in whole days (half a second toward the sign, truncated).
int DaysBetweenTimes(const SYSTEMTIME& first, const SYSTEMTIME& second);
// The same for two date-time controls (anything with GetTime(SYSTEMTIME*)).
template <class DateTimeCtrl>
int DaysBetween(DateTimeCtrl& first, DateTimeCtrl& second) {
  SYSTEMTIME a = {}, b = {};
  first.GetTime(&a);
  second.GetTime(&b);
  return DaysBetweenTimes(a, b);
}
std::string AppendTimeStamp(const std::string& prefix);
// The OLE date value (days since 30 December 1899) of a time.
double OleDateOf(const SYSTEMTIME& t);

// Checks of typed texts.
bool IsValidInputText(const std::string& text);
bool IsAllDigits(const std::string& text);
bool IsNotBlank(const std::string& text);
bool IsNumericText(const std::string& text);
bool IsMobileNumber(const std::string& text);
bool IsPostCode(const std::string& text);
bool ContainsNoCase(const std::string& text, const std::string& part);

// Other functions.
char FirstChar(const std::string& text);
std::string FormatBracketed(const std::string& prefix, const std::string& text);
std::string StripExtension(const std::string& text);
bool SplitByText(const std::string& text, char sep, std::vector<std::string>& pieces);
void ParseRectText(const std::string& text, RECT& rect);
// "%XX" gives the byte XX ("%0A" gives CR LF), "+" a blank; the bytes are
// then read as UTF-8 and converted to GBK. A "%" not followed by two
// hexadecimal digits is kept as it is.
std::string DecodeUrlText(const std::string& text);
uint32_t GetOsVersion();
// Starts the program with the arguments, shown or hidden; the new process's
// id, or -1 with the system error code stored through `error` (when given).
int StartProgram(const std::string& path, const std::string& args, bool show, int* error);
void FormatFieldValue(const ColumnFormat& format, std::string& value);
// The names some field kinds show come from the server tables of the
// business data folder, each table installing its lookup where it is
// compiled: kind 1 a code table's name of a code (`table` names the table),
// 6 and 14 a variety's name and abbreviation, 7 a warehouse's name, 8 a
// city's and 9 an ETF's. Without a lookup a code keeps its code and the
// other kinds find no name (the value stays). Null takes a lookup back.
using FieldNameLookup = std::string (*)(const std::string& table, const std::string& value);
void InstallFieldNameLookup(int kind, FieldNameLookup lookup);
// The display kind of a field by its name (FormatFieldByName) comes from the
// field registry of the query lists, which installs it where it is compiled;
// without it every field has kind 0. Null takes it back.
using FieldKindLookup = int (*)(const std::string& fieldName);
void InstallFieldKindLookup(FieldKindLookup lookup);
std::string FormatFieldByName(const std::string& fieldName, const std::string& value);
