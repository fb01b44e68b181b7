/*
 * Runs two modeless windows that their constructors create at once. The error list is fed by
 * messages, each adding one row, and the first error also moves the editor's caret. In the periods
 * window the check boxes hold the truth: their state is copied into m_ticked before it is used,
 * and the combo of default periods is rebuilt from it after each change. OK and Cancel only hide
 * that window, so its choices can still be read afterwards.
 */
#include "formulary/manager/ErrorListDlg.h"

#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"

namespace {
constexpr int kErrorImage = 0;
constexpr int kPassImage = 1;
constexpr int kErrorColumnWidth = 10000;
constexpr UINT kErrorImagesBitmap = 134;

// The error and success marks (16 pixels, olive as the mask), from the
// library's resources or else those of the program it is linked into. Each
// list takes its own: the list destroys its images with itself.
HIMAGELIST LoadErrorImages() {
  HIMAGELIST loaded =
      ImageList_LoadBitmap(FormularyModule(), MAKEINTRESOURCE(kErrorImagesBitmap), 16, 1, RGB(128, 128, 0));
  // With a null module the first call has already searched the program, so only a separate library
  // tries again.
  if (!loaded && FormularyModule())
    loaded = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(kErrorImagesBitmap), 16, 1, RGB(128, 128, 0));
  return loaded;
}
}  // namespace

// ---- the compile-error list

CDlgError::CDlgError(CWnd* parent, CFormulaEditView* editor)
    : CQelBaseDialog(IDD_COMPILE_ERRORS, parent), m_pEditor(editor) {
  // OnInitDialog runs inside this call, so m_pEditor is set before it, in the initializer list.
  CreateFromTemplate(*this, IDD_COMPILE_ERRORS, parent);
}

BOOL CDlgError::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_ERROR_LIST, this);
  if (HIMAGELIST images = LoadErrorImages()) ListView_SetImageList(m_list.GetSafeHwnd(), images, LVSIL_SMALL);
  CString title;
  title.Format("aa%i", 0);
  // The first column of a list stands at the left whatever it asks for:
  // centred in its 10000 pixels a line would lie far off the band.
  m_list.InsertColumn(0, title, LVCFMT_LEFT, kErrorColumnWidth);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // the wide column would ask for a horizontal bar: a line that runs past
  // the window is cut, and the rows scroll up and down only
  m_list.ShowScrollBar(SB_HORZ, FALSE);
  m_list.ShowScrollBar(SB_VERT, TRUE);
  return TRUE;
}

// A null record means the compile passed. The record is read completely before returning, so the
// sender needs to keep it only for the duration of the message.
LRESULT CDlgError::OnCompileError(const CompileErrorRecord* record) {
  if (!m_list.GetSafeHwnd()) return 0;
  int at = m_list.GetItemCount();
  if (!record) {
    m_list.InsertItem(at, kCompilePassedLine, kPassImage);
    return 0;
  }
  m_list.InsertItem(at, FormatCompileErrorLine(record->code, record->line, record->column, record->text), kErrorImage);
  // Only a row added to an empty list moves the caret, so later errors leave it at the first; a
  // negative line or column has no place to go to.
  if (at == 0 && record->line >= 0 && record->column >= 0 && m_pEditor)
    m_pEditor->MoveCaretTo(record->line, record->column);
  return 0;
}

LRESULT CDlgError::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgCompileErrors) return OnCompileError(reinterpret_cast<const CompileErrorRecord*>(lParam));
  // WM_SIZE can arrive during creation, before the list is attached; it then goes to the base
  // class alone.
  if (message == WM_SIZE && m_list.GetSafeHwnd()) {
    LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    m_list.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    return result;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the disabled periods

CDlgEstopPeriod::CDlgEstopPeriod(CWnd* parent) : CQelBaseDialog(IDD_ESTOP_PERIOD, parent) {
  CreateFromTemplate(*this, IDD_ESTOP_PERIOD, parent);
  Reset();
}

BOOL CDlgEstopPeriod::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  RebuildCombo();
  return TRUE;
}

