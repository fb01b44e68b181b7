// libVeltraApi.so: the trading API library. Its classes come from the
// tradeapi_core archive, linked in whole; this file holds what belongs to the
// shared library alone.
#include "tradeapi/ApiExport.h"
