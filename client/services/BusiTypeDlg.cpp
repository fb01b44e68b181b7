/*
 * Shows the business types of the seat chosen in the combo, lets the customer tick or untick them,
 * and sends the ticked set as one request. Choosing a seat loads its rows through QueryBusiList
 * into m_busiLists, and FillBusiList copies them to the list control. From then on the control
 * holds the customer's edits, while m_busiLists keeps the rows as they were answered. SubmitChange
 * reads the ticks back, compares them with the kept rows to find unsigned documents, sends the
 * request and then loads the seat again. m_seatTable records which seats are bound, and so which
 * of the two buttons is enabled.
 */
#include "client/services/BusiTypeDlg.h"

#include "client/business/AcctQueryCache.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/messages/MsgSeat.h"
#include "client/services/LegalDocSignDlg.h"
#include "client/services/LegalResource.h"
#include "client/services/LegalRows.h"
#include "client/services/ListRow.h"
#include "client/services/ServiceTexts.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kBusiTypeRowHeight = 24;
constexpr const char* kBusiTypeListName = "BusiType";
// Keys, titles and widths are parallel arrays: one index describes one column, so a new column
// needs an entry in each and a higher kBusiTypeColumnCount. Width 0 goes with the keys that
// OnInitDialog hides.
constexpr const char* kBusiTypeKeys[] = {"state",    "busi_id",      "busi_name", "busi_description",
                                         "legal_id", "legal_version"};
constexpr const char* kBusiTypeTitles[] = {"开通",     "业务类型编号", "业务类型",
                                           "业务描述", "法律文本编号", "法律文本版本"};
// Wide enough for a business type's name and description whole.
constexpr int kBusiTypeWidths[] = {50, 0, 150, 320, 0, 0};
constexpr int kBusiTypeColumnCount = 6;

// Used when no runner is set. It returns the result of DoModal, of which CheckLegalDocs accepts
// only IDOK.
int RunSigningWindow(const std::string& seat, const ArrayListMsg& rows) {
  CLegalDocSignDlg dialog(nullptr, false);
  dialog.SetMode(CLegalDocSignDlg::kBusiness);
  dialog.SetSeat(seat);
  dialog.SetPresetRows(rows);
  return int(dialog.DoModal());
}

// The static inside the function is built on first use, so a runner can be set at any point of
// start-up. Until then it is an empty std::function, which tests false.
CBusiTypeDlg::SignRunner& SignRunnerSlot() {
  static CBusiTypeDlg::SignRunner runner;
  return runner;
}
}  // namespace

// Setting an empty function brings back the real signing window.
void CBusiTypeDlg::SetSignRunner(SignRunner runner) { SignRunnerSlot() = std::move(runner); }

BEGIN_MESSAGE_MAP(CBusiTypeDlg, CHostedDialog)
ON_CBN_SELCHANGE(IDC_BT_SEAT, OnSeatSelected)
ON_BN_CLICKED(IDC_BT_BIND, OnBind)
ON_BN_CLICKED(IDC_BT_MODIFY, OnModify)
ON_NOTIFY(NM_CLICK, IDC_BT_LIST, OnListClick)
END_MESSAGE_MAP()

CBusiTypeDlg::CBusiTypeDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_BUSI_TYPE, parent, hosted) {}

void CBusiTypeDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_BT_SEAT, m_seats);
  DDX_Control(exchange, IDC_BT_LIST, m_list);
}

void CBusiTypeDlg::ApplyColors() { ApplyListStyle(&m_list, kBusiTypeRowHeight); }

BOOL CBusiTypeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list.SetSortable(false);
  LoadKeyedColumns(m_list, kBusiTypeListName, kBusiTypeKeys, kBusiTypeTitles, kBusiTypeColumnCount, kBusiTypeWidths);
  // The text of this cell is the tick state itself: ToggleTick changes it and CollectBusiRows
  // reads it back, so no separate model of the ticks exists.
  m_list.SetColumnKind("state", CColCtrlList::kImageCell);
  // Hidden columns still carry data: CollectBusiRows builds the request from the busi_id and
  // legal_id cells.
  m_list.HideColumn("busi_id");
  m_list.HideColumn("legal_version");
  m_list.HideColumn("legal_id");
  if (!LoadSeats()) {
    CAppContext::Instance().ShowMessage("查询席位信息失败，请重新打开窗口", this);
    return TRUE;
  }
  // The window opens on the seat the session trades through, when it is
  // one of the customer's; another seat waits for the customer's choice.
  if (m_seats.SelectByData(CAppContext::Instance().GetSessionText())) OnSeatChange();
  return TRUE;
}

