/*
 * Passes one enabled state to whichever part windows currently exist.
 */
#include "client/controls/OrderPartsCtrl.h"

void COrderPartsCtrl::EnableParts(bool enable) {
  for (CWnd* part : m_parts)
    if (part && ::IsWindow(part->GetSafeHwnd())) part->EnableWindow(enable ? TRUE : FALSE);
}
