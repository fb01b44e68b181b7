/*
 * Shows the nodes of a CFormulaKindTree in a tree control and turns clicks, keys, drags and label
 * edits into changes of that model or messages to the owner, the parent and the host. The link
 * between the two sides is the node index: an item carries it plus one as item data, and m_items
 * leads back from index to item. A change of structure is made in the model first, which answers
 * with a remap from old to new indexes, and Refill then rebuilds the control from it. WindowProc
 * and OnChildNotify route the input, and m_nMode decides what a gesture means.
 */
#include "formulary/manager/FormulaTreeView.h"

#include <algorithm>
#include <functional>

#include "formulary/engine/Expression.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/InputPassDlg.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
// Cuts the bitmap into 16-pixel images, the mask colour becoming transparent. The second attempt
// is made only when the first used a module handle; otherwise it would repeat the same call.
HIMAGELIST LoadLibraryStrip(UINT id, COLORREF mask) {
  HIMAGELIST loaded = ImageList_LoadBitmap(FormularyModule(), MAKEINTRESOURCE(id), 16, 1, mask);
  if (!loaded && FormularyModule()) loaded = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(id), 16, 1, mask);
  return loaded;
}
}  // namespace

// Prefers the host's image list and looks at it afresh on each call. The fallback is loaded once
// and kept for the life of the program, even when loading gave null. Callers must not destroy the
// result.
HIMAGELIST FormulaTreeImages() {
  if (const auto* host = static_cast<const CImageList*>(Library().hostImageList)) {
    int cx = 0, cy = 0;
    // The icon size itself is not used: asking for it tests that the handle still answers as an
    // image list.
    if (host->GetSafeHandle() && ImageList_GetIconSize(host->GetSafeHandle(), &cx, &cy)) return host->GetSafeHandle();
  }
  // A COLORREF reads 0x00bbggrr, so this mask is teal, and 0x0000FF in the two functions below is
  // pure red.
  static HIMAGELIST own = LoadLibraryStrip(kTreeIconsBitmap, 0x808000);
  return own;
}

HIMAGELIST FormulaStateImages() {
  static HIMAGELIST own = LoadLibraryStrip(kTreeStatesBitmap, 0x0000FF);
  return own;
}

HIMAGELIST FormulaTabImages() {
  static HIMAGELIST own = LoadLibraryStrip(kTabIconsBitmap, 0x0000FF);
  return own;
}

HCURSOR FormulaDragOutCursor() {
  // Loaded on the first call only. A null result is kept too, and ShowDragFeedback then falls back
  // to the arrow. LoadCursor gives a shared cursor, so nothing has to destroy it.
  static HCURSOR cursor = [] {
    // the library's own resources, else those of the program it is linked into
    HINSTANCE own = FormularyModule() ? FormularyModule() : ::GetModuleHandle(nullptr);
    HCURSOR loaded = ::LoadCursor(own, MAKEINTRESOURCE(kTreeDragOutCursor));
    if (!loaded && FormularyModule())
      loaded = ::LoadCursor(::GetModuleHandle(nullptr), MAKEINTRESOURCE(kTreeDragOutCursor));
    return loaded;
  }();
  return cursor;
}

// Fails only when the window cannot be created; a missing icon list leaves a working tree without
// pictures. The items come later, from ShowTree.
BOOL CFormulaTreeView::CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style, rect, parent, id)) return FALSE;
  if (HIMAGELIST icons = FormulaTreeImages()) SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)icons);
  return TRUE;
}

// Rebuilds the whole control from the model, so HTREEITEMs kept from before are void afterwards. A
// null tree leaves the control empty.
void CFormulaTreeView::ShowTree(CFormulaKindTree* tree) {
  m_pTree = tree;
  DeleteAllItems();
  m_items.clear();
  if (!tree) return;
  const auto& nodes = tree->Nodes();
  // Sized before the loop so that a node's index is also its slot here, whatever InsertItem
  // returns.
  m_items.assign(nodes.size(), nullptr);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNodeRecord& node = nodes[i];
    // A parent is used only if it stands earlier in the list, as only then does its item exist.
    // For node 3, parent 1 gives m_items[1], while parent 5 or -1 puts the node at the top level.
    HTREEITEM parent = node.parent >= 0 && node.parent < (int)i ? m_items[node.parent] : TVI_ROOT;
    // A formula's item names it with its description ("NAME  description");
    // a node whose text is a label of its own already (a copy's) keeps it.
    CExpression* formula = FormulaOfNode(node);
    CString label = node.text;
    if (formula && !formula->GetDescription().IsEmpty() && label == formula->GetName())
      label.Format("%s  %s", formula->GetName().GetString(), formula->GetDescription().GetString());
    HTREEITEM item = InsertItem(label, node.image, node.selectedImage, parent ? parent : TVI_ROOT, TVI_LAST);
    // Stored plus one, so that 0 can mean "no node": node 0 carries 1, node 4 carries 5.
    // NodeOfItem undoes this.
    SetItemData(item, (DWORD_PTR)(i + 1));
    if (formula && formula->IsStyle(STYLE_FAVOURITE)) SetItemState(item, TVIS_BOLD, TVIS_BOLD);
    m_items[i] = item;
  }
  // Expanding waits until the children are in, because an item without children does not expand.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].parent < 0) Expand(m_items[i], TVE_EXPAND);
}

// Gives null for a null item, for item data 0 and for an index past the model's end; data 3 gives
// Nodes()[2]. The pointer leads into the model's own vector, so it must not be kept across a
// change of the model.
const TreeNodeRecord* CFormulaTreeView::NodeOfItem(HTREEITEM item) const {
  if (!item || !m_pTree || !GetSafeHwnd()) return nullptr;
  // The test for 0 has to come before the subtraction: index is unsigned, and 0 - 1 would wrap to
  // a huge number.
  size_t index = (size_t)GetItemData(item);
  if (index == 0 || index > m_pTree->Nodes().size()) return nullptr;
  return &m_pTree->Nodes()[index - 1];
}

CExpression* CFormulaTreeView::GetSelectedFormula() const {
  const TreeNodeRecord* node = NodeOfItem(GetSelectedItem());
  return node ? FormulaOfNode(*node) : nullptr;
}

// Null when the value is not in the tree, or when the model has grown past the items shown.
HTREEITEM CFormulaTreeView::FindValueItem(const CValue* value) const {
  if (!m_pTree) return nullptr;
  int index = m_pTree->FindValue(value);
  return index >= 0 && index < (int)m_items.size() ? m_items[index] : nullptr;
}

