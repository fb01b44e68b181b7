/*
 * Runs the formula editor dialog, from loading an expression into its controls to storing what the
 * user made of it. LoadFormula or NewFormula fills the controls and the session; SaveFormula
 * gathers them again, checks password and parameter grid, and passes them to SaveEditedFormula.
 * SaveAndClose builds on that with the default text, the group and the host's message, then hides
 * the window. CreateEditor has to come first, since OnInitDialog makes the editor, grid and
 * companion windows that the other methods use. Closing hides the dialog, so its members keep
 * their values until the next formula is loaded.
 */
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/EditorChecks.h"

#include <cstdlib>
#include <set>
#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/ErrorListDlg.h"
#include "formulary/manager/FormulaDefaults.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/FunctionChooser.h"
#include "formulary/manager/FunctionManDlg.h"
#include "formulary/manager/InputPassDlg.h"
#include "formulary/manager/NotesDlg.h"
#include "formulary/manager/OnlineList.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
constexpr int kEditorBottomGap = 40;
constexpr int kResultHeight = 38;
constexpr char kEmptySourceMessage[] = "必须至少有一个表达式，请重试！";
const char* const kGridHeadings[kParamColumns + 1] = {"", "参数名", "最小", "最大", "当前值", "步长"};
constexpr int kGridColumnWidth = 60;
// Picking modes of the insertion tree (message 1127).
constexpr WPARAM kPickFunction = kTreePickFunctionLabel;
constexpr WPARAM kPickFormula = kTreePickFormulaValue;
// The finance-output and protected bits the menu toggles.
constexpr DWORD kFinanceStyle = 0x10000000;
constexpr DWORD kProtectedStyle = 0x20000000;
constexpr UINT kDragApplyToHost = 4099;
constexpr int kInsertTreeWidth = 300;
constexpr int kInsertTreeHeight = 200;
// The item icons of the insertion tree's function groups and functions.
constexpr int kFunctionGroupImage = 2;
constexpr int kFunctionItemImage = 4;
// The insertion tree offers the first eleven function categories.
constexpr int kInsertCategoryCount = 11;

CString NumberText(double value) {
  CString text;
  text.Format("%g", value);
  return text;
}

}  // namespace

CDlgFormulaEdit::CDlgFormulaEdit(CDlgFormulaMan* manager)
    : CQelBaseDialog(IDD_FORMULA_EDIT, manager), m_pManager(manager) {
  // Kind 1 is the one for which SetChartChoice leaves the two chart buttons enabled.
  m_session.kind = 1;
}

CDlgFormulaEdit::~CDlgFormulaEdit() {
  if (m_pFunctions) {
    // The chooser's window goes before its object, while the object can still handle the messages
    // of its destruction.
    if (m_pFunctions->GetSafeHwnd()) m_pFunctions->DestroyWindow();
    delete m_pFunctions;
  }
  if (m_hKeys) ::DestroyAcceleratorTable(m_hKeys);
}

BOOL CDlgFormulaEdit::CreateEditor() {
  m_hKeys = ::LoadAccelerators(FormularyModule(), MAKEINTRESOURCE(IDR_FORMULA_EDIT_KEYS));
  // Without the table in the formulary module, the program's own resources are tried. If both fail
  // m_hKeys stays null and PreTranslateMessage leaves the shortcuts out.
  if (!m_hKeys) m_hKeys = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_FORMULA_EDIT_KEYS));
  return CreateFromTemplate(*this, IDD_FORMULA_EDIT, m_pManager);
}

CString CDlgFormulaEdit::DefaultStorePath() const { return SettingFolder() + "FomulaDefault.cfg"; }

BOOL CDlgFormulaEdit::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CRect frame;
  // The template's frame control only marks the place; its screen rectangle is turned into client
  // coordinates for the real grid.
  GetDlgItem(IDC_EDIT_GRID_FRAME)->GetWindowRect(&frame);
  ScreenToClient(&frame);
  m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, frame, this,
                IDC_EDIT_GRID);
  // View column 0 holds the row number, so the parameter cells stand in view columns 1 to
  // kParamColumns. SetGridCell and GetGridCell count cells from 0 and add this one.
  for (int column = 0; column <= kParamColumns; ++column)
    m_grid.InsertColumn(column, kGridHeadings[column], LVCFMT_LEFT, kGridColumnWidth);
  for (int row = 0; row < kParamRows; ++row) {
    CString number;
    number.Format("%d", row + 1);
    m_grid.InsertItem(row, number);
  }

  GetDlgItem(IDC_EDIT_EDITOR_FRAME)->GetWindowRect(&frame);
  ScreenToClient(&frame);
  m_pEditor = std::make_unique<CFormulaEditView>(this);
  if (!m_pEditor->CreateEditor(WS_CHILD | WS_VISIBLE, frame, this, IDC_EDIT_EDITOR)) return FALSE;
  FormularyLibrary& lib = Library();
  m_pEditor->SetTables(lib.formulas, lib.variables, lib.functions);
  m_pEditor->LoadKeywords();

  m_pEidolon = std::make_unique<CDlgNotesAndEidolon>(kEidolonMode, this);
  m_pEidolon->CreateWindowOf(this);
  m_pNotes = std::make_unique<CDlgNotesAndEidolon>(kNotesMode, this);
  m_pNotes->CreateWindowOf(this);
  m_pErrors = std::make_unique<CDlgError>(this, m_pEditor.get());
  // The error list needs the editor and the editor needs the list, so the dialog is built with the
  // editor first and its list is handed back here.
  m_pEditor->SetErrorList(&m_pErrors->List());
  m_results.SubclassDlgItem(IDC_EDIT_RESULT_TABS, this);
  m_results.InsertItem(0, "编译结果");
  SetWindowPos(nullptr, 0, 0, kEditMinWidth, kEditMinHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  // A dialog that already has this size gets no WM_SIZE, so the layout is asked for directly.
  Layout(client.Width(), client.Height());
  ShowResultPage(0);
  return TRUE;
}

