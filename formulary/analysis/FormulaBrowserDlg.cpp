// The formula browser: the condition mode and the formula picker.
#include "formulary/analysis/FormulaBrowserDlg.h"

#include <commctrl.h>

#include <vector>

#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaTreeView.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/NotesDlg.h"
#include "platform/idtable.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Stands in the line list for an empty line name: Preselect shows it for a condition without a
// line, and OnOK turns it back into an empty string.
const char* const kBrowserFirstLine = "第1条指标线";
const char* const kBrowserPickFormula = " 请选择一个公式! ";
const char* const kBrowserPickCaption = " 提示 ";
// Row of the period list chosen whenever a formula is shown, and kept when the condition's period
// has no row.
constexpr int kBrowserDailyItem = 5;
// Fields get only the first four operators, 0 to 3, so the two "after" forms at 6 and 7 are not
// offered for them.
constexpr int kBrowserFieldOperators = 4;
constexpr WPARAM kBrowserFoundFormula = 4098;
// Row numbers in the operator list. The row is stored directly as the condition's m_cType, so the
// list order must stay the same.
constexpr int kBetween = 3, kAboveAfter = 6, kBelowAfter = 7;

// Kinds are single bits, so a request can offer several in one mask, but a condition has to hold
// exactly one of them.
bool IsFormulaKind(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

// The picker's request code: the kinds offered, the reply form, whether the
// choice goes to the host and whether it goes back in the request.
constexpr WORD kPickKinds = 0xF, kPickReply = 0xF0, kPickSend = 0x700, kPickReturn = 0x800;
// Compared after masking with kPickReply. When sending is asked for, a code matching none of the
// three gets the kDragFormula message.
constexpr WORD kReplyDrag = 0x10, kReplyFirstReport = 0x20, kReplySecondReport = 0x30;
constexpr WPARAM kDragFormula = 4099, kDragFormulaOther = 4100;
constexpr WPARAM kFirstReport = 29881, kSecondReport = 29882;
// Sent in lParam, where a chosen formula's pointer would otherwise stand.
constexpr LPARAM kReportCancelled = -12;
constexpr DWORD kPickStyle = 0x10000, kPickDragStyle = 0x90008, kPickWideStyle = 0x80000, kPickAllStyle = 0x20000;
constexpr DWORD kPickWideValue = 0xFFFFFF;

// The outcome does not travel in the return value, which is 0 even after a cancel. It reaches the
// caller through the request's m_pSecond or by messages to the host window, as m_wCode asks.
intptr_t OpenBrowser(CDlgFormulaMan* manager, intptr_t, ExpressRequest& request) {
  CDlgFormulaBrowser browser(manager, &request);
  if (request.m_nValues[1]) browser.SetHostWindow(platform::ResolveAs<HWND__>((uint32_t)request.m_nValues[1]));
  browser.DoModal();
  return 0;
}

}  // namespace

// The condition is changed only when this returns true. A missing dialog template makes DoModal
// return -1, which counts as a cancel.
bool RunConditionBrowser(CWnd* parent, SingleSelCondition* condition) {
  CDlgFormulaBrowser browser(parent, condition);
  return browser.DoModal() == IDOK;
}

// One opener serves both codes, since the dialog reads from the request's m_wCode whether to send
// the choice, return it, or do both.
void InstallFormulaBrowser() {
  InstallAnalysisOpener(0x700, OpenBrowser);
  InstallAnalysisOpener(0x800, OpenBrowser);
}

// The constructor used fixes m_nMode for the dialog's life: this one edits a condition in place,
// the other answers a request. Setup, OK and Cancel all branch on it.
CDlgFormulaBrowser::CDlgFormulaBrowser(CWnd* parent, SingleSelCondition* condition)
    : CQelBaseDialog(IDD, parent), m_pCondition(condition), m_nMode(CONDITION) {}

CDlgFormulaBrowser::CDlgFormulaBrowser(CWnd* parent, ExpressRequest* request)
    : CQelBaseDialog(IDD, parent), m_pRequest(request), m_nMode(PICKER) {}

