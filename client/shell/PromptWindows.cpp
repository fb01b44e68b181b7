/*
 * Shows the stored prompts in two windows: one displays a single prompt with buttons to its
 * neighbours, the other lists them by a filter. CTipsStore is the common source and is read afresh
 * for each display, so neither window holds the list of prompts. Prompts are identified by their
 * sequence number, which is turned into a position only when needed. The list opens nothing
 * itself: a double click posts the number to the main window.
 */
#include "client/shell/PromptWindows.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <vector>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/ShellMessages.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr int kButtonGap = 10;
constexpr int kExtraHeight = 100;
constexpr int kFilterRowHeight = 44;
constexpr int kListRowHeight = 24;
const char kPromptListName[] = "QueryTips";
// The columns of the prompt list when its column file names none.
const struct {
  const char* key;
  const char* caption;
  int width;
} kPromptColumns[] = {{"num", "序号", 50}, {"title", "标题", 120}, {"content", "内容", 300}, {"status", "状态", 60}};

// The prompts of the store in their order.
std::vector<PromptMsg> StoredPrompts() {
  // Filter 0 asks the store for all prompts. The copy into a vector gives access by position,
  // which the list lacks.
  std::list<PromptMsg> all;
  CTipsStore::Instance().GetTips(all, 0);
  return std::vector<PromptMsg>(all.begin(), all.end());
}

// The position of the prompt of a sequence number among the stored ones, -1
// when the store has none. Numbers go on counting after the store was
// cleared, so a number is not always a position.
int PositionOf(const std::vector<PromptMsg>& prompts, int sequence) {
  // With stored ids 5, 6 and 7, sequence 6 gives position 1, which ShowTip captions as "(2/3)".
  for (size_t i = 0; i < prompts.size(); ++i)
    if (prompts[i].id == sequence) return static_cast<int>(i);
  return -1;
}
}  // namespace

// ---- one prompt ----

BEGIN_MESSAGE_MAP(CTipsDlg, CBaseDialog)
ON_BN_CLICKED(IDC_TIPS_PREVIOUS, OnPrevious)
ON_BN_CLICKED(IDC_TIPS_NEXT, OnNext)
END_MESSAGE_MAP()

CTipsDlg::CTipsDlg(CWnd* parent) : CBaseDialog(IDD_TIPS, parent, true) {}

BOOL CTipsDlg::CreateTips(CWnd* parent) { return Create(IDD_TIPS, parent); }

BOOL CTipsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText(m_caption.c_str());
  // The browsing buttons' tool tips, when the language gives them.
  if (m_tip.Create(this)) {
    if (CWnd* previous = GetDlgItem(IDC_TIPS_PREVIOUS)) m_tip.AddTool(previous, m_previousTip.c_str());
    if (CWnd* next = GetDlgItem(IDC_TIPS_NEXT)) m_tip.AddTool(next, m_nextTip.c_str());
    m_tip.Activate(!m_previousTip.empty() || !m_nextTip.empty());
  }
  // Catches up on a ShowTip that came before the window existed; the caption and body were kept
  // then, but nothing was laid out.
  if (!m_caption.empty() && !m_body.empty()) LayOut();
  return TRUE;
}

// The tool tip control sees the buttons' mouse messages only when they are relayed to it before
// being dispatched.
BOOL CTipsDlg::PreTranslateMessage(MSG* msg) {
  if (m_tip.GetSafeHwnd() && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) m_tip.RelayEvent(msg);
  return CBaseDialog::PreTranslateMessage(msg);
}

void CTipsDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  // Tool tips of the two browsing buttons; empty unless the language has them.
  m_previousTip = language.GetTipsText("TipsLast", "");
  m_nextTip = language.GetTipsText("TipsNext", "");
}

