/*
 * Slides a small notice window in from a screen edge, lets it stay and takes it out again, and
 * fills the window showing one risk notice. PopupPathFor works out the start, the resting place
 * and the direction; ShowPopup stores them and starts the first of three timers, and OnTimer moves
 * from one phase to the next until WM_CLOSE destroys the window. The derived class supplies the
 * texts and, through OnView, the message for the main window. A pop-up's window must be created
 * before ShowPopup or the texts can take effect on it.
 */
#include "client/shell/NoticePopups.h"

#include <cstdio>
#include <cstdlib>

#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgSystem.h"
#include "client/shell/ShellMessages.h"
#include "client/shell/ShellResource.h"

namespace {
// The three ids equal the values of kComingIn, kStaying and kGoingOut, and OnCloseMessage relies
// on this when it uses the state as a timer id. Change both together.
constexpr UINT_PTR kComingInTimer = 1;
constexpr UINT_PTR kStayingTimer = 2;
constexpr UINT_PTR kGoingOutTimer = 3;
const char kSettlementReport[] = "RptAcctSettleCollectTrader";
const char kRiskNoticeText[] = "    系统向您发送了一条风险通知，请查看！";
}  // namespace

// Any row count but one leaves `notice` untouched. The columns are addressed by position, so a
// change in the answer's column order has to be followed here.
bool RiskNoticeOfAnswer(const RspQueryRiskNotices& answer, RiskNotice& notice) {
  if (answer.alm_result.size() != 1) return false;
  auto column = [&](unsigned int position) { return answer.alm_result.GetStringEx(0, position); };
  notice.relatedCode = column(3);
  notice.riskDegree = column(7);
  notice.unshown = column(8);
  notice.marginCall = column(9);
  notice.tradeTime = column(0);
  notice.title = column(10);
  notice.text = column(11);
  return true;
}

// With a 1920 x 1080 screen, a work area from (0, 0) to (1920, 1040) and a 200 x 100 window, the
// side is the bottom: start (1720, 1040), shown (1720, 940). With a work area from (60, 0) to
// (1920, 1080) it is the left: start (-140, 980), shown (60, 980). Width is tested before height,
// so a work area smaller in both ways counts as a sideways case.
PopupPath PopupPathFor(const RECT& work, SIZE screen, int width, int height) {
  PopupPath path;
  const bool narrower = work.right - work.left < screen.cx;
  const bool lower = work.bottom - work.top < screen.cy;
  if (narrower && work.left == 0) path.side = PopupPath::kRight;
  else if (narrower) path.side = PopupPath::kLeft;
  else if (lower && work.top != 0) path.side = PopupPath::kTop;
  else path.side = PopupPath::kBottom;
  // One tick carries the whole width or height.
  const bool sideways = path.side == PopupPath::kRight || path.side == PopupPath::kLeft;
  path.step = sideways ? width : height;
  switch (path.side) {
    case PopupPath::kRight:
      path.start = {work.right, work.bottom - height};
      path.shown = {work.right - width, path.start.y};
      path.direction = 3;
      break;
    case PopupPath::kLeft:
      path.start = {work.left - width, work.bottom - height};
      path.shown = {work.left, path.start.y};
      path.direction = 2;
      break;
    case PopupPath::kTop:
      path.start = {work.right - width, work.top - height};
      path.shown = {path.start.x, work.top};
      path.direction = 1;
      break;
    case PopupPath::kBottom:
      path.start = {work.right - width, work.bottom};
      path.shown = {path.start.x, work.bottom - height};
      path.direction = 4;
      break;
  }
  return path;
}

// ---- the sliding pop-up ----

BEGIN_MESSAGE_MAP(CPopupMessageDlg, CBaseDialog)
ON_WM_TIMER()
ON_MESSAGE(WM_CLOSE, OnCloseMessage)
ON_BN_CLICKED(IDC_POPUP_VIEW, OnViewButton)
END_MESSAGE_MAP()

CPopupMessageDlg::CPopupMessageDlg(CWnd* parent) : CBaseDialog(IDD_POPUP_MESSAGE, parent, false) {}

BOOL CPopupMessageDlg::CreatePopup(CWnd* parent) { return Create(IDD_POPUP_MESSAGE, parent); }

BOOL CPopupMessageDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  return TRUE;
}

// Both values describe the primary monitor, which makes the comparison in PopupPathFor meaningful.
// Being virtual, it lets a derived class supply another desktop.
void CPopupMessageDlg::GetDesktop(RECT& work, SIZE& screen) {
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  screen.cx = ::GetSystemMetrics(SM_CXSCREEN);
  screen.cy = ::GetSystemMetrics(SM_CYSCREEN);
}

