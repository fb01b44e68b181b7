#pragma once
// Formula columns of the quote tables: the drawn output lines of an
// indicator formula become columns of the user group "自定义" (ids from
// 11324), and the formula is calculated for the table's instruments, each
// line's values going into its column. The calculation runs in the caller's
// thread and reports its progress to a progress window, whose continue flag
// (and the wake event of Stop) are polled between instruments.
//
// What the tables need of the indicator calculation (finding a formula, its
// outputs and their styles, the values of an output for an instrument) is
// FormulaColumnSource; the program installs the calculation's own at
// start. Until then the stand-in knows no formula.
#include <afxwin.h>

#include <cstring>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace FormulaOutputFlag {
constexpr DWORD Drawn = 0x200000;
constexpr DWORD Unnamed = 0x400000;
}  // namespace FormulaOutputFlag

// One output of a formula as the calculation describes it.
struct FormulaOutputInfo {
  CString name;
  DWORD flags = 0;
  // Style entries in order: 0 style bits, 1 colour, 2 line type, 3 width
  // (-1: none or automatic), 4 the format text.
  std::vector<long> style;
  CString format;
  bool formatIsNoValue = false;
};

class FormulaColumnSource {
 public:
  virtual ~FormulaColumnSource();
  // False when there is no such formula; `parameters` gets its parameter
  // text when it has parameters.
  virtual bool FindFormula(const CString& name, int kind, CString* parameters);
  // False when the formula has no output list; the outputs and the values
  // of the first output's parameters.
  virtual bool GetOutputs(const CString& name, int kind, std::vector<FormulaOutputInfo>* outputs,
                          std::vector<double>* parameterValues);
  // The shared line styles (colour and line type).
  virtual int GetLineStyleCount();
  virtual bool GetLineStyle(int index, COLORREF* colour, int* lineType);
  // The values of output `index` for the instrument.
  virtual bool Compute(const CString& name, int kind, int index, const CodeInfo& code, std::vector<double>* values);
  // The calculation's data buffer is no longer needed.
  virtual void FreeBuffer();
};

FormulaColumnSource& GetFormulaColumnSource();
void InstallFormulaColumnSource(FormulaColumnSource* source);

class StockUserInfo;

// One output line of the chosen formula.
struct FormulaColumnLine {
  CString name;
  DWORD style = 0;
  COLORREF colour = 0;
  int lineType = 0;
  int width = 0;
  CString format;
  int columnId = 0;
  std::vector<double> values;
  StockUserInfo* stock = nullptr;
  void Clear() { values.clear(); }
  // The text of a value ("%.3f" unless the line has a format).
  CString FormatValue(size_t index) const;
};

#pragma pack(push, 1)
// The calculation request: the instrument, 8 zero bytes, its name.
struct FormulaCalcRequest {
  CodeInfo code;
  BYTE zero[8];
  char name[32];
  void Clear() { std::memset(zero, 0, sizeof zero + sizeof name); }
  void SetName(const char* text);
  CString GetName() const;
};
#pragma pack(pop)
static_assert(sizeof(FormulaCalcRequest) == 48, "the calculation request is 48 bytes");

// The progress record of "QEL_DOWNLOADDATA_MSG" (wParam 2) and its text.
struct FormulaProgress {
  int32_t state;
  int32_t total;
  int32_t done;
  char text[64];
};

namespace FormulaProgressState {
constexpr int Start = 0;
constexpr int End = 2;
constexpr int Progress = 5;
}  // namespace FormulaProgressState

namespace FormulaCalcFlag {
constexpr UINT Single = 1;
constexpr UINT Begin = 2;
constexpr UINT End = 4;
constexpr UINT Append = 0x10;
}  // namespace FormulaCalcFlag

class CFinancialCalc {
 public:
  explicit CFinancialCalc(CWnd* progress = nullptr);
  virtual ~CFinancialCalc();
  CFinancialCalc(const CFinancialCalc&) = delete;
  CFinancialCalc& operator=(const CFinancialCalc&) = delete;

  // Ends a calculation under way: clears the caller's continue flag and
  // signals the wake event; 0 when nothing runs.
  virtual int Stop();
  virtual void SetupLineColumns(std::vector<FormulaColumnLine*>*) {}
  virtual void ShowLineResult(int, FormulaColumnLine*, StockUserInfo*, int*, UINT) {}
  virtual void CalcStock(FormulaCalcRequest* request, StockUserInfo* stock, UINT flags);
  virtual void CalcStocks(const CArray<StockUserInfo*, StockUserInfo*>& stocks, const FormulaCalcRequest* model);
  virtual void CalcNamedStocks(const CStringArray& names, const FormulaCalcRequest* model);

  // 1 when the formula's lines are set up.
  int SetIndicator(const CString& name, int kind);
  // "(%s)" of the values ("%.3f" without trailing zeros, joined by ",").
  static CString FormatParamValues(const std::vector<double>& values);
  FormulaColumnLine* GetLine(int index);
  void TrimLines(int count);
  void FreeLines();
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  const CString& GetIndicatorName() const { return m_indicator.name; }
  const CString& GetValueText() const { return m_indicator.valueText; }
  WORD GetIndicatorWord() const { return m_indicator.word; }
  void SetProgressWindow(CWnd* window) { m_pProgressWnd = window; }

 protected:
  bool Continues() const;
  int* Report(int state, int total, int done, const char* text);
  void NextAutomaticColour(FormulaColumnLine* line);

  HANDLE m_hWake = nullptr;
  int* m_pContinue = nullptr;
  int m_nStopState = 0;
  CWnd* m_pProgressWnd = nullptr;
  FormulaCalcRequest m_request{};
  struct Indicator {
    CString name;
    CString parameters;
    CString valueText = "(%s)";
    WORD word = 0;  // low byte the kind; 2048 parameters, 4096 set up again
  } m_indicator;
  std::vector<FormulaColumnLine*> m_lines;
  CMap<int, int, int, int> m_widths;
  int m_nNextStyle = 0;
};
