#pragma once
// The checks behind the formula editors' small windows: the password and
// name entry, the disabled analysis periods and their default period, and
// the lines of the compile-error list. The windows show what these decide.
#include <afx.h>

#include <vector>

class CExpression;

// Entry modes of the password and name entry.
constexpr int kEntryName = 1;  // a plain name; any other mode is a password

// Null when the entry may close the dialog, else the message to show (the
// dialog keeps open with the focus in the entry).
const char* CheckEntry(int mode, const CString& entry, const CExpression* formula, const CString& expected);

struct AnalysisPeriod {
  const char* name;
  WORD bit;
};
constexpr int kAnalysisPeriodCount = 10;
extern const AnalysisPeriod kAnalysisPeriods[kAnalysisPeriodCount];
extern const char* const kDefaultPeriodName;  // "日线"

// The bit of a period name (trimmed), 0 for none.
WORD PeriodBitOfName(const CString& name);
// The mask of the ticked periods (one flag per period, in table order).
WORD DisabledPeriodMask(const bool ticked[kAnalysisPeriodCount]);

// The default-period choice: the names offered (every period not ticked) and
// the one selected ("" when none is).
struct PeriodChoice {
  std::vector<CString> names;
  CString selected;
};
// After a tick: the offered names, and the remembered selection kept when it
// is still offered, else "日线" when that is offered and nothing was
// remembered.
PeriodChoice RebuildPeriodChoice(const bool ticked[kAnalysisPeriodCount], const CString& remembered);

// A line of the compile-error list for an error record; the record's text
// loses its line breaks.
CString FormatCompileErrorLine(int code, int line, int column, const CString& text);
extern const char* const kCompilePassedLine;  // "公式编译（测试）通过!"

// The check mark of a style item of the formula editor's menu for the style
// word of the formula being edited: 10070 "设置公式为财务数据输出" is checked
// exactly when bit 0x10000000 is set, 10071 "设置公式为保护" when 0x20000000
// is; -1 for every other command (left as it is).
int StyleItemCheck(UINT command, DWORD style);
// The number of characters of a GBK text: a byte of 0x80 or above counts,
// with the byte after it, as one; 0 for a null text.
int CountGbkCharacters(const char* text);
