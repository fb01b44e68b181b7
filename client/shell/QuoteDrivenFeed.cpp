/*
 * Passes quotes and instrument states of the quote-driven market from the notification groups to
 * one installed receiver. Start creates a hidden window and registers it; its handlers unpack the
 * record and call the static Feed functions, which drop other instruments' records. The receiver
 * is shared by the whole process.
 */
#include "client/shell/QuoteDrivenFeed.h"

#include "client/business/InstMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {

QuoteDrivenReceiver& Receiver() {
  static QuoteDrivenReceiver receiver;
  return receiver;
}

bool IsQuoteDriven(const std::string& instId) {
  return !instId.empty() && CInstMgr::Instance().GetInstKind(instId) == kQuoteDrivenKind;
}

}  // namespace

void InstallQuoteDrivenReceiver(const QuoteDrivenReceiver& receiver) { Receiver() = receiver; }

void UninstallQuoteDrivenReceiver() { Receiver() = QuoteDrivenReceiver(); }

bool CQuoteDrivenFeed::FeedQuote(const QuoteRecord& quote) {
  const QuoteDrivenReceiver& receiver = Receiver();
  // An empty function would throw when called, so it is tested first, which also spares the
  // instrument lookup.
  if (!receiver.quote || !IsQuoteDriven(quote.key.instId)) return false;
  receiver.quote(quote);
  return true;
}

bool CQuoteDrivenFeed::FeedState(const InstStateInfo& state) {
  const QuoteDrivenReceiver& receiver = Receiver();
  if (!receiver.state || !IsQuoteDriven(state.instID)) return false;
  receiver.state(state.instID, state.tradeState);
  return true;
}

BEGIN_MESSAGE_MAP(CQuoteDrivenFeed, CWnd)
ON_MESSAGE(kQuoteNotifyMsg, OnQuote)
ON_MESSAGE(kInstStateNotifyMsg, OnState)
ON_WM_DESTROY()
END_MESSAGE_MAP()

bool CQuoteDrivenFeed::Start(CWnd* mainWindow) {
  // A second Start is refused while the window exists, so it registers once with each group.
  if (!mainWindow || !mainWindow->GetSafeHwnd() || GetSafeHwnd()) return false;
  if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 0, 0, mainWindow->GetSafeHwnd(), nullptr)) return false;
  CMsgNotifyMgr::Instance().Register(kQuoteNotifyGroup, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kInstStateNotifyGroup, m_hWnd);
  return true;
}

LRESULT CQuoteDrivenFeed::OnQuote(WPARAM wParam, LPARAM) {
  // The message carries the record's address in wParam; a null one is ignored.
  if (const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam)) FeedQuote(*quote);
  return 0;
}

LRESULT CQuoteDrivenFeed::OnState(WPARAM wParam, LPARAM) {
  if (const auto* state = reinterpret_cast<const InstStateInfo*>(wParam)) FeedState(*state);
  return 0;
}

void CQuoteDrivenFeed::OnDestroy() {
  // Unregistering happens while m_hWnd still names the window.
  CMsgNotifyMgr::Instance().Unregister(kQuoteNotifyGroup, m_hWnd);
  CMsgNotifyMgr::Instance().Unregister(kInstStateNotifyGroup, m_hWnd);
  CWnd::OnDestroy();
}
