#pragma once
// The framework's extensions: splitter windows, control bars, toolbars, status bars, rebars, dialog bars.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/frame.h")
#include "mfc/ui/frame.h"
#endif
#if __has_include("mfc/ui/view.h")
#include "mfc/ui/view.h"
#endif
#if __has_include("mfc/ui/splitter.h")
#include "mfc/ui/splitter.h"
#endif
#if __has_include("mfc/ui/ctrlbar.h")
#include "mfc/ui/ctrlbar.h"
#endif
