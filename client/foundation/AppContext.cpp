/*
 * Keeps one process-wide set of login values behind m_lock and gives windows shared helpers for
 * message boxes, restart, password checks and tips. SetLoginInfo, in the header, fills most values
 * from the login answer, and the getters hand out copies made under the lock. Customer fields that
 * are still empty are queried on first read through FetchCustInfo, which must run with the lock
 * released. Message boxes pass through ShowMessageBox, which leaves per-thread state for
 * BoxHookProc to centre the box and rename its buttons. The main window pointer, start mode and
 * busy flag are atomics and do not need m_lock.
 */
#include "client/foundation/AppContext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/Simulator.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/ContextServices.h"
#include "platform/winuser.h"

namespace {

// Message numbers of the tip notices.
const UINT kTipNotifyMsg = 3113;  // to the tip windows' group
const int kTipNotifyGroup = 48;
const UINT kTipPopupMsg = 3048;  // to the main window: pop the tip up
const int kPlaySoundAction = 3;  // worker action that plays a sound file

// The message-box hook is per thread: one pending box with translated
// buttons at a time.
thread_local HHOOK t_boxHook = nullptr;
// Window the pending box is centred on; null leaves the box where the system puts it. It is a
// thread variable because a hook procedure receives no pointer of its own from the caller.
thread_local HWND t_boxCentre = nullptr;
// Language for the pending box's buttons: 1 gives English captions, any other value Chinese ones.
thread_local int t_boxLanguage = 0;

// Can be called at any time: a null handle means that nothing is installed on this thread, and
// clearing the handle keeps a second call from unhooking twice.
void RemoveBoxHook() {
  if (t_boxHook != nullptr) {
    UnhookWindowsHookEx(t_boxHook);
    t_boxHook = nullptr;
  }
}

// Waits for the first window activation on the thread, which is expected to be the message box,
// then centres it, sets its captions and removes the hook. Other hook codes are passed on and
// leave the hook installed.
LRESULT CALLBACK BoxHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK self = t_boxHook;
  if (code != HCBT_ACTIVATE) return CallNextHookEx(self, code, wParam, lParam);
  HWND box = reinterpret_cast<HWND>(wParam);
  HWND centre = t_boxCentre;
  if (box != nullptr && centre != nullptr && IsWindow(centre)) {
    RECT rb, rc;
    if (GetWindowRect(box, &rb) && GetWindowRect(centre, &rc)) {
      const int w = rb.right - rb.left, h = rb.bottom - rb.top;
      // Half the difference in size is the offset: a 400 wide box over a 1000 wide window starts
      // 300 to the right of its left edge. A box wider than the window gets a negative offset and
      // overhangs equally on both sides.
      const int x = rc.left + ((rc.right - rc.left) - w) / 2;
      const int y = rc.top + ((rc.bottom - rc.top) - h) / 2;
      SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (box != nullptr) {
    const bool english = t_boxLanguage == 1;
    // A box holds only the buttons its type asks for; SetDlgItemText simply fails for an id that
    // is not there, so all four can be tried.
    SetDlgItemText(box, IDYES, english ? "Yes" : "是");
    SetDlgItemText(box, IDNO, english ? "No" : "否");
    SetDlgItemText(box, IDOK, english ? "OK" : "确定");
    SetDlgItemText(box, IDCANCEL, english ? "Cancel" : "取消");
  }
  const LRESULT r = CallNextHookEx(self, code, wParam, lParam);
  // One activation is enough, so the hook goes now and later windows keep their own captions. The
  // comparison leaves alone a different hook that may have been installed while the next hook
  // procedure ran.
  if (t_boxHook == self) RemoveBoxHook();
  return r;
}

// Returns 0 for a null handle, and also when the handle names no window, since pid then keeps its
// initial value.
DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  if (hwnd != nullptr) GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

}  // namespace

CAppContext::CAppContext() = default;

// The hook handle is a thread variable, so this affects only the thread that runs the destructor.
CAppContext::~CAppContext() { RemoveBoxHook(); }

CAppContext& CAppContext::Instance() {
  static CAppContext context;
  return context;
}

// One guarded assignment or read per accessor. The do/while (0) makes each macro a single
// statement that takes a semicolon. In CTX_GET the returned copy is made before the guard goes out
// of scope, so another thread cannot change the member halfway through the copy.
#define CTX_SET(member, value) \
  do {                         \
    CVeltraGuard g(m_lock);    \
    member = value;            \
  } while (0)
#define CTX_GET(member)     \
  do {                      \
    CVeltraGuard g(m_lock); \
    return member;          \
  } while (0)

// Both values change under one hold of the lock, so the id and key are replaced together.
void CAppContext::SetAuthInfo(const std::string& id, const std::string& key) {
  CVeltraGuard g(m_lock);
  m_sessionId = id;
  m_sessionKey = key;
}
std::string CAppContext::GetSessionId() const { CTX_GET(m_sessionId); }
std::string CAppContext::GetSessionKey() const { CTX_GET(m_sessionKey); }
void CAppContext::SetLoginPwd(const std::string& d) { CTX_SET(m_loginPwd, d); }
std::string CAppContext::GetLoginPwd() const { CTX_GET(m_loginPwd); }
void CAppContext::SetBankNo(const std::string& n) { CTX_SET(m_bankNo, n); }
std::string CAppContext::GetBankNo() const { CTX_GET(m_bankNo); }
std::string CAppContext::GetUserId() const { CTX_GET(m_userId); }
std::string CAppContext::GetUserName() const { CTX_GET(m_userName); }
std::string CAppContext::GetAcctType() const { CTX_GET(m_acctType); }
std::string CAppContext::GetBranchName() const { CTX_GET(m_branchName); }
std::string CAppContext::GetBranchId() const { CTX_GET(m_branchId); }
int CAppContext::GetNoAffirmRptNum() const { CTX_GET(m_noAffirmRptNum); }
bool CAppContext::IsPasswordChangeDue() const {
  CVeltraGuard g(m_lock);
  return m_needChangePwd == "1";
}
ArrayListMsg CAppContext::GetLoginAlmList() const { CTX_GET(m_takeManList); }
ArrayListMsg CAppContext::GetNoReadBulletinList() const { CTX_GET(m_noReadBulletinList); }
void CAppContext::SetDeliveryQuota(const ArrayListMsg& q) { CTX_SET(m_deliveryQuota, q); }
ArrayListMsg CAppContext::GetDeliveryQuota() const { CTX_GET(m_deliveryQuota); }
void CAppContext::SetExchDate(const std::string& d) { CTX_SET(m_exchDate, d); }
std::string CAppContext::GetExchDate() const { CTX_GET(m_exchDate); }
void CAppContext::SetLastExchDate(const std::string& d) { CTX_SET(m_lastExchDate, d); }
std::string CAppContext::GetLastExchDate() const { CTX_GET(m_lastExchDate); }
void CAppContext::SetStoredText(const std::string& s) { CTX_SET(m_sysStat, s); }
std::string CAppContext::GetStoredText() const { CTX_GET(m_sysStat); }
std::string CAppContext::GetMemberNo() const { CTX_GET(m_memberNo); }
void CAppContext::SetBankName(const std::string& v) { CTX_SET(m_bankName, v); }
std::string CAppContext::GetBankName() const { CTX_GET(m_bankName); }
void CAppContext::SetBankAccountNo(const std::string& v) { CTX_SET(m_bankAccountNo, v); }
std::string CAppContext::GetBankAccountNo() const { CTX_GET(m_bankAccountNo); }
void CAppContext::SetBankCode(const std::string& v) { CTX_SET(m_bankCode, v); }
std::string CAppContext::GetBankCode() const { CTX_GET(m_bankCode); }
void CAppContext::SetOpenAcctType(const std::string& v) { CTX_SET(m_openAcctType, v); }
std::string CAppContext::GetOpenAcctType() const { CTX_GET(m_openAcctType); }
std::string CAppContext::GetCertType() const { CTX_GET(m_certType); }
std::string CAppContext::GetCertNum() const { CTX_GET(m_certNum); }
void CAppContext::SetCustBaseInfo(const CustBaseInfo& info) { CTX_SET(m_custBaseInfo, info); }
CustBaseInfo CAppContext::GetCustBaseInfo() const { CTX_GET(m_custBaseInfo); }
std::string CAppContext::GetSessionText() const { CTX_GET(m_seat); }
std::string CAppContext::GetLoginSeat() const { CTX_GET(m_loginSeat); }
std::string CAppContext::GetLoginSeatName() const { CTX_GET(m_loginSeatName); }

// The first non-empty value wins, separately for each field: ("", "123") followed by ("A", "456")
// leaves "A" and "123". A kept value can be replaced only after ForgetCustomerLocked or Reset has
// emptied it.
void CAppContext::SetCertInfo(const std::string& certType, const std::string& certNum) {
  CVeltraGuard g(m_lock);
  if (m_certType.empty()) m_certType = certType;
  if (m_certNum.empty()) m_certNum = certNum;
}

// Any state other than 0 counts as connected.
bool CAppContext::IsLongConnected() const { return CConnectStateMgr::Instance().IsConnected() != 0; }

// ---- customer information ----

bool CAppContext::FetchCustInfo() {
  // The user id is copied out first and the query runs without m_lock, so other threads can go on
  // reading the context while the answer is awaited. The lock is taken only to store the result.
  const std::string user = GetUserId();
  CustInfoAnswer answer;
  if (QueryCustInfoFor(user, answer, 2) != 0) return false;
  CVeltraGuard g(m_lock);
  // One answer fills five fields, so a read of the customer id can also spare the later query for
  // the abbreviation or the member id. The account number from the login answer is overwritten
  // here as well.
  m_memberNo = answer.member_no;
  m_memberId = answer.member_id;
  m_custAbbr = answer.cust_abbr;
  m_acctNo = answer.acct_no;
  m_custId = answer.cust_id;
  return true;
}

// The inner block ends the guard before FetchCustInfo, which takes the lock itself. The query's
// result is not checked: after a failure the second read just returns the field as it stands,
// normally still empty.
#define CTX_FETCHED(member)               \
  do {                                    \
    {                                     \
      CVeltraGuard g(m_lock);             \
      if (!member.empty()) return member; \
    }                                     \
    FetchCustInfo();                      \
    CTX_GET(member);                      \
  } while (0)

std::string CAppContext::GetAcctNo() { CTX_FETCHED(m_acctNo); }
std::string CAppContext::GetCustId() { CTX_FETCHED(m_custId); }
std::string CAppContext::GetCustAbbr() { CTX_FETCHED(m_custAbbr); }
std::string CAppContext::GetMemberId() { CTX_FETCHED(m_memberId); }

// Asks on each call and stores nothing in the context, so the logged-in customer's own
// abbreviation stays untouched.
std::string CAppContext::GetCustAbbrOf(const std::string& userId) {
  CustInfoAnswer answer;
  if (QueryCustInfoFor(userId, answer, 2) != 0) return std::string();
  return answer.cust_abbr;
}

// ---- windows ----

LRESULT CAppContext::SendMainWndMsg(UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = GetMainWnd();
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr) return 0;
  return ::SendMessage(wnd->GetSafeHwnd(), msg, wParam, lParam);
}

