#include "quotation/foundation/helpers/MarketTimeZone.h"

#include <stdlib.h>
#include <time.h>

void UseMarketTimeZone() {
  if (!getenv("TZ")) setenv("TZ", MarketTimeZone, 0);
  // conversions that do not read TZ themselves (localtime_r) keep the
  // zone they read first until tzset reads it again
  tzset();
}
