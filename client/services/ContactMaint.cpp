/*
 * Uses the list control as the working copy of the contacts. QueryContacts fills it from the
 * server, a click copies one row into the input fields and remembers its name and certificate
 * number, and OnModify builds the request text from the list's cells, taking the phone of the
 * remembered row from the input field. After a successful change the list is queried again, so
 * what is shown comes from the server and not from the input. Certificate types appear as names in
 * the list and travel as codes, with MapCertType converting in both directions.
 */
#include "client/services/ContactMaint.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/messages/MsgAccount.h"
#include "client/services/CertTypes.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kContactMobileLength = 11;
// These keys are how cells are written and read later. Columns loaded from the ini file must carry
// the same keys, because Cell gives an empty text for a key it cannot find.
constexpr const char* kColumnKeys[] = {"contact_name", "cert_type", "cert_num", "mp"};
const char* const kColumnTitles[] = {"提货人姓名", "证件类型", "证件号码", "手机号码"};
}  // namespace

BEGIN_MESSAGE_MAP(CContactMaint, CBaseDialog)
ON_BN_CLICKED(IDOK, OnModify)
ON_BN_CLICKED(IDC_CT_QUERY, QueryContacts)
ON_NOTIFY(NM_CLICK, IDC_CT_LIST, OnListClick)
END_MESSAGE_MAP()

CContactMaint::CContactMaint(CWnd* parent, bool hosted) : CBaseDialog(IDD_CONTACT_MAINT, parent, hosted) {}

BOOL CContactMaint::Create(CWnd* parent) { return CDialog::Create(IDD_CONTACT_MAINT, parent); }

void CContactMaint::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CT_LIST, m_list);
  DDX_Control(exchange, IDC_CT_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_CT_NAME, m_name);
  DDX_Control(exchange, IDC_CT_CERT_TYPE, m_certType);
  DDX_Control(exchange, IDC_CT_CERT_NUM, m_certNum);
  DDX_Control(exchange, IDC_CT_MOBILE, m_mobile);
}

// With toName true the code is looked up and the name returned, so "h" gives "护照"; with false the
// lookup runs the other way. A text found in neither direction comes back as it was, so an
// unlisted code survives the trip into the list and back.
std::string CContactMaint::MapCertType(const std::string& text, bool toName) {
  static const char* const pairs[][2] = {{"s", "身份证"}, {"j", "军官证"}, {"h", "护照"}};
  for (const auto& pair : pairs)
    if (text == pair[toName ? 0 : 1]) return pair[toName ? 1 : 0];
  return text;
}

// Empties the list and sets its columns up again. The ini file's layout wins if it loads and
// yields at least one column; otherwise the four built-in columns are inserted and given their
// keys in the same order.
void CContactMaint::PrepareColumns() {
  m_list.ResetList();
  if (m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath(kContactMaintList).c_str()) &&
      m_list.GetColumnCount() > 0)
    return;
  std::vector<CString> keys;
  for (int i = 0; i < 4; ++i) {
    m_list.InsertColumn(i, kColumnTitles[i], LVCFMT_LEFT, 90);
    keys.push_back(kColumnKeys[i]);
  }
  m_list.SetColumnKeys(keys);
}

BOOL CContactMaint::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // These fields identify the contact and are filled by a click on a row, which works on disabled
  // controls too. The mobile number stays open for input.
  for (CWnd* field : {static_cast<CWnd*>(&m_certNum), static_cast<CWnd*>(&m_acctNo), static_cast<CWnd*>(&m_name),
                      static_cast<CWnd*>(&m_certType)})
    field->EnableWindow(FALSE);
  m_mobile.SetModeAndLength(FilterRules::kDigits, kContactMobileLength);
  m_mobile.SendMessage(EM_LIMITTEXT, kContactMobileLength, 0);
  m_list.SetSortable(false);
  m_list.SetOwnItemData(false);
  ApplyListStyle(&m_list, 24);
  PrepareColumns();
  // The combo needs its entries before a click on a row can select one by its code.
  LoadCertTypes(&m_certType, "CContactMaint::InitCtrl");
  QueryContacts();
  return TRUE;
}

std::string CContactMaint::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

std::string CContactMaint::Cell(int row, const char* key) const {
  auto& list = const_cast<CMulLanListCtl&>(m_list);
  const int column = list.FindColumnById(key);
  return column < 0 ? std::string() : std::string(list.GetItemText(row, column).GetString());
}

