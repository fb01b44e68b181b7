/*
 * Runs the formula manager window: a tab control with one tree per formula kind, and the editor,
 * notes, parameter and search windows opened from it. The node lists in `m_trees` are the data and
 * `m_views` only display them, so a change to a list shows once `ShowTree` is called on its view.
 * Creation loads the lists from the setting folder and fills the views; hiding the window on
 * cancel saves them back. Buttons, registered messages and direct calls of the host all work on
 * the one formula map reached through `Library()`. Trees made inside host windows are copies,
 * refilled from the same lists. `ReleaseAll` takes down the helper windows and host trees before
 * the manager itself goes.
 */
#include "formulary/manager/FormulaManager.h"

#include <cstdio>
#include <cstdlib>

#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaFindDlg.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/ManagerLists.h"
#include "formulary/manager/NotesDlg.h"
#include "formulary/manager/SystemFormulas.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace {
// The position here is the tab number used for `m_trees`, `m_views`, the tab items and their
// images, so reordering moves them all together. `EnableControls` counts on kind 1 being at
// position 0. The kinds are single bits, which lets `FillExternalTree` test them against a mask.
const struct {
  const char* name;
  BYTE kind;
} kTabs[kKindTabCount] = {{"技术指标", 1}, {"交易系统", 4}, {"条件选股", 2}, {"五彩Ｋ线", 8}};

constexpr int kButtonGap = 5;
constexpr int kMargin = 10;
// The buttons a selected formula needs.
constexpr UINT kFormulaButtons[] = {IDC_MAN_MODIFY, IDC_MAN_DELETE, IDC_MAN_NOTES, IDC_MAN_PARAMS};
// The buttons that are off while the editor is open.
constexpr UINT kEditingButtons[] = {IDC_MAN_NEW,    IDC_MAN_MODIFY, IDC_MAN_DELETE, IDC_MAN_NOTES,
                                    IDC_MAN_PARAMS, IDC_MAN_IMPORT, IDC_MAN_EXPORT, IDC_MAN_IMPORT_TEMPORARY};
// Listed from top to bottom as `RecalcLayout` stacks them; each gets the size of the find button.
constexpr UINT kColumnButtons[] = {IDC_MAN_FIND,   IDC_MAN_NEW,   IDC_MAN_MODIFY,
                                   IDC_MAN_DELETE, IDC_MAN_NOTES, IDC_MAN_PARAMS};
// Listed from left to right; each gets the size of the export button.
constexpr UINT kRowButtons[] = {IDC_MAN_EXPORT, IDC_MAN_IMPORT, IDC_MAN_IMPORT_TEMPORARY, IDCANCEL};
// Tree window styles: the manager's kind trees and the host's trees.
constexpr DWORD kKindTreeStyle =
    WS_CHILD | WS_BORDER | TVS_SHOWSELALWAYS | TVS_EDITLABELS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
// Visible from creation, unlike the kind trees, which `ShowTree` shows one at a time.
constexpr DWORD kExternTreeStyle = WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_HASLINES | TVS_HASBUTTONS;
// Fill styles of the host's trees.
constexpr DWORD kExternKindStyle = 0x90008;
constexpr DWORD kExternAllStyle = 0x10000;
// Stripped from the style before the kinds are copied, see `FillExternalTree`.
constexpr DWORD kExternFirstStyle = 0x20000;
// A request value above this limit switches the tree's style bits in `CreateExternalTree`.
constexpr DWORD kExternWideParam = 0xFFFFFF;
constexpr DWORD kExternNoEmptyGroups = 0x200000;

// A missing button counts as 0 by 0, so the layout reserves no room for it beyond the margins.
CSize ButtonSize(CWnd* dialog, UINT id) {
  CWnd* button = dialog->GetDlgItem(id);
  if (!button) return CSize(0, 0);
  CRect rect;
  button->GetWindowRect(&rect);
  return rect.Size();
}

// Appends the nodes of from below the top level of into, without the
// recycle bin: what was deleted is offered nowhere else.
void AppendTree(CFormulaKindTree& into, const CFormulaKindTree& from) {
  const auto& nodes = from.Nodes();
  // Maps an index in `from` to the new index in `into`; -1 means the node was not copied, and its
  // children are then dropped too.
  std::vector<int> copied(nodes.size(), -1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNodeRecord& node = nodes[i];
    if (node.parent < 0 && node.text == kRecycleBinName) continue;
    // A parent has to stand before its child in the list. With a root at 0, the recycle bin at 1
    // and a formula at 2 under 1, `copied[1]` is still -1, so the formula is left out along with
    // the bin.
    if (node.parent >= 0 && (node.parent >= (int)i || copied[(size_t)node.parent] < 0)) continue;
    TreeNodeRecord copy = node;
    // The old parent index belongs to the source list and means nothing in `into`; the translated
    // one is handed to `AddNode`.
    copy.parent = -1;
    copied[i] = into.AddNode(node.parent >= 0 ? copied[(size_t)node.parent] : -1, copy);
  }
}
}  // namespace

// Matches the whole value, so 4 gives tab 1 but a combination such as 3 gives -1. Callers whose
// kind may carry higher bits mask it with 0xF first.
int KindTab(int kind) {
  for (int i = 0; i < kKindTabCount; ++i)
    if (kTabs[i].kind == kind) return i;
  return -1;
}

// The reverse of `KindTab`; 0 stands for a tab out of range.
BYTE TabKind(int tab) { return tab >= 0 && tab < kKindTabCount ? kTabs[tab].kind : 0; }

