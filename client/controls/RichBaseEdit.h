#pragma once
// The rich edit of the client's forms: the skinned edit frame in the scheme
// colours, following scheme changes.
#include <afxcmn.h>

#include "client/controls/CustomBorder.h"

class CRichBaseEdit : public CRichEditCtrl, public CCustomBorder {
 public:
  void Attach(HWND hwnd) override;
  void LoadBorderColors();

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
