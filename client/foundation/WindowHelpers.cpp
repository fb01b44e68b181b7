/*
 * Tests windows for a live handle and sends the active-order state to the parent synchronously,
 * skipping repeats.
 */
#include "client/foundation/WindowHelpers.h"

bool IsWindowAlive(const CWnd* wnd) { return wnd && ::IsWindow(wnd->GetSafeHwnd()); }

LRESULT CShowActiveOrderInterface::SetActiveOrderShown(CWnd* wnd, bool active, bool force) {
  if (!IsWindowAlive(wnd) || !IsWindowAlive(wnd->GetParent())) return FALSE;
  if (!force && (m_lastShown != 0) == active) return active ? TRUE : FALSE;
  const LRESULT r =
      wnd->GetParent()->SendMessage(kActiveOrderShownMsg, reinterpret_cast<WPARAM>(wnd->GetSafeHwnd()), active ? 1 : 0);
  // Stored only after SendMessage returns, so GetLastShown read inside the parent's handler still
  // gives the previous state.
  m_lastShown = active ? 1 : 0;
  return r;
}
