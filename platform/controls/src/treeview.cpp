#include "common.h"

// The tree view "SysTreeView32": not yet available.
void ctl::registerTreeView() {}
