#include "client/pledge/ForexPledgeCancelDlg.h"

#include <iterator>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgForex.h"
#include "client/pledge/DialogTexts.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Used when the list's column file has no columns; the window reads back
// `check_stat`, `pledge_state` and `pledge_no`.
const std::vector<ListColumn>& ApplicationColumns() {
  static const std::vector<ListColumn> columns = {{"pledge_no", "充抵申请编号", kCellPlain},
                                                  {"offset_id", "充抵物", kCellPlain},
                                                  {"offset_type_id", "充抵物子类型", kCellPlain},
                                                  {"apply_bal", "申请金额", kCellAmount},
                                                  {"check_stat", "复核状态", kCellCode, "check_stat"},
                                                  {"pledge_state", "充抵状态", kCellCode, "pledge_state"},
                                                  {"due_date", "到期日期", kCellDate},
                                                  {"acct_no", "客户号", kCellPlain}};
  return columns;
}

const std::vector<ListColumn>& OffsetImpawnCancelColumns() {
  static const std::vector<ListColumn> columns = {{"pledge_no", "注销申请编号", kCellPlain},
                                                  {"orig_pledge_no", "充抵申请编号", kCellPlain},
                                                  {"offset_id", "充抵物", kCellPlain},
                                                  {"offset_type_id", "充抵物子类型", kCellPlain},
                                                  {"pledge_cancel_state", "注销状态", kCellPlain},
                                                  {"acct_no", "客户号", kCellPlain}};
  return columns;
}
}  // namespace

BEGIN_MESSAGE_MAP(CForexPledgeCancelDlg, CHostedDialog)
ON_BN_CLICKED(IDC_FPC_QUERY, OnQuery)
ON_BN_CLICKED(IDC_FPC_REVOKE, OnRevoke)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FPC_APPLICATION_LIST, OnApplicationChanged)
ON_CBN_SELCHANGE(IDC_FPC_Q_ITEM, OnQueryItemChanged)
END_MESSAGE_MAP()

CForexPledgeCancelDlg::CForexPledgeCancelDlg(CWnd* parent, bool hosted)
    : CHostedDialog(IDD_FOREX_PLEDGE_CANCEL, parent, hosted) {
  StyleLists({&m_applicationList, &m_cancelList});
}

void CForexPledgeCancelDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FPC_APPLICATION_LIST, m_applicationList);
  DDX_Control(exchange, IDC_FPC_CANCEL_LIST, m_cancelList);
  DDX_Control(exchange, IDC_FPC_Q_ITEM, m_item);
  DDX_Control(exchange, IDC_FPC_Q_SUB_TYPE, m_subType);
  DDX_Control(exchange, IDC_FPC_Q_STATE, m_state);
}

void CForexPledgeCancelDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.ForexPledgeCancel;
  SetWindowText(caption.empty() ? "充抵品质押注销申请" : caption.c_str());
  static const DialogLabel labels[] = {
      {IDC_FPC_L_Q_BEGIN, "date_start", "申请起始日期", true},
      {IDC_FPC_L_Q_END, "date_end", "申请结束日期", true},
      {IDC_FPC_L_Q_ITEM, "offset_id", "充抵物", true},
      {IDC_FPC_L_Q_SUB_TYPE, "offset_type_id", "充抵物子类型", true},
      {IDC_FPC_L_Q_STATE, "pledge_state", "充抵状态", true},
      {IDC_FPC_G_QUERY, "query_conditions", "查询条件", false},
      {IDC_FPC_REVOKE, "revoke", "注销", false},
      {IDC_FPC_G_APPLICATIONS, "offset_application_list", "充抵申请列表", false},
      {IDC_FPC_G_CANCELS, "offset_application_revoke_list", "充抵注销申请列表", false},
  };
  SetDialogLabels(*this, "ForexPledgeCancel", labels, std::size(labels));
  SetDlgItemText(IDC_FPC_QUERY, language.Custom.query.c_str());
}

