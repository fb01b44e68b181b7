/*
 * Computes the outputs of a formula for a list of stocks and hands them on as table columns.
 * SetIndicator looks the formula up and keeps one line per output; it has to run before a
 * calculation. CalcStocks and CalcNamedStocks then walk their lists and call CalcStock, which has
 * the source compute each line and passes the drawn ones to ShowLineResult. Formulas are reached
 * through GetFormulaColumnSource, whose built-in source finds none. A run can be ended early
 * through a flag that the progress window supplies or through an event, both polled in Continues.
 */
#include "quotation/grid/FormulaColumns.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
FormulaColumnSource* g_installedFormulaColumns = nullptr;
// These flags sit in the high byte of the indicator word; the low byte holds the formula kind.
constexpr WORD kHasParameters = 2048;
constexpr WORD kSetUpAgain = 4096;
constexpr WPARAM kProgressKind = 2;
constexpr int kMaxLineType = 5;
constexpr int kMaxLineWidth = 10;
constexpr int kStyleEntries = 5;

// Three decimals, then the tail is cut: 0.250 becomes 0.25 and 10.000 becomes 10. Zeros go first
// and stop at the point, so those of the whole part survive.
CString TrimZeros(double value) {
  CString text;
  text.Format("%.3f", value);
  if (text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

bool IsKnownKind(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }
}  // namespace

FormulaColumnSource::~FormulaColumnSource() = default;
bool FormulaColumnSource::FindFormula(const CString&, int, CString*) { return false; }
bool FormulaColumnSource::GetOutputs(const CString&, int, std::vector<FormulaOutputInfo>*, std::vector<double>*) {
  return false;
}
int FormulaColumnSource::GetLineStyleCount() { return 0; }
bool FormulaColumnSource::GetLineStyle(int, COLORREF*, int*) { return false; }
bool FormulaColumnSource::Compute(const CString&, int, int, const CodeInfo&, std::vector<double>*) { return false; }
void FormulaColumnSource::FreeBuffer() {}

// Callers need no null test: without an installed source they get one whose lookups fail.
// Installing null brings that one back. An installed source is not owned and must outlive its use.
FormulaColumnSource& GetFormulaColumnSource() {
  static FormulaColumnSource standIn;
  return g_installedFormulaColumns ? *g_installedFormulaColumns : standIn;
}

void InstallFormulaColumnSource(FormulaColumnSource* source) { g_installedFormulaColumns = source; }

CString FormulaColumnLine::FormatValue(size_t index) const {
  if (index >= values.size()) return "";
  CString text;
  // The line's format is a printf pattern for one double, so it must hold a single floating-point
  // conversion.
  if (!format.IsEmpty()) text.Format(format, values[index]);
  else text.Format("%.3f", values[index]);
  return text;
}

// A text that fills the field leaves no terminator, so the field must be read with its size, as
// GetName does, and not as a C string.
void FormulaCalcRequest::SetName(const char* text) {
  std::memset(name, 0, sizeof name);
  if (text) std::strncpy(name, text, sizeof name);
}

CString FormulaCalcRequest::GetName() const { return FixedText(name, sizeof name); }

CFinancialCalc::CFinancialCalc(CWnd* progress) : m_pProgressWnd(progress) { m_widths.InitHashTable(10); }

// A calculation is told to stop before the lines it writes to are deleted.
CFinancialCalc::~CFinancialCalc() {
  Stop();
  FreeLines();
}

// Works only while the wake event exists: without it the result is 0 and the continue flag stays
// as it is. The flag is cleared through its pointer before the pointer is dropped.
int CFinancialCalc::Stop() {
  if (!m_hWake) return 0;
  if (m_pContinue) *m_pContinue = 0;
  m_pContinue = nullptr;
  SetEvent(m_hWake);
  m_nStopState = 3;
  CloseHandle(m_hWake);
  m_hWake = nullptr;
  return 1;
}

// The line stays owned by this object, and the pointer is good until TrimLines removes that line.
FormulaColumnLine* CFinancialCalc::GetLine(int index) {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return nullptr;
  return m_lines[index];
}

// Deletes from the end, so the lines that remain keep their index and address: 5 lines cut to 3
// lose number 4, then number 3. A negative count removes all.
void CFinancialCalc::TrimLines(int count) {
  if (count < 0) count = 0;
  while (static_cast<int>(m_lines.size()) > count) {
    delete m_lines.back();
    m_lines.pop_back();
  }
}

void CFinancialCalc::FreeLines() { TrimLines(0); }

CString CFinancialCalc::FormatParamValues(const std::vector<double>& values) {
  CString joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) joined += ",";
    joined += TrimZeros(values[i]);
  }
  return joined;
}

