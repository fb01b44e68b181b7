#include "client/shell/PromptWindows.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <vector>

#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr int kGroupPrompts = 48;
constexpr UINT kMsgPromptsChanged = 3113;
constexpr UINT kMsgShowPrompt = 3048;
constexpr int kButtonGap = 10;
constexpr int kExtraHeight = 100;
constexpr int kFilterRowHeight = 44;

// The prompts of the store in their order.
std::vector<PromptMsg> StoredPrompts() {
  std::list<PromptMsg> all;
  CTipsStore::Instance().GetTips(all, 0);
  return std::vector<PromptMsg>(all.begin(), all.end());
}

// The position of the prompt of a sequence number among the stored ones, -1
// when the store has none. Numbers go on counting after the store was
// cleared, so a number is not always a position.
int PositionOf(const std::vector<PromptMsg>& prompts, int sequence) {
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
  if (!m_caption.empty() && !m_body.empty()) LayOut();
  return TRUE;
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
  if (position < 0) return;
  const PromptMsg& tip = prompts[position];
  m_current = sequence;
  char caption[512];
  std::snprintf(caption, sizeof caption, "(%d/%d)%s", position + 1, static_cast<int>(prompts.size()),
                tip.title.c_str());
  m_caption = caption;
  m_body = tip.body;
  if (!m_hWnd) return;
  SetWindowText(m_caption.c_str());
  LayOut();
}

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
  m_tips.MoveWindow(0, 0, client.Width(), std::max(0, client.Height() - 2 * kButtonGap - 24));
  CWnd* previous = GetDlgItem(IDC_TIPS_PREVIOUS);
  CWnd* next = GetDlgItem(IDC_TIPS_NEXT);
  CWnd* ok = GetDlgItem(IDOK);
  if (!previous || !next || !ok) return;
  CRect size;
  previous->GetWindowRect(&size);
  const int top = client.bottom - kButtonGap - size.Height();
  previous->MoveWindow(kButtonGap, top, size.Width(), size.Height());
  next->MoveWindow(size.Width() + 2 * kButtonGap, top, size.Width(), size.Height());
  ok->GetWindowRect(&size);
  ok->MoveWindow(client.right - kButtonGap - size.Width(), top, size.Width(), size.Height());
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Browsing goes by the prompts' order in the store and marks nothing read:
// only the main window's showing does.
void CTipsDlg::OnPrevious() { ShowNeighbour(-1); }

void CTipsDlg::OnNext() { ShowNeighbour(1); }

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
ON_LBN_DBLCLK(IDC_QUERY_TIPS_LIST, OnRowDoubleClick)
ON_MESSAGE(kMsgPromptsChanged, OnPromptsChanged)
END_MESSAGE_MAP()

CQueryTipsDlg::CQueryTipsDlg(CWnd* parent) : CBaseDialog(IDD_QUERY_TIPS, parent, true) {}

BOOL CQueryTipsDlg::CreateList(CWnd* parent) { return Create(IDD_QUERY_TIPS, parent); }

BOOL CQueryTipsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupPrompts, m_hWnd);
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

void CQueryTipsDlg::SetFilter(int filter) {
  m_filter = filter;
  if (!m_hWnd) return;
  CheckRadioButton(IDC_QUERY_TIPS_ALL, IDC_QUERY_TIPS_UNREAD,
                   IDC_QUERY_TIPS_ALL + (filter == 1   ? 1
                                         : filter == 2 ? 2
                                                       : 0));
  Refresh();
}

void CQueryTipsDlg::Refresh() {
  SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_RESETCONTENT, 0, 0);
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, m_filter);
  for (const PromptMsg& tip : tips) {
    const std::string row =
        std::to_string(tip.id + 1) + "  " + tip.title + "  " + tip.body + "  " + (tip.read ? "已读" : "未读");
    const LRESULT index =
        SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    if (index >= 0) SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_SETITEMDATA, index, tip.id);
  }
}

std::vector<int> CQueryTipsDlg::RowSequences() {
  std::vector<int> out;
  const int count = static_cast<int>(SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    out.push_back(static_cast<int>(SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETITEMDATA, row, 0)));
  return out;
}

std::string CQueryTipsDlg::RowText(int row) {
  char text[1024] = "";
  const LRESULT length = SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETTEXTLEN, row, 0);
  if (length < 0 || length >= static_cast<LRESULT>(sizeof text)) return "";
  SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
  return text;
}

LRESULT CQueryTipsDlg::OnPromptsChanged(WPARAM, LPARAM) {
  Refresh();
  return 1;
}

void CQueryTipsDlg::OnRowDoubleClick() {
  const LRESULT row = SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return;
  const LRESULT sequence = SendDlgItemMessage(IDC_QUERY_TIPS_LIST, LB_GETITEMDATA, row, 0);
  CAppContext::Instance().PostMainWndMsg(kMsgShowPrompt, static_cast<WPARAM>(sequence), 0);
}

void CQueryTipsDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  if (CWnd* list = GetDlgItem(IDC_QUERY_TIPS_LIST))
    list->MoveWindow(0, kFilterRowHeight, cx, std::max(0, cy - kFilterRowHeight));
}
