/*
 * Creates the main window's panels, finds them by page kind and makes further windows on demand,
 * such as the close trial. The panels are members of CTradingPanels, so the objects exist from its
 * construction, but they have windows only after Create. StartCloseTrial draws on the trade and
 * position panels for an instrument. The CCorvaneDlg getters at the end reach the same members
 * through the main window's panel set.
 */
#include "client/panels/MainPanelSet.h"

#include "client/business/InstMgr.h"
#include "client/business/OrderFunctions.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/DragMgr.h"
#include "client/panels/ClosePosTrialDlg.h"
#include "client/panels/DeliveryQtDlg.h"
#include "client/panels/PanelWindows.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenDlgs.h"
#include "client/shell/CorvaneDlg.h"

namespace {
// The instrument kind of the deferred contracts, the only ones a close can
// be trialled for.
constexpr int kDeferredKind = 1;
}  // namespace

// Each panel is hidden right after its creation, so none stays visible before something shows it.
// The unread bulletins are not created here but by CreateUnreadBulletins.
void CTradingPanels::Create(CWnd* mainWindow) {
  quotation.Create(IDD_QUOTATION, mainWindow);
  quotation.ShowWindow(SW_HIDE);
  trade.Create(IDD_TRADE, mainWindow);
  trade.ShowWindow(SW_HIDE);
  // Comes after trade.Create, so that the panel registered for dragging already has its window.
  CDragMgr::Instance().RegisterWindow(&trade);
  entryFlow.Create(IDD_ENTRY_FLOW, mainWindow);
  entryFlow.ShowWindow(SW_HIDE);
  matchFlow.Create(IDD_MATCH_FLOW, mainWindow);
  matchFlow.ShowWindow(SW_HIDE);
  // These panels share one loop through their CDialog base. A further panel needs its creation
  // here, a case in Page and an entry in Windows.
  const struct {
    CDialog* panel;
    UINT templateId;
  } holdings[] = {{&fund, IDD_FUND},
                  {&position, IDD_POSI},
                  {&store, IDD_STORE},
                  {&multiQuote, IDD_MULTI_QT},
                  {&preOrder, IDD_PRE_ORDER_FLOW}};
  for (const auto& page : holdings) {
    page.panel->Create(page.templateId, mainWindow);
    page.panel->ShowWindow(SW_HIDE);
  }
  // The order boards (kind 9) and the conditional orders (kind 13) are
  // panels like the others.
  boards.Create(kEmptyChildDialogTemplate, mainWindow);
  boards.ShowWindow(SW_HIDE);
  conditions.Create(IDD_CON, mainWindow);
  conditions.ShowWindow(SW_HIDE);
}

// The result points at a member, so the caller must not delete it, and must expect null for an
// unlisted kind. The unread bulletins have no kind and are reached through UnreadBulletins.
CWnd* CTradingPanels::Page(int kind) {
  switch (kind) {
    case kPageQuotation:
      return &quotation;
    case kPageTrade:
      return &trade;
    case kPageStore:
      return &store;
    case kPageFund:
      return &fund;
    case kPagePosition:
      return &position;
    case kPagePreOrder:
      return &preOrder;
    case kPageEntryFlow:
      return &entryFlow;
    case kPageMatchFlow:
      return &matchFlow;
    case kPageMultiQuote:
      return &multiQuote;
    case kPageOrderBoards:
      return &boards;
    case kPageConditionalOrders:
      return &conditions;
    default:
      return nullptr;
  }
}

// Holds the eleven panels of Page and the unread bulletins, whether or not their windows exist
// yet.
std::vector<CWnd*> CTradingPanels::Windows() {
  return {&quotation, &trade,    &entryFlow,  &matchFlow, &fund,       &position,
          &store,     &preOrder, &multiQuote, &boards,    &conditions, &unreadBulletins};
}

CWnd* CTradingPanels::MakeDeliveryQuotes(CWnd* mainWindow) {
  auto* quotes = new CDeliveryQtDlg(mainWindow);
  // When the page cannot be created the object is deleted here and the caller gets null; otherwise
  // the caller gets the only pointer this method hands out, and the panel set keeps none.
  if (!quotes->CreatePage(mainWindow)) {
    delete quotes;
    return nullptr;
  }
  return quotes;
}