// A value that is not found leaves the present selection alone.
bool CFormulaTreeView::SelectValue(const CValue* value) {
  HTREEITEM item = FindValueItem(value);
  if (!item) return false;
  SelectItem(item);
  EnsureVisible(item);
  return true;
}

bool CFormulaTreeView::SetValueBold(const CValue* value, bool bold) {
  HTREEITEM item = FindValueItem(value);
  if (!item) return false;
  // The mask limits the change to the bold bit, so the expanded and selected states stay as they
  // are.
  SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
  return true;
}

// ---- the user's operations

namespace {
// The editor's answer to kMsgFormulaLeaving that stops a removal; other answers let it go on.
constexpr LRESULT kEditorRefuses = 2;
// "No" is the default button, so a hasty Enter deletes nothing.
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
// The style flag of a formula that is dragged out as its label.
constexpr DWORD kStyleDragAsLabel = 0x20000000;
// "Compile Drag Data" codes of an item dragged out of the tree.
constexpr WPARAM kDragDropFormula = 0x1004;
// With this code lParam points to a CString, with kDragDropFormula to the formula.
constexpr WPARAM kDragDropLabel = 0x1006;
// Posted to the tree: the label edit field shows the formula's name alone.
constexpr UINT kMsgShowEditName = WM_APP + 112;
const char* const kQuestionCaption = "提示：";
}  // namespace

// Works as a pointer difference within the model's vector, and gives -1 for an item without a
// node. The index holds only until the next insertion, move or removal.
int CFormulaTreeView::NodeIndex(HTREEITEM item) const {
  const TreeNodeRecord* node = NodeOfItem(item);
  return node ? (int)(node - m_pTree->Nodes().data()) : -1;
}

bool CFormulaTreeView::IsEditableItem(HTREEITEM item) const {
  // An item without a node is passed on as -1, and the model decides about that too.
  return m_pTree && m_pTree->IsEditableNode(NodeIndex(item));
}

// Applies the code to an item and to all levels below it, parents before children. A null item, as
// when nothing is selected, means the whole tree.
void CFormulaTreeView::ExpandBranch(HTREEITEM item, UINT code) {
  // A std::function held by name, because the lambda has to call itself; it captures itself by
  // reference and does not outlive this call.
  std::function<void(HTREEITEM)> branch = [&](HTREEITEM at) {
    if (GetChildItem(at)) Expand(at, code);
    for (HTREEITEM child = GetChildItem(at); child; child = GetNextSiblingItem(child)) branch(child);
  };
  if (item) {
    branch(item);
    return;
  }
  for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root)) branch(root);
}

