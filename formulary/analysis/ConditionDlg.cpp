// The selection by conditions.
#include "formulary/analysis/ConditionDlg.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "formulary/analysis/NumEdits.h"
#include "formulary/analysis/StockRange.h"
#include "formulary/analysis/UnionConditionDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/NotesDlg.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {

// Lets the user pick a condition in a tree and has the host window select or sort stocks by it. A
// pick goes through OnTreePick, which sets up the panel for its kind; OnExecute then gathers the
// controls into m_settings and sends the request. The host's answers come back through WindowProc:
// OnProgress collects stocks in m_results, and OnEnd writes them to block files, informs the
// target and closes the dialog. Mode 0 selects and keeps the stored combined conditions, mode 1
// sorts by a formula line.
const char* const kFirstLine = "第1条指标线";
const char* const kResultBlock = "条件选股";
// The two captions of the OK button are also the running state: OnExecute and OnEnd compare the
// button's text with them, so the caption must be set from these constants and nowhere else.
const char* const kExecute = "执行选股&Z";
const char* const kStopText = "中止选股&Z";
constexpr int kShownBlock = 4101;
constexpr int kFieldsSelected = 11151;
const int kLeftOutFields[] = {10047, 10058, 10068, 10073, 10074, 10125};

UINT ConditionMessage() { return RegisteredMessage(MessageId::CompileData); }

CString ComboText(CWnd* dialog, UINT id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return text;
}

void ResetCombo(CWnd* dialog, UINT id) { dialog->SendDlgItemMessage(id, CB_RESETCONTENT); }

// The data goes to the position CB_ADDSTRING returned, as a sorted combo box may insert anywhere.
// On failure the negative code is returned and no data is set.
int AddComboItem(CWnd* dialog, UINT id, const CString& text, LPARAM data) {
  int at = (int)dialog->SendDlgItemMessage(id, CB_ADDSTRING, 0, (LPARAM)text.GetString());
  if (at >= 0) dialog->SendDlgItemMessage(id, CB_SETITEMDATA, at, data);
  return at;
}

// The field titles of a host table, by id.
// The output line names of a formula (compiled for the look when it is not).

// Creates a folder with every missing parent (either separator).
void MakeFolders(const CString& path) {
  // Tries each prefix that ends before a separator, then the whole path: "C:\a\b" gives "C:",
  // "C:\a" and "C:\a\b". Results are ignored because existing folders fail too. Starting at 1
  // avoids an empty name for a leading separator.
  for (int at = 1; at <= path.GetLength(); at++)
    if (at == path.GetLength() || path[at] == '\\' || path[at] == '/') CreateDirectory(path.Left(at), nullptr);
}

}  // namespace

// Leaves the formula in the state it was found in: one that was not compiled is compiled for the
// look and freed again. A null formula or a failed compile gives an empty list, which PickFormula
// replaces by a general entry.
std::vector<CString> FormulaLineNames(CExpression* formula) {
  std::vector<CString> names;
  if (!formula) return names;
  bool compiled = formula->IsCompiled();
  if (!compiled) {
    ErrorListScope ownErrors;
    if (formula->Compile() != 0) return names;
  }
  CArray<CFormulaDrawParam*, CFormulaDrawParam*> lines;
  CollectLineProperties(formula, nullptr, &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); i++) {
    // A missing record still adds an empty name, so that the index in the result stays the index
    // of the line. The records belong to this function, which deletes them.
    names.push_back(lines[i] ? CString(lines[i]->m_szName) : CString());
    delete lines[i];
  }
  if (!compiled) formula->FreeCompiled();
  return names;
}

// ---- the tab control

bool WriteBlockFile(const CString& path, const std::vector<StockUserInfo*>& stocks) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  // The file is this 4-byte tag followed by raw CodeInfo records up to its end, without a count. A
  // change to the layout of CodeInfo therefore changes the file format.
  int32_t tag = 888;
  file.Write(&tag, sizeof tag);
  for (StockUserInfo* stock : stocks)
    if (stock) file.Write(&stock->codeInfo, sizeof(CodeInfo));
  file.Close();
  return true;
}

// ---- the dialog

CDlgCondition::CDlgCondition(CWnd* parent, BYTE mode, HWND target, const CString& formulaName)
    : CQelBaseDialog(IDD, parent),
      m_strUnionFile(UnionFilePath()),
      m_strProfile(SelectionProfilePath()),
      m_cMode(mode),
      m_hTarget(target),
      m_strFormulaName(formulaName) {}

