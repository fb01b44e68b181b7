#include "common.h"

// The progress bar "msctls_progress32": not yet available.
void ctl::registerProgress() {}
