/*
 * Draws the shell's status bar, the customer information bar and the system information dialog.
 * The status bar works out its pane rectangles in Layout; painting, clicks and the cursor all read
 * those same rectangles, while most texts are fetched anew at each paint. The customer bar instead
 * keeps a list of cells with their values and compares new values with them, so that a small
 * change repaints one cell and a larger one lays out the whole row. The windows join their
 * notification groups in OnInitDialog and leave them in PostNcDestroy through a saved handle.
 */
#include "client/shell/StatusBars.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/business/PriceWarningMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/messages/MsgSystem.h"
#include "client/shell/NoticePopups.h"
#include "client/shell/ShellMessages.h"
#include "client/shell/ShellResource.h"
#include "client/shell/UnCaptionBaseDlg.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/TradeHandler.h"

namespace {
// Notifications the status bar follows.
constexpr int kGroupConnection = 30;
constexpr UINT kMsgConnection = 3067;
constexpr int kGroupSystemInit = 32;
constexpr UINT kMsgSystemInit = 3070;
// The same number as kMsgPromptsChanged in ShellMessages.h, which goes to the members of
// kGroupPrompts; the two must stay equal for the bar to follow the prompts.
constexpr UINT kMsgPromptStored = 3113;
constexpr LPARAM kPromptFilterAll = 0;
constexpr LPARAM kPromptFilterUnread = 2;
constexpr int kGroupRiskDegree = 60;
constexpr UINT kMsgRiskDegree = 3152;
constexpr UINT_PTR kRiskRefreshTimer = 1001;
constexpr int kRiskNoticeOperation = 2;
constexpr UINT kRiskRefreshDelayMs = 1000;
constexpr int kPriceWarningPaneWidth = 56;
constexpr int kRiskPaneExtra = 40;
// Notifications the information bar follows.
constexpr int kGroupHoldings = 21;
constexpr UINT kMsgPositionsUpdated = 3051;
constexpr int kGroupFundSummary = 23;
constexpr UINT kMsgFundSummary = 3123;
constexpr int kGroupFloatingPL = 50;
constexpr UINT kMsgFloatingPL = 3117;

constexpr int kPaneGap = 20;
constexpr int kDatePaneExtra = 40;
// Leaves room around the label for the inset and the icon. With a label 60 wide the pane is 136
// wide: the text runs from 20 to 80 and the icon from 100 (136 - kIconRightOffset) to 116, with 20
// free on either side of it.
constexpr int kConnectionPaneExtra = 76;
constexpr int kMenuPaneWidth = 45;
constexpr int kIconSize = 16;
constexpr int kIconRightOffset = 36;
constexpr UINT kConnectionIconId = 1000;
constexpr UINT kMsgPriceWarnings = 3114;
// The price-warning indicator: warnings met (3055) or deleted (3081) tell
// group 25; while one is met the icon blinks.
constexpr int kGroupPriceWarning = 25;
constexpr UINT kMsgWarningMet = 3055;
constexpr UINT kMsgWarningDeleted = 3081;
// Timer ids and control ids are separate number spaces, so 1000 and 1001 may serve here as timers
// and as the icons' control ids. The two timers share one window and must differ from each other.
constexpr UINT_PTR kPriceWarningTimer = 1000;
constexpr UINT kPriceWarningBlinkMs = 1000;
constexpr UINT kPriceWarningIconId = 1001;
// The system information's rows.
constexpr int kInfoLeft = 40;
constexpr int kInfoRowGap = 20;
constexpr int kInfoLabelExtra = 10;
constexpr int kInfoValueGap = 20;
constexpr int kInfoButtonGap = 10;
constexpr int kCaptionTop = 2;
constexpr int kCaptionHeight = 19;
constexpr int kValueHeight = 17;
constexpr int kMoneyDecimals = 2;

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
}

// The same array is used to join and to leave, so a group added here is also left. Its messages
// still need their own entries in the message map.
constexpr int kStatusBarGroups[] = {kGroupConnection, kGroupSystemInit, kGroupPrompts, kGroupRiskDegree,
                                    kGroupPriceWarning};
constexpr int kInfoBarGroups[] = {kGroupHoldings, kGroupFundSummary, kGroupFloatingPL};

template <size_t N>
void JoinGroups(const int (&groups)[N], HWND window) {
  for (int group : groups) CMsgNotifyMgr::Instance().Register(group, window);
}

// Leaves the groups once; the handle is cleared.
template <size_t N>
void LeaveGroups(const int (&groups)[N], HWND& window) {
  // Null means the window never joined or has already left.
  if (!window) return;
  for (int group : groups) CMsgNotifyMgr::Instance().Unregister(group, window);
  window = nullptr;
}

// The labels are read from the language table at every call and kept nowhere, so measuring and
// painting see the same current text.
std::string RiskLabel() { return TextOrDefault(CLanguageMgr::Instance().Custom.Risk, "风险度"); }
std::string DateLabel() { return TextOrDefault(CLanguageMgr::Instance().System.StatusBarExchDate, "交易日期"); }
std::string ConnectionLabel() { return TextOrDefault(CLanguageMgr::Instance().System.StatusBarQtState, "连接状态"); }
std::string ConnectedText() { return TextOrDefault(CLanguageMgr::Instance().System.StatusBarQtState_Con, "连接"); }
std::string DisconnectedText() {
  return TextOrDefault(CLanguageMgr::Instance().System.StatusBarQtState_DisCon, "断开");
}

