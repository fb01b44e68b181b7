/*
 * Queries a corporate customer's record, shows it in a grid of controls created at run time, and
 * lets part of it be changed in a second dialog. CCusInfoFRDlg owns the record; for a change it
 * copies the editable part into a CorpCustChange, hands that to CCusInfoFRModifyDlg and takes it
 * back after IDOK. The change dialog checks its inputs and sends them to the server before it
 * closes, so the display is updated without a new query. Both windows number their controls by
 * fixed formulas, and the code that creates, reads and refreshes controls must agree on those ids.
 */
#include "client/services/CusInfoFRDlg.h"

#include <algorithm>

#include "client/business/CodeTableMgr.h"
#include "client/controls/InputLimits.h"
#include "client/controls/Buttons.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/StringUtils.h"
#include "client/services/CustInfoResource.h"
#include "client/services/ListRow.h"
#include "client/shell/ServiceWindows.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

// The corporate customer query.
#define REQ_CORP_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                  \
  FIELD(Text, acct_no)                   \
  FIELD(Text, member_id)
WIRE_RECORD(ReqCorpCustInfo, REQ_CORP_CUST_INFO_FIELDS);

namespace {
constexpr int kCorporate = 1;
constexpr int kCorpQueryFlag = 1;
constexpr int kMargin = 5;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 30;
// Both windows have control ids for two pickers only. A third would start at 1072 + 12 = 1084 in
// the display and at 1016 + 12 = 1028 in the change dialog, and both ids are taken by the written
// authorization pair.
constexpr int kShownPickers = 2;

// Binds the transaction code to its request and answer records; QueryCorpCustInfo passes it to
// Run.
constexpr auto kQueryCorpCustInfo =
    MakeTransaction("2012", "CTradeHandler::QueryCustInfo", &kReqCorpCustInfo, &kRspCorpCustInfo);

std::string CodeName(const char* table, const std::string& code) { return CCodeTableMgr::GetCodeName(table, code); }

// A row beyond the end gives an empty text, so callers need no check of their own.
std::string RowCell(const ArrayListMsg& rows, unsigned row, unsigned cell) {
  return row < rows.size() ? rows.GetStringEx(row, cell) : std::string();
}

bool IsDigits(const std::string& text) {
  // An empty text is refused explicitly, since all_of is true for an empty range. Comparing with
  // '0' and '9' also avoids isdigit, which is undefined for negative char values such as the bytes
  // of Chinese text.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// A phone is digits only; blanks around it do not count.
bool IsValidPhone(const std::string& text) { return IsDigits(TrimString(text)); }
// One character that is not blank is enough; the content is not examined.
bool IsValidAddress(const std::string& text) { return !TrimString(text).empty(); }

// Both windows lay their pairs out in two columns of 150 + 300 pixels.
void ShapeGrid(CCtrlGridLayout& layout, int rowHeight) {
  layout.m_columns = 2;
  layout.m_labelWidth = 150;
  layout.m_controlWidth = 300;
  layout.m_rowHeight = rowHeight;
}

// After the layout: the button's place below the grid's right edge, and the
// window sized to the grid, its margins and the button (at most 500 high).
// The content size.
SIZE SizeAroundGrid(CWnd* window, const CCtrlGridLayout& layout, CRect& button) {
  // For a grid of 900 x 600 the button covers 835 to 905 across and 610 to 640 down, and the
  // content size returned is 910 x 645. The window is made 940 wide, and its height of 685 is cut
  // to the maximum. The returned size is not cut, so the display can scroll over the whole
  // content.
  SIZE size = layout.GetSize();
  size.cx += kMargin;
  size.cy += kMargin;
  button = CRect(size.cx - kButtonWidth, size.cy + kMargin, size.cx, size.cy + kMargin + kButtonHeight);
  size.cx += kMargin;
  size.cy += kButtonHeight + 2 * kMargin;
  window->SetWindowPos(nullptr, 0, 0, size.cx + 30, std::min<int>(size.cy + 40, CCusInfoFRDlg::kMaxHeight),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return size;
}

// The value ids of the change dialog's combos and their code tables.
const char* ComboTable(int valueId) {
  // The ids must match those BuildEditGrid hands out: 1019 and 1025 are the certificate types of
  // the first and second picker, 1016 + 6 * row + 3. An id not listed here becomes a text input in
  // AddEditPair.
  switch (valueId) {
    case 1003:
      return "corp_prop";
    case 1005:
      return "org_type";
    case 1019:
    case 1025:
      return "cert_type";
    case 1029:
      return "yes_no";
    default:
      return nullptr;
  }
}
}  // namespace

// Takes the editable part out of a full record. LoadFrom, CopyTo and StoreTo list the same fields;
// a new editable field has to be added to all three, or it is lost on the way to the dialog, the
// display or the server.
void CorpCustChange::LoadFrom(const RspCorpCustInfo& record) {
  corp_prop_id = record.corp_prop_id;
  org_type = record.org_type;
  corp_code = record.corp_code;
  tel = record.tel;
  pickers = record.alm_takeman_info;
  invoicereceiver = record.invoicereceiver;
  invoicereceiverphone = record.invoicereceiverphone;
  invoicereceiveraddress = record.invoicereceiveraddress;
  is_legal_authorized = record.is_legal_authorized;
}

// Writes the editable fields back and leaves the rest of the record alone, so the display keeps
// the values the dialog never saw.
void CorpCustChange::CopyTo(RspCorpCustInfo& record) const {
  record.corp_prop_id = corp_prop_id;
  record.org_type = org_type;
  record.corp_code = corp_code;
  record.tel = tel;
  record.alm_takeman_info = pickers;
  record.invoicereceiver = invoicereceiver;
  record.invoicereceiverphone = invoicereceiverphone;
  record.invoicereceiveraddress = invoicereceiveraddress;
  record.is_legal_authorized = is_legal_authorized;
}

// Fills the customer's data into the request. The operation flag, account and member fields are
// set by OnBnClickedOk.
void CorpCustChange::StoreTo(ReqModifyCustInfo& request) const {
  request.corp_prop_id = corp_prop_id;
  request.org_type = org_type;
  request.corp_code = corp_code;
  request.tel = tel;
  request.alm_takeman_info = pickers;
  request.invoicereceiver = invoicereceiver;
  request.invoicereceiverphone = invoicereceiverphone;
  request.invoicereceiveraddress = invoicereceiveraddress;
  request.is_legal_authorized = is_legal_authorized;
}

int QueryCorpCustInfo(RspCorpCustInfo& record) {
  CAppContext& context = CAppContext::Instance();
  ReqCorpCustInfo req;
  req.oper_flag = kCorpQueryFlag;
  req.acct_no = context.GetUserId();
  req.member_id = context.GetSessionText();
  // The answer goes into a local record first, so a failed query leaves the caller's record
  // unchanged.
  RspCorpCustInfo answer;
  const int result =
      CTradeHandler::Instance().Run(kQueryCorpCustInfo, answer, req, 0, kShowFailures, "法人客户信息查询");
  if (result == 0) record = answer;
  return result;
}

// The display.

BEGIN_MESSAGE_MAP(CCusInfoFRDlg, CScrollDlgEx)
ON_WM_DESTROY()
ON_BN_CLICKED(CCusInfoFRDlg::kModifyButton, OnBnClickedModify)
END_MESSAGE_MAP()

CCusInfoFRDlg::CCusInfoFRDlg(CWnd* parent, bool hosted) : CScrollDlgEx(IDD_CUS_INFO_FR, parent, hosted) {}

BOOL CCusInfoFRDlg::Create(CWnd* parent) { return CDialog::Create(IDD_CUS_INFO_FR, parent); }

BOOL CCusInfoFRDlg::OnInitDialog() {
  CScrollDlgEx::OnInitDialog();
  SetWindowText("法人客户信息查看");
  // The result is not needed here: after a failure the grid is still built, from the record as it
  // stands. The query must come before BuildInfoGrid, which copies the texts into the controls.
  QueryCorpCustInfo(m_record);
  BuildInfoGrid();
  // Skinning and centring come after the grid, because the grid creates the child controls and
  // sets the window's size.
  SkinChildControls();
  CenterWindow();
  return TRUE;
}

// Creates a label and a value for each pair, then lets the layout place them. In each pair the
// label has the even id and the value the next odd one. ShowChange finds the values by these ids,
// so renumbering a pair here means changing it there as well.
void CCusInfoFRDlg::BuildInfoGrid() {
  CCtrlGridLayout layout(m_hWnd);
  // Passing the layout's own row height keeps its default; the change dialog sets 27 instead.
  ShapeGrid(layout, layout.m_rowHeight);
  const RspCorpCustInfo& r = m_record;
  const std::vector<InfoPairItem> items = {
      {1002, 1003, "客户号：", r.acct_no, 0},
      {1004, 1005, "账户类型：", CodeName("acct_type", r.acct_type), 0},
      {1006, 1007, "客户简称：", r.cust_abbr, 0},
      {1008, 1009, "客户全称：", r.cust_name, 0},
      {1010, 1011, "证件类型：", CodeName("cert_type", r.cert_type_id), 0},
      {1012, 1013, "证件号码：", r.cert_num, 0},
      {1014, 1015, "账户状态：", CodeName("acct_stat", r.acct_stat), 0},
      {1016, 1017, "地区代码：", "[" + r.area_code + "]" + CodeName("area_code", r.area_code), 0},
      {1018, 1019, "企业性质：", CodeName("corp_prop", r.corp_prop_id), 0},
      {1020, 1021, "企业代码：", r.corp_code, 0},
      {1022, 1023, "法人类型：", CodeName("org_type", r.org_type), 0},
      {1024, 1025, "联系人：", r.contacter, 0},
      {1026, 1027, "联系电话：", r.tel, 2},
      {1028, 1029, "联系地址：", r.addr, 1},
      {1030, 1031, "邮政编码：", r.zipcode, 0},
      {1032, 1033, "注册资本：", r.reg_capital, 0},
      {1034, 1035, "税务登记号：", r.tax_no, 2},
      {1036, 1037, "纳税人地址：", r.tax_addr, 1},
      {1038, 1039, "纳税人电话：", r.tax_tel, 0},
      {1040, 1041, "纳税人银行代码：", r.tax_bank_code, 0},
      {1042, 1043, "纳税人开户行信息：", r.tax_bank_name, 0},
      {1044, 1045, "纳税人账号：", r.tax_acct_no, 0},
      {1046, 1047, "所属代理机构：", r.broker_id, 0},
      {1048, 1049, "手机号：", r.mobile_phone, 0},
      {1050, 1051, "开户日期：", FormatDateText(r.open_date), 0},
      {1052, 1053, "会员代码：", r.member_no, 0},
      {1054, 1055, "席位代码：", r.member_id, 0},
      {1056, 1057, "开户机构所在地区：", r.broker_region_code, 0},
      {1058, 1059, "英文名称：", r.cust_ename, 0},
      {1060, 1061, "英文简称：", r.cust_eabbr, 0},
      {1062, 1063, "统一社会信用代码：", r.credit_code, 0},
      {1064, 1065, "发票收件人：", r.invoicereceiver, 0},
      {1066, 1067, "发票收件人联系电话：", r.invoicereceiverphone, 2},
      {1068, 1069, "发票收件人联系地址：", r.invoicereceiveraddress, 1},
      {1070, 1071, "纳税人识别号：", r.taxpayer_identifier, 2},
  };
  for (const InfoPairItem& item : items) AddInfoPair(item, layout);
  const ArrayListMsg& pickers = r.alm_takeman_info;
  for (unsigned row = 0; row < std::min<unsigned>(pickers.size(), kShownPickers); ++row) {
    // Each picker takes six ids: the first 1072 to 1077, the second 1078 to 1083. Within a block
    // the name is at +0, the number at +2 and the type at +4, although the type is shown before
    // the number. The cells of a picker's row are name, number, type.
    const int base = 1072 + 6 * int(row);
    const std::string n = std::to_string(row + 1);
    AddInfoPair({base, base + 1, "提金人姓名" + n + "：", RowCell(pickers, row, 0), 0}, layout);
    AddInfoPair({base + 4, base + 5, "提金人证件类型" + n + "：", CodeName("cert_type", RowCell(pickers, row, 2)), 0},
                layout);
    AddInfoPair({base + 2, base + 3, "提金人证件号码" + n + "：", RowCell(pickers, row, 1), 2}, layout);
  }
  AddInfoPair({1084, 1085, "是否法人书面授权：", CodeName("yes_no", r.is_legal_authorized), 0}, layout);
  AddInfoPair({1086, 1087, "银行客户号：", r.bank_cust_no, 0}, layout);

  // The grid's size is read from the layout in SizeAroundGrid, so the controls have to be placed
  // first.
  layout.Layout();
  CRect place;
  const SIZE size = SizeAroundGrid(this, layout, place);
  // The button is created by hand, as its place depends on how many rows the grid has. Its id ties
  // it to the message map entry for OnBnClickedModify.
  HWND button = ::CreateWindowEx(0, "BUTTON", "修改", WS_CHILD | WS_VISIBLE | WS_BORDER, place.left, place.top,
                                 place.Width(), place.Height(), m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kModifyButton)), nullptr, nullptr);
  if (button) m_created.push_back(button);
  // One scroll step moves by one grid row and its margin.
  SetVerticalStep(layout.m_rowHeight + kMargin);
  ResetOffset();
  SetContentSize(size, true);
}