// The times and `keep` are stored on each call, but the new path is taken over only when the
// pop-up is not yet shown. In the other states the window goes on along the path it came in by.
void CPopupMessageDlg::ShowPopup(UINT inMs, UINT stayMs, UINT outMs, int, bool keep) {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetWindowRect(&rc);
  m_width = rc.Width();
  m_height = rc.Height();
  m_inMs = inMs;
  m_stayMs = stayMs;
  m_outMs = outMs;
  m_keep = keep;
  RECT work;
  SIZE screen;
  GetDesktop(work, screen);
  const PopupPath path = PopupPathFor(work, screen, m_width, m_height);
  const int span = path.step == m_width ? m_width : m_height;
  // The step equals the whole span, so `ticks` is 1 and the intervals are the full times: with
  // inMs 500 the window waits 500 ms at its start and then jumps to its place in one tick. A step
  // of 0 also gives 1 instead of dividing by zero.
  const int ticks = path.step > 0 ? span / path.step : 1;
  m_inInterval = ticks > 0 ? inMs / ticks : inMs;
  m_outInterval = ticks > 0 ? outMs / ticks : outMs;
  switch (m_state) {
    // The state changes only at the first tick, so a second call before it runs this branch again;
    // SetTimer with the same id replaces the earlier timer.
    case kNotShown:
      m_path = path;
      m_position = path.start;
      ::SetWindowPos(m_hWnd, nullptr, m_position.x, m_position.y, m_width, m_height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      SetTimer(kComingInTimer, m_inInterval, nullptr);
      break;
    case kComingIn:
      Invalidate();
      break;
    case kStaying:
      Invalidate();
      SetTimer(kStayingTimer, m_stayMs, nullptr);
      break;
    case kGoingOut:
      // The way out is stopped first, as its next tick would move the window away again. It is
      // then put straight at its shown place without a new slide, and the full stay time starts
      // over.
      KillTimer(kGoingOutTimer);
      SetTimer(kStayingTimer, m_stayMs, nullptr);
      m_state = kStaying;
      MoveTo(m_path.shown);
      Invalidate();
      break;
    default:  // kept, or closing
      break;
  }
}

void CPopupMessageDlg::MoveTo(POINT at) {
  m_position = at;
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// One step towards the shown place; true when it is reached.
bool CPopupMessageDlg::StepIn() {
  POINT at = m_position;
  const int step = m_path.step;
  bool reached = false;
  // The distance covered is measured from the start, so the same test works for any step size. On
  // arrival MoveTo gets the exact shown place, and a step that overshoots does no harm.
  switch (m_path.direction) {
    case 1:
      at.y += step;
      reached = at.y - m_path.start.y >= m_height;
      break;
    case 2:
      at.x += step;
      reached = at.x - m_path.start.x >= m_width;
      break;
    case 3:
      at.x -= step;
      reached = at.x <= m_path.start.x - m_width;
      break;
    default:
      at.y -= step;
      reached = at.y <= m_path.start.y - m_height;
      break;
  }
  MoveTo(reached ? m_path.shown : at);
  return reached;
}

// One step back towards the start; true when it is reached.
bool CPopupMessageDlg::StepOut() {
  POINT at = m_position;
  const int step = m_path.step;
  bool reached = false;
  // Each direction moves opposite to StepIn, and the start is the limit to reach.
  switch (m_path.direction) {
    case 1:
      at.y -= step;
      reached = at.y <= m_path.start.y;
      break;
    case 2:
      at.x -= step;
      reached = at.x <= m_path.start.x;
      break;
    case 3:
      at.x += step;
      reached = at.x >= m_path.start.x;
      break;
    default:
      at.y += step;
      reached = at.y >= m_path.start.y;
      break;
  }
  MoveTo(reached ? m_path.start : at);
  return reached;
}

void CPopupMessageDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kComingInTimer:
      m_state = kComingIn;
      // The timer keeps running until the place is reached, so a smaller step would simply take
      // more ticks.
      if (!StepIn()) return;
      KillTimer(kComingInTimer);
      // Direction 4 is the bottom case. From the other sides `keep` has no effect and the stay
      // timer starts as usual.
      if (m_path.direction == 4 && m_keep) {
        m_state = kKept;
      } else {
        SetTimer(kStayingTimer, m_stayMs, nullptr);
        m_state = kStaying;
      }
      break;
    case kStayingTimer:
      KillTimer(kStayingTimer);
      SetTimer(kGoingOutTimer, m_outInterval, nullptr);
      break;
    case kGoingOutTimer:
      m_state = kGoingOut;
      if (!StepOut()) return;
      KillTimer(kGoingOutTimer);
      m_state = kClosing;
      // Posted, so that the timer handler returns before the window is destroyed.
      PostMessage(WM_CLOSE);
      break;
    default:
      break;
  }
}

