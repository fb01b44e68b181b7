#pragma once
// The Windows interfaces the suite's code is written against, on the
// platform layer. Neither min nor max is defined; use std::min/std::max.
#include "platform/wintypes.h"
#include "platform/winerror.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "platform/winreg.h"
#include "platform/shellapi.h"
#ifndef WIN32_LEAN_AND_MEAN
#include "platform/winsock.h"
#endif