// No instrument is passed here; PresetCloseTrial or StartCloseTrial supplies it afterwards.
CWnd* CTradingPanels::MakeCloseTrial(CWnd* mainWindow) {
  auto* trial = new CClosePosTrialDlg(mainWindow);
  if (!trial->Create(IDD_CLOSE_TRIAL, mainWindow)) {
    delete trial;
    return nullptr;
  }
  return trial;
}

CWnd* CTradingPanels::MakeWindVaneBox(const std::string& prodCode, CWnd* mainWindow) {
  return CreateWindVaneBox(prodCode, mainWindow);
}

int CTradingPanels::WindVaneLeastWidth(CWnd* box, int height) {
  // A null box, a box of another class and a vane without a window all give 0.
  auto* vane = dynamic_cast<CWindVaneDlg*>(box);
  return vane && vane->GetSafeHwnd() ? vane->LeastWidth(height) : 0;
}

void CTradingPanels::PresetCloseTrial(CWnd* trial, const OrderParam& order) {
  if (auto* made = dynamic_cast<CClosePosTrialDlg*>(trial)) made->SetOrderParam(order);
}

void CTradingPanels::StartCloseTrial(CWnd* trial) {
  auto* made = dynamic_cast<CClosePosTrialDlg*>(trial);
  // A trial that already has an instrument is left alone, so an earlier choice is not overwritten.
  if (!made || made->HasInstrument()) return;
  const InstKey& current = trade.GetCurrentInst();
  // The empty key is ruled out first, so the kind is looked up only for a real instrument. One of
  // another kind falls through to the positions.
  if (!IsEmptyValueItem(current) && CInstMgr::Instance().GetInstKind(current) == kDeferredKind) {
    made->StartOnInstrument(current);
    return;
  }
  OrderParam first;
  // The window check keeps the positions panel from being asked before it is created, and first is
  // used only if it was filled.
  if (::IsWindow(position.GetSafeHwnd()) && position.FirstTrialOrder(first)) {
    made->SetOrderParam(first);
    return;
  }
  made->AskForInstrument();
}

void InstallMainPanelSet() {
  // A factory is handed over, not a set: no panel object exists until it is called, and the
  // unique_ptr then owns the new set.
  InstallMainPanels([] { return std::unique_ptr<CMainPanelSet>(new CTradingPanels); });
}

// ---- the main window's panels by their classes ----

namespace {
// A main window without these panels is a fault of its maker: bad_cast.
CTradingPanels& PanelsOf(CCorvaneDlg& main) { return dynamic_cast<CTradingPanels&>(main.GetPanels()); }
}  // namespace

// The references returned by these getters point into the panel set, so they are valid only as
// long as it lives.
CUnReadBulletinsDlg& CCorvaneDlg::GetUnreadBulletins() { return PanelsOf(*this).unreadBulletins; }
CTradeDlg& CCorvaneDlg::GetTradePanel() { return PanelsOf(*this).trade; }
CPosiDlg& CCorvaneDlg::GetPositionPanel() { return PanelsOf(*this).position; }
CStoreDlg& CCorvaneDlg::GetStorePanel() { return PanelsOf(*this).store; }
CFundDlg& CCorvaneDlg::GetFundPanel() { return PanelsOf(*this).fund; }
CQuotationDlg& CCorvaneDlg::GetQuotationPanel() { return PanelsOf(*this).quotation; }
CMultiQtDlg& CCorvaneDlg::GetMultiQuotePanel() { return PanelsOf(*this).multiQuote; }
CPreOrderFlowDlg& CCorvaneDlg::GetPreOrderPanel() { return PanelsOf(*this).preOrder; }
CTradeBlockPanelDlg& CCorvaneDlg::GetOrderBoards() { return PanelsOf(*this).boards; }
CConDlg& CCorvaneDlg::GetConditionOrders() { return PanelsOf(*this).conditions; }
