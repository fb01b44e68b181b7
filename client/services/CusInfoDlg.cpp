/*
 * Shows the base information record held by CAppContext and decides which customer information
 * window is opened. On opening, an empty record is first filled from a user information query and
 * stored back in the context, then ShowInfo writes it to the controls. The modification dialog and
 * the corporate window are reached through two installable functions, so this code does not depend
 * on either. A modification has to update the context's record itself, since ShowInfo reads it
 * afresh from there.
 */
#include "client/services/CusInfoDlg.h"

#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgUserInfo.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kFieldCount = 16;
// An index into the record's fields, like the Field values below; ShowInfo formats this one as a
// date.
constexpr int kOpenDateField = 14;
// The code table of each field; null for a text shown as stored.
const char* const kCodeTables[kFieldCount] = {nullptr,     nullptr,     "acct_type", nullptr, nullptr, "cus_level",
                                              "acct_stat", "cert_type", nullptr,     nullptr, nullptr, nullptr,
                                              nullptr,     nullptr,     nullptr,     nullptr};

// The account type that MakeCusInfoWindow sends to the corporate maker.
constexpr char kCorporateAcctType[] = "2";
// The record's fields that the customer information's customer group gives.
enum Field {
  kTradeCode = 0,
  kAcctType = 2,
  kName = 3,
  kCustNo = 4,
  kState = 6,
  kCertType = 7,
  kCertNum = 8,
  kAgent = 15
};

// Only a change of the customer's information keeps the record: until the
// first change it is taken here from the customer group of the customer
// information (1020) and the login's branch, so that the window shows the
// customer and a change starts from the customer's values.
void FillFromCustomerInfo() {
  CAppContext& context = CAppContext::Instance();
  CustBaseInfo info = context.GetCustBaseInfo();
  // One filled field is enough to treat the record as present, so values kept by an earlier change
  // are not overwritten by the query.
  for (const std::string& field : info.fields)
    if (!field.empty()) return;
  ReqUserInfo req;
  req.qry_cust_info = "1";
  RspUserInfo rsp;
  // On failure nothing is stored: the window shows empty fields, and the next opening tries the
  // query again.
  if (CTradeHandler::Instance().QueryUserInfo(rsp, req, kShowFailures) != 0) return;
  info.fields[kTradeCode] = rsp.c_acct_no;
  info.fields[kAcctType] = rsp.c_acct_type;
  info.fields[kName] = rsp.c_cust_abbr;
  info.fields[kCustNo] = rsp.c_cust_id;
  info.fields[kState] = rsp.c_acct_stat;
  info.fields[kCertType] = rsp.c_cert_type;
  info.fields[kCertNum] = rsp.c_cert_num;
  info.fields[kAgent] = context.GetBranchName();
  context.SetCustBaseInfo(info);
}

// A local static is built at the first call, so a maker can be installed during start-up whatever
// the order in which global objects are initialised. Runner below works the same way.
ServiceWindowMaker& CorporateMaker() {
  static ServiceWindowMaker maker;
  return maker;
}

CCusInfoDlg::ModifyRunner& Runner() {
  static CCusInfoDlg::ModifyRunner runner;
  return runner;
}
}  // namespace

void CCusInfoDlg::SetModifyRunner(ModifyRunner runner) { Runner() = std::move(runner); }

BEGIN_MESSAGE_MAP(CCusInfoDlg, CHostedDialog)
ON_BN_CLICKED(IDC_CI_MODIFY, OnModify)
END_MESSAGE_MAP()

CCusInfoDlg::CCusInfoDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_CUS_INFO, parent, hosted) {}

void CCusInfoDlg::LoadTexts() {
  CIniSection menu;
  menu.LoadLanguageSection("Menu");
  SetWindowText(menu.GetString("CusInfo", "客户信息查看").c_str());
}

BOOL CCusInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  // The button's state is decided once, at opening. A runner installed while the window is open
  // does not enable it.
  if (!Runner())
    if (CWnd* modify = GetDlgItem(IDC_CI_MODIFY)) modify->EnableWindow(FALSE);
  // Must come before ShowInfo, which reads the record from the context.
  FillFromCustomerInfo();
  ShowInfo();
  return TRUE;
}

void CCusInfoDlg::ShowInfo() {
  const CustBaseInfo info = CAppContext::Instance().GetCustBaseInfo();
  for (int i = 0; i < kFieldCount; ++i) {
    const std::string& value = info.fields[i];
    std::string text = value;
    if (kCodeTables[i]) text = CCodeTableMgr::GetCodeName(kCodeTables[i], value);
    else if (i == kOpenDateField) text = FormatDateText(value);
    // The value controls' ids are two apart: field 0 goes to IDC_CI_FIRST, field 14 to
    // IDC_CI_FIRST + 28. The resource ids must keep this spacing.
    SetDlgItemText(IDC_CI_FIRST + 2 * i, text.c_str());
  }
}

void CCusInfoDlg::OnModify() {
  if (Runner() && Runner()() == IDOK) ShowInfo();
}

void SetCorporateCusInfoMaker(ServiceWindowMaker maker) { CorporateMaker() = std::move(maker); }

CWnd* MakeCusInfoWindow(CWnd* mainWindow) {
  CAppContext& context = CAppContext::Instance();
  // The account type is read at each call, so the choice follows the context's current customer.
  // Without an installed maker a corporate customer gets a message and the caller a null window.
  if (context.GetAcctType() != kCorporateAcctType) return MakePopupServiceWindow<CCusInfoDlg>(mainWindow);
  if (CorporateMaker()) return CorporateMaker()(mainWindow);
  context.ShowMessage("法人客户信息查看功能暂未开放");
  return nullptr;
}
