/*
 * Transfers money in and out of the trading account and lists the day's transfers. Opening the
 * page reads the card information, whose payment ways decide which inputs are shown and whether
 * the two transfer buttons work. A transfer passes CheckInput, then a confirmation, then the
 * request; afterwards the flow list is read again and the code countdown and password are reset.
 * The fund figures come from the position cache and are redrawn on a notification or after a fund
 * query. Hiding the flow list shrinks the window to the part above it.
 */
#include "client/services/TransferFundDlg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/messages/MsgAccount.h"
#include "client/messages/MsgFund.h"
#include "client/messages/MsgUserInfo.h"
#include "client/services/MoneyResource.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr UINT kMsgAmountChanged = 768;
constexpr UINT kMsgFundsUpdated = 3123;
constexpr int kFundsGroup = 23;
constexpr int kShowTipOnFailure = 2;
constexpr int kTransferOperation = 3;
constexpr int kFlowOperation = 5;
constexpr int kTransferCardInfoOperation = 1;
constexpr int kPasswordMinLength = 6;
constexpr int kPasswordMaxLength = 16;
const char kSmsPayWay[] = "2";
const char kBlockedPayWay[] = "3";
const char kOwnAccountType[] = "2";
const char kMarkerTip[] = "包含出入金在途冻结资金";

// Both lists have static storage, and so do the arrays behind them, which lets the methods pass
// them around at any time. The code row is a subset of the input controls, so it has to be set
// after them.
const std::initializer_list<int> kInputControls = {IDC_TF_INPUT_GROUP, IDC_TF_L_AMOUNT, IDC_TF_AMOUNT, IDC_TF_L_CAPITAL,
                                                   IDC_TF_CAPITAL,     IDC_TF_L_CODE,   IDC_TF_CODE,   IDC_TF_GET_CODE,
                                                   IDC_TF_L_PASSWORD,  IDC_TF_PASSWORD};
const std::initializer_list<int> kCodeRow = {IDC_TF_L_CODE, IDC_TF_CODE, IDC_TF_GET_CODE};

std::string TransferSection(const char* section, const char* key, const char* text) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, text);
}
}  // namespace

BEGIN_MESSAGE_MAP(CTransferFundDlg, CHostedDialog)
ON_BN_CLICKED(IDC_TF_DEPOSIT, OnDeposit)
ON_BN_CLICKED(IDC_TF_WITHDRAW, OnWithdraw)
ON_BN_CLICKED(IDC_TF_REFRESH_FUND, OnRefreshFund)
ON_BN_CLICKED(IDC_TF_REFRESH_FLOW, OnRefreshFlowClicked)
ON_BN_CLICKED(IDC_TF_SHOW_FLOW, OnShowHideFlow)
ON_BN_CLICKED(IDC_TF_GET_CODE, OnGetCode)
ON_CBN_SELCHANGE(IDC_TF_PAY_WAY, OnPayWayChanged)
ON_MESSAGE(kMsgAmountChanged, OnAmountChanged)
ON_MESSAGE(kMsgFundsUpdated, OnFundsUpdated)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTransferFundDlg::CTransferFundDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_TRANSFER_FUND, parent, hosted) {
  StyleLists({&m_flow});
}

// Overwrites the characters before the string gives up its memory.
CTransferFundDlg::~CTransferFundDlg() { m_password.assign(m_password.size(), '\0'); }

void CTransferFundDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_TF_FLOW, m_flow);
  DDX_Control(exchange, IDC_TF_PAY_WAY, m_payWay);
  DDX_Control(exchange, IDC_TF_TIP, m_tip);
  DDX_Control(exchange, IDC_TF_AMOUNT, m_amount);
  DDX_Control(exchange, IDC_TF_CODE, m_codeEdit);
  DDX_Control(exchange, IDC_TF_GET_CODE, m_getCode);
  DDX_Control(exchange, IDC_TF_PASSWORD, m_passwordEdit);
}

