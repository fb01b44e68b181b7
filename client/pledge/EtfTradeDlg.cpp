#include "client/pledge/EtfTradeDlg.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgUserInfo.h"
#include "client/pledge/DialogTexts.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/PledgeRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kUnitLabels[5] = {IDC_ETF_UNIT_LABEL1, IDC_ETF_UNIT_LABEL2, IDC_ETF_UNIT_LABEL3, IDC_ETF_UNIT_LABEL4,
                                IDC_ETF_UNIT_LABEL5};

const std::vector<ListColumn>& EtfTradeColumns() {
  static const std::vector<ListColumn> columns = {{"exch_date", "交易日期", kCellDate},
                                                  {"local_serial_no", "本地流水号", kCellPlain},
                                                  {"b_etf_trade_type", "交易类型", kCellCode, "b_etf_trade_type"},
                                                  {"etf_id", "etf代码", kCellEtf},
                                                  {"acct_stock_no", "证券号码", kCellPlain},
                                                  {"total_weight", "总重量", kCellAmount},
                                                  {"total_volume", "总份额", kCellAmount},
                                                  {"trade_state", "交易状态", kCellCode, "b_etf_trade_state"}};
  return columns;
}

const std::string* ProdCodes(const EtfFundInfo& fund, int i) {
  const std::string* codes[5] = {&fund.prod_code1, &fund.prod_code2, &fund.prod_code3, &fund.prod_code4,
                                 &fund.prod_code5};
  return codes[i];
}

const std::string* CashBalances(const EtfFundInfo& fund, int i) {
  const std::string* cash[5] = {&fund.day_cash_balance1, &fund.day_cash_balance2, &fund.day_cash_balance3,
                                &fund.day_cash_balance4, &fund.day_cash_balance5};
  return cash[i];
}
}  // namespace

BEGIN_MESSAGE_MAP(CEtfTradeDlg, CHostedDialog)
ON_BN_CLICKED(IDC_ETF_QUERY, OnBnClickedQuery)
ON_BN_CLICKED(IDC_ETF_SUBSCRIBE, OnBnClickedSubscribe)
ON_BN_CLICKED(IDC_ETF_PURCHASE, OnBnClickedPurchase)
ON_BN_CLICKED(IDC_ETF_REDEEM, OnBnClickedRedeem)
ON_CBN_SELCHANGE(IDC_ETF_FUND, OnFundChanged)
ON_CONTROL_RANGE(EN_CHANGE, IDC_ETF_WEIGHT1, IDC_ETF_WEIGHT5, OnInputChanged)
ON_CONTROL_RANGE(EN_CHANGE, IDC_ETF_SHARES, IDC_ETF_SHARES, OnInputChanged)
ON_CONTROL_RANGE(EN_SETFOCUS, IDC_ETF_WEIGHT1, IDC_ETF_WEIGHT5, OnWeightFocused)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CEtfTradeDlg::CEtfTradeDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_ETF_TRADE, parent, hosted) {
  StyleLists({&m_flowList});
  m_queryType.SetCodeType("b_etf_trade_type", true);
}

void CEtfTradeDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_ETF_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_ETF_Q_FUND, m_queryFund);
  DDX_Control(exchange, IDC_ETF_Q_TYPE, m_queryType);
  DDX_Control(exchange, IDC_ETF_FUND, m_fundBox);
  DDX_Control(exchange, IDC_ETF_UNIT, m_unit);
  for (int i = 0; i < 5; ++i) DDX_Control(exchange, IDC_ETF_WEIGHT1 + i, m_weights[i]);
  DDX_Control(exchange, IDC_ETF_SHARES, m_shares);
}

void CEtfTradeDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.ETFTrade;
  SetWindowText(caption.empty() ? "ETF交易" : caption.c_str());
  static const DialogLabel labels[] = {
      {IDC_ETF_L_TRADE_LIST, "trade_list", "etf交易流水", false},
      {IDC_ETF_L_Q_FUND, "etf_id", "etf代码", false},
      {IDC_ETF_L_Q_TYPE, "trade_type", "交易类型", false},
      {IDC_ETF_L_FUND, "etf_id_buy", "etf基金", false},
      {IDC_ETF_L_UNIT, "deposit_unit", "交易单元", false},
      {IDC_ETF_L_STOCK_NO, "stock_no", "证券号码", true},
      {IDC_ETF_L_BIND_STATE, "bind_flag", "绑定关系", true},
      {IDC_ETF_L_DEPOSIT_UNIT, "deposite_unit", "交易单元", true},
      {IDC_ETF_L_STORAGE, "can_use_stor", "可用库存", true},
      {IDC_ETF_L_FUNDS, "can_use_fund", "可用金额", true},
      {IDC_ETF_L_FUNDS_AFTER, "surplus_fund", "盈亏后可用", true},
      {IDC_ETF_G_INFO, "trade_info", "交易信息", false},
      {IDC_ETF_G_OPTIONS, "trade_options", "交易选项", false},
      {IDC_ETF_L_TYPE, "trade_type", "交易方式", false},
  };
  SetDialogLabels(*this, "ETF", labels, std::size(labels));
  const CustomTexts& custom = language.Custom;
  SetDlgItemText(IDC_ETF_QUERY, custom.query.c_str());
  SetDlgItemText(IDOK, custom.ok.c_str());
  SetDlgItemText(IDCANCEL, custom.close.c_str());
}

BOOL CEtfTradeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_flowList, kEtfTradeList, EtfTradeColumns());
  FillEtfVarietyCombo(&m_queryFund, true, "");
  SetIntEditLimit16(&m_unit);
  for (CLimitInputEdit& edit : m_weights) SetEditLimit10(&edit);
  SetEditLimit10(&m_shares);
  CheckRadioButton(IDC_ETF_PURCHASE, IDC_ETF_SUBSCRIBE, IDC_ETF_SUBSCRIBE);
  RefreshFunds();
  SelectTradeType("020");
  return TRUE;
}

