#include "common.h"

// The trackbar "msctls_trackbar32": not yet available.
void ctl::registerTrackbar() {}