void CDlgFormulaEdit::Layout(int width, int height) {
  // WM_SIZE can arrive while the dialog is being created, before OnInitDialog has made the editor.
  if (!m_pEditor || !m_pEditor->GetSafeHwnd()) return;
  CRect frame;
  GetDlgItem(IDC_EDIT_GRID_FRAME)->GetWindowRect(&frame);
  ScreenToClient(&frame);
  m_grid.MoveWindow(&frame);
  GetDlgItem(IDC_EDIT_EDITOR_FRAME)->GetWindowRect(&frame);
  ScreenToClient(&frame);
  // The gap of 40 holds the result band: at a height of 400 the editor ends at 360 and the band
  // runs from 361 to 399. The lower bound keeps the editor's height from going negative in a very
  // low window.
  int bottom = std::max<int>(frame.top, height - kEditorBottomGap);
  m_pEditor->MoveWindow(frame.left, frame.top, width - frame.left, bottom - frame.top);
  CRect band(frame.left, bottom + 1, width, bottom + 1 + kResultHeight);
  // The status text and the error list share one band; ShowResultPage decides which of them is
  // seen.
  if (CWnd* status = GetDlgItem(IDC_EDIT_STATUS)) status->MoveWindow(&band);
  if (m_pErrors && m_pErrors->GetSafeHwnd()) m_pErrors->MoveWindow(&band);
}

void CDlgFormulaEdit::ShowResultPage(int page) {
  // -1 applies the current page again, or page 0 when none was chosen yet. Any other number equal
  // to the current page returns without touching the windows.
  if (page == -1) page = m_nResultPage < 0 ? 0 : m_nResultPage;
  else if (page == m_nResultPage) return;
  m_nResultPage = page;
  CWnd* status = GetDlgItem(IDC_EDIT_STATUS);
  bool errors = page == 1;
  if (status) status->ShowWindow(errors ? SW_HIDE : SW_SHOW);
  if (m_pErrors && m_pErrors->GetSafeHwnd()) m_pErrors->ShowWindow(errors ? SW_SHOW : SW_HIDE);
}

void CDlgFormulaEdit::SetKindCaption(int kind, const CString& name) {
  CString kindName = KindLabel(kind);
  CString caption;
  // A kind without a label leaves the caption empty, so the name is not shown alone.
  if (!kindName.IsEmpty()) caption.Format("%s-%s", kindName.GetString(), name.GetString());
  SetWindowText(caption);
}

void CDlgFormulaEdit::SetChartChoice(int choice) {
  m_nChartChoice = choice;
  CheckRadioButton(IDC_EDIT_MAIN_CHART, IDC_EDIT_OWN_PANE, choice == 0 ? IDC_EDIT_MAIN_CHART : IDC_EDIT_OWN_PANE);
  // The choice can be changed for kind 1 alone, so m_session.kind must be set before this is
  // called; LoadFormula does that first.
  bool technical = m_session.kind == 1;
  GetDlgItem(IDC_EDIT_MAIN_CHART)->EnableWindow(technical);
  GetDlgItem(IDC_EDIT_OWN_PANE)->EnableWindow(technical);
}

void CDlgFormulaEdit::EmptyErrorList() {
  if (m_pErrors && m_pErrors->List().GetSafeHwnd()) m_pErrors->List().DeleteAllItems();
}

// ---- the parameter grid

void CDlgFormulaEdit::SetGridCell(int row, int column, const CString& text) {
  if (row >= 0 && row < kParamRows && column >= 0 && column < kParamColumns) m_grid.SetItemText(row, column + 1, text);
}

CString CDlgFormulaEdit::GetGridCell(int row, int column) const {
  if (row < 0 || row >= kParamRows || column < 0 || column >= kParamColumns) return CString();
  return const_cast<CParamGrid&>(m_grid).GetItemText(row, column + 1);
}

// Shows a formula's numeric parameters, one in each row. Appending starts at the first row without
// a name and keeps those above it; otherwise the whole grid is blanked first, which is also how a
// null formula clears it.
void CDlgFormulaEdit::FillGrid(const CExpression* formula, bool append) {
  int row = 0;
  if (append) {
    while (row < kParamRows && !GetGridCell(row, 0).IsEmpty()) ++row;
  } else {
    for (int r = 0; r < kParamRows; ++r)
      for (int c = 0; c < kParamColumns; ++c) SetGridCell(r, c, "");
  }
  CMapVariabile* params = formula ? formula->GetParamVar() : nullptr;
  if (!params) return;
  for (int i = 0; i < params->GetOrderCount() && row < kParamRows; ++i) {
    CValue* entry = params->GetOrderAt(i);
    // An entry that is not numeric is passed over without using up a row. The test must come
    // before the cast, which checks nothing itself.
    if (!entry || !entry->IsStyle(VALUE_NUMERIC)) continue;
    CNumericValue* value = static_cast<CNumericValue*>(entry);
    SetGridCell(row, 0, params->GetKeyByValue(value));
    SetGridCell(row, 1, NumberText(value->GetMin()));
    SetGridCell(row, 2, NumberText(value->GetMax()));
    SetGridCell(row, 3, NumberText(value->GetValue(nullptr)));
    SetGridCell(row, 4, NumberText(value->GetStep()));
    ++row;
  }
}

