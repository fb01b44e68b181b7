/*
 * Runs the login dialog from its first paint to the accepted login. OnInitDialog finishes the
 * controls and starts a short timer, whose handler fetches the first verification picture;
 * RefreshCaptcha keeps the serial number that a later authentication sends with the typed code.
 * OnOK checks the input, hands over to DoLogin and closes the dialog only on success, so a failed
 * attempt leaves it open. Every server request made here is preceded by InitTradeApiFromConfig,
 * which reads the configuration and proxy settings again each time. The background bitmap is
 * shared by the painting code and by the brushes handed to controls that lie over it.
 */
#include "client/shell/LoginDlg.h"

#include <cstdio>

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/trade/SimOrderPath.h"
#include "client/foundation/StringUtils.h"
#include "client/shell/AccountServices.h"
#include "client/shell/CommSettings.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ServerList.h"
#include "client/shell/ShellResource.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr UINT_PTR kCaptchaTimer = 99;
constexpr UINT kCaptchaDelayMs = 100;
constexpr int kPasswordMaxLength = 16;
// Besides being the lower bound in ValidateInput, this is the length at which OnPasswordChange
// asks for a new picture.
constexpr int kPasswordMinLength = 6;
// Limits the code edit and tells OnPasswordChange whether a complete code is already there.
constexpr int kCodeLength = 4;
constexpr int kLoginCancelledCode = 9998;
constexpr COLORREF kLinkColor = RGB(53, 53, 255);
constexpr char kInfoSection[] = "info";
constexpr int kDisplayFailuresOnly = 2;

// Draws the whole bitmap stretched over the rectangle from (0, 0).
void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& rc) {
  // The bitmap stays the caller's property. The target size is taken from right and bottom, which
  // equal width and height only for a client rectangle, whose left and top are 0.
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 0, 0, rc.right, rc.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap must leave the memory DC before the DC goes, because a bitmap still selected into a
  // DC cannot be deleted by its owner.
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

// ---- verification picture ----

BEGIN_MESSAGE_MAP(CCaptchaPicture, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCaptchaPicture::~CCaptchaPicture() {
  if (m_bitmap) DeleteObject(m_bitmap);
}

// Replaces the picture only once the new one has loaded: on unreadable bytes the old bitmap stays
// on show and false is returned. The object owns the bitmap, so the previous one is deleted here
// and the last one in the destructor.
bool CCaptchaPicture::SetImage(const std::string& fileBytes) {
  HANDLE image = PlatformLoadImageMemory(fileBytes.data(), fileBytes.size(), IMAGE_BITMAP, 0, 0, 0);
  if (!image) return false;
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = static_cast<HBITMAP>(image);
  // An image may be set before the control has a window; the first paint then shows it.
  if (m_hWnd) Invalidate();
  return true;
}

void CCaptchaPicture::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // Until the first image arrives the area is filled white.
  if (m_bitmap) {
    StretchBitmap(dc, m_bitmap, rc);
  } else {
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ::EndPaint(m_hWnd, &ps);
}

// ---- login information ----

std::string BuildLoginInfoText(const RspLogin& l) {
  // The text has two independent parts: the previous login, or failing that the multi-login
  // message, and then the table of recent logins. When neither has data the result is empty, and
  // DoLogin shows no box.
  std::string first;
  char buf[1024];
  // Date and address must both be present. With a date but no address this branch is skipped and
  // more_login_msg is tried instead.
  if (!l.last_login_date.empty() && !l.last_lan_ip.empty()) {
    // Both formats take the same three strings in the same order, date, time and address, so one
    // snprintf call serves either. A change to one format must keep that order in the other.
    const char* format = l.exist_login == "1" ? "您已有一个相同的用户登陆！\n对方登录时间：%s %s\n对方登录IP地址：%s\n"
                                              : "上次登录时间：%s %s\n上次登录IP地址：%s\n";
    std::snprintf(buf, sizeof buf, format, l.last_login_date.c_str(), l.last_login_time.c_str(), l.last_lan_ip.c_str());
    first = buf;
  } else if (!l.more_login_msg.empty()) {
    first = "多点登录用户登录记录：\n " + l.more_login_msg;
  }
  std::string second;
  // With 3 rows the heading names 3 logins and three lines follow it, each begun by a line break.
  // The rows are appended to the string and not to buf, so the buffer's size does not limit them.
  const unsigned rows = l.five_login_info.size();
  if (rows > 0) {
    std::snprintf(buf, sizeof buf,
                  "\n以下为最近%d次登陆的信息\n登陆日期时间|登陆渠道|在线时长(s)|登陆IP地址|登陆MAC地址",
                  static_cast<int>(rows));
    second = buf;
    for (unsigned i = 0; i < rows; ++i) second += "\n" + l.five_login_info.GetValue(i).GetStringEx(0);
  }
  return first + second;
}

// ---- dialog ----

BEGIN_MESSAGE_MAP(CLoginDlg, CBaseDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_LOGIN_TYPE, OnLoginTypeChange)
ON_EN_CHANGE(IDC_LOGIN_PASSWORD, OnPasswordChange)
ON_STN_CLICKED(IDC_LOGIN_PICTURE, OnPictureClick)
ON_STN_CLICKED(IDC_LOGIN_REFRESH, OnPictureClick)
ON_STN_CLICKED(IDC_LOGIN_FORGOT, OnForgotPassword)
ON_BN_CLICKED(IDC_LOGIN_PROXY, OnCommSettings)
ON_BN_CLICKED(IDC_LOGIN_OPEN_ACCOUNT, OnOpenAccount)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* parent) : CBaseDialog(IDD_LOGIN, parent, false) {
  // A bitmap file in the resource folder takes precedence over the built-in picture.
  // m_backgroundFromFile is set before the fallback is tried, so it tells which of the two was
  // used. If both fail, m_background stays null and the dialog paints in the base class's way.
  const std::string file = CConfigMgr::Instance().GetResPath() + "bk_login.bmp";
  m_background = static_cast<HBITMAP>(LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  m_backgroundFromFile = m_background != nullptr;
  if (!m_background) m_background = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_LOGIN_BACKGROUND));
}