BOOL CForexPledgeCancelDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_applicationList, kOffsetImpawnFlowList, ApplicationColumns());
  PrepareList(m_cancelList, kOffsetImpawnCancelFlowList, OffsetImpawnCancelColumns());
  EnableRevoke(0);
  FillOffsetGoodsCombo(&m_item, true, true);
  FillOffsetStateCombo(&m_state, true, true);
  // Left alone the pickers would hold the machine's date; the applications
  // are dated by the exchange's trading day.
  for (int id : {IDC_FPC_Q_BEGIN, IDC_FPC_Q_END}) SetDlgDateToExchDay(this, id);
  return TRUE;
}

void CForexPledgeCancelDlg::EnableRevoke(int enable) {
  if (enable != 0 && enable != 1) return;
  if (CWnd* button = GetDlgItem(IDC_FPC_REVOKE)) button->EnableWindow(enable == 1);
}

void CForexPledgeCancelDlg::OnQueryItemChanged() { FollowOffsetItem(m_item, m_subType); }

void CForexPledgeCancelDlg::OnQuery() {
  ReqOffsetPledge req;
  req.oper_flag = 1;
  req.offset_id = m_item.GetCurData();
  req.offset_type_id = m_subType.GetCurData();
  req.pledge_state = m_state.GetCurData();
  req.start_date = GetDlgDateText(this, IDC_FPC_Q_BEGIN);
  req.end_date = GetDlgDateText(this, IDC_FPC_Q_END);
  req.acct_no = CAppContext::Instance().GetUserId();
  req.apply_bal = 0;
  if (req.start_date > req.end_date) {
    CAppContext::Instance().ShowMessage("查询起始日期不能小于开始日期!", this);
    if (CWnd* picker = GetDlgItem(IDC_FPC_Q_BEGIN)) picker->SetFocus();
    return;
  }
  m_applicationList.DeleteAllItems();
  m_cancelList.DeleteAllItems();
  RspOffsetPledge rsp;
  if (CTradeHandler::Instance().QueryOffsetPledgeState(rsp, req, "查询充抵申请", kShowFailures) != 0) return;
  FillListFromTable(m_applicationList, rsp.htm_result, ApplicationColumns());
  EnableRevoke(0);
}

void CForexPledgeCancelDlg::OnApplicationChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || change->iItem < 0) return;
  const int row = change->iItem;
  m_applicationList.SetSelectionMark(row);
  const std::string check =
      CCodeTableMgr::FindCodeName("check_stat", m_applicationList.GetCellTextById(row, "check_stat").GetString());
  const std::string state =
      CCodeTableMgr::FindCodeName("pledge_state", m_applicationList.GetCellTextById(row, "pledge_state").GetString());
  EnableRevoke(check == "2" && state == "2" ? 1 : 0);
  QueryCancelFlow(m_applicationList.GetCellTextById(row, "pledge_no").GetString());
}

void CForexPledgeCancelDlg::QueryCancelFlow(const std::string& pledgeNo) {
  m_cancelList.DeleteAllItems();
  ReqQueryOffsetPledgeCancelFlow req;
  req.oper_flag = 1;
  req.orig_pledge_no = pledgeNo;
  RspQueryOffsetPledgeCancelFlow rsp;
  if (CTradeHandler::Instance().QueryOffsetPledgeCancelFlow(rsp, req, "查询充抵注销申请", kShowFailures) == 0)
    FillListFromTable(m_cancelList, rsp.htm_result, OffsetImpawnCancelColumns());
}

void CForexPledgeCancelDlg::OnRevoke() {
  CAppContext& context = CAppContext::Instance();
  const int row = m_applicationList.GetSelectionMark();
  if (row < 0 || row >= m_applicationList.GetItemCount()) {
    context.ShowMessage("请选择需要注销的外币质押流水", this);
    return;
  }
  CLanguageMgr& language = CLanguageMgr::Instance();
  if (context.ShowMessageBox("确定注销？", language.Tips.tip, this, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  ReqQueryOffsetPledgeCancelFlow req;
  req.oper_flag = 2;
  req.orig_pledge_no = m_applicationList.GetCellTextById(row, "pledge_no").GetString();
  RspQueryOffsetPledgeCancelFlow rsp;
  if (CTradeHandler::Instance().QueryOffsetPledgeCancelFlow(rsp, req, "充抵注销申请", kShowFailures) != 0) return;
  context.ShowMessage(language.Custom.sus, this);
  OnQuery();
}
