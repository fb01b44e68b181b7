/*
 * Keeps a list box of indicators in step with one key of an ini profile. Opening the page fills
 * the combo box from the section's key names, and choosing one makes ShowCombination look up the
 * stored names as formulas and fill the rows. Edits change the rows and the Row records behind
 * them; SaveCombination turns the rows back into text and writes it under the name in the combo
 * box. Moving and removing rows leave the profile alone until a save or OK, while adding an
 * indicator saves at once.
 */
#include "quotation/settings/TechUnion.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/ShellGlobals.h"

const char* const techunion::Section = "我的收藏夹";
const char* const techunion::DefaultName = "缺省";
const char* const techunion::DefaultValue = "VOL;MACD";

namespace {

constexpr WORD PickIndicatorRequest = 0x801;
const char* const PickIndicatorText = "请选择显示指标...";
const char* const NameLabel = "指标组合名称：";

CString ProfileFile() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszProfileName ? CString(app->m_pszProfileName) : CString();
}

// The key names of the section in file order; the whole file is read, so a
// missing or empty file has none.
std::vector<CString> CombinationNames() {
  std::vector<CString> names;
  const CString file = ProfileFile();
  struct stat info {};
  if (file.IsEmpty() || stat(platform::NativePath(file).c_str(), &info) != 0 || info.st_size <= 0) return names;
  // The key names are part of the file's own text, so a buffer of the file's size holds them; two
  // more bytes leave room for the closing zeros.
  std::string buffer(static_cast<size_t>(info.st_size) + 2, '\0');
  const DWORD length =
      ::GetPrivateProfileString(techunion::Section, nullptr, "", &buffer[0], static_cast<DWORD>(buffer.size()), file);
  // With a null key the API returns the names one after another, each ended by a zero. Keys A and
  // BC come back as five characters: A is read at 0, BC at 2, and the next position, 5, ends the
  // loop.
  for (DWORD at = 0; at < length && buffer[at];) {
    names.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(strlen(&buffer[at])) + 1;
  }
  return names;
}

bool IsDefault(const CString& name) { return name.CompareNoCase(techunion::DefaultName) == 0; }

}  // namespace

CTechUnionDlg::CTechUnionDlg(CWnd* owner) : CQVPropertyPageBase(syssettings::CombinationPage, owner) {}

CTechUnionDlg::~CTechUnionDlg() = default;

BOOL CTechUnionDlg::OnInitDialog() {
  CQVPropertyPageBase::OnInitDialog();
  m_names.SubclassDlgItem(techunion::NameCombo, this);
  m_rows.SubclassDlgItem(techunion::RowList, this);
  UpdateButtons();
  std::vector<CString> names = CombinationNames();
  // Reading the section again after the write puts the default where the file has it. If the write
  // did not take, the name is inserted in front, so the page still has a default entry.
  if (std::none_of(names.begin(), names.end(), IsDefault)) {
    if (CWinApp* app = AfxGetApp())
      app->WriteProfileString(techunion::Section, techunion::DefaultName, techunion::DefaultValue);
    names = CombinationNames();
    if (std::none_of(names.begin(), names.end(), IsDefault)) names.insert(names.begin(), techunion::DefaultName);
  }
  for (const CString& name : names) m_names.AddString(name);
  // SetCurSel sends no CBN_SELCHANGE, so the rows are loaded by a direct call.
  m_names.SetCurSel(0);
  ShowCombination();
  return TRUE;
}

// Until OnInitDialog has attached the combo box the name stays empty, and an empty name does not
// count as the default.
bool CTechUnionDlg::IsDefaultShown() {
  CString name;
  if (::IsWindow(m_names.GetSafeHwnd())) m_names.GetWindowText(name);
  return IsDefault(name);
}

// The list box holds a raw pointer to a Row that m_records owns; the unique_ptr keeps its address
// fixed when the vector grows. The formula must not be null, and freeing the Row does not free it.
void CTechUnionDlg::AppendRow(CExpression* formula) {
  m_records.push_back(std::make_unique<Row>());
  m_records.back()->formula = formula;
  const int index = m_rows.AddString(IndicatorRowText(*formula));
  m_rows.SetItemDataPtr(index, m_records.back().get());
}

// Finds the record by pointer, because MoveRow reorders the rows but not m_records. Call it while
// the row is still in the list box, since the pointer is its item data.
void CTechUnionDlg::DeleteRecord(int index) {
  auto* row = static_cast<Row*>(m_rows.GetItemDataPtr(index));
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [row](const std::unique_ptr<Row>& r) { return r.get() == row; }),
                  m_records.end());
}