void CCusInfoFRDlg::AddInfoPair(const InfoPairItem& item, CCtrlGridLayout& layout) {
  // The controls start with no size or position, which Layout gives them later. Each created
  // window is noted in m_created so that OnDestroy can remove it.
  const auto make = [&](int id, const std::string& text, DWORD style) {
    HWND window = ::CreateWindowEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (window) {
      if (HFONT font = SchemeFont("System")) ::SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      m_created.push_back(window);
    }
    return window;
  };
  HWND label = make(item.labelId, item.label, SS_RIGHT);
  HWND value = make(item.valueId, item.value, SS_LEFT | WS_BORDER);
  layout.AddItem(label, value, item.kind);
}

// The dialog works on a copy. If it is cancelled, even after a refused OK has already altered some
// of its values, m_record stays as it was.
void CCusInfoFRDlg::OnBnClickedModify() {
  CorpCustChange change;
  change.LoadFrom(m_record);
  CCusInfoFRModifyDlg dialog;
  dialog.Change() = change;
  if (dialog.DoModal() != IDOK) return;
  dialog.Change().CopyTo(m_record);
  ShowChange();
}

// Rewrites the value controls of the editable fields in place, without rebuilding the grid. Codes
// are turned into names again, as in BuildInfoGrid.
void CCusInfoFRDlg::ShowChange() {
  const auto set = [&](int id, const std::string& text) {
    if (CWnd* value = GetDlgItem(id)) value->SetWindowText(text.c_str());
  };
  const RspCorpCustInfo& r = m_record;
  set(1019, CodeName("corp_prop", r.corp_prop_id));
  set(1023, CodeName("org_type", r.org_type));
  set(1021, r.corp_code);
  set(1027, r.tel);
  set(1065, r.invoicereceiver);
  set(1067, r.invoicereceiverphone);
  set(1069, r.invoicereceiveraddress);
  set(1085, CodeName("yes_no", r.is_legal_authorized));
  const ArrayListMsg& pickers = r.alm_takeman_info;
  for (unsigned row = 0; row < std::min<unsigned>(pickers.size(), kShownPickers); ++row) {
    // Starts at 1073, the first picker's name value, where BuildInfoGrid counts from the label at
    // 1072. The change dialog neither adds nor removes pickers, so the controls for these rows
    // exist already.
    const int base = 1073 + 6 * int(row);
    set(base, RowCell(pickers, row, 0));
    set(base + 4, CodeName("cert_type", RowCell(pickers, row, 2)));
    set(base + 2, RowCell(pickers, row, 1));
  }
}

