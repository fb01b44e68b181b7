// The program's start of the tool dialogs: gives the pages the dialogs
// their panes open while the program's objects are constructed.
#include "quotation/tools/ToolDialogs.h"
#include "quotation/tools/ToolsDemo.h"

namespace {

const bool g_toolsInstalled = (InstallToolDialogs(), InstallToolDemonstration(), true);

}  // namespace