CLoginDlg::~CLoginDlg() {
  // The map owns the brushes that BackgroundBrushUnder made; controls only borrow them while
  // painting.
  for (auto& entry : m_underBrushes) DeleteObject(entry.second);
  if (m_background) DeleteObject(m_background);
}

std::string CLoginDlg::ItemText(int id) {
  CString text;
  GetDlgItemText(id, text);
  return std::string(text.GetString());
}

namespace {
// The caption of the boxes of a failed attempt; a language file without it
// (the key is missing, its text empty) gives the default, never no caption.
std::string LoginFailTitle() {
  return TextOrDefault(std::string(CLanguageMgr::Instance().GetLoginText("LoginFailTitle").GetString()), "登录失败");
}

// The client's title, which its plain message boxes carry. The login comes
// before the client's texts are loaded: it is read from the language file.
std::string ClientTitle() {
  // Reads the section anew on each call, so it depends on no earlier loading step.
  CIniSection system;
  system.LoadLanguageSection("System");
  return TextOrDefault(system.GetString("SystemTitle", ""), "黄金交易系统");
}
}  // namespace

// With owned false the box gets no parent window from this dialog.
int CLoginDlg::ShowBox(const std::string& text, const std::string& caption, bool owned, UINT type) {
  return CAppContext::Instance().ShowMessageBox(text, caption, owned ? this : nullptr, type);
}

