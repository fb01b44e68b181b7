#pragma once
// The state of one loaded formula library: its manager, its host window, the
// three formula maps (the host's, received in the handshake, or its own) and
// what else the host handed over.
#include <afx.h>

#include <memory>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/KeyboardWizard.h"
#include "quotation/controls/dialogs/ControlColors.h"

class CDlgFormulaMan;

// The host table: the pointer array object the host answers "Compile Data"
// with wParam 0.
struct HostPointerArray {
  void* vtable;
  void** elements;
  int32_t count;
};
constexpr int kHostTableMinimum = 9;

struct FormularyLibrary {
  CDlgFormulaMan* manager = nullptr;
  HWND hostWindow = nullptr;
  HWND boundHost = nullptr;  // the window whose table gave the maps
  intptr_t openMode = 0;
  CMapVariabile* formulas = nullptr;
  CMapVariabile* variables = nullptr;
  CMapVariabile* functions = nullptr;
  bool ownMaps = false;  // created here, so freed here; the host's never
  FormulaChangeCallback changeCallback = nullptr;
  void* helperSettings[2] = {};
  void* hostImageList = nullptr;
  void* hostStringMap = nullptr;
  void* hostCommandMap = nullptr;
  // The host of the library's own engine: the host window, asked with
  // "Compile Data" for instruments, day histories and records.
  std::unique_ptr<FormulaHost> formulaHost;
  // SetControlColor: the host's table lent by reference (kind 1), or a
  // copy with brushes of the library's own.
  const ControlColorTable* controlColours = nullptr;
  ControlColorTable colourCopy;
  bool coloursCopied = false;
  // The keyboard wizard, made on the first request 0x500 that finds a
  // factory, and the last position request 0x600 gave it.
  std::unique_ptr<IKeyboardWizard> keyboardWizard;
  KeyboardPosition keyboardPosition;
  // Where the tree files live; the program's Setting folder by default.
  CString settingFolder;
};
FormularyLibrary& Library();

// The handshake: asks the host window for its table once per library; a host
// without a table (or a short one) leaves the library with maps of its own.
// The library's engine is given what the host gives its own: the host
// window as the host of its formulas' data queries, the host's formula data
// source as the default one (element 4) and the readers of the host's
// records (element 11, where the host lends them); without them a formula
// the library's windows calculate reads no real-time, finance or capital
// value and no other instrument's data.
void BindHostObjects(HWND parent);
// Frees the maps the library created; the host's stay.
void ReleaseOwnMaps();
// The formula of a name: an exact name (without regard to case) first, then
// the first formula whose name contains it. Null before the maps exist and
// for an empty name.
CExpression* FindExpressionByName(LPCSTR name);
// Tells the host that a formula changed; 1 when it has a callback.
int NotifyHostFormulaChange(CExpression* formula, char op);
// Tells the host window that a formula of the map was renamed or is about
// to be freed ("Compile Update Data" with the formula, as after a save), so
// that the charts drawing it follow it or let go of it.
void TellHostFormulaChanged(CExpression* formula);
// Shows an instrument in the host window, as a stock dropped on it ("Compile
// Drag Data" with the record of its code); nothing without a host window.
void ShowInstrumentInHost(const CodeInfo& code);
// Replaces the source of a formula of the map by text; 1 when it compiled.
int ReplaceFormulaSource(CExpression* formula, LPCSTR text);
// SetControlColor's work: kind 1 keeps a reference to the host's table;
// any other kind copies its colours and makes the copy's brushes anew (the
// host's brushes stay the host's); a null table changes nothing.
void SetControlColours(int kind, const ControlColorTable* table);
// Deletes the copy's brushes.
void ReleaseControlColours();
// The folder of the tree files.
CString SettingFolder();