void CDlgEstopPeriod::Reset() {
  for (bool& ticked : m_ticked) ticked = false;
  if (!GetSafeHwnd()) return;
  for (int i = 0; i < kAnalysisPeriodCount; ++i) CheckDlgButton(IDC_FIRST_PERIOD_CHECK + i, BST_UNCHECKED);
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_PERIOD));
  // Clearing the selection first leaves RebuildCombo nothing to remember, so with every period
  // offered it selects 日线.
  if (combo) combo->SetCurSel(-1);
  RebuildCombo();
}

void CDlgEstopPeriod::SetPeriods(WORD disabled, WORD defaultPeriod) {
  Reset();
  if (!GetSafeHwnd()) return;
  // Setting a check from code sends no click, hence the explicit rebuild below. With disabled 0x41
  // and default 0x80, 分笔成交 and 日线 drop out, the rebuild selects nothing, and the loop at the end
  // picks 周线.
  for (int i = 0; i < kAnalysisPeriodCount; ++i)
    if (disabled & kAnalysisPeriods[i].bit) CheckDlgButton(IDC_FIRST_PERIOD_CHECK + i, BST_CHECKED);
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_PERIOD));
  if (combo) combo->SetCurSel(-1);
  RebuildCombo();
  if (!combo) return;
  // The default must equal one bit exactly; a disabled or unknown one leaves the rebuild's
  // selection.
  for (const AnalysisPeriod& period : kAnalysisPeriods)
    if (period.bit == defaultPeriod) {
      int at = combo->FindStringExact(-1, period.name);
      if (at >= 0) combo->SetCurSel(at);
    }
}

void CDlgEstopPeriod::TakeFlags() {
  if (!GetSafeHwnd()) return;
  for (int i = 0; i < kAnalysisPeriodCount; ++i) m_ticked[i] = IsDlgButtonChecked(IDC_FIRST_PERIOD_CHECK + i) != 0;
}

// The selection is remembered by name, and read before ResetContent, because positions shift as
// periods drop out and the reset loses it.
void CDlgEstopPeriod::RebuildCombo() {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_PERIOD));
  if (!combo) return;
  CString remembered;
  int current = combo->GetCurSel();
  if (current >= 0) combo->GetLBText(current, remembered);
  TakeFlags();
  PeriodChoice choice = RebuildPeriodChoice(m_ticked, remembered);
  combo->ResetContent();
  for (const CString& name : choice.names) {
    int at = combo->AddString(name);
    if (name == choice.selected) combo->SetCurSel(at);
  }
}

WORD CDlgEstopPeriod::GetDisabledMask() {
  TakeFlags();
  return DisabledPeriodMask(m_ticked);
}

// Goes back through the name, since a combo position no longer matches the table once a period is
// left out. 0 means nothing is selected.
WORD CDlgEstopPeriod::GetDefaultPeriod() {
  TakeFlags();
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_PERIOD));
  if (!combo || combo->GetCurSel() < 0) return 0;
  CString name;
  combo->GetLBText(combo->GetCurSel(), name);
  return PeriodBitOfName(name);
}

BOOL CDlgEstopPeriod::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Relies on the check boxes having consecutive ids in table order.
  if (id >= IDC_FIRST_PERIOD_CHECK && id < IDC_FIRST_PERIOD_CHECK + kAnalysisPeriodCount &&
      HIWORD(wParam) == BN_CLICKED) {
    RebuildCombo();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CDlgEstopPeriod::OnOK() {
  TakeFlags();
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULT_PERIOD));
  // Ticking the selected period empties the selection, so the window stays open until another
  // default is chosen.
  if (!combo || combo->GetCurSel() < 0) {
    MessageBox("请选择默认周期，谢谢！", "禁用周期", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShowWindow(SW_HIDE);
}

void CDlgEstopPeriod::OnCancel() { ShowWindow(SW_HIDE); }
