#pragma once
// CViewQuote, the page view of the single-instrument chart pages (the
// technical analysis and the intraday trend): a page view with a tab strip
// under its chart that depends on the display kind. It keeps one strip per
// kind (the K-line kinds 36 and 105: the program's formula tabs, with a
// hidden second row for the formula groups; the trend kinds 96, 113 and
// 115: menu 31907; 114 and 116: menu 31912) and shows the one of the
// display it shows; a kind without a strip hides the strip. A strip is
// filled again when the market of the active page changed since that strip
// was filled. A double click the chart leaves switches between the trend and
// the K-line display (F5). Registered as "CViewQuote", the class page
// files and the chart pages' template name.
#include <stdint.h>

#include <map>
#include <memory>

#include "quotation/views/ViewCutPage.h"

namespace quoteview {
// The menus whose items make the strips of the trend kinds and of the
// star field and Gann views.
constexpr UINT TrendTabsMenu = 31907, ChartTabsMenu = 31912;
// The market that stands for an active frame without a page.
constexpr int NoPageMarket = 4096;
// The code of a keyboard wizard's choice handed to the page, and the
// repeat count of the Enter it becomes.
constexpr int WizardChoice = 4096;
}  // namespace quoteview

class CViewQuote : public CViewCutPage {
  DECLARE_DYNCREATE(CViewQuote)
 public:
  CViewQuote();
  ~CViewQuote() override;

  // The strip of the display kind shown now; null when it has none.
  PageTabStrip* GetTabStrip() const override;
  PageTabStrip* EnsureTabStrip() override;
  // The strip stored for a kind; null when none is.
  PageTabStrip* FindKindStrip(int kind) const;
  // Brings the strip in line with the display: made and filled for a kind
  // that has one, filled again when the active page's market changed, then
  // shown; every strip hidden for another kind (0 then). 1 when a strip
  // shows.
  int PrepareMarketTabs();
  // The market class of the active page frame's current page (4096 when
  // the frame has no page, 0 without a frame).
  static int ActivePageMarket();
  // Whether a display kind has a strip.
  static bool KindHasStrip(int kind);

  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // A choice the frame hands the page (code 4096, the keyboard wizard's
  // instrument): one of the page's own market is the wizard's Enter
  // (HandleKeyDown with repeat 4096) and its result; one of another market
  // is not taken (4096, the frame opens it elsewhere); any other code or no
  // record: 0.
  int OnForwardedKey(int code, const StockUserInfo* record) override;
  bool TakesForwardedKeys() override { return true; }

 protected:
  void OnRequestApplied() override;

 private:
  void FillKindStrip(int kind);
  std::map<uint16_t, std::unique_ptr<PageTabStrip>> m_strips;
  std::map<uint16_t, int> m_filledMarkets;
  int m_nLastMarket = 0;
  PageTabStrip* m_pLastStrip = nullptr;
};
