/*
 * Collects, checks and sends one application to take lent metal out of a warehouse. OnInitDialog
 * fills the controls from the opener's LendTakeInput, the login's person list and, for account
 * type "3", the take dates, and the combo handlers keep dependent controls in step.
 * UpdateWeightTip sets m_variety, from which ValidateInput takes its weight limits, so it has to
 * run before validation. OnApply validates, asks for confirmation, sends the request and closes
 * the form with IDOK on success. The input is held by pointer, so the opener must keep it alive
 * until DoModal returns.
 */
#include "client/pledge/LendTakeDetailDlg.h"

#include <cstdlib>
#include <ctime>

#include "client/business/CodeTexts.h"
#include "client/controls/InputLimits.h"
#include "client/business/PreOrderRecords.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgFund.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kPasswordLength = 6;

// Reads digits up to the first other character: "250g" gives 250, and an empty or non-numeric text
// gives 0 rather than an error.
std::int64_t LeadingNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }
}  // namespace

BEGIN_MESSAGE_MAP(CLendTakeDetailDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_LTD_CITY, OnCityChanged)
ON_CBN_SELCHANGE(IDC_LTD_TAKE_MAN, OnTakeManChanged)
ON_CBN_SELCHANGE(IDC_LTD_VARIETY, UpdateWeightTip)
END_MESSAGE_MAP()

CLendTakeDetailDlg::CLendTakeDetailDlg() : CBaseDialog(IDD_LEND_TAKE_DETAIL, nullptr, false) {
  m_certType.SetCodeType("cert_type", true);
}

void CLendTakeDetailDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LTD_CITY, m_city);
  DDX_Control(exchange, IDC_LTD_STOR, m_stor);
  DDX_Control(exchange, IDC_LTD_VARIETY, m_varietyBox);
  DDX_Control(exchange, IDC_LTD_TAKE_MAN, m_takeMan);
  DDX_Control(exchange, IDC_LTD_CERT_TYPE, m_certType);
  DDX_Control(exchange, IDC_LTD_TAKE_DATE, m_takeDate);
  DDX_Control(exchange, IDC_LTD_PWD, m_pwd);
  DDX_Control(exchange, IDC_LTD_PWD2, m_pwd2);
  DDX_Control(exchange, IDC_LTD_AMOUNT, m_amount);
  DDX_Control(exchange, IDC_LTD_CERT_NUM, m_certNum);
  DDX_Control(exchange, IDC_LTD_CHECK_NO, m_checkNo);
  DDX_Control(exchange, IDC_LTD_TEL, m_tel);
}

void CLendTakeDetailDlg::LoadTexts() {
  SetSectionTexts(this, "LendTakeDetail",
                  {{IDC_LTD_L_CITY, "city_code", "提货城市", true},
                   {IDC_LTD_L_STOR, "stor_id", "提货仓库", true},
                   {IDC_LTD_L_VARIETY, "variety_id", "提货品种", true},
                   {IDC_LTD_L_PWD2, "con_pwd", "提货密码确认", true},
                   {IDC_LTD_L_PWD, "psw", "提货密码", true},
                   {IDC_LTD_L_TAKE_DATE, "take_sheet_date", "最近提货日", true},
                   {IDC_LTD_L_TAKE_MAN, "take_man", "提货人", true},
                   {IDC_LTD_L_CERT_TYPE, "cert_type_id", "证件类型", true},
                   {IDC_LTD_L_CERT_NUM, "cert_num", "证件编号", true},
                   {IDC_LTD_L_CHECK_NO, "lend_check_no", "租借登记编号", true},
                   {IDC_LTD_L_LENT, "can_take_amt", "租借重量", true},
                   {IDC_LTD_L_AMOUNT, "app_amount", "申请提货重量(克)", true},
                   {IDC_LTD_TIPS, "tips", "提货重量最小为XXX克，且为XXX的整数倍", false}},
                  {IDC_LTD_L_CITY, IDC_LTD_L_STOR, IDC_LTD_L_VARIETY, IDC_LTD_L_PWD2, IDC_LTD_L_PWD, IDC_LTD_L_TAKE_MAN,
                   IDC_LTD_L_CERT_TYPE, IDC_LTD_L_CERT_NUM, IDC_LTD_L_CHECK_NO, IDC_LTD_L_AMOUNT});
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  SetDlgItemText(IDOK, custom.ok.c_str());
  SetDlgItemText(IDCANCEL, custom.cancel.c_str());
}