void CTechUnionDlg::RemoveAllRows() {
  // The rows go first, so no item data is left pointing at a freed record.
  m_rows.ResetContent();
  m_records.clear();
  UpdateButtons();
}

void CTechUnionDlg::ShowCombination() {
  RemoveAllRows();
  const bool fixed = IsDefaultShown();
  for (int id : {techunion::SaveButton, techunion::DeleteButton, techunion::AddButton})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(!fixed);
  for (int id : {techunion::UpButton, techunion::DownButton, techunion::RemoveButton})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
  CString name;
  m_names.GetWindowText(name);
  if (name.IsEmpty()) return;
  CWinApp* app = AfxGetApp();
  const CString value = app ? app->GetProfileString(techunion::Section, name, "") : CString();
  int start = 0;
  // "VOL;MACD" has length 8: the first pass takes 0 to 3 and sets start to 4, the second finds no
  // separator, takes 4 to 8 and sets start to 9, which ends the loop. An empty value gives one
  // empty piece, which is skipped.
  while (start <= value.GetLength()) {
    int end = value.Find(';', start);
    if (end < 0) end = value.GetLength();
    const CString piece = value.Mid(start, end - start);
    if (!piece.IsEmpty())
      if (CExpression* formula = GetPublicData()->GetExpression(piece, KIND_TECHNICAL)) AppendRow(formula);
    start = end + 1;
  }
}

void CTechUnionDlg::UpdateButtons() {
  const bool fixed = IsDefaultShown();
  const int selected = ::IsWindow(m_rows.GetSafeHwnd()) ? m_rows.GetCurSel() : -1;
  const int count = ::IsWindow(m_rows.GetSafeHwnd()) ? m_rows.GetCount() : 0;
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
  };
  // With three rows and the last selected, 2 < 2 is false, so Down is off while Up is on. No
  // selection is -1 and turns off the three buttons that act on a row.
  enable(techunion::DownButton, selected >= 0 && selected < count - 1 && !fixed);
  enable(techunion::UpButton, selected > 0 && !fixed);
  enable(techunion::RemoveButton, selected >= 0 && !fixed);
  enable(techunion::RemoveAllButton, count > 0 && !fixed);
}

// Follows the order on screen, not that of m_records, so moved rows are stored as moved. The
// separator depends on the text so far, not on the index, so a skipped first row leaves no leading
// ";".
CString CTechUnionDlg::RowsValue() {
  CString value;
  for (int i = 0; i < m_rows.GetCount(); ++i) {
    auto* row = static_cast<Row*>(m_rows.GetItemDataPtr(i));
    if (!row || !row->formula || row->formula->GetName().IsEmpty()) continue;
    if (!value.IsEmpty()) value += ";";
    value += row->formula->GetName();
    for (CExpression* attached : row->attached)
      if (attached) value += "," + attached->GetName();
  }
  return value;
}

void CTechUnionDlg::SaveCombination() {
  CString name;
  m_names.GetWindowText(name);
  if (name.IsEmpty()) {
    name = qshell::PromptInputText("指标组合另存为...", NameLabel, "", 0, 0);
    if (name.IsEmpty()) return;
    const int added = m_names.AddString(name);
    if (added < 0) return;
    m_names.SetCurSel(added);
  }
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(techunion::Section, name, RowsValue());
}

void CTechUnionDlg::SaveCombinationAs() {
  CString name = qshell::PromptInputText("指标组合另存为...", NameLabel, "", 0, 0);
  while (IsDefault(name)) {
    const int again = MessageBox("不能使用:" + name + " 作为指标组合名!\n要重新输入吗？", "提示", MB_YESNO);
    if (again != IDYES) return;
    name = qshell::PromptInputText("指标组合另存为...", NameLabel, "", 0, 0);
  }
  if (name.IsEmpty()) return;
  // Selecting the new name leaves the rows as they are, so SaveCombination, which reads the name
  // from the combo box, writes the former combination's rows under it.
  m_names.SetCurSel(m_names.AddString(name));
  SaveCombination();
  ShowCombination();
  UpdateButtons();
}

