#pragma once
// The union calculation: tests one condition of a stock selection on one
// instrument. It calculates the output lines of the formula the condition
// names and compares a line with a number or with other lines of the same
// formula, at the last bar or at every bar, recording each bar that
// satisfies the condition as a hit (its date and bar index).
//
// Everything one calculation needs (the formula map, the data source, the
// host, the all-bars mode, the line counter) lives in its UnionCalcSettings,
// so calculations of several instruments may run on several threads.
#include <afx.h>

#include <map>

#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/LineRecords.h"

class CMapVariabile;
class CExpValue;
class CValue;
class FormulaHost;
struct DataSourceHolder;

// The named output lines a calculation reports to the host.
class LineNameList {
 public:
  LineNameList() = default;
  ~LineNameList();
  LineNameList(const LineNameList&) = delete;
  LineNameList& operator=(const LineNameList&) = delete;
  int Add(int index, LPCSTR name);
  void SetValue(int index, const double* value);
  DoubleValue* Lookup(int index) const;
  int GetCount() const { return (int)m_names.GetSize(); }

  struct Entry {
    int m_nIndex;
    CString m_strName;
  };
  CArray<Entry, const Entry&> m_names;
  std::map<int, DoubleValue*> m_values;
};

// The record sent to the host with the named lines.
struct NamedLinesNotice {
  LineNameList* m_pList;
  int m_nCounter;
};

struct UnionCalcSettings {
  CMapVariabile* m_pFormulas = nullptr;  // null: the shared formula map
  DataSourceHolder* m_pCurrent = nullptr;
  FormulaHost* m_pHost = nullptr;
  bool m_bAllBars = false;
  CArray<CExpValue*, CExpValue*> m_used;
  int m_nLineCounter = 0;
};

// One condition to calculate.
struct UnionCalc {
  CString m_strName;
  int m_nKind = 0;
  CString m_strLineA;
  CString m_strValue1;
  CString m_strValue2;
};

struct UnionHit {
  int m_nDate;
  int m_nIndex;
};

class CFormulaCalc {
 public:
  explicit CFormulaCalc(UnionCalcSettings* settings, LineNameList* names = nullptr);
  ~CFormulaCalc();
  CFormulaCalc(const CFormulaCalc&) = delete;
  CFormulaCalc& operator=(const CFormulaCalc&) = delete;

  int CalcLines(LPCSTR name, int kind, LPCSTR lineA, LPCSTR value1, LPCSTR value2, int start, int end);
  CValue* FindFormulaLine(LPCSTR lineText, LPCSTR name, int kind, BOOL prepare);
  void AddHit(int date, int index);
  FormulaLineData* GetOutput(int i) const;
  void TrimOutputs(int n);
  void PrepareOutputs(int count);
  // The date of bar i (truncated), or -1 without a date series.
  bool DateOf(int i, int* date) const;

  UnionCalcSettings* m_pSettings;
  FormulaLineData* m_pLineA = nullptr;
  FormulaLineData* m_pLineB = nullptr;
  FormulaLineData* m_pLineC = nullptr;
  CValue* m_pLineANode = nullptr;
  CValue* m_pLineCNode = nullptr;
  CValue* m_pLineBNode = nullptr;
  int m_nPrepared = 0;
  LineNameList* m_pNames;
  CArray<FormulaLineData*, FormulaLineData*> m_outputs;
  CArray<UnionHit, const UnionHit&> m_hits;
};

// A condition function: the number of hits in all-bars mode, else 1 when
// the last bar satisfies the test. For a quote-field condition (kind 18)
// quoteValue is the field's current value and the bar range is not used.
using UnionCalcFunction = int (*)(UnionCalc* condition, CFormulaCalc* calc, int start, int end, LPCSTR quoteValue);
UnionCalcFunction GetUnionCalcFunction(int type);
