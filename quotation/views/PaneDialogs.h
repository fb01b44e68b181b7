#pragma once
// The dialogs a page's pane notifications open that the tool dialogs and
// the settings provide; they install them at start. Without one a
// notification shows nothing. Main thread only.
#include <afxwin.h>

#include <functional>

class CCutBase;
class CViewCutPage;
class StockUserInfo;

namespace panedialogs {

// "高级复权" (30030): the finance and ex-rights data dialog for (mode,
// instrument): mode 1 runs it modally (its result); any other mode shows
// the program's one modeless dialog (1 when it shows).
void SetExRightsDialog(std::function<int(int mode, StockUserInfo* stock)> dialog);
int OpenExRightsDialog(int mode, StockUserInfo* stock);

// The frames' "前复权", "后复权" and "不复权" (29936, 29937, 29939) reload
// the page with the ex-rights records of its instrument switched on (flag
// 1) or off (0): the switch sets the records' use flag and tells the
// page's charts before the page shows its data again. Its answer: 3
// without a page or a switch, -1 without an instrument, -2 without
// records, else 0.
void SetExRightsSwitch(std::function<int(CViewCutPage* page, StockUserInfo* stock, int flag)> apply);
int ApplyExRightsToPage(CViewCutPage* page, StockUserInfo* stock, int flag);

// The record of the modify-data notification (28729) a K-line pane sends:
// two values, the address of the program's holder of its data-maintenance
// window, the pane and four more values.
struct DataEditRecord {
  intptr_t first = 0;
  intptr_t second = 0;
  CWnd** holder = nullptr;
  CCutBase* pane = nullptr;
  intptr_t rest[4] = {0, 0, 0, 0};
};
// The data-maintenance window made for (the record's holder, the page, the
// window the holder keeps); null when none is made.
void SetDataMaintenanceMaker(std::function<CWnd*(CWnd** holder, CViewCutPage* page, CWnd* previous)> maker);
CWnd* MakeDataMaintenance(CWnd** holder, CViewCutPage* page, CWnd* previous);

// The line-study list (30114) of a pane's record and the page, modal.
void SetLineStudyList(std::function<void(const void* record, CViewCutPage* page)> dialog);
void ShowLineStudyList(const void* record, CViewCutPage* page);

}  // namespace panedialogs
