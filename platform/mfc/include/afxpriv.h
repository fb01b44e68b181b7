#pragma once
// Framework internals that applications still use: WM_SIZEPARENT, idle update messages, the preview view.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/frame.h")
#include "mfc/ui/frame.h"
#endif
#if __has_include("mfc/ui/ctrlbar.h")
#include "mfc/ui/ctrlbar.h"
#endif
#if __has_include("mfc/ui/print.h")
#include "mfc/ui/print.h"
#endif
#if __has_include("mfc/ui/priv.h")
#include "mfc/ui/priv.h"
#endif