// Falls back to the library's host window when no host was set or the one set has been destroyed
// meanwhile.
HWND CDlgFormulaBrowser::HostWindow() const { return m_hHost && ::IsWindow(m_hHost) ? m_hHost : Library().hostWindow; }

// The template comes from FindFormularyTemplate, not from a named resource, so the name is cleared
// and CDialog is called directly with the template pointer.
INT_PTR CDlgFormulaBrowser::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

void CDlgFormulaBrowser::Show(UINT id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

CString CDlgFormulaBrowser::ComboText(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  return text;
}

// Only the two value boxes accept text that is not in their list, because a value may be a plain
// number. For other lists an unknown text leaves the selection as it was.
void CDlgFormulaBrowser::SelectText(UINT id, const CString& text) {
  const int found = (int)SendDlgItemMessage(id, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)text);
  if (found >= 0) SendDlgItemMessage(id, CB_SETCURSEL, found);
  else if (id == IDC_FIRST || id == IDC_SECOND) SetDlgItemText(id, text);
}

BOOL CDlgFormulaBrowser::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  FillPeriodCombo(GetDlgItem(IDC_PERIOD)->GetSafeHwnd());
  // The frame control only marks the place for the panel; its screen rectangle has to become
  // client coordinates before the panel is created there.
  CRect place;
  GetDlgItem(IDC_PANEL_FRAME)->GetWindowRect(&place);
  ScreenToClient(&place);
  m_panel.Create(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, place, this, IDC_PANEL);
  m_panel.SetControlFont(GetFont(), FALSE);
  m_tabs.SubclassDlgItem(IDC_TABS, this);
  if (CFormulaTreeView* tree = m_tabs.GetTree()) {
    tree->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    if (HIMAGELIST images = FormulaTreeImages())
      ::SendMessage(tree->GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
    tree->SetTreeOwner(Library().manager);
  }
  if (m_nMode == PICKER) PreparePicker();
  else m_tabs.SetKindRoots(1 | 2 | 4 | 8, true, false);
  // filling the tree selected its first root: nothing is picked yet
  HideConditionControls();
  // The value 0x80000000 means that nothing is picked. This reset must come after the tree is
  // filled and before the preselection, which sets the kind and formula again.
  m_nKind = (int)0x80000000;
  m_pFormula = nullptr;
  if (m_nMode == PICKER) {
    PreselectRequested();
    return TRUE;
  }
  SetWindowText("选择条件");
  Preselect();
  return TRUE;
}

// Turns the request code into the tree's look. For example, 0x711 offers kind 1 only, asks for
// sending, and has the drag reply 0x10, so the tree gets kPickDragStyle.
void CDlgFormulaBrowser::PreparePicker() {
  const WORD code = m_pRequest ? m_pRequest->m_wCode : 0;
  if (m_pRequest && m_pRequest->m_pFirst) {
    const CString& title = *static_cast<const CString*>(m_pRequest->m_pFirst);
    if (!title.IsEmpty()) SetWindowText(title);
  }
  const bool dragged = (code & kPickSend) && (code & kPickReply) == kReplyDrag;
  DWORD style = dragged ? kPickDragStyle : kPickStyle;
  // The cast makes a negative value count as large. The plain style 0x10000 then becomes 0x90000,
  // while the drag style already holds this bit.
  if (m_pRequest && (DWORD)m_pRequest->m_nValues[0] > kPickWideValue) style |= kPickWideStyle;
  const DWORD kinds = code & kPickKinds;
  // No kinds in the code means all four, and this style replaces whatever was put together above,
  // including the drag and wide bits.
  if (!kinds) style = kPickAllStyle;
  m_tabs.SetPickerStyle(style, dragged);
  m_tabs.SetKindRoots(kinds ? kinds : 1 | 2 | 4 | 8, false, false);
}