// Call this after the model has changed while the control still shows the old items. remap[old] is
// a node's new index, or negative if it is gone. A select of 0 or more is a new index, not an old
// one.
void CFormulaTreeView::Refill(const std::vector<int>& remap, int select) {
  std::vector<bool> expanded(m_pTree ? m_pTree->Nodes().size() : 0, false);
  // The expanded states must be read before ShowTree deletes the items. With remap {0, 1, -1, 2,
  // 3}, an expanded old item 4 sets expanded[3], and old item 2 is skipped.
  for (size_t old = 0; old < remap.size() && old < m_items.size(); ++old) {
    int now = remap[old];
    if (now >= 0 && now < (int)expanded.size() && m_items[old])
      expanded[(size_t)now] = (GetItemState(m_items[old], TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  }
  int selected = NodeIndex(GetSelectedItem());
  if (select < 0 && selected >= 0 && selected < (int)remap.size()) select = remap[(size_t)selected];
  ShowTree(m_pTree);
  // Adds to the roots ShowTree has already opened; nothing is collapsed here.
  for (size_t i = 0; i < expanded.size(); ++i)
    if (expanded[i]) Expand(m_items[i], TVE_EXPAND);
  if (HTREEITEM item = FindNodeItem(select)) {
    SelectItem(item);
    EnsureVisible(item);
  }
}

void CFormulaTreeView::RefreshExternalTrees() {
  if (CDlgFormulaMan* manager = Library().manager) manager->RefreshExternalTrees();
}

// Asks an open editor whether the formula may go; leaving is 0 for a move to the recycle bin and 1
// for good. Without a manager, an editor or a view window there is nobody to object, and the 0
// returned counts as consent.
LRESULT CFormulaTreeView::AskEditor(int node, WPARAM leaving) {
  CDlgFormulaMan* manager = Library().manager;
  if (!manager || node < 0) return 0;
  // A copy: the password question runs a modal loop.
  TreeNodeRecord record = m_pTree->Nodes()[(size_t)node];
  CDlgFormulaEdit* editor = manager->GetFormulaEditor(FormulaOfNode(record));
  CFormulaEditView* view = editor ? editor->GetEditorView() : nullptr;
  if (!view || !view->GetSafeHwnd()) return 0;
  // The editor gets the address of a local copy, which is valid only while SendMessage runs.
  return view->SendMessage(kMsgFormulaLeaving, leaving, reinterpret_cast<LPARAM>(&record));
}

// False means that the editor refused. True only allows the removal: the node itself stays until
// the caller removes it, and a value that is gone waits in m_freed for ForgetFreed.
bool CFormulaTreeView::FreeRecord(int node) {
  // A formula the tree still shows before the recycle bin keeps its formula.
  const TreeNodeRecord& record = m_pTree->Nodes()[(size_t)node];
  CExpression* formula = FormulaOfNode(record);
  if (!formula || m_pTree->IsShownBeforeRecycleBin(node)) return true;
  // The value and the key are taken before the editor is asked, because the formula may no longer
  // exist afterwards. From then on value and formula serve only as addresses to compare.
  CValue* value = record.value;
  const CString key = formula->GetKey();
  if (AskEditor(node, 1) == kEditorRefuses) return false;
  // A value the map no longer holds is gone: no other tree may show it.
  CValue* held = nullptr;
  CMapVariabile* formulas = Library().formulas;
  // Another value held under the same key also counts as gone, hence the comparison of addresses.
  if (formulas && !(formulas->Lookup(key, held) && held == value)) m_freed.push_back({value, formula});
  return true;
}

// Removes the nodes that still show a freed value and has the manager forget it. The caller's
// remap is carried along, so that it still leads from the indexes on screen to the final ones.
void CFormulaTreeView::ForgetFreed(std::vector<int>& remap) {
  std::vector<FreedValue> freed;
  // The list is emptied before the work begins, so no entry is handled twice.
  freed.swap(m_freed);
  for (const FreedValue& gone : freed) {
    std::vector<int> nodes;
    for (size_t i = 0; i < m_pTree->Nodes().size(); ++i)
      if (m_pTree->Nodes()[i].value == gone.value) nodes.push_back((int)i);
    std::vector<int> step = m_pTree->Remove(nodes);
    // Chains the steps: if remap[4] is 3 so far and step[3] is 2, remap[4] becomes 2. Negative
    // entries are already gone and stay so.
    for (int& index : remap)
      if (index >= 0) index = step[(size_t)index];
    if (CDlgFormulaMan* manager = Library().manager) manager->ForgetValue(gone.value, gone.formula, this);
  }
}

// Returns true if the tree was changed. Nodes whose text is the name of a kind root are refused.
// The caller asks the user beforehand; only the editor can still object here.
bool CFormulaTreeView::RemoveItem(HTREEITEM item, bool toRecycleBin) {
  int node = NodeIndex(item);
  if (node < 0 || KindOfRootName(m_pTree->Nodes()[(size_t)node].text)) return false;
  if (toRecycleBin) {
    if (AskEditor(node, 0) == kEditorRefuses) return false;
    std::vector<int> remap = m_pTree->MoveToEnd(node, m_pTree->FindRoot(kRecycleBinName));
    Refill(remap, -1);
    return true;
  }
  // For good: the direct children's records first, then the item's. A
  // formula whose password is refused stays: a child moves up to the
  // item's parent, the item itself stays where it is.
  std::vector<int> children;
  // Subtree reaches all levels, so the parent test picks out the direct children.
  for (int i : m_pTree->Subtree(node))
    if (m_pTree->ParentOf(i) == node) children.push_back(i);
  std::vector<int> kept, freed;
  // Each child is asked about before anything is removed: the collected numbers are indexes into
  // the unchanged model. A refusal affects that child alone.
  for (int child : children) (FreeRecord(child) ? freed : kept).push_back(child);
  if (!FreeRecord(node)) {
    // Its own formula stayed: the item stays with the children that did.
    std::vector<int> remap = m_pTree->Remove(freed);
    ForgetFreed(remap);
    Refill(remap, -1);
    // The item stayed, yet children may have gone, and that counts as a change.
    return !freed.empty();
  }
  // Begins as the identity, so that each later step can be chained onto it.
  std::vector<int> remap(m_pTree->Nodes().size());
  for (size_t i = 0; i < remap.size(); ++i) remap[i] = (int)i;
  // Same chaining as in ForgetFreed, needed because every move or removal renumbers the nodes.
  auto follow = [&remap](const std::vector<int>& step) {
    for (int& index : remap)
      if (index >= 0) index = step[(size_t)index];
  };
  // Taken from the old numbering before the moves, and therefore always looked up through remap
  // below. A node at the top level has -1, which is passed on as the children's new parent.
  const int parent = m_pTree->ParentOf(node);
  for (int child : kept) follow(m_pTree->MoveToEnd(remap[(size_t)child], parent >= 0 ? remap[(size_t)parent] : -1));
  // Comes after the moves, so that the kept children already have another parent when the item
  // goes.
  follow(m_pTree->Remove({remap[(size_t)node]}));
  ForgetFreed(remap);
  // One rebuild at the end is enough: the items still carry the original indexes, and remap now
  // spans all the steps.
  Refill(remap, -1);
  return true;
}

// ---- the commands

BOOL CFormulaTreeView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The popup menu names this window as its owner, so its commands arrive here. Those working on
  // an item take the selection, which OnRButtonDown has set to the item under the pointer.
  switch (LOWORD(wParam)) {
    case kTreeNewGroupCommand:
      OnNewGroup();
      return TRUE;
    case kTreeExpandCommand:
      ExpandBranch(GetSelectedItem(), TVE_EXPAND);
      return TRUE;
    case kTreeCollapseCommand:
      ExpandBranch(GetSelectedItem(), TVE_COLLAPSE);
      return TRUE;
    case kTreeNewFormulaCommand:
      // A new formula is the owner's business; without an owner window the command has no effect.
      if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(WM_COMMAND, kOwnerNewFormulaCommand, 0);
      return TRUE;
    case kTreeModifyCommand:
      OnModifyFormula();
      return TRUE;
    case kTreeDeleteCommand:
      OnDeleteItem(false);
      return TRUE;
    // Differs from the delete command above only in the wording of the question.
    case kTreeDeleteGroupCommand:
      OnDeleteItem(true);
      return TRUE;
    case kTreeFavouriteCommand:
      OnFavourite();
      return TRUE;
    default:
      return CTreeCtrl::OnCommand(wParam, lParam);
  }
}

// The group is placed directly under the kind root of the selection, even if another group or a
// formula is selected.
void CFormulaTreeView::OnNewGroup() {
  if (!m_pTree) return;
  CInputPassPwD ask(this, "新建公式组", "请输入公式组名", kEntryName);
  ask.m_strEntry = "新组";
  if (ask.DoModal() != IDOK) return;
  // Looked up after the dialog has closed, so the index is not carried across its modal loop.
  int root = m_pTree->RootOf(NodeIndex(GetSelectedItem()));
  if (root < 0) return;
  CString name = ask.m_strEntry;
  // An index of 0 or more means that the name is taken.
  if (m_pTree->CheckGroupName(name) >= 0) {
    CString text;
    text.Format("\"%s\"组名已经存在...", name.GetString());
    MessageBox(text, nullptr, MB_OK);
    return;
  }
  TreeNodeRecord group;
  group.text = name;
  group.type = TREE_NODE_GROUP;
  // The group takes over its root's kind.
  group.kind = m_pTree->Nodes()[(size_t)root].kind;
  group.image = group.selectedImage = kTreeGroupImage;
  int added = -1;
  std::vector<int> remap = m_pTree->InsertSorted(root, group, &added);
  Refill(remap, -1);
  // The insertion can shift the root, so it is reached through remap. Opening it brings the new
  // group into view.
  Expand(FindNodeItem(remap[(size_t)root]), TVE_EXPAND);
  RefreshExternalTrees();
}

// Also the default action of the kind tree. The owner gets kMsgEditFormula with 2 here as the
// request to edit; OnSelChanged sends the same message with 0 just to report the selection.
void CFormulaTreeView::OnModifyFormula() {
  HTREEITEM item = GetSelectedItem();
  if (!item || !IsEditableItem(item)) return;
  CExpression* formula = GetSelectedFormula();
  if (m_pOwner && m_pOwner->GetSafeHwnd() && formula)
    m_pOwner->SendMessage(kMsgEditFormula, 2, reinterpret_cast<LPARAM>(formula));
}

void CFormulaTreeView::OnDeleteItem(bool group) {
  HTREEITEM item = GetSelectedItem();
  int node = NodeIndex(item);
  if (node < 0) return;
  // Decides both the question's wording and the deed: an item already in the recycle bin is
  // removed for good, any other is moved into it.
  const bool inBin = m_pTree->IsInRecycleBin(node);
  CString text;
  text.Format(group ? "您真的确定删除公式组\"%s\"？(%s)" : "您真的确定删除公式\"%s\"？(%s)",
              GetItemText(item).GetString(), inBin ? "公式回收站里的删除将是永久删除" : "将删除到公式回收站里");
  if (MessageBox(text, kQuestionCaption, kQuestion) != IDYES) return;
  RemoveItem(item, !inBin);
  RefreshExternalTrees();
}

void CFormulaTreeView::OnFavourite() {
  CExpression* formula = GetSelectedFormula();
  if (!formula) return;
  // Holds the new state, the opposite of the present one; the rest of the method goes by it.
  const bool favourite = formula->IsStyle(STYLE_FAVOURITE) == 0;
  if (favourite) formula->AddStyle(STYLE_FAVOURITE);
  else formula->RemoveStyle(STYLE_FAVOURITE);
  HTREEITEM item = GetSelectedItem();
  SetItemState(item, favourite ? TVIS_BOLD : 0, TVIS_BOLD);
  // the item's image follows the mark, as the tree gives it a formula
  const int image = formula->GetFavouriteImage();
  // Model and item are changed together: the next ShowTree takes its images from the model. No
  // index moves, so no Refill is needed.
  m_pTree->SetNodeImage(NodeIndex(item), image);
  SetItemImage(item, image, image);
  NotifyHostFormulaChange(formula, favourite ? '+' : '-');
}

// ---- the mouse and the keys

std::vector<UINT> CFormulaTreeView::MenuEntries(HTREEITEM item) const {
  // Gives the command ids in menu order, with 0 for a separator. An empty list means that no menu
  // is shown.
  const TreeNodeRecord* node = NodeOfItem(item);
  const bool formula = node && FormulaOfNode(*node);
  const bool group = node && node->type == TREE_NODE_GROUP;
  const bool editable = IsEditableItem(item);
  const UINT expand = kTreeExpandCommand, collapse = kTreeCollapseCommand;
  if (!node) return {};
  if (m_nMode == kTreeModeHost || m_nMode == kTreeModeKinds)
    return formula ? std::vector<UINT>{} : std::vector<UINT>{expand, collapse};
  if (m_nMode != kTreeModeKind) return {};
  // A formula that may not be edited can still be deleted, but nothing else.
  if (formula)
    return editable ? std::vector<UINT>{expand, collapse,           0, kTreeNewFormulaCommand, kTreeModifyCommand,
                                        0,      kTreeDeleteCommand, 0, kTreeFavouriteCommand}
                    : std::vector<UINT>{kTreeDeleteCommand};
  if (group)
    return editable ? std::vector<UINT>{expand, collapse, 0, kTreeNewFormulaCommand, kTreeDeleteGroupCommand}
                    : std::vector<UINT>{expand, collapse, 0, kTreeDeleteGroupCommand};
  // Reached by nodes that are neither formula nor group, such as the kind roots.
  return editable ? std::vector<UINT>{kTreeNewGroupCommand, expand, collapse} : std::vector<UINT>{expand, collapse};
}

void CFormulaTreeView::OnRButtonDown(WPARAM wParam, LPARAM lParam) {
  CTreeCtrl::WindowProc(WM_RBUTTONDOWN, wParam, lParam);
  HTREEITEM item = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  if (!item) return;
  // The commands act on the selection, so the item under the pointer has to become it first.
  SelectItem(item);
  std::vector<UINT> entries = MenuEntries(item);
  if (entries.empty()) return;
  CQelMenu menu;
  // Attached to a local object, so the loaded menu is freed on whichever path the method is left.
  if (!menu.Attach(LoadFormularyMenu(kTreeMenu))) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The entries keep the resource's texts, in the order of the mode.
  std::vector<CString> texts;
  // The texts must be fetched now, since the popup is emptied before it is refilled.
  for (UINT id : entries) {
    CString text;
    if (id) popup->GetMenuString(id, text, MF_BYCOMMAND);
    texts.push_back(text);
  }
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]) popup->AppendMenu(MF_STRING, entries[i], texts[i]);
    else popup->AppendMenu(MF_SEPARATOR, 0, nullptr);
  }
  CExpression* formula = GetSelectedFormula();
  // First, last and checked id are the same, which puts a radio mark on that one entry. If the
  // popup lacks the entry, nothing is marked.
  if (formula && formula->IsStyle(STYLE_FAVOURITE))
    popup->CheckMenuRadioItem(kTreeFavouriteCommand, kTreeFavouriteCommand, kTreeFavouriteCommand, MF_BYCOMMAND);
  // The menu tracks the mouse itself, so the tree must not hold on to the capture.
  if (GetCapture() == this) ReleaseCapture();
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // Only borrows the popup's handle, which belongs to menu. Without the Detach below, both objects
  // would try to destroy it.
  CQelMenu tracked;
  tracked.Attach(popup->GetSafeHmenu());
  tracked.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
  tracked.Detach();
}

