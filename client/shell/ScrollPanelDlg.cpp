/*
 * Lines up an owner's buttons in a strip and forwards their clicks to the owner. Each resize runs
 * LayoutChildren again, while OnCommand turns a button id into a message of the same number, sent
 * synchronously.
 */
#include "client/shell/ScrollPanelDlg.h"

#include "client/foundation/ColorFontMgr.h"

namespace {
constexpr int kStripLeft = 5;
constexpr int kStripGap = 8;
constexpr UINT kFirstStripCommand = 3118;
constexpr UINT kLastStripCommand = 3135;
}  // namespace

BEGIN_MESSAGE_MAP(CScrollPanelDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CScrollPanelDlg::CScrollPanelDlg(CWnd* parent) : CBaseDialog(parent) {}

BOOL CScrollPanelDlg::CreateStrip(CWnd* parent, CWnd* owner) {
  m_owner = owner;
  if (!Create(kEmptyChildDialogTemplate, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CScrollPanelDlg::LayoutChildren() {
  // The strip can be sized before it has children; there is nothing to place then.
  if (m_children.empty() || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int x = kStripLeft;
  const int y = client.top + 1;
  for (CWnd* child : m_children) {
    // A child whose window is gone is skipped and leaves no gap.
    if (!child || !::IsWindow(child->GetSafeHwnd())) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    child->MoveWindow(x, y, rc.Width(), client.Height() - y, TRUE);
    // With widths 60 and 50 the first child stands at 5, the second at 5 + 60 + 8 = 73.
    x += rc.Width() + kStripGap;
  }
}

void CScrollPanelDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutChildren();
}

BOOL CScrollPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kFirstStripCommand && id <= kLastStripCommand) {
    // Only a press reaches the owner: the buttons' other notifications
    // (focus, push state) are no commands.
    if (HIWORD(wParam) == BN_CLICKED && m_owner && ::IsWindow(m_owner->GetSafeHwnd())) m_owner->SendMessage(id, 0, 0);
    // Ids of the range end here even without an owner, so the base class never sees them.
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

BOOL CScrollPanelDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_owner && ::IsWindow(m_owner->GetSafeHwnd())) {
    m_owner->SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

void CScrollPanelDlg::ApplyFonts() {
  CFontObj* system = CFontMgr::Instance().GetFont("System");
  HFONT font = system ? system->GetSafeHandle() : nullptr;
  if (!font || !m_hWnd) return;
  // This walks the actual child windows, so buttons not handed over by AddChild get the font too.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