// m_pSecond works both ways when kPickReturn is set: it brings the formula to start with and later
// takes the answer. A formula that SelectFormula does not accept is not shown.
void CDlgFormulaBrowser::PreselectRequested() {
  // the formula the request came with, when it names one of the tree's
  const WORD code = m_pRequest ? m_pRequest->m_wCode : 0;
  if (m_pRequest && (code & kPickReturn) && m_pRequest->m_pSecond) {
    auto* given = static_cast<CExpression*>(m_pRequest->m_pSecond);
    if (m_tabs.SelectFormula(given)) ShowFormula(given);
  }
}

// Copies the stored condition into the controls in a fixed order. The formula or field root comes
// first because showing it refills the lists, then the line and the operator, then the values and
// the period. A formula no longer in the library ends the work with nothing picked.
void CDlgFormulaBrowser::Preselect() {
  if (!m_pCondition) return;
  const int kind = m_pCondition->m_nKind;
  if (IsFormulaKind(kind)) {
    CValue* found = nullptr;
    if (!Library().formulas || !LookupExpression(Library().formulas, m_pCondition->m_strName, kind, found) || !found ||
        !found->IsStyle(VALUE_FORMULA))
      return;
    CExpression* formula = static_cast<CExpValue*>(found)->GetExpression();
    m_tabs.SelectFormula(formula);
    ShowFormula(formula);
  } else if (kind == kQuoteFieldCondition) {
    if (CFormulaTreeView* tree = m_tabs.GetTree())
      for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetNextSiblingItem(root)) {
        const TreeNodeRecord* node = tree->NodeOfItem(root);
        if (node && node->kind == kCurrentSelectionKind) tree->SelectItem(root);
      }
    ShowFields();
  } else {
    return;
  }
  // A field's line is its id; a formula's its name.
  if (kind == kQuoteFieldCondition) {
    const int count = (int)SendDlgItemMessage(IDC_LINE, CB_GETCOUNT);
    // For fields m_strLine holds the id as digits, so a stored "12" selects the row whose item
    // data is 12, whatever its title is.
    for (int i = 0; i < count; ++i)
      if ((int)SendDlgItemMessage(IDC_LINE, CB_GETITEMDATA, i) == atoi(m_pCondition->m_strLine))
        SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, i);
  } else {
    // When the stored line is no longer in the list, the last line, which ShowFormula selected,
    // stays selected.
    SelectText(IDC_LINE, m_pCondition->m_strLine.IsEmpty() ? CString(kBrowserFirstLine) : m_pCondition->m_strLine);
  }
  SendDlgItemMessage(IDC_OPERATOR, CB_SETCURSEL, m_pCondition->m_item.m_cType);
  // This empties both value boxes, so the stored values can only be written after it.
  UpdateOperatorControls();
  SetDlgItemText(IDC_FIRST, m_pCondition->m_item.m_strValue1);
  SetDlgItemText(IDC_SECOND, m_pCondition->m_item.m_strValue2);
  int index = -1;
  PeriodNameFromType(m_pCondition->m_wPeriod, &index);
  SendDlgItemMessage(IDC_PERIOD, CB_SETCURSEL, index >= 0 ? index : kBrowserDailyItem);
}

// ShowFormula and ShowFields both start from this state and show only what their kind of pick
// needs, so controls of the previous pick cannot remain.
void CDlgFormulaBrowser::HideConditionControls() {
  for (UINT id : {IDC_PERIOD_LABEL, IDC_PERIOD, IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_LABEL, IDC_OPERATOR, IDC_FIRST,
                  IDC_WORD, IDC_SECOND, IDC_BETWEEN, IDC_MODIFY, IDC_NOTES})
    Show(id, false);
}

