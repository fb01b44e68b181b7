// The program's start of the analysis page: installs the calculation host
// that finds and opens the page while the program's objects are
// constructed, before anything runs.
#include "quotation/reports/ReportAnalysisPage.h"

namespace {

const bool g_analysisPagesInstalled = (InstallAnalysisReportPages(), true);

}  // namespace
