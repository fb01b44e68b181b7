/*
 * Lists the legal documents of a seat and signs the ones the user ticks. The select cell holds the
 * state the methods share: kTickOff can be ticked, kTickOn is chosen and kTickNone is closed to
 * ticking. FillDocList sets it, ToggleTick switches it, CollectTicked reads it and MarkSigned
 * closes it after the server accepted. In kBusiness mode nothing is sent from here; the dialog
 * only confirms that the whole set was ticked. Mode, seat and preset rows are used in
 * OnInitDialog, so they must be set before the window is created.
 */
#include "client/services/LegalDocSignDlg.h"

#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgSeat.h"
#include "client/services/LegalDocInfoDlg.h"
#include "client/services/LegalResource.h"
#include "client/services/LegalRows.h"
#include "client/services/ListRow.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kSignRowHeight = 24;
constexpr int kEndedAtStart = 2;
constexpr const char* kSignListName = "LegalDocSign";
// Keys, titles and widths describe the same columns by position, so all three need
// kSignColumnCount entries in the same order.
constexpr const char* kSignKeys[] = {"select",  "legal_id",  "version",        "legal_name",
                                     "busi_id", "busi_name", "effective_date", "max_days"};
constexpr const char* kSignTitles[] = {"选择",         "法律文本编号", "版本号",   "法律文本名称",
                                       "业务类型编号", "业务类型",     "生效日期", "宽限期"};
// Wide enough for a document's and a business type's name whole.
constexpr int kSignWidths[] = {44, 0, 56, 180, 0, 130, 90, 90};
constexpr int kSignColumnCount = 8;
}  // namespace

BEGIN_MESSAGE_MAP(CLegalDocSignDlg, CHostedDialog)
ON_BN_CLICKED(IDC_LS_SIGN, OnSign)
ON_BN_CLICKED(IDC_LS_DETAIL, OnDetail)
ON_NOTIFY(NM_CLICK, IDC_LS_LIST, OnListClick)
END_MESSAGE_MAP()

CLegalDocSignDlg::CLegalDocSignDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_LEGAL_DOC_SIGN, parent, hosted) {}

void CLegalDocSignDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LS_LIST, m_list);
  DDX_Control(exchange, IDC_LS_TIPS, m_tips);
}

void CLegalDocSignDlg::LoadTexts() {
  CIniSection section;
  section.LoadLanguageSection("LegalDocSign");
  m_tips.SetText(section.GetString("tips", "法律文本超过宽限期不可再进行签约").c_str(), TRUE);
}

void CLegalDocSignDlg::ApplyColors() { ApplyListStyle(&m_list, kSignRowHeight); }

BOOL CLegalDocSignDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  InitList();
  // A seat set beforehand is kept; otherwise the session's is taken. It must be there before the
  // query and the row filter use it.
  if (m_seat.empty()) m_seat = CAppContext::Instance().GetSessionText();
  QueryDocList();
  // The reminder has no purpose when no row is open for signing, so it closes itself; the list
  // must be filled before this test. EndDialog ends a modal run but does not destroy a modeless
  // window, hence DestroyWindow, and nothing of the dialog is used after that.
  if (m_mode == kReminder && !HasUnsigned()) {
    EndDialog(kEndedAtStart);
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CLegalDocSignDlg::InitList() {
  m_list.SetSortable(false);
  LoadKeyedColumns(m_list, kSignListName, kSignKeys, kSignTitles, kSignColumnCount, kSignWidths);
  CIniSection menu;
  menu.LoadLanguageSection("Menu");
  SetWindowText(m_mode == kBusiness ? menu.GetString("LegalDocumentBusiSign", "业务相关法律文本签订").c_str()
                                    : menu.GetString("LegalDocumentUnSign", "最新法律文本签订").c_str());
  m_list.SetColumnKind("select", CColCtrlList::kImageCell);
  // The id columns are hidden but still filled, because CollectTicked and MarkSigned work with
  // their cells.
  m_list.HideColumn("legal_id");
  m_list.HideColumn("busi_id");
  m_tips.SetTextColor(RGB(255, 0, 0));
}

void CLegalDocSignDlg::QueryDocList() {
  m_list.DeleteAllItems();
  // Preset rows replace the server's list, and no query is sent.
  if (m_presetRows.size() > 0) {
    FillDocList(m_presetRows);
    return;
  }
  ArrayListMsg rows;
  // A failed query leaves the list empty, which HasUnsigned reports as nothing to sign.
  if (QueryBusiRows(m_seat, "最新法律文本列表查询", rows)) FillDocList(rows);
}

void CLegalDocSignDlg::FillDocList(const ArrayListMsg& rows) {
  using namespace busirow;
  for (unsigned i = 0; i < rows.size(); ++i) {
    const ArrayListMsg row = rows.GetValue(i);
    // Rows of another seat are passed over, even when they are preset.
    if (!IsBusiRow(row) || row.GetStringEx(kSeat) != m_seat) continue;
    std::string tick = kTickOff;
    // The business mode offers each listed row for ticking whatever its state. In the other modes
    // a kState of "1" drops the row, and a kSigned of "1" lists it closed to ticking.
    if (m_mode != kBusiness) {
      if (row.GetStringEx(kState) == "1") continue;
      if (row.GetStringEx(kSigned) == "1") tick = kTickNone;
    }
    const int item = m_list.InsertItem(m_list.GetItemCount(), "");
    m_list.SetItemTextByKey(item, "select", tick.c_str());
    m_list.SetItemTextByKey(item, "legal_id", row.GetStringEx(kLegalId).c_str());
    m_list.SetItemTextByKey(item, "version", row.GetStringEx(kVersion).c_str());
    m_list.SetItemTextByKey(item, "legal_name", row.GetStringEx(kLegalName).c_str());
    m_list.SetItemTextByKey(item, "busi_id", row.GetStringEx(kBusiId).c_str());
    m_list.SetItemTextByKey(item, "busi_name",
                            CCodeTableMgr::GetCodeName("busi_name", row.GetStringEx(kBusiName)).c_str());
    m_list.SetItemTextByKey(item, "effective_date", FormatDateText(row.GetStringEx(kEffectiveDate)).c_str());
    m_list.SetItemTextByKey(item, "max_days", FormatDateText(row.GetStringEx(kMaxDays)).c_str());
  }
}

int CLegalDocSignDlg::CollectTicked(ArrayListMsg& out) {
  int count = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (CellText(m_list, row, "select") != kTickOn) continue;
    CListRow sign;
    // The order of the fields matters: MarkSigned finds the legal id again as field 1 of each row.
    sign.Add(CellText(m_list, row, "busi_id"));
    sign.Add(CellText(m_list, row, "legal_id"));
    sign.Add(CellText(m_list, row, "version"));
    out.AddValue(sign);
    ++count;
  }
  return count;
}