bool CBusiTypeDlg::LoadSeats() {
  // The seats the account cache knows; without them, the seat the session
  // trades through, which is bound.
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  // the seats of another login (another customer, another seat) are not this one's
  cache.KeepToLogin();
  if (cache.GetSeatList().empty()) cache.QuerySeats(ArrayListMsg());
  std::vector<SeatInfo> seats = cache.GetSeatList();
  const std::string sessionSeat = CAppContext::Instance().GetSessionText();
  // With no seats known and a session seat "A1", the combo gets the single entry "A1", with its id
  // as its name, and the loop below marks it bound because the ids are equal.
  if (seats.empty() && !sessionSeat.empty()) seats.push_back(SeatInfo{sessionSeat, sessionSeat});
  m_seats.ClearItems();
  m_seatTable.clear();
  for (const SeatInfo& seat : seats) {
    m_seats.InsertItem(m_seats.GetCount(), seat.seatName.c_str(), seat.seatId.c_str());
    // Only the session's seat starts as bound. SubmitChange marks others after a successful
    // binding, and another call of LoadSeats drops those marks.
    m_seatTable.push_back(Seat{seat.seatId, seat.seatId == sessionSeat});
  }
  return !seats.empty();
}

// A seat that is not in the table counts as not bound, so callers test for an empty seat
// themselves.
bool CBusiTypeDlg::IsSeatBound(const std::string& seat) const {
  for (const Seat& entry : m_seatTable)
    if (entry.memberId == seat) return entry.bound;
  return false;
}

bool CBusiTypeDlg::QueryBusiList(const std::string& seat) {
  ArrayListMsg rows;
  const bool answered = QueryBusiRows(seat, "客户业务类型查询", rows);
  // An answer without rows is kept too, so that seat is not asked for again. A failed query
  // removes the entry instead, and the next choice of the seat repeats it.
  if (answered) m_busiLists[seat] = rows;
  else m_busiLists.erase(seat);
  return answered;
}

void CBusiTypeDlg::OnSeatChange() {
  const std::string seat = m_seats.GetCurData();
  // A seat already in the map is not queried again. The list is still refilled from the kept rows,
  // so ticks changed but not sent are lost when the customer switches seats.
  if (!seat.empty() && m_busiLists.find(seat) == m_busiLists.end()) QueryBusiList(seat);
  FillBusiList();
  UpdateButtons();
}

void CBusiTypeDlg::FillBusiList() {
  using namespace busirow;
  // Emptied before the checks, so a seat without an answer shows an empty list and not the rows of
  // the seat before it.
  m_list.DeleteAllItems();
  const std::string seat = m_seats.GetCurData();
  const auto found = m_busiLists.find(seat);
  if (seat.empty() || found == m_busiLists.end()) return;
  const ArrayListMsg& rows = found->second;
  for (unsigned i = 0; i < rows.size(); ++i) {
    const ArrayListMsg row = rows.GetValue(i);
    // Skipped rows make list positions differ from positions in the kept rows, which is why
    // CheckLegalDocs matches by ids and not by index.
    if (!IsBusiRow(row) || row.GetStringEx(kSeat) != seat) continue;
    // A fixed row gets kTickNone whatever its own state is. ToggleTick leaves that value alone and
    // CollectBusiRows counts it as open, so the customer cannot take such a type out of the set.
    const std::string state = row.GetStringEx(kFixed) == "1" ? kTickNone : row.GetStringEx(kState);
    const int item = m_list.InsertItem(m_list.GetItemCount(), "");
    m_list.SetItemTextByKey(item, "state", state.c_str());
    m_list.SetItemTextByKey(item, "busi_id", row.GetStringEx(kBusiId).c_str());
    m_list.SetItemTextByKey(item, "busi_name",
                            CCodeTableMgr::GetCodeName("busi_name", row.GetStringEx(kBusiName)).c_str());
    m_list.SetItemTextByKey(item, "busi_description", row.GetStringEx(kBusiDescription).c_str());
    m_list.SetItemTextByKey(item, "legal_id", row.GetStringEx(kLegalId).c_str());
    m_list.SetItemTextByKey(item, "legal_version", row.GetStringEx(kVersion).c_str());
  }
}

void CBusiTypeDlg::UpdateButtons() {
  const std::string seat = m_seats.GetCurData();
  const bool bound = IsSeatBound(seat);
  // At most one of the two buttons is enabled: an unbound seat can only be bound, a bound one only
  // changed, and with no seat both are off.
  GetDlgItem(IDC_BT_BIND)->EnableWindow(!seat.empty() && !bound);
  GetDlgItem(IDC_BT_MODIFY)->EnableWindow(!seat.empty() && bound);
}

