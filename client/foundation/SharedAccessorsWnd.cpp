// Small members of the client's window classes that are compiled with the
// foundation's shared accessors.
#include "client/controls/OrderPartsCtrl.h"

void COrderPartsCtrl::EnableParts(bool enable) {
  for (CWnd* part : m_parts)
    if (part && ::IsWindow(part->GetSafeHwnd())) part->EnableWindow(enable ? TRUE : FALSE);
}