// Measures with the font selected into `dc` at that moment, so the caller must first select the
// font it will draw with.
int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}
}  // namespace

// ---- status bar ----

std::string RiskGradeName(const std::string& code, std::string* colorKey) {
  // Several grades share a colour, so the colour key does not identify the grade. A code that is
  // not in the table comes back as its own name with the key RiskDegree4, which keeps an unknown
  // grade visible on the bar. `colorKey` may be null when only the name is wanted.
  static const struct {
    const char* code;
    const char* name;
    const char* color;
  } kGrades[] = {{"11", "正常", "RiskDegree1"},     {"21", "追保", "RiskDegree2"}, {"31", "相对强平", "RiskDegree3"},
                 {"41", "绝对强平", "RiskDegree3"}, {"61", "追债", "RiskDegree2"}, {"51", "爆仓", "RiskDegree3"}};
  for (const auto& grade : kGrades) {
    if (code != grade.code) continue;
    if (colorKey) *colorKey = grade.color;
    return grade.name;
  }
  if (colorKey) *colorKey = "RiskDegree4";
  return code;
}

int RiskPercent(const std::string& fraction) {
  // Two decimals first, as the bar shows the figure, then whole percent.
  const std::string rounded = FormatNumberText(fraction, false, 2, 2);
  // The cast cuts off the fraction, and the added half turns that into rounding. 0.29 * 100 is
  // slightly below 29 in floating point: without the half it would show 28, with it 29.49 is cut
  // to 29.
  return static_cast<int>(std::atof(rounded.c_str()) * 100 + 0.5);
}

BEGIN_MESSAGE_MAP(CMyStatusBarDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_MESSAGE(kMsgConnection, OnConnectionState)
ON_MESSAGE(kMsgSystemInit, OnRepaint)
ON_MESSAGE(kMsgPromptStored, OnRepaint)
ON_MESSAGE(kMsgRiskDegree, OnRiskDegree)
ON_MESSAGE(kMsgWarningMet, OnPriceWarning)
ON_MESSAGE(kMsgWarningDeleted, OnPriceWarning)
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMyStatusBarDlg::CMyStatusBarDlg(CWnd* parent) : CBaseDialog(IDD_STATUS_BAR, parent, false) {}

BOOL CMyStatusBarDlg::CreateBar(CWnd* parent) { return Create(IDD_STATUS_BAR, parent); }

BOOL CMyStatusBarDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Both icons are made in the corner and moved into their panes by Layout below. They must exist
  // before the two state setters run, since those put the current icon into them.
  m_icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE | SS_NOTIFY, CRect(0, 0, kIconSize, kIconSize),
                this, kConnectionIconId);
  m_warningIcon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE | SS_NOTIFY,
                       CRect(0, 0, kIconSize, kIconSize), this, kPriceWarningIconId);
  if (m_tip.Create(this)) {
    m_tip.AddTool(&m_icon, "");
    m_tip.AddTool(&m_warningIcon, TextOrDefault(CLanguageMgr::Instance().System.PriceWarning, "价格预警").c_str());
  }
  SetConnectionState(CConnectStateMgr::Instance().IsConnected());
  SetPriceWarningState(CPriceWarningMgr::Instance().HasTriggered() ? 1 : 0);
  // Kept apart from m_hWnd because MFC has already cleared m_hWnd when PostNcDestroy runs, and the
  // groups must be left with the handle that joined them.
  m_registered = m_hWnd;
  JoinGroups(kStatusBarGroups, m_hWnd);
  // Puts the first risk query off by a second, so that it does not hold up the making of the bar;
  // OnTimer lets it run once.
  SetTimer(kRiskRefreshTimer, kRiskRefreshDelayMs, nullptr);
  CRect rc;
  GetClientRect(&rc);
  Layout(rc.Width(), rc.Height());
  return TRUE;
}

// wParam is the address of the sender's record. It is used only during the call and the needed
// values are copied, so the message has to be sent, not posted. The fraction is rounded to whole
// percent: 0.856 gives 85.6 + 0.5, cut to 86.
LRESULT CMyStatusBarDlg::OnRiskDegree(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const RiskDegreeInfo*>(wParam);
  if (!info) return 0;
  m_riskDegree = static_cast<int>(std::atof(info->risk_degree1.c_str()) * 100 + 0.5);
  m_riskGrade = info->risk_grade;
  Invalidate(FALSE);
  return 0;
}

// Asks for the risk figures and then for the risk notices. It returns false for account type "1",
// where nothing is asked, and when the first query fails; the figures shown before then stay. A
// failed notice query still gives true, since the figures are already updated.
bool CMyStatusBarDlg::RefreshRisk() {
  if (CAppContext::Instance().GetAcctType() == "1") return false;
  RspQueryRiskDegree answer;
  ReqOperFlag request;
  if (CTradeHandler::Instance().QueryRiskDegree(answer, request, 2) != 0) return false;
  m_riskDegree = RiskPercent(answer.risk_degree1);
  m_riskGrade = answer.risk_grade;
  if (m_hWnd) Invalidate(FALSE);
  // A notice of its own only when the account has exactly one.
  RspQueryRiskNotices notices;
  ReqOperFlag noticeRequest;
  noticeRequest.oper_flag = kRiskNoticeOperation;
  // The message carries the address of this local, so it must be sent and handled before the
  // function returns; a posted message would find it gone.
  RiskNotice notice;
  if (CTradeHandler::Instance().QueryRiskNotices(notices, noticeRequest, 2) == 0 && RiskNoticeOfAnswer(notices, notice))
    CAppContext::Instance().SendMainWndMsg(kMsgRiskNotice, reinterpret_cast<WPARAM>(&notice), 0);
  return true;
}