const char* KindLabel(int kind) {
  const int tab = KindTab(kind);
  return tab < 0 ? "" : kTabs[tab].name;
}

// The node lists exist from here on, before there is a window, so the methods that use them need
// no null check on `m_trees`.
CDlgFormulaMan::CDlgFormulaMan() {
  for (int i = 0; i < kKindTabCount; ++i) m_trees[i] = std::make_unique<CFormulaKindTree>(kTabs[i].name, kTabs[i].kind);
}

// Clears the shared pointer only while it still names this object, so a manager registered since
// then is kept.
CDlgFormulaMan::~CDlgFormulaMan() {
  if (Library().manager == this) Library().manager = nullptr;
}

BOOL CDlgFormulaMan::CreateManager(HWND parent, DWORD style) {
  // Registered before the window is created, so code running during creation already finds the
  // manager; a failed creation takes it back.
  Library().manager = this;
  // Without `WS_VISIBLE` the window is created hidden, and it stays so until it is shown
  // explicitly.
  if (!CreateFromTemplate(*this, IDD_FORMULA_MAN, CWnd::FromHandle(parent), style & ~WS_VISIBLE)) {
    Library().manager = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CDlgFormulaMan::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  SetWindowText("公式管理");
  BindHostObjects(nullptr);
  if (!m_tabs.SubclassDlgItem(IDC_KIND_TABS, this)) return FALSE;
  FormulaStateImages();
  if (HIMAGELIST icons = FormulaTabImages()) m_tabs.SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)icons);
  for (int i = 0; i < kKindTabCount; ++i) m_tabs.InsertItem(i, kTabs[i].name, i);
  // The lists have to be loaded before the loop below, which fills each view from its list.
  LoadKindTrees();
  for (int i = 0; i < kKindTabCount; ++i) {
    // The views are children of the tab control, so `RecalcLayout` places them in its client
    // coordinates. The 10 by 10 size is only a start until then.
    if (!m_views[i].CreateView(kKindTreeStyle, CRect(0, 0, 10, 10), &m_tabs, IDC_FIRST_KIND_TREE + i)) return FALSE;
    m_views[i].ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_views[i].SetMode(kTreeModeKind);
    m_views[i].SetTreeOwner(this);
    m_views[i].ShowTree(m_trees[i].get());
    m_filled[i] = true;
  }
  // Selecting a tab from code sends no `TCN_SELCHANGE`, so the layout is called directly to size
  // and show the page.
  m_tabs.SetCurSel(0);
  RecalcLayout();
  if (getenv("FORMULARY_TRACE")) TraceManager();
  return TRUE;
}

// Prints the manager's state to standard output; `OnInitDialog` calls it when FORMULARY_TRACE is
// set.
void CDlgFormulaMan::TraceManager() {
  const FormularyLibrary& library = Library();
  CString text;
  GetWindowText(text);
  printf("Formulary: manager \"%s\" over the %s maps, %d formulas, tabs", text.GetString(),
         library.ownMaps ? "library's own" : "host's", library.formulas ? (int)library.formulas->GetCount() : 0);
  for (int i = 0; i < kKindTabCount; ++i) printf(" %s:%u", kTabs[i].name, m_views[i].GetCount());
  // The item icons the trees show (the host's image list when it lends one).
  HIMAGELIST icons = (HIMAGELIST)m_views[0].SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL);
  printf(", icons %d%s\n", icons ? ImageList_GetImageCount(icons) : -1,
         icons && icons == FormulaTreeImages() && Library().hostImageList ? " of the host" : "");
  // FORMULARY_TRACE_FIND: a search window of the manager searches the maps
  // for that keyword; it stays open for the library's end to close.
  const char* keyword = getenv("FORMULARY_TRACE_FIND");
  if (CDlgFormulaFind* find = keyword ? OpenFind(0xFFFF, this) : nullptr) {
    find->SetDlgItemText(IDC_FIND_KEYWORD, keyword);
    find->SendMessage(WM_COMMAND, IDC_FIND_SEARCH, 0);
    const DWORD deadline = ::GetTickCount() + 10000;
    MSG message;
    // Messages are dispatched here so that the search can go on while this method waits. The wait
    // ends with the search, after 10 seconds, or on WM_QUIT, which is left in the queue for the
    // outer loop to see.
    while (find->IsSearching() && ::GetTickCount() < deadline) {
      if (messagepump::TakeMessage(message, find->GetSafeHwnd(), 0, 0)) ::DispatchMessage(&message);
      else if (::PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;  // the program ends
    }
    CString caption, status;
    find->GetWindowText(caption);
    find->GetDlgItemText(IDC_FIND_STATUS, status);
    printf("Formulary: search \"%s\" for \"%s\": %s, %d rows\n", caption.GetString(), keyword, status.GetString(),
           find->Results().GetItemCount());
  }
  fflush(stdout);
}

// ---- trees

CFormulaKindTree* CDlgFormulaMan::GetKindPage(int kind) { return GetTab(KindTab(kind)); }

// The pointer stays owned by `m_trees`; null means that no tab has this name. `LoadKindTrees`
// passes this lookup to the file reader.
CFormulaKindTree* CDlgFormulaMan::FindTreeByName(const CString& name) {
  for (auto& tree : m_trees)
    if (tree->GetName() == name) return tree.get();
  return nullptr;
}

