/*
 * Runs one reusable dialog window that shows one of three controls: the notes edit from the
 * template, an edit for the eidolon text, or a parameter display. The Set methods put title,
 * m_nMode and content in place and call ShowModeControl, which hides the other two controls and
 * lays out the window. Closing hides the window instead of ending it and drops m_pFormula. Only OK
 * in notes mode writes text back to the formula.
 */
#include "formulary/manager/NotesDlg.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
constexpr int kButtonGap = 4;
// Read in OnInitDialog, so a factory installed later has no effect on a dialog whose window
// already exists.
ParamPanelFactory g_paramPanelFactory = nullptr;

CString ParameterLines(CMapVariabile* parameters) {
  CString lines;
  if (!parameters) return lines;
  for (int i = 0; i < parameters->GetOrderCount(); ++i) {
    CValue* entry = parameters->GetOrderAt(i);
    // Values may come from the host's copy of the engine: no type test.
    if (!entry || !entry->IsStyle(VALUE_NUMERIC)) continue;
    CNumericValue* value = static_cast<CNumericValue*>(entry);
    CString line;
    // A parameter N of 12 between 1 and 100 gives "N 12 (1-100)". %g keeps six significant digits,
    // so 1234567 would show as 1.23457e+06.
    line.Format("%s %g (%g-%g)\r\n", parameters->GetKeyByValue(value).GetString(), value->GetValue(nullptr),
                value->GetMin(), value->GetMax());
    lines += line;
  }
  return lines;
}
}  // namespace

void InstallParamPanelFactory(ParamPanelFactory factory) { g_paramPanelFactory = factory; }

CDlgNotesAndEidolon::CDlgNotesAndEidolon(int mode, CWnd* parent)
    : CQelBaseDialog(IDD_NOTES_EIDOLON, parent), m_nMode(mode) {}

BOOL CDlgNotesAndEidolon::CreateWindowOf(CWnd* parent) { return CreateFromTemplate(*this, IDD_NOTES_EIDOLON, parent); }

BOOL CDlgNotesAndEidolon::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CRect none(0, 0, 10, 10);
  m_eidolon.CreateEx(WS_EX_CLIENTEDGE, "Edit", "",
                     WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, none, this,
                     IDC_EIDOLON_TEXT);
  if (g_paramPanelFactory) {
    m_pParamPanel = g_paramPanelFactory(this, IDC_PARAM_PANEL);
    // A panel object without a window is dropped, so the read-only edit below takes its place; the
    // dialog is given one or the other, not both.
    if (m_pParamPanel && !m_pParamPanel->Window()) m_pParamPanel.reset();
  }
  if (!m_pParamPanel)
    m_panel.CreateEx(WS_EX_CLIENTEDGE, "Edit", "",
                     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY, none, this,
                     IDC_PARAM_PANEL);
  if (CFont* font = GetFont()) {
    m_eidolon.SetFont(font);
    if (m_panel.GetSafeHwnd()) m_panel.SetFont(font);
  }
  CenterWindow();
  ShowModeControl(m_nMode);
  return TRUE;
}

CWnd* CDlgNotesAndEidolon::ModeControl(int mode) {
  if (mode == kNotesMode) return GetDlgItem(IDC_NOTES_TEXT);
  if (mode == kEidolonMode) return &m_eidolon;
  return m_pParamPanel ? m_pParamPanel->Window() : &m_panel;
}

void CDlgNotesAndEidolon::ShowModeControl(int mode) {
  // Layout, called at the end, goes by m_nMode and not by `mode`, so callers must set m_nMode
  // first.
  for (int other : {kNotesMode, kEidolonMode, kParamChangeMode}) {
    CWnd* control = ModeControl(other);
    if (control && control->GetSafeHwnd()) control->ShowWindow(other == mode ? SW_SHOW : SW_HIDE);
  }
  Layout();
}

