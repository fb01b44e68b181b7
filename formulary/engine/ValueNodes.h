#pragma once
#include <mutex>
// Value nodes: the polymorphic objects that formula maps hold and the
// evaluator walks. CValue is the empty base (yields 0); CNumericValue a
// numeric constant or parameter with range, step and description;
// CExpValue stands for a whole formula (formula mode) or for a combined
// selection condition (condition mode) and evaluates or stores it on demand;
// CFunExpresion is one built-in function of the registry with its handler.
//
// The kind bits of the style word identify the class; the other bits belong
// to the users (0x200000 drawn line, 0x400000 unnamed line). Every pointer
// member is owned by its node except a function's handler.
#include <afx.h>

#include "formulary/engine/FormulaValue.h"

class CExpression;
class UnionSelCondition;
class CMapVariabile;
struct FormulaLineData;
class CFunExpresion;

enum ValueStyle : DWORD {
  VALUE_DRAWN_LINE = 0x200000,
  VALUE_UNNAMED_LINE = 0x400000,
  VALUE_FORMULA = 0x800000,
  VALUE_NUMERIC = 0x1000000,
  VALUE_FUNCTION = 0x2000000,
  VALUE_ARGUMENT = 0x4000000,
  VALUE_CONDITION = 0x8000000,
  VALUE_VARIABLE_ARGUMENTS = 0x10000000,
};

// A built-in function's handler: fills result and returns it; status starts
// at -1 and becomes 0 or above when the call has no value.
using FunctionHandler = DoubleValue* (*)(DoubleValue* result, CExpression* formula, FunctionArgs* args,
                                         CalcContext* ctx, int* status);

// What the last series calculation of a CExpValue produced.
struct SeriesCall {
  DoubleValue* m_pValues = nullptr;
  int m_nStart = 0;
  int m_nCount = 0;
};

class CValue : public CObject {
  DECLARE_DYNCREATE(CValue)
 public:
  CValue() = default;
  ~CValue() override;

  virtual void SetData(void* data) { m_pData = data; }
  virtual double GetValue(CalcContext* ctx) { return 0.0; }
  virtual int CalcSeries(FormulaLineData** result, int start, int end, CalcContext* ctx) { return 0; }
  virtual void Reparse() {}
  virtual CObject* GetObject() { return nullptr; }
  virtual CExpression* GetCompiledExpression() { return nullptr; }
  virtual void* GetData() { return nullptr; }
  virtual void FreeCompiled() {}
  virtual void Clear() {}
  virtual CString GetMapKey() { return CString(); }
  virtual CString GetHelpText() { return CString(); }
  virtual int Find(LPCSTR text, CString& out, DWORD fields) { return 0; }

  DWORD GetStyle() const { return m_dwStyle; }
  DWORD IsStyle(DWORD mask) const { return m_dwStyle & mask; }
  void AddStyle(DWORD mask) { m_dwStyle |= mask; }
  void RemoveStyle(DWORD mask) { m_dwStyle &= ~mask; }
  void SetStyle(DWORD style) { m_dwStyle = style; }

  void* m_pData = nullptr;
  DWORD m_dwStyle = 0;
};

class CNumericValue : public CValue {
  DECLARE_DYNCREATE(CNumericValue)
 public:
  CNumericValue();
  ~CNumericValue() override;
  void Serialize(CArchive& ar) override;
  double GetValue(CalcContext* ctx) override;

  virtual double GetMax() const;
  virtual double GetMin() const;
  virtual double GetStep() const;
  virtual CString GetDescription() const;
  // minimum = range[0], maximum = range[1], value = range[2].
  virtual void SetRange(const float range[3]);
  // Copies value, maximum, minimum and step from another CNumericValue.
  virtual void CopyFrom(CValue* source);

  void SetValue(double value);
  void SetMax(double value);
  void SetMin(double value);
  void SetStep(double value);
  void SetDescription(LPCSTR text);
  bool HasValue() const { return m_pData != nullptr; }

  double* m_pMax = nullptr;
  double* m_pMin = nullptr;
  double* m_pStep = nullptr;
  CString* m_pDescription = nullptr;

 private:
  static void SetNumber(double*& slot, double value);
};

// Marker bytes of a stored CExpValue.
enum ExpValueMarker : BYTE {
  EXPVALUE_NONE = 0,
  EXPVALUE_FORMULA = 1,
  EXPVALUE_CONDITION = 2,
};