// Two messages in a fixed order: the pick first, then the formula to show. Without a host window
// or a formula neither is sent.
void CFormulaTreeView::SendFormulaToHost(CExpression* formula) {
  HWND host = Library().hostWindow;
  if (!host || !formula) return;
  UINT drag = RegisteredMessage(MessageId::CompileDragData);
  ::SendMessage(host, drag, kDragPickFormula, 0);
  ::SendMessage(host, drag, kDragShowFormula, reinterpret_cast<LPARAM>(formula));
}

void CFormulaTreeView::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  CTreeCtrl::WindowProc(WM_LBUTTONDBLCLK, wParam, lParam);
  // The control's handling has sent NM_DBLCLK and with it run PerformDefaultAction, which can have
  // closed this window.
  if (!GetSafeHwnd()) return;
  HTREEITEM item = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  if (m_nMode == kTreeModeHost) {
    if (item) {
      SelectItem(item);
      SendFormulaToHost(GetSelectedFormula());
    }
    // The host gets the focus back even if the double click hit no item.
    if (Library().hostWindow) ::SetFocus(Library().hostWindow);
  } else if (item && (m_nMode == kTreeModeFunctions || m_nMode == kTreeModeFormulas || m_nMode == kTreeModeTicks)) {
    // the control's double click has run the default action already
    SelectItem(item);
  }
}