// Turns each named row into a numeric parameter of formula. atof reads text it cannot parse as 0,
// so this relies on CheckGrid having accepted the grid before; SaveFormula keeps that order.
void CDlgFormulaEdit::ReadGrid(CExpression* formula) const {
  if (!formula) return;
  for (int row = 0; row < kParamRows; ++row) {
    const CString name = GridParamName(row);
    if (name.IsEmpty()) continue;
    CNumericValue* value = new CNumericValue;
    value->SetMin(atof(GetGridCell(row, 1)));
    value->SetMax(atof(GetGridCell(row, 2)));
    value->SetValue(atof(GetGridCell(row, 3)));
    value->SetStep(atof(GetGridCell(row, 4)));
    // FillGrid shows only entries with this style, so a parameter without it would not come back
    // into the grid.
    value->AddStyle(VALUE_NUMERIC);
    formula->AddParam(name, value);
  }
}

namespace {

// Whether a parameter name can stand in a formula's text: a letter or a
// Chinese character first, then letters, digits and Chinese characters.
bool IsParamName(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    const BYTE b = static_cast<BYTE>(name[i]);
    // A byte from 0x80 up is taken with its successor as one Chinese character, whatever the
    // second byte is. A high byte at the very end has no partner and fails the test below.
    if (b >= 0x80 && i + 1 < name.GetLength()) {
      ++i;
      continue;
    }
    // Digits count from the second byte on: "N1" passes and "1N" does not.
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (i > 0 && b >= '0' && b <= '9')) continue;
    return false;
  }
  return !name.IsEmpty();
}

// Whether a number cell holds a number as a whole (blanks round it go); an
// empty cell counts as 0.
bool IsNumberCell(CString text) {
  text.Trim();
  if (text.IsEmpty()) return true;
  char* end = nullptr;
  strtod(text.GetString(), &end);
  // strtod must have read something and stopped at the end: "12" passes, "12x" stops at the x, and
  // "x" is not read at all.
  return end && end != text.GetString() && *end == '\0';
}

}  // namespace

// CheckGrid and ReadGrid both take names from here, so the name that is checked is the one that is
// stored. Upper case makes "n" and "N" the same parameter.
CString CDlgFormulaEdit::GridParamName(int row) const {
  CString name = GetGridCell(row, 0);
  name.Trim();
  name.MakeUpper();
  return name;
}

// Returns the first row that cannot be stored, with its message and the view column to open, or -1
// when the grid is good. Rows without a name are skipped here as they are in ReadGrid, even if
// their number cells are filled.
int CDlgFormulaEdit::CheckGrid(CString& message, int& column) const {
  std::set<std::string> names;
  for (int row = 0; row < kParamRows; ++row) {
    const CString name = GridParamName(row);
    if (name.IsEmpty()) continue;
    // Columns are given as the grid's view counts them, with the name in 1, so that BeginEdit can
    // use them as they are.
    column = 1;
    if (!IsParamName(name)) {
      message.Format("参数名 %s 不能用在公式里（须以字母或汉字开头，由字母、数字或汉字组成），请修改后再保存",
                     name.GetString());
      return row;
    }
    if (!names.insert(name.GetString()).second) {
      message.Format("参数 %s 重复，请修改后再保存", name.GetString());
      return row;
    }
    // a mistyped number would be stored as 0
    static const char* const kNumberCells[] = {"最小值", "最大值", "缺省值", "步长"};
    for (int cell = 1; cell <= 4; ++cell) {
      const CString text = GetGridCell(row, cell);
      if (IsNumberCell(text)) continue;
      // Cell 1, the minimum, stands in view column 2, and so on up to the step in 5.
      column = cell + 1;
      message.Format("参数 %s 的%s %s 不是数字，请修改后再保存", name.GetString(), kNumberCells[cell - 1],
                     text.GetString());
      return row;
    }
    const double low = atof(GetGridCell(row, 1)), high = atof(GetGridCell(row, 2));
    const double value = atof(GetGridCell(row, 3));
    // Empty cells count as 0 here. A row with only a default of 5 is tested as 0 <= 5 and 5 <= 0,
    // fails, and opens column 4. A minimum of 10 with a maximum of 5 opens column 2, as no default
    // could fit between them.
    if (low <= value && value <= high) continue;
    column = low > high ? 2 : 4;
    if (low > high) message.Format("参数 %s 的最小值 %g 大于最大值 %g，请修改后再保存", name.GetString(), low, high);
    else message.Format("参数 %s 的缺省值 %g 不在 %g 到 %g 之间，请修改后再保存", name.GetString(), value, low, high);
    return row;
  }
  return -1;
}

void CDlgFormulaEdit::AppendGridParams(const CExpression* formula) { FillGrid(formula, true); }

// ---- new, load, save

