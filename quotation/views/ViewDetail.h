#pragma once
// CViewDetail, the trade detail page (system page 26023): a page view whose
// detail window (the report windows' CTableBaseWndDetail, in the detail
// slot) fills the page and shows the detail table of the request the page
// is given (ticks, price distribution, daily bars, buy and sell snapshots,
// index minutes); the answers that reach the page go to its window. Main
// thread only.
#include "quotation/views/ViewCutPage.h"

class CViewDetail : public CViewCutPage {
  DECLARE_DYNCREATE(CViewDetail)
 public:
  CViewDetail() = default;

  // A detail page while its window is a window.
  bool IsReportPage() const override;
  // The detail window's grid; null without one.
  CWnd* GetTableGrid() override;
  // A request shown in the page becomes the page's and opens in its detail
  // window (made on first use), which asks for its data. 1 when it shows.
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) override;
};
