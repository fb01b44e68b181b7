/*
 * Lets the user tick formulas in a tree and then either merges the ticked ones into the manager's
 * library or writes them to a formula file. On opening, the dialog fills one tick tree from parsed
 * records, from an archive or from the manager's own trees, and the view draws and toggles that
 * same tree. Ticks are kept in a list parallel to the tree's nodes, so they must be reset after
 * each fill and before use. OK collects the ticked formula nodes. An import with name clashes
 * first goes through the prompt, which writes the user's choice back into the dialog's options
 * word.
 */
#include "formulary/manager/FormulaPortDlg.h"

#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/InputPassDlg.h"
#include "platform/paths.h"

namespace {

constexpr char kExportHint[] = "请在要输出的公式名前或公式组前打钩。";
constexpr char kSameNameHint[] = "系统存在同名公式,再次点击名称可以更名。";

// The group of a formula node: its parent group's label, else "其它".
CString GroupOfNode(const CFormulaKindTree& tree, const TreeNodeRecord& node) {
  if (node.parent >= 0) {
    const TreeNodeRecord& parent = tree.Nodes()[static_cast<size_t>(node.parent)];
    if (parent.type == TREE_NODE_GROUP) return parent.text;
  }
  return "其它";
}

// Finds or creates a node, so records that name the same tab and group share one root and one
// group node. The kind is used only for a new node; one already there keeps its own.
int FindOrAdd(CFormulaKindTree& tree, int parent, const CString& label, BYTE type, BYTE kind) {
  int found = tree.FindChild(parent, label, type);
  if (found >= 0) return found;
  TreeNodeRecord record;
  record.text = label;
  record.type = type;
  record.kind = kind;
  return tree.AddNode(parent, record);
}

}  // namespace

// ---- ticks

int CFormulaTickTree::GetTick(int node) const {
  return node >= 0 && node < static_cast<int>(m_ticks.size()) ? m_ticks[static_cast<size_t>(node)] : TICK_NONE;
}

// Climbs the parent indexes until a top node's negative parent ends the walk. A node does not
// count as below itself, which is why SetBranch sets the start node separately. The node index
// must be valid.
bool CFormulaTickTree::IsBelow(int node, int ancestor) const {
  const auto& nodes = tree.Nodes();
  for (int p = nodes[static_cast<size_t>(node)].parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent)
    if (p == ancestor) return true;
  return false;
}

void CFormulaTickTree::SetBranch(int node, int tick) {
  m_ticks[static_cast<size_t>(node)] = tick;
  for (size_t i = 0; i < m_ticks.size(); ++i)
    if (IsBelow(static_cast<int>(i), node)) m_ticks[i] = tick;
}

// Recomputes each ancestor from its direct children, nearest first, since a higher node depends on
// the state just stored below it. With one of three formulas ticked, the group gets TICK_PART; its
// root then sees a child that is neither TICK_ALL nor TICK_NONE and becomes TICK_PART too.
void CFormulaTickTree::UpdateParents(int node) {
  const auto& nodes = tree.Nodes();
  for (int p = nodes[static_cast<size_t>(node)].parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent) {
    bool all = true, any = false, children = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].parent != p) continue;
      children = true;
      all = all && m_ticks[i] == TICK_ALL;
      any = any || m_ticks[i] != TICK_NONE;
    }
    m_ticks[static_cast<size_t>(p)] = children && all ? TICK_ALL : any ? TICK_PART : TICK_NONE;
  }
}

void CFormulaTickTree::Toggle(int node) {
  // A list whose length differs from the node count belongs to an earlier fill, so all ticks are
  // dropped before the index is checked.
  if (m_ticks.size() != tree.Nodes().size()) Reset();
  if (node < 0 || node >= static_cast<int>(m_ticks.size())) return;
  // Only a fully ticked node is cleared; a partly ticked group becomes fully ticked on the first
  // toggle and empty on the second.
  SetBranch(node, GetTick(node) == TICK_ALL ? TICK_NONE : TICK_ALL);
  UpdateParents(node);
}

void CFormulaTickTree::TickAll() { m_ticks.assign(tree.Nodes().size(), TICK_ALL); }

