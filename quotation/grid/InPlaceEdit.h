#pragma once
// The edit window laid over a grid cell while it is edited. The key that
// opened it decides how the text starts (a click or Enter puts the caret at
// the end, Backspace deletes the last character, a typed character replaces
// the text); it widens to the right while the user types and ends on Enter,
// Tab, Escape (which restores the text), loss of focus or, when opened by a
// key, a page or arrow key. The end is reported to the owner with WM_NOTIFY
// code kEndCellEdit carrying a GridEditNotify; the editor then closes and
// deletes itself.
#include <afxwin.h>

#include "quotation/controls/dialogs/Edits.h"
#include "quotation/grid/GridCell.h"

constexpr int kEndCellEdit = -106;  // the list view's end of a label edit
constexpr UINT kCellEditorId = 8;

struct GridEditNotify {
  NMHDR header;
  GridCellItem item;  // row, column, the text and the key that ended the edit as data
};

class CInPlaceEdit : public CQelEdit {
 public:
  CInPlaceEdit(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int col, const CString& initialText,
               UINT firstKey);
  UINT GetLastKey() const { return m_nLastKey; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  void EndEdit(UINT key);
  void FinishEdit();

  int m_nRow;
  int m_nColumn;
  CString m_sInitialText;
  UINT m_nLastKey = 0;
  int m_bExitOnArrows;
  bool m_bFinished = false;
};
