#include "client/controls/TabPopupBaseDlg.h"

#include "client/controls/DragMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
// The system command that moves a window by its caption.
constexpr WPARAM kSysCommandMoveByCaption = 0xF014;
// Sizing system commands: SC_SIZE plus 1 (left) to 8 (bottom right), in the
// order of the hit codes HTLEFT to HTBOTTOMRIGHT.
constexpr WPARAM kSysCommandSize = 0xF000;
}  // namespace

BEGIN_MESSAGE_MAP(CTabPopupBaseDlg, CBaseDialog)
ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CTabPopupBaseDlg::CTabPopupBaseDlg(CWnd* parent) : CBaseDialog(parent) { m_popupRect.SetRectEmpty(); }

CTabPopupBaseDlg::CTabPopupBaseDlg(UINT templateId, CWnd* parent, bool hosted)
    : CBaseDialog(templateId, parent, hosted) {
  m_popupRect.SetRectEmpty();
}

void CTabPopupBaseDlg::OnNcLButtonDown(UINT hitCode, CPoint point) {
  const LPARAM where = MAKELPARAM(point.x, point.y);
  switch (hitCode) {
    case HTCAPTION:
      SendMessage(WM_SYSCOMMAND, kSysCommandMoveByCaption, where);
      break;
    case HTMINBUTTON:
      ShowWindow(SW_SHOWMINIMIZED);
      break;
    case HTMAXBUTTON:
      ShowWindow(IsZoomed() ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED);
      break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      SendMessage(WM_SYSCOMMAND, kSysCommandSize + (hitCode - HTLEFT + 1), where);
      break;
    case HTCLOSE:
      if (m_closeByDefault) {
        CBaseDialog::OnNcLButtonDown(hitCode, point);
        break;
      }
      CDragMgr::Instance().RedockPage(this);
      CMsgNotifyMgr::Instance().Notify(kGroupDockNotices, kMsgPageDockChanged, reinterpret_cast<WPARAM>(this), 0);
      break;
    default:
      // Anywhere else in the frame nothing happens.
      break;
  }
}