void CDlgFormulaEdit::NewFormula() {
  EmptyErrorList();
  // With no key, SaveAndClose puts nothing into the default store: a new formula has no earlier
  // text to go back to.
  m_strDefaultKey.Empty();
  m_strDefaultText.Empty();
  if (!Library().formulas) return;
  // Plain assignment also drops the kEditForHost bit, so a new formula is not sent to the host on
  // closing.
  m_session.mode = kEditNew;
  m_session.loadedName.Empty();
  m_pEditor->ReplaceAll("");
  CWnd* name = GetDlgItem(IDC_EDIT_NAME);
  name->SetWindowText("");
  name->EnableWindow(TRUE);
  name->SetFocus();
  SetChartChoice(1);
  m_dwStyleFlags = 0;
  UpdateStyleChecks();
  SetDlgItemText(IDC_EDIT_PASSWORD, "");
  GetDlgItem(IDC_EDIT_PASSWORD)->EnableWindow(FALSE);
  CheckDlgButton(IDC_EDIT_PROTECT, BST_UNCHECKED);
  // No password is confirmed yet, so the first one typed has to be entered twice.
  m_strConfirmed.Empty();
  SetDlgItemText(IDC_EDIT_DESCRIPTION, "");
  m_pNotes->SetNotes("", "");
  m_pEidolon->ClearText();
  m_pEidolon->SetEidolon("", "");
  FillGrid(nullptr, false);
  m_pEditor->SetFormulaPeriods(0, 0);
}

// Returns 1 once the formula stands in the controls, and 0 without a formula library, without a
// formula, or when its password is not given. WindowProc passes the result on to the sender of
// kMsgEditFormula.
int CDlgFormulaEdit::LoadFormula(CExpression* formula) {
  if (!Library().formulas || !formula) return 0;
  m_session.kind = formula->m_cKind;
  CString oldName;
  GetDlgItemText(IDC_EDIT_NAME, oldName);
  SetDlgItemText(IDC_EDIT_NAME, formula->GetName());
  GetDlgItem(IDC_EDIT_NAME)->EnableWindow(FALSE);
  SetChartChoice(formula->IsStyle(STYLE_MAIN_CHART) ? 0 : 1);
  // The whole style word is taken over, so that toggling one bit in the menu leaves the others as
  // they were.
  m_dwStyleFlags = formula->GetStyle();
  UpdateStyleChecks();
  if (!formula->GetPassword().IsEmpty()) {
    if (!AskFormulaPassword(this, formula)) {
      SetDlgItemText(IDC_EDIT_NAME, oldName);
      return 0;
    }
    // The field is masked; it holds the password so that a save keeps it.
    SetDlgItemText(IDC_EDIT_PASSWORD, formula->GetPassword());
    // A password that came with the formula counts as confirmed, so saving it unchanged asks
    // nothing.
    m_strConfirmed = formula->GetPassword();
    GetDlgItem(IDC_EDIT_PASSWORD)->EnableWindow(TRUE);
    CheckDlgButton(IDC_EDIT_PROTECT, BST_CHECKED);
  } else {
    SetDlgItemText(IDC_EDIT_PASSWORD, "");
    m_strConfirmed.Empty();
    GetDlgItem(IDC_EDIT_PASSWORD)->EnableWindow(FALSE);
    CheckDlgButton(IDC_EDIT_PROTECT, BST_UNCHECKED);
  }
  m_session.loadedName = formula->GetName();
  // The host bit outlives the change of formula; SaveAndClose looks at it to decide whether the
  // host is told.
  m_session.mode = kEditExisting | (m_session.mode & kEditForHost);
  SetDlgItemText(IDC_EDIT_DESCRIPTION, formula->GetDescription());
  m_pNotes->SetNotes(formula->GetName(), formula->GetNotes());
  m_pEidolon->SetEidolon(formula->GetName(), formula->GetEidolon());
  FillGrid(formula, false);
  m_pEditor->SetFormulaPeriods(formula->m_wDisabledPeriods, formula->m_wDefaultPeriod);
  m_pEditor->ReplaceAll(formula->GetText());
  // The key and text as loaded are kept apart from the editor. SaveAndClose compares the edited
  // source with them, and RestoreDefault falls back to the text when the store has no entry.
  m_strDefaultKey = MakeFormulaKey(formula->m_cKind, formula->GetName());
  m_strDefaultText = formula->GetText();
  m_pEditor->SetFocus();
  SetKindCaption(formula->m_cKind, formula->GetName());
  if (m_pManager) {
    m_pManager->ShowFormula(formula);
    m_pManager->FillGroupCombo(this, formula);
  }
  ShowResultPage(0);
  EmptyErrorList();
  return 1;
}