BOOL CLoginDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_hollow.CreateStockObject(HOLLOW_BRUSH);
  // OnDestroy gives this role back, unless another window has taken it by then.
  CAppContext::Instance().SetMainWnd(this);
  RspHeader header;
  CCommHandler::Instance().InitHeader(header);

  GetDlgItem(IDC_LOGIN_OPEN_ACCOUNT)->ShowWindow(SW_SHOW);
  // The account edit lies beside "交易编码" as the password edit lies
  // beside "登录密码".
  CRect password, userLabel, passwordLabel;
  // The rectangles come in screen coordinates. Only the password edit's is converted, since the
  // two labels serve just for a difference, which is the same in both systems.
  GetDlgItem(IDC_LOGIN_PASSWORD)->GetWindowRect(&password);
  GetDlgItem(IDC_LOGIN_CAPTION_USER)->GetWindowRect(&userLabel);
  GetDlgItem(IDC_LOGIN_CAPTION_PASSWORD)->GetWindowRect(&passwordLabel);
  ScreenToClient(&password);
  // With the user label at 100 and the password label at 130 the shift is -30, so a password edit
  // at 128 puts the account edit at 98, with the same left, right and height.
  const int shift = userLabel.top - passwordLabel.top;
  CRect account(password.left, password.top + shift, password.right, password.bottom + shift);
  m_account.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, account, this,
                     IDC_LOGIN_ACCOUNT);
  m_account.SetFont(GetDlgItem(IDC_LOGIN_CODE)->GetFont());
  // Placing the edit behind the login type in the Z order makes it the next stop of the Tab key,
  // since dialogs tab in Z order; a control created at run time would otherwise come elsewhere.
  m_account.SetWindowPos(GetDlgItem(IDC_LOGIN_TYPE), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  GetDlgItem(IDC_LOGIN_REFRESH)->ShowWindow(SW_SHOW);
  // The first picture is fetched from the message loop, after this method has returned. By then
  // m_picture, subclassed only on the next line, is ready to take it.
  SetTimer(kCaptchaTimer, kCaptchaDelayMs, nullptr);
  m_picture.SubclassDlgItem(IDC_LOGIN_PICTURE, this);
  // The password edit keeps the characters in its protected store and
  // offers its on-screen keyboard.
  m_password.SubclassDlgItem(IDC_LOGIN_PASSWORD, this);
  // The pass handle is attached to the dialog's window first, because InitPasswordEdit ties the
  // edit to it.
  m_messagePass.SubclassWindow(m_hWnd);
  InitPasswordEdit(&m_password, &m_messagePass);
  m_password.SetMaxLength(kPasswordMaxLength);
  SendDlgItemMessage(IDC_LOGIN_CODE, EM_LIMITTEXT, kCodeLength, 0);
  GetDlgItem(IDC_LOGIN_CHINESE)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_LOGIN_ENGLISH)->ShowWindow(SW_HIDE);

  // The login type must be subclassed before ApplyTexts, which fills it, and filled before
  // LimitAccountByLoginType, which reads its selected data.
  m_loginType.SubclassDlgItem(IDC_LOGIN_TYPE, this);
  ApplyTexts();
  // A remembered account sends the focus straight to the password; with none it starts in the
  // account edit.
  const std::string saved =
      CConfigMgr::Instance().ReadIniString("Login", "UserName", CConfigMgr::Instance().GetUserIniPath(), "");
  m_account.SetWindowText(saved.c_str());
  LimitAccountByLoginType();

  ::SetFocus(saved.empty() ? m_account.m_hWnd : GetDlgItem(IDC_LOGIN_PASSWORD)->m_hWnd);
  CIniSection info;
  info.Load(CConfigMgr::Instance().GetConfigIniPath(), "Info");
  // The offline choice is offered only when the configuration has ShowOffLine set to 1.
  GetDlgItem(IDC_LOGIN_OFFLINE)->ShowWindow(info.GetString("ShowOffLine") == "1" ? SW_SHOW : SW_HIDE);
  // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
  // first tab stop.
  return FALSE;
}

