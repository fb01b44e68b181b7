#include "client/shell/StatusBars.h"

#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/messages/MsgSystem.h"
#include "client/shell/NoticePopups.h"
#include "client/shell/ShellResource.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/TradeHandler.h"

namespace {
// Notifications the status bar follows.
constexpr int kGroupConnection = 30;
constexpr UINT kMsgConnection = 3067;
constexpr int kGroupSystemInit = 32;
constexpr UINT kMsgSystemInit = 3070;
constexpr int kGroupPrompts = 48;
constexpr UINT kMsgPromptStored = 3113;
constexpr UINT kMsgShowPromptList = 3111;
constexpr LPARAM kPromptFilterAll = 0;
constexpr LPARAM kPromptFilterUnread = 2;
constexpr int kGroupRiskDegree = 60;
constexpr UINT kMsgRiskDegree = 3152;
constexpr UINT_PTR kRiskRefreshTimer = 1001;
constexpr int kRiskNoticeOperation = 2;
constexpr UINT kMsgRiskNotice = 3153;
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
constexpr int kDatePaneWidth = 170;
constexpr int kConnectionPaneWidth = 130;
constexpr int kCaptionTop = 2;
constexpr int kCaptionHeight = 19;
constexpr int kValueHeight = 17;
constexpr int kMoneyDecimals = 2;

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
}

constexpr int kStatusBarGroups[] = {kGroupConnection, kGroupSystemInit, kGroupPrompts, kGroupRiskDegree};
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

std::string RiskGradeName(const std::string& code, std::string* colorKey) {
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
  return static_cast<int>(std::atof(rounded.c_str()) * 100 + 0.5);
}

BEGIN_MESSAGE_MAP(CMyStatusBarDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgConnection, OnConnectionState)
ON_MESSAGE(kMsgSystemInit, OnRepaint)
ON_MESSAGE(kMsgPromptStored, OnRepaint)
ON_MESSAGE(kMsgRiskDegree, OnRiskDegree)
ON_WM_TIMER()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMyStatusBarDlg::CMyStatusBarDlg(CWnd* parent) : CBaseDialog(IDD_STATUS_BAR, parent, false) {}

BOOL CMyStatusBarDlg::CreateBar(CWnd* parent) { return Create(IDD_STATUS_BAR, parent); }

BOOL CMyStatusBarDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_connectionState = CConnectStateMgr::Instance().IsConnected();
  m_registered = m_hWnd;
  JoinGroups(kStatusBarGroups, m_hWnd);
  SetTimer(kRiskRefreshTimer, kRiskRefreshDelayMs, nullptr);
  return TRUE;
}

LRESULT CMyStatusBarDlg::OnRiskDegree(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const RiskDegreeInfo*>(wParam);
  if (!info) return 0;
  m_riskDegree = static_cast<int>(std::atof(info->risk_degree1.c_str()) * 100 + 0.5);
  m_riskGrade = info->risk_grade;
  Invalidate(FALSE);
  return 0;
}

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
  RiskNotice notice;
  if (CTradeHandler::Instance().QueryRiskNotices(notices, noticeRequest, 2) == 0 && RiskNoticeOfAnswer(notices, notice))
    CAppContext::Instance().SendMainWndMsg(kMsgRiskNotice, reinterpret_cast<WPARAM>(&notice), 0);
  return true;
}

void CMyStatusBarDlg::OnTimer(UINT_PTR id) {
  if (id != kRiskRefreshTimer) return;
  KillTimer(kRiskRefreshTimer);
  RefreshRisk();
}

std::string CMyStatusBarDlg::RiskText() const {
  const std::string label = CLanguageMgr::Instance().Custom.Risk;
  char text[128];
  std::snprintf(text, sizeof text, "%s %d%% [%s]", label.empty() ? "风险度" : label.c_str(), m_riskDegree,
                RiskGradeName(m_riskGrade).c_str());
  return text;
}

CRect CMyStatusBarDlg::RiskPane() {
  CRect rc;
  GetClientRect(&rc);
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = SchemeFont("StatusBar");
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  const std::string label = CLanguageMgr::Instance().Custom.Risk;
  char sample[128];
  std::snprintf(sample, sizeof sample, "%s %%10000 [国国国国]", label.empty() ? "风险度" : label.c_str());
  const int width = TextWidth(dc, sample) + kRiskPaneExtra;
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int right = rc.right - kPriceWarningPaneWidth;
  return CRect(right - width, 0, right, rc.bottom);
}