BOOL CAppContext::PostMainWndMsg(UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = GetMainWnd();
  if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr) return 0;
  return ::PostMessage(wnd->GetSafeHwnd(), msg, wParam, lParam);
}

// Process id 0 stands for a null or vanished window and never counts as the program's own.
bool CAppContext::IsOwnProcessWnd(HWND hwnd) const {
  const DWORD pid = ProcessOf(hwnd);
  if (pid == 0) return false;
  CWnd* main = GetMainWnd();
  const DWORD own =
      (main != nullptr && main->GetSafeHwnd() != nullptr) ? ProcessOf(main->GetSafeHwnd()) : GetCurrentProcessId();
  return pid == own;
}

// ---- message boxes ----

int CAppContext::ShowMessage(const std::string& text, CWnd* owner) {
  return ShowMessageBox(text, CLanguageMgr::Instance().System.SystemTitle, owner, MB_ICONEXCLAMATION | MB_OK);
}

int CAppContext::ShowMessageBox(const std::string& text, const std::string& caption, CWnd* owner, UINT type) {
  // Drops a hook still pending on this thread, since the handle below is about to be overwritten
  // and could then no longer be removed.
  RemoveBoxHook();
  HWND ownerWnd = nullptr, centre = nullptr;
  if (owner != nullptr && owner->GetSafeHwnd() != nullptr) {
    ownerWnd = centre = owner->GetSafeHwnd();
  } else {
    CWnd* main = GetMainWnd();
    if (main != nullptr && main->GetSafeHwnd() != nullptr) ownerWnd = centre = main->GetSafeHwnd();
    // Without a usable owner, a foreground window of this program becomes the owner, so the box is
    // modal to what the user is looking at. The centre remains the main window; with no main
    // window the box is not centred.
    HWND front = GetForegroundWindow();
    if (front != nullptr && IsOwnProcessWnd(front)) ownerWnd = front;
  }
  t_boxCentre = centre;
  t_boxLanguage = CConfigMgr::Instance().GetLanguage();
  // The centre and language must be set before this, because the hook procedure reads them as soon
  // as the box is activated. If installing fails, the box still appears, with the system's
  // position and captions.
  t_boxHook = SetWindowsHookEx(WH_CBT, &BoxHookProc, nullptr, GetCurrentThreadId());
  const int answer = ShellMessageBox(ownerWnd, text.c_str(), caption.c_str(), type);
  // A box answered without a window of its own leaves the hook waiting for
  // the next window that is activated, which would get its buttons renamed.
  RemoveBoxHook();
  return answer;
}