// What a double click, or Enter outside host mode, does with the selected item. In host mode it
// does nothing; there OnLButtonDblClk and OnKeyDown send the formula themselves.
void CFormulaTreeView::PerformDefaultAction() {
  if (m_nMode == kTreeModeKind) {
    OnModifyFormula();
    return;
  }
  HTREEITEM item = GetSelectedItem();
  CWnd* parent = GetParent();
  if (!item || !parent || !parent->GetSafeHwnd()) return;
  const TreeNodeRecord* node = NodeOfItem(item);
  if (m_nMode == kTreeModeFunctions) {
    CString label = GetItemText(item);
    // The parent gets the address of a local string, so it has to copy the text before it returns.
    if (!label.IsEmpty()) parent->SendMessage(kMsgInsertText, kTreePickFunctionLabel, reinterpret_cast<LPARAM>(&label));
  } else if (m_nMode == kTreeModeFormulas) {
    if (node && FormulaOfNode(*node))
      parent->SendMessage(kMsgInsertText, kTreePickFormulaValue, reinterpret_cast<LPARAM>(node->value));
  } else if (m_nMode == kTreeModeTicks) {
    if (!node) parent->SendMessage(kMsgInsertText, 0, 0);
  }
}

// ---- the check boxes

int CFormulaTreeView::GetCheck(HTREEITEM item) const {
  const int node = NodeIndex(item);
  if (!m_pTicks || node < 0) return 0;
  const int tick = m_pTicks->GetTick(node);
  // These numbers are for callers and differ from the state images in ShowChecks, where ticked is
  // 2, partly ticked 3 and unticked 1.
  return tick == TICK_ALL ? 1 : tick == TICK_PART ? 2 : 0;
}

bool CFormulaTreeView::ToggleCheck(HTREEITEM item) {
  const int node = NodeIndex(item);
  // Ticks are kept by node index, so they make sense only for the very tree that is shown.
  if (!m_pTicks || node < 0 || &m_pTicks->tree != m_pTree) return false;
  // A partly ticked branch counts as not ticked, so a click fills it up before the next one clears
  // it.
  const bool ticking = m_pTicks->GetTick(node) != TICK_ALL;
  CExpression* formula = FormulaOfNode(m_pTree->Nodes()[(size_t)node]);
  // Only ticking needs the password; taking a tick away is free.
  if (ticking && formula && !AskFormulaPassword(this, formula)) return false;
  // Ticking a branch asks for the password of each kept formula in it not
  // ticked yet; one refused stays unticked.
  std::vector<int> refused;
  if (ticking && !formula)
    for (int below : m_pTree->Subtree(node)) {
      CExpression* kept = FormulaOfNode(m_pTree->Nodes()[(size_t)below]);
      if (kept && m_pTicks->GetTick(below) != TICK_ALL && !AskFormulaPassword(this, kept)) refused.push_back(below);
    }
  m_pTicks->Toggle(node);
  // The branch is ticked as a whole first, then the refused formulas are switched back. If the
  // second of three is refused, the first and third remain ticked.
  for (int below : refused) m_pTicks->Toggle(below);
  ShowChecks();
  return true;
}

// Renews all the boxes, because one toggle can change the state of nodes above and below it.
// ShowTree does not call this itself.
void CFormulaTreeView::ShowChecks() {
  if (!m_pTree) return;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i]) continue;
    const int tick = m_pTicks ? m_pTicks->GetTick((int)i) : TICK_NONE;
    // State images count from 1, as 0 stands for no image at all. Without ticks each item shows
    // the unticked box.
    const UINT image = tick == TICK_ALL ? 2 : tick == TICK_PART ? 3 : 1;
    SetItemState(m_items[i], INDEXTOSTATEIMAGEMASK(image), TVIS_STATEIMAGEMASK);
  }
}

// ---- drags of other windows over the tree

namespace {
DROPEFFECT DropEffectOfKeys(DWORD keys) { return (keys & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY; }
}  // namespace

DROPEFFECT CTreeDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD keys, CPoint) { return DropEffectOfKeys(keys); }

// OLE calls this repeatedly while the pointer rests over the tree, so hovering opens branches and
// keeps scrolling, one line per call.
DROPEFFECT CTreeDropTarget::OnDragOver(CWnd* wnd, COleDataObject*, DWORD keys, CPoint point) {
  auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
  if (!tree || !tree->GetSafeHwnd()) return DropEffectOfKeys(keys);
  if (HTREEITEM item = tree->HitTest(point)) {
    tree->Expand(item, TVE_EXPAND);
    tree->SelectDropTarget(item);
  }
  CRect client;
  tree->GetClientRect(&client);
  // The two directions are tested apart, so a corner scrolls both ways. With a margin of 10 and a
  // client height of 200, scrolling down starts at y = 190.
  if (point.y >= client.bottom - kScrollMargin) tree->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  else if (point.y < client.top + kScrollMargin) tree->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  if (point.x < client.left + kScrollMargin) tree->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  else if (point.x >= client.right - kScrollMargin) tree->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  return DropEffectOfKeys(keys);
}

BOOL CTreeDropTarget::OnDrop(CWnd* wnd, COleDataObject*, DROPEFFECT, CPoint) {
  // Such a drag carries no item of a tree: nothing is done, and the source
  // learns so.
  OnDragLeave(wnd);
  // The highlight had to be cleared by hand just above, because a drop is not followed by a leave
  // call.
  return FALSE;
}

void CTreeDropTarget::OnDragLeave(CWnd* wnd) {
  auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
  if (tree && tree->GetSafeHwnd()) tree->SelectDropTarget(nullptr);
}

// Runs both for a created and for a subclassed window, so either kind becomes a drop target.
// WM_DESTROY undoes the registration.
void CFormulaTreeView::PreSubclassWindow() {
  CTreeCtrl::PreSubclassWindow();
  m_dropTarget.Register(this);
}

// Deletes for good, past the recycle bin. The result is OnKeyDown's: true ends the key here, as
// when nothing is selected or the user declines; after a deletion false lets the control see the
// key.
bool CFormulaTreeView::OnShiftCtrlDelete() {
  HTREEITEM item = GetSelectedItem();
  if (!item) return true;
  CString text;
  text.Format("您真的确定删除\"%s\"？(y/n)", GetItemText(item).GetString());
  if (MessageBox(text, kQuestionCaption, kQuestion) != IDYES) return true;
  RemoveItem(item, false);
  RefreshExternalTrees();
  return false;
}

