#include "client/pledge/EtfBindDlg.h"

#include "client/controls/InputLimits.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgEtf.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/PledgeRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
const std::vector<ListColumn>& BindColumns() {
  static const std::vector<ListColumn> columns = {{"etf_id", "黄金etf基金", kCellEtf},
                                                  {"acct_stock_no", "投资人证券账号", kCellPlain},
                                                  {"deposit_unit", "托管单元", kCellPlain},
                                                  {"etf_bind_flag", "绑定关系", kCellCode, "b_etf_bind_flag"}};
  return columns;
}

std::string FundName(const std::string& etfId) {
  const auto& funds = GetEtfVarietyMgr().Etfs();
  const auto found = funds.find(etfId);
  return found != funds.end() && found->second ? found->second->etf_name : std::string();
}
}  // namespace

BEGIN_MESSAGE_MAP(CEtfBindDlg, CHostedDialog)
ON_BN_CLICKED(IDC_BIND_QUERY, OnBnClickedQuery)
ON_CBN_SELCHANGE(IDC_BIND_FUND, OnFundChanged)
ON_BN_CLICKED(IDC_BIND_BIND, OnBnClickedBind)
ON_BN_CLICKED(IDC_BIND_UNBIND, OnBnClickedUnbind)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_BIND_LIST, OnListChanged)
END_MESSAGE_MAP()

CEtfBindDlg::CEtfBindDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_ETF_BIND, parent, hosted) {
  StyleLists({&m_list});
}

void CEtfBindDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_BIND_LIST, m_list);
  DDX_Control(exchange, IDC_BIND_FUND, m_fund);
  DDX_Control(exchange, IDC_BIND_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_BIND_STOCK_NO, m_stockNo);
  DDX_Control(exchange, IDC_BIND_UNIT, m_unit);
}

void CEtfBindDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.ETFBinding;
  SetWindowText(caption.empty() ? "ETF绑定" : caption.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("ETFBinding");
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_BIND_BIND, "bind", "绑定"},
      {IDC_BIND_UNBIND, "unbind", "解绑"},
      {IDC_BIND_G_INFO, "bind_info", "绑定信息"},
      {IDC_BIND_L_ACCT_NO, "acct_no", "客户号"},
      {IDC_BIND_L_FUND, "etf_id", "黄金etf基金代码"},
      {IDC_BIND_L_CUST_NAME, "cust_name", "客户名称"},
      {IDC_BIND_L_STOCK_NO, "acct_stock_no", "投资人证券账号"},
      {IDC_BIND_L_UNIT, "deposit_unit", "托管单元"},
      {IDC_BIND_TIPS, "tips",
       "提示：请先点击“查询”按钮查询绑定信息，然后选择ETF基金代码下拉选项来进行“绑定”、“解绑”操作！"},
  };
  for (const Label& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
  SetDlgItemText(IDC_BIND_QUERY, language.Custom.query.c_str());
  SetDlgItemText(IDCANCEL, language.Custom.cancel.c_str());
}

BOOL CEtfBindDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_list, kEtfBindList, BindColumns());
  FillEtfVarietyCombo(&m_fund, true, "");
  SetDigitEditLimit10(&m_acctNo);
  SetAlnumEditLimit10(&m_stockNo);
  SetIntEditLimit16(&m_unit);
  SetBindMode(kReset);
  OnBnClickedQuery();
  return TRUE;
}

std::string CEtfBindDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CEtfBindDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CEtfBindDlg::SetBindMode(int mode) {
  if (mode == kReset) {
    m_fund.SetCurSel(0);
    SetDlgItemText(IDC_BIND_UNIT, "");
    SetDlgItemText(IDC_BIND_STOCK_NO, "");
    // The own customer number is the same in every request of the folder.
    SetDlgItemText(IDC_BIND_ACCT_NO, OwnCustomerNumber().c_str());
    SetDlgItemText(IDC_BIND_CUST_NAME, CAppContext::Instance().GetCustAbbr().c_str());
    for (int id :
         {IDC_BIND_ACCT_NO, IDC_BIND_CUST_NAME, IDC_BIND_UNIT, IDC_BIND_STOCK_NO, IDC_BIND_BIND, IDC_BIND_UNBIND})
      Enable(id, false);
  } else if (mode == kNotBound || mode == kBound) {
    const bool open = mode == kNotBound;
    for (int id : {IDC_BIND_UNIT, IDC_BIND_STOCK_NO, IDC_BIND_BIND}) Enable(id, open);
    Enable(IDC_BIND_UNBIND, !open);
  }
}

