#pragma once
// The user's favourite formula lists, kept in the profile section
// "我的收藏夹": one key per favourite, whose value lists groups separated by
// ";", each group a main formula followed by the formulas grouped with it,
// separated by ",". A "," or ";" or "\" inside a formula name is written
// with a "\" before it, so every name reads back as it was written.
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>

class CListBox;
class CComboBox;

extern const char* const FavoritesSection;

struct FavoriteItem {
  CString name;          // the main formula
  CStringArray members;  // the formulas that go with it
};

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