std::vector<int> CFormulaTickTree::TickedFormulas() const {
  std::vector<int> ticked;
  const auto& nodes = tree.Nodes();
  for (size_t i = 0; i < nodes.size() && i < m_ticks.size(); ++i)
    if (nodes[i].type == TREE_NODE_FORMULA && m_ticks[i] == TICK_ALL) ticked.push_back(static_cast<int>(i));
  return ticked;
}

// Copies in node order, with kept mapping each old index to its index in the new tree, or -1 when
// left out. This relies on parents standing before their children, because a node whose parent has
// no entry yet is skipped.
void CFormulaTickTree::CopyTicked(CFormulaKindTree& into) const {
  into.Clear();
  const auto& nodes = tree.Nodes();
  std::vector<int> kept(nodes.size(), -1);
  for (size_t i = 0; i < nodes.size() && i < m_ticks.size(); ++i) {
    const bool formula = nodes[i].type == TREE_NODE_FORMULA;
    // A formula must be ticked itself, while a root or group is also copied when only partly
    // ticked, so that its ticked formulas have a place to hang from.
    if (formula ? m_ticks[i] != TICK_ALL : m_ticks[i] == TICK_NONE) continue;
    const int parent = nodes[i].parent >= 0 ? kept[static_cast<size_t>(nodes[i].parent)] : -1;
    if (nodes[i].parent >= 0 && parent < 0) continue;
    kept[i] = into.AddNode(parent, nodes[i]);
  }
}

// ---- the formulas of an import file

void CFormulaImportSet::LoadForeign(std::vector<ForeignRecord>& records, WORD options) {
  CFormulaKindTree& tree = m_ticks.tree;
  for (ForeignRecord& record : records) {
    ImportedPlace place;
    CExpValue* value = AddImportedFormula(&m_imported, options, record, &place);
    // A record that yields no value, or whose place is marked as reused, gets no node and so
    // cannot be ticked or merged.
    if (!value || place.reused) continue;
    const int root = FindOrAdd(tree, -1, place.tab, TREE_NODE_ROOT, place.kind);
    const int group = FindOrAdd(tree, root, place.group, TREE_NODE_GROUP, place.kind);
    TreeNodeRecord node;
    node.value = value;
    // The label is the name held by the formula object; the record's own name serves only when the
    // value has no formula.
    node.text = value->GetExpression() ? value->GetExpression()->GetName() : record.name;
    node.type = TREE_NODE_FORMULA;
    node.kind = place.kind;
    tree.AddNode(group, node);
  }
  // Nodes were added without ticks, so the list is rebuilt here to one entry per node, all
  // unticked.
  m_ticks.Reset();
}

bool CFormulaImportSet::LoadArchive(const std::string& image, WORD options) {
  CFormulaKindTree* tree = &m_ticks.tree;
  const DWORD flags = (options & ImportOption::Temporary) ? kTreeReadTemporary : 0;
  // The callback ignores the tree name it is given, so all trees in the archive land in the one
  // tick tree, while their formulas go into the set's own map.
  const int read = ReadTreeImage(
      image, [tree](const CString&) { return tree; }, &m_imported, flags);
  m_ticks.Reset();
  // A read that did not return 1 still counts as loaded when it left nodes behind, so those
  // formulas can be chosen.
  return read == 1 || !tree->Nodes().empty();
}

CExpression* LibrarySameNamed(CMapVariabile* library, const CExpression* formula) {
  CValue* found = nullptr;
  // Null arguments give null, so callers can pass the result of FormulaOfNode for a root or group
  // without checking it.
  if (!library || !formula || !LookupExpression(library, formula->GetName(), formula->m_cKind, found)) return nullptr;
  CExpValue* value = AsFormulaValue(found);
  return value && value->IsStyle(VALUE_FORMULA) ? value->GetExpression() : nullptr;
}

bool CFormulaImportSet::TickedClash(CMapVariabile* library) const {
  for (int node : m_ticks.TickedFormulas())
    if (LibrarySameNamed(library, FormulaOfNode(m_ticks.tree.Nodes()[static_cast<size_t>(node)]))) return true;
  return false;
}

