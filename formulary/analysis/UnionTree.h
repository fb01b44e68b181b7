#pragma once
// The tree of a combined condition that both of its editors show: a group
// is a top item holding its `UnionSelConditionSub` (image 44 for "all", 45
// for "one"), a condition a child holding its `SingleSelCondition` (its
// formula kind's image, its description as text).
#include <afxcmn.h>

#include "formulary/engine/SelectionCondition.h"

constexpr int kUnionAllGroupImage = 44, kUnionOneGroupImage = 45;

HTREEITEM InsertUnionGroup(CTreeCtrl& tree, UnionSelConditionSub* group);
HTREEITEM InsertUnionCondition(CTreeCtrl& tree, HTREEITEM groupItem, SingleSelCondition* condition);
// Every group with its conditions, expanded; the first group selected.
void FillUnionTree(CTreeCtrl& tree, const UnionSelCondition& condition);
// The group of an item (itself or its parent) and, when asked, its item.
UnionSelConditionSub* UnionGroupOfItem(const CTreeCtrl& tree, HTREEITEM item, HTREEITEM* groupItem);
// Whether the selected item is a condition (not a group).
bool UnionConditionSelected(const CTreeCtrl& tree);
// Edits the selected condition in the formula browser's condition mode
// and shows its new description; false when nothing changed.
bool ModifySelectedUnionCondition(CTreeCtrl& tree, CWnd* parent);
// The selected item's group takes the rule "all" or "one": its text (with
// its days when asked) and image follow.
void SetUnionGroupRule(CTreeCtrl& tree, bool all, bool withDays);
// Removes a condition item from the tree and, when it is one of `group`'s,
// from the group (freeing the condition).
void RemoveUnionCondition(CTreeCtrl& tree, HTREEITEM item, UnionSelConditionSub& group);
