#pragma once
// The trading client's login context: what the client learned about the
// logged-in customer, the start mode and the main window, and the services
// every window shares (message boxes with buttons in the current language,
// restart, seat switch, the end of the worker threads, the busy dialog, the
// password rules and recording a tip). Getters return copies.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <afxwin.h>

#include "client/foundation/FileUtils.h"
#include "client/foundation/TipsStore.h"
#include "tradeapi/NestedMsg.h"
#include "utility/VeltraMutex.h"

class CBusyDlg;
struct InstKey;

// The sixteen texts of the customer's basic information, kept after the
// customer-information page changed them.
struct CustBaseInfo {
  std::string fields[16];
};

class CAppContext {
 public:
  CAppContext();
  ~CAppContext();
  CAppContext(const CAppContext&) = delete;
  CAppContext& operator=(const CAppContext&) = delete;

  static CAppContext& Instance();

  // ---- login values ----
  // Copies the fields of the login answer that the client keeps.
  // A login of another customer than the one before it in this process
  // drops what was learned about that one (its customer information, bank
  // and certificate); the same customer's login keeps it. The login's seat
  // is the session's, whatever seat a switch chose before.
  template <class LoginAnswer>
  void SetLoginInfo(const LoginAnswer& l) {
    CVeltraGuard g(m_lock);
    if (!m_userId.empty() && m_userId != l.user_id) ForgetCustomerLocked();
    m_userId = l.user_id;
    m_acctNo = l.acct_no;
    m_userName = l.user_name;
    m_acctType = l.acct_type;
    m_exchDate = l.exch_date;
    m_lastExchDate = l.last_exch_date;
    m_sysStat = l.m_sys_stat;
    m_branchName = l.branch_name;
    m_branchId = l.branch_id;
    m_takeManList = l.alm_take_man_list;
    m_noAffirmRptNum = l.no_affirm_rpt_num;
    m_noReadBulletinList = l.alm_noread_bulletin_list;
    m_needChangePwd = l.need_change_pwd;
    // The seat the customer logged in through is the session's seat until
    // a seat switch chooses another.
    m_loginSeat = l.member_id;
    m_loginSeatName = l.member_name;
    m_seat = l.member_id;
  }
  void SetAuthInfo(const std::string& sessionId, const std::string& sessionKey);
  std::string GetSessionId() const;
  std::string GetSessionKey() const;
  void SetLoginPwd(const std::string& digest);
  std::string GetLoginPwd() const;
  void SetBankNo(const std::string& no);
  std::string GetBankNo() const;

  std::string GetUserId() const;
  std::string GetUserName() const;
  std::string GetAcctType() const;
  std::string GetBranchName() const;
  std::string GetBranchId() const;
  int GetNoAffirmRptNum() const;
  // The login answer's "need_change_pwd" is "1": the server asks the
  // customer to change the passwords.
  bool IsPasswordChangeDue() const;
  ArrayListMsg GetLoginAlmList() const;
  ArrayListMsg GetNoReadBulletinList() const;
  void SetDeliveryQuota(const ArrayListMsg& quota);
  ArrayListMsg GetDeliveryQuota() const;

  // Changed by the broadcast thread as well.
  void SetExchDate(const std::string& date);
  std::string GetExchDate() const;
  void SetLastExchDate(const std::string& date);
  std::string GetLastExchDate() const;
  void SetStoredText(const std::string& sysStat);  // the system state
  std::string GetStoredText() const;

  // The customer-information fields: an empty field is fetched with a
  // customer-information query first; a failed query leaves it empty and
  // the next read asks again.
  std::string GetAcctNo();
  std::string GetCustId();
  std::string GetCustAbbr();
  std::string GetMemberId();
  std::string GetMemberNo() const;
  // The customer abbreviation of another user, or empty on failure.
  std::string GetCustAbbrOf(const std::string& userId);

  void SetBankName(const std::string& v);
  std::string GetBankName() const;
  void SetBankAccountNo(const std::string& v);
  std::string GetBankAccountNo() const;
  void SetBankCode(const std::string& v);
  std::string GetBankCode() const;
  void SetOpenAcctType(const std::string& v);
  std::string GetOpenAcctType() const;
  // Each value is taken only while the kept one is still empty.
  void SetCertInfo(const std::string& certType, const std::string& certNum);
  std::string GetCertType() const;
  std::string GetCertNum() const;
  void SetCustBaseInfo(const CustBaseInfo& info);
  CustBaseInfo GetCustBaseInfo() const;