void CLegalDocSignDlg::MarkSigned(const ArrayListMsg& signRows) {
  for (unsigned i = 0; i < signRows.size(); ++i) {
    const int row = m_list.FindRowByCellText("legal_id", signRows.GetStringEx(i, 1).c_str(), 0);
    if (row >= 0) m_list.SetItemTextByKey(row, "select", kTickNone);
  }
}

// Looks for kTickOff only, so rows already ticked do not count; OnInitDialog asks before the user
// can tick any.
bool CLegalDocSignDlg::HasUnsigned() {
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (CellText(m_list, row, "select") == kTickOff) return true;
  return false;
}

void CLegalDocSignDlg::ToggleTick(int row, int column) {
  // A click beside the rows gives row -1, and a click on another column must not change the tick.
  if (row < 0 || row >= m_list.GetItemCount() || column != m_list.FindColumnById("select")) return;
  const std::string state = CellText(m_list, row, "select");
  // kTickNone matches neither branch, so a signed row stays as it is.
  if (state == kTickOff) m_list.SetItemTextByKey(row, "select", kTickOn);
  else if (state == kTickOn) m_list.SetItemTextByKey(row, "select", kTickOff);
}

void CLegalDocSignDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  ToggleTick(click->iItem, click->iSubItem);
  *result = 0;
}

void CLegalDocSignDlg::OnSign() {
  CAppContext& context = CAppContext::Instance();
  ArrayListMsg signRows;
  const int ticked = CollectTicked(signRows);
  if (m_mode == kBusiness) {
    // The count is compared with all preset rows, including any that FillDocList passed over, so
    // preset rows must belong to m_seat. With three of them, two ticks are refused and three end
    // the dialog with IDOK.
    if (ticked == int(m_presetRows.size())) EndDialog(IDOK);
    else context.ShowMessage("业务开通必须要签约所有相应的法律文本才能进行!", this);
    return;
  }
  if (ticked == 0) {
    context.ShowMessage("请至少选择一项法律文本进行签约!");
    return;
  }
  ReqSignLegalDoc request;
  request.oper_flag = 1;
  request.acct_no = context.GetUserId();
  request.member_id = m_seat;
  request.alm_sign_info = signRows;
  RspHeader answer;
  // On failure the ticks stay, so the user can send the same choice again.
  if (CTradeHandler::Instance().SignLegalDoc(answer, request, "法律文本签约", kShowFailures) != 0) return;
  context.ShowMessage("签订成功");
  // The list is not queried again; the rows just signed change to kTickNone, which keeps them out
  // of the next request.
  MarkSigned(signRows);
}

void CLegalDocSignDlg::OnDetail() {
  // The two keys name this list's own version and date columns.
  ShowSelectedLegalDoc(m_list, "version", "effective_date", CLegalDocInfoDlg::kFromSigning);
}
