#pragma once
// The trading panels of the main window (client/shell/MainPanels.h): made
// with the main window, created as its hidden children before its main panel
// builds the layout. The program installs them at start through the panels'
// startup object; tests call InstallMainPanelSet themselves.
#include <string>
#include <vector>

#include "client/panels/BulletinDlgs.h"
#include "client/panels/ClosePosTrialDlg.h"
#include "client/panels/ConDlg.h"
#include "client/panels/DeliveryQtDlg.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/FundDlg.h"
#include "client/panels/MatchFlowDlg.h"
#include "client/panels/MultiQtDlg.h"
#include "client/panels/OrderBoards.h"
#include "client/panels/PosiDlg.h"
#include "client/panels/PreOrderFlowDlg.h"
#include "client/panels/QuotationDlg.h"
#include "client/panels/StoreDlg.h"
#include "client/panels/TradeDlg.h"
#include "client/shell/MainPanels.h"

class CTradingPanels : public CMainPanelSet {
 public:
  void Create(CWnd* mainWindow) override;
  CWnd* Page(int kind) override;
  std::vector<CWnd*> Windows() override;
  CWnd* UnreadBulletins() override { return &unreadBulletins; }
  bool CreateUnreadBulletins(CWnd* mainWindow) override { return unreadBulletins.CreateList(mainWindow) != FALSE; }
  CWnd* MakeDeliveryQuotes(CWnd* mainWindow) override;
  CWnd* MakeCloseTrial(CWnd* mainWindow) override;
  CWnd* MakeWindVaneBox(const std::string& prodCode, CWnd* mainWindow) override;
  int WindVaneLeastWidth(CWnd* box, int height) override;
  void PresetCloseTrial(CWnd* trial, const OrderParam& order) override;
  // The order panel's instrument when it is a deferred one, else the
  // instrument of the positions panel's first row that can be trialled;
  // with neither the trial tells the customer to choose one.
  void StartCloseTrial(CWnd* trial) override;

  CQuotationDlg quotation;
  CTradeDlg trade;
  CEntryFlowDlg entryFlow;
  CMatchFlowDlg matchFlow;
  CFundDlg fund;
  CPosiDlg position;
  CStoreDlg store;
  CPreOrderFlowDlg preOrder;
  CMultiQtDlg multiQuote;
  CTradeBlockPanelDlg boards;
  CConDlg conditions;
  CUnReadBulletinsDlg unreadBulletins;
};

// Installs CTradingPanels as the main window's panels.
void InstallMainPanelSet();
