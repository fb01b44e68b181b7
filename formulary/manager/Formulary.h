#pragma once
// The exported functions of the formula library (libFormulary.so), bound by
// name at run time by the market program. Every call arrives on the host's
// main thread. Strings are the caller's CString objects, read and never kept.
#include <stdint.h>

#ifdef FORMULARY_EXPORTS
#define FORMULARY_API __attribute__((visibility("default")))
#else
#define FORMULARY_API
#endif

extern "C" {
FORMULARY_API void QelCloseCompile(intptr_t unused);
FORMULARY_API intptr_t QelOpenExpress(intptr_t arg, intptr_t request);
FORMULARY_API intptr_t QelOpenCompile(intptr_t parent, intptr_t show, intptr_t mode);
FORMULARY_API intptr_t QelOnMessage(intptr_t message, intptr_t wParam, intptr_t lParam);
FORMULARY_API intptr_t QVShowExpression(intptr_t name);
FORMULARY_API intptr_t QVFindExpression(intptr_t name);
FORMULARY_API void SetControlColor(int selector, const void* colours);
}
