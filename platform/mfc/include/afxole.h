#pragma once
// In-process drag and drop and clipboard data objects.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/ole.h")
#include "mfc/ui/ole.h"
#endif