std::string CLendTakeDetailDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CLendTakeDetailDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
}

BOOL CLendTakeDetailDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_pwd.SetDigitMode(kPasswordLength);
  m_pwd2.SetDigitMode(kPasswordLength);
  SetEditLimit10(&m_amount);
  FillCityCombo(&m_city);
  FillStorCombo(&m_stor, "");
  m_takeMan.ClearItems();
  const ArrayListMsg persons = CAppContext::Instance().GetLoginAlmList();
  for (unsigned row = 0; row < persons.size(); ++row) {
    const std::string name = persons.GetStringEx(row, 0);
    // Persons are appended in list order so that a combo index is also the person's row, which
    // OnTakeManChanged relies on. The name serves as the item's data too, and that is what goes
    // out as take_man.
    m_takeMan.InsertItem(m_takeMan.GetCount(), name.c_str(), name.c_str());
  }
  Enable(IDC_LTD_CERT_TYPE, false);
  Enable(IDC_LTD_CERT_NUM, false);
  for (int id : {IDC_LTD_L_TEL, IDC_LTD_TEL})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  m_certType.DeleteByData("j");
  m_certType.DeleteByData("y");
  if (m_input) m_varietyBox.SelectByData(m_input->variety_id);
  Enable(IDC_LTD_VARIETY, false);
  // Selecting an item from code sends no CBN_SELCHANGE, so the handler is called by hand. It must
  // follow the selection above; otherwise m_variety stays null and ValidateInput refuses the form.
  UpdateWeightTip();
  if (CAppContext::Instance().GetAcctType() == "3") {
    FillTakeDates();
    // An empty combo means that no take date lies within the window, or that the dates could not
    // be loaded or the exchange day read.
    if (m_takeDate.GetCount() == 0) {
      CAppContext::Instance().ShowMessage("您好，当前不是提货日，不能提货！", this);
      for (int id : {IDC_LTD_CITY, IDC_LTD_TAKE_DATE, IDC_LTD_STOR, IDC_LTD_AMOUNT, IDC_LTD_PWD, IDC_LTD_PWD2})
        Enable(id, false);
    } else if (persons.size() > 0) {
      // Columns 1 and 2 of a person row are the document type and number. They are filled in here
      // because SetCurSel does not trigger OnTakeManChanged.
      m_certType.SelectCode(persons.GetStringEx(0, 1));
      SetDlgItemText(IDC_LTD_CERT_NUM, persons.GetStringEx(0, 2).c_str());
      m_takeMan.SetCurSel(0);
      Enable(IDC_LTD_TAKE_MAN, false);
    }
  } else {
    Enable(IDC_LTD_TAKE_DATE, false);
  }
  if (m_input) {
    SetDlgItemText(IDC_LTD_CHECK_NO, m_input->lend_check_no.c_str());
    SetDlgItemText(IDC_LTD_LENT, std::to_string(m_input->can_take_weight).c_str());
  }
  Enable(IDC_LTD_CHECK_NO, false);
  Enable(IDC_LTD_LENT, false);
  return TRUE;
}

// Refreshes m_variety along with the tip. With no variety chosen, or one the variety tables do not
// know, m_variety becomes null and the tip is a dash.
void CLendTakeDetailDlg::UpdateWeightTip() {
  const std::string id = m_varietyBox.GetCurData();
  m_variety = id.empty() ? nullptr : CVarietyMgr::GetInstance().FindById(id);
  if (!m_variety) {
    SetDlgItemText(IDC_LTD_TIPS, "-");
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "提货重量最小为%d克，且为%d的整数倍", static_cast<int>(m_variety->min_pickup),
                static_cast<int>(m_variety->pickup_base));
  SetDlgItemText(IDC_LTD_TIPS, text);
}

void CLendTakeDetailDlg::OnCityChanged() { FillStorCombo(&m_stor, m_city.GetCurData()); }