int CFormulaImportSet::MergeTicked(CDlgFormulaMan* manager, WORD options) {
  if (!manager) return 0;
  // AddFormulaToManager tests bit 0, so the Overwrite option is turned into 1 or 0 instead of
  // being passed as it stands.
  const int replace = (options & ImportOption::Overwrite) ? 1 : 0;
  const CFormulaKindTree& tree = m_ticks.tree;
  int merged = 0;
  for (int index : m_ticks.TickedFormulas()) {
    const TreeNodeRecord& node = tree.Nodes()[static_cast<size_t>(index)];
    if (!FormulaOfNode(node)) continue;
    manager->AddFormulaToManager(node.value, GroupOfNode(tree, node), node.kind, replace);
    ++merged;
  }
  // The views are refreshed once after the loop, not after each formula added.
  manager->RefreshTreeViews();
  manager->RefreshExternalTrees();
  return merged;
}

// ---- the dialog

CDlgFormulaImportExport::CDlgFormulaImportExport(CDlgFormulaMan* manager, int mode, WORD options, const CString& path,
                                                 std::vector<ForeignRecord>* records, CWnd* parent)
    : CQelBaseDialog(IDD_IMPORT_EXPORT, parent ? parent : manager),
      m_pManager(manager),
      m_nMode(mode),
      m_wOptions(options),
      m_strPath(path),
      m_pRecords(records) {}

INT_PTR CDlgFormulaImportExport::DoModal() {
  // CDialog::DoModal loads a resource whenever a template name is set, so the name must be null
  // for the template in memory to be used.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_IMPORT_EXPORT);
  return CDialog::DoModal();
}

BOOL CDlgFormulaImportExport::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_view.SubclassDlgItem(IDC_PORT_TREE, this);
  if (HIMAGELIST states = FormulaStateImages()) m_view.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, (LPARAM)states);
  // Hidden until a formula with a namesake in the library is selected; ShowSelection decides that.
  if (CWnd* same = GetDlgItem(IDC_PORT_SAME_NAME)) same->ShowWindow(SW_HIDE);
  if (m_nMode == EXPORT) {
    // the path as a user of this system writes it ('/' between its parts),
    // whatever form the file dialog handed over
    if (!m_strPath.IsEmpty())
      SetWindowText(" 输出公式 - \" " + CString(platform::NativePath(m_strPath).c_str()) + " \"");
    if (m_pManager) m_pManager->CopyTreesInto(m_set.Ticks().tree, 0x10000);
    m_set.Ticks().Reset();
    SetDlgItemText(IDC_PORT_STATUS, kExportHint);
  } else if (m_pRecords) {
    m_set.LoadForeign(*m_pRecords, m_wOptions);
    // The caller's vector is emptied once its records are in the set, so it must outlive the
    // opening of the dialog and cannot be reused afterwards.
    m_pRecords->clear();
  } else if (!m_strPath.IsEmpty()) {
    std::string image;
    // If the file cannot be read, the dialog still opens, with an empty tree.
    if (ReadFileBytes(m_strPath, image)) m_set.LoadArchive(image, m_wOptions);
  }
  m_view.ShowTree(&m_set.Ticks().tree);
  m_view.SetTicks(&m_set.Ticks());
  // Formulas the library has under the same kind and name stand out.
  if (m_nMode == IMPORT)
    for (const TreeNodeRecord& node : m_set.Ticks().tree.Nodes())
      if (LibrarySameNamed(Library().formulas, FormulaOfNode(node))) m_view.SetValueBold(node.value, true);
  ShowTicks();
  return TRUE;
}

void CDlgFormulaImportExport::ShowTicks() { m_view.ShowChecks(); }

bool CDlgFormulaImportExport::ToggleItem(HTREEITEM item) { return m_view.ToggleCheck(item); }

CExpression* CDlgFormulaImportExport::SelectedFormula() const { return m_view.GetSelectedFormula(); }

void CDlgFormulaImportExport::ShowTexts(const CExpression* formula) {
  SetDlgItemText(IDC_PORT_DESCRIPTION, formula ? formula->GetDescription() : CString());
  SetDlgItemText(IDC_PORT_NOTES, formula ? formula->GetNotes() : CString());
  SetDlgItemText(IDC_PORT_EIDOLON, formula ? formula->GetEidolon() : CString());
}