// Gives the stored formula, nullptr when the save was refused or did not compile, or
// kEmptySourceResult when there is no source. That last value is a mark and not a formula, so a
// caller must test for it before using the pointer.
CExpression* CDlgFormulaEdit::SaveFormula() {
  // A cell still being edited (F7 from the cell) counts with its text.
  m_grid.EndEdit(true);
  EmptyErrorList();
  // Moving the focus out of the password box raises its EN_KILLFOCUS and so the question for
  // confirmation, which PasswordReady then finds answered. The controls are read after this.
  m_pEditor->SetFocus();
  FormulaSaveInput input;
  input.text = m_pEditor->GetSourceText();
  if (input.text.IsEmpty()) return kEmptySourceResult;
  GetDlgItemText(IDC_EDIT_NAME, input.name);
  input.chartChoice = m_nChartChoice == 0 ? CHART_MAIN : CHART_OWN_PANE;
  input.styleFlags = m_dwStyleFlags;
  GetDlgItemText(IDC_EDIT_DESCRIPTION, input.description);
  // The password box is enabled just while protection is ticked, so its state tells whether a
  // password is wanted.
  input.passwordEnabled = GetDlgItem(IDC_EDIT_PASSWORD)->IsWindowEnabled() != FALSE;
  GetDlgItemText(IDC_EDIT_PASSWORD, input.password);
  input.notes = m_pNotes->GetNoteText();
  input.eidolon = m_pEidolon->GetNoteText();
  input.hasPeriods = true;
  m_pEditor->GetChosenPeriods(input.disabledPeriods, input.defaultPeriod);
  // A ticked protection stores only a password typed and confirmed: one
  // mistyped and never confirmed would lock the formula for good.
  if (!PasswordReady()) return nullptr;
  // A parameter that cannot be stored as typed (a name the text cannot use
  // or given twice, a default outside its range) is refused before anything
  // is stored, with its cell open in front of the user.
  CString rangeMessage;
  int badColumn = 0;
  const int badRow = CheckGrid(rangeMessage, badColumn);
  if (badRow >= 0) {
    MessageBox(rangeMessage, "提示", MB_OK | MB_ICONINFORMATION);
    m_grid.SetFocus();
    m_grid.BeginEdit(badRow, badColumn);
    return nullptr;
  }
  // The grid is read through a callback, so the parameters go into the expression that
  // SaveEditedFormula works on. By now CheckGrid has accepted the cells.
  input.addParams = [this](CExpression* formula) { ReadGrid(formula); };
  FormulaSaveResult result = SaveEditedFormula(m_session, input, m_pManager, Library().hostWindow);
  // A message means the save was refused. The name is selected whole, ready to be typed over.
  if (!result.message.IsEmpty()) {
    MessageBox(result.message, "提示", MB_OK | MB_ICONINFORMATION);
    CEdit* name = static_cast<CEdit*>(GetDlgItem(IDC_EDIT_NAME));
    name->SetFocus();
    name->SetSel(0, -1);
    return nullptr;
  }
  if (!result.formula) {
    // The compiler's errors, each a line; the first moves the caret.
    for (int i = 0; i < ErrorCount(); ++i) {
      const nodErrorInfo* error = GetError(i);
      CompileErrorRecord record{error->m_nCode, -1, -1, error->GetText1()};
      int line = 0, column = 0;
      for (int at = 0; at < error->m_nBegin && at < input.text.GetLength(); ++at) {
        if (input.text[at] == '\n') ++line, column = 0;
        else if (input.text[at] != '\r') ++column;
      }
      record.line = line;
      record.column = column;
      // The record lives on the stack, which is enough because SendMessage returns only after it
      // was handled. A posted message would find it gone.
      m_pErrors->SendMessage(kMsgCompileErrors, 0, reinterpret_cast<LPARAM>(&record));
    }
    ShowResultPage(1);
    return nullptr;
  }
  if (m_session.mode & kEditExisting) SetKindCaption(m_session.kind, result.formula->GetName());
  if (m_pManager) m_pManager->RefreshTreeViews();
  // The same message without a record follows a save that succeeded.
  m_pErrors->SendMessage(kMsgCompileErrors, 0, 0);
  ShowResultPage(1);
  return result.formula;
}