void CTransferFundDlg::LoadTexts() {
  SetWindowText(TransferSection("Menu", "FundTransfer", "出入金操作").c_str());
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_TF_INPUT_GROUP, "InputBoxTitle", "保证金转账输入"},
      {IDC_TF_REFRESH_FLOW, "Refresh", "刷新流水"},
      {IDC_TF_L_AMOUNT, "Amount", "金额"},
      {IDC_TF_L_CAPITAL, "CapitalForm", "金额大写"},
      {IDC_TF_L_PASSWORD, "FundPsw", "资金密码"},
      {IDC_TF_DEPOSIT, "Deposit", "入金"},
      {IDC_TF_WITHDRAW, "Withdraw", "出金"},
      {IDC_TF_REFRESH_FUND, "RefreshFund", "刷新资金"},
      {IDC_TF_FUND_GROUP, "FundInfo", "资金信息"},
      {IDC_TF_L_BALANCE, "Balance", "当前余额："},
      {IDC_TF_L_CAN_GET, "CanGetBal", "可提现金："},
      {IDC_TF_L_AVAIL, "AvailBal", "可用余额："},
  };
  CIniSection texts;
  texts.LoadLanguageSection("FundTransfer");
  for (const Label& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
  // The caption names what the next click does, so it depends on whether the list is shown now.
  SetDlgItemText(IDC_TF_SHOW_FLOW, m_flowShown ? texts.GetString("HideTodFlow", "隐藏流水").c_str()
                                               : texts.GetString("ShowTodFlow", "显示流水").c_str());
}

BOOL CTransferFundDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_flow.SetSortable(false);
  m_flow.SetOwnItemData(false);
  ApplyListStyle(&m_flow, 24);
  m_flow.ResetList();
  // The built-in columns step in when the configuration cannot be loaded or yields no column.
  // Their keys must match those RefreshFlow writes with, because cells are addressed by key and
  // not by position.
  if (!m_flow.LoadColumns(CConfigMgr::Instance().GetListIniPath(kTransferFundList).c_str()) ||
      m_flow.GetColumnCount() == 0) {
    static const char* const columns[][2] = {
        {"exch_date", "时间"},           {"serial_no", "流水号"},     {"access_way", "存取方向"}, {"exch_bal", "金额"},
        {"in_account_flag", "是否到账"}, {"bk_seq_no", "银行流水号"}, {"o_term_type", "操作来源"}};
    std::vector<CString> keys;
    for (const auto& column : columns) {
      m_flow.InsertColumn(int(keys.size()), column[1], LVCFMT_LEFT, 90);
      keys.push_back(column[0]);
    }
    m_flow.SetColumnKeys(keys);
  }
  // The dialog is subclassed before the password edit is given this object; OnDestroy takes the
  // subclassing off again while the window still exists.
  m_messagePass.SubclassWindow(m_hWnd);
  InitPasswordEdit(&m_passwordEdit, &m_messagePass);
  m_amount.SetDecimalMode(13, 2, 0);
  m_codeEdit.SetMode(FilterRules::kDigits);
  m_code.Attach(this, IDC_TF_GET_CODE, IDC_TF_CODE, CPhoneCodeRequester::kWaitCaption);
  Show({IDC_TF_FLOW, IDC_TF_REFRESH_FLOW}, m_flowShown);
  UpdateFundPanel();
  CRect window;
  GetWindowRect(&window);
  // The full height includes one shift from the start, as LoadCardInfo may move the inputs and the
  // list down by that much. It is measured before FitHeight shrinks the window and stays fixed
  // from then on.
  m_fullHeight = window.Height() + kControlShift;
  LoadCardInfo();
  // Must follow LoadCardInfo, since the height without the list is taken from the refresh button,
  // which that call may have moved.
  FitHeight();
  // OnDestroy unregisters the same group and window, so that no notification is sent to a window
  // that is gone.
  CMsgNotifyMgr::Instance().Register(kFundsGroup, m_hWnd);
  if (m_tooltip.Create(this)) {
    m_tooltip.Activate(TRUE);
    if (CWnd* marker = GetDlgItem(IDC_TF_MARKER)) m_tooltip.AddTool(marker, kMarkerTip);
  }
  return TRUE;
}

void CTransferFundDlg::OnDestroy() {
  m_messagePass.UnsubclassWindow();
  m_code.Stop();
  CMsgNotifyMgr::Instance().Unregister(kFundsGroup, m_hWnd);
  ClearPassword();
  CBaseDialog::OnDestroy();
}

void CTransferFundDlg::OnTimer(UINT_PTR id) {
  if (!m_code.OnTimer(id)) CBaseDialog::OnTimer(id);
}

std::string CTransferFundDlg::SelectedPayWay() const { return m_payWay.GetCurData(); }

