// Quotation: the market program.
#include "quotation/shell/CrashDump.h"
#include "quotation/shell/TesselApp.h"

namespace {
// The crash report covers the start-up too; the later name is the one in
// force.
CCrashDumpWriter theFrameDump("MainAppQuotation");
CCrashDumpWriter theAppDump("QuoteApp");
CTesselApp theApp;
}  // namespace

int main() { return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWMAXIMIZED); }