void CLendTakeDetailDlg::OnTakeManChanged() {
  const ArrayListMsg persons = CAppContext::Instance().GetLoginAlmList();
  const int index = m_takeMan.GetCurSel();
  // Without a matching person row the document cannot be filled in, so its fields are opened for
  // typing. The test for a negative index has to come before the cast to unsigned.
  if (index < 0 || persons.size() == 0 || static_cast<unsigned>(index) >= persons.size()) {
    Enable(IDC_LTD_CERT_TYPE, true);
    Enable(IDC_LTD_CERT_NUM, true);
    return;
  }
  m_certType.SelectCode(persons.GetStringEx(index, 1));
  SetDlgItemText(IDC_LTD_CERT_NUM, persons.GetStringEx(index, 2).c_str());
  Enable(IDC_LTD_CERT_TYPE, false);
  Enable(IDC_LTD_CERT_NUM, false);
}

// Keeps the dates for the life of the dialog. A failed or empty answer leaves m_takeDates empty,
// so a later call asks again.
void CLendTakeDetailDlg::LoadTakeDates() {
  if (m_takeDates.size() > 0) return;
  ReqQueryTakeDates req;
  req.oper_flag = 1;
  req.branch_id = CAppContext::Instance().GetBranchId();
  req.is_search_usefull = "1";
  req.search_num = "10";
  RspQueryTakeDates rsp;
  if (CTradeHandler::Instance().QueryTakeDates(rsp, req, kShowFailures) == 0) m_takeDates = rsp.alm_take_sheet_date;
}

// Offers the branch's take dates from the exchange day up to kTakeDateDays later, both ends
// included. With 28 March as the exchange day, tm_mday becomes 33, which mktime normalises to 2
// April, so dates from 28 March to 2 April are listed.
void CLendTakeDetailDlg::FillTakeDates() {
  LoadTakeDates();
  m_takeDate.ClearItems();
  const std::time_t exchDate = DateStrToTime(CAppContext::Instance().GetExchDate());
  if (exchDate == 0) return;
  std::tm last = {};
  localtime_r(&exchDate, &last);
  last.tm_mday += kTakeDateDays;
  // Lets mktime work out daylight saving for the later day. Keeping the flag of the exchange day
  // could move the limit back an hour when the clocks change and drop the last date.
  last.tm_isdst = -1;
  const std::time_t lastDate = std::mktime(&last);
  for (unsigned element = 0; element < m_takeDates.size(); ++element) {
    const std::string text = m_takeDates.GetStringEx(element);
    const std::time_t date = DateStrToTime(text);
    if (date != 0 && exchDate <= date && date <= lastDate)
      m_takeDate.InsertItem(m_takeDate.GetCount(), text.c_str(), text.c_str());
  }
  if (m_takeDate.GetCount() == 1) {
    m_takeDate.SetCurSel(0);
    m_takeDate.EnableWindow(FALSE);
  }
}

