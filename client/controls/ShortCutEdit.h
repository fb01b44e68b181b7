#pragma once
// The edit of the shortcut-modification dialog, in which the user gives a
// command its key: a function key F1 to F12 becomes its name ("F5"); letters
// and digits are typed as they are. Other keys, Shift with anything but a
// letter, and Ctrl+C, Ctrl+V and Ctrl+X are dropped silently. Only key
// messages are taken as function keys.
#include <afxwin.h>

#include "client/controls/BaseEdit.h"

class CShortCutEdit : public CBaseEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};