void CDlgFormulaImportExport::ShowSelection() {
  CExpression* formula = SelectedFormula();
  // Selecting a root or group changes nothing, so the texts of the last formula stay on show.
  if (!formula) return;
  if (m_nMode == IMPORT) {
    const bool same = LibrarySameNamed(Library().formulas, formula) != nullptr;
    SetDlgItemText(IDC_PORT_STATUS, same ? kSameNameHint : "");
    if (CWnd* box = GetDlgItem(IDC_PORT_SAME_NAME)) {
      box->ShowWindow(same ? SW_SHOW : SW_HIDE);
      // Setting the check from code sends no BN_CLICKED, so OnCommand does not run; the texts of
      // the new selection are set below.
      CheckDlgButton(IDC_PORT_SAME_NAME, BST_UNCHECKED);
    }
  }
  ShowTexts(formula);
}

BOOL CDlgFormulaImportExport::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PORT_SAME_NAME && HIWORD(wParam) == BN_CLICKED) {
    const bool library = IsDlgButtonChecked(IDC_PORT_SAME_NAME) == BST_CHECKED;
    CExpression* formula = SelectedFormula();
    ShowTexts(library ? LibrarySameNamed(Library().formulas, formula) : formula);
    // The tree is locked while the library's texts are shown, so the selection cannot move away
    // from the formula being compared. Clearing the box brings back the imported texts and unlocks
    // it.
    m_view.EnableWindow(library ? FALSE : TRUE);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgFormulaImportExport::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_PORT_TREE) {
    // a press on a tick box ticks in the tree itself
    if (header->code == TVN_SELCHANGED) ShowSelection();
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgFormulaImportExport::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE && msg->hwnd == m_view.GetSafeHwnd()) {
    ToggleItem(m_view.GetSelectedItem());
    // Returning TRUE ends the key here, so the tree control cannot act on the same space press
    // again.
    return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

void CDlgFormulaImportExport::OnOK() {
  if (m_nMode == IMPORT) {
    // The prompt appears only when a ticked formula clashes. Without a clash the options given at
    // construction apply, and with nothing ticked the dialog closes with a count of 0.
    if (m_set.TickedClash(Library().formulas)) {
      CInportPromptDlg prompt(this, &m_wOptions);
      if (prompt.DoModal() != IDOK || (m_wOptions & ImportOption::GoBack)) return;  // stays open with its ticks
    }
    m_nMerged = m_set.MergeTicked(m_pManager, m_wOptions);
  } else {
    CFormulaKindTree ticked("", 0);
    m_set.Ticks().CopyTicked(ticked);
    // Both failure paths of an export return before EndDialog, so the dialog stays open with its
    // ticks.
    if (ticked.Nodes().empty()) {
      MessageBox(kExportHint, "提示", MB_ICONINFORMATION);
      return;
    }
    if (!WriteFileBytes(m_strPath, FormulaFileImage(ticked.StoreArchive()))) {
      MessageBox("公式文件无法写入: " + m_strPath, "提示", MB_ICONINFORMATION);
      return;
    }
    // Counts formulas only; the roots and groups written along with them are left out.
    m_nMerged = static_cast<int>(m_set.Ticks().TickedFormulas().size());
  }
  EndDialog(IDOK);
}

// ---- the clash prompt

CInportPromptDlg::CInportPromptDlg(CWnd* parent, WORD* options)
    : CQelBaseDialog(IDD_IMPORT_PROMPT, parent), m_pOptions(options) {}

INT_PTR CInportPromptDlg::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_IMPORT_PROMPT);
  return CDialog::DoModal();
}

BOOL CInportPromptDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Rename is preselected, so pressing OK at once keeps the library's formulas.
  CheckRadioButton(IDC_PROMPT_OVERWRITE, IDC_PROMPT_GO_BACK, IDC_PROMPT_RENAME);
  return TRUE;
}

void CInportPromptDlg::OnOK() {
  const int chosen = GetCheckedRadioButton(IDC_PROMPT_OVERWRITE, IDC_PROMPT_GO_BACK);
  // With no button checked the result is 0 and the prompt stays open.
  if (!chosen) return;
  // Clears the three choices but keeps the other bits: Temporary with Overwrite becomes Temporary
  // with Rename when Rename is chosen. This also removes a GoBack left from an earlier round.
  WORD options =
      *m_pOptions & static_cast<WORD>(~(ImportOption::Overwrite | ImportOption::Rename | ImportOption::GoBack));
  options |= chosen == IDC_PROMPT_OVERWRITE ? ImportOption::Overwrite
             : chosen == IDC_PROMPT_RENAME  ? ImportOption::Rename
                                            : ImportOption::GoBack;
  *m_pOptions = options;
  EndDialog(IDOK);
}
