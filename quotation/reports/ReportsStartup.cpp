// The program's start of the report windows: installs the quote tables'
// services and the market quote page while the program's objects are
// constructed, before anything runs.
#include "quotation/reports/ReportFeed.h"

namespace {

const bool g_reportsInstalled = (InstallReportWindows(), true);

}  // namespace
