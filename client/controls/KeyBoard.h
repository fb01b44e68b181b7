#pragma once
// The soft keyboard dialog: a small modeless dialog with a button for each
// digit and letter, in an order drawn anew from the system's random source
// each time the keyboard is shown for a field. A button press sends its
// character to the field as an ordinary WM_CHAR, so that the field handles
// it like typed input. Close, confirm and Escape only hide the dialog; it is
// destroyed with its owner, of which it is a member.
#include <afxwin.h>

class CKeyBoard : public CDialog {
 public:
  static constexpr UINT kTemplate = 155;
  static constexpr int kFirstDigitButton = 1465;
  static constexpr int kFirstLetterButton = 1475;
  static constexpr int kLastLetterButton = 1500;
  static constexpr int kBackspaceButton = 1506;
  static constexpr int kCaseButton = 1507;
  static constexpr int kCloseButton = 1508;
  static constexpr int kConfirmButton = 1509;

  // The parent also becomes the target.
  explicit CKeyBoard(CWnd* parent);

  // Makes the parent's control the target, places the keyboard below it,
  // shuffles and shows it; 0 when there is no such control.
  BOOL ShowForCtrl(int controlId);
  void PlaceBelowTarget();
  void ShuffleDigits();
  void ShuffleLetters();
  CWnd* GetTarget() const { return m_target; }

  BOOL OnInitDialog() override;
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void PostNcDestroy() override;
  afx_msg void OnCharButton(UINT id);
  afx_msg void OnBackspace();
  afx_msg void OnToggleCase();
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void SendToTarget(UINT character);

  CWnd* m_target;
};