void CTipsDlg::ShowTip(int sequence) {
  const std::vector<PromptMsg> prompts = StoredPrompts();
  const int position = PositionOf(prompts, sequence);
  // An unknown number leaves the prompt on display, and m_current with it, unchanged.
  if (position < 0) return;
  const PromptMsg& tip = prompts[position];
  m_current = sequence;
  char caption[512];
  // A long title is cut to fit the 512 bytes, the terminating zero included.
  std::snprintf(caption, sizeof caption, "(%d/%d)%s", position + 1, static_cast<int>(prompts.size()),
                tip.title.c_str());
  m_caption = caption;
  m_body = tip.body;
  if (!m_hWnd) return;
  SetWindowText(m_caption.c_str());
  LayOut();
}

// The text is laid out first because its height decides the dialog's, and the client area is read
// again after the resize because the buttons are placed by it. Content 60 high gives a window of
// 160.
void CTipsDlg::LayOut() {
  CRect client;
  GetClientRect(&client);
  if (!m_tips.GetSafeHwnd()) m_tips.Create(this, client);
  m_tips.SetTipText(m_body.c_str());
  m_tips.Layout(nullptr);
  // The dialog grows around the text, the buttons along its bottom.
  CRect window;
  GetWindowRect(&window);
  const int height = m_tips.GetContentHeight() + kExtraHeight;
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  GetClientRect(&client);
  // Leaves a strip of 44 at the bottom for the buttons; the limit of 0 keeps a very small window
  // from producing a negative height.
  m_tips.MoveWindow(0, 0, client.Width(), std::max(0, client.Height() - 2 * kButtonGap - 24));
  CWnd* previous = GetDlgItem(IDC_TIPS_PREVIOUS);
  CWnd* next = GetDlgItem(IDC_TIPS_NEXT);
  CWnd* ok = GetDlgItem(IDOK);
  if (!previous || !next || !ok) return;
  CRect size;
  previous->GetWindowRect(&size);
  const int top = client.bottom - kButtonGap - size.Height();
  previous->MoveWindow(kButtonGap, top, size.Width(), size.Height());
  // With buttons 70 wide, the first runs from 10 to 80 and this one starts at 90.
  next->MoveWindow(size.Width() + 2 * kButtonGap, top, size.Width(), size.Height());
  ok->GetWindowRect(&size);
  ok->MoveWindow(client.right - kButtonGap - size.Width(), top, size.Width(), size.Height());
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Browsing goes by the prompts' order in the store and marks nothing read:
// only the main window's showing does.
void CTipsDlg::OnPrevious() { ShowNeighbour(-1); }

void CTipsDlg::OnNext() { ShowNeighbour(1); }

// The position is looked up again because the store may have changed since the prompt was shown.
// If the current prompt is gone nothing happens, and the two ends do not wrap round.
void CTipsDlg::ShowNeighbour(int step) {
  const std::vector<PromptMsg> prompts = StoredPrompts();
  const int position = PositionOf(prompts, m_current);
  if (position < 0) return;
  const int next = position + step;
  if (next >= 0 && next < static_cast<int>(prompts.size())) ShowTip(prompts[next].id);
}

// ---- the list of prompts ----

BEGIN_MESSAGE_MAP(CQueryTipsDlg, CBaseDialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_QUERY_TIPS_ALL, OnFilterAll)
ON_BN_CLICKED(IDC_QUERY_TIPS_READ, OnFilterRead)
ON_BN_CLICKED(IDC_QUERY_TIPS_UNREAD, OnFilterUnread)
ON_NOTIFY(NM_DBLCLK, IDC_QUERY_TIPS_LIST, OnRowDoubleClick)
ON_MESSAGE(kMsgPromptsChanged, OnPromptsChanged)
END_MESSAGE_MAP()

CQueryTipsDlg::CQueryTipsDlg(CWnd* parent) : CBaseDialog(IDD_QUERY_TIPS, parent, true) {}

BOOL CQueryTipsDlg::CreateList(CWnd* parent) { return Create(IDD_QUERY_TIPS, parent); }

void CQueryTipsDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_QUERY_TIPS_LIST, m_list);
}

BOOL CQueryTipsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list.SetOwnItemData(false);
  ApplyListStyle(&m_list, kListRowHeight);
  LoadColumns();
  // The handle is kept apart because m_hWnd is already null when PostNcDestroy has to unregister
  // it.
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupPrompts, m_hWnd);
  // Comes last, as it fills the rows and needs the columns to be there.
  SetFilter(m_filter);
  return TRUE;
}

