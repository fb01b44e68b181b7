/*
 * Shows and edits one operator's rights for one seat, as three tick lists of products, menus and
 * exchanges. OnSeatChanged rebuilds m_rights and m_hidden from the server's answer and fills the
 * lists; saving reads the ticks back against the same vectors and sends the complete set. Codes
 * that the lists cannot show are carried in m_hidden and sent back unchanged, so that a save does
 * not drop them.
 */
#include "client/services/UserPermissionDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/services/CustInfoResource.h"
#include "client/services/ListRow.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// The same oper_flag field selects the action: 5 reads the rights, 6 writes them.
constexpr int kQueryRights = 5;
constexpr int kSaveRights = 6;

// Grants the entries whose code is cell 0 of a row; the codes no entry has
// go to `hidden`.
void MarkGranted(std::vector<RightEntry>& entries, const ArrayListMsg& rows, std::vector<std::string>& hidden) {
  for (unsigned i = 0; i < rows.size(); ++i) {
    const std::string code = rows.GetStringEx(i, 0);
    bool known = false;
    for (RightEntry& entry : entries)
      if (entry.id == code) {
        entry.granted = 1;
        known = true;
      }
    // With entries A and B and rows B and X, B is granted and X is kept as hidden. Empty codes are
    // dropped.
    if (!known && !code.empty()) hidden.push_back(code);
  }
}

void FillList(MyCheckListBox& list, const std::vector<RightEntry>& entries) {
  list.ResetContent();
  for (size_t i = 0; i < entries.size(); ++i) {
    const int row = list.AddString(entries[i].name.c_str());
    // The index into entries travels with the row, so ticks still find their entry if the list box
    // orders its rows differently. The vector must not be reordered while the list is in use.
    list.SetItemData(row, DWORD_PTR(i));
    list.SetCheck(row, entries[i].granted);
  }
}

// One one-cell row per ticked entry, in list order, then the hidden codes.
ArrayListMsg CheckedRows(MyCheckListBox& list, const std::vector<RightEntry>& entries,
                         const std::vector<std::string>& hidden) {
  ArrayListMsg rows;
  for (int row = 0; row < list.GetCount(); ++row) {
    const size_t index = size_t(list.GetItemData(row));
    // GetCheck gives 1 for a tick; the index test keeps stale item data from reading past the
    // vector.
    if (list.GetCheck(row) != 1 || index >= entries.size()) continue;
    CListRow cell;
    cell.Add(entries[index].id);
    rows.AddValue(cell);
  }
  for (const std::string& code : hidden) {
    CListRow cell;
    cell.Add(code);
    rows.AddValue(cell);
  }
  return rows;
}
}  // namespace

BEGIN_MESSAGE_MAP(CUserPermissionDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_UP_SEAT, OnSeatSelected)
ON_BN_CLICKED(IDOK, OnBnClickedSave)
END_MESSAGE_MAP()

CUserPermissionDlg::CUserPermissionDlg() : CBaseDialog(IDD_USER_PERMISSION, nullptr, false) {}

void CUserPermissionDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_UP_SEAT, m_seats);
  DDX_Control(exchange, IDC_UP_PRODUCTS, m_products);
  DDX_Control(exchange, IDC_UP_MENUS, m_menus);
  DDX_Control(exchange, IDC_UP_EXCHANGES, m_exchanges);
}

BOOL CUserPermissionDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  ApplyMode();
  FillSeats();
  return TRUE;
}

void CUserPermissionDlg::ApplyMode() {
  if (m_mode == kView) {
    SetWindowText("权限查看");
    GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
  } else {
    SetWindowText("权限编辑");
  }
}

void CUserPermissionDlg::FillSeats() { FillSeatCombo(&m_seats, false); }

// Loads the full list of possible rights first, since MarkGranted matches the answer against it;
// against empty lists each code would end up as hidden. The seat is recorded once the query has
// succeeded.
bool CUserPermissionDlg::QueryRights(const std::string& seat) {
  CAcctQueryCache::GetInstance().FillOperatorRightsLists(m_rights);
  ReqQueryOperatorInfo request;
  request.oper_flag = kQueryRights;
  request.user_id = m_operatorId;
  request.member_id = seat;
  request.acct_no = CAppContext::Instance().GetUserId();
  RspQueryOperatorInfo answer;
  if (CTradeHandler::Instance().QueryOperatorInfo(answer, request, "操作员席位权限查询", kShowFailures) != 0)
    return false;
  m_rights.memberId = seat;
  MarkGranted(m_rights.instruments, answer.alm_prod_info, m_hidden.products);
  MarkGranted(m_rights.menus, answer.alm_menu_info, m_hidden.menus);
  MarkGranted(m_rights.exchanges, answer.alm_exch_info, m_hidden.exchanges);
  return true;
}

void CUserPermissionDlg::OnSeatChanged() {
  m_products.ResetContent();
  m_menus.ResetContent();
  m_exchanges.ResetContent();
  // MarkGranted appends to the hidden codes, so they are emptied here; otherwise the previous
  // seat's codes would be saved to this one.
  m_rights = OperatorRights();
  m_hidden = Hidden();
  const std::string seat = m_seats.GetCurData();
  QueryRights(seat);
  FillList(m_products, m_rights.instruments);
  FillList(m_menus, m_rights.menus);
  FillList(m_exchanges, m_rights.exchanges);
}

// Takes each list with the vector that filled it, because the item data are indexes into that
// vector.
void CUserPermissionDlg::CollectCheckedRights(ReqQueryOperatorInfo& request) {
  request.alm_prod_info = CheckedRows(m_products, m_rights.instruments, m_hidden.products);
  request.alm_menu_info = CheckedRows(m_menus, m_rights.menus, m_hidden.menus);
  request.alm_exch_info = CheckedRows(m_exchanges, m_rights.exchanges, m_hidden.exchanges);
}

// Does nothing in view mode and refuses an empty seat. The seat is read from the combo now while
// the ticks date from the last OnSeatChanged, so the two must be kept in step. The dialog stays
// open after a save, which lets another seat be edited.
void CUserPermissionDlg::OnBnClickedSave() {
  CAppContext& context = CAppContext::Instance();
  if (m_mode != kEdit) return;
  const std::string seat = m_seats.GetCurData();
  if (seat.empty()) {
    context.ShowMessage("请先选择要修改权限的席位");
    return;
  }
  ReqQueryOperatorInfo request;
  request.oper_flag = kSaveRights;
  request.acct_no = context.GetUserId();
  request.member_id = seat;
  request.user_id = m_operatorId;
  CollectCheckedRights(request);
  RspQueryOperatorInfo answer;
  if (CTradeHandler::Instance().QueryOperatorInfo(answer, request, "操作员权限修改", kShowFailures) != 0) return;
  context.ShowMessage("修改权限成功");
}