// Saves, and closes the editor only if that worked. False leaves the dialog open with everything
// typed still in it.
bool CDlgFormulaEdit::SaveAndClose() {
  if (m_pEditor->GetSourceText().IsEmpty()) {
    MessageBox(kEmptySourceMessage, "提示", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  CExpression* formula = SaveFormula();
  // Both failures are caught here, so the code below can use formula freely.
  if (!formula || formula == kEmptySourceResult) return false;
  m_bSaved = true;
  CString loaded = m_strDefaultText, now = m_pEditor->GetSourceText();
  loaded.Trim();
  now.Trim();
  // Blanks at either end do not count as a change. What goes into the store is the text from
  // before the edit, so that RestoreDefault can bring it back; the new source already stands in
  // the formula.
  if (loaded != now && !now.IsEmpty() && !m_strDefaultKey.IsEmpty()) {
    FormulaDefaultStore store(DefaultStorePath());
    // the store is plain text: the source of a formula with a password
    // stays out of it as that of a protected one does
    store.Write(m_strDefaultKey, m_strDefaultText,
                (formula->GetStyle() & kProtectedStyle) != 0 || !formula->GetPassword().IsEmpty());
  }
  if (m_pManager) {
    CFormulaKindTree* tree = m_pManager->GetKindPage(formula->m_cKind);
    CValue* value = nullptr;
    // The tree works with the library's value and not with the expression inside it, so the value
    // is looked up by name and kind.
    LookupExpression(Library().formulas, formula->GetName(), formula->m_cKind, value);
    CComboBox* groups = GetGroupCombo();
    if (tree && value && tree->FindValue(value) >= 0 && groups) {
      CString group;
      // A picked entry is read from the list, and with none picked the text in the box counts as a
      // typed group name.
      if (groups->GetCurSel() >= 0) groups->GetLBText(groups->GetCurSel(), group);
      else groups->GetWindowText(group);
      // a typed name goes without the blanks round it; blanks alone name no
      // group
      group.Trim();
      tree->MoveFormulaToGroup(value, group);
    }
  }
  // The host gets the formula only when the session was opened for it. The message is sent and not
  // posted, so the host has handled it before the editor is hidden.
  if ((m_session.mode & kEditForHost) && Library().hostWindow)
    ::SendMessage(Library().hostWindow, RegisteredMessage(MessageId::CompileDragData), kDragApplyToHost,
                  reinterpret_cast<LPARAM>(formula));
  if (m_pManager) m_pManager->RefreshTreeViews();
  ShowAll(SW_HIDE);
  ActivateManagerOrHost();
  return true;
}

void CDlgFormulaEdit::ShowAll(int show) {
  // The companion windows follow the dialog only when it is hidden; showing it again does not
  // reopen them.
  if (m_pNotes && m_pNotes->GetSafeHwnd() && show == SW_HIDE) m_pNotes->ShowWindow(SW_HIDE);
  if (m_pEidolon && m_pEidolon->GetSafeHwnd() && show == SW_HIDE) m_pEidolon->ShowWindow(SW_HIDE);
  if (m_pFunctions && m_pFunctions->GetSafeHwnd() && show == SW_HIDE) m_pFunctions->ShowWindow(SW_HIDE);
  ShowWindow(show);
  if (m_pManager) m_pManager->EnableControls(true);
}

void CDlgFormulaEdit::ActivateManagerOrHost() {
  // Hiding the editor would leave the choice of the next active window to Windows, so the manager
  // gets it if visible, else the host window if that still exists.
  if (m_pManager && m_pManager->IsWindowVisible()) ::SetActiveWindow(m_pManager->GetSafeHwnd());
  else if (Library().hostWindow && ::IsWindow(Library().hostWindow)) ::SetActiveWindow(Library().hostWindow);
}

// Runs as the password box loses the focus, with the window that receives it. An empty password
// and one already confirmed need no question.
void CDlgFormulaEdit::ConfirmPassword(HWND focus) {
  CString typed;
  GetDlgItemText(IDC_EDIT_PASSWORD, typed);
  if (typed.IsEmpty() || typed == m_strConfirmed) return;
  // Going to the protection box asks nothing, since unticking it clears the password anyway.
  if (focus == GetDlgItem(IDC_EDIT_PROTECT)->GetSafeHwnd()) return;
  if (!AskPasswordAgain(typed)) return;
  // The question came between the user and the OK button, so a confirmed password carries that
  // press through.
  if (focus && focus == GetDlgItem(IDOK)->GetSafeHwnd()) OnOK();
}

// Asks for the password a second time and records it as confirmed only on a match accepted with
// OK. Otherwise the focus returns to the password box, which PasswordReady takes as the sign of a
// cancelled question.
bool CDlgFormulaEdit::AskPasswordAgain(const CString& typed) {
  CInputPassPwD ask(this, "确认密码", "请将密码重新输入一遍:", 0);
  ask.m_strExpected = typed;
  if (ask.DoModal() != IDOK) {
    GetDlgItem(IDC_EDIT_PASSWORD)->SetFocus();
    return false;
  }
  m_strConfirmed = typed;
  return true;
}

bool CDlgFormulaEdit::PasswordReady() {
  CWnd* field = GetDlgItem(IDC_EDIT_PASSWORD);
  // A disabled box means no protection, so there is nothing to confirm.
  if (!field->IsWindowEnabled()) return true;
  CString typed;
  field->GetWindowText(typed);
  if (typed.IsEmpty()) {
    MessageBox("请输入公式密码，或者取消密码保护", "提示", MB_OK | MB_ICONINFORMATION);
    field->SetFocus();
    return false;
  }
  if (typed == m_strConfirmed) return true;
  // Still in the field: its confirmation was cancelled as the focus left it
  // for this save, and it is not asked twice.
  if (::GetFocus() == field->GetSafeHwnd()) return false;
  return AskPasswordAgain(typed);
}

// Puts the stored text into the editor only; the formula itself stays as it is until the next
// save.
void CDlgFormulaEdit::RestoreDefault() {
  FormulaDefaultStore store(DefaultStorePath());
  CString text = store.Read(m_strDefaultKey, m_strDefaultText);
  if (text.IsEmpty()) text = m_strDefaultText;
  m_pEditor->ReplaceAll(text);
}

void CDlgFormulaEdit::ToggleStyle(DWORD bit, UINT) {
  // Flips the bit in the editor's copy of the style; it reaches the formula through styleFlags
  // when SaveFormula runs.
  m_dwStyleFlags ^= bit;
  UpdateStyleChecks();
}

void CDlgFormulaEdit::UpdateStyleChecks() {
  CMenu* menu = GetMenu();
  if (!menu) return;
  for (UINT command : {UINT(ID_EDIT_MENU_FINANCE), UINT(ID_EDIT_MENU_PROTECT)})
    menu->CheckMenuItem(command, MF_BYCOMMAND | UINT(StyleItemCheck(command, m_dwStyleFlags)));
}

void CDlgFormulaEdit::OpenFunctionChooser() {
  if (!m_pFunctions) {
    m_pFunctions = new CDlgFunctionMan(this, Library().functions, Library().formulas);
    // The chooser is made at its first use and kept. If its window cannot be created the object is
    // dropped again, so the next call makes a fresh attempt.
    if (!m_pFunctions->CreateChooser()) {
      delete m_pFunctions;
      m_pFunctions = nullptr;
      return;
    }
  }
  m_pFunctions->ShowWindow(SW_SHOW);
}

// Inserts what was picked in a tree. The mode tells what lParam points to: a CString label for a
// function, a CValue for a formula.
LRESULT CDlgFormulaEdit::OnInsertFromTree(WPARAM mode, LPARAM lParam) {
  if (!lParam) return 0;
  bool inserted = false;
  if (mode == kPickFunction) {
    CString label = *reinterpret_cast<const CString*>(lParam);
    // The label carries a description after the dash: "MA-average" is looked up as "MA". A label
    // without a dash is the name itself.
    int dash = label.Find('-');
    CString name = dash >= 0 ? label.Left(dash) : label;
    CValue* entry = nullptr;
    CString text;
    int caret = 0;
    if (Library().functions && Library().functions->Lookup(name, entry) && FunctionInsertText(entry, text, caret)) {
      // The record points into the local text, which must outlive the call; SendMessage makes sure
      // of that.
      InsertTextRecord record{(WORD)caret, text.GetString()};
      m_pEditor->SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(&record));
      inserted = true;
    }
  } else if (mode == kPickFormula) {
    CExpValue* value = AsFormulaValue(reinterpret_cast<CValue*>(lParam));
    CExpression* formula = value ? value->GetExpression() : nullptr;
    // the body of a protected formula is shown only with its password
    if (formula && !formula->GetPassword().IsEmpty() && !AskFormulaPassword(this, formula)) formula = nullptr;
    if (formula) {
      // With kInsertFormulaBody the record carries the expression itself in place of a text.
      InsertTextRecord record{0, formula};
      m_pEditor->SendMessage(kMsgInsertText, kInsertFormulaBody, reinterpret_cast<LPARAM>(&record));
      inserted = true;
    }
  }
  // a pick from the insertion tree closes it
  if (inserted && m_insertTree.GetSafeHwnd() && m_insertTree.IsWindowVisible()) m_insertTree.ShowWindow(SW_HIDE);
  return 0;
}

// ---- the insertion tree

void CDlgFormulaEdit::ShowInsertTree(bool functions) {
  if (!m_insertTree.GetSafeHwnd()) {
    DWORD style = WS_POPUP | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
    CRect place(0, 0, kInsertTreeWidth, kInsertTreeHeight);
    // Naming CWnd's version passes the window class and styles straight on, so the tree becomes a
    // popup of its own and not a child inside the dialog.
    if (!m_insertTree.CWnd::CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "", style, place, this, 0)) return;
    if (HIMAGELIST icons = FormulaTreeImages()) m_insertTree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)icons);
  }
  if (!m_insertTree.IsWindowVisible()) {
    CRect editor;
    m_pEditor->GetWindowRect(&editor);
    // A popup is placed in screen coordinates, which is what GetWindowRect gives. It covers the
    // right half of the editor and leaves the left half of the source in view.
    m_insertTree.MoveWindow(editor.left + editor.Width() / 2, editor.top, editor.Width() / 2, editor.Height());
  }
  WPARAM mode = functions ? kPickFunction : kPickFormula;
  if (m_insertMode != mode || m_insertData.Nodes().empty()) {
    m_insertData.Clear();
    if (functions) {
      for (int category = 0; category < kInsertCategoryCount; ++category) {
        TreeNodeRecord group;
        group.text = kFunctionCategoryNames[category];
        group.type = TREE_NODE_ROOT;
        group.image = group.selectedImage = kFunctionGroupImage;
        // -1 puts the category at the top level; the index returned is the parent of its functions
        // below.
        int parent = m_insertData.AddNode(-1, group);
        for (const FunctionRow& row : FunctionRowsOfCategory(Library().functions, category)) {
          TreeNodeRecord item;
          item.text = row.text;
          item.type = TREE_NODE_FORMULA;
          // The function travels with its node, beside the text that is shown.
          item.value = row.function;
          item.image = item.selectedImage = kFunctionItemImage;
          m_insertData.AddNode(parent, item);
        }
      }
    } else if (m_pManager) {
      m_pManager->CopyTreesInto(m_insertData, 0);
    }
    m_insertMode = mode;
    m_insertTree.SetMode(functions ? kTreeModeFunctions : kTreeModeFormulas);
    m_insertTree.ShowTree(&m_insertData);
  }
  m_insertTree.ShowWindow(SW_SHOW);
  m_insertTree.SetFocus();
}