void CLoginDlg::ApplyTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  language.LoadLoginTexts();
  // A key whose text is empty falls back to the given default, so a caption is not left blank by
  // an incomplete language file.
  auto text = [&](const char* key, const char* def) {
    return TextOrDefault(std::string(language.GetLoginText(key).GetString()), def);
  };
  SetWindowText(text("LoginTitle", "系统登录").c_str());
  SetDlgItemText(IDC_LOGIN_CAPTION_TYPE, text("LoginType", "登录方式").c_str());
  SetDlgItemText(IDC_LOGIN_CAPTION_USER, text("UserName", "用户名").c_str());
  SetDlgItemText(IDC_LOGIN_CAPTION_PASSWORD, text("LoginPwd", "登录密码").c_str());
  SetDlgItemText(IDC_LOGIN_CAPTION_CODE, text("Identifycode", "验证码").c_str());
  SetDlgItemText(IDC_LOGIN_CERT, text("Sign", "启用证书").c_str());
  SetDlgItemText(IDC_LOGIN_PROXY, text("Proxy", "通讯设置").c_str());
  SetDlgItemText(IDOK, text("Login", "登录").c_str());
  SetDlgItemText(IDCANCEL, text("Exit", "退出").c_str());
  SetDlgItemText(IDC_LOGIN_OFFLINE, text("offLogin", "离线登录").c_str());
  FillLoginTypes();
  Invalidate();
}

void CLoginDlg::FillLoginTypes() {
  // The selection is read before the list is cleared, so that refilling keeps the user's choice.
  // Only when nothing was selected does the index saved by the last successful login count.
  const int before = m_loginType.GetCurSel();
  m_loginType.ClearItems();
  std::vector<std::string> names, types;
  if (!CConfigMgr::Instance().ReadLoginTypes(names, types)) return;
  for (size_t i = 0; i < names.size(); ++i)
    m_loginType.InsertItem(static_cast<int>(i), names[i].c_str(), types[i].c_str());
  int select = before;
  if (select < 0)
    select = atoi(CConfigMgr::Instance()
                      .ReadIniString("Login", "LoginTypeIndex", CConfigMgr::Instance().GetUserIniPath(), "0")
                      .c_str());
  // An index that no longer fits falls back to the first entry: a saved 5 with three types
  // configured selects 0.
  if (select < 0 || select >= static_cast<int>(names.size())) select = 0;
  if (!names.empty()) m_loginType.SetCurSel(select);
}

void CLoginDlg::OnDestroy() {
  // OnInitDialog attached the pass handle to this window; it is detached while the window still
  // exists.
  m_messagePass.UnsubclassWindow();
  CBaseDialog::OnDestroy();
  // Unless the main window has taken its place, it stops being the main one.
  if (CAppContext::Instance().GetMainWnd() == this) CAppContext::Instance().SetMainWnd(nullptr);
}

void CLoginDlg::LimitAccountByLoginType() {
  if (m_account.m_hWnd) LimitCertNumEdit(&m_account, m_loginType.GetCurData());
}

void CLoginDlg::OnLoginTypeChange() {
  // What was typed belongs to the former login type, so all three inputs are emptied before the
  // new length limit applies. The picture and its serial number stay, and the same code can be
  // typed again.
  m_account.SetWindowText("");
  m_password.ClearText();
  SetDlgItemText(IDC_LOGIN_CODE, "");
  LimitAccountByLoginType();
}

void CLoginDlg::OnTimer(UINT_PTR id) {
  if (id != kCaptchaTimer) return;
  // A Windows timer repeats until killed. It is stopped before the refresh because a message box
  // shown there runs its own message loop, in which the timer would fire again.
  KillTimer(kCaptchaTimer);
  RefreshCaptcha();
}

void CLoginDlg::OnPasswordChange() {
  // Fires when the count becomes exactly 6, so by typing the sixth character and also by deleting
  // the seventh. A complete four-character code suppresses it, as the refresh would erase it.
  if (m_password.GetCharCount() == kPasswordMinLength &&
      ItemText(IDC_LOGIN_CODE).size() != static_cast<size_t>(kCodeLength))
    RefreshCaptcha();
}

void CLoginDlg::OnPictureClick() { RefreshCaptcha(); }

bool CLoginDlg::IsOffline() { return IsDlgButtonChecked(IDC_LOGIN_OFFLINE) == BST_CHECKED; }

void CLoginDlg::SwitchOfflineWhenChecked() {
  // An unchecked box changes nothing; it does not turn simulation mode off. While the box is
  // checked, StartSimulation is called on each pass, as several handlers come through here.
  if (!IsOffline()) return;
  CConfigMgr::Instance().SetSimulationMode(true);
  StartSimulation();
}