void CQueryTipsDlg::PostNcDestroy() {
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kGroupPrompts, m_registered);
  m_registered = nullptr;
  CBaseDialog::PostNcDestroy();
}

void CQueryTipsDlg::OnCancel() {
  ShowWindow(SW_HIDE);
  CBaseDialog::OnCancel();
}

// Before creation the filter is only remembered; OnInitDialog applies it through this same method.
void CQueryTipsDlg::SetFilter(int filter) {
  m_filter = filter;
  if (!m_hWnd) return;
  // Relies on the three button ids being consecutive: filter 1 checks the second button, 2 the
  // third and any other value the first.
  CheckRadioButton(IDC_QUERY_TIPS_ALL, IDC_QUERY_TIPS_UNREAD,
                   IDC_QUERY_TIPS_ALL + (filter == 1   ? 1
                                         : filter == 2 ? 2
                                                       : 0));
  Refresh();
}

void CQueryTipsDlg::LoadColumns() {
  m_list.ResetList();
  // A file that loads but yields no column counts as missing, so the list is never left without
  // columns.
  if (m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath(kPromptListName).c_str()) && m_list.GetColumnCount() > 0)
    return;
  std::vector<CString> keys;
  for (const auto& column : kPromptColumns) {
    // The key count serves as the column index, so the keys stay in step with the columns from 0
    // to 3.
    m_list.InsertColumn(static_cast<int>(keys.size()), column.caption, LVCFMT_LEFT, column.width);
    keys.emplace_back(column.key);
  }
  m_list.SetColumnKeys(keys);
}

// Rebuilds all rows from the store under the current filter, so a selection does not survive. The
// id goes into the row's item data, where RowSequences and the double click find it.
void CQueryTipsDlg::Refresh() {
  m_list.DeleteAllItems();
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, m_filter);
  for (const PromptMsg& tip : tips) {
    const int row = m_list.InsertItemWithData(m_list.GetItemCount(), static_cast<DWORD_PTR>(tip.id));
    if (row < 0) continue;
    // The number shown is the id plus one, so id 0 reads "1". It is not the position in the list
    // and can differ from the one in CTipsDlg's caption.
    m_list.SetItemTextByKey(row, "num", std::to_string(tip.id + 1).c_str());
    m_list.SetItemTextByKey(row, "title", tip.title.c_str());
    m_list.SetItemTextByKey(row, "content", tip.body.c_str());
    m_list.SetItemTextByKey(row, "status", tip.read ? "已读" : "未读");
  }
}

std::vector<int> CQueryTipsDlg::RowSequences() {
  std::vector<int> out;
  for (int row = 0; row < m_list.GetItemCount(); ++row) out.push_back(static_cast<int>(m_list.GetItemData(row)));
  return out;
}

std::string CQueryTipsDlg::RowText(int row) {
  std::string text;
  for (int column = 0; column < m_list.GetColumnCount(); ++column) {
    if (column) text += "  ";
    text += m_list.GetItemText(row, column).GetString();
  }
  return text;
}

LRESULT CQueryTipsDlg::OnPromptsChanged(WPARAM, LPARAM) {
  Refresh();
  return 1;
}

void CQueryTipsDlg::OnRowDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double click on the empty part of the list arrives with item -1.
  if (!activate || activate->iItem < 0 || activate->iItem >= m_list.GetItemCount()) return;
  const DWORD_PTR sequence = m_list.GetItemData(activate->iItem);
  // Posted, so the list finishes handling the click before the main window acts on it.
  CAppContext::Instance().PostMainWndMsg(kMsgShowPrompt, static_cast<WPARAM>(sequence), 0);
}

void CQueryTipsDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive before DoDataExchange has attached the list, hence the test. A height of
  // 300 leaves 256 for the list, and one below 44 leaves 0.
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.MoveWindow(0, kFilterRowHeight, cx, std::max(0, cy - kFilterRowHeight));
}
