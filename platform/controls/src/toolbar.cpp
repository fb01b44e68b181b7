#include "common.h"

// The toolbar "ToolbarWindow32": not yet available.
void ctl::registerToolbar() {}
