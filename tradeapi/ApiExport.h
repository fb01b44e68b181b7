#pragma once
// Export macro of the trading API library. Classes and functions marked with
// it are visible outside libVeltraApi.so; everything else stays private.
#include "platform/export.h"

#ifdef VELTRAAPI_EXPORTS
#define VELTRAAPI_API SUITE_DLL_EXPORT
#else
#define VELTRAAPI_API SUITE_DLL_IMPORT
#endif
