#include "common.h"

// The list view "SysListView32": not yet available.
void ctl::registerListView() {}
