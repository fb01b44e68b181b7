/*
 * Turns the editor's input into a compiled formula stored in the formula map. The checks and the
 * compile come first and return early, so a refused name or a failed compile leaves map, tree and
 * session untouched. After that the formula is put into its map value, given its properties, and
 * announced to the manager, the kind tree and the host in that order. The session decides whether
 * a name already taken is an error, and a first save of a new formula changes it.
 */
#include "formulary/manager/FormulaSave.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/EditorChecks.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// The line and column (both from 0) of a byte position of text.
void LineAndColumn(const CString& text, int position, int& line, int& column) {
  line = column = 0;
  for (int i = 0; i < position && i < text.GetLength(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else if (text[i] != '\r') {
      ++column;
    }
  }
}

CString ExistsMessage(const CString& name) {
  CString message;
  message.Format("公式 \"%s\" 已经存在，请改名保存", name.GetString());
  return message;
}

}  // namespace

FormulaSaveResult SaveEditedFormula(EditSession& session, const FormulaSaveInput& input, CDlgFormulaMan* manager,
                                    HWND host) {
  FormulaSaveResult result;
  CMapVariabile* formulas = Library().formulas;
  if (input.text.IsEmpty()) {
    result.empty = true;
    return result;
  }
  CString name = input.name;
  name.Trim();
  name.MakeUpper();
  if (name.IsEmpty()) {
    result.message = "请输入名称！";
    return result;
  }
  // Without a map the result carries neither a message nor a formula.
  if (!formulas) return result;
  CString key = MakeFormulaKey(session.kind, name);
  CValue* entry = nullptr;
  bool renamed = false;
  if (session.mode & kEditExisting) {
    // A change of case alone is no rename, so the entry is kept under its key.
    renamed = name.CompareNoCase(session.loadedName) != 0;
    CValue* taken = nullptr;
    if (renamed && formulas->Lookup(key, taken)) {
      result.message = ExistsMessage(name);
      return result;
    }
    // entry stays null when the loaded formula has left the map; the save then stores it as a new
    // one.
    formulas->Lookup(MakeFormulaKey(session.kind, session.loadedName), entry);
  } else {
    formulas->Lookup(key, entry);
    if (entry && (session.mode & kEditNew)) {
      result.message = ExistsMessage(name);
      return result;
    }
  }

  CExpression* formula = new CExpression;
  if (input.addParams) input.addParams(formula);
  // The error list is shared, so it is emptied to leave only this compile's errors for the loop
  // below.
  ClearErrors();
  if (formula->SetText(input.text) != 0) {
    for (int i = 0; i < ErrorCount(); ++i) {
      const nodErrorInfo* error = GetError(i);
      int line = 0, column = 0;
      LineAndColumn(input.text, error->m_nBegin, line, column);
      result.errorLines.push_back(FormatCompileErrorLine(error->m_nCode, line, column, error->GetText1()));
      if (i == 0) result.caret = error->m_nBegin;
    }
    delete formula;
    return result;
  }

  formula->m_cKind = session.kind;
  CExpValue* value = AsFormulaValue(entry);
  bool isNew = value == nullptr;
  const CExpression* going = nullptr;  // the object the stored one replaces
  CString extra;                       // its text the editor does not show
  if (value) {
    // The same value object moves to the new key, so a tree node that points at it stays valid.
    if (renamed) {
      formulas->RemoveKey(MakeFormulaKey(session.kind, session.loadedName));
      formulas->RemoveFromOrder(value);
    }
    going = value->GetExpression();
    // Copied now because SetExpression releases the object that holds it.
    if (going) extra = going->m_strExtra;
    value->SetExpression(formula);  // releases the old formula
    if (renamed) formulas->AddValue(key, value);
  } else {
    value = new CExpValue(formula);
    formulas->AddValue(key, value);
  }
  formula->SetName(name);
  // Of the editor's flags only the top byte, bit 0x8000 and the favourite mark pass. The
  // 0x30000000 part of the second mask already lies in the top byte.
  DWORD style = input.chartChoice == CHART_MAIN ? STYLE_MAIN_CHART : STYLE_OWN_PANE;
  // the frequently used mark is the tree's (常用指标), not the editor's: a
  // formula stored anew keeps it
  style |= (input.styleFlags & 0xFF000000) | (input.styleFlags & 0x30008000) | (input.styleFlags & STYLE_FAVOURITE);
  formula->RemoveStyle(0xFFFFFFFF);
  formula->AddStyle(style);
  formula->SetDescription(input.description);
  if (input.passwordEnabled) formula->SetPassword(input.password);
  formula->SetNotes(input.notes);
  formula->SetEidolon(input.eidolon);
  if (input.hasPeriods) {
    formula->m_wDisabledPeriods = input.disabledPeriods;
    formula->m_wDefaultPeriod = input.defaultPeriod;
  }
  // the record's text the editor does not show (a file of another
  // installation may carry it) stays with the formula stored anew
  formula->m_strExtra = extra;

  // the windows on the replaced object turn to the whole new one
  if (manager) manager->FormulaObjectGoing(going, formula);

  CFormulaKindTree* page = manager ? manager->GetKindPage(session.kind) : nullptr;
  if (page && isNew) {
    // A missing root gives -1, and AddNode then puts the formula at the top level.
    int root = page->FindRoot(page->GetName());
    TreeNodeRecord record;
    record.value = value;
    record.text = name;
    record.type = TREE_NODE_FORMULA;
    record.kind = session.kind;
    record.image = record.selectedImage = formula->GetFavouriteImage();
    if (page->FindValue(value) < 0) page->AddNode(root, record);
  }
  // A second save must find the formula as its own entry instead of refusing the name as taken.
  // Mode 12 (new, for host) becomes 10 (existing, for host).
  if (session.mode & kEditNew) {
    session.loadedName = name;
    formula->AddStyle(STYLE_EDITOR_SAVED);
    session.mode = kEditExisting | (session.mode & kEditForHost);
  }
  // SendMessage returns only after the host has handled it, so the formula must be complete by
  // now.
  if (host) ::SendMessage(host, RegisteredMessage(MessageId::CompileUpdateData), 0, reinterpret_cast<LPARAM>(formula));
  result.errorLines.push_back(kCompilePassedLine);
  result.formula = formula;
  return result;
}
