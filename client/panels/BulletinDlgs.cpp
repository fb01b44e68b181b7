/*
 * Shows the session's unread bulletins in a list and the text of one bulletin in a modal detail
 * view. The list is filled from the application context; opening a row sends its id and title as a
 * query, shows the first row of the answer and then takes the row out of the list. The button and
 * the double click both end in Open, the one with the selection mark, the other with the clicked
 * row. SetNotice has to run before DoModal, because the detail view copies its strings into the
 * controls only while it initialises.
 */
#include "client/panels/BulletinDlgs.h"

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/messages/MsgReference.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/TradeHandler.h"

namespace {

// Height in pixels kept free below the list for the open button.
constexpr int kButtonStrip = 40;
constexpr int kQueryShowsFailures = 2;
// FillList and Open address these columns by position, the id as column 0 and the title as column
// 1, so their order here must not change alone.
const std::vector<std::pair<const char*, const char*>> kUnreadColumns = {{"Seq", "公告序号"}, {"Title", "公告标题"}};

}  // namespace

// Short rows are dropped, so an index in the result need not be the index in the answer: with cell
// counts 4, 2 and 4 the result has two rows, the second being the answer's third.
std::vector<BulletinRow> BulletinRows(const ArrayListMsg& result) {
  std::vector<BulletinRow> rows;
  for (unsigned i = 0; i < result.size(); ++i) {
    const ArrayListMsg cells = result.GetValue(i);
    if (cells.size() < 4) continue;
    // Only the third cell, the text, goes through URL decoding; the others are taken as received.
    rows.push_back(
        {cells.GetStringEx(0), cells.GetStringEx(1), DecodeUrlText(cells.GetStringEx(2)), cells.GetStringEx(3)});
  }
  return rows;
}

// ---- the detail view ----

BEGIN_MESSAGE_MAP(CMemberNoticeDetailsDlg, CBaseDialog)
ON_BN_CLICKED(IDC_NOTICE_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CMemberNoticeDetailsDlg::CMemberNoticeDetailsDlg(CWnd* parent) : CBaseDialog(IDD_NOTICE_DETAILS, parent, false) {}

void CMemberNoticeDetailsDlg::SetNotice(const std::string& title, const std::string& publishTime,
                                        const std::string& content) {
  m_title = title;
  m_time = publishTime;
  m_content = content;
}

BOOL CMemberNoticeDetailsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_NOTICE_TITLE, m_title.c_str());
  SetDlgItemText(IDC_NOTICE_TIME, m_time.c_str());
  SetDlgItemText(IDC_NOTICE_CONTENT, m_content.c_str());
  CenterWindow();
  return TRUE;
}

void CMemberNoticeDetailsDlg::LoadTexts() {
  SetWindowText(CustomText("Notice detail", "公告详情").c_str());
  SetDlgItemText(IDC_NOTICE_TITLE_LABEL, CustomText("Notice Title", "公告标题").c_str());
  SetDlgItemText(IDC_NOTICE_TIME_LABEL, CustomText("Notice Time", "发布时间").c_str());
  SetDlgItemText(IDC_NOTICE_CONTENT_LABEL, CustomText("Notice content", "公告内容").c_str());
  SetDlgItemText(IDC_NOTICE_CLOSE, CustomText("Close", "关闭").c_str());
}