void CContactMaint::QueryContacts() {
  ReqMaintainTakeContact req;
  req.oper_flag = 1;
  req.acct_no = CAppContext::Instance().GetAcctNo();
  RspMaintainTakeContact rsp;
  // A failed query or an empty answer returns before the list is reset, so the rows on screen and
  // the remembered contact stay.
  if (CTradeHandler::Instance().MaintainTakeContact(rsp, req, "提金联系人维护", kShowFailures) != 0) return;
  const ArrayListMsg& rows = rsp.alm_takeman_info;
  if (rows.size() == 0) return;
  PrepareColumns();
  // The rows of the list changed: a remembered contact no longer stands
  // for a row.
  m_chosenName.clear();
  m_chosenCertNum.clear();
  for (unsigned r = 0; r < rows.size(); ++r) {
    // Inserting at index 0 puts each contact above the ones before it: answer rows A, B, C appear
    // as C, B, A. The cells come as name, number, type, phone, hence index 2 for the type and 1
    // for the number.
    const int item = m_list.InsertItem(0, "");
    m_list.SetItemTextByKey(item, "contact_name", rows.GetStringEx(r, 0).c_str());
    m_list.SetItemTextByKey(item, "cert_type", MapCertType(rows.GetStringEx(r, 2), true).c_str());
    m_list.SetItemTextByKey(item, "cert_num", rows.GetStringEx(r, 1).c_str());
    m_list.SetItemTextByKey(item, "mp", rows.GetStringEx(r, 3).c_str());
  }
}

void CContactMaint::OnListClick(NMHDR* header, LRESULT* result) {
  OnContactClick(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

void CContactMaint::OnContactClick(int row) {
  // A click beside the rows arrives with index -1. It forgets the contact but leaves the texts in
  // the fields.
  if (row < 0 || row >= m_list.GetItemCount()) {
    m_chosenName.clear();
    m_chosenCertNum.clear();
    return;
  }
  m_chosenName = Cell(row, "contact_name");
  m_chosenCertNum = Cell(row, "cert_num");
  SetDlgItemText(IDC_CT_ACCT_NO, CAppContext::Instance().GetAcctNo().c_str());
  SetDlgItemText(IDC_CT_NAME, m_chosenName.c_str());
  m_certType.SelectByData(MapCertType(Cell(row, "cert_type"), false));
  SetDlgItemText(IDC_CT_CERT_NUM, m_chosenCertNum.c_str());
  SetDlgItemText(IDC_CT_MOBILE, Cell(row, "mp").c_str());
}

// Finds the remembered contact again by comparing name and certificate number together; the first
// match counts. -1 means that nothing is remembered or no row matches, and OnModify then replaces
// no phone.
int CContactMaint::RememberedRow() const {
  if (m_chosenName.empty() && m_chosenCertNum.empty()) return -1;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (Cell(row, "contact_name") == m_chosenName && Cell(row, "cert_num") == m_chosenCertNum) return row;
  return -1;
}

bool CContactMaint::CheckInput() {
  const char* message = nullptr;
  if (Text(IDC_CT_ACCT_NO).empty()) message = "请输入客户号";
  else if (Text(IDC_CT_NAME).empty()) message = "请输入提货人姓名";
  else if (Text(IDC_CT_CERT_NUM).empty()) message = "请输入证件号码";
  else if (Text(IDC_CT_MOBILE).empty()) message = "请输入联系电话";
  if (!message) return true;
  CAppContext::Instance().ShowMessage(message);
  return false;
}

void CContactMaint::OnModify() {
  if (!CheckInput()) return;
  const int chosen = RememberedRow();
  std::string text;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const std::string phone = row == chosen ? Text(IDC_CT_MOBILE) : Cell(row, "mp");
    // One contact is name｜type code｜number｜phone｜ closed by ∧, with full-width separators. The
    // type name shown in the list is turned back into its code here.
    text += Cell(row, "contact_name") + "｜" + MapCertType(Cell(row, "cert_type"), false) + "｜" +
            Cell(row, "cert_num") + "｜" + phone + "｜∧";
  }
  ReqMaintainTakeContact req;
  req.oper_flag = 2;
  req.acct_no = CAppContext::Instance().GetAcctNo();
  req.almCorpContact = ArrayListMsg(text, 0);
  RspMaintainTakeContact rsp;
  if (CTradeHandler::Instance().MaintainTakeContact(rsp, req, "提货联系人维护", kShowFailures) != 0) return;
  QueryContacts();
}