// ---- program control ----

void CAppContext::GetRestartCommand(std::string& path, std::string& args) const {
  char module[MAX_PATH + 1] = {0};
  const DWORD n = GetModuleFileName(nullptr, module, MAX_PATH);
  // On truncation the call returns the buffer size, so the length is capped at MAX_PATH, which
  // stays inside the array.
  std::string name(module, n < MAX_PATH ? n : MAX_PATH);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // The application's name is the program file's name without ".exe".
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // non-ASCII file name bytes can have. "Client.EXE" thus becomes "Client" and gets a lower-case
    // ".exe" below.
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") name.resize(name.size() - 4);
  }
  // No separator is inserted, so the install directory text has to end with one.
  path = CConfigMgr::Instance().GetInstallDir() + name + ".exe";
  args.clear();
  // In link mode the new instance receives the mode number and the target window handle in
  // decimal, for example "4 132456"; otherwise the arguments are empty.
  if (IsLinkMode()) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "4 %ld", static_cast<long>(CCopyDataSender::Instance().GetTargetWnd()));
    args = buf;
  }
}

bool CAppContext::Restart() {
  std::string path, args;
  GetRestartCommand(path, args);
  int error = 0;
  if (StartProgram(path, args, true, &error) >= 0) return true;
  char text[MAX_PATH + 64];
  std::snprintf(text, sizeof(text), "重启失败[%s][%ld]", path.c_str(), static_cast<long>(error));
  ShowMessage(text);
  return false;
}

