#pragma once
// The system style page (page id 9): a page without settings that shows
// the text "系统风格"; it has no tree item and saves nothing.
#include "client/settings/OptionBaseDlg.h"

class COptionSystemStyleDlg : public COptionBaseDlg {
 public:
  explicit COptionSystemStyleDlg(CWnd* parent);
  bool CheckInput() override;
};
