#include "common.h"

// The status bar "msctls_statusbar32": not yet available.
void ctl::registerStatusBar() {}
