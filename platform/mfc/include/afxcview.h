#pragma once
// List and tree views.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/view.h")
#include "mfc/ui/view.h"
#endif
#if __has_include("mfc/ui/cmn_list.h")
#include "mfc/ui/cmn_list.h"
#endif
#if __has_include("mfc/ui/cmn_tree.h")
#include "mfc/ui/cmn_tree.h"
#endif
#if __has_include("mfc/ui/ctrlview.h")
#include "mfc/ui/ctrlview.h"
#endif