// ---- commands and messages

BOOL CDlgFormulaEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  // For a control lParam is its window and code its notification. Menu items and shortcuts come
  // with lParam 0, and a shortcut has 1 in code, so code is compared only when lParam is set.
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  // Only a button's click acts (the password box tells its leaving): a
  // drawn button's press and double click are no command.
  if (lParam && code != BN_CLICKED && id != IDC_EDIT_PASSWORD) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_EDIT_COMPILE:
    case ID_EDIT_MENU_COMPILE:
      // The empty source is caught here because SaveFormula reports it by its return value alone,
      // without telling the user.
      if (m_pEditor->GetSourceText().IsEmpty()) MessageBox(kEmptySourceMessage, "提示", MB_OK | MB_ICONINFORMATION);
      else SaveFormula();
      return TRUE;
    case IDC_EDIT_SAVE:
      SaveAndClose();
      return TRUE;
    case ID_EDIT_MENU_SAVE_EXIT:
      OnOK();
      return TRUE;
    case IDC_EDIT_MAIN_CHART:
      m_nChartChoice = 0;
      return TRUE;
    case IDC_EDIT_OWN_PANE:
      m_nChartChoice = 1;
      return TRUE;
    case IDC_EDIT_PROTECT: {
      bool on = IsDlgButtonChecked(IDC_EDIT_PROTECT) != 0;
      // Unticking clears the password and disables the box, the state in which PasswordReady lets
      // a save pass. Ticking enables it and so makes a password necessary.
      if (!on) SetDlgItemText(IDC_EDIT_PASSWORD, "");
      GetDlgItem(IDC_EDIT_PASSWORD)->EnableWindow(on);
      return TRUE;
    }
    case IDC_EDIT_PASSWORD:
      // GetFocus is taken as the window the focus has moved to, by which ConfirmPassword tells the
      // protection box and the OK button from the rest.
      if (code == EN_KILLFOCUS) ConfirmPassword(::GetFocus());
      return TRUE;
    case IDC_EDIT_PERIODS:
      // Sent with lParam 0, the editor receives this like a command from a menu.
      m_pEditor->SendMessage(WM_COMMAND, kCmdDisabledPeriods, 0);
      return TRUE;
    case IDC_EDIT_NOTES:
    case ID_EDIT_MENU_NOTES:
      m_pNotes->ShowWindow(SW_SHOW);
      return TRUE;
    case IDC_EDIT_EIDOLON:
    case ID_EDIT_MENU_EIDOLON:
      m_pEidolon->ShowWindow(SW_SHOW);
      return TRUE;
    case IDC_EDIT_FUNCTIONS:
    case ID_EDIT_MENU_FUNCTIONS:
      OpenFunctionChooser();
      return TRUE;
    case IDC_EDIT_RESTORE:
    case ID_EDIT_MENU_RESTORE:
      RestoreDefault();
      return TRUE;
    case ID_EDIT_MENU_FINANCE:
      ToggleStyle(kFinanceStyle, id);
      return TRUE;
    case ID_EDIT_MENU_PROTECT:
      ToggleStyle(kProtectedStyle, id);
      return TRUE;
    case ID_EDIT_FOCUS_GRID:
      m_grid.SetFocus();
      return TRUE;
    case IDC_EDIT_INSERT_FUNCTION:
    case ID_EDIT_MENU_INSERT_FUNCTION:
      ShowInsertTree(true);
      return TRUE;
    case IDC_EDIT_INSERT_FORMULA:
    case ID_EDIT_MENU_INSERT_FORMULA:
      ShowInsertTree(false);
      return TRUE;
    case ID_EDIT_COMPLETION:
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

