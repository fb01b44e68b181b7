#pragma once
// The user's favourite formula lists, kept in the profile section
// "我的收藏夹": one key per favourite, whose value lists groups separated by
// ";", each group a main formula followed by the formulas grouped with it,
// separated by ",". A "," or ";" or "\" inside a formula name is written
// with a "\" before it, so every name reads back as it was written.
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>

#include <stdint.h>

#include <vector>

class CListBox;
class CComboBox;

extern const char* const FavoritesSection;

struct FavoriteItem {
  CString name;          // the main formula
  CStringArray members;  // the formulas that go with it
};

// One group as the child frame keeps it: two header fields of the frame's
// and the formulas of the group (CExpression*), which the group does not own.
struct FavoriteGroup {
  int32_t header[2] = {0, 0};
  CPtrArray formulas;  // CExpression*
};

// A group of formulas by name. "Compile Drag Data" with code 4103 carries a
// FormulaGroupList to a page, which hands it on to its active pane: the
// groups of a formula tab (a group's own name, then its formulas) or those
// of a favourite (its main formula, then the formulas grouped with it).
struct FormulaGroup {
  CString name;
  std::vector<CString> formulas;
};
using FormulaGroupList = std::vector<FormulaGroup>;
constexpr unsigned FormulaGroupsDragCode = 4103;

// The item of a main formula and the formulas grouped with it: its name is
// the main formula's, its members the others' in order. A null main leaves
// the item empty; a null array gives no members. (A template so that the
// formula library's class is complete where it is called.)
template <class Expression>
void MakeFavoriteItem(FavoriteItem& item, Expression* main, const CArray<Expression*>* others) {
  if (!main) return;
  item.name.Format("%s", (const char*)main->GetName());
  if (!others) return;
  for (INT_PTR i = 0; i < others->GetSize(); ++i)
    if (Expression* other = others->GetAt(i)) item.members.Add(other->GetName());
}

// Frees every group (its formula list, then the group) and empties the array.
void FreeFavoriteGroups(CArray<FavoriteGroup*>& groups);

// FALSE for an empty name; otherwise stores the favourite, TRUE.
BOOL WriteFavorite(const CString& name, CArray<FavoriteItem*>& items);
void WriteFavoriteEntry(const char* key, const char* value);
int GetFavoriteNames(CStringArray& names);
void FillFavoritesListBox(CListBox* list);
// Replaces the content with the names; with no names it is left alone.
void FillFavoritesComboBox(CComboBox* combo);
// Appends the favourite's groups (new items the caller owns); the count of
// the array.
int ReadFavorite(const CString& name, CArray<FavoriteItem*>& items);
// The favourite's groups appended to `groups`; their number, -1 when there
// is no favourite of that name.
int ReadFavoriteList(const CString& name, FormulaGroupList& groups);