// Serves both a warning met and a warning deleted. It asks the manager for the overall state
// instead of trusting the message, so deleting one warning while another is still met keeps the
// icon blinking.
LRESULT CMyStatusBarDlg::OnPriceWarning(WPARAM, LPARAM) {
  SetPriceWarningState(CPriceWarningMgr::Instance().HasTriggered() ? 1 : 0);
  return 0;
}

// With a null instance LoadIcon gives shared system icons. OnTimer relies on getting the same
// handle each time to tell which icon is showing, and shared icons must not be destroyed.
HICON CMyStatusBarDlg::PriceWarningIcon(bool alert) { return ::LoadIcon(nullptr, alert ? IDI_WARNING : IDI_ASTERISK); }

// State 1 blinks, any other state shows the normal icon. Only the change into 1 starts the timer
// and sets the alert icon; a further 1 leaves the blinking in step, so a run of warnings does not
// hold the icon on alert. Without a window the timer calls are skipped.
void CMyStatusBarDlg::SetPriceWarningState(short state) {
  const bool blinking = m_priceWarningState == 1;
  m_priceWarningState = state;
  if (state == 1 && !blinking) {
    m_warningIconShown = PriceWarningIcon(true);
    if (m_hWnd) SetTimer(kPriceWarningTimer, kPriceWarningBlinkMs, nullptr);
  } else if (state != 1) {
    if (m_hWnd) KillTimer(kPriceWarningTimer);
    m_warningIconShown = PriceWarningIcon(false);
  }
  if (m_warningIcon.GetSafeHwnd()) m_warningIcon.SetIcon(m_warningIconShown);
}

void CMyStatusBarDlg::OnTimer(UINT_PTR id) {
  if (id == kPriceWarningTimer) {
    // The alert and the normal icon take turns while a warning is met.
    const bool alert = m_warningIconShown != PriceWarningIcon(true);
    m_warningIconShown = PriceWarningIcon(alert);
    m_warningIcon.SetIcon(m_warningIconShown);
    return;
  }
  if (id != kRiskRefreshTimer) return;
  // Stopped before the query, so that the refresh runs once even if the query takes longer than
  // the timer's second.
  KillTimer(kRiskRefreshTimer);
  RefreshRisk();
}

// A degree of 86 with grade "21" gives "风险度 86% [追保]" when the default label is used. Layout
// reserves the pane's width from a sample of the same shape, so a change of format belongs in both
// places.
std::string CMyStatusBarDlg::RiskText() const {
  char text[128];
  std::snprintf(text, sizeof text, "%s %d%% [%s]", RiskLabel().c_str(), m_riskDegree,
                RiskGradeName(m_riskGrade).c_str());
  return text;
}

// True while the copy-data sender has a target window, as CheckUpdateArgs sets it for a client
// linked to the market program. Only then does the bar draw its menu pane and react to a click on
// it.
bool CMyStatusBarDlg::IsEmbedded() { return CCopyDataSender::Instance().GetTargetWnd() != 0; }

void CMyStatusBarDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  Layout(cx, cy);
}

// Places the panes from both edges inwards. From the right come warning, risk, connection and
// date, each ending where the one before it begins; from the left come menu, count, unread and
// latest prompt. With a width of 1000 and a risk sample 180 wide, the warning pane is 944 to 1000
// and the risk pane 724 to 944. The menu's 45 pixels are reserved even when the menu is not drawn.
void CMyStatusBarDlg::Layout(int width, int height) {
  HDC dc = ::GetDC(m_hWnd);
  // OnPaint draws with this same font; measuring with another would give panes that do not fit
  // their texts.
  HGDIOBJ old = ::SelectObject(dc, BarFont());
  auto extent = [&](const std::string& text) { return TextWidth(dc, text); };
  char sample[128];
  // Stands for the widest expected text, a five-digit percentage and a four-character grade, so
  // the pane keeps its width when the figures change.
  std::snprintf(sample, sizeof sample, "%s %%10000 [国国国国]", RiskLabel().c_str());
  CRect* pane = m_panes;
  pane[kPaneWarning] = CRect(width - kPriceWarningPaneWidth, 0, width, height);
  const int riskRight = pane[kPaneWarning].left;
  pane[kPaneRisk] = CRect(riskRight - extent(sample) - kRiskPaneExtra, 0, riskRight, height);
  const int connectionRight = pane[kPaneRisk].left;
  pane[kPaneConnection] =
      CRect(connectionRight - extent(ConnectionLabel()) - kConnectionPaneExtra, 0, connectionRight, height);
  const int dateRight = pane[kPaneConnection].left;
  pane[kPaneDate] = CRect(dateRight - extent(DateLabel() + " xxxx-xx-xx") - kDatePaneExtra, 0, dateRight, height);
  pane[kPaneMenu] = CRect(0, 0, kMenuPaneWidth, height);
  const int countLeft = pane[kPaneMenu].right + kPaneGap;
  pane[kPaneCount] = CRect(countLeft, 0, countLeft + extent(PromptText()) + kPaneGap, height);
  pane[kPaneUnread] =
      CRect(pane[kPaneCount].right, 0, pane[kPaneCount].right + extent(UnreadText()) + kPaneGap, height);
  const int latestLeft = pane[kPaneUnread].right;
  // Measured at the text's own width first. If it ends before the date pane it is then stretched
  // to the date's left edge, so the two meet; if it runs past that edge the date pane is emptied,
  // which hides the date from painting and from clicks alike.
  pane[kPaneLatest] = CRect(latestLeft, 0, latestLeft + extent(LatestPromptText()) + kPaneGap, height);
  // A long prompt takes the date's room until a later resize gives it back.
  if (pane[kPaneLatest].right > pane[kPaneDate].left) pane[kPaneDate].SetRectEmpty();
  else pane[kPaneLatest].right = pane[kPaneDate].left;
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  if (m_icon.GetSafeHwnd()) {
    const CRect& connection = pane[kPaneConnection];
    m_icon.MoveWindow(connection.right - kIconRightOffset, (height - kIconSize) / 2, kIconSize, kIconSize);
  }
  if (m_warningIcon.GetSafeHwnd()) {
    const CPoint centre = pane[kPaneWarning].CenterPoint();
    m_warningIcon.MoveWindow(centre.x - kIconSize / 2, (height - kIconSize) / 2, kIconSize, kIconSize);
  }
  Invalidate(FALSE);
}