// Takes the source's styles in turn, then random colours with line type 0 once they run out or a
// lookup fails. m_nNextStyle moves on only when a style was really taken.
void CFinancialCalc::NextAutomaticColour(FormulaColumnLine* line) {
  FormulaColumnSource& source = GetFormulaColumnSource();
  COLORREF colour = 0;
  int type = 0;
  if (m_nNextStyle < source.GetLineStyleCount() && source.GetLineStyle(m_nNextStyle, &colour, &type)) {
    ++m_nNextStyle;
    line->colour = colour;
    line->lineType = type;
    return;
  }
  line->colour = RGB(std::rand() & 0xFF, std::rand() & 0xFF, std::rand() & 0xFF);
  line->lineType = 0;
}

// Returns 1 when the indicator was taken over, 0 when the name or kind is refused, the formula is
// unknown or none of its outputs is drawn. The columns are first set up with null, even for a name
// that is then refused.
int CFinancialCalc::SetIndicator(const CString& name, int kind) {
  SetupLineColumns(nullptr);
  if (name.IsEmpty() || !IsKnownKind(kind)) return 0;
  FormulaColumnSource& source = GetFormulaColumnSource();
  m_indicator.word &= ~kSetUpAgain;
  CString parameters;
  if (!source.FindFormula(name, kind, &parameters)) return 0;
  // Replaces the kind and keeps the flags: 0x0801 with kind 4 becomes 0x0804.
  m_indicator.word = static_cast<WORD>((m_indicator.word & 0xFF00) | (kind & 0xFF));
  if (!parameters.IsEmpty()) {
    m_indicator.parameters = parameters;
    m_indicator.word |= kHasParameters;
  }
  std::vector<FormulaOutputInfo> outputs;
  std::vector<double> parameterValues;
  // The formula is known but its outputs can't be listed yet. The name is kept and the flag makes
  // CalcStock call this method again when a pass begins.
  if (!source.GetOutputs(name, kind, &outputs, &parameterValues)) {
    m_indicator.word |= kSetUpAgain;
    m_indicator.name = name;
    SetupLineColumns(&m_lines);
    return 1;
  }
  int drawn = 0;
  for (const FormulaOutputInfo& output : outputs)
    if (output.flags & FormulaOutputFlag::Drawn) ++drawn;
  if (drawn == 0) {
    FreeLines();
    m_indicator.name = name;
    return 0;
  }
  // Counts all outputs, not only the drawn ones, because CalcStock finds the line of output i at
  // index i.
  TrimLines(static_cast<int>(outputs.size()));
  m_nNextStyle = 0;
  // Seeded only when there are fewer styles than outputs, since random colours may then be needed.
  if (source.GetLineStyleCount() < static_cast<int>(outputs.size()))
    std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (size_t i = 0; i < outputs.size(); ++i) {
    const FormulaOutputInfo& output = outputs[i];
    // The parameter values belong to the whole formula, so they are taken once: 5, 10 and 20 give
    // "(5,10,20)".
    if (i == 0 && !parameterValues.empty()) {
      const CString values = FormatParamValues(parameterValues);
      if (values.IsEmpty()) m_indicator.valueText.Empty();
      else m_indicator.valueText.Format("(%s)", values.GetString());
    }
    if (i >= m_lines.size()) m_lines.push_back(new FormulaColumnLine);
    // A line object may be left from the formula before, so it is set back to its defaults before
    // anything is filled in.
    FormulaColumnLine* line = m_lines[i];
    *line = FormulaColumnLine();
    if (!(output.flags & FormulaOutputFlag::Drawn)) {
      line->style &= ~FormulaOutputFlag::Drawn;
      continue;
    }
    line->style = FormulaOutputFlag::Drawn;
    line->name = (output.flags & FormulaOutputFlag::Unnamed) ? CString() : output.name;
    if (line->name.CompareNoCase("REFLINE") == 0) {
      // A reference line is drawn in charts, never a column.
      line->style &= ~FormulaOutputFlag::Drawn;
      continue;
    }
    // Fewer than two entries means no colour was given. With two or more, a colour of -1 leads to
    // the same choice below, so a line takes one automatic colour at most.
    if (output.style.size() < 2) NextAutomaticColour(line);
    // The position gives the meaning: style bits, colour, line type, width, format. Entries past
    // the fifth are ignored.
    for (size_t entry = 0; entry < output.style.size() && entry < kStyleEntries; ++entry) {
      const long value = output.style[entry];
      switch (entry) {
        case 0:
          if (value != -1) line->style |= static_cast<DWORD>(value);
          break;
        case 1:
          if (value == -1) NextAutomaticColour(line);
          else line->colour = static_cast<COLORREF>(value);
          break;
        case 2:
          // -1 keeps the default and a type above 5 falls back to 0: 3 stays 3, 7 becomes 0. The
          // width works the same way with a limit of 10.
          if (value != -1) line->lineType = value > kMaxLineType ? 0 : static_cast<int>(value);
          break;
        case 3:
          if (value != -1) line->width = value > kMaxLineWidth ? 0 : static_cast<int>(value);
          break;
        case 4:
          // Only the presence of the fifth entry counts; its number is not used.
          if (output.formatIsNoValue) line->Clear();
          else line->format = output.format;
          break;
      }
    }
  }
  m_indicator.name = name;
  SetupLineColumns(&m_lines);
  return 1;
}

