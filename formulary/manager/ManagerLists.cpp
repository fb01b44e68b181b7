/*
 * Fills the formula browser's controls: a tab control that filters one embedded tree, a report
 * list, and that list's header with its right-button menus. SetKindRoots writes the wanted roots
 * into m_data; FillTree reads them back, empties m_data, refills it from the manager's kind pages
 * through CopyTreeWithStyle and hands it to the tree view. A tab change runs the same fill with
 * another style. The copy is of tree records, which go on pointing at the library's own formulas.
 */
#include "formulary/manager/ManagerLists.h"

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

const char* const kCurrentSelectionRoot = "当前<基本面/行情>选股";
const char* const kUnionConditionRoot = "组合条件";

namespace {
// The order is shared with kExpTabStyles: FillTree uses the selected tab's index to pick the fill
// style, so a tab moved here must move there too.
const char* const kTabNames[4] = {"公式组", "所有", "常用", "自编"};
constexpr DWORD kTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
constexpr int kCurrentSelectionImage = 3;
constexpr int kUnionConditionImage = 27;
constexpr int kListIconSize = 16;

// These bits lie above the low word, which CopiedFormula takes as a formula style filter. For
// example 0x80001 means no groups (0x80000) and formulas that pass IsStyle(1).
constexpr DWORD kStyleClearFirst = 0x20000;
constexpr DWORD kStyleNoGroups = 0x80000;
constexpr DWORD kStyleNoKindRoot = 0x100000;

CString FormulaLabel(const CExpression* formula) {
  CString label = formula->GetName();
  if (!formula->GetDescription().IsEmpty())
    label.Format("%s-%s", formula->GetName().GetString(), formula->GetDescription().GetString());
  return label;
}

// The formula a node of `from` names, when the map holds it under the
// node's kind and name and it passes the style filter; null otherwise.
CExpression* CopiedFormula(const TreeNodeRecord& node, BYTE kind, DWORD style, DWORD param, CMapVariabile* formulas) {
  CExpression* formula = FormulaOfNode(node);
  if (!formula || !formulas) return nullptr;
  CValue* held = nullptr;
  if (!LookupExpression(formulas, formula->GetName(), kind ? kind : formula->m_cKind, held)) return nullptr;
  CExpValue* value = AsFormulaValue(held);
  if (!value || !value->IsStyle(VALUE_FORMULA) || value->GetExpression() != formula) return nullptr;
  if ((style & 0xFFFF) && !formula->IsStyle(style & 0xFFFF)) return nullptr;
  if (param && !formula->IsStyle(param)) return nullptr;
  return formula;
}

// Finds children by scanning the whole node table for records whose parent is `source`, then
// recurses into those that are not formulas. `into` grows during the scan, so it must be a
// different tree from `from`.
void CopyChildren(const CFormulaKindTree& from, int source, CFormulaKindTree& into, int parent, BYTE kind, DWORD style,
                  DWORD param, CMapVariabile* formulas) {
  const auto& nodes = from.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNodeRecord& child = nodes[i];
    if (child.parent != source) continue;
    if (child.type == TREE_NODE_FORMULA) {
      CExpression* formula = CopiedFormula(child, kind, style, param, formulas);
      if (!formula) continue;
      // Sets the kind on the shared formula object itself, so the change outlives this tree. A
      // root without a kind leaves it alone.
      if (kind) formula->m_cKind = kind;
      TreeNodeRecord copy = child;
      copy.text = FormulaLabel(formula);
      copy.parent = -1;
      into.AddNode(parent, copy);
      continue;
    }
    int under = parent;
    // With groups left out, `under` stays the current parent and nested levels collapse: root >
    // group > formula becomes root > formula. Otherwise a group is added before its formulas are
    // tested, so it is copied even when none of them passes.
    if (!(style & kStyleNoGroups)) {
      TreeNodeRecord group = child;
      group.type = TREE_NODE_GROUP;
      group.value = nullptr;
      group.parent = -1;
      under = into.AddNode(parent, group);
    }
    CopyChildren(from, (int)i, into, under, kind, style, param, formulas);
  }
}
}  // namespace

void CopyTreeWithStyle(const CFormulaKindTree& from, CFormulaKindTree& into, DWORD style, DWORD param,
                       CMapVariabile* formulas) {
  if (style & kStyleClearFirst) into.Clear();
  const auto& nodes = from.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNodeRecord& root = nodes[i];
    if (root.parent >= 0 || root.text == kRecycleBinName) continue;
    BYTE kind = KindOfRootName(root.text);
    int parent = -1;
    // Without its root a kind's children get parent -1 and so become top-level nodes. A root whose
    // name gives kind 0 is copied whatever the style says.
    if (!((style & kStyleNoKindRoot) && kind)) {
      TreeNodeRecord copy = root;
      copy.type = TREE_NODE_ROOT;
      copy.kind = kind;
      copy.value = nullptr;
      copy.parent = -1;
      parent = into.AddNode(-1, copy);
    }
    CopyChildren(from, (int)i, into, parent, kind, style, param, formulas);
  }
}