void CMyStatusBarDlg::SetConnectionState(short state) {
  m_connectionState = state;
  // State 2 has an icon of its own below but no tip text, so the tip is emptied for it as for any
  // unknown state.
  m_connectionTip = state == 1 ? ConnectedText() : state == 0 ? DisconnectedText() : std::string();
  if (m_tip.GetSafeHwnd()) m_tip.UpdateTipText(m_connectionTip.c_str(), &m_icon);
  // The three states have their own icons; any other shows none.
  static const LPCSTR kIcons[] = {IDI_HAND, IDI_INFORMATION, IDI_EXCLAMATION};
  m_iconShown = state >= 0 && state <= 2 ? ::LoadIcon(nullptr, kIcons[state]) : nullptr;
  if (m_icon.GetSafeHwnd()) m_icon.SetIcon(m_iconShown);
  if (m_hWnd) InvalidateRect(&m_panes[kPaneConnection], FALSE);
}

// Returns the first pane that holds the point, or -1, for instance in the 20-pixel gap between
// menu and count. PtInRect leaves out the right and bottom edges, so a point on a shared border
// belongs to the right-hand pane only, and an emptied date pane is never hit.
int CMyStatusBarDlg::PaneAt(CPoint point) const {
  for (int pane = 0; pane < kPaneKinds; ++pane)
    if (m_panes[pane].PtInRect(point)) return pane;
  return -1;
}

void CMyStatusBarDlg::OnLButtonUp(UINT, CPoint point) {
  switch (PaneAt(point)) {
    case kPaneRisk:
      RefreshRisk();
      break;
    // The prompt count opens the list of every prompt, the unread count
    // that of the unread ones.
    case kPaneCount:
      CAppContext::Instance().PostMainWndMsg(kMsgShowPromptList, 0, kPromptFilterAll);
      break;
    case kPaneUnread:
      CAppContext::Instance().PostMainWndMsg(kMsgShowPromptList, 0, kPromptFilterUnread);
      break;
    case kPaneMenu:
      if (IsEmbedded()) OpenMainMenu();
      break;
    default:
      break;
  }
}

// Does nothing when the parent is not a CUnCaptionBaseDlg or has no menu. The parent is named as
// the menu's owner, so the chosen command goes to it and not to the bar.
void CMyStatusBarDlg::OpenMainMenu() {
  auto* main = dynamic_cast<CUnCaptionBaseDlg*>(GetParent());
  CMenu* menu = main ? main->GetMenuBar() : nullptr;
  if (!menu) return;
  CPoint at = m_panes[kPaneMenu].TopLeft();
  ClientToScreen(&at);
  // Set before the menu is shown, because TrackPopupMenu returns only after the menu has closed.
  m_menuOpened = true;
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, main);
}

// The current warning state travels in wParam, so the main window learns whether a warning was met
// at the time of the click.
void CMyStatusBarDlg::OnLButtonDown(UINT, CPoint point) {
  if (m_panes[kPaneWarning].PtInRect(point))
    CAppContext::Instance().PostMainWndMsg(kMsgPriceWarnings, m_priceWarningState, 0);
}

void CMyStatusBarDlg::OnLButtonDblClk(UINT, CPoint point) {
  const int pane = PaneAt(point);
  if (pane != kPaneDate && pane != kPaneConnection) return;
  CSystemInfoDlg info(nullptr);
  info.DoModal();
}

void CMyStatusBarDlg::OnMouseMove(UINT flags, CPoint point) {
  if (m_tip.GetSafeHwnd()) {
    MSG msg = {m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y)};
    m_tip.RelayEvent(&msg);
  }
}

// The message brings no position, so the cursor's is read and converted to the bar's coordinates.
// Returning TRUE ends the handling; passing the message on would let the default set its own
// cursor over the hand.
BOOL CMyStatusBarDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  const int pane = PaneAt(point);
  if (pane == kPaneCount || pane == kPaneUnread || pane == kPaneWarning) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  return CBaseDialog::OnSetCursor(window, hitTest, message);
}

void CMyStatusBarDlg::PostNcDestroy() {
  // Only forgotten, not destroyed: the icon is a shared system one.
  m_warningIconShown = nullptr;
  LeaveGroups(kStatusBarGroups, m_registered);
  CBaseDialog::PostNcDestroy();
}