  std::string GetSessionText() const;  // the seat
  // The seat the login answer named and its member's name.
  std::string GetLoginSeat() const;
  std::string GetLoginSeatName() const;
  void SetStartMode(int mode) { m_startMode = mode; }
  int GetStartMode() const { return m_startMode; }
  bool IsLinkMode() const { return m_startMode == 4; }
  bool IsBusy() const { return m_busy.load(); }
  // The broadcast connection state.
  bool IsLongConnected() const;

  // Fixed switches.
  bool IsRiskDegree1() const { return true; }
  bool IsLoginMessageShown() const { return true; }
  bool IsSeatPreset() const { return false; }
  bool IsDealMemberCheck() const { return false; }

  // ---- windows ----
  CWnd* GetMainWnd() const { return m_mainWnd.load(); }
  void SetMainWnd(CWnd* wnd) { m_mainWnd.store(wnd); }
  // 0 when there is no main window.
  LRESULT SendMainWndMsg(UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL PostMainWndMsg(UINT msg, WPARAM wParam, LPARAM lParam);
  // True when the window belongs to the process of the main window (of this
  // process when there is none).
  bool IsOwnProcessWnd(HWND hwnd) const;

  // ---- message boxes ----
  // Caption the system title, exclamation icon, OK button.
  int ShowMessage(const std::string& text, CWnd* owner = nullptr);
  int ShowMessageBox(const std::string& text, const std::string& caption, CWnd* owner, UINT type);

  // ---- program control ----
  // The program file and arguments a restart starts.
  void GetRestartCommand(std::string& path, std::string& args) const;
  // Starts a new instance; the caller ends this one. False (after a message
  // box) when the program could not be started.
  bool Restart();
  // The seat and busy dialogs are the shell's (compiled there).
  int SwitchSeat(const std::string& param);
  void StopThreads();
  bool ShowBusyDialog(int timeMs);
  void CloseBusyDialog(bool ok);
  bool OnMainTimer(int) { return true; }

  // ---- password rules ----
  static bool IsAsciiLetter(char c);
  static bool IsAsciiDigit(char c);
  static bool IsLetterDigitMix(const std::string& text);
  static bool HasRepeatedChars(const std::string& text, int n);
  static bool HasSequentialChars(const std::string& text, bool ascending, int n);

  // ---- other services ----
  // Stores the tip, notifies its window group and asks the main window to
  // pop it up when the tip says so; returns true.
  bool AddPrompt(const PromptMsg& tip);
  bool PlayFeedbackSound(const std::string& file);
  // The four answers below come from the business data tables (compiled
  // there). The user's instrument list for the kind and filter, repeated ids
  // removed, then every id of the instrument table for market, kind and
  // filter that the list does not hold, in table order.
  void MergeInstLists(std::vector<std::string>& out, int market, int kind, const std::string& filter);
  // The same as keys, appended: the candidates of a typed instrument text.
  void FindInstCandidates(std::vector<InstKey>& out, int market, int kind, const std::string& typed);
  // (1 + rate) times the base price of the cached quote (system parameters
  // DeferDeliveryTestPriceBasePrice and DeferDeliveryTestPriceUpRate).
  double CalcDeferDeliveryTestPrice(const std::string& instId);
  // The cached average price, or the test price when it is zero.
  double GetDeferDeliveryPrice(const std::string& instId);

  // Clears every kept value (a new login in the same process).
  void Reset();

 private:
  bool FetchCustInfo();
  // Empties the values learned about the logged-in customer after its
  // login (under the lock).
  void ForgetCustomerLocked();

  mutable CVeltraMutex m_lock;
  std::atomic<CWnd*> m_mainWnd{nullptr};
  std::string m_userId, m_acctNo, m_custId, m_userName, m_acctType, m_memberNo, m_memberId, m_custAbbr, m_bankName,
      m_bankAccountNo, m_bankCode, m_openAcctType;
  int m_noAffirmRptNum = 0;
  std::string m_exchDate, m_lastExchDate, m_sysStat, m_branchName, m_branchId, m_needChangePwd;
  ArrayListMsg m_takeManList, m_noReadBulletinList, m_deliveryQuota;
  std::string m_loginPwd, m_sessionId, m_sessionKey, m_bankNo, m_certType, m_certNum;
  CustBaseInfo m_custBaseInfo;
  std::string m_seat, m_loginSeat, m_loginSeatName;
  std::atomic<int> m_startMode{1};
  std::atomic<bool> m_busy{false};
  std::shared_ptr<CBusyDlg> m_busyDlg;
};

// The log clean-up for the context's exchange date.
LogClearResult ClearLogs();
