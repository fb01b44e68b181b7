#include "common.h"

// The header "SysHeader32": not yet available.
void ctl::registerHeader() {}
