// The customize dialog of the toolbar.
#include "toolbar_internal.h"

namespace ctl {
void runToolbarCustomize(HWND tb) {
  NMHDR hdr{};
  toolbarNotify(tb, TBN_BEGINADJUST, &hdr);
  toolbarNotify(tb, TBN_ENDADJUST, &hdr);
}
}  // namespace ctl
