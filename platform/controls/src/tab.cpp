#include "common.h"

// The tab control "SysTabControl32": not yet available.
void ctl::registerTab() {}
