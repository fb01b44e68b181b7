/*
 * Turns the values the editor's small windows hold into a message, a mask, a list of names or a
 * line of text, without touching a window or keeping state. The period functions share one table
 * whose order is also the order of the `ticked` flags, so index, name and bit must stay in step.
 */
#include "formulary/manager/EditorChecks.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormularyResource.h"
#include "platform/winuser.h"

const AnalysisPeriod kAnalysisPeriods[kAnalysisPeriodCount] = {
    {"分笔成交", 0x1},  {"1分钟线", 0x2}, {"5分钟线", 0x4}, {"15分钟线", 0x8}, {"30分钟线", 0x10},
    {"60分钟线", 0x20}, {"日线", 0x40},   {"周线", 0x80},   {"月线", 0x100},   {"多日线", 0x200},
};
const char* const kDefaultPeriodName = "日线";
const char* const kCompilePassedLine = "公式编译（测试）通过!";

// A non-empty `expected` outranks the formula, whose own password is asked only when `expected` is
// empty; with neither, any password is refused.
const char* CheckEntry(int mode, const CString& entry, const CExpression* formula, const CString& expected) {
  if (mode == kEntryName) return entry.IsEmpty() ? " 名称不能为空，请重新输入... " : nullptr;
  if (!expected.IsEmpty()) return entry == expected ? nullptr : " 确认密码输入错误，请重新输入... ";
  if (formula && formula->CheckPassword(entry)) return nullptr;
  return " 密码输入不对，请重新输入... ";
}

WORD PeriodBitOfName(const CString& name) {
  CString trimmed = name;
  trimmed.Trim();
  for (const AnalysisPeriod& p : kAnalysisPeriods)
    if (trimmed == p.name) return p.bit;
  return 0;
}

WORD DisabledPeriodMask(const bool ticked[kAnalysisPeriodCount]) {
  WORD mask = 0;
  for (int i = 0; i < kAnalysisPeriodCount; ++i)
    if (ticked[i]) mask |= kAnalysisPeriods[i].bit;
  return mask;
}

PeriodChoice RebuildPeriodChoice(const bool ticked[kAnalysisPeriodCount], const CString& remembered) {
  PeriodChoice choice;
  for (int i = 0; i < kAnalysisPeriodCount; ++i)
    if (!ticked[i]) choice.names.push_back(kAnalysisPeriods[i].name);
  CString wanted = remembered;
  wanted.Trim();
  if (wanted.IsEmpty()) wanted = kDefaultPeriodName;
  // A remembered name that is now ticked leaves the selection empty: with 周线 remembered and
  // ticked, 日线 does not take its place.
  for (const CString& name : choice.names)
    if (name == wanted) choice.selected = name;
  return choice;
}

CString FormatCompileErrorLine(int code, int line, int column, const CString& text) {
  CString clean = text;
  clean.Remove('\r');
  clean.Remove('\n');
  CString out;
  out.Format("错误号:%i;错误信息:%s (%s)错误行列:%i-%i", code, clean.GetString(), GetErrorText(code).GetString(), line,
             column);
  return out;
}

// -1 stands apart from MF_UNCHECKED, which is 0.
int StyleItemCheck(UINT command, DWORD style) {
  constexpr DWORD kFinanceOutput = 0x10000000;
  switch (command) {
    case ID_EDIT_MENU_FINANCE:
      return (style & kFinanceOutput) ? MF_CHECKED : MF_UNCHECKED;
    case ID_EDIT_MENU_PROTECT:
      return (style & STYLE_HIDDEN) ? MF_CHECKED : MF_UNCHECKED;
    default:
      return -1;
  }
}

int CountGbkCharacters(const char* text) {
  if (!text) return 0;
  int count = 0;
  // Testing p[1] keeps the step of two from passing the terminator: 'A', 0xD6, 0xD0 counts 2, and
  // so does 'A', 0xD6.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++count) {
    // a lead byte takes the byte after it (a text cut after a lead byte ends)
    if (*p >= 0x80 && p[1]) p += 2;
    else ++p;
  }
  return count;
}