void CAppContext::StopThreads() {
  EndSimOrderThread();
  EndSimBroadcastReceiver();
  CSimulator::StopProvider();
  EndWorkerThread();
  EndDelayReqThread();
}

// ---- password rules ----

bool CAppContext::IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool CAppContext::IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Needs at least one digit and one letter and nothing else: "a1" passes, while "abc", "a1_" and an
// empty text fail.
bool CAppContext::IsLetterDigitMix(const std::string& text) {
  bool digit = false, letter = false;
  for (char c : text) {
    if (IsAsciiDigit(c)) digit = true;
    else if (IsAsciiLetter(c)) letter = true;
    else return false;
  }
  return digit && letter;
}

bool CAppContext::HasRepeatedChars(const std::string& text, int n) {
  if (n <= 0 || text.size() < static_cast<size_t>(n)) return false;
  // A single character is already a run of one. The loop starts at the second character and would
  // miss this for a text of length one.
  if (n == 1) return true;
  int run = 1;
  for (size_t i = 1; i < text.size(); ++i) {
    // Counts equal neighbours and restarts at 1 on a change: "abb" gives runs 1, 1, 2, so it
    // matches for n = 2 but not for n = 3.
    run = text[i] == text[i - 1] ? run + 1 : 1;
    if (run >= n) return true;
  }
  return false;
}