void CCusInfoFRDlg::OnDestroy() {
  CScrollDlgEx::OnDestroy();
  // IsWindow skips handles whose windows are already gone; clearing the list keeps stale handles
  // from being used again.
  for (HWND window : m_created)
    if (::IsWindow(window)) ::DestroyWindow(window);
  m_created.clear();
}

// The change dialog.

BEGIN_MESSAGE_MAP(CCusInfoFRModifyDlg, CBaseDialog)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(1019, OnCertType1Changed)
ON_CBN_SELCHANGE(1025, OnCertType2Changed)
ON_BN_CLICKED(CCusInfoFRModifyDlg::kOkButton, OnBnClickedOk)
END_MESSAGE_MAP()

CCusInfoFRModifyDlg::CCusInfoFRModifyDlg() : CBaseDialog(IDD_CUS_INFO_FR_MODIFY, nullptr, false) {}

CCusInfoFRModifyDlg::~CCusInfoFRModifyDlg() = default;

BOOL CCusInfoFRModifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("法人客户信息修改");
  // The controls must exist before they are skinned, and the window must have its final size
  // before it is centred.
  BuildEditGrid();
  SkinChildControls();
  CenterWindow();
  return TRUE;
}

// Builds the inputs from m_change, which the caller has to fill before DoModal. Values are passed
// as stored codes, not as names, because the combos select by code.
void CCusInfoFRModifyDlg::BuildEditGrid() {
  CCtrlGridLayout layout(m_hWnd);
  ShapeGrid(layout, 27);
  const CorpCustChange& c = m_change;
  m_hiddenPickers.clear();
  // Pickers beyond the two shown are set aside here: of five, rows 2, 3 and 4. CollectInput
  // appends them again, so that saving does not drop them.
  for (unsigned row = kShownPickers; row < c.pickers.size(); ++row) m_hiddenPickers.AddValue(c.pickers.GetValue(row));
  const std::vector<InfoPairItem> items = {
      {1002, 1003, "企业性质：", c.corp_prop_id, 0},
      {1004, 1005, "法人类型：", c.org_type, 0},
      {1006, 1007, "企业代码：", c.corp_code, 0},
      {1008, 1009, "联系电话：", c.tel, 2},
      {1010, 1011, "发票收件人：", c.invoicereceiver, 0},
      {1012, 1013, "发票收件人联系电话：", c.invoicereceiverphone, 2},
      {1014, 1015, "发票收件人联系地址：", c.invoicereceiveraddress, 1},
  };
  for (const InfoPairItem& item : items) AddEditPair(item, layout);
  for (unsigned row = 0; row < std::min<unsigned>(c.pickers.size(), kShownPickers); ++row) {
    // Six ids for each picker: 1016 to 1021, then 1022 to 1027. The type combo is at +3, which
    // gives the 1019 and 1025 named in the message map and in ComboTable. The type comes before
    // the number here, unlike the ids of the display window.
    const int base = 1016 + 6 * int(row);
    const std::string n = std::to_string(row + 1);
    AddEditPair({base, base + 1, "提金人姓名" + n + "：", RowCell(c.pickers, row, 0), 0}, layout);
    AddEditPair({base + 2, base + 3, "提金人证件类型" + n + "：", RowCell(c.pickers, row, 2), 0}, layout);
    AddEditPair({base + 4, base + 5, "提金人证件号码" + n + "：", RowCell(c.pickers, row, 1), 2}, layout);
    // Applies the number limit of the stored certificate type from the start. False keeps the
    // stored number; clearing would empty it at opening.
    ApplyCertTypeLimit(base + 3, base + 5, false);
  }
  AddEditPair({1028, 1029, "是否法人书面授权：", c.is_legal_authorized, 0}, layout);

  layout.Layout();
  CRect place;
  SizeAroundGrid(this, layout, place);
  auto button = std::make_unique<CMyButton>();
  if (button->Create("确定", WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, kOkButton))
    m_created.push_back(std::move(button));
}