// True means that the key is used up; with false WindowProc hands it to the control as well.
bool CFormulaTreeView::OnKeyDown(UINT key, LPARAM lParam) {
  // The high bit of GetKeyState tells that the key is down now; the low bit is only the toggle
  // state.
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (key) {
    case VK_RETURN:
      if (m_nMode != kTreeModeHost) {
        PerformDefaultAction();
      } else if (CExpression* formula = GetSelectedFormula()) {
        SendFormulaToHost(formula);
      } else if (HTREEITEM item = GetSelectedItem()) {
        Expand(item, TVE_TOGGLE);
        EnsureVisible(item);
      }
      return false;
    case VK_DELETE:
      // A plain Delete falls through to the control, as do the other modes; both modifiers are
      // required.
      return m_nMode == kTreeModeKind && shift && control && OnShiftCtrlDelete();
    case VK_LEFT:
    case VK_RIGHT: {
      CDlgFormulaMan* manager = Library().manager;
      // The arrows switch tabs only if the manager owns this tree and accepts the key; otherwise
      // they move through the tree.
      return manager && m_pOwner == manager && manager->SwitchTabByKey(key);
    }
    // Keys that move the selection stay with the control and are not reported to the parent.
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      return false;
    default:
      // The parent hears of any other key, and the control still gets it afterwards.
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, key, lParam);
      return false;
  }
}

// While m_hDragItem is set a drag is armed or running, and the mouse and key messages serve it
// before anything else.
LRESULT CFormulaTreeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONDOWN:
      // The right button cancels a drag, without opening the menu.
      if (m_hDragItem) {
        EndDrag(false);
        return 0;
      }
      OnRButtonDown(wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE: {
      // The drag takes the moves (the control would start its own).
      if (m_hDragItem) {
        OnDragMove(wParam);
        return 0;
      }
      // A tree shown in a host window keeps the arrow over it, whatever
      // cursor the host's own window set.
      const LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
      if (m_nMode == kTreeModeHost && IsWindowVisible()) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      return result;
    }
    case WM_LBUTTONUP:
      // Released after the drag had started: this is the one path that ends in a drop.
      if (m_hDragItem && m_bDragStarted) {
        EndDrag(true);
        return 0;
      }
      if (m_hDragItem) {
        // A click: the control's own handling, then the drag is over.
        LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
        EndDrag(false);
        return result;
      }
      break;
    case WM_CAPTURECHANGED:
      // Another window has taken the mouse, so the release would never arrive here; the drag is
      // cancelled.
      if (m_hDragItem && (HWND)lParam != m_hWnd) EndDrag(false);
      break;
    case WM_KEYDOWN:
      if (m_hDragItem) {
        // While dragging, Esc ends the drag and other keys are ignored.
        if (wParam == VK_ESCAPE) EndDrag(false);
        return 0;
      }
      if (OnKeyDown((UINT)wParam, lParam)) return 0;
      break;
    case WM_KILLFOCUS:
      // In these two modes the tree acts as a pick list that vanishes when the focus moves on.
      if (m_nMode == kTreeModeFunctions || m_nMode == kTreeModeFormulas) ShowWindow(SW_HIDE);
      break;
    case WM_DESTROY:
      // Frees the drag picture and revokes the drop target while the window still exists.
      if (m_hDragItem) EndDrag(false);
      m_dropTarget.Revoke();
      break;
    case kMsgShowEditName:
      if (CEdit* edit = GetEditControl()) {
        if (CExpression* formula = FormulaOfNode(*NodeOfItem((HTREEITEM)lParam))) {
          edit->SetWindowText(formula->GetName());
          edit->SetSel(0, -1);
        }
      }
      return 0;
    default:
      break;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CFormulaTreeView::PreTranslateMessage(MSG* msg) {
  // Keys are caught before a dialog can translate them: Esc would otherwise close the dialog
  // instead of ending the drag.
  if (m_hDragItem && msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_ESCAPE) EndDrag(false);
    return TRUE;
  }
  return CTreeCtrl::PreTranslateMessage(msg);
}

BOOL CFormulaTreeView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Handles the notifications that the parent reflects back. For other messages header stays null,
  // which skips all the tests below.
  const NMHDR* header = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
  if (header && header->code == NM_DBLCLK) {
    PerformDefaultAction();
    if (result) *result = 0;
    return TRUE;
  }
  if (header && header->code == TVN_SELCHANGED) {
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
    OnSelChanged(change->itemNew.hItem, change->itemOld.hItem);
    // the parent's own handlers still see the change
    return FALSE;
  }
  if (header && header->code == TVN_BEGINLABELEDIT) {
    // The control takes 0 as leave to edit and 1 as a refusal, the reverse of the method's bool.
    if (result) *result = OnBeginLabelEdit(*reinterpret_cast<const NMTVDISPINFO*>(lParam)) ? 0 : 1;
    return TRUE;
  }
  if (header && header->code == TVN_ENDLABELEDIT) {
    OnEndLabelEdit(*reinterpret_cast<const NMTVDISPINFO*>(lParam));
    if (result) *result = 0;  // the control never takes the text itself
    return TRUE;
  }
  return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---- the selection