bool CAppContext::HasSequentialChars(const std::string& text, bool ascending, int n) {
  if (n <= 0 || text.size() < static_cast<size_t>(n)) return false;
  const int step = ascending ? 1 : -1;
  // Tests each window of n characters in turn. For "x123" with n = 3 ascending, "x12" is skipped
  // because of its letter and "123" matches.
  for (size_t start = 0; start + n <= text.size(); ++start) {
    bool letter = false;
    for (size_t i = start; i < start + n; ++i) letter = letter || IsAsciiLetter(text[i]);
    // A letter anywhere rules the window out, so "abc" is not reported as a sequence.
    if (letter) continue;
    bool sequence = true;
    for (size_t i = start + 1; i < start + n && sequence; ++i)
      sequence = static_cast<signed char>(text[i]) == static_cast<signed char>(text[i - 1]) + step;
    if (sequence) return true;
  }
  return false;
}

// ---- other services ----

bool CAppContext::AddPrompt(const PromptMsg& tip) {
  // Storing comes first because both messages carry only the id. The result is true even when no
  // main window exists to receive the popup message.
  const int id = CTipsStore::Instance().Add(tip);
  CMsgNotifyMgr::Instance().Notify(kTipNotifyGroup, kTipNotifyMsg, static_cast<WPARAM>(id), 0, true);
  if (tip.popup == 1) PostMainWndMsg(kTipPopupMsg, static_cast<WPARAM>(id), 0);
  return true;
}

// An empty name means no sound and counts as success. Otherwise true says only that the action was
// queued, not that the file was played.
bool CAppContext::PlayFeedbackSound(const std::string& file) {
  if (file.empty()) return true;
  ActionPara action;
  action.kind = kPlaySoundAction;
  action.SetFlag(file, "");
  QueueWorkerAction(action);
  return true;
}

// The caller must hold m_lock, as SetLoginInfo does; no guard is taken here. The account number is
// not cleared because SetLoginInfo assigns it from the new answer straight afterwards.
void CAppContext::ForgetCustomerLocked() {
  m_memberNo.clear();
  m_memberId.clear();
  m_custId.clear();
  m_custAbbr.clear();
  m_bankName.clear();
  m_bankAccountNo.clear();
  m_bankCode.clear();
  m_openAcctType.clear();
  m_certType.clear();
  m_certNum.clear();
  m_custBaseInfo = CustBaseInfo();
}

// The main window, start mode and busy flag survive. With the user id empty, the next SetLoginInfo
// sees no previous customer and skips ForgetCustomerLocked.
void CAppContext::Reset() {
  CVeltraGuard g(m_lock);
  m_userId.clear();
  m_acctNo.clear();
  m_custId.clear();
  m_userName.clear();
  m_acctType.clear();
  m_memberNo.clear();
  m_memberId.clear();
  m_custAbbr.clear();
  m_bankName.clear();
  m_bankAccountNo.clear();
  m_bankCode.clear();
  m_openAcctType.clear();
  m_noAffirmRptNum = 0;
  m_exchDate.clear();
  m_lastExchDate.clear();
  m_sysStat.clear();
  m_branchName.clear();
  m_branchId.clear();
  m_needChangePwd.clear();
  m_takeManList = ArrayListMsg();
  m_noReadBulletinList = ArrayListMsg();
  m_deliveryQuota = ArrayListMsg();
  m_loginPwd.clear();
  m_sessionId.clear();
  m_sessionKey.clear();
  m_bankNo.clear();
  m_certType.clear();
  m_certNum.clear();
  m_custBaseInfo = CustBaseInfo();
  m_seat.clear();
  m_loginSeat.clear();
  m_loginSeatName.clear();
}

// Until a login or SetExchDate has supplied a date, the overload receives an empty text.
LogClearResult ClearLogs() { return ClearLogs(CAppContext::Instance().GetExchDate()); }
