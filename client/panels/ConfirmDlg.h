#pragma once
// The client's confirmation box: a title, a body text and, when asked for,
// the check box "下次不再提醒". The caller reads back whether the user still
// wants to be asked (`ask_again`) and keeps the matching user option itself.
// The box grows with its text so that the whole text stands above the
// buttons.
#include <string>

#include "client/controls/BaseDialog.h"

class CConfirmDlg : public CBaseDialog {
 public:
  CConfirmDlg(CWnd* parent, bool showCheck);

  // Stores both texts; on a live window also sets the caption and the
  // body, and sizes and lays out the box.
  void SetText(const std::string& title, const std::string& text);
  bool ask_again = true;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ApplyTexts();
  void LayoutButtons();

  std::string m_title;
  std::string m_text;
  bool m_showCheck;
  CStatic m_body;
};

// Shows the box with the check box and, when the user's answer to "ask
// again" differs from the option, stores it in the option and writes "1" or
// "0" under the key of section [System] of the user settings file. True when
// the box ended with OK.
bool ConfirmWithOption(const std::string& title, const std::string& text, bool& option, const char* key,
                       CWnd* parent = nullptr);
// Writes a confirmation option under its key of section [System] of the
// user settings file.
void WriteSystemOption(const char* key, bool value);