void CBusiTypeDlg::ToggleTick(int row, int column) {
  // A click beside the rows arrives with item -1, and a click in another column must not change
  // the tick.
  if (row < 0 || row >= m_list.GetItemCount() || column != m_list.FindColumnById("state")) return;
  const std::string state = CellText(m_list, row, "state");
  if (state == kTickOff) m_list.SetItemTextByKey(row, "state", kTickOn);
  else if (state == kTickOn) m_list.SetItemTextByKey(row, "state", kTickOff);
}

void CBusiTypeDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  ToggleTick(click->iItem, click->iSubItem);
  *result = 0;
}

// Rows are appended to out. With three rows in the states kTickOff, kTickOn and kTickNone, the
// last two are added and 2 is returned.
int CBusiTypeDlg::CollectBusiRows(ArrayListMsg& out) {
  int count = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const std::string state = CellText(m_list, row, "state");
    if (state != kTickOn && state != kTickNone) continue;
    CListRow request;
    // The order matters: CheckLegalDocs reads position 0 as the busi_id and position 1 as the
    // legal_id.
    request.Add(CellText(m_list, row, "busi_id"));
    request.Add(CellText(m_list, row, "legal_id"));
    out.AddValue(request);
    ++count;
  }
  return count;
}

// True lets the change go on: either no requested type needs a signature or the signing ended with
// IDOK. False stops it, also when the request is empty or the seat has no kept rows.
bool CBusiTypeDlg::CheckLegalDocs(const ArrayListMsg& requestRows) {
  using namespace busirow;
  const std::string seat = m_seats.GetCurData();
  const auto found = m_busiLists.find(seat);
  if (requestRows.size() == 0 || found == m_busiLists.end() || found->second.size() == 0) return false;
  const ArrayListMsg& rows = found->second;
  ArrayListMsg unsigned_;
  for (unsigned r = 0; r < requestRows.size(); ++r) {
    const std::string busiId = requestRows.GetStringEx(r, 0);
    const std::string legalId = requestRows.GetStringEx(r, 1);
    for (unsigned i = 0; i < rows.size(); ++i) {
      const ArrayListMsg row = rows.GetValue(i);
      if (row.GetStringEx(kSeat) != seat || row.GetStringEx(kBusiId) != busiId || row.GetStringEx(kLegalId) != legalId)
        continue;
      // The whole kept row is passed on, because the request row has only the two ids. The break
      // after it lets the first match decide, so a repeated row is not offered twice for one
      // request row.
      if (NeedsSigning(row)) unsigned_.AddValue(row);
      break;
    }
  }
  if (unsigned_.size() == 0) return true;
  CAppContext::Instance().ShowMessage("您要开通的业务存在未签订的法律文本，需要签订法律文本后才能完成!", this);
  const SignRunner& run = SignRunnerSlot();
  return (run ? run(seat, unsigned_) : RunSigningWindow(seat, unsigned_)) == IDOK;
}

void CBusiTypeDlg::SubmitChange(int kind) {
  CAppContext& context = CAppContext::Instance();
  const std::string seat = m_seats.GetCurData();
  if (seat.empty()) return;
  const std::string operation = kind == kBind ? "席位绑定" : "客户业务类型变更";
  ArrayListMsg rows;
  // An empty set skips CheckLegalDocs, which would return false for it, and needs the customer's
  // yes instead.
  if (CollectBusiRows(rows) > 0) {
    if (!CheckLegalDocs(rows)) return;
  } else if (context.ShowMessageBox("未选择任何业务类型，确定要关闭该席位的全部业务类型吗？", operation, this,
                                    MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  ReqChangeOperatorBusiType request;
  // kind goes out unchanged as the operation: 1 for a change, 2 for a binding.
  request.oper_flag = kind;
  request.member_id = seat;
  request.acct_no = context.GetUserId();
  request.alm_busi_info = rows;
  RspOperFlag answer;
  // A failure leaves the list untouched, so the customer's ticks are still there for another try.
  if (CTradeHandler::Instance().ChangeOperatorBusiType(answer, request, operation, kShowFailures) != 0) return;
  context.ShowMessage(SuccessText(operation), this);
  if (kind == kBind) {
    for (Seat& entry : m_seatTable)
      if (entry.memberId == seat) {
        // Marking the entry here switches the buttons from binding to changing without loading the
        // seats again.
        entry.bound = true;
        break;
      }
    UpdateButtons();
  }
  // Replaces the kept rows with the state after the change. If this query fails, the entry is gone
  // and FillBusiList leaves the list empty.
  QueryBusiList(seat);
  FillBusiList();
}
