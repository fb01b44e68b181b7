#pragma once
// The common controls: each family's messages, styles and notifications.
#include "platform/commctrl/common.h"
#if __has_include("platform/commctrl/imagelist.h")
#include "platform/commctrl/imagelist.h"
#endif
#if __has_include("platform/commctrl/header.h")
#include "platform/commctrl/header.h"
#endif
#if __has_include("platform/commctrl/listview.h")
#include "platform/commctrl/listview.h"
#endif
#if __has_include("platform/commctrl/treeview.h")
#include "platform/commctrl/treeview.h"
#endif
#if __has_include("platform/commctrl/tab.h")
#include "platform/commctrl/tab.h"
#endif
#if __has_include("platform/commctrl/progress.h")
#include "platform/commctrl/progress.h"
#endif
#if __has_include("platform/commctrl/hotkey.h")
#include "platform/commctrl/hotkey.h"
#endif
#if __has_include("platform/commctrl/updown.h")
#include "platform/commctrl/updown.h"
#endif
#if __has_include("platform/commctrl/trackbar.h")
#include "platform/commctrl/trackbar.h"
#endif
#if __has_include("platform/commctrl/datetime.h")
#include "platform/commctrl/datetime.h"
#endif
#if __has_include("platform/commctrl/tooltip.h")
#include "platform/commctrl/tooltip.h"
#endif
#if __has_include("platform/commctrl/editballoon.h")
#include "platform/commctrl/editballoon.h"
#endif
#if __has_include("platform/commctrl/toolbar.h")
#include "platform/commctrl/toolbar.h"
#endif
#if __has_include("platform/commctrl/statusbar.h")
#include "platform/commctrl/statusbar.h"
#endif
#if __has_include("platform/commctrl/rebar.h")
#include "platform/commctrl/rebar.h"
#endif
#if __has_include("platform/commctrl/draglist.h")
#include "platform/commctrl/draglist.h"
#endif
