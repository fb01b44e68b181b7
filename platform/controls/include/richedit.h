#pragma once
// The rich edit control ("RichEdit20A").
#include "platform/commctrl/common.h"
#if __has_include("platform/commctrl/richedit.h")
#include "platform/commctrl/richedit.h"
#endif
