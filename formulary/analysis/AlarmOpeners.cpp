/*
 * Registers two handlers for analysis requests, keyed by a request word; they are local to this
 * unit, so nothing reaches them until InstallAlarmOpeners has run. Both get the alarm manager from
 * MakeAlarmManager first and answer 0 without one. Past that, one shows the manager, and the other
 * goes on to a modal dialog only when the host reports stocks.
 */
#include "formulary/analysis/AlarmOpeners.h"

#include "formulary/analysis/AlarmAddStockDlg.h"
#include "formulary/analysis/AlarmManager.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
constexpr WORD kShowAlarmManager = 0xE00;
constexpr WORD kAddStockToAlarm = 0x1000;
constexpr LPARAM kCountOnly = -1;

intptr_t ShowAlarmManager(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  CDlgAlarmMan* alarm = MakeAlarmManager(manager);
  if (!alarm) return 0;
  alarm->ShowWindow(SW_SHOWNORMAL);
  return reinterpret_cast<intptr_t>(alarm->GetSafeHwnd());
}

intptr_t AddStockToAlarm(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  CDlgAlarmMan* alarm = MakeAlarmManager(manager);
  if (!alarm) return 0;
  HWND host = Library().hostWindow;
  const LRESULT selected = host && ::IsWindow(host) ? ::SendMessage(host, RegisteredMessage(MessageId::CompileData),
                                                                    AlarmHostCode::PageStocks, kCountOnly)
                                                    : 0;
  // A missing or dead host window counts as 0, so it ends in the same message as a view without
  // stocks.
  if (selected < 1) {
    ::MessageBox(host, "没有加入！", "提示", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  CDlgAddStockToAlarm dialog(alarm, host ? CWnd::FromHandle(host) : nullptr);
  dialog.DoModal();
  return 0;
}
}  // namespace

void InstallAlarmOpeners() {
  InstallAnalysisOpener(kShowAlarmManager, &ShowAlarmManager);
  InstallAnalysisOpener(kAddStockToAlarm, &AddStockToAlarm);
}
