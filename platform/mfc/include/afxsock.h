#pragma once
// Sockets whose events arrive through the thread's message queue.
#include "mfc/ui/wnd.h"
#if __has_include("mfc/ui/socket.h")
#include "mfc/ui/socket.h"
#endif