bool CFinancialCalc::Continues() const {
  // The flag lives outside this object and is read through the pointer each time. Without a flag
  // and an event the run goes on to its end.
  if (m_pContinue && *m_pContinue == 0) return false;
  // Polled without waiting: a stop is seen at the next instrument.
  if (m_hWake && WaitForSingleObject(m_hWake, 0) == WAIT_OBJECT_0) return false;
  return true;
}

// Handles one stock of a pass. Single stores the request for later calls without one, and Single
// or Begin opens the output and retries a setup that was put off.
void CFinancialCalc::CalcStock(FormulaCalcRequest* request, StockUserInfo* stock, UINT flags) {
  if (request && (flags & FormulaCalcFlag::Single)) m_request = *request;
  FormulaColumnSource& source = GetFormulaColumnSource();
  const int kind = m_indicator.word & 0xFF;
  std::vector<FormulaOutputInfo> outputs;
  std::vector<double> parameterValues;
  const bool listed = source.GetOutputs(m_indicator.name, kind, &outputs, &parameterValues);
  if (flags & (FormulaCalcFlag::Single | FormulaCalcFlag::Begin)) {
    ShowLineResult(-1, nullptr, nullptr, nullptr, flags);
    if (m_indicator.word & kSetUpAgain) SetIndicator(m_indicator.name, kind);
  }
  if (listed) {
    int drawn = 0;
    for (const FormulaOutputInfo& output : outputs)
      if (output.flags & FormulaOutputFlag::Drawn) ++drawn;
    if (drawn == 0) {
      FreeLines();
      return;
    }
    int column = 0;
    int start = 0;
    // Without a request the code of the last Single call is used.
    const CodeInfo code = request ? request->code : m_request.code;
    for (size_t i = 0; i < outputs.size() && Continues(); ++i) {
      FormulaColumnLine* line = GetLine(static_cast<int>(i));
      if (!line) break;
      line->Clear();
      line->stock = stock;
      source.Compute(m_indicator.name, kind, static_cast<int>(i), code, &line->values);
      if (line->style & FormulaOutputFlag::Drawn) ShowLineResult(column++, line, stock, &start, flags);
    }
  }
  // The closing call has no line. It is also reached when the outputs could not be listed or the
  // loop was stopped early.
  if (flags & (FormulaCalcFlag::Single | FormulaCalcFlag::End)) ShowLineResult(-1, nullptr, nullptr, nullptr, flags);
}

