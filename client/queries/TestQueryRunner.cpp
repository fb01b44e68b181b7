/*
 * Registers a callback that builds a query window by name and runs it modally.
 */
#include "client/queries/TestQueryRunner.h"

#include "client/panels/TestDlg.h"
#include "client/queries/ModeQueryDlg.h"

void InstallTestQueryRunner() {
  CTestDlg::SetTemplateQueryRunner([](const std::string& name, CWnd* owner) {
    CModeQueryDlg query(name, owner, name);
    query.DoModal();
  });
}
