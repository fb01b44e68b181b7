// The rows of a list box as the settings dialogs keep them: a text and one
// word of data each (a column or page number, or an instrument record).
#pragma once

#include <afxwin.h>

#include <type_traits>
#include <vector>

namespace listboxrows {

inline int ListCount(HWND list) { return static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); }

inline CString ListText(HWND list, int row) {
  const int length = static_cast<int>(::SendMessage(list, LB_GETTEXTLEN, row, 0));
  if (length < 0) return CString();
  std::vector<char> text(static_cast<size_t>(length) + 1);
  ::SendMessage(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  return CString(text.data());
}

// The row's data word, as a number (the default) or as the record it names.
template <typename T = int>
T ListData(HWND list, int row) {
  const LRESULT data = ::SendMessage(list, LB_GETITEMDATA, row, 0);
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(data);
  else return static_cast<T>(data);
}

// Adds a row at the end (or inserts it at `at`) with its data word; returns
// the row, or a negative number when the list took nothing.
template <typename T>
int ListAdd(HWND list, const CString& text, T data, int at = -1) {
  const int row = static_cast<int>(::SendMessage(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, at < 0 ? 0 : at,
                                                 reinterpret_cast<LPARAM>(static_cast<const char*>(text))));
  if (row >= 0) {
    LPARAM word;
    if constexpr (std::is_pointer_v<T>) word = reinterpret_cast<LPARAM>(data);
    else word = static_cast<LPARAM>(data);
    ::SendMessage(list, LB_SETITEMDATA, row, word);
  }
  return row;
}

}  // namespace listboxrows
