/*
 * Registers makers with the main window instead of creating the pages at once: each maker runs
 * MakePage when it is called, and commands go to CreatePanelWindow under this folder's rank.
 */
#include "client/panels/PanelPagesInstall.h"

#include "client/panels/BriskBuyDlg.h"
#include "client/panels/PanelWindows.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenLists.h"
#include "client/panels/ServerPreOrderDlg.h"
#include "client/shell/PanelPages.h"
#include "client/shell/ServiceWindows.h"

namespace {

// The panels answer a command before the queries do.
constexpr int kPanelWindowsRank = 0;

template <class Page>
CWnd* MakePage(CWnd* mainWindow, UINT templateId) {
  auto* page = new Page(mainWindow);
  if (!page->Create(templateId, mainWindow)) {
    // Without a window no destroy message will ever reach the object, so it is deleted here.
    delete page;
    return nullptr;
  }
  page->ShowWindow(SW_HIDE);
  return page;
}

}  // namespace

void InstallPanelPages() {
  InstallCommandWindowFactory(kPanelWindowsRank, &CreatePanelWindow);
  InstallPanelPage(kServerPreOrderPanelKind,
                   [](CWnd* main) { return MakePage<CServerPreOrderFlowDlg>(main, IDD_SER_PRE_ORDER); });
  InstallPanelPage(kBriskBuyPanelKind, [](CWnd* main) { return MakePage<CBriskBuyDlg>(main, IDD_BRISK_BUY); });
  InstallPanelPage(kQuoDealPanelKind,
                   [](CWnd* main) { return MakePage<CQuoDealQuotation>(main, IDD_QUO_DEAL_QUOTATION); });
  InstallPanelPage(kQuoQuotationPanelKind, [](CWnd* main) { return MakePage<CQuoQuotation>(main, IDD_QUO_QUOTATION); });
}

void UninstallPanelPages() {
  // A null factory under the same rank takes the place of the installed one. A page kind added to
  // InstallPanelPages belongs in the list below too, or its maker stays installed.
  InstallCommandWindowFactory(kPanelWindowsRank, nullptr);
  for (int kind : {kServerPreOrderPanelKind, kBriskBuyPanelKind, kQuoDealPanelKind, kQuoQuotationPanelKind})
    UninstallPanelPage(kind);
}
