#pragma once
// The network settings with which the client reaches its servers: the
// network operator and an optional proxy (HTTP 1.1, SOCKS4, SOCKS5) or the
// proxy of the system's browser settings, kept in [Proxy] of
// config_user.ini; and the dialog that edits them. The proxy password is
// never kept in the settings file: it lives in the client's protected store
// (a clear value left there by an older client is still read, and is moved
// into the store at the next write).
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"

struct ProxySettings {
  std::string net_agent = "1";
  std::string proxy_type = "0";
  std::string proxy_ip;
  std::string proxy_port;
  std::string proxy_user;
  std::string proxy_password;
  bool proxy_ie = false;
};

// The name of the proxy password in the protected store.
extern const char kProxyPasswordSecret[];

// [Proxy] of the user settings file `userIni`, with the defaults of absent
// keys; the password from the protected store of `storeFolder`.
ProxySettings ReadProxySettings(const std::string& userIni, const std::string& storeFolder);
// Writes the seven keys ("proxy_password" empty) and keeps the password in
// the protected store. False when the password could not be stored.
bool WriteProxySettings(const ProxySettings& settings, const std::string& userIni, const std::string& storeFolder);
// The same on the configuration manager's user settings file and folder.
ProxySettings ReadProxySettings();
bool WriteProxySettings(const ProxySettings& settings);

// The browser's proxy as "host:port": true with both filled only when the
// text holds exactly one host and one port joined by a colon (a leading
// "http://" and a trailing "/" set aside).
bool ParseBrowserProxy(const std::string& text, std::string& host, int& port);
// The system's proxy text (the environment's http_proxy); empty when none.
std::string QuerySystemProxy();

class CCommSettingDlg : public CBaseDialog {
 public:
  explicit CCommSettingDlg(CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTypeChange();
  afx_msg void OnBrowserBox();
  DECLARE_MESSAGE_MAP()

 private:
  void TakeBrowserProxy();
  void EnableProxyEdits();
  void ShowMembers();

  CDataComb m_operator;
  CDataComb m_type;
  ProxySettings m_settings;
};