// ---- the kind tab control

CExpTabCtrl::~CExpTabCtrl() = default;

BOOL CExpTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // MFC calls PreSubclassWindow during creation too, before WM_CREATE has reached the control. The
  // flag makes that call skip SetUp, which OnCreate then runs. A control subclassed onto an
  // existing window gets no OnCreate and is set up in PreSubclassWindow.
  m_bCreating = true;
  BOOL made = CTabCtrl::Create(style, rect, parent, id);
  m_bCreating = false;
  return made;
}

void CExpTabCtrl::PreSubclassWindow() {
  CQelTabCtrl::PreSubclassWindow();
  if (!m_bCreating) SetUp();
}

int CExpTabCtrl::OnCreate(LPCREATESTRUCT create) {
  if (CQelTabCtrl::OnCreate(create) == -1) return -1;
  SetUp();
  return 0;
}

void CExpTabCtrl::SetUp() {
  if (GetItemCount() == 0)
    for (int i = 0; i < 4; ++i) InsertItem(i, kTabNames[i]);
  if (m_tree.GetSafeHwnd()) return;
  m_tree.CreateView(kTreeStyle, TreePlace(), this, kExpTabTreeId);
  m_tree.SetMode(kTreeModeKinds);
}

CRect CExpTabCtrl::TreePlace() {
  // Below the tab row, so that the tabs stay in reach.
  CRect place;
  GetClientRect(&place);
  CRect row;
  // Starts the tree one pixel above the lower edge of the first tab: a tab bottom of 22 gives a
  // top of 21. The minimum keeps the top from passing the bottom in a very low window. Without
  // tabs the tree gets the whole client area.
  if (GetItemCount() > 0 && GetItemRect(0, &row)) place.top = std::min(place.bottom, row.bottom - 1);
  return place;
}

void CExpTabCtrl::OnSize(UINT type, int cx, int cy) {
  CQelTabCtrl::OnSize(type, cx, cy);
  if (cx > 0 && cy > 0 && m_tree.GetSafeHwnd()) {
    CRect place = TreePlace();
    m_tree.MoveWindow(&place);
  }
}

BOOL CExpTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  // MFC reflects the parent's WM_NOTIFY here first, so the tree is already refilled for the new
  // tab when the parent's own handler runs.
  if (message == WM_NOTIFY && header && header->hwndFrom == m_hWnd && header->code == TCN_SELCHANGE) FillTree();
  // The parent sees the change as well.
  return CQelTabCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CExpTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && m_tree.GetSafeHwnd()) m_tree.DestroyWindow();
  return CQelTabCtrl::WindowProc(message, wParam, lParam);
}

void CExpTabCtrl::SetKindRoots(DWORD kinds, bool currentSelection, bool unionConditions) {
  // For the moment m_data holds just the requested roots, from which FillTree reads the request.
  // With kinds = 5 the loop adds roots for 1 and 4. If FillTree returns early for want of a tree
  // window or manager, the roots stay for a later call.
  m_data.Clear();
  m_conditions.clear();
  auto addRoot = [this](const CString& label, BYTE kind, int image) {
    TreeNodeRecord root;
    root.text = label;
    root.type = TREE_NODE_ROOT;
    root.kind = kind;
    root.image = root.selectedImage = image;
    return m_data.AddNode(-1, root);
  };
  if (currentSelection) addRoot(kCurrentSelectionRoot, kCurrentSelectionKind, kCurrentSelectionImage);
  if (unionConditions) addRoot(kUnionConditionRoot, kUnionConditionKind, kUnionConditionImage);
  for (BYTE kind : {1, 2, 4, 8})
    if (kinds & kind) addRoot(KindLabel(kind), kind, 0);
  FillTree();
}