// Fills the lists in a fixed order: system formulas into the map, trees from their files, missing
// roots, then late formulas under those roots.
void CDlgFormulaMan::LoadKindTrees() {
  CMapVariabile* formulas = Library().formulas;
  CString folder = SettingFolder();
  // A folder without tree files has never seen the library: it starts with
  // the indicators the charts need, kept in its tree files from now on.
  const bool first = formulas && IsFirstStart(folder);
  // The formulas go into the map before the trees are built, because both the file reader and
  // `AddKindFormulas` are given that map.
  if (first) EnterSystemFormulas(formulas, folder);
  for (auto& tree : m_trees) {
    tree->Clear();
    // A file goes to the tree its header names, whichever tree reads it.
    TreeResolver byName = [this](const CString& name) { return FindTreeByName(name); };
    bool read = ReadTreeFile(tree->FilePath(folder), byName, formulas, 0) != 0;
    // The fallback for a tree whose file could not be read: it lists the formulas of its kind
    // straight from the map. A file that was read but left the tree empty does not lead here.
    if (!read && tree->Nodes().empty()) tree->AddKindFormulas(formulas);
  }
  // A folder that started before a formula joined the set gets it now, at
  // the end of its kind's root.
  const std::vector<CExpValue*> joined =
      formulas && !first ? EnterLaterSystemFormulas(formulas, folder) : std::vector<CExpValue*>();
  // Each tree needs a root with its own name and a recycle bin root. `FindRoot` on the tree's name
  // is used later as the parent of new groups and formulas, so a missing root is made here.
  for (auto& tree : m_trees) {
    for (const char* label : {tree->GetName().GetString(), kRecycleBinName}) {
      if (tree->FindRoot(label) >= 0) continue;
      TreeNodeRecord record;
      record.text = label;
      record.type = TREE_NODE_ROOT;
      record.kind = KindOfRootName(label);
      tree->AddNode(-1, record);
    }
  }
  // Runs after the roots exist, since the nodes hang from them. An entry without a formula, or of
  // a kind without a tab, gets no node.
  for (CExpValue* value : joined) {
    CExpression* formula = value->GetExpression();
    CFormulaKindTree* tree = formula ? GetKindPage(formula->m_cKind) : nullptr;
    if (!tree) continue;
    TreeNodeRecord record;
    record.value = value;
    record.text = formula->GetName();
    record.type = TREE_NODE_FORMULA;
    record.kind = tree->GetKind();
    record.image = record.selectedImage = formula->GetFavouriteImage();
    tree->AddNode(tree->FindRoot(tree->GetName()), record);
  }
  // Saved at once when something was entered, so the folder has its tree files even if the manager
  // is never closed normally.
  if (first || !joined.empty()) SaveKindTrees();
}

void CDlgFormulaMan::SaveKindTrees() {
  CString folder = SettingFolder();
  for (auto& tree : m_trees) tree->SaveTree(folder);
}

// Call this after changing the node lists from outside the views; the host's trees are copies and
// have to be refilled as well.
void CDlgFormulaMan::RefreshTreeViews() {
  for (int i = 0; i < kKindTabCount; ++i)
    if (m_views[i].GetSafeHwnd()) m_views[i].ShowTree(m_trees[i].get());
  RefreshExternalTrees();
}

// Drops the references to a value that is going away, in the lists as well as in the pending edit
// request. The tab whose view is `except` is left untouched, list included.
void CDlgFormulaMan::ForgetValue(const CValue* value, const CExpression* formula, const CFormulaTreeView* except) {
  if (m_pEditRequest == formula) m_pEditRequest = nullptr;
  for (int i = 0; i < kKindTabCount; ++i) {
    if (&m_views[i] == except) continue;
    // The indices are gathered first and removed in one call, so the loop does not walk a list
    // that is changing under it.
    std::vector<int> gone;
    for (size_t node = 0; node < m_trees[i]->Nodes().size(); ++node)
      if (m_trees[i]->Nodes()[node].value == value) gone.push_back((int)node);
    if (gone.empty()) continue;
    m_trees[i]->Remove(gone);
    if (m_views[i].GetSafeHwnd()) m_views[i].ShowTree(m_trees[i].get());
  }
}

// Makes a tab current and hides the other views. With `show` false the tab's own view is left as
// it is; a tab out of range changes nothing.
void CDlgFormulaMan::ShowTree(int tab, bool show) {
  if (tab < 0 || tab >= kKindTabCount) return;
  m_nCurrentTab = tab;
  if (m_tabs.GetSafeHwnd() && m_tabs.GetCurSel() != tab) m_tabs.SetCurSel(tab);
  for (int i = 0; i < kKindTabCount; ++i)
    if (i != tab && m_views[i].GetSafeHwnd()) m_views[i].ShowWindow(SW_HIDE);
  if (show && m_views[tab].GetSafeHwnd() && !m_views[tab].IsWindowVisible()) m_views[tab].ShowWindow(SW_SHOW);
}

bool CDlgFormulaMan::ShowFormula(CExpression* formula) {
  if (!formula) return false;
  int tab = KindTab(formula->m_cKind & 0xF);
  if (tab < 0) return false;
  CValue* value = nullptr;
  LookupExpression(Library().formulas, formula->GetName(), formula->m_cKind, value);
  // The tab is made current before the layout, because `RecalcLayout` sizes only the current view.
  ShowTree(tab);
  RecalcLayout();
  return m_views[tab].GetSafeHwnd() && m_views[tab].SelectValue(value);
}