void CTechUnionDlg::DeleteCombination() {
  const int selected = m_names.GetCurSel();
  CString name;
  m_names.GetWindowText(name);
  if (selected < 0 || name.IsEmpty()) return;
  if (IsDefault(name)) {
    MessageBox("“缺省”组合图不能删除!", "提示", MB_ICONINFORMATION);
    return;
  }
  CString question;
  question.Format("你确定要删除命名为：“%s”的指标组合图？", static_cast<const char*>(name));
  if (MessageBox(question, "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A null value removes the key itself; an empty string would leave it in the section.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(techunion::Section, name, nullptr);
  m_names.DeleteString(selected);
  m_names.SetCurSel(std::max(selected - 1, 0));
  ShowCombination();
}

void CTechUnionDlg::AddIndicator() {
  CString name;
  m_names.GetWindowText(name);
  name.Trim();
  if (name.IsEmpty()) {
    name = qshell::PromptInputText("请输入指标组名称...", NameLabel, "", 0, 0);
    if (IsDefault(name)) {
      MessageBox("不能使用:" + name + " 作为指标组合名！", "提示", MB_ICONQUESTION);
      return;
    }
    if (name.IsEmpty()) return;
    m_names.SetCurSel(m_names.AddString(name));
    // Stores the new name before the picker opens, so it stays in the profile even if nothing is
    // picked.
    SaveCombination();
  }
  // the formula library's picker hands the chosen formula back in the request
  ExpressRequest request;
  request.m_wCode = PickIndicatorRequest;
  CString text(PickIndicatorText);
  request.m_pFirst = &text;
  binders::CApiCompile* library = qshell::GetFormulary();
  if (library && library->Load()) library->OpenExpress(0, reinterpret_cast<intptr_t>(&request));
  auto* picked = static_cast<CExpression*>(request.m_pSecond);
  if (picked) AppendRow(picked);
  SaveCombination();
  m_rows.SetFocus();
  // Takes the new row to be the last one, which needs a list box that does not sort.
  if (picked) m_rows.SetCurSel(m_rows.GetCount() - 1);
  UpdateButtons();
}

void CTechUnionDlg::MoveRow(int step) {
  const int selected = m_rows.GetCurSel();
  const int other = selected + step;
  if (selected < 0 || other < 0 || other >= m_rows.GetCount()) return;
  CString a, b;
  m_rows.GetText(selected, a);
  m_rows.GetText(other, b);
  void* ra = m_rows.GetItemDataPtr(selected);
  void* rb = m_rows.GetItemDataPtr(other);
  // A list box cannot change a row's text in place, so each row is deleted and inserted again,
  // which also loses its item data. Moving B down in A, B, C gives A, C, C after the first pair
  // and A, C, B after the second.
  m_rows.DeleteString(selected);
  m_rows.InsertString(selected, b);
  m_rows.SetItemDataPtr(selected, rb);
  m_rows.DeleteString(other);
  m_rows.InsertString(other, a);
  m_rows.SetItemDataPtr(other, ra);
  m_rows.SetCurSel(other);
  UpdateButtons();
}

void CTechUnionDlg::RemoveRow() {
  const int selected = m_rows.GetCurSel();
  if (selected < 0) return;
  // The record has to go before the row, whose item data identifies it.
  DeleteRecord(selected);
  m_rows.DeleteString(selected);
  const int next = std::max(selected - 1, 0);
  if (next < m_rows.GetCount()) m_rows.SetCurSel(next);
  UpdateButtons();
}

BOOL CTechUnionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == techunion::NameCombo && code == CBN_SELCHANGE) {
    ShowCombination();
    return TRUE;
  }
  if (id == techunion::RowList && code == LBN_SELCHANGE) {
    UpdateButtons();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case techunion::SaveButton:
        SaveCombination();
        return TRUE;
      case techunion::DeleteButton:
        DeleteCombination();
        return TRUE;
      case techunion::SaveAsButton:
        SaveCombinationAs();
        return TRUE;
      case techunion::AddButton:
        AddIndicator();
        return TRUE;
      case techunion::UpButton:
        MoveRow(-1);
        return TRUE;
      case techunion::DownButton:
        MoveRow(+1);
        return TRUE;
      case techunion::RemoveButton:
        RemoveRow();
        return TRUE;
      case techunion::RemoveAllButton:
        RemoveAllRows();
        return TRUE;
    }
  }
  return CQVPropertyPageBase::OnCommand(wParam, lParam);
}

void CTechUnionDlg::OnOK() {
  CString name;
  if (::IsWindow(m_names.GetSafeHwnd())) m_names.GetWindowText(name);
  // Without this test SaveCombination would ask for a name while the sheet is closing.
  if (!name.IsEmpty()) SaveCombination();
}
