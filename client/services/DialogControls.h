#pragma once
// Helpers over a dialog's controls by id, for the service windows that show,
// enable and move whole groups of controls as their mode changes. An id the
// dialog has no control for is passed over.
#include <initializer_list>
#include <string>

#include <afxwin.h>

namespace dialogcontrols {

// The control's text; empty when the dialog has no such control.
inline std::string Text(const CWnd* dialog, int id) {
  CString text;
  if (CWnd* control = dialog->GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

inline void Show(CWnd* dialog, std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (CWnd* control = dialog->GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

inline void Enable(CWnd* dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (CWnd* control = dialog->GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// Moves each control `dy` pixels down (up when negative) in the dialog.
inline void MoveDown(CWnd* dialog, std::initializer_list<int> ids, int dy) {
  for (int id : ids) {
    CWnd* control = dialog->GetDlgItem(id);
    if (!control) continue;
    CRect rect;
    control->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    rect.OffsetRect(0, dy);
    control->MoveWindow(&rect);
  }
}

}  // namespace dialogcontrols
