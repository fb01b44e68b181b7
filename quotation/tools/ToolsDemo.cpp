#include "quotation/tools/ToolsDemo.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "formulary/engine/LineRecords.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/tools/AlarmSettings.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/ProfitCalc.h"
#include "quotation/tools/PublicInput.h"
#include "quotation/tools/ToolSupport.h"

namespace {

void RunBlockDemonstration(CDlgBlockManager& dialog, const CString& name, const CString& code) {
  CDlgPublicInput::SetOpenedHook([name](CDlgPublicInput& input) {
    input.SetDlgItemText(CDlgPublicInput::TextEdit, name);
    input.SendMessage(WM_COMMAND, IDOK, 0);
  });
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::NewBlockButton, BN_CLICKED), 0);
  CDlgPublicInput::SetOpenedHook(nullptr);
  printf("Quotation: the block manager made %s: %s\n", name.GetString(),
         CDlgBlockManager::FindListItem(dialog.Blocks(), name) >= 0 ? "listed" : "not listed");
  if (StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0)) {
    CompileDragData record;
    tools::MakeCodeRecord(record, stock->codeInfo);
    // twice, as a user may pick it again: the block keeps it once
    for (int time = 0; time < 2; ++time)
      dialog.SendMessage(tools::CompileDragDataMessage(), 4096, reinterpret_cast<LPARAM>(&record));
    printf("Quotation: the block manager lists %d instruments\n", dialog.Codes().GetItemCount());
  } else {
    printf("Quotation: no instrument %s\n", code.GetString());
  }
  std::string held;
  std::vector<StockUserInfo*> stocks;
  GetPublicData()->LoadBlockStocks(&stocks, name, false, nullptr, nullptr);
  for (StockUserInfo* stock : stocks) held += " " + std::string(stock->GetCode());
  printf("Quotation: block %s holds%s\n", name.GetString(), held.empty() ? " nothing" : held.c_str());
  fflush(stdout);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
}

// The alarm settings watch the instrument with a break price of 0 (any
// quote breaks it) and pop the list up; the alarms are then switched on.
void RunAlarmSettingsDemonstration(CHQAlarmSetSheet& sheet, const CString& code) {
  sheet.SetActivePage(1);
  CHQAlarmSetPageStock& page = sheet.Instruments();
  if (StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0)) {
    CompileDragData record;
    tools::MakeCodeRecord(record, stock->codeInfo);
    page.SendMessage(tools::CompileDragDataMessage(), 4096, reinterpret_cast<LPARAM>(&record));
  }
  if (HqAlarmStockPriData* watched = page.StockAt(page.Stocks().size() - 1)) watched->upPrice = 0;
  page.CheckDlgButton(CHQAlarmSetPageStock::PopUpBox, BST_CHECKED);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(CHQAlarmSetPageStock::PopUpBox, BN_CLICKED), 0);
  printf("Quotation: the alarm settings watch %d instruments\n", static_cast<int>(page.Stocks().size()));
  fflush(stdout);
  sheet.SendMessage(WM_COMMAND, IDOK, 0);
}