void CFormulaTreeView::OnSelChanged(HTREEITEM item, HTREEITEM old) {
  // SelectItem(old) below raises this notification again; the flag ends that nested call before it
  // asks for a password or tells the parent.
  if (m_bReselecting) return;
  if (m_nMode == kTreeModeTicks) {
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd()) return;
    const TreeNodeRecord* node = NodeOfItem(item);
    CExpression* formula = node ? FormulaOfNode(*node) : nullptr;
    // A formula kept by a password is not shown before its password: the
    // selection goes back, without asking for the old item's.
    if (formula && !AskFormulaPassword(this, formula)) {
      m_bReselecting = true;
      SelectItem(old);
      m_bReselecting = false;
      return;
    }
    // The node is null for an item without one. The pointer leads into the model and is good only
    // during the call.
    parent->SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(node));
    return;
  }
  if (m_nMode != kTreeModeKinds) {
    // the owner (the manager) learns the formula it may act on, or none
    if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return;
    const TreeNodeRecord* node = NodeOfItem(item);
    // A group, a formula that may not be edited and an empty selection all send null, so the owner
    // does not keep acting on the formula selected before.
    CExpression* formula = node && IsEditableItem(item) ? FormulaOfNode(*node) : nullptr;
    m_pOwner->SendMessage(kMsgEditFormula, 0, reinterpret_cast<LPARAM>(formula));
    return;
  }
  // In this mode the receiver is the parent's parent, as the tree sits inside a tab control.
  CWnd* parent = GetParent();
  CWnd* dialog = parent ? parent->GetParent() : nullptr;
  if (!dialog || !dialog->GetSafeHwnd()) return;
  const TreeNodeRecord* node = NodeOfItem(item);
  if (!node) {
    dialog->SendMessage(kMsgEditFormula, kTreePickOther, 0);
    return;
  }
  HTREEITEM above = GetParentItem(item);
  const TreeNodeRecord* aboveNode = above ? NodeOfItem(above) : nullptr;
  // Tested before the formula case, so an item directly under this root is reported as a union
  // even if it has a formula.
  if (aboveNode && aboveNode->type == TREE_NODE_ROOT && aboveNode->kind == kUnionConditionKind) {
    auto* tabs = dynamic_cast<CExpTabCtrl*>(parent);
    // Without the tab control the bare item data goes out, which is the node index plus one: node
    // 4 is sent as 5.
    LPARAM data = tabs ? reinterpret_cast<LPARAM>(tabs->ConditionOfItem(item)) : (LPARAM)GetItemData(item);
    dialog->SendMessage(kMsgEditFormula, kTreePickUnion, data);
  } else if (CExpression* formula = FormulaOfNode(*node)) {
    dialog->SendMessage(kMsgEditFormula, kTreePickFormula, reinterpret_cast<LPARAM>(formula));
  } else {
    dialog->SendMessage(kMsgEditFormula, kTreePickOther, reinterpret_cast<LPARAM>(node));
  }
}

// ---- label editing

bool CFormulaTreeView::OnBeginLabelEdit(const NMTVDISPINFO& info) {
  if (m_nMode != kTreeModeKind && m_nMode != kTreeModeTicks) return true;
  const TreeNodeRecord* node = NodeOfItem(info.item.hItem);
  // Kind roots keep their text, because RemoveItem and FindRoot recognise them by it.
  if (!node || node->type == TREE_NODE_ROOT) return false;
  if (!FormulaOfNode(*node)) return node->type == TREE_NODE_GROUP;
  // The check-box tree has no map of its own to rename in.
  if (m_nMode != kTreeModeKind) return false;
  // Posted rather than sent, so that it is handled after this notification has returned and the
  // editing is under way. The label holds the description too, but only the name may be changed.
  PostMessage(kMsgShowEditName, 0, (LPARAM)info.item.hItem);
  return true;
}

// The control never takes the typed text itself, so returning early anywhere here leaves the old
// label standing.
void CFormulaTreeView::OnEndLabelEdit(const NMTVDISPINFO& info) {
  if (m_nMode != kTreeModeKind && m_nMode != kTreeModeHost && m_nMode != kTreeModeTicks) return;
  if (!info.item.pszText) return;  // cancelled
  const int node = NodeIndex(info.item.hItem);
  if (node < 0) return;
  CString text = info.item.pszText;
  // Names are kept in capitals: "abc" is stored as "ABC", for groups and formulas alike.
  text.MakeUpper();
  const TreeNodeRecord& record = m_pTree->Nodes()[(size_t)node];
  if (record.type == TREE_NODE_GROUP) {
    if (text.IsEmpty()) return;
    m_pTree->SetNodeText(node, text);
    SetItemText(info.item.hItem, text);
    return;
  }
  CExpression* formula = FormulaOfNode(record);
  CExpValue* value = AsFormulaValue(record.value);
  // Only the kind tree renames within the shared map; in the other modes Rename gets null, and no
  // password is asked.
  CMapVariabile* map = m_nMode == kTreeModeKind ? Library().formulas : nullptr;
  if (!formula || !value) return;
  // A protected formula takes a new name only with its password, as it is
  // changed or deleted only with it.
  if (map && !text.IsEmpty() && text.CompareNoCase(formula->GetName()) != 0 && !AskFormulaPassword(this, formula))
    return;
  const int renamed = value->Rename(text, map);
  // Two answers mean success; with any other, model and item keep the old label.
  if (renamed != CExpValue::RENAME_DONE_GLOBAL && renamed != CExpValue::RENAME_DONE) return;
  TellHostFormulaChanged(formula);
  CString label;
  label.Format("%s  %s", formula->GetName().GetString(), formula->GetDescription().GetString());
  // The node now holds the full label instead of the bare name, so a later ShowTree takes it over
  // without adding the description again.
  m_pTree->SetNodeText(node, label);
  SetItemText(info.item.hItem, label);
  if (renamed == CExpValue::RENAME_DONE) SetItemState(info.item.hItem, 0, TVIS_BOLD);
}

// ---- dragging

void CFormulaTreeView::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  // A press only arms the drag by noting the item and taking the capture. OnDragMove starts it
  // once the pointer leaves the label, so a plain click remains a click.
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  if ((m_nMode == kTreeModeTicks || m_pTicks) && item && (flags & TVHT_ONITEMSTATEICON)) {
    // the press ticks, and neither selects nor reaches the control
    ToggleCheck(item);
    return;
  }
  CTreeCtrl::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
  // The control's handling can change the selection, and a receiver of that may have closed the
  // window.
  if (!GetSafeHwnd() || m_nMode == kTreeModeTicks || !item) return;
  // In the trees that move items a group stays, and the press must be on
  // the label.
  const bool within = m_nMode == kTreeModeKind || m_nMode == kTreeModeHost;
  const TreeNodeRecord* node = NodeOfItem(item);
  // A kind root does pass: it can be dropped outside as its label, while DropOnItem refuses to
  // move it.
  if (within && node && node->type != TREE_NODE_ROOT && !FormulaOfNode(*node)) return;
  CRect label;
  GetItemRect(item, &label, TRUE);
  if (within && !label.PtInRect(point)) return;
  m_hDragItem = item;
  m_dragLabel = label;
  m_bDragStarted = false;
  // In screen coordinates, and taken once for the whole drag; it decides between inside and
  // outside until the button is released.
  GetWindowRect(&m_dragWindow);
  m_lastDrag = point;
  if (within) {
    // The picture ends where the label does; the press point stays under
    // the pointer.
    m_hDragImage = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    int cx = 0, cy = 0;
    // With the label's right edge at 120 and a picture 80 wide, the picture starts at 40, so a
    // press at x = 70 gives a hotspot of 30.
    if (m_hDragImage && ImageList_GetIconSize(m_hDragImage, &cx, &cy))
      m_dragHotspot = CPoint(point.x - (label.right - cx), point.y - label.top);
  }
  // With the capture, moves and the release reach the tree even outside its window.
  if (GetCapture() != this) SetCapture();
}