// Makes formula the current pick and rebuilds the controls for it. In condition mode each kind
// gets a period, but only a technical formula gets a line, an operator and values; the picker
// shows just the notes button and the parameter panel.
void CDlgFormulaBrowser::ShowFormula(CExpression* formula) {
  HideConditionControls();
  if (m_panel.GetSafeHwnd()) m_panel.ShowWindow(SW_HIDE);
  if (!formula) return;
  m_pFormula = formula;
  m_nKind = formula->m_cKind;
  m_strName = formula->GetName();
  SendDlgItemMessage(IDC_OPERATOR, CB_RESETCONTENT);
  int names = 0;
  const char* const* operators = GetOperatorNames(names);
  for (int i = 0; i < names; ++i) SendDlgItemMessage(IDC_OPERATOR, CB_ADDSTRING, 0, (LPARAM)operators[i]);
  if (m_nMode == CONDITION) {
    Show(IDC_PERIOD, true);
    Show(IDC_PERIOD_LABEL, true);
    SendDlgItemMessage(IDC_PERIOD, CB_SETCURSEL, kBrowserDailyItem);
  }
  if (m_nMode == CONDITION && m_nKind == KIND_TECHNICAL) {
    SetDlgItemText(IDC_LINE_LABEL, "指标线");
    for (UINT id : {IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_LABEL, IDC_OPERATOR, IDC_FIRST, IDC_WORD}) Show(id, true);
    SendDlgItemMessage(IDC_LINE, CB_RESETCONTENT);
    std::vector<CString> lines = FormulaLineNames(formula);
    // A formula without named lines still needs one row to choose, so the placeholder text takes
    // its place.
    if (lines.empty() || (lines.size() == 1 && lines[0].IsEmpty())) lines.assign(1, CString(kBrowserFirstLine));
    for (const CString& line : lines) SendDlgItemMessage(IDC_LINE, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)line);
    // The last line is the default choice.
    SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, lines.size() - 1);
    SendDlgItemMessage(IDC_OPERATOR, CB_SETCURSEL, 0);
    // Selecting a row by message sends no CBN_SELCHANGE, so the dependent controls are updated by
    // hand.
    UpdateOperatorControls();
  }
  Show(IDC_NOTES, true);
  m_panel.ShowWindow(SW_SHOW);
  if (CDlgFormulaMan* manager = Library().manager)
    if (CDlgNotesAndEidolon* notes = manager->GetNotesAndEidolonDlg())
      if (notes->GetSafeHwnd() && notes->IsWindowVisible()) notes->SetNotes(formula->GetName(), formula->GetNotes());
  // The panel shows the eidolon text when there is one and otherwise the parameter prompts. With
  // fewer than two prompt lines it gets no lines, only the parameters.
  const CString eidolon = formula->GetEidolon();
  if (!eidolon.IsEmpty()) {
    m_panel.SetText(eidolon, formula->GetParamVar(), FALSE);
  } else {
    CStringArray& prompt = formula->GetParamPrompt();
    m_panel.SetLines(prompt.GetSize() > 1 ? &prompt : nullptr, formula->GetParamVar(), FALSE);
  }
  m_panel.Invalidate();
}

// The pick here is the root of quote fields, not a formula, so m_pFormula is null and OnOK
// recognises the choice by m_nKind alone. No period is shown, and OnOK keeps the one the condition
// has.
void CDlgFormulaBrowser::ShowFields() {
  HideConditionControls();
  if (m_panel.GetSafeHwnd()) m_panel.ShowWindow(SW_HIDE);
  m_pFormula = nullptr;
  m_nKind = kQuoteFieldCondition;
  m_strName = kCurrentSelectionRoot;
  SetDlgItemText(IDC_LINE_LABEL, "指标");
  for (UINT id : {IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_LABEL, IDC_OPERATOR, IDC_WORD, IDC_FIRST, IDC_SECOND})
    Show(id, true);
  for (UINT id : {IDC_LINE, IDC_OPERATOR, IDC_FIRST, IDC_SECOND}) SendDlgItemMessage(id, CB_RESETCONTENT);
  for (const char* table : {"股本数据", "财务数据"})
    for (const auto& field : ColumnTitles(table)) {
      // The field id is attached to the row the list reports back, so it stays with its title even
      // if the list sorts its rows.
      const int at = (int)SendDlgItemMessage(IDC_LINE, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)field.second);
      SendDlgItemMessage(IDC_LINE, CB_SETITEMDATA, at, field.first);
    }
  int names = 0;
  const char* const* operators = GetOperatorNames(names);
  for (int i = 0; i < names && i < kBrowserFieldOperators; ++i)
    SendDlgItemMessage(IDC_OPERATOR, CB_ADDSTRING, 0, (LPARAM)operators[i]);
  SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, 0);
  SendDlgItemMessage(IDC_OPERATOR, CB_SETCURSEL, 0);
}