void CMemberNoticeDetailsDlg::ApplySkin() {
  CBaseDialog::ApplySkin();
  HWND content = ::GetDlgItem(m_hWnd, IDC_NOTICE_CONTENT);
  if (!content) return;
  ::SendMessage(content, EM_SETBKGNDCOLOR, 0, SchemeColor("clrbk"));
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  // Only the colour is marked as valid, so font and size of the text stay as they are.
  format.dwMask = CFM_COLOR;
  format.dwEffects = 0;  // the colour below, not the automatic one
  format.crTextColor = SchemeColor("clrText");
  ::SendMessage(content, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void CMemberNoticeDetailsDlg::OnCloseButton() { EndDialog(IDOK); }

// ---- the unread list ----

BEGIN_MESSAGE_MAP(CUnReadBulletinsDlg, CListBaseDlg)
ON_BN_CLICKED(IDC_BULLETIN_OPEN, OnOpenButton)
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
END_MESSAGE_MAP()

CUnReadBulletinsDlg::CUnReadBulletinsDlg(CWnd* parent) : CListBaseDlg(IDD_UNREAD_BULLETINS, parent, false) {
  SetListName("UnReadBulletins");
}

BOOL CUnReadBulletinsDlg::CreateList(CWnd* parent) { return Create(IDD_UNREAD_BULLETINS, parent); }

BOOL CUnReadBulletinsDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  // Sends the current client size as a size message, so that size handling runs once for the
  // finished window without waiting for the user to resize it.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}

void CUnReadBulletinsDlg::LoadTexts() {
  SetWindowText(CustomText("No Read Notice", "未读公告").c_str());
  SetDlgItemText(IDC_BULLETIN_OPEN, CustomText("Notice detail", "公告详情").c_str());
}

void CUnReadBulletinsDlg::LoadListColumns() {
  HoldingColumnFile("UnReadBulletins", kUnreadColumns);
  CListBaseDlg::LoadListColumns();
}

// Open reads the id and the title back from the cells written here, so they are also what the
// query sends. With no bulletins nothing is selected, and opening reports the missing selection.
void CUnReadBulletinsDlg::FillList() {
  const ArrayListMsg bulletins = CAppContext::Instance().GetNoReadBulletinList();
  for (unsigned i = 0; i < bulletins.size(); ++i) {
    const ArrayListMsg cells = bulletins.GetValue(i);
    const int row = m_list.InsertItem(int(i), cells.GetStringEx(0).c_str());
    if (row >= 0 && m_list.GetColumnCount() > 1) m_list.SetItemText(row, 1, cells.GetStringEx(1).c_str());
  }
  if (m_list.GetItemCount() > 0) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // OpenSelected reads the selection mark and not the selected state, so both are set.
    m_list.SetSelectionMark(0);
  }
}

void CUnReadBulletinsDlg::RelayoutList() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  CRect client;
  GetClientRect(&client);
  // The button is centred in the strip below the list. A client area of 300 by 200 gives a list of
  // 300 by 160, and a button of 80 by 24 lands at x 110, y 168. Below a height of 40 the list gets
  // height 0 instead of a negative one.
  m_list.MoveWindow(0, 0, client.Width(), std::max(0, int(client.Height()) - kButtonStrip), TRUE);
  if (CWnd* button = GetDlgItem(IDC_BULLETIN_OPEN)) {
    CRect r;
    button->GetWindowRect(&r);
    button->MoveWindow((client.Width() - r.Width()) / 2, client.Height() - kButtonStrip / 2 - r.Height() / 2, r.Width(),
                       r.Height(), TRUE);
  }
}

void CUnReadBulletinsDlg::OpenSelected() { Open(m_list.GetSelectionMark()); }

void CUnReadBulletinsDlg::OnOpenButton() { OpenSelected(); }

void CUnReadBulletinsDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double click beside the rows carries the item -1, which Open answers with its message about
  // the missing selection.
  Open(activate ? activate->iItem : -1);
  *result = 0;
}

// The row leaves the list once the query succeeds, even when the answer holds no bulletin to show.
// A failed query returns early and keeps the row, so it can be opened again.
void CUnReadBulletinsDlg::Open(int row) {
  CAppContext& app = CAppContext::Instance();
  if (row < 0 || row >= m_list.GetItemCount()) {
    app.ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  ReqQueryBulletins request;
  request.oper_flag = 1;
  request.bulletin_id = m_list.GetItemText(row, 0).GetString();
  request.title = m_list.GetColumnCount() > 1 ? m_list.GetItemText(row, 1).GetString() : "";
  RspAlmList answer;
  if (CTradeHandler::Instance().QueryBulletins(answer, request, kQueryShowsFailures) != 0) {
    app.ShowMessage(CustomText("Connect Server Fail", "交易超时"), this);
    return;
  }
  if (answer.list.size() > 0) {
    // The first row of the answer, whole or not.
    const ArrayListMsg first = answer.list.GetValue(0);
    CMemberNoticeDetailsDlg details(this);
    // Time is cell 3 and text is cell 2, while SetNotice takes the time before the text.
    details.SetNotice(first.GetStringEx(1), first.GetStringEx(3), DecodeUrlText(first.GetStringEx(2)));
    details.DoModal();
  }
  m_list.DeleteItem(row);
  if (m_list.GetItemCount() == 0) {
    EndDialog(IDOK);  // the last one read: the list closes
    return;
  }
  // Selects the row that moved up, or the new last one. Of three rows, opening row 1 leaves the
  // former row 2 selected at index 1; opening row 2 gives min(2, 1), again index 1.
  const int next = std::min(row, m_list.GetItemCount() - 1);
  m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(next);
}

// A modeless window: Escape and the close box hide it.
void CUnReadBulletinsDlg::OnCancel() { ShowWindow(SW_HIDE); }