void CExpTabCtrl::FillTree() {
  CDlgFormulaMan* manager = Library().manager;
  if (!m_tree.GetSafeHwnd() || !manager) return;
  int current = 0, unions = 0;
  // Must run before m_data is cleared, as the roots in it are the one record of which roots to
  // show.
  DWORD kinds = m_data.GetKindRoots(&current, &unions);
  m_tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  m_tree.ShowTree(nullptr);
  m_data.Clear();
  m_conditions.clear();
  if (current == kCurrentSelectionKind) {
    TreeNodeRecord root;
    root.text = kCurrentSelectionRoot;
    root.type = TREE_NODE_ROOT;
    root.kind = kCurrentSelectionKind;
    root.image = root.selectedImage = kCurrentSelectionImage;
    m_data.AddNode(-1, root);
  }
  if (unions == kUnionConditionKind) {
    TreeNodeRecord root;
    root.text = kUnionConditionRoot;
    root.type = TREE_NODE_ROOT;
    root.kind = kUnionConditionKind;
    root.image = root.selectedImage = kUnionConditionImage;
    int parent = m_data.AddNode(-1, root);
    for (int i = 0; m_pConditions && i < m_pConditions->ConditionCount(); ++i) {
      TreeNodeRecord entry;
      entry.text = m_pConditions->ConditionName(i);
      entry.kind = kUnionConditionKind;
      entry.image = entry.selectedImage = kUnionConditionImage;
      // Keyed by the node index that AddNode returns, which ConditionOfItem works back to from the
      // tree item. The pointer stays the owner's, so the tree must be refilled after a condition
      // is deleted.
      m_conditions[m_data.AddNode(parent, entry)] = m_pConditions->ConditionAt(i);
    }
  }
  int tab = GetCurSel();
  DWORD style = tab >= 0 && tab < 4 ? kExpTabStyles[tab] : 0;
  // the tree was emptied above: a picker's "empty first" would drop the
  // kinds copied before the last
  style = (style | m_dwPickerStyle) & ~kStyleClearFirst;
  for (BYTE kind : {1, 2, 4, 8})
    if ((kinds & kind) && manager->GetKindPage(kind))
      CopyTreeWithStyle(*manager->GetKindPage(kind), m_data, style, 0, Library().formulas);
  m_tree.ShowTree(&m_data);
  ++m_nFills;
  m_dwLastStyle = style;
  if (HTREEITEM root = m_tree.GetRootItem()) {
    m_tree.Expand(root, TVE_EXPAND);
    m_tree.SelectItem(root);
  }
}

// Keeps the style for the next fill without refilling now. The tabs go only when the window
// already exists; the tree is then moved up over their row. With no tab left, GetCurSel gives -1
// and FillTree uses the picker's style alone.
void CExpTabCtrl::SetPickerStyle(DWORD style, bool noTabs) {
  m_dwPickerStyle = style;
  if (!noTabs || !GetSafeHwnd()) return;
  DeleteAllItems();
  if (m_tree.GetSafeHwnd()) {
    CRect place = TreePlace();
    m_tree.MoveWindow(&place);
  }
}

HTREEITEM CExpTabCtrl::SelectFormula(CExpression* formula) {
  if (!m_tree.GetSafeHwnd() || !formula) return nullptr;
  for (size_t i = 0; i < m_data.Nodes().size(); i++)
    if (FormulaOfNode(m_data.Nodes()[i]) == formula)
      if (HTREEITEM item = m_tree.FindNodeItem((int)i)) {
        m_tree.EnsureVisible(item);
        m_tree.SelectItem(item);
        return item;
      }
  return nullptr;
}

void* CExpTabCtrl::ConditionOfItem(HTREEITEM item) const {
  if (!item || !m_tree.GetSafeHwnd()) return nullptr;
  // Item data is the node index plus one, leaving 0 for an item without a node: data 6 looks up
  // node 5.
  size_t index = (size_t)m_tree.GetItemData(item);
  auto found = index ? m_conditions.find((int)index - 1) : m_conditions.end();
  return found == m_conditions.end() ? nullptr : found->second;
}

// ---- the header

int CHeaderCtrlEx::ColumnAt(CPoint point) const {
  // The result is the column's index, not its place on screen; the two differ once the user has
  // dragged headers into another order.
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rect;
    if (GetItemRect(i, &rect) && rect.PtInRect(point)) return i;
  }
  return -1;
}

bool BuildLinkedAnalysisMenu(const CMapStringToPtr* strings, CMenu& menu) {
  void* found = nullptr;
  if (!strings || !strings->Lookup("联动分析", found) || !found) return false;
  const CMapWordToPtr* texts = static_cast<const CMapWordToPtr*>(found);
  if (texts->IsEmpty()) return false;
  auto textOf = [texts](UINT id, CString& text) {
    void* entry = nullptr;
    if (!texts->Lookup((WORD)id, entry) || !entry) return false;
    text = *static_cast<const CString*>(entry);
    return !text.IsEmpty();
  };
  if (!menu.CreatePopupMenu()) return false;
  bool built = false;
  CString text;
  if (textOf(11271, text)) built = menu.AppendMenu(MF_STRING, 11271, text) != FALSE;
  const struct {
    const char* name;
    UINT first, last;
  } kGroups[] = {{"A股", 11223, 11236}, {"B股", 11237, 11250}, {"H股", 11251, 11264}, {"其他", 11265, 11270}};
  for (const auto& group : kGroups) {
    CMenu sub;
    for (UINT id = group.first; id <= group.last; ++id) {
      if (!textOf(id, text)) continue;
      // The sub-menu is made at its first text, so a null handle after the loop means that the
      // group had none.
      if (!sub.GetSafeHmenu()) sub.CreatePopupMenu();
      sub.AppendMenu(MF_STRING, id, text);
    }
    if (!sub.GetSafeHmenu()) continue;
    // Detach passes the handle to `menu`, which destroys its sub-menus with itself; otherwise the
    // destructor of `sub` would destroy it at the end of this pass.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), group.name);
    built = true;
  }
  if (!built) menu.DestroyMenu();
  return built;
}