void CTransferFundDlg::UpdateFundPanel() {
  // Reads the cached summary and sends no query, so it is cheap enough for each notification.
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  SetDlgItemText(IDC_TF_BALANCE, FormatAmount(funds.values[kFundCurrBal], 2).c_str());
  SetDlgItemText(IDC_TF_CAN_GET, FormatAmount(funds.values[kFundCanGetBal], 2).c_str());
  SetDlgItemText(IDC_TF_AVAIL, FormatAmount(funds.values[kFundCanUseBal], 2).c_str());
}

LRESULT CTransferFundDlg::OnFundsUpdated(WPARAM, LPARAM) {
  UpdateFundPanel();
  return 0;
}

void CTransferFundDlg::LoadCardInfo() {
  ReqAcctNo req;
  req.oper_flag = kTransferCardInfoOperation;
  req.acct_no = CAppContext::Instance().GetAcctNo();
  RspQueryOpenCardInfo rsp;
  if (CTradeHandler::Instance().QueryOpenCardInfo(rsp, req, "查询开户卡信息", kNoTipOfItsOwn) != 0) {
    CAppContext::Instance().ShowMessage("查询客户开户信息失败，失败信息：" + rsp.rsp_msg, this);
    // After a failed query the controls keep the layout they had.
    return;
  }
  m_tip.SetWindowText(rsp.tip_msg.c_str());
  // The combo has not been filled yet at this point; with two payment ways, FillPayWayCombo sets
  // the code row again to fit the selection.
  if (SelectedPayWay() != kSmsPayWay) Show(kCodeRow, false);
  const unsigned ways = rsp.pay_way.size();
  const bool ownAccount = rsp.acct_type == kOwnAccountType;
  // With one way, or for this account type, there is nothing to choose. The account type is tested
  // before the count, so such an account without any payment way still keeps its inputs and
  // buttons.
  if (ways == 1 || ownAccount) {
    Show({IDC_TF_L_PAY_WAY, IDC_TF_PAY_WAY, IDC_TF_TIP}, false);
  } else if (ways == 2) {
    FillPayWayCombo(rsp.pay_way);
    Show({IDC_TF_L_PAY_WAY, IDC_TF_PAY_WAY}, true);
    Show({IDC_TF_TIP}, false);
    // Makes room for the payment way row that has just become visible. The flow list and its
    // button move too, or the inputs would run into them.
    MoveDown({IDC_TF_INPUT_GROUP, IDC_TF_L_AMOUNT, IDC_TF_AMOUNT, IDC_TF_L_CAPITAL, IDC_TF_CAPITAL, IDC_TF_L_CODE,
              IDC_TF_CODE, IDC_TF_GET_CODE, IDC_TF_L_PASSWORD, IDC_TF_PASSWORD, IDC_TF_REFRESH_FLOW, IDC_TF_FLOW},
             kControlShift);
  } else if (ways == 0) {
    // Without a payment way no transfer can be started: the buttons are disabled, the inputs
    // disappear, and the tip moves up towards their place.
    Enable({IDC_TF_DEPOSIT, IDC_TF_WITHDRAW}, false);
    Show({IDC_TF_L_PAY_WAY, IDC_TF_PAY_WAY, IDC_TF_TIP}, true);
    Show(kInputControls, false);
    MoveDown({IDC_TF_TIP}, -kControlShift);
  }
}

void CTransferFundDlg::FillPayWayCombo(const HashtableMsg& payWays) {
  m_payWay.ClearItems();
  for (unsigned row = 0; row < payWays.size(); ++row)
    m_payWay.InsertItem(int(row), payWays.GetString(row, "value").c_str(), payWays.GetString(row, "key").c_str());
  // Windows sends no CBN_SELCHANGE for a selection made in code, so the handler is called by hand
  // to bring the controls in line.
  m_payWay.SelectByData(kSmsPayWay);
  OnPayWayChanged();
}

void CTransferFundDlg::OnPayWayChanged() {
  const std::string way = SelectedPayWay();
  const bool blocked = way == kBlockedPayWay;
  Show({IDC_TF_TIP}, blocked);
  // This also switches the code row, so the last line has to come after it. For way "2" everything
  // stays visible; for any other way that is not blocked, the code row is hidden again.
  Show(kInputControls, !blocked);
  Enable({IDC_TF_DEPOSIT, IDC_TF_WITHDRAW}, !blocked);
  Show(kCodeRow, way == kSmsPayWay);
}

LRESULT CTransferFundDlg::OnAmountChanged(WPARAM, LPARAM) {
  const std::string amount = Text(IDC_TF_AMOUNT);
  // An empty amount clears the wording instead of spelling out zero.
  SetDlgItemText(IDC_TF_CAPITAL, amount.empty() ? "" : MoneyToChineseUpper(std::atof(amount.c_str())).c_str());
  return 0;
}

