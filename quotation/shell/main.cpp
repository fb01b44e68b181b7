// Quotation: the market program.
#include "quotation/foundation/helpers/MarketTimeZone.h"
#include "quotation/shell/CrashDump.h"
#include "quotation/shell/TesselApp.h"

namespace {
// The crash report covers the start-up too; the later name is the one in
// force.
CCrashDumpWriter theFrameDump("MainAppQuotation");
CCrashDumpWriter theAppDump("QuoteApp");
CTesselApp theApp;
}  // namespace

int main() {
  // The program's local time is Beijing time from its first clock reading
  // on, settled here while this is the only thread.
  UseMarketTimeZone();
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWMAXIMIZED);
}