// Places the tab control, the button column at its right and the button row below it. The views of
// the other tabs keep their old size until `OnTabChange` comes back here for them.
void CDlgFormulaMan::RecalcLayout() {
  if (!GetSafeHwnd() || !m_tabs.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CSize column = ButtonSize(this, IDC_MAN_FIND);
  CSize row = ButtonSize(this, IDC_MAN_EXPORT);
  // With a client area of 600 by 400 and buttons of 80 by 24, `right` is 600 - 80 - 20 = 500 and
  // `bottom` is 400 - 24 - 20 = 356.
  int right = client.right - column.cx - 2 * kMargin;
  int bottom = client.bottom - row.cy - 2 * kMargin;
  m_tabs.MoveWindow(kMargin, kMargin, right - kMargin, bottom - kMargin);
  int count = (int)(sizeof kColumnButtons / sizeof kColumnButtons[0]);
  // The column is aligned to the bottom edge of the tabs: in that example y starts at 356 - 6 * 24
  // - 5 * 5 = 187, and the sixth button ends at 356.
  int y = bottom - count * column.cy - (count - 1) * kButtonGap;
  for (UINT id : kColumnButtons) {
    if (CWnd* button = GetDlgItem(id)) button->MoveWindow(right + kMargin, y, column.cx, column.cy);
    y += column.cy + kButtonGap;
  }
  count = (int)(sizeof kRowButtons / sizeof kRowButtons[0]);
  // The row ends at the right edge of the tabs: in the example x starts at 500 - 4 * 80 - 3 * 5 =
  // 165.
  int x = right - count * row.cx - (count - 1) * kButtonGap;
  for (UINT id : kRowButtons) {
    if (CWnd* button = GetDlgItem(id)) button->MoveWindow(x, bottom + kMargin, row.cx, row.cy);
    x += row.cx + kButtonGap;
  }
  CRect page;
  m_tabs.GetClientRect(&page);
  CRect tabRow;
  // The page starts one pixel below the tab labels, or the tree would cover them.
  if (m_tabs.GetItemCount() > 0 && m_tabs.GetItemRect(0, &tabRow)) page.top = tabRow.bottom + 1;
  if (m_views[m_nCurrentTab].GetSafeHwnd()) m_views[m_nCurrentTab].MoveWindow(&page);
  ShowTree(m_nCurrentTab);
  Invalidate();
}

// Moves one tab left or right with Ctrl held, wrapping around: left from 0 goes to 3, right from 3
// goes to 0. A return of 0 means the key was not used and should travel on.
int CDlgFormulaMan::SwitchTabByKey(UINT key) {
  if (!(::GetKeyState(VK_CONTROL) & 0x8000)) return 0;
  int tab = m_nCurrentTab;
  if (key == VK_LEFT) tab = tab == 0 ? kKindTabCount - 1 : tab - 1;
  else if (key == VK_RIGHT) tab = tab == kKindTabCount - 1 ? 0 : tab + 1;
  else return 0;
  if (m_tabs.GetSafeHwnd()) m_tabs.SetCurSel(tab);
  // `SetCurSel` sends no notification, so the change is handled by hand.
  OnTabChange();
  return 1;
}

void CDlgFormulaMan::OnTabChange() {
  int tab = m_tabs.GetSafeHwnd() ? m_tabs.GetCurSel() : m_nCurrentTab;
  if (tab < 0 || tab >= kKindTabCount) return;
  m_nCurrentTab = tab;
  // A list without nodes, or a view not filled yet, is built from the formula map when its tab is
  // opened.
  if (m_trees[tab]->Nodes().empty() || !m_filled[tab]) {
    m_trees[tab]->AddKindFormulas(Library().formulas);
    m_views[tab].ShowTree(m_trees[tab].get());
    m_filled[tab] = true;
  }
  RecalcLayout();
}

void CDlgFormulaMan::CopyTreesInto(CFormulaKindTree& into, DWORD style) {
  (void)style;  // the tree's fill styles are its own; every node is copied
  into.Clear();
  for (auto& tree : m_trees) AppendTree(into, *tree);
}

// ---- buttons and messages

BOOL CDlgFormulaMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  // Reached by button clicks and by commands without a control handle, such as those sent from
  // code with `lParam` 0.
  switch (LOWORD(wParam)) {
    case IDC_MAN_NEW:
      OnNewFormula();
      return TRUE;
    case IDC_MAN_MODIFY:
      OnModifyFormula();
      return TRUE;
    case IDC_MAN_DELETE:
      // The view has the selection, so deleting is left to its own command.
      if (m_views[m_nCurrentTab].GetSafeHwnd()) m_views[m_nCurrentTab].SendMessage(WM_COMMAND, kTreeDeleteCommand, 0);
      return TRUE;
    case IDC_MAN_NOTES:
      ShowFormulaNotes(m_views[m_nCurrentTab].GetSelectedFormula());
      return TRUE;
    case IDC_MAN_PARAMS:
      ShowFormulaParams(m_views[m_nCurrentTab].GetSelectedFormula());
      return TRUE;
    case IDC_MAN_IMPORT_TEMPORARY:
      OnImport(true);
      return TRUE;
    case IDC_MAN_IMPORT:
      OnImport(false);
      return TRUE;
    case IDC_MAN_EXPORT:
      OnExport();
      return TRUE;
    case IDC_MAN_FIND:
      OpenFind(0xFFFF, this);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgFormulaMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_KIND_TABS && header->code == TCN_SELCHANGE) {
    OnTabChange();
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// Opens the editor on an empty formula of the current tab's kind. The manager's buttons and tabs
// stay off until `EnableControls(true)`; `FillGroupCombo` comes last and also shows the editor.
void CDlgFormulaMan::OnNewFormula() {
  CDlgFormulaEdit* editor = GetFormulaEditor(nullptr);
  if (!editor) return;
  editor->SetKind(TabKind(m_nCurrentTab));
  editor->NewFormula();
  editor->SetWindowText("新建");
  EnableControls(false);
  FillGroupCombo(editor, nullptr);
}

void CDlgFormulaMan::OnModifyFormula() {
  CExpression* formula = m_views[m_nCurrentTab].GetSelectedFormula();
  if (!formula) return;
  // Null for a temporary formula, so modifying one does nothing.
  CDlgFormulaEdit* editor = GetFormulaEditor(formula);
  if (!editor) return;
  // The controls go off only when the editor answers with a nonzero value; otherwise the manager
  // stays usable.
  if (editor->SendMessage(kMsgEditFormula, 1, reinterpret_cast<LPARAM>(formula))) EnableControls(false);
}

// Handles a tree's report about a formula. Null just turns the formula buttons off, `wParam` 2
// opens the editor, and other values repaint the open notes windows.
LRESULT CDlgFormulaMan::OnEditRequest(WPARAM wParam, LPARAM lParam) {
  CExpression* formula = reinterpret_cast<CExpression*>(lParam);
  for (UINT id : kFormulaButtons)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(formula != nullptr);
  if (!formula) return 0;
  if (wParam == 2) {
    // This is a bare pointer, which `ForgetValue` clears when the formula goes.
    m_pEditRequest = formula;
    CDlgFormulaEdit* editor = GetFormulaEditor(formula);
    if (editor && editor->SendMessage(kMsgEditFormula, 2, lParam)) EnableControls(false);
  } else {
    RefreshVisibleNotes();
  }
  return 0;
}

LRESULT CDlgFormulaMan::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  CExpression* formula = reinterpret_cast<CExpression*>(lParam);
  if (!formula) return 0;
  if (wParam == kDragShowFormula) {
    int tab = KindTab(formula->m_cKind);
    if (tab < 0) return 0;
    return ShowFormula(formula) ? 1 : 0;
  }
  // Brings one tree item's bold face in line with the formula's favourite style, without
  // rebuilding the tree.
  if (wParam == kDragRefreshItem) {
    ++m_nRefreshed;
    CValue* value = nullptr;
    LookupExpression(Library().formulas, formula->GetName(), formula->m_cKind, value);
    int tab = KindTab(formula->m_cKind & 0xF);
    if (tab >= 0 && m_views[tab].GetSafeHwnd())
      m_views[tab].SetValueBold(value, formula->IsStyle(STYLE_FAVOURITE) != 0);
    return 1;
  }
  return 0;
}

LRESULT CDlgFormulaMan::NotifyHostManager() {
  HWND host = Library().hostWindow;
  if (!host) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kCompileDataManager,
                       reinterpret_cast<LPARAM>(this));
}

