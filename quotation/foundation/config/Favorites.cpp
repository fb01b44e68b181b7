// Favourite formula lists in the application profile.
#include "quotation/foundation/config/Favorites.h"

#include <afxwin.h>

#include <vector>

#include "quotation/foundation/config/StandardConfig.h"

// Stores formula favourites as escaped text values in one profile section and turns them back into
// items and groups. Writing escapes the names and joins them; reading splits a value first into
// groups and then into fields, so the escapes must survive the first split. The names offered to
// the list controls are the section's keys in the profile file. ReadFavorite allocates items the
// caller must delete, while ReadFavoriteList deletes its items itself.
const char* const FavoritesSection = "我的收藏夹";

namespace {

constexpr char GroupSeparator = ';';
constexpr char FieldSeparator = ',';
constexpr char Escape = '\\';

CString Escaped(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c == GroupSeparator || c == FieldSeparator || c == Escape) out += Escape;
    out += c;
  }
  return out;
}

// Splits at `separator` where it is not escaped; the pieces keep their
// escapes unless `unescape` is set.
std::vector<CString> SplitEscaped(const CString& text, char separator, bool unescape) {
  // Starting with one piece means that empty text still gives one, which is why ReadFavorite may
  // take fields[0] unchecked.
  std::vector<CString> pieces(1);
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    // With `unescape` off, a\,b,c;d splits at ";" into a\,b,c and d; the second pass on the first
    // piece then gives "a,b" and "c". A lone "\" at the very end is kept as an ordinary character.
    if (c == Escape && i + 1 < text.GetLength()) {
      if (!unescape) pieces.back() += c;
      pieces.back() += text[++i];
    } else if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

CString ProfilePath() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszProfileName ? CString(app->m_pszProfileName) : CString();
}

}  // namespace

void WriteFavoriteEntry(const char* key, const char* value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(FavoritesSection, key, value);
}

BOOL WriteFavorite(const CString& name, CArray<FavoriteItem*>& items) {
  if (name.IsEmpty()) return FALSE;
  CString value;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    const FavoriteItem* item = items[i];
    if (!item || item->name.IsEmpty()) continue;
    value += Escaped(item->name);
    for (INT_PTR m = 0; m < item->members.GetSize(); ++m) value += FieldSeparator + Escaped(item->members[m]);
    // When the last item is skipped the value keeps a trailing ";", and ReadFavorite passes over
    // the empty group that results.
    if (i != items.GetSize() - 1) value += GroupSeparator;
  }
  WriteFavoriteEntry(name, value);
  return TRUE;
}

int GetFavoriteNames(CStringArray& names) {
  CString path = ProfilePath();
  if (path.IsEmpty()) return 0;
  ReadIniKeys(FavoritesSection, names, path);
  return (int)names.GetSize();
}

void FillFavoritesListBox(CListBox* list) {
  if (!list) return;
  CStringArray names;
  GetFavoriteNames(names);
  // Adds to whatever the list already holds; only the combo box version clears first.
  for (INT_PTR i = 0; i < names.GetSize(); ++i) list->AddString(names[i]);
}

void FillFavoritesComboBox(CComboBox* combo) {
  if (!combo) return;
  CStringArray names;
  if (GetFavoriteNames(names) == 0) return;
  combo->ResetContent();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) combo->AddString(names[i]);
}

int ReadFavorite(const CString& name, CArray<FavoriteItem*>& items) {
  CWinApp* app = AfxGetApp();
  if (!app) return (int)items.GetSize();
  CString value = app->GetProfileString(FavoritesSection, name, "");
  for (const CString& group : SplitEscaped(value, GroupSeparator, false)) {
    if (group.IsEmpty()) continue;
    std::vector<CString> fields = SplitEscaped(group, FieldSeparator, true);
    FavoriteItem* item = new FavoriteItem;
    item->name = fields[0];
    for (size_t f = 1; f < fields.size(); ++f)
      if (!fields[f].IsEmpty()) item->members.Add(fields[f]);
    items.Add(item);
  }
  return (int)items.GetSize();
}

int ReadFavoriteList(const CString& name, FormulaGroupList& groups) {
  CStringArray names;
  GetFavoriteNames(names);
  bool known = false;
  // A missing key reads as empty text just like an empty favourite, so the name is looked up first
  // to tell -1 from 0.
  for (INT_PTR i = 0; i < names.GetSize() && !known; ++i) known = names[i].CompareNoCase(name) == 0;
  if (!known) return -1;
  CArray<FavoriteItem*> items;
  ReadFavorite(name, items);
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    FormulaGroup group;
    group.name = items[i]->name;
    for (INT_PTR m = 0; m < items[i]->members.GetSize(); ++m) group.formulas.push_back(items[i]->members[m]);
    groups.push_back(group);
    delete items[i];
  }
  // `items` began empty, so this counts the favourite's own groups even when `groups` already held
  // others.
  return static_cast<int>(items.GetSize());
}

void FreeFavoriteGroups(CArray<FavoriteGroup*>& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    if (FavoriteGroup* group = groups[i]) {
      group->formulas.RemoveAll();
      delete group;
    }
  }
  groups.RemoveAll();
}
