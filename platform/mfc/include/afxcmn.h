#pragma once
// The common-control wrappers: list, header, tree, tab, progress, spin, slider, date-time, month calendar, tooltips,
// toolbar and status bar controls, rebar, rich edit, image lists.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/cmn_list.h")
#include "mfc/ui/cmn_list.h"
#endif
#if __has_include("mfc/ui/cmn_tree.h")
#include "mfc/ui/cmn_tree.h"
#endif
#if __has_include("mfc/ui/cmn_bars.h")
#include "mfc/ui/cmn_bars.h"
#endif
#if __has_include("mfc/ui/cmn_rich.h")
#include "mfc/ui/cmn_rich.h"
#endif