// Fits the value boxes to the chosen operator. "Between" joins two values with a word; the two
// "after" operators read as a number of periods followed by a line; the others use the first box
// only. Refilling the boxes drops what they held, so a change of line or operator clears typed
// values.
void CDlgFormulaBrowser::UpdateOperatorControls() {
  const int type = (int)SendDlgItemMessage(IDC_OPERATOR, CB_GETCURSEL);
  if (type == kBetween) {
    SetDlgItemText(IDC_WORD, "与");
    Show(IDC_WORD, true);
    Show(IDC_SECOND, true);
    Show(IDC_BETWEEN, true);
  } else if (type == kAboveAfter || type == kBelowAfter) {
    SetDlgItemText(IDC_WORD, type == kAboveAfter ? "周期后上穿" : "周期后下破");
    Show(IDC_WORD, true);
    Show(IDC_SECOND, true);
    Show(IDC_BETWEEN, false);
  } else {
    Show(IDC_WORD, false);
    Show(IDC_SECOND, false);
    Show(IDC_BETWEEN, false);
  }
  SendDlgItemMessage(IDC_FIRST, CB_RESETCONTENT);
  SendDlgItemMessage(IDC_SECOND, CB_RESETCONTENT);
  const int lines = (int)SendDlgItemMessage(IDC_LINE, CB_GETCOUNT);
  // Line names are offered as values only for a formula with more than one line, since a line is
  // not compared with itself.
  const bool valid = m_nKind != (int)0x80000000 && m_nKind != kUnionConditionKind && m_nKind != kQuoteFieldCondition;
  if (!valid || lines <= 1) return;
  const int selected = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
  for (int i = 0; i < lines; ++i) {
    if (i == selected) continue;
    char text[256] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the closing
    // zero, which makes 255 the longest text that fits; longer names are left out.
    if (SendDlgItemMessage(IDC_LINE, CB_GETLBTEXTLEN, i) >= (LRESULT)sizeof text) continue;
    SendDlgItemMessage(IDC_LINE, CB_GETLBTEXT, i, (LPARAM)text);
    SendDlgItemMessage(IDC_SECOND, CB_ADDSTRING, 0, (LPARAM)text);
    // With the "after" operators the first box holds a number of periods, so line names go to the
    // second box only.
    if (type != kAboveAfter && type != kBelowAfter) SendDlgItemMessage(IDC_FIRST, CB_ADDSTRING, 0, (LPARAM)text);
  }
}

