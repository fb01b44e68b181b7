#pragma once
// CPoupMessageExDlg, the notice pop-up of the unconfirmed daily
// statements, shown in the lower right corner of the work area for the
// time of its slide in, stay and slide out.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"

class CPoupMessageExDlg : public CBaseDialog {
 public:
  explicit CPoupMessageExDlg(CWnd* parent = nullptr);
  BOOL CreatePopup(CWnd* parent);
  // Kind 1 is the trading notice; the title and text it shows.
  void SetMessage(int kind, const std::string& title, const std::string& text);
  // Shows the pop-up for the sum of the three times, then hides it.
  void ShowSliding(UINT inMs, UINT shownMs, UINT outMs);
  int GetKind() const { return m_kind; }
  const std::string& GetText() const { return m_text; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  int m_kind = 0;
  std::string m_title;
  std::string m_text;
};
