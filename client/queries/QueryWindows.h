#pragma once
// The query windows the main window's menu commands open: the command's
// window, created modeless with the main window as its owner, or null when
// the command opens no query window of this folder.
#include <string>

#include <afxwin.h>

#include "client/shell/NoticePopups.h"

CWnd* CreateQueryWindow(int commandId, CWnd* mainWindow);
// Commands of the customer's activities and points.
constexpr int kCommandActivities = 1126, kCommandPointsRedemption = 1139, kCommandPoints = 1140;
// The member bulletins and the large-side margin queries.
constexpr int kCommandBulletins = 1040, kCommandLargeSideMargin = 1154;
// The template query of a menu item's query id, created modeless with the
// main window as its owner; null when it could not be made.
// `caption` is its title until the query mode gives one.
CWnd* CreateTemplateQueryWindow(const std::string& queryId, const std::string& caption, CWnd* mainWindow);

// The main window's message that opens the daily statement by itself (a
// notice asks for it) is the shell's kMsgSettlementReport.
// The daily statement of the last exchange date in a window of its own, the
// one opened before when it lives; null, after a message, when it could not
// be fetched.
CWnd* OpenSettlementReport(CWnd* mainWindow);
