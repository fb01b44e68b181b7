#pragma once
// Export macro of the utility library. Classes and functions marked with it
// are visible outside libUtility.so. A library that builds these sources into
// itself (without UTILITY_EXPORTS) keeps its copy private.
#include "platform/export.h"

#ifdef UTILITY_EXPORTS
#define UTILITY_API SUITE_DLL_EXPORT
#else
#define UTILITY_API SUITE_DLL_IMPORT
#endif