class CExpValue : public CValue {
  DECLARE_DYNCREATE(CExpValue)
 public:
  CExpValue();
  // A value in formula mode that owns formula.
  explicit CExpValue(CExpression* formula);
  ~CExpValue() override;

  void Serialize(CArchive& ar) override;
  double GetValue(CalcContext* ctx) override;
  int CalcSeries(FormulaLineData** result, int start, int end, CalcContext* ctx) override;
  void Reparse() override;
  CObject* GetObject() override;
  // Compiles the held formula when it is not yet compiled, under the lock
  // below; the formula, or null when it does not compile.
  CExpression* GetCompiledExpression() override;
  void* GetData() override { return m_pData; }
  void FreeCompiled() override;
  void Clear() override;
  CString GetMapKey() override;
  int Find(LPCSTR text, CString& out, DWORD fields) override;
  virtual void CopyFrom(CExpression* source);
  virtual void ImportFrom(const struct ForeignExpress* record);

  bool IsConditionMode() const { return (m_dwStyle & VALUE_CONDITION) != 0; }
  CExpression* GetExpression() const;
  UnionSelCondition* GetCondition() const;
  void SetExpression(CExpression* formula);
  void SetCondition(UnionSelCondition* condition);

  SeriesCall& GetSeriesCall() { return m_call; }
  CMapVariabile* GetParamMap() const { return m_pParams; }
  // The drawing-style record of a drawn line: the values written after the
  // line (drawing style, colour, line type ...) in the order written; null
  // when none was written.
  CMapVariabile* GetStyleRecord() const { return m_pParams; }
  // Puts value in front of the earlier parameters, named "PARAM%i".
  void AddParam(CValue* value);
  // Renames the held formula inside a formula map (results below).
  int Rename(LPCSTR newName, CMapVariabile* formulas);

  // Reads a stored value as its owner does: the marker byte first; null for
  // the marker 0.
  static CExpValue* LoadFromArchive(CArchive& ar);

  enum RenameResult {
    RENAME_NOTHING = 0,
    RENAME_SAME_NAME = 1,
    RENAME_TAKEN = 2,
    RENAME_DONE_GLOBAL = 3,
    RENAME_NOT_IN_MAP = 4,
    RENAME_DONE = 5,
  };

 private:
  void DeleteHeld();
  SeriesCall m_call;
  CMapVariabile* m_pParams = nullptr;
};

// The formula or union-condition value a map value is, else null. A style
// test, not a type test: a shared map holds values made by the host's copy
// of the engine and by the formula library's.
inline CExpValue* AsFormulaValue(CValue* value) {
  return value && value->IsStyle(VALUE_FORMULA | VALUE_CONDITION) ? static_cast<CExpValue*>(value) : nullptr;
}

// Entry 3 of the table the host lends the formula library: the host's
// formula change callback (map value or formula, isNew, reserved, the
// operation character), answering 1, or 0 when it had nothing to act on.
using FormulaChangeCallback = int (*)(void* item, int isNew, int reserved, char op);

class CFunExpresion : public CValue {
  DECLARE_DYNCREATE(CFunExpresion)
 public:
  CFunExpresion();
  CFunExpresion(WORD id, LPCSTR name, short argumentCount, FunctionHandler handler);
  ~CFunExpresion() override;

  CString GetHelpText() override;
  int Find(LPCSTR text, CString& out, DWORD fields) override;
  virtual double GetConstant() { return 0.0; }
  virtual int SetParamCount(short count);
  virtual int SetName(const CString* name);
  virtual void LoadHelpText();

  LPCSTR GetName() const { return m_pName ? m_pName->GetString() : ""; }
  CString GetDescription();
  CString GetUsageText() const;
  int GetInsertText(CString& out);
  int Invoke(CExpression* formula, FunctionArgs* args, CalcContext* ctx, double* result);

  static int CategoryOf(WORD id);

  WORD m_wId = 0;
  int m_nCategory = 0;
  CString* m_pName = nullptr;
  short m_nArgumentCount = 0;
  CString* m_pHelp = nullptr;
  CString* m_pDescription = nullptr;
  FunctionHandler m_pHandler = nullptr;
};

// The folder of FunctionHelp.cfg (the settings folder, with a trailing
// separator); the program folder's "Setting\" unless set.
void SetFormulaSettingsFolder(LPCSTR folder);
CString GetFormulaSettingsFolder();

// Held while a formula is compiled on behalf of a reference to it, and while
// a reference checks whether its formula is being compiled.
std::recursive_mutex& CompileMutex();