// Gathers the server list and proxy settings and starts the API with them. Callers must stop on a
// nonzero result; the user has been told by then, so they add no message.
int CLoginDlg::InitTradeApiFromConfig(bool forLogin) {
  CIniSection info;
  info.Load(CConfigMgr::Instance().GetConfigIniPath(), kInfoSection);
  TradeApiSettings settings;
  if (!DecipherServerList(info.GetString("ip_info"), ServerListKey(info.GetString("ip_info_key")), settings.ip_info)) {
    // Nothing of a list that cannot be deciphered is used.
    ShellMessageBox(nullptr, "地址解密失败", ClientTitle().c_str(), MB_OK);
    return -1;
  }
  const ProxySettings proxy = ReadProxySettings();
  settings.net_agent = proxy.net_agent;
  settings.proxy_type = proxy.proxy_type;
  settings.proxy_ip = proxy.proxy_ip;
  settings.proxy_port = proxy.proxy_port;
  settings.proxy_user = proxy.proxy_user;
  settings.proxy_password = proxy.proxy_password;
  settings.proxy_ie = proxy.proxy_ie ? 1 : 0;
  // The login passes "0" here; picture requests and account opening pass an empty value.
  settings.is_log = forLogin ? "0" : "";
  RspHeader rsp;
  if (CTradeHandler::Instance().InitTradeApi(rsp, settings) != 0) {
    ShowBox(rsp.rsp_msg, LoginFailTitle(), true, MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  return 0;
}

void CLoginDlg::RefreshCaptcha() {
  // A code typed for the old picture does not fit the new one, so it is cleared first, even if the
  // fetch then fails.
  SetDlgItemText(IDC_LOGIN_CODE, "");
  // The simulation has to be in force before the API is started.
  SwitchOfflineWhenChecked();
  if (InitTradeApiFromConfig(false) != 0) return;
  CRect rc;
  m_picture.GetWindowRect(&rc);
  ReqGetServerCaptcha req;
  req.oper_flag = 1;
  // The image is requested in the control's current size, so that stretching it while painting
  // changes little.
  req.img_width = rc.Width();
  req.img_height = rc.Height();
  RspGetServerCaptcha rsp;
  if (CTradeHandler::Instance().GetServerCaptcha(rsp, req, kDisplayFailuresOnly) != 0) {
    CAppContext::Instance().ShowMessage("获取验证码失败，失败信息：" + rsp.rsp_msg);
    return;
  }
  // Serial number and picture are replaced together; DoLogin sends this number with the code.
  // After a failed request both keep their former values.
  m_serialNo = rsp.serial_no;
  m_picture.SetImage(Base64Decode(rsp.img));
}

bool CLoginDlg::ValidateInput() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string loginCaption = TextOrDefault(language.GetTipsText("Login", ""), "提示");
  const std::string account = ItemText(IDC_LOGIN_ACCOUNT);
  const int passwordLength = m_password.GetCharCount();
  // The checks run in the order account, password, code, and the first failure shows its box and
  // ends them.
  if (account.empty()) {
    ShowBox(TextOrDefault(language.GetTipsText("UserNameIsNull", ""), "请输入用户名！"), loginCaption, true,
            MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (passwordLength == 0) {
    ShowBox(TextOrDefault(language.GetTipsText("PwdIsNull", ""), "请输入密码！"), loginCaption, true,
            MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Both bounds are allowed: 6 and 16 characters pass, 5 is refused.
  if (passwordLength < kPasswordMinLength || passwordLength > kPasswordMaxLength) {
    ShowBox(language.GetTipsText("PwdIsSixAndTen", "密码长度必须在6-16位之间！"), LoginFailTitle(), true,
            MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Only an empty code is refused here; a shorter one than four characters is left to the server.
  if (ItemText(IDC_LOGIN_CODE).empty()) {
    ShowBox("请输入验证码", loginCaption, false, MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemText(IDC_LOGIN_CODE, "");
    GetDlgItem(IDC_LOGIN_CODE)->SetFocus();
    return false;
  }
  return true;
}

int CLoginDlg::DoLogin() {
  // The wait cursor is held for the whole run.
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // Restoring in a destructor covers each return below, including those after failures.
  struct RestoreCursor {
    HCURSOR cursor;
    ~RestoreCursor() { ::SetCursor(cursor); }
  } restore{previous};
  const std::string account = ItemText(IDC_LOGIN_ACCOUNT);
  std::string digest;
  {
    CString password;
    m_password.GetPassword(password);
    digest = CTradeHandler::HashPassword(password.GetString(), false);
    // The clear password leaves this scope wiped.
    SecureZeroMemory(password.GetBuffer(), static_cast<size_t>(password.GetLength()));
    password.ReleaseBuffer(0);
  }
  CIniSection info;
  info.Load(CConfigMgr::Instance().GetConfigIniPath(), kInfoSection);
  // Any value other than 1 takes the authentication step before the login.
  const bool authenticate = info.GetString("login_mode") != "1";
  // Has to come before Authenticate and Login, which use the API it starts.
  if (InitTradeApiFromConfig(true) != 0) return -1;
  const std::string failTitle = LoginFailTitle();
  CTradeHandler& trade = CTradeHandler::Instance();
  if (authenticate) {
    ReqAuthenticate req;
    req.user_id = account;
    req.user_pwd = digest;
    req.user_id_type = m_loginType.GetCurData();
    // The serial number of the last picture fetched tells the server which code to compare with.
    req.validate_no = m_serialNo;
    req.validate_code = ItemText(IDC_LOGIN_CODE);
    info.GetValue(req.bank_no, "bank_no");
    info.GetValue(req.net_envionment, "net_envionment");
    info.GetValue(req.net_agent, "net_agent");
    RspAuthenticate rsp;
    if (trade.Authenticate(rsp, req, kDisplayFailuresOnly) != 0) {
      ShowBox(rsp.rsp_msg, failTitle, true, MB_OK | MB_ICONEXCLAMATION);
      // Renewing the picture also empties the code edit, so the next attempt needs a new code. It
      // follows the message, so the user reads the reason first.
      RefreshCaptcha();
      return -1;
    }
  }
  ReqLogin req;
  req.user_id = account;
  req.user_pwd = digest;
  req.user_id_type = m_loginType.GetCurData();
  req.is_down_para = info.GetString("is_down_para", "");
  RspLogin rsp;
  if (trade.Login(rsp, req, info, kDisplayFailuresOnly) != 0) {
    RefreshCaptcha();
    return -1;
  }
  // Kept only for an accepted login; the getters return empty-handed defaults or the previous
  // success otherwise.
  m_loginReq = req;
  m_loginRsp = rsp;
  const std::string userIni = CConfigMgr::Instance().GetUserIniPath();
  // Written only after success, so a mistyped account does not replace the remembered one.
  CConfigMgr::Instance().WriteIniString("Login", "UserName", userIni, account);
  const int index = m_loginType.GetCurSel();
  // Without a selection the index is -1 and 0 is stored.
  CConfigMgr::Instance().WriteIniString("Login", "LoginTypeIndex", userIni, std::to_string(index < 0 ? 0 : index));
  const std::string text = BuildLoginInfoText(rsp);
  if (!text.empty()) ShowBox(text, "登录", true, MB_OK | MB_ICONINFORMATION);
  return 0;
}

void CLoginDlg::OnOK() {
  // An offline login skips the input check altogether.
  if (!IsOffline() && !ValidateInput()) return;
  // Must precede DoLogin, which starts the API.
  SwitchOfflineWhenChecked();
  const int result = DoLogin();
  // A failed attempt's prompts are dropped with it.
  if (result != 0) CTipsStore::Instance().Clear();
  // The password is cleared after success and failure alike, but only after DoLogin has read it.
  m_password.ClearText();
  if (result == 0) CDialog::EndDialog(IDOK);
}

void CLoginDlg::OnCancel() {
  // The cancellation is reported with the dialog's handle before the dialog is ended.
  CCopyDataSender::Instance().Send(reinterpret_cast<intptr_t>(m_hWnd), kLoginCancelledCode);
  CDialog::EndDialog(IDCANCEL);
}

void CLoginDlg::OnCommSettings() {
  CCommSettingDlg dialog(this);
  dialog.DoModal();
}

void CLoginDlg::OnForgotPassword() {
  SwitchOfflineWhenChecked();
  CResetPwdDlg dialog(this);
  dialog.DoModal();
}

void CLoginDlg::OnOpenAccount() {
  SwitchOfflineWhenChecked();
  if (InitTradeApiFromConfig(false) != 0) return;
  // An installed account-opening routine replaces the built-in pages entirely.
  if (const auto& run = InstalledAccountServices().runAccountOpening) {
    run(this);
    return;
  }
  // Each page runs only when the one before it reports completion.
  for (int page = kPageAccountVerify; page < kAccountOpeningPageCount; ++page)
    if (RunAccountOpeningPage(page, this) != IDOK) break;
}

HBRUSH CLoginDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CBaseDialog::OnCtlColor(dc, wnd, kind);
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  // Set before the early return below, so the links keep their colour even without a background
  // picture.
  if (id == IDC_LOGIN_REFRESH || id == IDC_LOGIN_FORGOT) dc->SetTextColor(kLinkColor);
  if (kind != CTLCOLOR_STATIC || !m_background) return brush;
  dc->SetBkMode(TRANSPARENT);
  // The check box and the language buttons paint their whole rectangle:
  // they get the piece of the picture that lies under them.
  if (id == IDC_LOGIN_OFFLINE || id == IDC_LOGIN_CHINESE || id == IDC_LOGIN_ENGLISH) {
    // When no brush can be made the control falls through to the hollow brush.
    if (HBRUSH under = BackgroundBrushUnder(wnd)) return under;
  }
  // The other statics are drawn over the picture.
  return static_cast<HBRUSH>(m_hollow.GetSafeHandle());
}

HBRUSH CLoginDlg::BackgroundBrushUnder(CWnd* wnd) {
  const int id = wnd->GetDlgCtrlID();
  CRect client, rc;
  GetClientRect(&client);
  wnd->GetWindowRect(&rc);
  ScreenToClient(&rc);
  // Also keeps the divisions by the client size below from dividing by zero.
  if (rc.IsRectEmpty() || client.IsRectEmpty()) return nullptr;
  // One brush per control id is made and then reused, which presumes that control and dialog keep
  // their position and size.
  auto found = m_underBrushes.find(id);
  if (found != m_underBrushes.end()) return found->second;
  BITMAP info{};
  GetObject(m_background, sizeof info, &info);
  if (info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
  HDC screen = ::GetDC(m_hWnd);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP piece = CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
  HGDIOBJ oldSource = SelectObject(source, m_background);
  HGDIOBJ oldTarget = SelectObject(target, piece);
  // The picture is stretched over the client area: map the window's
  // rectangle back into it.
  SetStretchBltMode(target, COLORONCOLOR);
  // With a picture 800 wide over a client area 400 wide, a control at left 50 and width 100 takes
  // the strip from 50 * 800 / 400 = 100, 200 wide. Multiplying first matters: in integers,
  // dividing first would lose the fraction.
  StretchBlt(target, 0, 0, rc.Width(), rc.Height(), source, rc.left * info.bmWidth / client.Width(),
             rc.top * info.bmHeight / client.Height(), rc.Width() * info.bmWidth / client.Width(),
             rc.Height() * info.bmHeight / client.Height(), SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  ::ReleaseDC(m_hWnd, screen);
  HBRUSH brush = CreatePatternBrush(piece);
  // A pattern brush keeps its own copy of the bitmap, so the piece can go at once.
  DeleteObject(piece);
  // A failed brush is not stored, so the next paint tries again.
  if (brush) m_underBrushes[id] = brush;
  return brush;
}

void CLoginDlg::OnPaint() {
  // Minimised or without a picture, the base class paints. Otherwise this method does the whole
  // BeginPaint and EndPaint pair itself and must not call the base as well.
  if (IsIconic() || !m_background) {
    CBaseDialog::OnPaint();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  StretchBitmap(dc, m_background, rc);
  ::EndPaint(m_hWnd, &ps);
}
