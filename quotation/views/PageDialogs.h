#pragma once
// The rules of the page dialogs, apart from their windows: the new-page
// dialog's checks of a page name and its keyboard abbreviation, and the
// list operations of the tab-set dialog's chosen tabs. Main thread only.
#include <afxwin.h>

#include <vector>

namespace qviews {

// ---- the new-page dialog (modes 0 new page, 1 save as, 2 open page)
constexpr UINT NewPageNameBox = 10269;
constexpr UINT NewPageAbbreviation = 10151;
constexpr int AbbreviationLimit = 6;  // characters the abbreviation box takes

// The keyboard abbreviation of a page name: the initials of its first
// eight characters, cut to what the box takes.
CString PageAbbreviation(const CString& name);

// What "确定" finds wrong: the message (caption "提示") and the control
// that gets the focus; an empty message when the dialog may close.
struct PageNameCheck {
  CString message;
  UINT focus = 0;
};
// `systemList` is the list of system pages for the message; `isSystem`
// and `isOpen` say whether the name is a system page's and whether a page
// of that name is open.
PageNameCheck CheckNewPageName(int mode, const CString& name, const CString& abbreviation, bool isSystem,
                               const CString& systemList, bool isOpen);

// ---- the tab-set dialog's chosen tabs
// The record each entry of the list carries.
struct ItemTemp {
  int value = 0;
  CString text;
};
// Owns the records of one list.
class TabSetList {
 public:
  explicit TabSetList(CListBox& list) : m_list(list) {}
  ~TabSetList();
  TabSetList(const TabSetList&) = delete;
  TabSetList& operator=(const TabSetList&) = delete;

  // Selects the entry of exactly that text (case aside) when the list has
  // one, else appends it; the entry's index, -1 for an empty text.
  int Add(const CString& text, int value = 0);
  // Removes the selected entry; the one that took its place, or the new
  // last, is selected. False without a selection.
  bool RemoveSelected();
  void RemoveAll();
  // Moves the selected entry one place up (-1) or down (+1) with its
  // record; false when it cannot move.
  bool MoveSelected(int step);
  // The texts in list order (what the dialog saves).
  std::vector<CString> Texts() const;

 private:
  CListBox& m_list;
  std::vector<ItemTemp*> m_records;
};

// Adds a new set name to the combo unless an entry of exactly that text
// exists, and selects it; its index.
int AddSetName(CComboBox& names, const CString& name);

}  // namespace qviews