CDlgCondition::~CDlgCondition() = default;

INT_PTR CDlgCondition::DoModal() {
  // MFC loads a resource by name when a name is set, so it is cleared to make CDialog use the
  // template in memory. Without a template the call returns -1 and no window appears.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// Waits for the host's answer. Without a living target it returns 0, which callers read as "not
// started".
LRESULT CDlgCondition::Send(WPARAM code, LPARAM lParam) {
  HWND target = m_hTarget ? m_hTarget : Library().hostWindow;
  if (!target || !::IsWindow(target)) return 0;
  return ::SendMessage(target, ConditionMessage(), code, lParam);
}

BOOL CDlgCondition::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_progress.SubclassDlgItem(IDC_PROGRESS, this);
  m_progress.ShowWindow(SW_HIDE);
  FillPeriodCombo(GetDlgItem(IDC_PERIOD)->GetSafeHwnd());
  SelectionProfile profile = ReadSelectionProfile(m_strProfile);
  m_strResultFolder = profile.resultFolder;
  // Done up front because opening a block file for writing does not create its folders.
  MakeFolders(m_strResultFolder);
  m_settings.m_request.m_nStartDate = profile.startDate;
  m_settings.m_request.m_nEndDate = profile.endDate;
  m_settings.m_ranges = std::move(profile.ranges);
  m_settings.m_request.m_wFlags = (uint16_t)profile.options;
  if (CWnd* frame = GetDlgItem(IDC_FRAME)) {
    CRect place;
    frame->GetWindowRect(&place);
    ScreenToClient(&place);
    GetDlgItem(IDC_DESCRIPTION)->MoveWindow(&place);
  }
  SetUpTree();
  ShowControl(IDC_TO_BLOCK, m_cMode == 0);
  SetDlgItemText(IDOK, kExecute);
  ResetPanel();
  SetDlgItemText(IDC_STATUS, "选股在盘后下载的日线中进行，请确保数据完整!");
  // the tree's first leaf, or the formula the request names
  CFormulaTreeView* tree = m_tabs.GetTree();
  if (tree) {
    HTREEITEM item = tree->GetRootItem();
    // Goes down through the first children, expanding on the way, so that the dialog opens with a
    // real entry selected and the panel filled for it.
    while (item && tree->GetChildItem(item)) {
      tree->Expand(item, TVE_EXPAND);
      item = tree->GetChildItem(item);
    }
    if (item) tree->SelectItem(item);
    OnTreePick(tree->GetSelectedItem());
  }
  if (!m_strFormulaName.IsEmpty()) {
    CValue* found = nullptr;
    // The kinds are tried in this order and the first formula of that name wins. It replaces the
    // first leaf selected above.
    for (int kind : {1, 2, 4, 8})
      if (LookupExpression(Library().formulas, m_strFormulaName, kind, found) && found) break;
    if (found && found->IsStyle(VALUE_FORMULA)) SelectFormulaInTree(static_cast<CExpValue*>(found)->GetExpression());
  }
  return TRUE;
}