// Checks the fields in a fixed order and stops at the first failure, after showing its message and
// moving the focus to the field concerned. Returning true is what lets OnApply go on to the
// confirmation.
bool CLendTakeDetailDlg::ValidateInput() {
  auto fail = [&](const std::string& text, int focus) {
    CAppContext::Instance().ShowMessage(text, this);
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    return false;
  };
  if (m_takeMan.GetCurData().empty()) return fail("请选择提货人！", IDC_LTD_TAKE_MAN);
  if (m_city.GetCurData().empty()) return fail("请选择提货城市！", IDC_LTD_CITY);
  if (m_stor.GetCurData().empty()) return fail("请选择提货仓库！", IDC_LTD_STOR);
  if (m_varietyBox.GetCurData().empty() || !m_variety) return fail("请选择提货品种！", IDC_LTD_VARIETY);
  const std::int64_t weight = LeadingNumber(Text(IDC_LTD_AMOUNT));
  const std::int64_t minimum = static_cast<std::int64_t>(m_variety->min_pickup);
  const std::int64_t step = static_cast<std::int64_t>(m_variety->pickup_base);
  // With a minimum of 1000 and a step of 500, 800 fails here, 1200 fails the step rule because 200
  // is left over, and 1500 passes.
  if (weight < minimum) return fail("申请提货重量不能小于最小提货重量！", IDC_LTD_AMOUNT);
  // A step of 0 or below is no step rule.
  if (step > 0 && weight % step != 0) return fail("申请提货重量不满足提货步长要求！", IDC_LTD_AMOUNT);
  const std::string password = Text(IDC_LTD_PWD);
  if (password.empty()) return fail("请输入提货密码！", IDC_LTD_PWD);
  if (password.size() != kPasswordLength) {
    char text[64];
    std::snprintf(text, sizeof text, "提货密码必须为%d位数字！", kPasswordLength);
    return fail(text, IDC_LTD_PWD);
  }
  const std::string confirmation = Text(IDC_LTD_PWD2);
  if (confirmation.empty()) return fail("请输入提货密码确认！", IDC_LTD_PWD2);
  if (confirmation != password) return fail("提货密码与密码确认不一致，请重新输入！", IDC_LTD_PWD2);
  // For account type "3" the document comes from the login's person list and its fields stay
  // locked, so it is not checked here.
  if (CAppContext::Instance().GetAcctType() != "3") {
    const std::string certType = m_certType.GetCurCode();
    if (certType.empty()) return fail("请选择证件类型！", IDC_LTD_CERT_TYPE);
    const std::string number = Text(IDC_LTD_CERT_NUM);
    if (number.empty()) return fail("请填写证件号码！", IDC_LTD_CERT_NUM);
    if (certType == "s") {
      LimitCertNumEdit(&m_certNum, "s");
      // A doubtful identity card number is a warning and not a refusal: answering Yes carries on
      // with the number as typed. Other document types are refused outright if they hold anything
      // but letters and digits.
      if (!IsValidIdCardNo(number) &&
          CAppContext::Instance().ShowMessageBox("输入的身份证号码可能不正确，确认继续吗？",
                                                 CLanguageMgr::Instance().Tips.tip, this, MB_YESNO) != IDYES) {
        m_certNum.SetFocus();
        return false;
      }
    } else if (!IsAlnumText(number)) {
      return fail("证件号码只能包含英文字母、数字字符！", IDC_LTD_CERT_NUM);
    }
  }
  if (Text(IDC_LTD_CHECK_NO).empty()) return fail("请输入租借登记编号！", IDC_LTD_CHECK_NO);
  return true;
}

// OnOK leads here without calling the base class, so the OK button does not close the form by
// itself. A failed check, a declined confirmation or a failed request leaves it open with the
// input intact.
void CLendTakeDetailDlg::OnApply() {
  if (!ValidateInput()) return;
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox("确定要提货吗？", CLanguageMgr::Instance().Tips.tip, this, MB_YESNO) != IDYES) return;
  const std::string userId = context.GetUserId();
  ReqApplyTakeDelivery req;
  req.oper_flag = 2;
  req.acct_no = userId;
  req.cust_id = userId;
  // The opener's variety and registration number take precedence over the controls, so the
  // application stays tied to the lending it was opened for.
  req.variety_id = m_input ? m_input->variety_id : m_varietyBox.GetCurData();
  // Parsed the same way as in ValidateInput, so the weight sent is the weight checked; "0500" goes
  // out as "500".
  req.app_amount = std::to_string(LeadingNumber(Text(IDC_LTD_AMOUNT)));
  req.city_code = m_city.GetCurData();
  req.stor_id = m_stor.GetCurData();
  req.take_man = m_takeMan.GetCurData();
  req.cert_type_id = m_certType.GetCurCode();
  req.cert_num = Text(IDC_LTD_CERT_NUM);
  req.app_pwd = Text(IDC_LTD_PWD);
  req.app_record = userId;
  req.lend_check_no = m_input ? m_input->lend_check_no : Text(IDC_LTD_CHECK_NO);
  req.tel = Text(IDC_LTD_TEL);
  req.pickup_sourt = "2";
  RspApplyTakeDelivery rsp;
  if (CTradeHandler::Instance().QueryLendTakeFlow(rsp, req, "租借提货申请", kShowFailures) != 0) return;
  context.ShowMessage("已向交易所发送提货申请，您可以点击查询按钮重新查询提货申请列表！", this);
  // The opener takes IDOK as the sign to query its lendings again.
  EndDialog(IDOK);
}
