// The program's start of the detail tables' requests: the "插入内容" menu
// asks the detail window for the kinds of its detail tables.
#include "quotation/reports/DetailRequests.h"

namespace {

const bool g_detailRequestsInstalled = (InstallDetailRequestAdjuster(), true);

}  // namespace