void CDlgCondition::SetUpTree() {
  m_tabs.SubclassDlgItem(IDC_TABS, this);
  m_tabs.SetConditions(this);
  m_unions.clear();
  // Loaded in mode 0 only. Cleanup checks the same mode before saving, so closing a mode 1 dialog
  // does not write its empty list over the file.
  if (m_cMode == 0) LoadUnionFile(m_strUnionFile, m_unions);
  if (CFormulaTreeView* tree = m_tabs.GetTree()) {
    if (HIMAGELIST images = FormulaTreeImages())
      ::SendMessage(tree->GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
    tree->SetTreeOwner(Library().manager);
  }
  if (m_cMode == 1) m_tabs.SetKindRoots(1, false, false);
  else m_tabs.SetKindRoots(1 | 2 | 4 | 8, true, true);
}

CString CDlgCondition::ConditionName(int index) const {
  return index >= 0 && index < (int)m_unions.size() ? m_unions[(size_t)index]->m_strName : CString();
}

// The pointer stays owned by m_unions and is valid until that entry is erased.
void* CDlgCondition::ConditionAt(int index) const {
  return index >= 0 && index < (int)m_unions.size() ? m_unions[(size_t)index].get() : nullptr;
}

void CDlgCondition::DeleteCondition(int index) {
  if (index < 0 || index >= (int)m_unions.size()) return;
  // m_pPicked is a plain pointer into m_unions and OnExecute copies from it, so it must be cleared
  // before its object goes.
  if (m_pPicked == m_unions[(size_t)index].get()) m_pPicked = nullptr;
  m_unions.erase(m_unions.begin() + index);
}

void CDlgCondition::ApplyCondition(int index) {
  if (UnionSelCondition* condition = static_cast<UnionSelCondition*>(ConditionAt(index)))
    m_settings.m_union.Copy(condition);
  m_tabs.FillTree();
}

void CDlgCondition::ShowControl(UINT id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Every pick starts from this state, so the Pick methods need to show just what they use. Without
// a kind OnExecute refuses to run.
void CDlgCondition::ResetPanel() {
  for (UINT id : {IDC_EDIT_FORMULA, IDC_PARAMS, IDC_NOTES})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
  for (UINT id :
       {IDC_NEW_UNION, IDC_EDIT_UNION, IDC_DESCRIPTION_LABEL, IDC_PERIOD, IDC_PERIOD_LABEL, IDC_LINE_LABEL, IDC_LINE,
        IDC_CONDITION_TEXT, IDC_COMPARISON, IDC_VALUE1, IDC_AND_TEXT, IDC_VALUE2, IDC_BETWEEN_TEXT, IDC_DESCRIPTION})
    ShowControl(id, false);
  m_nKind = kNoConditionKind;
  m_pPicked = nullptr;
  m_nFieldId = 0;
}

// OnExecute stores the position in this combo box as the comparison type, so the entries must keep
// the order of the operator table. The count cuts the table short: 6 for formula lines, 4 for
// quote fields.
void CDlgCondition::FillComparisons(int count) {
  ResetCombo(this, IDC_COMPARISON);
  int names = 0;
  const char* const* texts = GetOperatorNames(names);
  for (int i = 0; i < names && i < count; i++) AddComboItem(this, IDC_COMPARISON, texts[i], i);
  SendDlgItemMessage(IDC_COMPARISON, CB_SETCURSEL, 0);
}

void CDlgCondition::OnTreePick(HTREEITEM item) {
  ResetPanel();
  CFormulaTreeView* tree = m_tabs.GetTree();
  if (!tree || !item) return;
  // Stored conditions are tested first, then formulas, then the two special roots. Other nodes
  // leave the panel reset, so nothing can be executed on them.
  if (void* stored = m_tabs.ConditionOfItem(item)) {
    PickStoredCondition(static_cast<UnionSelCondition*>(stored));
    return;
  }
  const TreeNodeRecord* node = tree->NodeOfItem(item);
  if (!node) return;
  if (CExpression* formula = FormulaOfNode(*node)) {
    PickFormula(formula);
    return;
  }
  if (node->type == TREE_NODE_ROOT && node->kind == kUnionConditionKind) {
    m_nKind = kUnionConditionKind;
    m_settings.m_single.m_strName = kUnionConditionRoot;
    ShowControl(IDC_NEW_UNION, true);
  } else if (node->type == TREE_NODE_ROOT && node->kind == kCurrentSelectionKind) {
    PickFields();
  }
}

void CDlgCondition::PickFormula(CExpression* formula) {
  m_nKind = formula->m_cKind;
  m_settings.m_single.m_strName = formula->GetName();
  SendDlgItemMessage(IDC_PERIOD, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "日线");
  ShowControl(IDC_PERIOD, true);
  ShowControl(IDC_PERIOD_LABEL, true);
  ShowControl(IDC_DESCRIPTION_LABEL, true);
  if (m_nKind == KIND_TECHNICAL) {
    SetDlgItemText(IDC_DESCRIPTION_LABEL,
                   m_cMode == 1 ? "按下面条件对指标进行排序:" : "选出技术指标数值满足下列条件的股票:");
    SetDlgItemText(IDC_LINE_LABEL, "指标线");
    ShowControl(IDC_LINE_LABEL, true);
    ShowControl(IDC_LINE, true);
    ResetCombo(this, IDC_LINE);
    std::vector<CString> names = FormulaLineNames(formula);
    // A formula without a usable line name still needs an entry to choose; OnExecute turns this
    // text back into an empty line name.
    if (names.empty() || (names.size() == 1 && names[0].IsEmpty())) names = {kFirstLine};
    for (const CString& name : names) AddComboItem(this, IDC_LINE, name, 0);
    // Selects the last line: with three names that is index 2.
    SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, names.size() - 1);
    if (m_cMode == 0) {
      ShowControl(IDC_CONDITION_TEXT, true);
      ShowControl(IDC_COMPARISON, true);
      ShowControl(IDC_VALUE1, true);
      FillComparisons(6);
      // Reads the selections of the line and comparison combo boxes, so both must be filled
      // before.
      ApplyComparisonRule();
    }
  } else {
    const char* text = m_nKind == KIND_SELECTION        ? "选出满足下列条件的股票:"
                       : m_nKind == KIND_TRADING_SYSTEM ? "选出交易系统发出以下信号的股票:"
                                                        : "选出五彩Ｋ线发出指示的股票:";
    SetDlgItemText(IDC_DESCRIPTION_LABEL, text);
    // These kinds have no comparison to choose, so the type is set here, and OnExecute leaves it
    // as it is for them.
    m_settings.m_single.m_item.m_cType = m_nKind == KIND_SELECTION ? 8 : m_nKind == KIND_TRADING_SYSTEM ? 9 : 10;
  }
  for (UINT id : {IDC_NOTES, IDC_EDIT_FORMULA, IDC_PARAMS})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(TRUE);
  // A notes window that is already visible follows the pick; a hidden one is not opened.
  if (CDlgFormulaMan* manager = Library().manager)
    if (CDlgNotesAndEidolon* notes = manager->GetNotesAndEidolonDlg())
      if (notes->GetSafeHwnd() && notes->IsWindowVisible()) manager->ShowFormulaNotes(formula);
}

void CDlgCondition::PickFields() {
  m_nKind = kQuoteFieldCondition;
  m_settings.m_single.m_strName = kCurrentSelectionRoot;
  SetDlgItemText(IDC_DESCRIPTION_LABEL, "选出指标满足条件的品种:");
  ShowControl(IDC_DESCRIPTION_LABEL, true);
  SendDlgItemMessage(IDC_PERIOD, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "日线");
  SetDlgItemText(IDC_LINE_LABEL, "指标");
  for (UINT id : {IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_TEXT, IDC_COMPARISON, IDC_VALUE1}) ShowControl(id, true);
  FillComparisons(4);
  ResetCombo(this, IDC_LINE);
  int selected = -1;
  for (const auto& field : ColumnTitles("股本数据")) {
    if (std::find(std::begin(kLeftOutFields), std::end(kLeftOutFields), field.first) != std::end(kLeftOutFields))
      continue;
    // The field's id travels as item data, and OnExecute sends it as decimal text in place of the
    // title.
    int at = AddComboItem(this, IDC_LINE, field.second, field.first);
    if (field.first == kFieldsSelected) selected = at;
  }
  // The separator carries -1, the value of CB_ERR, which OnExecute does not convert into a field
  // id.
  AddComboItem(this, IDC_LINE, "---------------", -1);
  for (const auto& field : ColumnTitles("股票行情字段")) AddComboItem(this, IDC_LINE, field.second, field.first);
  SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, selected >= 0 ? selected : 0);
  ApplyComparisonRule();
}

