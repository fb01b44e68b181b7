// Quotation: the market program.
#include "quotation/shell/TesselApp.h"

namespace {
CTesselApp theApp;
}  // namespace

int main() { return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWMAXIMIZED); }
