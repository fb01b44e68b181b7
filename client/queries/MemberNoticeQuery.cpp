/*
 * Queries bulletins by number, title and date range in one unpaged answer and opens a chosen one
 * in a modal view. A query checks the date order, clears the list, reads the filter controls into
 * a request and writes the decoded rows into the list. The detail view sends no request of its
 * own: it takes its texts back from the list cells, so the list is the one place where the
 * bulletins are kept. The filter controls have to exist before their limits and default dates are
 * set.
 */
#include "client/queries/MemberNoticeQuery.h"

#include <commctrl.h>

#include "client/business/DateControls.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/BulletinDlgs.h"
#include "client/queries/QueryWindowBase.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kListId = 0;
constexpr int kNumberLength = 16;
constexpr int kNoticeRowHeight = 24;
const char kNoticeListName[] = "MemberNotice";

std::string Caption() { return QueryText("Custom", "Announcement", "会员公告查询"); }

std::string Tip(const char* key, const char* fallback) { return CLanguageMgr::Instance().GetTipsText(key, fallback); }
}  // namespace

BEGIN_MESSAGE_MAP(CQueryMemberNoticeDlg, CUnPageQuery)
ON_BN_CLICKED(CQueryMemberNoticeDlg::kIdDetails, OnDetails)
ON_NOTIFY(NM_DBLCLK, kIdResultList, OnListDoubleClick)
ON_NOTIFY(NM_RCLICK, kIdResultList, OnListRightClickSwallowed)
END_MESSAGE_MAP()

CQueryMemberNoticeDlg::CQueryMemberNoticeDlg(CWnd* parent, bool hosted)
    : CUnPageQuery(kTemplateId, parent, hosted, Caption()) {
  m_listName = kNoticeListName;
  m_listId = kListId;
}

void CQueryMemberNoticeDlg::LoadTexts() { SetWindowText(Caption().c_str()); }

// The handle checks let this run before the pickers and the list have windows. The list style
// comes after the base call so that this dialog's row height of 24 is the one applied last.
void CQueryMemberNoticeDlg::ApplyColors() {
  CUnPageQuery::ApplyColors();
  for (CBaseDateTimeCtrl* picker : {&m_begin, &m_end})
    if (picker->GetSafeHwnd()) ApplyDateTimeColors(picker);
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, kNoticeRowHeight);
}

void CQueryMemberNoticeDlg::ApplyFonts() {
  HFONT font = SchemeFont("System");
  if (!font) return;
  // Walks the direct children by their sibling chain, so a control added later gets the font
  // without being named here. Windows nested inside a child are not reached.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CQueryMemberNoticeDlg::RegisterFilters() {
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE;
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  m_numberLabel.Create(QueryText("Custom", "Notice seq", "公告序号").c_str(), label, CRect(0, 0, 60, 22), this, 1536);
  // ES_NUMBER keeps typed input to digits; the title edit below takes free text.
  m_number.Create(edit | ES_NUMBER, CRect(0, 0, 100, 22), this, kIdNumber);
  m_titleLabel.Create(QueryText("Custom", "Notice Title", "公告标题").c_str(), label, CRect(0, 0, 60, 22), this, 1537);
  m_title.Create(edit, CRect(0, 0, 120, 22), this, kIdTitle);
  m_beginLabel.Create(QueryText("Custom", "BeginDate", "开始日期").c_str(), label, CRect(0, 0, 60, 22), this, 1538);
  m_begin.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 22), this, kIdBegin);
  m_endLabel.Create(QueryText("Custom", "EndDate", "结束日期").c_str(), label, CRect(0, 0, 60, 22), this, 1539);
  m_end.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 22), this, kIdEnd);
  m_details.Create(QueryText("Custom", "Notice detail", "公告详情").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   CRect(0, 0, 70, 22), this, kIdDetails);
  AddFilterPair(&m_numberLabel, &m_number);
  AddFilterPair(&m_titleLabel, &m_title);
  AddFilterPair(&m_beginLabel, &m_begin);
  AddFilterPair(&m_endLabel, &m_end);
  AddFilterControl(&m_details);
}

// The base call comes first because the text limit and the dates need the windows that
// RegisterFilters creates. Both ends of the range start on the same date, so an unchanged query
// covers a single day.
BOOL CQueryMemberNoticeDlg::OnInitDialog() {
  CUnPageQuery::OnInitDialog();
  LoadTexts();
  m_number.LimitText(kNumberLength);
  SetDateCtrlToExchDate(&m_begin);
  SetDateCtrlToExchDate(&m_end);
  return TRUE;
}

ReqQueryBulletins CQueryMemberNoticeDlg::BuildRequest() {
  ReqQueryBulletins req;
  req.oper_flag = 1;
  CString text;
  m_number.GetWindowText(text);
  req.bulletin_id = text.GetString();
  m_title.GetWindowText(text);
  req.title = text.GetString();
  req.s_exch_date = GetDlgDateText(this, kIdBegin);
  req.e_exch_date = GetDlgDateText(this, kIdEnd);
  return req;
}

void CQueryMemberNoticeDlg::Query() {
  // The dates are compared as text, which gives the right order only while GetDlgDateText puts the
  // year first and pads month and day. Equal dates pass and ask for one day.
  if (GetDlgDateText(this, kIdBegin) > GetDlgDateText(this, kIdEnd)) {
    ShowDateOrderMessage();
    return;
  }
  // Cleared before sending, so a failed or empty query leaves an empty list and not the rows of
  // the previous one.
  m_list.DeleteAllItems();
  ReqQueryBulletins req = BuildRequest();
  RspAlmList rsp;
  // Starts as a failure value, so only an answer that sets 0 gets as far as filling the list. When
  // RunWhileBusy returns false, the method leaves without touching the dialog again.
  int outcome = -1;
  if (!RunWhileBusy(this, [&] { outcome = CTradeHandler::Instance().QueryBulletins(rsp, req, 2); })) return;
  if (outcome != 0) return;
  if (rsp.list.size() == 0) {
    CAppContext::Instance().ShowMessage(Tip("NoRecord", "查询无公告"), this);
    return;
  }
  int index = 0;
  for (const BulletinRow& row : BulletinRows(rsp.list)) {
    m_list.InsertItem(index, "");
    m_list.SetItemText(index, "Seq", row.id.c_str());
    m_list.SetItemText(index, "Title", row.title.c_str());
    m_list.SetItemText(index, "Content", row.content.c_str());
    m_list.SetItemText(index, "PublishTime", row.publishTime.c_str());
    ++index;
  }
}

void CQueryMemberNoticeDlg::ShowDetails(int row) {
  // Covers a row of -1 (no selection, or a double click beside the rows) as well as an index past
  // the end, for example row 3 after a new query returned 2 rows.
  if (row < 0 || row >= m_list.GetItemCount()) {
    CAppContext::Instance().ShowMessage(Tip("SelNull", "当前没有选中项！"), this);
    return;
  }
  CMemberNoticeDetailsDlg details(this);
  details.SetNotice(m_list.GetCellTextById(row, "Title").GetString(),
                    m_list.GetCellTextById(row, "PublishTime").GetString(),
                    m_list.GetCellTextById(row, "Content").GetString());
  details.DoModal();
}

void CQueryMemberNoticeDlg::OnDetails() { ShowDetails(m_list.GetSelectionMark()); }

void CQueryMemberNoticeDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(header);
  ShowDetails(item ? item->iItem : -1);
}