// Creates the label and either a code combo or a text input, depending on whether ComboTable knows
// the value's id. Both are real MFC objects kept in m_created, which lets later code find them
// again by handle and cast them to their class.
void CCusInfoFRModifyDlg::AddEditPair(const InfoPairItem& item, CCtrlGridLayout& layout) {
  HFONT font = SchemeFont("System");
  auto label = std::make_unique<CStatic>();
  label->Create(item.label.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(0, 0, 0, 0), this, item.labelId);
  std::unique_ptr<CWnd> input;
  if (const char* table = ComboTable(item.valueId)) {
    auto combo = std::make_unique<CCmbCodeTable>();
    combo->SetCodeType(table, false);
    // The height given to a drop-down combo covers its opened list, hence the 200 where the other
    // controls start without size.
    combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 130, 200), this,
                  item.valueId);
    combo->SelectCode(item.value);
    input = std::move(combo);
  } else {
    auto edit = std::make_unique<CLimitInputEdit>();
    edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, item.valueId);
    edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    edit->SetWindowText(item.value.c_str());
    input = std::move(edit);
  }
  for (CWnd* window : {static_cast<CWnd*>(label.get()), input.get()})
    if (font && window->GetSafeHwnd()) window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The layout takes plain window handles and has to get them before the moves below, which leave
  // label and input empty.
  layout.AddItem(label->GetSafeHwnd(), input->GetSafeHwnd(), item.kind);
  m_created.push_back(std::move(label));
  m_created.push_back(std::move(input));
}