void CMyStatusBarDlg::OnLButtonUp(UINT, CPoint point) {
  if (RiskPane().PtInRect(point)) {
    RefreshRisk();
    return;
  }
  // The prompt count opens the list of every prompt, the unread count
  // that of the unread ones.
  CRect rc;
  GetClientRect(&rc);
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = SchemeFont("StatusBar");
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  const int countRight = kPaneGap + TextWidth(dc, PromptText()) + kPaneGap;
  const int unreadRight = countRight + TextWidth(dc, UnreadText()) + kPaneGap;
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  if (point.x >= kPaneGap && point.x < countRight)
    CAppContext::Instance().PostMainWndMsg(kMsgShowPromptList, 0, kPromptFilterAll);
  else if (point.x >= countRight && point.x < unreadRight)
    CAppContext::Instance().PostMainWndMsg(kMsgShowPromptList, 0, kPromptFilterUnread);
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
  // Prompts from the left; the date, connection, risk and price-warning
  // panes from the right.
  const CRect risk = RiskPane();
  RECT connection = {risk.left - kConnectionPaneWidth, 0, risk.left, rc.bottom};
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
  std::string gradeColor;
  RiskGradeName(m_riskGrade, &gradeColor);
  RECT gradeFill = {risk.left + 2, risk.top + 1, risk.right - 1, risk.bottom - 1};
  FillColor(dc, gradeFill, SchemeColor(gradeColor.c_str()));
  const std::string riskText = RiskText();
  RECT riskInset = risk;
  riskInset.left += kPaneGap;
  ::DrawTextA(dc, riskText.c_str(), -1, &riskInset, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// ---- customer information bar ----

namespace {
const char kNameKey[] = "Name";
const char kUsefulKey[] = "CusInfo_UsefulBal";
const char kPosiPLKey[] = "CusInfo_PosiPL";
const char kDynamicKey[] = "CusInfo_DynamicBal";
const char kStaticKey[] = "CusInfo_StaticBal";
constexpr size_t kFixedCells = 5;
constexpr int kCellPadding = 8;

// A language text, or its built-in default while the table is not loaded.
std::string OrDefault(const std::string& text, const char* def) { return text.empty() ? def : text; }

std::string Money(double value) { return FormatRoundedAmount(value, kMoneyDecimals); }

double PositionPL(const FundSummary& funds) { return funds.values[kFundTotalFloatPL]; }

// The value of a position cell; empty for an instrument held on neither side.
std::string PositionValue(const PosiEntry& entry) {
  const std::string longText = OrDefault(CLanguageMgr::Instance().Custom.LongPosi, "多仓");
  const std::string shortText = OrDefault(CLanguageMgr::Instance().Custom.ShortPosi, "空仓");
  const int longAmount = entry.longSide.counts[kPosiAmount];
  const int shortAmount = entry.shortSide.counts[kPosiAmount];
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
  fixed(kUsefulKey, OrDefault(texts.CusInfo_UsefulBal, "可用资金"), Money(funds.GetCanUseWithOffsetQuota()));
  fixed(kPosiPLKey, OrDefault(texts.CusInfo_PosiPL, "持仓盈亏"), Money(PositionPL(funds)));
  fixed(kDynamicKey, OrDefault(texts.CusInfo_DynamicBal, "动态权益"), Money(balance + PositionPL(funds)));
  fixed(kStaticKey, OrDefault(texts.CusInfo_StaticBal, "静态权益"), Money(balance));
  AddPositionCells();
  LayoutCells();
  m_registered = m_hWnd;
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

void CCustomInfoDlg::LayoutCells() {
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, FontOr("CustomInfoTitle"));
  std::vector<int> captions;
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
}

int CCustomInfoDlg::UpdateCell(const std::string& key, const std::string& value) {
  for (Cell& cell : m_cells) {
    if (cell.key != key) continue;
    if (cell.value == value) return 0;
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
  relaid |= UpdateCell(kUsefulKey, Money(funds.GetCanUseWithOffsetQuota())) == 1;
  relaid |= UpdateCell(kPosiPLKey, Money(PositionPL(funds))) == 1;
  relaid |= UpdateCell(kDynamicKey, Money(balance + PositionPL(funds))) == 1;
  relaid |= UpdateCell(kStaticKey, Money(balance)) == 1;
  if (relaid) Invalidate(FALSE);
  return 0;
}

LRESULT CCustomInfoDlg::OnFloatingPLChanged(WPARAM, LPARAM) {
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  bool relaid = false;
  relaid |= UpdateCell(kPosiPLKey, Money(PositionPL(funds))) == 1;
  relaid |= UpdateCell(kDynamicKey, Money(funds.values[kFundCurrBal] + PositionPL(funds))) == 1;
  if (relaid) Invalidate(FALSE);
  return 0;
}

LRESULT CCustomInfoDlg::OnPositionsChanged(WPARAM, LPARAM) {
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
  HBITMAP bitmap = ::CreateCompatibleBitmap(window, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  FillColor(dc, rc, SchemeColor("CustomInfoBK"));
  ::SetBkMode(dc, TRANSPARENT);
  const COLORREF text = SchemeColor("CustomInfoText");
  ::SetTextColor(dc, text);
  HPEN pen = ::CreatePen(PS_SOLID, 1, text);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOr("CustomInfoTitle"));
  for (size_t i = 0; i < m_cells.size(); ++i) {
    const Cell& cell = m_cells[i];
    RECT caption = {cell.x, kCaptionTop, cell.x + cell.width, kCaptionTop + kCaptionHeight};
    RECT value = {cell.x, kValueTop, cell.x + cell.width, kValueBottom};
    if (cell.key != kNameKey) {
      ::SelectObject(dc, FontOr("CustomInfoTitle"));
      ::DrawTextA(dc, cell.caption.c_str(), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, FontOr("CustomInfoContent"));
    ::DrawTextA(dc, cell.value.c_str(), -1, &value, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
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
