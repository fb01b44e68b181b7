/*
 * Shows a combined condition as a two-level tree and carries edits made there back into the
 * condition. The tree items hold plain pointers to the groups and conditions, which stay owned by
 * the condition, so its objects must outlive their items. Filling the tree sets these pointers,
 * and the other functions find the object to change through the selected item or its parent. Each
 * edit changes the object and the item together, so the tree needs no refill afterwards.
 */
#include "formulary/analysis/UnionTree.h"

#include "formulary/analysis/FormulaBrowserDlg.h"

#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/Expression.h"

namespace {
// Names the InsertItem arguments that count; the state arguments are not among them and are passed
// as 0.
constexpr UINT kItemFields = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
}  // namespace

HTREEITEM InsertUnionGroup(CTreeCtrl& tree, UnionSelConditionSub* group) {
  const int image = group->m_cValue ? kUnionAllGroupImage : kUnionOneGroupImage;
  return tree.InsertItem(kItemFields, group->m_strName, image, image, 0, 0, (LPARAM)group, TVI_ROOT, TVI_LAST);
}

HTREEITEM InsertUnionCondition(CTreeCtrl& tree, HTREEITEM groupItem, SingleSelCondition* condition) {
  const int image = GetTypeImageIndex(condition->m_nKind);
  return tree.InsertItem(kItemFields, DescribeSingleCondition(condition), image, image, 0, 0, (LPARAM)condition,
                         groupItem, TVI_LAST);
}

// Any earlier items go first, since their pointers may belong to another condition.
void FillUnionTree(CTreeCtrl& tree, const UnionSelCondition& condition) {
  tree.DeleteAllItems();
  HTREEITEM first = nullptr;
  for (INT_PTR i = 0; i < condition.m_pMembers->GetSize(); i++) {
    UnionSelConditionSub* group = condition.m_pMembers->GetAt(i);
    HTREEITEM item = InsertUnionGroup(tree, group);
    if (!first) first = item;
    for (INT_PTR j = 0; j < group->m_pConditions->GetSize(); j++)
      InsertUnionCondition(tree, item, group->m_pConditions->GetAt(j));
    // Expanding comes after the children are in, because an item without children has nothing to
    // expand.
    tree.Expand(item, TVE_EXPAND);
  }
  if (first) tree.SelectItem(first);
}

// Groups are the top items, so an item without a parent is a group itself. With no item,
// `groupItem` is left untouched.
UnionSelConditionSub* UnionGroupOfItem(const CTreeCtrl& tree, HTREEITEM item, HTREEITEM* groupItem) {
  if (!item) return nullptr;
  HTREEITEM parent = tree.GetParentItem(item);
  HTREEITEM group = parent ? parent : item;
  if (groupItem) *groupItem = group;
  return reinterpret_cast<UnionSelConditionSub*>(tree.GetItemData(group));
}

bool UnionConditionSelected(const CTreeCtrl& tree) {
  HTREEITEM item = tree.GetSelectedItem();
  return item && tree.GetParentItem(item);
}

// The browser works on a copy, so cancelling leaves the condition as it was. After OK the result
// is copied into the same object, which keeps the pointers in the group and in the tree item
// valid.
bool ModifySelectedUnionCondition(CTreeCtrl& tree, CWnd* parent) {
  HTREEITEM item = tree.GetSelectedItem();
  if (!item || !tree.GetParentItem(item)) return false;
  auto* condition = reinterpret_cast<SingleSelCondition*>(tree.GetItemData(item));
  if (!condition) return false;
  SingleSelCondition edited;
  edited.Copy(condition);
  if (!RunConditionBrowser(parent, &edited)) return false;
  condition->Copy(&edited);
  const int image = GetTypeImageIndex(condition->m_nKind);
  tree.SetItem(item, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, DescribeSingleCondition(condition), image, image, 0,
               0, 0);
  return true;
}

void SetUnionGroupRule(CTreeCtrl& tree, bool all, bool withDays) {
  HTREEITEM groupItem = nullptr;
  UnionSelConditionSub* group = UnionGroupOfItem(tree, tree.GetSelectedItem(), &groupItem);
  if (!group) return;
  // The flag has to be set before the caption is built, because UnionGroupText picks the rule's
  // wording from it.
  group->m_cValue = all ? 1 : 0;
  group->m_strName = UnionGroupText(*group, withDays);
  const int image = all ? kUnionAllGroupImage : kUnionOneGroupImage;
  tree.SetItem(groupItem, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, group->m_strName, image, image, 0, 0, 0);
}

void RemoveUnionCondition(CTreeCtrl& tree, HTREEITEM item, UnionSelConditionSub& group) {
  auto* condition = reinterpret_cast<SingleSelCondition*>(tree.GetItemData(item));
  // The condition is looked up by address, not by content, so an equal one elsewhere in the group
  // stays. Nothing is freed when the group doesn't hold it; its item goes in either case.
  for (INT_PTR i = 0; i < group.m_pConditions->GetSize(); i++)
    if (group.m_pConditions->GetAt(i) == condition) {
      group.m_pConditions->RemoveAt(i);
      delete condition;
      break;
    }
  tree.DeleteItem(item);
}