void CCusInfoFRModifyDlg::ApplyCertTypeLimit(int comboId, int editId, bool clear) {
  // FromHandlePermanent returns the object created in AddEditPair or null, never a temporary
  // wrapper, so the cast can tell the real class. A picker that is not shown has no edit, and the
  // method does nothing.
  auto* edit = dynamic_cast<CLimitInputEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, editId)));
  if (!edit) return;
  // Emptied before the new limit is set, so a number typed for the old type is not left under the
  // rules of the new one.
  if (clear) edit->SetWindowText("");
  auto* combo = dynamic_cast<CCmbCodeTable*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, comboId)));
  // Without a combo the limit is chosen for an empty code.
  LimitCertNumEdit(edit, combo ? combo->GetCurCode() : std::string());
}

// Reads the inputs into m_change from top to bottom and stops at the first bad one, with a message
// and the focus on it. The fields before it have been overwritten by then, which does no harm: the
// next OK reads them all again, and the caller takes the change only after IDOK.
bool CCusInfoFRModifyDlg::CollectInput() {
  // Returns false so that a check can report, move the focus and leave in one statement.
  const auto refuse = [&](const char* message, int focus) {
    CAppContext::Instance().ShowMessage(message, this);
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    return false;
  };
  const auto text = [&](int id) {
    CString value;
    GetDlgItemText(id, value);
    return std::string(value.GetString());
  };
  const auto code = [&](int id) {
    // The selected code is read, not the text shown. A missing or different control gives an empty
    // code, which the checks treat as nothing chosen.
    auto* combo = dynamic_cast<CCmbCodeTable*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
    return combo ? combo->GetCurCode() : std::string();
  };
  CorpCustChange& c = m_change;
  if ((c.corp_prop_id = code(1003)).empty()) return refuse("请选择企业性质！", 1003);
  if ((c.org_type = code(1005)).empty()) return refuse("请选择法人类型！", 1005);
  if ((c.corp_code = text(1007)).empty()) return refuse("企业代码不能为空！", 1007);
  // The assignment stores the text as typed; the check trims a copy of it.
  if (!IsValidPhone(c.tel = text(1009))) return refuse("请输入正确的联系电话！", 1009);
  if ((c.invoicereceiver = text(1011)).empty()) return refuse("发票收件人不能为空！", 1011);
  if (!IsValidPhone(c.invoicereceiverphone = text(1013))) return refuse("请输入正确的发票收件人联系电话！", 1013);
  if (!IsValidAddress(c.invoicereceiveraddress = text(1015))) return refuse("请输入有效的发票收件人联系地址！", 1015);
  // The pickers the dialog shows are rebuilt from the inputs; rows beyond
  // them, which it cannot show, go back to the server as they came.
  c.pickers.clear();
  for (unsigned row = 0; row < kShownPickers; ++row) {
    const int base = 1017 + 6 * int(row);
    // A picker that did not exist at opening has no name input and is skipped, so with one picker
    // nothing is demanded for a second.
    if (!GetDlgItem(base)) continue;
    const std::string n = std::to_string(row + 1);
    CListRow picker;
    // From the name input at 1017 the type combo is at +2 (1019) and the number at +4 (1021).
    const std::string name = text(base), certNum = text(base + 4), certType = code(base + 2);
    if (name.empty()) return refuse(("提金人姓名" + n + "不能为空！").c_str(), base);
    if (certNum.empty()) return refuse(("提金人证件号码" + n + "不能为空！").c_str(), base + 4);
    if (certType.empty()) return refuse(("请选择提金人证件类型" + n + "！").c_str(), base + 2);
    // The order name, number, type is the one RowCell reads as cells 0, 1 and 2, here and in the
    // display window.
    picker.Add(name);
    picker.Add(certNum);
    picker.Add(certType);
    c.pickers.AddValue(picker);
  }
  // The rows set aside come from m_hiddenPickers, not from m_change, whose list was cleared above.
  // A second OK after a refusal therefore neither loses nor doubles them.
  for (unsigned row = 0; row < m_hiddenPickers.size(); ++row) c.pickers.AddValue(m_hiddenPickers.GetValue(row));
  if ((c.is_legal_authorized = code(1029)).empty()) return refuse("请选择是否法人书面授权！", 1029);
  return true;
}