// A formula that could not be stored (an error in its text, its name or
// its parameters) keeps the dialog open with what the user typed, as
// "保存" does: hiding it would lose the text to the next formula opened.
void CDlgFormulaEdit::OnOK() { SaveAndClose(); }

void CDlgFormulaEdit::OnCancel() {
  // Cleared so that an earlier successful save is not taken for the outcome of this session.
  m_bSaved = false;
  ShowAll(SW_HIDE);
  ActivateManagerOrHost();
}

BOOL CDlgFormulaEdit::PreTranslateMessage(MSG* msg) {
  // Leaving before the base class keeps the dialog from treating Return as its default button,
  // which would save and close. The key goes on to the window with the focus, such as the source
  // editor.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return FALSE;
  // A press outside the completion list closes it.
  COnlineList* list = m_pEditor ? m_pEditor->GetCompletionList() : nullptr;
  if (msg->message == WM_LBUTTONDOWN && list && list->GetSafeHwnd() && list->IsWindowVisible()) {
    CRect place;
    list->GetWindowRect(&place);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Both the list's rectangle and the cursor are in screen coordinates. The press is not
    // swallowed and still reaches the window under it.
    if (!place.PtInRect(cursor)) m_pEditor->HideCompletionList();
  }
  // Shortcuts are translated for the editor's window, so their WM_COMMAND arrives there first and
  // not at this dialog. TRUE tells that the key is used up.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hKeys && m_pEditor &&
      ::TranslateAccelerator(m_pEditor->GetSafeHwnd(), m_hKeys, msg))
    return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgFormulaEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgEditFormula) return LoadFormula(reinterpret_cast<CExpression*>(lParam));
  if (message == kMsgInsertText) return OnInsertFromTree(wParam, lParam);
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The base class fills the structure first; setting the minimum before that could be
      // overwritten.
      LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = kEditMinWidth;
      info->ptMinTrackSize.y = kEditMinHeight;
      return result;
    }
    case WM_SIZE: {
      LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
      // A minimised window reports 0 by 0, and laying out for that would squash the controls.
      if (LOWORD(lParam) + HIWORD(lParam) > 0) Layout(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    // An edit control that is read-only or disabled asks for its colour with WM_CTLCOLORSTATIC, so
    // both messages are handled.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if ((HWND)lParam == GetDlgItem(IDC_EDIT_STATUS)->GetSafeHwnd()) {
        // The base class supplies the brush first and the red is set afterwards, so that its own
        // text colour does not win.
        LRESULT brush = CQelBaseDialog::WindowProc(message, wParam, lParam);
        ::SetTextColor((HDC)wParam, RGB(255, 0, 0));
        return brush;
      }
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
