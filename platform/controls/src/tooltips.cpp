#include "common.h"

// The tooltips "tooltips_class32": not yet available.
void ctl::registerTooltips() {}