std::string CEtfTradeDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CEtfTradeDlg::EnableContractRow(int row, bool on) {
  for (int id : {IDC_ETF_WEIGHT1 + row, IDC_ETF_CODE1 + row, kUnitLabels[row]})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CEtfTradeDlg::ResetTradeInputs() {
  for (int i = 0; i < 5; ++i) {
    SetDlgItemText(IDC_ETF_WEIGHT1 + i, "");
    SetDlgItemText(IDC_ETF_CODE1 + i, "");
    EnableContractRow(i, false);
  }
  for (int id : {IDC_ETF_SHARES, IDC_ETF_STORAGE, IDC_ETF_SUMMARY}) SetDlgItemText(id, "");
  if (CWnd* submit = GetDlgItem(IDOK)) submit->EnableWindow(FALSE);
}

void CEtfTradeDlg::ShowRedeemInput() {
  const bool redeem = m_tradeType == kEtfRedemption;
  for (int id : {IDC_ETF_SHARES, IDC_ETF_L_SHARES})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(redeem ? SW_SHOW : SW_HIDE);
  // A weight's unit goes with its edit: beside the shares to redeem it
  // would read as grams.
  for (int i = 0; i < 5; ++i)
    for (int id : {IDC_ETF_WEIGHT1 + i, IDC_ETF_CODE1 + i, kUnitLabels[i]})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(redeem ? SW_HIDE : SW_SHOW);
}

void CEtfTradeDlg::SelectTradeType(const std::string& code) {
  if (code == m_tradeType) return;
  m_tradeType = code;
  m_fund = EtfFundInfo();
  ResetTradeInputs();
  FillEtfVarietyCombo(&m_fundBox, false, code);
  for (int id : {IDC_ETF_STOCK_NO, IDC_ETF_BIND_STATE, IDC_ETF_DEPOSIT_UNIT}) SetDlgItemText(id, "");
  ShowRedeemInput();
  SetDlgItemText(IDC_ETF_UNIT, "");
}

bool CEtfTradeDlg::CheckEtfBinding(const std::string& etfId) {
  ReqBindEtfFund req;
  req.oper_flag = 1;
  // The own customer number is the same in every request of the folder.
  req.acct_no = OwnCustomerNumber();
  RspBindEtfFund rsp;
  bool bound = false;
  bool found = false;
  if (CTradeHandler::Instance().BindEtfFund(rsp, req, kShowFailures) == 0) {
    const HashtableMsg& list = rsp.htm_bind_list;
    for (unsigned int row = 0; row < list.size() && !found; ++row) {
      if (list.GetString(row, "etf_id") != etfId) continue;
      found = true;
      const std::string flag = list.GetString(row, "etf_bind_flag");
      SetDlgItemText(IDC_ETF_STOCK_NO, list.GetString(row, "acct_stock_no").c_str());
      SetDlgItemText(IDC_ETF_BIND_STATE, CCodeTableMgr::GetCodeName("b_etf_bind_flag", flag).c_str());
      SetDlgItemText(IDC_ETF_DEPOSIT_UNIT, list.GetString(row, "deposit_unit").c_str());
      SetDlgItemText(IDC_ETF_UNIT, list.GetString(row, "deposit_unit").c_str());
      bound = flag == "1";
    }
  }
  if (!bound)
    for (int id : {IDC_ETF_STOCK_NO, IDC_ETF_BIND_STATE, IDC_ETF_DEPOSIT_UNIT, IDC_ETF_UNIT}) SetDlgItemText(id, "");
  if (CWnd* submit = GetDlgItem(IDOK)) submit->EnableWindow(bound ? TRUE : FALSE);
  return bound;
}

void CEtfTradeDlg::OnFundChanged() {
  ResetTradeInputs();
  const std::string etfId = m_fundBox.GetCurData();
  if (!CheckEtfBinding(etfId)) {
    m_fund = EtfFundInfo();
    CAppContext::Instance().ShowMessage("未绑定ETF不能参加交易！", this);
    return;
  }
  const auto& funds = GetEtfVarietyMgr().Etfs();
  const auto found = funds.find(etfId);
  m_fund = found != funds.end() && found->second ? *found->second : EtfFundInfo();
  if (m_tradeType == kEtfRedemption || m_fund.etf_id.empty()) return;
  for (int i = 0; i < 5; ++i) {
    const std::string& code = *ProdCodes(m_fund, i);
    if (code.empty()) continue;
    EnableContractRow(i, true);
    SetDlgItemText(IDC_ETF_CODE1 + i, code.c_str());
  }
}

void CEtfTradeDlg::OnWeightFocused(UINT id) {
  const std::string code = Text(IDC_ETF_CODE1 + (id - IDC_ETF_WEIGHT1));
  if (code.empty()) return;
  int value = 0;
  if (!CCustPosiCache::Instance().GetInstPosiValue(InstKey(code), value)) value = 0;
  SetDlgItemText(IDC_ETF_STORAGE, (FormatAmount(value / 1000.0, 2) + " 千克").c_str());
}

EtfSummary CEtfTradeDlg::Summary() const {
  EtfTradeInput input;
  input.tradeType = m_tradeType;
  for (int i = 0; i < 5; ++i) {
    input.weights[i] = Text(IDC_ETF_WEIGHT1 + i);
    input.cashBalances[i] = *CashBalances(m_fund, i);
  }
  input.shares = Text(IDC_ETF_SHARES);
  input.weightOfShare = m_fund.weight_of_share;
  return ComputeEtfSummary(input);
}

bool CEtfTradeDlg::InputsPassRules() {
  for (CLimitInputEdit& edit : m_weights)
    if (!edit.ShowRuleTip()) return false;
  return m_shares.ShowRuleTip() != FALSE;
}

void CEtfTradeDlg::OnInputChanged(UINT) {
  if (m_fund.etf_id.empty()) return;
  if (!InputsPassRules()) return;
  const EtfSummary summary = Summary();
  m_totalWeight = summary.totalWeight;
  m_totalShares = summary.totalShares;
  SetDlgItemText(IDC_ETF_SUMMARY, summary.text.c_str());
}

void CEtfTradeDlg::OnBnClickedOk() {
  CAppContext& context = CAppContext::Instance();
  const bool redeem = m_tradeType == kEtfRedemption;
  // The totals are taken from the inputs as they are now, never from an
  // earlier summary.
  if (!InputsPassRules()) return;
  const EtfSummary summary = Summary();
  m_totalWeight = summary.totalWeight;
  m_totalShares = summary.totalShares;
  SetDlgItemText(IDC_ETF_SUMMARY, summary.text.c_str());
  if (m_fund.etf_id.empty()) {
    context.ShowMessage(redeem ? "请输入有效赎回份额" : "请输入有效重量", this);
    return;
  }
  if (!summary.fault.empty()) {
    context.ShowMessage(summary.fault, this);
    return;
  }
  const std::string caption = CLanguageMgr::Instance().Tips.tip;
  const std::string etfId = m_fundBox.GetCurData();
  if (!redeem) {
    if (context.ShowMessageBox("确认提交以下ETF购买:\n\t购买基金: " + m_fund.etf_name +
                                   " \n\t购买总重量: " + FormatAmount(m_totalWeight, 2) + "克\n",
                               caption, this, MB_YESNO) != IDYES)
      return;
    ReqEtfPurchase req;
    req.b_etf_trade_type = m_tradeType;
    req.deposit_unit = Text(IDC_ETF_UNIT);
    req.acct_no = OwnCustomerNumber();
    req.acct_stock_no = Text(IDC_ETF_STOCK_NO);
    req.total_weight = RemoveCommas(FormatAmount(m_totalWeight, 2));
    req.total_volume = RemoveCommas(FormatAmount(m_totalShares, 2));
    req.etf_id = etfId;
    std::string* codes[5] = {&req.prod_code1, &req.prod_code2, &req.prod_code3, &req.prod_code4, &req.prod_code5};
    std::string* weights[5] = {&req.weight1, &req.weight2, &req.weight3, &req.weight4, &req.weight5};
    for (int i = 0; i < 5; ++i) {
      *codes[i] = *ProdCodes(m_fund, i);
      *weights[i] = Text(IDC_ETF_WEIGHT1 + i);
    }
    RspEtfPurchase rsp;
    CTradeHandler& handler = CTradeHandler::Instance();
    const bool subscribing = m_tradeType == "020";
    const int result =
        subscribing ? handler.EtfSubscribe(rsp, req, kShowFailures) : handler.EtfPurchase(rsp, req, kShowFailures);
    if (result != 0) return;
    context.ShowMessage(std::string(subscribing ? "已认购, 认购流水号为: " : "已申购, 申购流水号为: ") +
                            rsp.local_serial_no + ", 请等待交易所的确认,请稍后查询",
                        this);
    RefreshFunds();
    return;
  }
  ReqEtfRedeem req;
  req.oper_flag = 0;
  req.acct_no = OwnCustomerNumber();
  req.etf_id = etfId;
  req.exch_date = context.GetExchDate();
  char shares[64];
  std::snprintf(shares, sizeof shares, "%.0f", m_totalShares);
  req.total_volume = shares;
  req.acct_stock_no = Text(IDC_ETF_STOCK_NO);
  req.deposit_unit = Text(IDC_ETF_UNIT);
  if (context.ShowMessageBox("确认赎回ETF基金: " + etfId + " , 总份额为: " + shares + " ?\n", caption, this,
                             MB_YESNO) != IDYES)
    return;
  RspEtfPurchase rsp;
  if (CTradeHandler::Instance().EtfRedeem(rsp, req, kShowFailures) != 0) return;
  context.ShowMessage("已赎回,请等待交易所的确认,请稍后查询", this);
  RefreshFunds();
}

void CEtfTradeDlg::RefreshFunds() {
  ReqUserInfo req;
  PrepareUserInfo(req);
  for (std::string* flag :
       {&req.qry_cust_info, &req.qry_fund, &req.qry_storage, &req.qry_forward, &req.qry_defer, &req.qry_surplus})
    *flag = "1";
  RspUserInfo rsp;
  if (CTradeHandler::Instance().QueryUserInfo(rsp, req, kShowFailures) == 0) {
    const double available = std::atof(rsp.f_can_use_bal.c_str());
    const double surplus = std::atof(rsp.r_surplus.c_str());
    SetDlgItemText(IDC_ETF_FUNDS, FormatAmount(available, 2).c_str());
    SetDlgItemText(IDC_ETF_FUNDS_AFTER, FormatAmount(surplus < 0 ? available + surplus : available, 2).c_str());
  } else {
    SetDlgItemText(IDC_ETF_FUNDS, "");
    SetDlgItemText(IDC_ETF_FUNDS_AFTER, "");
  }
  SetDlgItemText(IDC_ETF_STORAGE, "");
}

void CEtfTradeDlg::OnBnClickedQuery() {
  ReqQueryEtfFlow req;
  req.b_etf_trade_type = m_queryType.GetCurCode();
  req.acct_no = OwnCustomerNumber();
  req.etf_id = m_queryFund.GetCurData();
  req.branch_id = CAppContext::Instance().GetBranchId();
  m_flowList.DeleteAllItems();
  RspQueryEtfFlow rsp;
  if (CTradeHandler::Instance().QueryEtfFlow(rsp, req, kShowFailures) == 0)
    FillListFromTable(m_flowList, rsp.htm_result, EtfTradeColumns());
}
