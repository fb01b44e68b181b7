#pragma once
// The window classes of the framework.
#include "mfc/ui/wnd.h"
