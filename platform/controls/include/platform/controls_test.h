#pragma once
// The test interface of the common controls, beside the window layer's
// (platform/user_test.h): reading a control's items as a test or a
// demonstration sees them.
#include <commctrl.h>
#include <string.h>

#include <string>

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

}  // namespace test
}  // namespace platform
