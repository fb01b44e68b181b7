#include "common.h"

// The rebar "ReBarWindow32": not yet available.
void ctl::registerReBar() {}
