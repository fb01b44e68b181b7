#pragma once
// The customer information window (command 1116): the sixteen texts of the
// customer's base information kept by the application context, codes shown
// by their names. "修改" runs the modification dialog when one is
// installed and shows the information again after its OK.
#include <functional>

#include "client/controls/HostedDialog.h"
#include "client/shell/ServiceWindows.h"

constexpr int kCusInfoCommand = 1116;

class CCusInfoDlg : public CHostedDialog {
 public:
  // Runs the modification dialog modally; returns its result.
  using ModifyRunner = std::function<int()>;
  static void SetModifyRunner(ModifyRunner runner);

  CCusInfoDlg(CWnd* parent, bool hosted);

  void ShowInfo();
  afx_msg void OnModify();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  DECLARE_MESSAGE_MAP()
};

// The window of command 1116: the corporate customer window for account
// type "2" (made by the maker the corporate customer services install; until
// one is installed the customer is told the function is not open), this
// window for every other type.
void SetCorporateCusInfoMaker(ServiceWindowMaker maker);
CWnd* MakeCusInfoWindow(CWnd* mainWindow);