void CHeaderCtrlEx::OnRightButton(CPoint point) {
  CWnd* list = GetParent();
  CWnd* dialog = list ? list->GetParent() : nullptr;
  if (!dialog) return;
  int column = ColumnAt(point);
  CPoint screen = point;
  ClientToScreen(&screen);
  const UINT compileData = RegisteredMessage(MessageId::CompileData);
  if (m_nMode == 0) {
    if (column <= 1) return;
    // The dialog must know the column before the menu opens, because the chosen command reaches it
    // as a WM_COMMAND that carries no column.
    dialog->SendMessage(compileData, kCompileDataColumnMenu, column);
    CMenu menu;
    if (!menu.Attach(LoadFormularyMenu(kColumnMenu))) return;
    if (CMenu* popup = menu.GetSubMenu(0))
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, dialog);
  } else if (m_nMode == 1) {
    CMenu menu;
    if (!BuildLinkedAnalysisMenu(static_cast<const CMapStringToPtr*>(Library().hostStringMap), menu)) return;
    dialog->SendMessage(compileData, kCompileDataColumnMenu, column);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, dialog);
  }
}

LRESULT CHeaderCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
  if (message == WM_RBUTTONDOWN) OnRightButton(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return result;
}

// ---- the report list

COLORREF ControlWindowColour() {
  const FormularyLibrary& lib = Library();
  const ControlColorTable* table = lib.controlColours  ? lib.controlColours
                                   : lib.coloursCopied ? &lib.colourCopy
                                                       : nullptr;
  return table ? table->entries[0].background : CLR_INVALID;
}

CBaseListCtrl::~CBaseListCtrl() = default;

void CBaseListCtrl::SetUpList() {
  // Allows repeated calls. During creation the first call fills m_images, but the control does not
  // take it yet; the call from WM_CREATE finds no list set and reuses m_images. The background
  // colour lies outside this test and is renewed on later calls.
  if (!GetImageList(LVSIL_SMALL)) {
    if (!m_images.GetSafeHandle()) {
      HINSTANCE module = FormularyModule();
      HIMAGELIST loaded =
          ImageList_LoadBitmap(module, MAKEINTRESOURCE(kListImagesBitmap), kListIconSize, 1, kListImagesMask);
      if (!loaded && module)
        loaded = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(kListImagesBitmap), kListIconSize, 1, kListImagesMask);
      // Without the bitmap the rows keep their place for an icon.
      if (loaded) m_images.Attach(loaded);
      else m_images.Create(kListIconSize, kListIconSize, ILC_COLOR24 | ILC_MASK, 0, 1);
    }
    SetImageList(&m_images, LVSIL_SMALL);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  }
  COLORREF background = ControlWindowColour();
  if (background != CLR_INVALID) SetBkColor(background);
}

void CBaseListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  // A list being made answers nothing yet; WM_CREATE sets it up then.
  SetUpList();
}

BOOL CBaseListCtrl::AttachHeader(int mode) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || m_pHeader) return FALSE;
  HWND window = header->GetSafeHwnd();
  auto own = std::make_unique<CHeaderCtrlEx>(mode);
  if (!own->SubclassWindow(window)) return FALSE;
  m_pHeader = std::move(own);
  return TRUE;
}

LRESULT CBaseListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      if (result != -1) SetUpList();
      return result;
    }
    case WM_LBUTTONDBLCLK: {
      int marked = GetSelectionMark();
      if (marked >= 0 && GetParent()) GetParent()->SendMessage(kMsgCompileErrors, 0, (LPARAM)GetItemData(marked));
      break;
    }
    case WM_DESTROY: {
      LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      // WM_DESTROY reaches the list before its child windows are destroyed, so the header window
      // still exists. Unhooking first gives it back its former window procedure; deleting a CWnd
      // that is still attached would destroy the window from the destructor.
      if (m_pHeader) {
        if (m_pHeader->GetSafeHwnd()) m_pHeader->UnsubclassWindow();
        m_pHeader.reset();
      }
      return result;
    }
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