// In condition mode all checks come before the first write, so a refused OK leaves the condition
// whole and the dialog open.
void CDlgFormulaBrowser::OnOK() {
  if (m_nMode == PICKER) {
    OnPickerOk();
    return;
  }
  const bool chosen = m_pFormula || m_nKind == kQuoteFieldCondition;
  if (!m_pCondition || !chosen) {
    MessageBox(kBrowserPickFormula, kBrowserPickCaption, MB_ICONINFORMATION);
    return;
  }
  // These kinds give a signal by themselves and have no line or value to compare, so the value
  // checks are skipped for them.
  const bool signal = m_nKind == KIND_SELECTION || m_nKind == KIND_TRADING_SYSTEM || m_nKind == KIND_COLOURED_KLINE;
  const BYTE type = (BYTE)SendDlgItemMessage(IDC_OPERATOR, CB_GETCURSEL);
  // a value compared with is a number or another line of the list, as in
  // the selection: an empty or mistyped one would compare with 0; the
  // condition stays as it was
  for (UINT id : {(UINT)IDC_FIRST, (UINT)IDC_SECOND}) {
    if (signal || (id == IDC_SECOND && type != COMPARE_BETWEEN) || IsComparableValue(this, id)) continue;
    MessageBox(kBadComparisonValue, "选择条件", MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(id));
    return;
  }
  SingleSelCondition& condition = *m_pCondition;
  condition.m_strName = m_strName;
  condition.m_nKind = m_nKind;
  condition.m_wPeriod =
      m_nKind == kQuoteFieldCondition ? condition.m_wPeriod : (WORD)PeriodIndexFromName(ComboText(IDC_PERIOD));
  CString line = ComboText(IDC_LINE);
  const int selected = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
  // Field rows carry their id as item data and formula lines carry none. A field with id 12 is
  // therefore stored as "12", and a formula line by its name.
  const LRESULT data = selected >= 0 ? SendDlgItemMessage(IDC_LINE, CB_GETITEMDATA, selected) : 0;
  if (data != 0 && data != CB_ERR) line.Format("%i", (int)data);
  if (line == kBrowserFirstLine) line.Empty();
  condition.m_strLine = line;
  if (signal) {
    // Signal conditions get types 8, 9 and 10 by kind instead of an operator row, and their line
    // and values are emptied so that nothing remains from an earlier comparison.
    condition.m_item.m_cType = (BYTE)(m_nKind == KIND_SELECTION ? 8 : m_nKind == KIND_TRADING_SYSTEM ? 9 : 10);
    condition.m_strLine.Empty();
    condition.m_item.m_strValue1.Empty();
    condition.m_item.m_strValue2.Empty();
  } else {
    condition.m_item.m_cType = type;
    condition.m_item.m_strValue1 = ComboText(IDC_FIRST);
    condition.m_item.m_strValue2 = ComboText(IDC_SECOND);
  }
  CQelBaseDialog::OnOK();
}

// Takes the formula from the tree's present selection, not from m_pFormula, so a selected group or
// root counts as no choice.
void CDlgFormulaBrowser::OnPickerOk() {
  CExpression* formula = m_tabs.GetTree() ? m_tabs.GetTree()->GetSelectedFormula() : nullptr;
  if (!formula) {
    MessageBox(kBrowserPickFormula, kBrowserPickCaption, MB_ICONINFORMATION);
    return;
  }
  const WORD code = m_pRequest ? m_pRequest->m_wCode : 0;
  // The formula goes back in the request only when the kinds value is at most 8: code 0x801
  // returns it, while 0x80F, offering all four kinds, leaves m_pSecond as it was. OnCancel uses
  // the same test, so both endings touch the field in the same cases.
  if ((code & kPickReturn) && (code & kPickKinds) <= 8) m_pRequest->m_pSecond = formula;
  if (code & kPickSend)
    if (HWND host = HostWindow()) {
      // SendMessage waits for the host, so it has handled the formula before this dialog closes.
      const WORD reply = code & kPickReply;
      if (reply == kReplyDrag)
        ::SendMessage(host, RegisteredMessage(MessageId::CompileDragData), kDragFormulaOther, (LPARAM)formula);
      else if (reply == kReplyFirstReport)
        ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kFirstReport, (LPARAM)formula);
      else if (reply == kReplySecondReport)
        ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kSecondReport, (LPARAM)formula);
      else ::SendMessage(host, RegisteredMessage(MessageId::CompileDragData), kDragFormula, (LPARAM)formula);
    }
  CQelBaseDialog::OnOK();
}

void CDlgFormulaBrowser::OnCancel() {
  // In condition mode the code is 0, so none of the request handling below applies and the
  // condition stays unchanged.
  const WORD code = m_nMode == PICKER && m_pRequest ? m_pRequest->m_wCode : 0;
  const WORD reply = code & kPickReply;
  // the formula the request came with is no choice
  if ((code & kPickReturn) && (code & kPickKinds) <= 8) m_pRequest->m_pSecond = nullptr;
  // Only the two report replies tell the host about a cancel; for the drag forms it gets no
  // message.
  if ((code & kPickSend) && (reply == kReplyFirstReport || reply == kReplySecondReport))
    if (HWND host = HostWindow())
      ::SendMessage(host, RegisteredMessage(MessageId::CompileData),
                    reply == kReplyFirstReport ? kFirstReport : kSecondReport, kReportCancelled);
  CQelBaseDialog::OnCancel();
}

