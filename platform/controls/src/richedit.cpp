#include "common.h"

// The rich edit "RichEdit20A": not yet available.
void ctl::registerRichEdit() {}
