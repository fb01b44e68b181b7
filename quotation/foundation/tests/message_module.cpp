// A library for the registered-message tests, found as
// "QuoteMessagesProbeA.dll" or "...B.dll". Each carries its own copy of the
// foundation and of the layer, as the formula and quote libraries do; the
// B build registers a name of its own before the foundation's table.
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

#ifdef PROBE_EARLY_NAME
__attribute__((constructor(101))) static void RegisterEarlyName() { RegisterWindowMessage(PROBE_EARLY_NAME); }
#endif

PROBE_API UINT ProbeCompileData() { return RegisteredMessageNumbers[(int)MessageId::CompileData]; }
PROBE_API UINT ProbeCommData() { return RegisteredMessage(MessageId::CommData); }
PROBE_API int GetOutData(void*, void**, int code) { return code + 1; }
