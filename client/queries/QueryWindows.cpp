/*
 * Maps a menu command to the query window it opens and creates that window at once.
 * CreateQueryWindow picks the class, and Made hands back either a live window or null; a template
 * query takes the same path with a query id in place of a command.
 */
#include "client/queries/QueryWindows.h"

#include "client/queries/ActivityQuery.h"
#include "client/queries/CustomerPoints.h"
#include "client/queries/FareRateQuery.h"
#include "client/queries/MarginDlg.h"
#include "client/queries/MemberNoticeQuery.h"
#include "client/queries/ModeQueryDlg.h"
#include "client/queries/QueryDialogs.h"
#include "client/queries/StatementDlgs.h"
#include "client/queries/UnPageQuery.h"

namespace {
// Owns `window` until it is known to live: on failure the object is deleted here, on success the
// pointer passes to the caller.
template <class Window>
CWnd* Made(Window* window) {
  if (window->CreateWindowNow() && ::IsWindow(window->GetSafeHwnd())) return window;
  delete window;
  return nullptr;
}
}  // namespace

CWnd* CreateQueryWindow(int commandId, CWnd* mainWindow) {
  if (commandId == 1039) return Made(new CQueryForceCosOrderDlg(mainWindow, true));
  if (commandId == kCommandDailyStatement) return Made(new CQueryDailyStatementDlg(mainWindow, true));
  if (commandId == kCommandMonthlyStatement) return Made(new CQueryMonthlyStatementDlg(mainWindow, true));
  if (commandId == kCommandActivities) return Made(new CActivityQueryDlg(mainWindow, true));
  if (commandId == kCommandPointsRedemption) return Made(new CCustIntegralTradeDlg(mainWindow, true));
  if (commandId == kCommandPoints) return Made(new CQueryCustIntegralDlg(mainWindow, true));
  if (commandId == 1125) return Made(new CAcctFareFlowQueryDlg(mainWindow, true));
  if (commandId == kCommandBulletins) return Made(new CQueryMemberNoticeDlg(mainWindow, true));
  if (commandId == kCommandLargeSideMargin) return Made(new CMarginDlg(mainWindow, true));
  // Comes last, so a command tested above keeps its own class even if a paged definition exists
  // for it. Null can mean an unknown command or a window that could not be created; the caller
  // cannot tell which.
  if (const PagedQueryDef* def = FindPagedQueryDef(commandId)) return Made(new CPagedQueryDlg(*def, mainWindow, true));
  return nullptr;
}

CWnd* CreateTemplateQueryWindow(const std::string& queryId, const std::string& caption, CWnd* mainWindow) {
  return Made(new CModeQueryDlg(queryId, mainWindow, caption));
}

CWnd* OpenSettlementReport(CWnd* mainWindow) { return ShowSettlementReport(mainWindow); }
