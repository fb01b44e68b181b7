#pragma once
// The test interface of the common controls, beside the window layer's
// (platform/user_test.h): reading a control's items as a test or a
// demonstration sees them.
#include <commctrl.h>
#include <string.h>

#include <string>
#include <vector>

namespace platform {
namespace test {

// The text (GBK) of a tree view's item, whole however long it is (a
// callback item's as its parent answers); empty when the item is none of
// the tree's.
inline std::string TreeItemText(HWND tree, HTREEITEM item) {
  for (int size = 256;; size *= 4) {
    std::string text(static_cast<size_t>(size), '\0');
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = &text[0];
    record.cchTextMax = size;
    if (!item || !::SendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record))) return std::string();
    // the control may answer with a text of its own in place of the buffer
    const char* answer = record.pszText ? record.pszText : "";
    const size_t length = strnlen(answer, static_cast<size_t>(size));
    // a cut text fills the buffer but for its end, or one byte more where
    // the cut would split a double-byte character
    if (length + 2 < static_cast<size_t>(size) || size >= (1 << 20)) return std::string(answer, length);
  }
}

// The text (GBK) of a list view's cell (column 0 is the item's label),
// whole however long it is (a callback cell's as the list's parent
// answers); empty for a row or a column the list does not have.
inline std::string ListViewCellText(HWND list, int row, int column) {
  for (int size = 256;; size *= 4) {
    std::string text(static_cast<size_t>(size), '\0');
    LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = &text[0];
    cell.cchTextMax = size;
    ::SendMessage(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    const size_t length = strnlen(text.c_str(), static_cast<size_t>(size));
    // a cut text fills the buffer but for its end, or one byte more where
    // the cut would split a double-byte character
    if (length + 2 < static_cast<size_t>(size) || size >= (1 << 20)) return text.substr(0, length);
  }
}

// The texts (GBK) of a list view's row, one for each of its columns (one
// for a list without a header).
inline std::vector<std::string> ListViewRowCells(HWND list, int row) {
  HWND header = reinterpret_cast<HWND>(::SendMessage(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  std::vector<std::string> cells;
  for (int column = 0; column < columns; ++column) cells.push_back(ListViewCellText(list, row, column));
  return cells;
}

}  // namespace test
}  // namespace platform
