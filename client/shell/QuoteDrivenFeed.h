#pragma once
// The quote-driven market (market kind 6 of the instrument table) reaches
// the client as the trading server's ordinary quotes and instrument states
// of its instruments: the quote cache files them like any other and tells
// groups 5 (3032) and 28 (3059). The main window's feed, a hidden child of
// it, listens to both and hands what concerns an instrument of that market
// to the receiver that the folder keeping the market's lists installed at
// start; the receiver turns them into the records of its windows. Without
// a receiver the feed hands nothing on. Main thread only.
#include <functional>
#include <string>

#include <afxwin.h>

#include "client/business/QuoteCache.h"

constexpr int kQuoteDrivenKind = 6;

struct QuoteDrivenReceiver {
  // A quote of an instrument of the market, as the cache merged it.
  std::function<void(const QuoteRecord& quote)> quote;
  // A new trading state of such an instrument.
  std::function<void(const std::string& instId, const std::string& state)> state;
};

void InstallQuoteDrivenReceiver(const QuoteDrivenReceiver& receiver);
void UninstallQuoteDrivenReceiver();

class CQuoteDrivenFeed : public CWnd {
 public:
  // Creates the hidden window under the main window and registers it.
  bool Start(CWnd* mainWindow);

  // What the feed does with one record: true when its instrument is of the
  // quote-driven market and a receiver took it.
  static bool FeedQuote(const QuoteRecord& quote);
  static bool FeedState(const InstStateInfo& state);

 protected:
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnState(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