LRESULT CPopupMessageDlg::OnCloseMessage(WPARAM, LPARAM) {
  // The kept state and the not yet shown one have no matching timer id, hence the range.
  if (m_state >= kComingIn && m_state <= kGoingOut) KillTimer(static_cast<UINT_PTR>(m_state));
  m_state = kClosing;
  DestroyWindow();
  return 0;
}

// The base class would end the dialog, which only hides a modeless window; posting WM_CLOSE takes
// the same way out as the timers and destroys it.
void CPopupMessageDlg::OnCancel() { PostMessage(WM_CLOSE); }

void CPopupMessageDlg::OnViewButton() {
  OnView();
  // OnView runs code outside this class that may already have ended the window, so the handle is
  // tested again.
  if (::IsWindow(m_hWnd)) PostMessage(WM_CLOSE);
}

// ---- the two notices ----

void CPoupMessageExDlg::SetTexts(const std::string& caption, const std::string& text) {
  // Without a window only the text is kept. OnInitDialog does not write it later, so the notice
  // has to be set after CreatePopup to be seen.
  m_text = text;
  if (!::IsWindow(m_hWnd)) return;
  SetWindowText(caption.c_str());
  SetDlgItemText(IDC_POPUP_TEXT, text.c_str());
}

void CPoupMessageExDlg::SetStatementNotice() {
  m_kind = kStatementNotice;
  const std::string format = CLanguageMgr::Instance().GetTipsText("NoCommitDayReport", "您有%d天的日结单未确认");
  char text[256];
  // The format may come from the language file and must hold exactly one conversion for an int;
  // with 3 statements the default reads "您有3天的日结单未确认". Longer text is cut at 255 bytes.
  std::snprintf(text, sizeof text, format.c_str(), CAppContext::Instance().GetNoAffirmRptNum());
  SetTexts("交易公告", text);
}

void CPoupMessageExDlg::SetRiskNotice(const RiskNotice& notice) {
  m_kind = kRiskNotice;
  m_notice = notice;
  SetTexts("风险通知", kRiskNoticeText);
}

void CPoupMessageExDlg::OnView() {
  CAppContext& context = CAppContext::Instance();
  if (m_kind == kStatementNotice) {
    // The date is a local whose pointer travels in the message, so the receiver must use it before
    // SendMainWndMsg returns.
    const std::string date = context.GetLastExchDate();
    context.SendMainWndMsg(kMsgSettlementReport, reinterpret_cast<WPARAM>(kSettlementReport),
                           reinterpret_cast<LPARAM>(date.c_str()));
  } else if (m_kind == kRiskNotice) {
    context.SendMainWndMsg(kMsgShowRiskNotice, reinterpret_cast<WPARAM>(&m_notice), 0);
  }
}

// ---- the risk notice window ----

CRiskNotifyDlg::CRiskNotifyDlg(CWnd* parent) : CBaseDialog(IDD_RISK_NOTIFY, parent, false) {}

std::string CRiskNotifyDlg::RiskDegreeText(const std::string& fraction) {
  // Grouping would cut the number at its first comma; a fraction has none.
  const std::string rounded = FormatNumberText(fraction, true, 2, 2);
  std::string digits;
  for (char c : rounded)
    if (c != ',') digits += c;
  char text[64];
  // Printing without decimals also rounds away binary remainders: 0.57 * 100 is slightly under 57
  // in a double, yet gives "57%". Text that atof cannot read comes out as "0%".
  std::snprintf(text, sizeof text, "%.0f%%", std::atof(digits.c_str()) * 100);
  return text;
}

// Starting at 0, substr accepts text shorter than eight characters, even empty text, and passes on
// what there is.
std::string CRiskNotifyDlg::DateText(const std::string& tradeTime) { return FormatDateText(tradeTime.substr(0, 8)); }

// The controls are filled only here, so SetRecord has to be called before the window is created.
BOOL CRiskNotifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_RISK_TITLE, m_notice.title.c_str());
  SetDlgItemText(IDC_RISK_RELATED_CODE, m_notice.relatedCode.c_str());
  SetDlgItemText(IDC_RISK_DEGREE, RiskDegreeText(m_notice.riskDegree).c_str());
  SetDlgItemText(IDC_RISK_MARGIN_CALL, FormatNumberText(m_notice.marginCall, true, 2, 2).c_str());
  SetDlgItemText(IDC_RISK_DATE, DateText(m_notice.tradeTime).c_str());
  SetDlgItemText(IDC_RISK_TEXT, m_notice.text.c_str());
  return TRUE;
}