void CTransferFundDlg::OnRefreshFund() {
  ReqUserInfo req;
  req.qry_fund = "1";
  RspUserInfo rsp;
  // The answer itself is not read here; the panel is drawn again from the cache, and only if the
  // query succeeded.
  if (CTradeHandler::Instance().QueryUserInfo(rsp, req, kShowTipOnFailure) == 0) UpdateFundPanel();
}

void CTransferFundDlg::ReadPassword() {
  CString password;
  m_passwordEdit.GetPassword(password);
  // Overwrites the previous password before the new one is assigned, because a plain assignment
  // could leave the end of a longer one in the buffer.
  m_password.assign(m_password.size(), '\0');
  m_password = password.GetString();
  password.Empty();
}

void CTransferFundDlg::ClearPassword() {
  m_password.assign(m_password.size(), '\0');
  m_password.clear();
}

bool CTransferFundDlg::CheckInput() {
  // Brings the amount in words up to date first, because the confirmation question quotes that
  // field next to the figures.
  OnAmountChanged(0, 0);
  const std::string amount = Text(IDC_TF_AMOUNT);
  ReadPassword();
  CAppContext& context = CAppContext::Instance();
  if (amount.empty()) {
    context.ShowMessage(TransferSection("System", "Balance can't be Null", "金额不能为空"), this);
    m_amount.SetFocus();
    return false;
  }
  // The negated comparison also catches text without a number, which atof turns into 0, as well as
  // "0.00" and negative amounts.
  if (amount == "0" || !(std::atof(amount.c_str()) > 0)) {
    context.ShowMessage(TransferSection("Tips", "negetive", "发生金额必须大于0!"), this);
    m_amount.SetFocus();
    return false;
  }
  if (m_password.empty()) {
    context.ShowMessageBox("资金密码不能为空", "出入金", this, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Both limits are allowed: 6 and 16 characters pass, 5 and 17 are refused.
  if (m_password.size() < size_t(kPasswordMinLength) || m_password.size() > size_t(kPasswordMaxLength)) {
    context.ShowMessageBox(TransferSection("Tips", "PwdIsSixAndTen", "密码长度必须在6-16位之间！"), "出入金", this,
                           MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The code is required only for the SMS way, the one for which its row is shown after a choice.
  if (SelectedPayWay() == kSmsPayWay && Text(IDC_TF_CODE).empty()) {
    context.ShowMessageBox("请输入验证码", "出入金", this, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CTransferFundDlg::OnDeposit() {
  if (CheckInput()) DoTransfer("1");
}

void CTransferFundDlg::OnWithdraw() {
  if (CheckInput()) DoTransfer("2");
}

// The access way is "1" for a deposit and "2" for a withdrawal; everything else is the same for
// both. Expects CheckInput to have passed, as it checks no entry itself.
void CTransferFundDlg::DoTransfer(const char* accessWay) {
  ReadPassword();
  const std::string amount = Text(IDC_TF_AMOUNT);
  const std::string capital = Text(IDC_TF_CAPITAL);
  CIniSection texts;
  texts.LoadLanguageSection("FundTransfer");
  const std::string question = texts.GetString("TransferTip1", "    转账金额为：") + amount +
                               texts.GetString("Yuan", " 元") + ", " + capital +
                               texts.GetString("TransferTip2", ", 确认要转账吗?");
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox(question, TransferSection("Tips", "tip", "提示"), this, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return;
  ReqTransferFunds req;
  req.oper_flag = kTransferOperation;
  req.access_way = accessWay;
  req.exch_bal = std::atof(amount.c_str());
  req.fund_pwd = m_password;
  CWnd* codeEdit = GetDlgItem(IDC_TF_CODE);
  // Visibility decides whether a code goes along, so text left in a hidden field is not sent.
  if (codeEdit && codeEdit->IsWindowVisible()) req.dy_password = Text(IDC_TF_CODE);
  RspHtmTable rsp;
  const int result = CTradeHandler::Instance().TransferFunds(rsp, req, kShowTipOnFailure);
  // The request holds its own copy of the password, which is overwritten as soon as the call
  // returns, whatever the result.
  req.fund_pwd.assign(req.fund_pwd.size(), '\0');
  if (result == 0) {
    context.ShowMessage(texts.GetString("TransferTip3", "资金划转申请已发送，请稍后点击刷新查看资金是否到账..."), this);
    // Only a successful request empties the amount; after a failure it stays for another try.
    SetDlgItemText(IDC_TF_AMOUNT, "");
    SetDlgItemText(IDC_TF_CAPITAL, "");
    OnRefreshFund();
  }
  // From here on the steps run for success and failure alike, so each further attempt needs the
  // password to be entered again. The list is read without asking for all queries to be repeated.
  RefreshFlow(false);
  m_code.Reset();
  ClearPassword();
  m_passwordEdit.ClearText();
}

void CTransferFundDlg::OnRefreshFlowClicked() { RefreshFlow(true); }

void CTransferFundDlg::RefreshFlow(bool requery) {
  if (requery) CDelayReqHandler::Instance().RequestAllQueries();
  // The list is emptied before the query, so a failed one leaves it blank and not showing old
  // rows.
  m_flow.DeleteAllItems();
  ReqTransferFunds req;
  req.oper_flag = kFlowOperation;
  RspHtmTable rsp;
  if (CTradeHandler::Instance().QueryTodayTransfers(rsp, req, kShowTipOnFailure) != 0) return;
  const HashtableMsg& table = rsp.table;
  struct Row {
    std::string time;
    unsigned record;
  };
  std::vector<Row> rows;
  for (unsigned record = 0; record < table.size(); ++record) {
    const std::string date = table.GetString(record, "o_date");
    // Cuts off the fraction of a second: "10:15:30.25" becomes "10:15:30". Without a dot, find
    // gives npos and the whole text is kept.
    rows.push_back({date.substr(0, date.find('.')), record});
  }
  // Sorted oldest first, because each row is then inserted at position 0 and pushes the earlier
  // ones down, which puts the newest on top. The comparison is by text, and of two equal times the
  // later record ends up higher.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
  for (const Row& row : rows) {
    const unsigned r = row.record;
    const int item = m_flow.InsertItem(0, "");
    if (item < 0) continue;
    m_flow.SetItemTextByKey(item, "exch_date", row.time.c_str());
    m_flow.SetItemTextByKey(item, "serial_no", table.GetString(r, "serial_no").c_str());
    m_flow.SetItemTextByKey(item, "access_way",
                            CCodeTableMgr::GetCodeName("access_way", table.GetString(r, "access_way")).c_str());
    m_flow.SetItemTextByKey(item, "exch_bal", FormatAmountText(table.GetString(r, "exch_bal"), 2).c_str());
    m_flow.SetItemTextByKey(item, "in_account_flag",
                            CCodeTableMgr::GetCodeName("yes_no", table.GetString(r, "in_account_flag")).c_str());
    m_flow.SetItemTextByKey(item, "bk_seq_no", table.GetString(r, "bk_seq_no").c_str());
    m_flow.SetItemTextByKey(item, "o_term_type",
                            CCodeTableMgr::GetCodeName("term_type", table.GetString(r, "o_term_type")).c_str());
  }
}

void CTransferFundDlg::OnShowHideFlow() {
  m_flowShown = !m_flowShown;
  Show({IDC_TF_FLOW, IDC_TF_REFRESH_FLOW}, m_flowShown);
  CIniSection texts;
  texts.LoadLanguageSection("FundTransfer");
  if (m_flowShown) {
    SetDlgItemText(IDC_TF_SHOW_FLOW, texts.GetString("HideTodFlow", "隐藏流水").c_str());
    // The full refresh runs only the first time the list is shown; later toggles show the rows it
    // already holds.
    if (m_flowNotLoaded) {
      m_flowNotLoaded = false;
      RefreshFlow(true);
    }
  } else {
    SetDlgItemText(IDC_TF_SHOW_FLOW, texts.GetString("ShowTodFlow", "显示流水").c_str());
  }
  FitHeight();
}

void CTransferFundDlg::FitHeight() {
  CRect window;
  GetWindowRect(&window);
  int height = m_fullHeight;
  if (!m_flowShown) {
    CRect button;
    if (CWnd* refresh = GetDlgItem(IDC_TF_REFRESH_FLOW)) refresh->GetWindowRect(&button);
    // Without the list the window ends where the refresh button begins. Both values are screen
    // coordinates, so their difference is a height: a button top of 500 and a window top of 100
    // give 400. A hidden button still has its rectangle.
    height = button.top - window.top;
  }
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTransferFundDlg::OnGetCode() { m_code.RequestCode(); }