// Runs a message loop inside the handling of a message, so the sender gets its answer only when
// the loop ends. `OnCancel` ends it in open mode 1 by posting WM_QUIT, whose exit code is
// returned.
LRESULT CDlgFormulaMan::RunApplicationLoop() {
  MSG msg{};
  while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (!CWnd::WalkPreTranslateTree(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  return (LRESULT)msg.wParam;
}

LRESULT CDlgFormulaMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered message numbers are known only at run time, so they are compared here and cannot be
  // `case` labels below.
  if (message == kMsgEditFormula) return OnEditRequest(wParam, lParam);
  if (message == RegisteredMessage(MessageId::CompileDragData)) return OnCompileDragData(wParam, lParam);
  if (message == RegisteredMessage(MessageId::CompileData)) return NotifyHostManager();
  if (message == RegisteredMessage(MessageId::AllMsgData)) return RunApplicationLoop();
  switch (message) {
    case WM_SIZE: {
      LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
      // A size of 0 by 0, as when the window is minimised, leaves the layout alone.
      if (LOWORD(lParam) || HIWORD(lParam)) RecalcLayout();
      return result;
    }
    case WM_DESTROY:
      // WM_DESTROY reaches the parent before its child windows are destroyed, so the helper
      // windows can still be closed in order. After `OnCancel` this is a second call, which finds
      // the pointers already null.
      ReleaseAll();
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CDlgFormulaMan::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    if ((msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT) && SwitchTabByKey((UINT)msg->wParam)) return TRUE;
    if (msg->wParam == VK_ESCAPE) {
      // Hidden at once; the key goes on.
      ShowWindow(SW_HIDE);
      // The window is hidden by now, so this activates the host when there is one.
      ActivateHostOrManager();
    }
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

// Does not call the base class, so the Enter key leaves the manager open and only hands the focus
// to the host.
void CDlgFormulaMan::OnOK() {
  if (Library().hostWindow) ::SetFocus(Library().hostWindow);
}

// Open mode 1 ends the program with the manager; in the other modes the window is hidden, the
// trees are saved, and the object lives on.
void CDlgFormulaMan::OnCancel() {
  if (Library().openMode != 1) {
    ShowWindow(SW_HIDE);
    SaveKindTrees();
    ActivateHostOrManager();
    return;
  }
  ShowWindow(SW_HIDE);
  ReleaseAll();
  // This leads to `PostNcDestroy`, which deletes the object, so no member may be used after this
  // line.
  DestroyWindow();
  ::PostQuitMessage(0);
}

void CDlgFormulaMan::ActivateHostOrManager() {
  if (IsWindowVisible()) ::SetActiveWindow(m_hWnd);
  else if (Library().hostWindow && ::IsWindow(Library().hostWindow)) ::SetActiveWindow(Library().hostWindow);
}

// The object frees itself with its window, so it has to be made with `new` and not deleted by an
// owner while the window exists.
void CDlgFormulaMan::PostNcDestroy() { delete this; }

// ---- the editor and the notes

void CDlgFormulaMan::EnableControls(bool enable, const ExpressRequest* request) {
  // -1 without a request, which matches none of the tests below.
  int kind = request ? (request->m_wCode & 0xF) : -1;
  for (UINT id : kEditingButtons)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
  if (CWnd* close = GetDlgItem(IDCANCEL)) close->EnableWindow(TRUE);
  if (enable && m_views[m_nCurrentTab].GetSafeHwnd()) {
    m_views[m_nCurrentTab].SetFocus();
    m_views[m_nCurrentTab].Invalidate();
  }
  if (m_tabs.GetSafeHwnd()) m_tabs.EnableWindow(enable);
  // When a request of kind 1 comes with `enable` false, the first tab's view is not disabled, and
  // `ShowTree` below brings that tab forward.
  for (int i = 0; i < kKindTabCount; ++i)
    if (m_views[i].GetSafeHwnd()) m_views[i].EnableWindow(enable || (kind == 1 && i == 0));
  if (kind == 1) ShowTree(0);
  RefreshVisibleNotes();
}

// One editor serves all formulas; it is made on first use and stays owned by the manager. The
// formula is only checked for the temporary style. After a failed creation nothing is kept, so the
// next call tries again.
CDlgFormulaEdit* CDlgFormulaMan::GetFormulaEditor(CExpression* formula) {
  if (formula && formula->IsStyle(STYLE_TEMPORARY)) return nullptr;
  if (!m_pEditor) {
    auto* editor = new CDlgFormulaEdit(this);
    if (!editor->CreateEditor()) {
      delete editor;
      return nullptr;
    }
    m_pEditor = editor;
  }
  return m_pEditor;
}

// Made on first use and reused for later formulas. Null when the window cannot be created, with
// the member reset so that a later call can retry.
CDlgNotesAndEidolon* CDlgFormulaMan::GetNotesAndEidolonDlg() {
  if (!m_pNotes) {
    m_pNotes = new CDlgNotesAndEidolon(kNotesMode, this);
    if (!m_pNotes->CreateWindowOf(this)) {
      delete m_pNotes;
      m_pNotes = nullptr;
    }
  }
  return m_pNotes;
}

// Has to be called while `going` still exists, before it is freed, since open windows hold
// pointers to it. A null `replacement` means the formula disappears.
void CDlgFormulaMan::FormulaObjectGoing(const CExpression* going, CExpression* replacement) {
  if (!going || going == replacement) return;
  if (m_pNotes && m_pNotes->GetSafeHwnd() && m_pNotes->GetAttached() == going) {
    // the notes typed so far stay in the window for the formula's new object
    if (replacement) {
      m_pNotes->Attach(replacement);
    } else {
      m_pNotes->ClearText();
      m_pNotes->ShowWindow(SW_HIDE);
    }
  }
  if (m_pParams && m_pParams->GetSafeHwnd() && m_pParams->GetAttached() == going) {
    // the panel's spins write into the parameters of the object they show
    const bool shown = m_pParams->IsWindowVisible() != FALSE;
    // The panel is emptied first and then rebuilt for the new object, but only if it was visible
    // before; a hidden panel stays hidden.
    m_pParams->ClearText();
    m_pParams->ShowWindow(SW_HIDE);
    if (replacement && shown) ShowFormulaParams(replacement);
  }
}

// A window apart from the notes, in its own mode, so both can be open at once.
CDlgNotesAndEidolon* CDlgFormulaMan::GetParamDialog() {
  if (!m_pParams) {
    m_pParams = new CDlgNotesAndEidolon(kParamChangeMode, this);
    if (!m_pParams->CreateWindowOf(this)) {
      delete m_pParams;
      m_pParams = nullptr;
    }
  }
  return m_pParams;
}

void CDlgFormulaMan::RefreshVisibleNotes() {
  for (CDlgNotesAndEidolon* window : {m_pNotes, m_pParams})
    if (window && window->GetSafeHwnd() && window->IsWindowVisible()) window->Invalidate();
}

void CDlgFormulaMan::FillGroupCombo(CDlgFormulaEdit* editor, CExpression* formula) {
  if (!editor) return;
  CComboBox* combo = editor->GetGroupCombo();
  if (!combo) return;
  combo->ResetContent();
  CFormulaKindTree* tree = formula ? GetKindPage(formula->m_cKind) : GetTreeAt(-1);
  if (!tree) tree = GetTreeAt(-1);
  int root = tree->FindRoot(tree->GetName());
  // The group preselected when the formula is new, not in the tree, or directly under the root; a
  // formula inside a group selects that group.
  int selected = tree->FindChild(root, "自定义", TREE_NODE_GROUP);
  if (formula) {
    CValue* value = nullptr;
    LookupExpression(Library().formulas, formula->GetName(), formula->m_cKind, value);
    int node = tree->FindValue(value);
    if (node >= 0 && tree->Nodes()[node].parent != root) selected = tree->Nodes()[node].parent;
  }
  const auto& nodes = tree->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The test of `root` matters: top-level nodes have parent -1, which would equal a root that
    // was not found.
    if (nodes[i].parent != root || root < 0 || nodes[i].type != TREE_NODE_GROUP) continue;
    int at = combo->AddString(nodes[i].text);
    // The item keeps the index of its node in the tree, which holds only as long as the node list
    // does not change.
    combo->SetItemData(at, (DWORD_PTR)i);
    if ((int)i == selected) combo->SetCurSel(at);
  }
  editor->ShowWindow(SW_SHOWNORMAL);
}

// Copies a formula into the library's map and, when it is new there, into a tree. Bit 1 of
// `replace` overwrites a formula with the same key; without it the copy gets a unique name.
void CDlgFormulaMan::AddFormulaToManager(CValue* entry, const CString& group, BYTE kind, int replace) {
  CExpValue* source = AsFormulaValue(entry);
  CExpression* formula = source ? source->GetExpression() : nullptr;
  if (!formula) return;
  CMapVariabile* formulas = Library().formulas;
  CString key = formula->GetKey();
  CValue* found = nullptr;
  CExpValue* value = nullptr;
  CString name = formula->GetName();
  // The library's own value (a formula dragged from a tree of the host's
  // map the library shares) is there already: replacing it by itself would
  // free the formula it copies from.
  if (formulas->Lookup(key, found) && found == entry && (replace & 1)) return;
  if (found && (replace & 1)) {
    // The existing value object is kept and only its formula exchanged, so tree nodes pointing to
    // the value remain valid. Open notes windows let go of the old formula before it is removed.
    value = AsFormulaValue(found);
    if (value) FormulaObjectGoing(value->GetExpression(), nullptr);
    if (value) value->SetExpression(nullptr);
  } else if (found) {
    name = MakeUniqueName(key, name, formulas);
  }
  bool reused = value != nullptr;
  if (!value) value = new CExpValue;
  CExpression* copy = new CExpression;
  copy->SetName(name);
  value->SetExpression(copy);
  value->CopyFrom(formula);
  // Set again after the copy, so the name chosen above holds even if `CopyFrom` brought the
  // source's name along.
  copy->SetName(name);
  NotifyHostFormulaChange(copy, '&');
  // The key is taken from the finished copy, because it depends on the final name.
  if (!reused) formulas->AddValue(copy->GetKey(), value);
  // A reused value keeps its place in the trees, so `group` and `kind` have no effect on an
  // overwrite.
  if (reused) return;
  // The kind asked for wins over the formula's own; when neither has a tab, the formula goes to
  // 技术指标.
  CFormulaKindTree* tree = GetKindPage(kind ? kind : copy->m_cKind);
  if (!tree) tree = FindTreeByName("技术指标");
  int root = tree->FindRoot(tree->GetName());
  CString groupName = group.IsEmpty() ? CString("其它") : group;
  int parent = tree->FindChild(root, groupName, TREE_NODE_GROUP);
  // A group that does not exist yet is made under the root, and an empty group name counts as 其它.
  if (parent < 0) {
    TreeNodeRecord record;
    record.text = groupName;
    record.type = TREE_NODE_GROUP;
    parent = tree->AddNode(root, record);
  }
  TreeNodeRecord record;
  record.value = value;
  record.text = name;
  record.type = TREE_NODE_FORMULA;
  record.kind = copy->m_cKind;
  record.image = record.selectedImage = copy->GetFavouriteImage();
  tree->AddNode(parent, record);
  RefreshTreeViews();
}

// ---- requests of the host

int CDlgFormulaMan::ShowFormulaNotes(CExpression* formula) {
  if (!formula) return 0;
  CDlgNotesAndEidolon* notes = GetNotesAndEidolonDlg();
  if (!notes) return 0;
  // Attaching records which formula the window shows; `FormulaObjectGoing` compares against it.
  notes->Attach(formula);
  notes->SetNotes(formula->GetName(), formula->GetNotes());
  notes->ShowWindow(SW_SHOWNORMAL);
  return 1;
}

int CDlgFormulaMan::ShowFormulaParams(CExpression* formula) {
  if (!formula) return 0;
  CDlgNotesAndEidolon* params = GetParamDialog();
  if (!params) return 0;
  params->Attach(formula);
  // A formula without parameter variables of its own uses the library's shared ones.
  CMapVariabile* variables = formula->GetParamVar() ? formula->GetParamVar() : Library().variables;
  // A formula with an eidolon text shows that text with the variables; one without it gets a plain
  // table, passed null when it has no parameters.
  if (!formula->GetEidolon().IsEmpty()) params->SetParamChange(formula->GetName(), formula->GetEidolon(), variables);
  else params->SetParamTable(formula->GetName(), formula->GetParamCount() > 0 ? formula->GetParamVar() : nullptr);
  params->ShowWindow(SW_SHOWNORMAL);
  return 1;
}

// Builds a host's tree anew from its stored request, both at creation and on each refresh.
void CDlgFormulaMan::FillExternalTree(ExternTree& tree) {
  // Each kind asked for (every kind when none is), under the tree's style
  // and value, never the recycle bin; emptying the tree (0x20000) is done
  // once, or only the last kind would stay.
  tree.data->Clear();
  // The low four bits choose the kinds: 0x13 copies kinds 1 and 2, while 0x10 has none of these
  // bits and so copies all four.
  const DWORD kinds = tree.param.kinds & 0xF ? tree.param.kinds : 0xF;
  const DWORD style = tree.param.style & ~kExternFirstStyle;
  for (BYTE kind : {1, 2, 4, 8})
    if ((kinds & kind) && GetKindPage(kind))
      CopyTreeWithStyle(*GetKindPage(kind), *tree.data, style, tree.param.param, Library().formulas);
  // Done after the last kind is copied, on the whole tree.
  if (tree.param.style & kExternNoEmptyGroups) tree.data->RemoveEmptyGroups();
  tree.view->ShowTree(tree.data.get());
}

// Makes a tree view filling the host window given in `m_pSecond`, and returns null if that is no
// window. The view stays owned by `m_externals`, so the caller must not delete it.
CFormulaTreeView* CDlgFormulaMan::CreateExternalTree(const ExpressRequest& request) {
  CWnd* host = CWnd::FromHandle(reinterpret_cast<HWND>(request.m_pSecond));
  if (!host || !::IsWindow(host->GetSafeHwnd())) return nullptr;
  ExternTree tree;
  tree.data = std::make_unique<CFormulaKindTree>("", 0);
  tree.view = std::make_unique<CFormulaTreeView>();
  CRect client;
  host->GetClientRect(&client);
  if (!tree.view->CreateView(kExternTreeStyle, client, host, IDC_FIRST_KIND_TREE)) return nullptr;
  tree.view->SetMode(kTreeModeHost);
  tree.view->SetTreeOwner(this);
  WORD code = request.m_wCode;
  DWORD param = (DWORD)request.m_nValues[0];
  DWORD style = (code & 0xF0) == 0x10 ? kExternKindStyle : kExternAllStyle;
  // For a large value the kind style 0x90008 loses 0x80000 and gains 0x220000, giving 0x230008;
  // that includes the bit that removes empty groups.
  if (param > kExternWideParam) style = (style & ~0x80000u) | 0x220000u;
  // A request code without kind bits stores 0 for both value and kinds, which `FillExternalTree`
  // takes as all kinds.
  if (code & 0xF) tree.param = {style, param, code};
  else tree.param = {style, 0, 0};
  FillExternalTree(tree);
  // Taken before the move empties `tree.view`; the view itself stays at the same address, so it
  // can serve as the map key.
  CFormulaTreeView* view = tree.view.get();
  m_externals[view] = std::move(tree);
  return view;
}

void CDlgFormulaMan::RefreshExternalTrees() {
  for (auto& entry : m_externals) FillExternalTree(entry.second);
}

// Returns copies of the stored requests; the view pointers used as keys still belong to the
// manager.
std::map<CFormulaTreeView*, CDlgFormulaMan::ExternParam> CDlgFormulaMan::ExternalTrees() const {
  std::map<CFormulaTreeView*, ExternParam> out;
  for (const auto& entry : m_externals) out[entry.first] = entry.second.param;
  return out;
}

// Works like `OnNewFormula`, but with a kind and start value from the caller, both set before
// `NewFormula`. A kind without a tab leaves the current tab in place.
CDlgFormulaEdit* CDlgFormulaMan::NewFormulaOfKind(BYTE kind, int value) {
  int tab = KindTab(kind);
  if (tab >= 0) ShowTree(tab);
  CDlgFormulaEdit* editor = GetFormulaEditor(nullptr);
  if (!editor) return nullptr;
  editor->SetKind(kind);
  editor->SetStartValue(value);
  editor->NewFormula();
  editor->SetWindowText("新建");
  EnableControls(false);
  FillGroupCombo(editor, nullptr);
  return editor;
}

// The constructor creates the window, so a missing handle right after it means failure. An open
// search window is not kept in a member here; `ReleaseAll` reaches it through `CloseAll`.
CDlgFormulaFind* CDlgFormulaMan::OpenFind(DWORD option, CWnd* parent) {
  if (!parent) parent = CWnd::FromHandle(Library().hostWindow);
  auto* find = new CDlgFormulaFind(option, parent);
  if (find->GetSafeHwnd()) return find;
  delete find;  // no window, so nothing deletes it later
  return nullptr;
}

// Can run more than once, since the pointers are reset and the map is emptied. An exception is
// logged and goes no further, so the destruction of the window continues.
void CDlgFormulaMan::ReleaseAll() {
  try {
    // Search windows of the host's go too: their code goes with the library.
    CDlgFormulaFind::CloseAll();
    if (m_pEditor) {
      // The window is destroyed before its object is deleted; the notes windows and host trees
      // below follow the same order.
      if (m_pEditor->GetSafeHwnd()) m_pEditor->DestroyWindow();
      delete m_pEditor;
      m_pEditor = nullptr;
    }
    for (CDlgNotesAndEidolon** window : {&m_pNotes, &m_pParams}) {
      if (!*window) continue;
      if ((*window)->GetSafeHwnd()) (*window)->DestroyWindow();
      delete *window;
      *window = nullptr;
    }
    for (auto& entry : m_externals)
      if (entry.second.view->GetSafeHwnd()) entry.second.view->DestroyWindow();
    m_externals.clear();
    // The maps are the host's unless the library made them; the library's
    // own go when it is unloaded, so charts never keep a freed formula.
  } catch (...) {
    WriteRunLogFailure("DlgFormulaMan", 557, "Delete 异常退出!");
  }
}
