#pragma once
// The modal login dialog of the trading client: it reads the enciphered
// server list and the login settings of config.ini, starts the trading API,
// shows the server's verification picture, checks the inputs, authenticates
// (8006) unless the configuration asks for the direct login, logs in (8001)
// with the MD5 digest of the password, remembers the account and login type
// and shows the previous-login information. DoModal gives IDOK after a
// successful login, IDCANCEL when the user gives up.
#include <map>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"
#include "client/messages/Messages.h"

struct TradeApiSettings;

// The verification picture: paints the decoded image stretched over its
// client area; clicks reach the dialog as the static's own notification.
class CCaptchaPicture : public CStatic {
 public:
  ~CCaptchaPicture() override;
  // Takes the image (a PNG or BMP file's bytes); false for unreadable data.
  bool SetImage(const std::string& fileBytes);
  bool HasImage() const { return m_bitmap != nullptr; }

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_bitmap = nullptr;
};

// The text shown after a login from the previous-login fields of the answer;
// empty when there is nothing to tell.
std::string BuildLoginInfoText(const RspLogin& login);

class CLoginDlg : public CBaseDialog {
 public:
  explicit CLoginDlg(CWnd* parent = nullptr);
  ~CLoginDlg() override;

  // The background: Res\bk_login.bmp of the program folder, else the
  // built-in picture.
  HBITMAP GetBackground() const { return m_background; }
  bool IsBackgroundFromFile() const { return m_backgroundFromFile; }

  // Renews the verification picture (K010).
  void RefreshCaptcha();
  // The API start from config.ini and the proxy settings; 0, or -1 after
  // the failure was shown (a server list that cannot be deciphered stops
  // here with "地址解密失败").
  int InitTradeApiFromConfig(bool forLogin);
  // The input check; true when every input may be sent.
  bool ValidateInput();
  // The login road; 0 on success, -1 after the failure was shown.
  int DoLogin();

  const std::string& GetSerialNo() const { return m_serialNo; }
  const ReqLogin& GetLoginRequest() const { return m_loginReq; }
  const RspLogin& GetLoginAnswer() const { return m_loginRsp; }
  COskEdit& GetPasswordEdit() { return m_password; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLoginTypeChange();
  afx_msg void OnPasswordChange();
  afx_msg void OnPictureClick();
  afx_msg void OnCommSettings();
  afx_msg void OnForgotPassword();
  afx_msg void OnOpenAccount();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyTexts();
  void FillLoginTypes();
  void SwitchOfflineWhenChecked();
  // The account edit's length limit of the selected login type.
  void LimitAccountByLoginType();
  // The background as stretched over the client area, cut to a window's
  // rectangle: the brush of a check box that shows the picture behind it.
  HBRUSH BackgroundBrushUnder(CWnd* wnd);
  bool IsOffline();
  std::string ItemText(int id);
  int ShowBox(const std::string& text, const std::string& caption, bool owned, UINT type);

  CLimitInputEdit m_account;
  // The dialog's messages reach the password edit through the pass handle.
  CWndMsgPassHandle m_messagePass;
  COskEdit m_password;
  CDataComb m_loginType;
  CCaptchaPicture m_picture;
  CBrush m_hollow;
  HBITMAP m_background = nullptr;
  bool m_backgroundFromFile = false;
  // One brush per check box or radio button that shows the background.
  std::map<int, HBRUSH> m_underBrushes;
  std::string m_serialNo;
  ReqLogin m_loginReq;
  RspLogin m_loginRsp;
};