// Checks, sends and closes, in that order. If the check or the server refuses, the dialog stays
// open with the inputs as typed. IDOK thus means that the server has accepted the change, and the
// caller relies on this when it updates its record.
void CCusInfoFRModifyDlg::OnBnClickedOk() {
  if (!CollectInput()) return;
  CAppContext& context = CAppContext::Instance();
  ReqModifyCustInfo request;
  request.oper_flag = kCorporate;
  request.acct_type = context.GetAcctType();
  // The account and the member come from the same context values as in QueryCorpCustInfo, so the
  // change goes to the customer that was queried.
  request.acct_no = context.GetUserId();
  request.member_id = context.GetSessionText();
  m_change.StoreTo(request);
  RspHeader answer;
  if (CTradeHandler::Instance().ModifyCustInfo(answer, request, "法人客户信息修改", kShowFailures) != 0) return;
  context.ShowMessage("法人客户信息修改成功", this);
  EndDialog(IDOK);
}

void CCusInfoFRModifyDlg::OnDestroy() {
  // Destroys the windows while the dialog's own window still exists. The C++ objects stay in
  // m_created until the dialog object itself goes.
  for (auto& control : m_created)
    if (control->GetSafeHwnd()) control->DestroyWindow();
  CBaseDialog::OnDestroy();
}

// Has the form of a ServiceWindowMaker, so it can be installed with SetCorporateCusInfoMaker for
// corporate accounts.
CWnd* MakeCorpCusInfoWindow(CWnd* mainWindow) { return MakePopupServiceWindow<CCusInfoFRDlg>(mainWindow); }