// A missing formula, manager or notes window all lead to the same prompt. The notes window is only
// shown, not run modally, so the browser stays usable beside it.
void CDlgFormulaBrowser::OnNotes() {
  CExpression* formula = m_tabs.GetTree() ? m_tabs.GetTree()->GetSelectedFormula() : nullptr;
  CDlgFormulaMan* manager = Library().manager;
  CDlgNotesAndEidolon* notes = formula && manager ? manager->GetNotesAndEidolonDlg() : nullptr;
  if (!notes) {
    MessageBox(kBrowserPickFormula, kBrowserPickCaption, MB_ICONINFORMATION);
    return;
  }
  notes->SetNotes(formula->GetName(), formula->GetNotes());
  notes->ShowWindow(SW_SHOW);
}

void CDlgFormulaBrowser::OnModify() {
  CExpression* formula = m_tabs.GetTree() ? m_tabs.GetTree()->GetSelectedFormula() : nullptr;
  CDlgFormulaMan* manager = Library().manager;
  if (!formula || !manager) return;
  if (CDlgFormulaEdit* editor = manager->GetFormulaEditor(formula))
    if (editor->SendMessage(kMsgEditFormula, 2, (LPARAM)formula)) editor->ShowWindow(SW_SHOW);
}

BOOL CDlgFormulaBrowser::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A change of line matters as much as a change of operator, because the selected line is left
  // out of the value lists.
  if (code == CBN_SELCHANGE && (id == IDC_OPERATOR || id == IDC_LINE)) {
    UpdateOperatorControls();
    return TRUE;
  }
  if (code == BN_CLICKED || code == 0) {
    switch (id) {
      case IDC_FIND:
        if (CDlgFormulaMan* manager = Library().manager) {
          const WORD kinds = m_nMode == PICKER && m_pRequest ? m_pRequest->m_wCode & kPickKinds : 0;
          // The search is limited to the kinds the picker offers; without such a limit, as in
          // condition mode, the mask is 0xFFFF.
          manager->OpenFind(kinds ? kinds : 0xFFFF, this);
        }
        return TRUE;
      case IDC_NOTES:
        OnNotes();
        return TRUE;
      case IDC_MODIFY:
        OnModify();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgFormulaBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Here the tree's picks arrive, and wParam decides what lParam points to: a formula for
  // kTreePickFormula, a node record for kTreePickOther. The value 2 opens the editor for the
  // tree's selected formula and does not use lParam.
  if (message == kMsgEditFormula) {
    if (wParam == kTreePickFormula) {
      ShowFormula(reinterpret_cast<CExpression*>(lParam));
    } else if (wParam == kTreePickOther) {
      const auto* node = reinterpret_cast<const TreeNodeRecord*>(lParam);
      if (node && node->type == TREE_NODE_ROOT && node->kind == kCurrentSelectionKind) {
        ShowFields();
      } else {
        // a group or another root: nothing picked
        HideConditionControls();
        m_panel.ShowWindow(SW_HIDE);
        m_pFormula = nullptr;
        m_nKind = (int)0x80000000;
      }
    } else if (wParam == 2) {
      OnModify();
    }
    return 0;
  }
  // A formula found by a search is selected in the tree and then shown. Only the code 4098 is
  // acted on; others under this message, such as the 4099 and 4100 that OnPickerOk sends to a
  // host, are answered with 0 and go no further.
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    auto* formula = reinterpret_cast<CExpression*>(lParam);
    if (wParam == kBrowserFoundFormula && formula) {
      m_tabs.SelectFormula(formula);
      ShowFormula(formula);
    }
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
