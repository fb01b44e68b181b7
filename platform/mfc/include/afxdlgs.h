#pragma once
// Property sheets and the common dialogs.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/propsheet.h")
#include "mfc/ui/propsheet.h"
#endif
#if __has_include("mfc/ui/commdlg.h")
#include "mfc/ui/commdlg.h"
#endif