LRESULT CMyStatusBarDlg::OnConnectionState(WPARAM wParam, LPARAM) {
  // The low word is read as a signed number: 0xFFFF becomes -1, which SetConnectionState shows
  // without icon and tip.
  SetConnectionState(static_cast<short>(LOWORD(wParam)));
  return 0;
}

// A repaint is enough for both messages, because OnPaint reads the prompt counts, the latest title
// and the date anew. The pane widths stay as the last Layout measured them.
LRESULT CMyStatusBarDlg::OnRepaint(WPARAM, LPARAM) {
  Invalidate();
  return 0;
}

std::string CMyStatusBarDlg::PromptText() {
  return " " + TextOrDefault(CLanguageMgr::Instance().System.All, "共") + " " +
         std::to_string(CTipsStore::Instance().GetCount()) + " ";
}

std::string CMyStatusBarDlg::UnreadText() {
  return " " + TextOrDefault(CLanguageMgr::Instance().System.UnRead, "未读") + " " +
         std::to_string(CTipsStore::Instance().CountUnread()) + "   ";
}

std::string CMyStatusBarDlg::LatestPromptText() {
  std::list<PromptMsg> unread;
  CTipsStore::Instance().GetTips(unread, 2);
  // The last entry of the list is taken as the latest, which rests on the store listing the
  // prompts in order of arrival. With no unread prompt the text is empty.
  return unread.empty() ? std::string() : unread.back().title;
}

std::string CMyStatusBarDlg::DateText() const {
  if (m_panes[kPaneDate].IsRectEmpty()) return std::string();
  return DateLabel() + " " + FormatDateText(CAppContext::Instance().GetExchDate());
}

std::string CMyStatusBarDlg::ConnectionText() const {
  switch (m_connectionState) {
    case 0:
      return ConnectionLabel() + " " + DisconnectedText();
    case 1:
      return ConnectionLabel() + " " + ConnectedText();
    default:
      return ConnectionLabel();
  }
}