void CDlgNotesAndEidolon::Layout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CWnd* close = GetDlgItem(IDCANCEL);
  CWnd* save = GetDlgItem(IDOK);
  int top = client.bottom;
  if (close && save) {
    CRect button;
    close->GetWindowRect(&button);
    int width = button.Width(), height = button.Height();
    // In a 300 by 200 client with 60 by 20 buttons, top is 200 - 20 - 4 = 176, `close` goes to x =
    // 236 and `save` to 300 - 2 * 64 = 172. The text then gets a height of 172, while the
    // parameter display takes the full 200.
    top = client.bottom - height - kButtonGap;
    close->MoveWindow(client.right - width - kButtonGap, top, width, height);
    save->MoveWindow(client.right - 2 * (width + kButtonGap), top, width, height);
    top -= kButtonGap;
  }
  CWnd* control = ModeControl(m_nMode);
  if (control && control->GetSafeHwnd())
    control->MoveWindow(0, 0, client.Width(), m_nMode == kParamChangeMode ? client.Height() : top);
}

void CDlgNotesAndEidolon::SetNotes(const CString& name, const CString& notes) {
  SetWindowText(name + "指标用法");
  m_nMode = kNotesMode;
  SetDlgItemText(IDC_NOTES_TEXT, notes);
  ShowModeControl(kNotesMode);
}

void CDlgNotesAndEidolon::SetEidolon(const CString& name, const CString& text) {
  SetWindowText(name + "参数精灵");
  m_nMode = kEidolonMode;
  m_eidolon.SetWindowText(text);
  ShowModeControl(kEidolonMode);
}

void CDlgNotesAndEidolon::SetParamChange(const CString& name, const CString& text, CMapVariabile* parameters) {
  SetWindowText(name + "参数修改");
  m_nMode = kParamChangeMode;
  if (m_pParamPanel) {
    m_pParamPanel->Show(text, parameters);
    ShowModeControl(kParamChangeMode);
    return;
  }
  CString shown = text;
  if (!shown.IsEmpty()) shown += "\r\n";
  m_panel.SetWindowText(shown + ParameterLines(parameters));
  ShowModeControl(kParamChangeMode);
}

void CDlgNotesAndEidolon::SetParamTable(const CString& name, CMapVariabile* parameters) {
  SetParamChange(name, CString(), parameters);
}

CString CDlgNotesAndEidolon::GetNoteText() const {
  CString text;
  if (m_nMode == kNotesMode) GetDlgItemText(IDC_NOTES_TEXT, text);
  else if (m_nMode == kEidolonMode && m_eidolon.GetSafeHwnd()) m_eidolon.GetWindowText(text);
  return text;
}

void CDlgNotesAndEidolon::ClearText() {
  if (m_nMode == kParamChangeMode && m_pParamPanel) m_pParamPanel->Clear();
  CWnd* control = ModeControl(m_nMode);
  if (control && control->GetSafeHwnd()) control->SetWindowText("");
  // Without this, a later OK in notes mode would store the emptied text in the formula.
  m_pFormula = nullptr;
}

void CDlgNotesAndEidolon::OnOK() {
  if (m_nMode == kParamChangeMode && m_panel.GetSafeHwnd()) m_panel.SetWindowText("");
  if (m_nMode == kParamChangeMode && m_pParamPanel) m_pParamPanel->Clear();
  // Must come before m_pFormula is reset below. The base class's OnOK is not called, since it
  // would end the dialog.
  if (m_nMode == kNotesMode && m_pFormula) m_pFormula->SetNotes(GetNoteText());
  ShowWindow(SW_HIDE);
  m_pFormula = nullptr;
  if (Library().manager) Library().manager->RefreshTreeViews();
}

void CDlgNotesAndEidolon::OnCancel() {
  if (m_nMode == kParamChangeMode && m_panel.GetSafeHwnd()) m_panel.SetWindowText("");
  if (m_nMode == kParamChangeMode && m_pParamPanel) m_pParamPanel->Clear();
  ShowWindow(SW_HIDE);
  m_pFormula = nullptr;
}

LRESULT CDlgNotesAndEidolon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The formula pointer goes to the host as lParam in place of the incoming one, and the message
  // counts as handled even without a formula or host window.
  if (message == RegisteredMessage(MessageId::CompileUpdateData)) {
    if (m_pFormula && Library().hostWindow)
      ::SendMessage(Library().hostWindow, message, 0, reinterpret_cast<LPARAM>(m_pFormula));
    return 0;
  }
  if (message == WM_SIZE) {
    LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    // A size of 0 by 0, as for a minimised window, is not laid out, which keeps the last
    // positions.
    if (LOWORD(lParam) || HIWORD(lParam)) Layout();
    return result;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