void CDlgCondition::PickStoredCondition(UnionSelCondition* condition) {
  m_nKind = kUnionConditionKind;
  // Marks which stored condition OnEditUnion changes and OnExecute copies. ResetPanel clears it on
  // the next pick.
  m_pPicked = condition;
  ShowControl(IDC_NEW_UNION, true);
  ShowControl(IDC_EDIT_UNION, true);
  if (!condition) return;
  SetDlgItemText(IDC_DESCRIPTION, DescribeUnionCondition(condition));
  ShowControl(IDC_DESCRIPTION, true);
  SetDlgItemText(IDC_DESCRIPTION_LABEL, "选出满足下列组合条件的股票:");
  ShowControl(IDC_DESCRIPTION_LABEL, true);
}

// Runs after each change of line or comparison. It shows the second value for "between" alone and
// rebuilds the lines offered as values; the reset also clears a typed number.
void CDlgCondition::ApplyComparisonRule() {
  int comparison = (int)SendDlgItemMessage(IDC_COMPARISON, CB_GETCURSEL);
  bool between = comparison == COMPARE_BETWEEN && m_nKind != kUnionConditionKind;
  if (m_cMode == 0 && (m_nKind == KIND_TECHNICAL || m_nKind == kQuoteFieldCondition)) {
    SetDlgItemText(IDC_AND_TEXT, "与");
    ShowControl(IDC_AND_TEXT, between);
    ShowControl(IDC_BETWEEN_TEXT, between);
    ShowControl(IDC_VALUE2, between);
  }
  ResetCombo(this, IDC_VALUE1);
  ResetCombo(this, IDC_VALUE2);
  int lines = (int)SendDlgItemMessage(IDC_LINE, CB_GETCOUNT);
  // Comparing line with line needs a formula with at least two lines; otherwise the value lists
  // stay empty and a number has to be typed.
  if (m_nKind == kUnionConditionKind || m_nKind == kQuoteFieldCondition || lines < 2) return;
  int selected = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
  for (int i = 0; i < lines; i++) {
    // The chosen line is left out so that it is not offered against itself: with the second of
    // three lines selected, the first and third remain.
    if (i == selected) continue;
    char text[256] = {};
    SendDlgItemMessage(IDC_LINE, CB_GETLBTEXT, i, (LPARAM)text);
    AddComboItem(this, IDC_VALUE1, text, 0);
    AddComboItem(this, IDC_VALUE2, text, 0);
  }
}

