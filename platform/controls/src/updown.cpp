#include "common.h"

// The up-down control "msctls_updown32": not yet available.
void ctl::registerUpDown() {}
