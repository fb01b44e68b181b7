#include "client/business/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/foundation/WindowHelpers.h"

#include "client/business/QuoteCache.h"
#include "client/controls/ScrollEditEx.h"

bool IsWindowAlive(const CWnd* wnd) { return wnd && ::IsWindow(wnd->GetSafeHwnd()); }

LRESULT CShowActiveOrderInterface::SetActiveOrderShown(CWnd* wnd, bool active, bool force) {
  if (!IsWindowAlive(wnd) || !IsWindowAlive(wnd->GetParent())) return FALSE;
  if (!force && (m_lastShown != 0) == active) return active ? TRUE : FALSE;
  const LRESULT r =
      wnd->GetParent()->SendMessage(kActiveOrderShownMsg, reinterpret_cast<WPARAM>(wnd->GetSafeHwnd()), active ? 1 : 0);
  m_lastShown = active ? 1 : 0;
  return r;
}

// ---- price setters of the spin price edit ----

void CScrollEditEx::SetPriceValue(double price) { SetValue(price); }

void CScrollEditEx::SetPriceFromQuote(const QuoteRecord& quote, int field) { SetPriceValue(quote.GetField(field)); }

void CScrollEditEx::SetPriceFromCache(const std::string& instId, int field) {
  QuoteRecord quote;
  quote.key = InstKey(instId);
  CQuoteCache::Instance().FindQuote(quote);
  SetPriceFromQuote(quote, field);
}

// An instrument the table does not hold leaves the edit as it is.
bool CScrollEditEx::SetTickByInst(const std::string& instId) {
  double tick = 0;
  return CInstMgr::Instance().GetTickSize(tick, InstKey(instId)) && SetPriceSpinByTick(this, instId);
}