CExpression* CDlgCondition::SelectedFormula() const {
  CFormulaTreeView* tree = const_cast<CExpTabCtrl&>(m_tabs).GetTree();
  return tree ? tree->GetSelectedFormula() : nullptr;
}

HTREEITEM CDlgCondition::UnionRootItem() const {
  CFormulaTreeView* tree = const_cast<CExpTabCtrl&>(m_tabs).GetTree();
  for (HTREEITEM item = tree ? tree->GetRootItem() : nullptr; item; item = tree->GetNextSiblingItem(item)) {
    const TreeNodeRecord* node = tree->NodeOfItem(item);
    if (node && node->type == TREE_NODE_ROOT && node->kind == kUnionConditionKind) return item;
  }
  return nullptr;
}

// Calls OnTreePick itself, so the panel is filled when this returns. A formula without an item in
// the tree leaves the panel unchanged and gives false.
bool CDlgCondition::SelectFormulaInTree(CExpression* formula) {
  HTREEITEM item = m_tabs.SelectFormula(formula);
  if (!item) return false;
  OnTreePick(item);
  return true;
}

void CDlgCondition::OnExecute() {
  CString text;
  GetDlgItemText(IDOK, text);
  if (text.CompareNoCase(kStopText) == 0) {
    if (MessageBox("是否中止选股？", "选股", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
      // Set before the stop is sent: when OnEnd finds this caption on the button it reports
      // "选股中止!" instead of "选股完成!".
      SetDlgItemText(IDOK, kExecute);
      Send(SelectionCode::kStop, 0);
    }
    return;
  }
  m_results.clear();
  CFormulaTreeView* tree = m_tabs.GetTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (m_nKind == kNoConditionKind || !item) {
    MessageBox("请设置合理的条件!", "选股", MB_ICONINFORMATION);
    return;
  }
  ConditionCalcRequest& request = m_settings.m_request;
  // Clears just the three bits that tell the kind of run, so the options read from the profile
  // survive from one run to the next.
  request.m_wFlags &=
      (uint16_t) ~(ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined | ConditionCalcRequest::kSort);
  SingleSelCondition& single = m_settings.m_single;
  HTREEITEM parent = tree->GetParentItem(item);
  // A direct child of the combined conditions' root is a stored condition. The root itself falls
  // to the next branch, where there is nothing to run.
  if (parent && parent == UnionRootItem() && m_pPicked) {
    m_settings.m_union.Copy(m_pPicked);
    request.m_wFlags |= ConditionCalcRequest::kCombined;
  } else if (m_nKind == kUnionConditionKind) {
    MessageBox("请设置合理的条件!", "选股", MB_ICONINFORMATION);
    return;
  } else {
    single.m_nKind = m_nKind;
    single.m_wPeriod = (WORD)PeriodIndexFromName(ComboText(this, IDC_PERIOD));
    CString line = ComboText(this, IDC_LINE);
    int at = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
    LPARAM data = at >= 0 ? SendDlgItemMessage(IDC_LINE, CB_GETITEMDATA, at) : 0;
    // Formula lines carry data 0 and keep their name; a quote field is sent by its id, so field
    // 11151 becomes the text "11151".
    if (data != 0 && data != CB_ERR) line.Format("%i", (int)data);
    if (line == kFirstLine) line.Empty();
    m_nFieldId = m_nKind == kQuoteFieldCondition ? (int)data : 0;
    single.m_strLine = line;
    // These formulas are asked for their own signal, so a line or values left from an earlier
    // technical pick must not travel with the request.
    if (m_nKind == KIND_SELECTION || m_nKind == KIND_TRADING_SYSTEM || m_nKind == KIND_COLOURED_KLINE) {
      single.m_strLine.Empty();
      single.m_item.m_strValue1.Empty();
      single.m_item.m_strValue2.Empty();
    } else {
      single.m_item.m_cType = (BYTE)SendDlgItemMessage(IDC_COMPARISON, CB_GETCURSEL);
      single.m_item.m_strValue1 = ComboText(this, IDC_VALUE1);
      single.m_item.m_strValue2 = ComboText(this, IDC_VALUE2);
      // a value compared with is a number or another line of the list: an
      // empty or mistyped one would select against 0
      const bool between = single.m_item.m_cType == COMPARE_BETWEEN;
      for (UINT id : {(UINT)IDC_VALUE1, (UINT)IDC_VALUE2}) {
        if (m_cMode != 0 || (id == IDC_VALUE2 && !between) || IsComparableValue(this, id)) continue;
        MessageBox(kBadComparisonValue, "选股", MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(id));
        return;
      }
    }
    // Sorting needs the line but no comparison values, so they are emptied.
    if (m_cMode == 1) {
      single.m_item.m_strValue1.Empty();
      single.m_item.m_strValue2.Empty();
      request.m_wFlags |= ConditionCalcRequest::kSort;
    } else {
      request.m_wFlags |= ConditionCalcRequest::kSingle;
    }
  }
  // The request points into m_settings instead of holding copies, so the pointers are set anew
  // before each run.
  request.m_pRanges = &m_settings.m_ranges;
  request.m_pBlockName = nullptr;
  request.m_pSingle = &m_settings.m_single;
  request.m_pCombined = &m_settings.m_union;
  // An end date of 0 means today. The number is written into the kept request, so later runs of
  // this dialog use it too.
  if (request.m_nEndDate == 0) request.m_nEndDate = TodayNumber();
  request.m_nReserved = 0;
  // Reset together with m_results, because OnProgress raises both for each stock found.
  m_nSelected = 0;
  m_progress.SetPos(0.0f);
  m_progress.ShowWindow(SW_SHOW);
  if (Send(SelectionCode::kSelect, (LPARAM)&request)) {
    SetDlgItemText(IDOK, kStopText);
    SetBusy(true);
  } else {
    // the press would otherwise do nothing visible
    m_progress.ShowWindow(SW_HIDE);
    MessageBox(kSelectionNotStarted, "选股", MB_ICONINFORMATION);
  }
}

const char* const kBadComparisonValue = "请输入合理的比较数值(数字或指标线)!";

// Accepts a number or the exact text of an entry in the control's own list, ignoring case. The
// search starts at the top because of the -1, and blank text is refused before it.
bool IsComparableValue(CWnd* dialog, UINT id) {
  double number = 0;
  if (ReadNumberField(dialog, id, &number)) return true;
  CString text;
  dialog->GetDlgItemText(id, text);
  text.Trim();
  return !text.IsEmpty() &&
         dialog->SendDlgItemMessage(id, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.GetString()) != CB_ERR;
}

// Locks the tree and the buttons during a run. The OK button is left out because it is then the
// stop button. Afterwards the three formula buttons come back only when the picked kind is a
// formula.
void CDlgCondition::SetBusy(bool busy) {
  m_tabs.EnableWindow(!busy);
  for (UINT id : {IDC_EDIT_FORMULA, IDC_PARAMS, IDC_NOTES}) {
    bool formulaKind = m_nKind != kUnionConditionKind && m_nKind != kQuoteFieldCondition;
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(!busy && formulaKind);
  }
  for (UINT id : std::initializer_list<UINT>{IDC_NEW_UNION, IDC_EDIT_UNION, IDC_SETTINGS, IDC_TO_BLOCK, IDCANCEL,
                                             IDC_FIND, IDC_UPDATE_DATA})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(!busy);
  if (!busy && IsIconic()) ShowWindow(SW_RESTORE);
}

// Stocks are collected even when no total is known, but the status needs one to divide by. The
// share is taken of the total, not of those done: 12 found of 4800 shows 0.25%, and 1200 done sets
// the bar to 0.25.
void CDlgCondition::OnProgress(const ConditionProgress* progress) {
  if (!progress) return;
  if (progress->m_pResult && progress->m_pResult->m_pStock) {
    // Keeps the host's stock pointers without owning them; they must stay valid until OnEnd has
    // written the block files.
    m_results.push_back(progress->m_pResult->m_pStock);
    m_nSelected++;
  }
  if (progress->m_nTotal > 0) {
    CString status;
    status.Format("选中数: %i,选中比例: %.2f%%", (int)m_nSelected, m_nSelected * 100.0 / progress->m_nTotal);
    SetDlgItemText(IDC_STATUS, status);
    m_progress.SetPos((float)progress->m_nDone / (float)progress->m_nTotal);
  }
}

void CDlgCondition::OnEnd() {
  // The caption has to be read before it is reset below, as it alone tells a stopped run from a
  // finished one.
  CString text;
  GetDlgItemText(IDOK, text);
  CString prefix = text.CompareNoCase(kExecute) == 0 ? "选股中止!" : "选股完成!";
  SetDlgItemText(IDOK, kExecute);
  SetBusy(false);
  CString status;
  GetDlgItemText(IDC_STATUS, status);
  SetDlgItemText(IDC_STATUS, prefix + status);
  m_progress.ShowWindow(SW_HIDE);
  const bool selected = !m_results.empty();
  WriteResultBlocks();
  // With no stock found the dialog stays open, so that the condition can be changed and run again.
  if (!selected) return;
  HWND target = m_hTarget ? m_hTarget : Library().hostWindow;
  if (target && ::IsWindow(target)) {
    CompileDragData drag;
    drag.Reset();
    drag.SetName(kResultBlock);
    drag.m_nType = -1;
    ::SendMessage(target, RegisteredMessage(MessageId::CompileDragData), kShownBlock, (LPARAM)&drag);
    // After a selection by a quote field the target is also told that field's id, once the result
    // block has been announced.
    if (m_nKind == kQuoteFieldCondition && m_nFieldId != 0) {
      UINT message = RegisteredMessage(MessageId::GetQelMain);
      ::SendMessage(target, message, message + 4, m_nFieldId);
    }
  }
  m_results.clear();
  // Posted, so the dialog closes after this handler has returned and not in the middle of it.
  PostMessage(WM_COMMAND, IDCANCEL);
}

// The target block's name holds for one run and is emptied on both paths. An empty result leaves
// existing block files untouched.
void CDlgCondition::WriteResultBlocks() {
  if (m_results.empty()) {
    m_settings.m_strBlockName.Empty();
    return;
  }
  // when the result block cannot be made, neither block gets the results
  if (WriteBlockFile(m_strResultFolder + kResultBlock + ".blk", m_results) && !m_settings.m_strBlockName.IsEmpty())
    WriteBlockFile(m_strResultFolder + m_settings.m_strBlockName + ".blk", m_results);
  m_settings.m_strBlockName.Empty();
}

void CDlgCondition::SaveUnions() {
  std::vector<const UnionSelCondition*> entries;
  for (const auto& condition : m_unions) entries.push_back(condition.get());
  SaveUnionFile(m_strUnionFile, entries);
}

// Reached from OnCancel and again from WM_DESTROY; the flag lets the saving happen once, whichever
// comes first.
void CDlgCondition::Cleanup() {
  if (m_bCleaned) return;
  m_bCleaned = true;
  if (m_cMode == 0) SaveUnions();
  m_settings.m_ranges.clear();
}

void CDlgCondition::OnNewUnion() {
  auto condition = std::make_unique<UnionSelCondition>();
  if (!RunUnionConditionDialog(this, condition.get(), true)) return;
  // The list takes ownership here. A condition left without content is dropped when the function
  // ends.
  if (HasConditions(condition.get())) m_unions.push_back(std::move(condition));
  SaveUnions();
  m_tabs.FillTree();
}

void CDlgCondition::OnEditUnion() {
  UnionSelCondition* picked = m_pPicked;
  if (!picked || !RunUnionConditionDialog(this, picked, false)) return;
  // The dialog worked on the stored object itself, so one emptied there is removed from the list
  // and m_pPicked with it, before the file is saved and the tree refilled.
  if (!HasConditions(picked)) {
    auto at = std::find_if(m_unions.begin(), m_unions.end(), [picked](const auto& c) { return c.get() == picked; });
    if (at != m_unions.end()) m_unions.erase(at);
    m_pPicked = nullptr;
  }
  SaveUnions();
  m_tabs.FillTree();
}

BOOL CDlgCondition::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  CDlgFormulaMan* manager = Library().manager;
  switch (id) {
    // Handled before the button check below, which would pass CBN_SELCHANGE on to the base class.
    case IDC_COMPARISON:
    case IDC_LINE:
      if (code == CBN_SELCHANGE) ApplyComparisonRule();
      return TRUE;
    default:
      break;
  }
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && code != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_EDIT_FORMULA:
      if (m_tabs.GetTree()) m_tabs.GetTree()->SendMessage(WM_COMMAND, ID_TREE_MODIFY);
      return TRUE;
    case IDC_PARAMS:
      if (manager && SelectedFormula()) manager->ShowFormulaParams(SelectedFormula());
      return TRUE;
    case IDC_NOTES:
      if (manager && SelectedFormula()) manager->ShowFormulaNotes(SelectedFormula());
      return TRUE;
    case IDC_FIND:
      if (manager) manager->OpenFind(0xFFFF, this);
      return TRUE;
    case IDC_SETTINGS: {
      // Gets pointers to the ranges and request that OnExecute sends, not copies. The profile path
      // must be set before DoModal.
      CDlgSetStockAndTime settings(this, &m_settings.m_ranges, &m_settings.m_request);
      settings.m_strProfile = m_strProfile;
      settings.DoModal();
      return TRUE;
    }
    case IDC_UPDATE_DATA:
      m_settings.m_request.m_pRanges = &m_settings.m_ranges;
      m_progress.SetPos(0.0f);
      // Shown before sending because Send waits for the answer, and progress may already arrive
      // during the call. It is hidden again when the host declines.
      m_progress.ShowWindow(SW_SHOW);
      if (!Send(SelectionCode::kUpdateDayData, (LPARAM)&m_settings.m_request)) m_progress.ShowWindow(SW_HIDE);
      return TRUE;
    case IDC_TO_BLOCK:
      // the program picks the block for the dialog's window and tells it by code 2
      Send(SelectionCode::kBlockManager, (LPARAM)GetSafeHwnd());
      return TRUE;
    case IDC_NEW_UNION:
      OnNewUnion();
      return TRUE;
    case IDC_EDIT_UNION:
      OnEditUnion();
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

// CDialog's own OnOK would close the dialog; here the button starts or stops a run and the window
// stays.
void CDlgCondition::OnOK() { OnExecute(); }

void CDlgCondition::OnCancel() {
  Cleanup();
  CQelBaseDialog::OnCancel();
}

LRESULT CDlgCondition::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSelectTreePick) {
    // The tree's notice comes after the selection moved: the selected item
    // is the one picked.
    OnTreePick(m_tabs.GetTree() ? m_tabs.GetTree()->GetSelectedItem() : nullptr);
    return 0;
  }
  // Covers a window destroyed without OnCancel; after a cancel Cleanup does nothing more. The host
  // is told while the window still exists, then the message goes on to the base class.
  if (message == WM_DESTROY) {
    Cleanup();
    Send(SelectionCode::kDialogGone, 0);
  }
  if (message == RegisteredMessage(MessageId::CompileDragData) && wParam == 4098) {
    if (!lParam) return 0;
    // The lParam is taken as a formula pointer, and the answer is 1 whether or not the tree has an
    // item for it.
    SelectFormulaInTree(reinterpret_cast<CExpression*>(lParam));
    return 1;
  }
  if (message == RegisteredMessage(MessageId::CommData)) return 0;
  if (message != ConditionMessage()) return CQelBaseDialog::WindowProc(message, wParam, lParam);
  switch (wParam) {
    case SelectionCode::kTargetBlock: {
      // the record's first member is the block's name
      const char* const* name = reinterpret_cast<const char* const*>(lParam);
      // The name is stored before OnExecute starts the run, since WriteResultBlocks reads it at
      // the end to write the second block file.
      if (name && *name) m_settings.m_strBlockName = *name;
      OnExecute();
      return 0;
    }
    case SelectionCode::kCurrentRange:
      // Hands out the address of the live settings, not a copy, so it is valid only while the
      // dialog exists.
      return (LRESULT)&m_settings;
    case SelectionCode::kProgress:
      OnProgress(reinterpret_cast<const ConditionProgress*>(lParam));
      return 0;
    case SelectionCode::kEnd:
      OnEnd();
      return 0;
    // Other codes of this message are answered with 0 here and do not reach the base class.
    default:
      return 0;
  }
}