// Shared by Layout and OnPaint. The stock font stands in when the scheme has none; the bar deletes
// neither of them.
HFONT CMyStatusBarDlg::BarFont() {
  HFONT font = SchemeFont("StatusBar");
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

void CMyStatusBarDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  FillColor(dc, rc, SchemeColor("StatusBarBk"));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("clrText"));
  HGDIOBJ old = ::SelectObject(dc, BarFont());
  auto separator = [&](const CRect& pane) {
    ::MoveToEx(dc, pane.right - 1, pane.top + 2, nullptr);
    ::LineTo(dc, pane.right - 1, pane.bottom - 2);
  };
  const std::string texts[] = {PromptText(), UnreadText(), LatestPromptText()};
  const int panes[] = {kPaneCount, kPaneUnread, kPaneLatest};
  for (int i = 0; i < 3; ++i) {
    RECT pane = m_panes[panes[i]];
    ::DrawTextA(dc, texts[i].c_str(), -1, &pane, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  separator(m_panes[kPaneLatest]);
  if (!m_panes[kPaneDate].IsRectEmpty()) {
    const std::string dateText = DateText();
    RECT date = m_panes[kPaneDate];
    ::DrawTextA(dc, dateText.c_str(), -1, &date, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    separator(m_panes[kPaneDate]);
  }
  RECT inset = m_panes[kPaneConnection];
  inset.left += kPaneGap;
  // Only the label is drawn. The state itself is shown by m_icon, a child control that Layout
  // places at the right of this pane.
  const std::string connection = ConnectionLabel();
  ::DrawTextA(dc, connection.c_str(), -1, &inset, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  separator(m_panes[kPaneConnection]);
  const CRect& risk = m_panes[kPaneRisk];
  std::string gradeColor;
  RiskGradeName(m_riskGrade, &gradeColor);
  // FillRect leaves out the right edge, so the colour ends one pixel before the separator, which
  // is drawn at right - 1.
  RECT gradeFill = {risk.left + 2, risk.top + 1, risk.right - 1, risk.bottom - 1};
  FillColor(dc, gradeFill, SchemeColor(gradeColor.c_str()));
  const std::string riskText = RiskText();
  RECT riskInset = risk;
  riskInset.left += kPaneGap;
  ::DrawTextA(dc, riskText.c_str(), -1, &riskInset, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  separator(risk);
  // Comes last because it changes the text colour and does not set it back; text drawn after it
  // would take the menu's colour.
  if (IsEmbedded()) {
    RECT menu = m_panes[kPaneMenu];
    FillColor(dc, menu, SchemeColor("StatusBarBk"));
    ::SetTextColor(dc, SchemeColor("PriceBtnText"));
    HFONT title = SchemeFont("SysTitle");
    // `before` stays null when the scheme has no title font; the menu text then uses the bar's
    // font and there is nothing to restore.
    HGDIOBJ before = title ? ::SelectObject(dc, title) : nullptr;
    const std::string menuText = " " + TextOrDefault(CLanguageMgr::Instance().Custom.SMenu, "菜单") + " ";
    ::DrawTextA(dc, menuText.c_str(), -1, &menu, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (before) ::SelectObject(dc, before);
    separator(m_panes[kPaneMenu]);
  }
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// ---- system information ----

BEGIN_MESSAGE_MAP(CSystemInfoDlg, CScrollDlg)
ON_MESSAGE(kMsgConnection, OnConnectionState)
ON_BN_CLICKED(IDC_SYSTEM_INFO_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CSystemInfoDlg::CSystemInfoDlg(CWnd* parent) : CScrollDlg(IDD_SYSTEM_INFO, parent, false) {}

BOOL CSystemInfoDlg::OnInitDialog() {
  CScrollDlg::OnInitDialog();
  SetWindowText(TextOrDefault(CLanguageMgr::Instance().System.SystemInfo, "系统信息").c_str());
  SetDlgItemText(IDC_SYSTEM_INFO_REFRESH, TextOrDefault(CLanguageMgr::Instance().Custom.Refresh, "刷新").c_str());
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupConnection, m_hWnd);
  return TRUE;
}

void CSystemInfoDlg::PostNcDestroy() {
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kGroupConnection, m_registered);
  m_registered = nullptr;
  CScrollDlg::PostNcDestroy();
}

LRESULT CSystemInfoDlg::OnConnectionState(WPARAM, LPARAM) {
  ++m_repaints;
  Invalidate();
  return 0;
}

// Sends no query itself: the repaint makes DrawContent call Rows, which reads the values the
// client holds at that moment.
void CSystemInfoDlg::OnRefresh() {
  ++m_repaints;
  Invalidate();
}

std::vector<std::pair<std::string, std::string>> CSystemInfoDlg::Rows() {
  CAppContext& context = CAppContext::Instance();
  const std::string state = context.GetStoredText();
  std::string stateName = CCodeTableMgr::GetCodeName("m_sys_stat", state);
  // A status code without a name in the code table is shown as it is, so that the row does not
  // look empty.
  if (stateName.empty()) stateName = state;
  const SystemTexts& texts = CLanguageMgr::Instance().System;
  // Any connection state other than 1 reads as disconnected here, whereas the status bar has
  // separate icons for the states 0 and 2.
  return {{ConnectionLabel(), CConnectStateMgr::Instance().IsConnected() == 1 ? ConnectedText() : DisconnectedText()},
          {DateLabel(), FormatDateText(context.GetExchDate())},
          {TextOrDefault(texts.StatusBarSysState, "系统状态"), stateName},
          {TextOrDefault(texts.StatusBarAgent, "所属代理机构"), context.GetBranchName()}};
}

// Draws the rows as two columns and then moves the refresh button below them. The label column is
// as wide as the widest label plus 10, with the server label counted although Rows gives no row
// for it. With client.left 0 and a widest label of 90, labels start at 40 and values at 160.
void CSystemInfoDlg::DrawContent(CDC* cdc, CRect client) {
  HDC dc = cdc->GetSafeHdc();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("clrText"));
  HFONT font = SchemeFont("System");
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  int labelWidth = 0;
  const SystemTexts& texts = CLanguageMgr::Instance().System;
  for (const std::string& label :
       {ConnectionLabel(), DateLabel(), TextOrDefault(texts.StatusBarSysState, "系统状态"),
        TextOrDefault(texts.StatusBarAgent, "所属代理机构"), TextOrDefault(texts.StatusBarServer, "服务器")})
    labelWidth = std::max(labelWidth, TextWidth(dc, label));
  labelWidth += kInfoLabelExtra;
  const int x = client.left + kInfoLeft;
  int y = client.top + kInfoRowGap;
  m_valueRects.clear();
  for (const auto& row : Rows()) {
    SIZE labelSize{};
    ::GetTextExtentPoint32A(dc, row.first.c_str(), static_cast<int>(row.first.size()), &labelSize);
    RECT label = {x, y, x + labelWidth, y + labelSize.cy};
    ::DrawTextA(dc, row.first.c_str(), -1, &label, DT_LEFT | DT_SINGLELINE);
    RECT value = {x + labelWidth + kInfoValueGap, y, client.right - kInfoValueGap, y + labelSize.cy};
    // DT_CALCRECT changes the rectangle it is given, so the wrapped height is measured on a copy.
    // With a label 16 high, a value 12 high is drawn from y + 2 to y + 14, while one of 48 runs to
    // y + 48 and pushes the next row down.
    RECT wrapped = value;
    ::DrawTextA(dc, row.second.c_str(), -1, &wrapped, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    // Lower than the label: centred on it; taller: as tall as it needs.
    const int height = wrapped.bottom - wrapped.top;
    if (height < labelSize.cy) {
      value.top = y + (labelSize.cy - height) / 2;
      value.bottom = value.top + height;
    } else {
      value.bottom = y + height;
    }
    ::DrawTextA(dc, row.second.c_str(), -1, &value, DT_LEFT | DT_WORDBREAK);
    m_valueRects.push_back(CRect(value));
    y = std::max(label.bottom, value.bottom) + kInfoRowGap;
  }
  ::SelectObject(dc, old);
  if (CWnd* refresh = GetDlgItem(IDC_SYSTEM_INFO_REFRESH)) {
    CRect rc;
    refresh->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // `y` already includes the gap after the last row. If that row ends at 200, `y` is 220 and the
    // button goes to 210.
    const int top = y - kInfoRowGap + kInfoButtonGap;
    // Moved only when its place differs: this runs while painting, and a move at every paint could
    // set off further repaints.
    if (rc.top != top) refresh->SetWindowPos(nullptr, rc.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- customer information bar ----

namespace {
const char kNameKey[] = "Name";
const char kUsefulKey[] = "CusInfo_UsefulBal";
const char kPosiPLKey[] = "CusInfo_PosiPL";
const char kDynamicKey[] = "CusInfo_DynamicBal";
const char kStaticKey[] = "CusInfo_StaticBal";
// Must equal the number of fixed cells OnInitDialog adds before the positions. OnPositionsChanged
// cuts the list at this point, so a fixed cell beyond it would be lost at the first position
// update.
constexpr size_t kFixedCells = 5;
constexpr int kCellPadding = 8;

std::string Money(double value) { return FormatRoundedAmount(value, kMoneyDecimals); }

double PositionPL(const FundSummary& funds) { return funds.values[kFundTotalFloatPL]; }

// The value of a position cell; empty for an instrument held on neither side.
std::string PositionValue(const PosiEntry& entry) {
  const std::string longText = TextOrDefault(CLanguageMgr::Instance().Custom.LongPosi, "多仓");
  const std::string shortText = TextOrDefault(CLanguageMgr::Instance().Custom.ShortPosi, "空仓");
  const int longAmount = entry.longSide.counts[kPosiAmount];
  const int shortAmount = entry.shortSide.counts[kPosiAmount];
  // Starts empty and stays so when neither side holds anything, which tells AddPositionCells to
  // skip the instrument. Three long and two short give "多仓:3 空仓:2" with the default texts.
  char text[128] = "";
  if (longAmount > 0 && shortAmount > 0)
    std::snprintf(text, sizeof text, "%s:%d %s:%d", longText.c_str(), longAmount, shortText.c_str(), shortAmount);
  else if (longAmount > 0) std::snprintf(text, sizeof text, "%s:%d", longText.c_str(), longAmount);
  else if (shortAmount > 0) std::snprintf(text, sizeof text, "%s:%d", shortText.c_str(), shortAmount);
  return text;
}

HFONT FontOr(const char* key) {
  HFONT font = SchemeFont(key);
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}
}  // namespace

BEGIN_MESSAGE_MAP(CCustomInfoDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgPositionsUpdated, OnPositionsChanged)
ON_MESSAGE(kMsgFundSummary, OnFundsChanged)
ON_MESSAGE(kMsgFloatingPL, OnFloatingPLChanged)
END_MESSAGE_MAP()

CCustomInfoDlg::CCustomInfoDlg(CWnd* parent) : CBaseDialog(IDD_CUSTOM_INFO, parent, false) {}

BOOL CCustomInfoDlg::CreateBar(CWnd* parent) { return Create(IDD_CUSTOM_INFO, parent); }

BOOL CCustomInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const SystemTexts& texts = CLanguageMgr::Instance().System;
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  const double balance = funds.values[kFundCurrBal];
  m_cells.clear();
  auto fixed = [this](const std::string& key, const std::string& caption, const std::string& value) {
    Cell cell;
    cell.key = key;
    cell.caption = caption;
    cell.value = value;
    m_cells.push_back(cell);
  };
  fixed(kNameKey, "", CAppContext::Instance().GetUserName());
  fixed(kUsefulKey, TextOrDefault(texts.CusInfo_UsefulBal, "可用资金"), Money(funds.GetCanUseWithOffsetQuota()));
  fixed(kPosiPLKey, TextOrDefault(texts.CusInfo_PosiPL, "持仓盈亏"), Money(PositionPL(funds)));
  // Dynamic equity is the balance plus the floating profit or loss: a balance of 10000 and a loss
  // of 250.5 give 9749.5. Static equity is the balance alone.
  fixed(kDynamicKey, TextOrDefault(texts.CusInfo_DynamicBal, "动态权益"), Money(balance + PositionPL(funds)));
  fixed(kStaticKey, TextOrDefault(texts.CusInfo_StaticBal, "静态权益"), Money(balance));
  AddPositionCells();
  LayoutCells();
  m_registered = m_hWnd;
  // Joined last, so that an update finds the cells already filled and laid out.
  JoinGroups(kInfoBarGroups, m_hWnd);
  return TRUE;
}

void CCustomInfoDlg::PostNcDestroy() {
  LeaveGroups(kInfoBarGroups, m_registered);
  CBaseDialog::PostNcDestroy();
}

void CCustomInfoDlg::AddPositionCells() {
  for (const auto& item : CCustPosiCache::Instance().CopyPosiMap()) {
    const std::string value = PositionValue(item.second);
    if (value.empty()) continue;
    Cell cell;
    cell.key = item.first.instId;
    cell.caption = item.first.instId;
    cell.value = value;
    cell.fixed = false;
    m_cells.push_back(cell);
  }
}

int CCustomInfoDlg::FixedCellsWidth() const {
  int width = 0;
  // Each pass overwrites the width with the cell's right edge. As the cells lie side by side from
  // 0, the last pass leaves the total; without cells it is 0.
  for (size_t i = 0; i < m_cells.size() && i < kFixedCells; ++i) width = m_cells[i].x + m_cells[i].width;
  return width;
}

// Sets each cell to the wider of caption and value plus 8, and places it where the one before it
// ends. A caption of 48 and a value of 70 give a width of 78, so the next cell starts at 78. It
// does not repaint; callers that need that invalidate the bar themselves.
void CCustomInfoDlg::LayoutCells() {
  const int fixedBefore = FixedCellsWidth();
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, FontOr("CustomInfoTitle"));
  std::vector<int> captions;
  // Captions are measured in their own pass because they and the values use different fonts.
  for (const Cell& cell : m_cells) captions.push_back(cell.caption.empty() ? 0 : TextWidth(dc, cell.caption));
  ::SelectObject(dc, FontOr("CustomInfoContent"));
  int x = 0;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    Cell& cell = m_cells[i];
    const int value = TextWidth(dc, cell.value);
    cell.captionWider = captions[i] > value;
    cell.width = (cell.captionWider ? captions[i] : value) + kCellPadding;
    cell.valueLength = static_cast<short>(cell.value.size());
    cell.x = x;
    x += cell.width;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // Reports only a change in the fixed part, so position cells that come and go do not call it.
  // The function may be empty when nobody listens.
  if (FixedCellsWidth() != fixedBefore && m_fixedWidthChanged) m_fixedWidthChanged();
}

// Returns 0 when the key is unknown or the value unchanged, 1 when the cells were laid out again
// and the caller must repaint the bar, and -1 when the cell has asked for its own repaint.
int CCustomInfoDlg::UpdateCell(const std::string& key, const std::string& value) {
  for (Cell& cell : m_cells) {
    if (cell.key != key) continue;
    if (cell.value == value) return 0;
    // Compared with the length at the last layout, not with the previous value, so small steps add
    // up. From "100.00" to "1000.00" is one character more and only repaints; going on to
    // "10000.00" makes two and lays out again. A value two shorter does so only if the value, not
    // the caption, sets the cell's width.
    const int grown = static_cast<int>(value.size()) - cell.valueLength;
    cell.value = value;
    if (grown >= 2 || (grown <= -2 && !cell.captionWider)) {
      LayoutCells();
      return 1;
    }
    m_lastValueRepaint = CRect(cell.x, kValueTop, cell.x + cell.width, kValueBottom);
    if (m_hWnd) ::InvalidateRect(m_hWnd, &m_lastValueRepaint, FALSE);
    return -1;
  }
  return 0;
}

LRESULT CCustomInfoDlg::OnFundsChanged(WPARAM, LPARAM) {
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  const double balance = funds.values[kFundCurrBal];
  bool relaid = false;
  // The |= form makes every UpdateCell run; joining the calls with || would skip the remaining
  // cells after the first one that was laid out again. A result of -1 does not count, since that
  // cell has already invalidated itself.
  relaid |= UpdateCell(kUsefulKey, Money(funds.GetCanUseWithOffsetQuota())) == 1;
  relaid |= UpdateCell(kPosiPLKey, Money(PositionPL(funds))) == 1;
  relaid |= UpdateCell(kDynamicKey, Money(balance + PositionPL(funds))) == 1;
  relaid |= UpdateCell(kStaticKey, Money(balance)) == 1;
  if (relaid) Invalidate(FALSE);
  return 0;
}

// A change in floating profit or loss touches only these two cells; the usable and static amounts
// are refreshed by OnFundsChanged.
LRESULT CCustomInfoDlg::OnFloatingPLChanged(WPARAM, LPARAM) {
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  bool relaid = false;
  relaid |= UpdateCell(kPosiPLKey, Money(PositionPL(funds))) == 1;
  relaid |= UpdateCell(kDynamicKey, Money(funds.values[kFundCurrBal] + PositionPL(funds))) == 1;
  if (relaid) Invalidate(FALSE);
  return 0;
}

LRESULT CCustomInfoDlg::OnPositionsChanged(WPARAM, LPARAM) {
  // With fewer cells the fixed part is not filled yet, and resize would add blank cells instead of
  // cutting the old positions off.
  if (m_cells.size() < kFixedCells) return 0;
  m_cells.resize(kFixedCells);
  AddPositionCells();
  LayoutCells();
  Invalidate(FALSE);
  return 0;
}

void CCustomInfoDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC window = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // Drawn off screen and copied at once, so that the bar never flickers.
  HDC dc = ::CreateCompatibleDC(window);
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
  // with it would lose the colours. The size is at least 1 by 1, so an empty client area still
  // gets a usable bitmap.
  HBITMAP bitmap = ::CreateCompatibleBitmap(window, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  FillColor(dc, rc, SchemeColor("CustomInfoBK"));
  ::SetBkMode(dc, TRANSPARENT);
  const COLORREF text = SchemeColor("CustomInfoText");
  ::SetTextColor(dc, text);
  HPEN pen = ::CreatePen(PS_SOLID, 1, text);
  // The former objects are kept to be selected back at the end, because a pen or bitmap must not
  // be deleted while it is selected into a DC.
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOr("CustomInfoTitle"));
  for (size_t i = 0; i < m_cells.size(); ++i) {
    const Cell& cell = m_cells[i];
    RECT caption = {cell.x, kCaptionTop, cell.x + cell.width, kCaptionTop + kCaptionHeight};
    RECT value = {cell.x, kValueTop, cell.x + cell.width, kValueBottom};
    // The name cell has no caption, so only its value is drawn, in the value row like the others.
    if (cell.key != kNameKey) {
      ::SelectObject(dc, FontOr("CustomInfoTitle"));
      ::DrawTextA(dc, cell.caption.c_str(), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, FontOr("CustomInfoContent"));
    ::DrawTextA(dc, cell.value.c_str(), -1, &value, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The line stands at the cell's left edge, so the first cell has none and no line closes the
    // last one.
    if (i > 0) {
      ::MoveToEx(dc, cell.x, kCaptionTop, nullptr);
      ::LineTo(dc, cell.x, kValueBottom);
    }
  }
  ::BitBlt(window, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(pen);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::EndPaint(m_hWnd, &ps);
}
