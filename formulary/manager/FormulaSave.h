#pragma once
// Compile-and-store of the formula editor ("编译公式", F7, and "保存"): checks
// the name, compiles the source into a new formula, stores it in the formula
// map under its key, adds a new formula to the manager's tree and tells the
// host with "Compile Update Data". The edit dialog fills the input from its
// fields and shows what the result says.
#include <afx.h>

#include <functional>
#include <vector>

class CExpression;
class CDlgFormulaMan;

// Mode bits of an edit session.
constexpr int kEditExisting = 2;
constexpr int kEditNew = 4;
constexpr int kEditForHost = 8;

struct EditSession {
  int mode = kEditNew;
  BYTE kind = 1;
  CString loadedName;  // the name the formula had when the dialog loaded it
};

enum ChartChoice { CHART_OWN_PANE = 1, CHART_MAIN = 2 };

struct FormulaSaveInput {
  CString text;
  CString name;
  int chartChoice = CHART_OWN_PANE;
  DWORD styleFlags = 0;
  CString description;
  CString password;
  bool passwordEnabled = false;
  CString notes;
  CString eidolon;
  bool hasPeriods = false;
  WORD disabledPeriods = 0;
  WORD defaultPeriod = 0;
  // Gives the new formula its parameters before it is compiled.
  std::function<void(CExpression*)> addParams;
};

struct FormulaSaveResult {
  // The stored formula, or null; empty is set for an empty source (the
  // dialog reports it).
  CExpression* formula = nullptr;
  bool empty = false;
  CString message;                  // a message box text, empty when none
  std::vector<CString> errorLines;  // the error list: errors, or the pass line
  int caret = -1;                   // where the first error puts the caret
};

FormulaSaveResult SaveEditedFormula(EditSession& session, const FormulaSaveInput& input, CDlgFormulaMan* manager,
                                    HWND host);
