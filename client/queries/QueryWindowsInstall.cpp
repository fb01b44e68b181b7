/*
 * Hands the factories and the opener of the query windows to the shell as function pointers, so
 * the shell can create these windows without naming their classes.
 */
#include "client/queries/QueryWindowsInstall.h"

#include "client/queries/QueryWindows.h"
#include "client/queries/TestQueryRunner.h"
#include "client/shell/ServiceWindows.h"

namespace {
// The queries answer a command after the panels.
constexpr int kQueryWindowsRank = 1;
}  // namespace

void InstallQueryWindows() {
  InstallCommandWindowFactory(kQueryWindowsRank, &CreateQueryWindow);
  InstallTemplateQueryFactory(&CreateTemplateQueryWindow);
  InstallSettlementReportOpener(&OpenSettlementReport);
  InstallTestQueryRunner();
}