// The profit calculator buys 100 of the instrument at 1.00 and totals up;
// once the server's price has given the floating result (bounded wait) it
// prints the row as the list shows it and the result line, then ends.
void RunProfitDemonstration(CWmrYKCalcDlg& dialog, const CString& code) {
  if (StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0)) {
    CompileDragData record;
    tools::MakeCodeRecord(record, stock->codeInfo);
    dialog.SendMessage(tools::CompileDragDataMessage(), 4096, reinterpret_cast<LPARAM>(&record));
  }
  dialog.CheckDlgButton(CWmrYKCalcDlg::BuyRadio, BST_CHECKED);
  dialog.SetDlgItemText(CWmrYKCalcDlg::PriceEdit, "1");
  dialog.SetDlgItemText(CWmrYKCalcDlg::QuantityEdit, "100");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CWmrYKCalcDlg::AddButton, BN_CLICKED), 0);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CWmrYKCalcDlg::TotalButton, BN_CLICKED), 0);
  const DWORD until = ::GetTickCount() + 20000;
  auto priced = [&dialog] { return !dialog.Rows().empty() && dialog.Rows()[0].floating != 0; };
  while (!priced() && static_cast<int>(until - ::GetTickCount()) > 0) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    platform::test::Pump();
  }
  // the result line after a total over the answered price
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CWmrYKCalcDlg::TotalButton, BN_CLICKED), 0);
  std::string line;
  CListCtrl& list = dialog.List();
  for (int column = 0; list.GetItemCount() > 0 && column < 9; ++column)
    line += (column ? "|" : "") + std::string(list.GetItemText(0, column).GetString());
  CString result;
  dialog.GetDlgItemText(CWmrYKCalcDlg::ResultText, result);
  StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0);
  printf("Quotation: the profit calculator %s the price: %s, result %s (price unit %d)\n",
         priced() ? "took" : "did not take", platform::GbkToUtf8(line).c_str(), result.GetString(),
         stock ? GetPriceUnit(&stock->codeInfo) : 0);
  // the modal loop shows the dialog once it is idle, which the wait above
  // kept it from being
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  if (const char* folder = getenv("QUOTATION_PICTURES"))
    platform::test::SaveWindowPNG(dialog.GetSafeHwnd(), (std::string(folder) + "/profit-calculator.png").c_str());
  fflush(stdout);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CWmrYKCalcDlg::ExitButton, BN_CLICKED), 0);
}

}  // namespace

void InstallToolDemonstration() {
  // QUOTATION_PROFIT_DEMO=CODE: the profit calculator, once open, prices a
  // buy of CODE with the server's quote
  if (const char* profit = getenv("QUOTATION_PROFIT_DEMO"); profit && *profit) {
    const CString code = profit;
    CWmrYKCalcDlg::SetOpenedHook([code](CWmrYKCalcDlg& dialog) { RunProfitDemonstration(dialog, code); });
  }
  if (const char* alarm = getenv("QUOTATION_ALARM_DEMO"); alarm && *alarm) {
    const CString code = alarm;
    CHQAlarmSetSheet::SetOpenedHook([code](CHQAlarmSetSheet& sheet) { RunAlarmSettingsDemonstration(sheet, code); });
  }
  // QUOTATION_BLOCK_WIZARD=1: the block manager's "板块向导" opens the
  // program's wizard, which says what it shows and is cancelled
  if (const char* wizard = getenv("QUOTATION_BLOCK_WIZARD"); wizard && *wizard == '1') {
    CDlgBlockManager::SetOpenedHook([](CDlgBlockManager& dialog) {
      CDlgBlockManager::SetOpenedHook(nullptr);
      CWnd* button = dialog.GetDlgItem(CDlgBlockManager::WizardButton);
      printf("Quotation: the block manager's wizard button is %s\n",
             button && (button->GetStyle() & WS_VISIBLE) ? "shown" : "hidden");
      platform::test::SetModalHandler([](HWND modal) {
        char caption[64] = {};
        ::GetWindowText(modal, caption, sizeof caption);
        printf("Quotation: the block wizard \"%s\" opened\n", caption);
        ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
      });
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::WizardButton, BN_CLICKED), 0);
      platform::test::SetModalHandler({});
      fflush(stdout);
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
  }
  const char* demo = getenv("QUOTATION_BLOCK_DEMO");
  if (!demo || !*demo) return;
  const CString text = demo;
  const int comma = text.Find(',');
  if (comma <= 0) return;
  const CString name = text.Left(comma), code = text.Mid(comma + 1);
  CDlgBlockManager::SetOpenedHook([name, code](CDlgBlockManager& dialog) {
    // once: the hook lets go of itself (and of these texts) first
    const CString block = name, instrument = code;
    CDlgBlockManager::SetOpenedHook(nullptr);
    RunBlockDemonstration(dialog, block, instrument);
  });
}