// Sent and not posted, because the record is a local that must live until the window has read it.
// The answer is taken as the address of the continue flag; null when there is no window.
int* CFinancialCalc::Report(int state, int total, int done, const char* text) {
  if (!m_pProgressWnd || !::IsWindow(m_pProgressWnd->GetSafeHwnd())) return nullptr;
  FormulaProgress record{};
  record.state = state;
  record.total = total;
  record.done = done;
  // The record starts zeroed and the copy leaves out the last byte, so a long text is cut but
  // still terminated.
  if (text) std::strncpy(record.text, text, sizeof record.text - 1);
  return reinterpret_cast<int*>(m_pProgressWnd->SendMessage(RegisteredMessage(MessageId::DownloadData), kProgressKind,
                                                            reinterpret_cast<LPARAM>(&record)));
}

namespace {
// The flags of entry i of n: the first begins, the last ends; a single
// entry does both, so its table is shown again.
UINT EntryFlags(int i, int n) {
  UINT flags = FormulaCalcFlag::Append;
  if (i == 0) flags |= FormulaCalcFlag::Begin;
  if (i == n - 1) flags |= FormulaCalcFlag::End;
  return flags;
}
}  // namespace

void CFinancialCalc::CalcStocks(const CArray<StockUserInfo*, StockUserInfo*>& stocks, const FormulaCalcRequest* model) {
  m_widths.RemoveAll();
  const int count = static_cast<int>(stocks.GetSize());
  if (count == 0) return;
  FormulaCalcRequest request = model ? *model : FormulaCalcRequest{};
  if (!model) request.Clear();
  // The start report, with its total still -1, brings back the flag's address. It is set to 1 here
  // so that a 0 left in it does not end the run at once.
  m_pContinue = Report(FormulaProgressState::Start, -1, 0, nullptr);
  if (m_pContinue) *m_pContinue = 1;
  Report(FormulaProgressState::Progress, count, 0, nullptr);
  int last = 0;
  for (int i = 0; i < count; ++i) {
    if (!Continues()) break;
    if (stocks[i]) request.code = stocks[i]->codeInfo;
    CalcStock(&request, stocks[i], EntryFlags(i, count));
    Report(FormulaProgressState::Progress, count, i, nullptr);
    last = i;
  }
  // Sent after an early stop too, with the index of the last stock computed. The flag is then let
  // go, since it belongs to the progress window.
  Report(FormulaProgressState::End, count, last, nullptr);
  m_pContinue = nullptr;
  GetFormulaColumnSource().FreeBuffer();
}

void CFinancialCalc::CalcNamedStocks(const CStringArray& names, const FormulaCalcRequest* model) {
  m_widths.RemoveAll();
  const int count = static_cast<int>(names.GetSize());
  if (count == 0) return;
  FormulaCalcRequest request = model ? *model : FormulaCalcRequest{};
  if (!model) request.Clear();
  std::vector<FormulaOutputInfo> outputs;
  std::vector<double> parameterValues;
  GetFormulaColumnSource().GetOutputs(m_indicator.name, m_indicator.word & 0xFF, &outputs, &parameterValues);
  // Progress counts outputs, not names: 4 names with 3 outputs make a total of 12, and the name at
  // index 2 reports 6.
  const int perName = static_cast<int>(outputs.size());
  m_pContinue = Report(FormulaProgressState::Start, -1, 0, nullptr);
  if (m_pContinue) *m_pContinue = 1;
  Report(FormulaProgressState::Progress, count * perName, 0, nullptr);
  for (int i = 0; i < count; ++i) {
    if (!Continues()) break;
    if (names[i].IsEmpty()) continue;
    request.SetName(names[i]);
    // The instrument is known only by the name in the request, so the stock is null here and on to
    // ShowLineResult.
    CalcStock(&request, nullptr, EntryFlags(i, count));
    Report(FormulaProgressState::Progress, count * perName, i * perName, names[i]);
  }
  Report(FormulaProgressState::End, count * perName, 0, nullptr);
  m_pContinue = nullptr;
  GetFormulaColumnSource().FreeBuffer();
}
