#include "client/shell/StatusBars.h"

#include <cstdio>
#include <list>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/ShellResource.h"

namespace {
// Notifications the status bar follows.
constexpr int kGroupConnection = 30;
constexpr UINT kMsgConnection = 3067;
constexpr int kGroupSystemInit = 32;
constexpr UINT kMsgSystemInit = 3070;
constexpr int kGroupPrompts = 48;
constexpr UINT kMsgPromptStored = 3113;
// Notifications the information bar follows.
constexpr int kGroupHoldings = 21;
constexpr UINT kMsgPositionsUpdated = 3051;
constexpr int kGroupFundSummary = 23;
constexpr UINT kMsgFundSummary = 3123;
constexpr int kGroupFloatingPL = 50;
constexpr UINT kMsgFloatingPL = 3117;

constexpr int kPaneGap = 20;
constexpr int kDatePaneWidth = 170;
constexpr int kConnectionPaneWidth = 130;
constexpr int kCellWidth = 130;
constexpr int kCaptionTop = 2;
constexpr int kCaptionHeight = 19;
constexpr int kValueHeight = 17;
constexpr int kMoneyDecimals = 2;

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
}

constexpr int kStatusBarGroups[] = {kGroupConnection, kGroupSystemInit, kGroupPrompts};
constexpr int kInfoBarGroups[] = {kGroupHoldings, kGroupFundSummary, kGroupFloatingPL};

template <size_t N>
void JoinGroups(const int (&groups)[N], HWND window) {
  for (int group : groups) CMsgNotifyMgr::Instance().Register(group, window);
}

// Leaves the groups once; the handle is cleared.
template <size_t N>
void LeaveGroups(const int (&groups)[N], HWND& window) {
  if (!window) return;
  for (int group : groups) CMsgNotifyMgr::Instance().Unregister(group, window);
  window = nullptr;
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}
}  // namespace

// ---- status bar ----

BEGIN_MESSAGE_MAP(CMyStatusBarDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgConnection, OnConnectionState)
ON_MESSAGE(kMsgSystemInit, OnRepaint)
ON_MESSAGE(kMsgPromptStored, OnRepaint)
END_MESSAGE_MAP()

CMyStatusBarDlg::CMyStatusBarDlg(CWnd* parent) : CBaseDialog(IDD_STATUS_BAR, parent, false) {}

BOOL CMyStatusBarDlg::CreateBar(CWnd* parent) { return Create(IDD_STATUS_BAR, parent); }

BOOL CMyStatusBarDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_connectionState = CConnectStateMgr::Instance().IsConnected();
  m_registered = m_hWnd;
  JoinGroups(kStatusBarGroups, m_hWnd);
  return TRUE;
}

void CMyStatusBarDlg::PostNcDestroy() {
  LeaveGroups(kStatusBarGroups, m_registered);
  CBaseDialog::PostNcDestroy();
}

LRESULT CMyStatusBarDlg::OnConnectionState(WPARAM wParam, LPARAM) {
  m_connectionState = static_cast<short>(LOWORD(wParam));
  Invalidate();
  return 0;
}

LRESULT CMyStatusBarDlg::OnRepaint(WPARAM, LPARAM) {
  Invalidate();
  return 0;
}

std::string CMyStatusBarDlg::PromptText() { return " 共 " + std::to_string(CTipsStore::Instance().GetCount()) + " "; }

std::string CMyStatusBarDlg::UnreadText() {
  return " 未读 " + std::to_string(CTipsStore::Instance().CountUnread()) + "   ";
}

std::string CMyStatusBarDlg::LatestPromptText() {
  std::list<PromptMsg> unread;
  CTipsStore::Instance().GetTips(unread, 2);
  return unread.empty() ? std::string() : unread.back().title;
}

std::string CMyStatusBarDlg::DateText() const {
  return "交易日期 " + FormatDateText(CAppContext::Instance().GetExchDate());
}

std::string CMyStatusBarDlg::ConnectionText() const {
  switch (m_connectionState) {
    case 0:
      return "连接状态 断开";
    case 1:
      return "连接状态 连接";
    default:
      return "连接状态";
  }
}

void CMyStatusBarDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  FillColor(dc, rc, SchemeColor("StatusBarBk"));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("clrText"));
  HFONT font = SchemeFont("StatusBar");
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  // Prompts from the left, the date and connection panes from the right.
  RECT connection = {rc.right - kConnectionPaneWidth, 0, rc.right, rc.bottom};
  RECT date = {connection.left - kDatePaneWidth, 0, connection.left, rc.bottom};
  const std::string texts[] = {PromptText(), UnreadText(), LatestPromptText()};
  int x = kPaneGap;
  for (const std::string& text : texts) {
    RECT pane = {x, 0, date.left, rc.bottom};
    ::DrawTextA(dc, text.c_str(), -1, &pane, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    x += TextWidth(dc, text) + kPaneGap;
  }
  const std::string dateText = DateText();
  ::DrawTextA(dc, dateText.c_str(), -1, &date, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const std::string connectionText = ConnectionText();
  RECT inset = connection;
  inset.left += kPaneGap;
  ::DrawTextA(dc, connectionText.c_str(), -1, &inset, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// ---- customer information bar ----

BEGIN_MESSAGE_MAP(CCustomInfoDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgPositionsUpdated, OnFundsChanged)
ON_MESSAGE(kMsgFundSummary, OnFundsChanged)
ON_MESSAGE(kMsgFloatingPL, OnFundsChanged)
END_MESSAGE_MAP()

CCustomInfoDlg::CCustomInfoDlg(CWnd* parent) : CBaseDialog(IDD_CUSTOM_INFO, parent, false) {}

BOOL CCustomInfoDlg::CreateBar(CWnd* parent) { return Create(IDD_CUSTOM_INFO, parent); }

BOOL CCustomInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_registered = m_hWnd;
  JoinGroups(kInfoBarGroups, m_hWnd);
  return TRUE;
}

void CCustomInfoDlg::PostNcDestroy() {
  LeaveGroups(kInfoBarGroups, m_registered);
  CBaseDialog::PostNcDestroy();
}

LRESULT CCustomInfoDlg::OnFundsChanged(WPARAM, LPARAM) {
  Invalidate();
  return 0;
}

std::vector<CCustomInfoDlg::Cell> CCustomInfoDlg::Cells() const {
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  return {{"", CAppContext::Instance().GetUserName()},
          {"可用资金", FormatRoundedAmount(funds.GetCanUseWithOffsetQuota(), kMoneyDecimals)}};
}

void CCustomInfoDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  FillColor(dc, rc, SchemeColor("CustomInfoBK"));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("CustomInfoText"));
  HFONT font = SchemeFont("CustomInfoContent");
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  int x = 0;
  for (const Cell& cell : Cells()) {
    RECT caption = {x, kCaptionTop, x + kCellWidth, kCaptionTop + kCaptionHeight};
    RECT value = {x, caption.bottom, x + kCellWidth, caption.bottom + kValueHeight};
    // The name cell has no caption: its value takes the whole height.
    if (cell.caption.empty()) value = RECT{x, 0, x + kCellWidth, rc.bottom};
    else ::DrawTextA(dc, cell.caption.c_str(), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::DrawTextA(dc, cell.value.c_str(), -1, &value, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    x += kCellWidth;
  }
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}
