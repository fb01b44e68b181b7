#pragma once
// The window classes of the framework: windows, dialogs, controls, device contexts, frames, documents and views.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/frame.h")
#include "mfc/ui/frame.h"
#endif
#if __has_include("mfc/ui/view.h")
#include "mfc/ui/view.h"
#endif
#if __has_include("mfc/ui/doctempl.h")
#include "mfc/ui/doctempl.h"
#endif
#if __has_include("mfc/ui/print.h")
#include "mfc/ui/print.h"
#endif