void CFormulaTreeView::ShowDragFeedback(const CPoint& screen) {
  if (m_hDragImage) {
    // Drawn over the tree's top-level window, in its window coordinates.
    HWND lock = ::GetAncestor(m_hWnd, GA_ROOT);
    CRect place;
    ::GetWindowRect(lock, &place);
    // Measured from the window's corner, not the client area's, as the drag functions expect: a
    // window at (300, 200) and a pointer at (350, 260) give (50, 60).
    const CPoint at = screen - place.TopLeft();
    // The first call begins the image drag and later ones move it, so the caller must set
    // m_bDragStarted only after this method has run.
    if (!m_bDragStarted) {
      ImageList_BeginDrag(m_hDragImage, 0, m_dragHotspot.x, m_dragHotspot.y);
      ImageList_DragEnter(lock, at.x, at.y);
    } else {
      ImageList_DragMove(at.x, at.y);
    }
  }
  HCURSOR outside = m_dragWindow.PtInRect(screen) ? nullptr : FormulaDragOutCursor();
  ::SetCursor(outside ? outside : ::LoadCursor(nullptr, IDC_ARROW));
}

void CFormulaTreeView::OnDragMove(WPARAM wParam) {
  // An exact comparison: moves with Shift, Ctrl or a second button held are ignored.
  if (wParam != MK_LBUTTON) return;
  CPoint at;
  ::GetCursorPos(&at);
  CPoint client = at;
  ScreenToClient(&client);
  // The label's rectangle is the threshold for the start only; once begun, the drag goes on even
  // over the label.
  if (!m_bDragStarted && m_dragLabel.PtInRect(client)) return;
  ShowDragFeedback(at);
  m_bDragStarted = true;
  // The other modes drag outwards only and have no target in the tree to mark.
  if (m_nMode != kTreeModeKind && m_nMode != kTreeModeHost) return;
  HTREEITEM target = HitTest(client);
  const TreeNodeRecord* over = NodeOfItem(target);
  // The picture goes while the tree repaints, and comes back over it.
  if (m_hDragImage) ImageList_DragShowNolock(FALSE);
  // Only groups light up, since DropOnItem accepts nothing else.
  SelectDropTarget(over && over->type == TREE_NODE_GROUP ? target : nullptr);
  HTREEITEM next = target ? GetNextVisibleItem(target) : nullptr;
  // Moving down brings the item after the one under the pointer into view, so the list scrolls
  // ahead of the drag.
  if (HTREEITEM shown = client.y > m_lastDrag.y && next ? next : GetFirstVisibleItem()) EnsureVisible(shown);
  m_lastDrag = client;
  if (m_hDragImage) {
    // Paints at once; a later WM_PAINT would draw over the picture after it has come back.
    UpdateWindow();
    ImageList_DragShowNolock(TRUE);
  }
}

// Every drag ends here, with drop true only for a release after it had started.
void CFormulaTreeView::EndDrag(bool drop) {
  HTREEITEM item = m_hDragItem;
  const bool started = m_bDragStarted;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to WindowProc; with
  // the item still set, the drag would be ended a second time.
  m_hDragItem = nullptr;
  m_bDragStarted = false;
  if (m_hDragImage) {
    // A drag that was only armed has a picture but never called ImageList_BeginDrag, so only the
    // picture is destroyed.
    if (started) {
      ImageList_DragLeave(::GetAncestor(m_hWnd, GA_ROOT));
      ImageList_EndDrag();
    }
    ImageList_Destroy(m_hDragImage);
    m_hDragImage = nullptr;
  }
  if (started) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  if (GetCapture() == this) ReleaseCapture();
  SelectDropTarget(nullptr);
  // Cancelled drags and plain clicks have been tidied up by now and stop here.
  if (!drop || !started || !item) return;
  CPoint at;
  ::GetCursorPos(&at);
  if (!m_dragWindow.PtInRect(at)) {
    if (::WindowFromPoint(at)) DropOutside(item);
    return;
  }
  if (m_nMode != kTreeModeKind && m_nMode != kTreeModeHost) return;
  ScreenToClient(&at);
  DropOnItem(item, HitTest(at));
}

// In the two pick-list modes a drop outside equals a double click and works on the selection.
// Elsewhere the host gets the formula, or just the label for groups, roots and formulas with the
// label style.
void CFormulaTreeView::DropOutside(HTREEITEM item) {
  if (m_nMode == kTreeModeFunctions || m_nMode == kTreeModeFormulas) {
    PerformDefaultAction();
    return;
  }
  HWND host = Library().hostWindow;
  if (!host) return;
  UINT drag = RegisteredMessage(MessageId::CompileDragData);
  const TreeNodeRecord* node = NodeOfItem(item);
  CExpression* formula = node ? FormulaOfNode(*node) : nullptr;
  if (formula && !formula->IsStyle(kStyleDragAsLabel)) {
    ::SendMessage(host, drag, kDragDropFormula, reinterpret_cast<LPARAM>(formula));
  } else {
    CString label = GetItemText(item);
    ::SendMessage(host, drag, kDragDropLabel, reinterpret_cast<LPARAM>(&label));
  }
  ::SetFocus(host);
}

// Moves an item into another group of the same tree. A refused drop only beeps and leaves the
// model untouched.
void CFormulaTreeView::DropOnItem(HTREEITEM item, HTREEITEM target) {
  const int node = NodeIndex(item), group = NodeIndex(target);
  const std::vector<int> below = m_pTree ? m_pTree->Subtree(node) : std::vector<int>();
  const bool isGroup = group >= 0 && m_pTree->Nodes()[(size_t)group].type == TREE_NODE_GROUP;
  // Kind roots stay at the top level.
  const bool movable = node >= 0 && m_pTree->Nodes()[(size_t)node].type != TREE_NODE_ROOT;
  // The order of the tests matters: without a tree isGroup is false, and the tests that use
  // m_pTree are not reached. A group below the item is refused because the branch would end up
  // inside itself.
  if (!isGroup || !movable || m_pTree->ParentOf(node) == group ||
      std::find(below.begin(), below.end(), group) != below.end()) {
    ::MessageBeep(MB_OK);
    return;
  }
  std::vector<int> remap = m_pTree->MoveSorted(node, group);
  // remap[node] is the item's new index, so the moved item ends up selected and in view.
  Refill(remap, remap[(size_t)node]);
}
