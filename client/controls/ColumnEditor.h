#pragma once
// The dialog that edits one list column while the lists are in their design
// mode ("列表列配置") belongs to the shell, above the toolkit; the lists reach
// it through this seam, which the shell fills at start. Until then a column
// is never edited.
#include <functional>

#include <afx.h>

class CWnd;

// A column as the dialog edits it; the caller owns it.
struct ColumnEditRecord {
  CString caption;
  int width = 0;
  int alignment = 0;  // 0 left, 1 right, 2 centre
};

// Runs the dialog modally over `parent`: true when the user confirmed, the
// record then holding the edited caption and alignment.
using ColumnEditor = std::function<bool(ColumnEditRecord& record, CWnd* parent)>;

// An empty editor takes the seam back.
void InstallColumnEditor(ColumnEditor editor);
// False, the record untouched, while none is installed.
bool EditListColumn(ColumnEditRecord& record, CWnd* parent);
