// The program's start of the page views: installs them in the shell's pages
// while the program's objects are constructed, before anything runs.
#include "quotation/views/DocManager.h"

namespace {

const bool g_viewsInstalled = (InstallProgramViews(), true);

}  // namespace