void CEtfBindDlg::OnBnClickedQuery() {
  ReqBindEtfFund req;
  req.oper_flag = 1;
  req.acct_no = OwnCustomerNumber();
  m_bindings = HashtableMsg();
  m_list.DeleteAllItems();
  RspBindEtfFund rsp;
  m_queried = CTradeHandler::Instance().BindEtfFund(rsp, req, kShowFailures) == 0;
  if (m_queried) {
    m_bindings = rsp.htm_bind_list;
    FillListFromTable(m_list, m_bindings, BindColumns());
  }
  SetBindMode(kReset);
}

void CEtfBindDlg::ShowBinding(const std::string& etfId) {
  if (etfId.empty()) {
    SetBindMode(kReset);
    return;
  }
  std::string stockNo, unit, flag;
  for (unsigned int row = 0; row < m_bindings.size(); ++row) {
    const std::string id = m_bindings.GetString(row, "etf_id");
    if (id.empty() || id != etfId) continue;
    stockNo = m_bindings.GetString(row, "acct_stock_no");
    unit = m_bindings.GetString(row, "deposit_unit");
    flag = m_bindings.GetString(row, "etf_bind_flag");
    break;
  }
  SetDlgItemText(IDC_BIND_STOCK_NO, stockNo.c_str());
  SetDlgItemText(IDC_BIND_UNIT, unit.c_str());
  if (flag.empty() || flag == "0") SetBindMode(kNotBound);
  else if (flag == "1") SetBindMode(kBound);
}

void CEtfBindDlg::OnFundChanged() {
  if (!m_queried) {
    CAppContext::Instance().ShowMessage("请先查询绑定信息", this);
    return;
  }
  ShowBinding(m_fund.GetCurData());
}

void CEtfBindDlg::OnListChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || change->iItem < 0) return;
  const std::string name = m_list.GetCellTextById(change->iItem, "etf_id").GetString();
  const std::string etfId = GetEtfVarietyMgr().GetIdByName(name);
  m_fund.SelectByData(etfId);
  ShowBinding(etfId);
}

bool CEtfBindDlg::CheckBindInput() {
  CAppContext& context = CAppContext::Instance();
  const std::string acctNo = Text(IDC_BIND_ACCT_NO);
  int focus = 0;
  if (acctNo.size() != 10) {
    context.ShowMessage("请填写正确的客户号！", this);
    focus = IDC_BIND_ACCT_NO;
  } else if (Text(IDC_BIND_STOCK_NO).empty()) {
    context.ShowMessage("请填写证券帐号！", this);
    focus = IDC_BIND_STOCK_NO;
  } else if (m_fund.GetCurData().empty()) {
    context.ShowMessage("请选择ETF基金！", this);
    focus = IDC_BIND_FUND;
  } else {
    return true;
  }
  if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
  return false;
}

void CEtfBindDlg::OnBnClickedBind() {
  if (!CheckBindInput()) return;
  CAppContext& context = CAppContext::Instance();
  ReqBindEtfFund req;
  req.oper_flag = 2;
  req.branch_id = context.GetBranchId();
  req.etf_bind_flag = "2";
  req.etf_id = m_fund.GetCurData();
  req.acct_no = Text(IDC_BIND_ACCT_NO);
  req.acct_stock_no = Text(IDC_BIND_STOCK_NO);
  req.deposit_unit = Text(IDC_BIND_UNIT);
  const std::string caption = CLanguageMgr::Instance().Tips.tip;
  if (context.ShowMessageBox(
          "ETF基金代码: " + FundName(req.etf_id) + " \n证券账号: " + req.acct_stock_no + " \n确定要绑定此基金？",
          caption, this, MB_YESNO) != IDYES)
    return;
  RspBindEtfFund rsp;
  if (CTradeHandler::Instance().BindEtfFund(rsp, req, kShowFailures) != 0) return;
  context.ShowMessageBox("绑定申请中", caption, nullptr, MB_ICONWARNING);
  OnBnClickedQuery();
}

void CEtfBindDlg::OnBnClickedUnbind() {
  if (!CheckBindInput()) return;
  CAppContext& context = CAppContext::Instance();
  ReqBindEtfFund req;
  req.oper_flag = 3;
  req.branch_id = context.GetBranchId();
  req.etf_bind_flag = "3";
  req.etf_id = m_fund.GetCurData();
  req.acct_no = Text(IDC_BIND_ACCT_NO);
  req.acct_stock_no = Text(IDC_BIND_STOCK_NO);
  if (context.ShowMessageBox("确定要解除ETF基金 " + FundName(req.etf_id) + " 的绑定关系吗？",
                             CLanguageMgr::Instance().Tips.tip, this, MB_YESNO) != IDYES)
    return;
  RspBindEtfFund rsp;
  if (CTradeHandler::Instance().BindEtfFund(rsp, req, kShowFailures) != 0) {
    context.ShowMessage("不能解除绑定，请进行其他操作", this);
    return;
  }
  context.ShowMessage("解绑定申请中", this);
  OnBnClickedQuery();
}
