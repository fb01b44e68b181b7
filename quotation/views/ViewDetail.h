#pragma once
// CViewDetail, the trade detail page (system page 26023): a page view whose
// detail window (the report windows' CTableBaseWndDetail, in the detail
// slot) fills the page and shows the detail table of the request the page
// is given (ticks, price distribution, daily bars, buy and sell snapshots,
// index minutes); the answers that reach the page go to its window, which
// lies under the page's caption window (template 30844: the instrument and
// the table's title). Main thread only.
#include <functional>
#include <vector>

#include "quotation/views/ViewCutPage.h"

class CSuperTitle;

class CViewDetail : public CViewCutPage {
  DECLARE_DYNCREATE(CViewDetail)
 public:
  CViewDetail();
  ~CViewDetail() override;

  // The page view's initial update, then the caption window.
  void OnInitialUpdate() override;
  // The caption window on template 30844 when the page has none; true when
  // the page has one.
  bool CreateSideBar();
  CWnd* GetSideBar() override;
  CSuperTitle* Caption() const { return m_pSideBar; }
  // The caption names the request's instrument and the table's title:
  // "name[code]-title".
  void UpdateCaption();
  // The detail window over the drawing area, below the caption.
  void PlaceTable();
  // The page's re-layout (its table shown and asking all its rows), the
  // table kept below the caption.
  void Relayout(int a, int b, int c, int d, int e) override;

  // A detail page while its window is a window.
  bool IsReportPage() const override;
  // The detail window's grid; null without one.
  CWnd* GetTableGrid() override;
  // A request shown in the page becomes the page's and opens in its detail
  // window (made on first use), which asks for its data; a request the
  // window shows already keeps its grid, which asks again. 1 when it shows.
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) override;
  // The instrument replaces the detail window's: the window's request with
  // that instrument loads (and asks all its rows again when the low word
  // of `flags` is set); the caption, the frame's title and its window tab
  // name it. 1 when the page has an instrument and a window.
  int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list) override;
  // A keyboard-wizard choice handed over by the frame (4096): of the
  // market of the view's instrument it is taken as the wizard's Enter (1),
  // of another market it is handed back (4096); 0 otherwise.
  int OnForwardedKey(int code, const StockUserInfo* record) override;
  bool TakesForwardedKeys() override { return true; }
  // The wizard's Enter (repeat count 4096): a typed "03" to "05" is F3 to
  // F5 of the active page's table grid; a full code replaces the detail
  // window's instrument. 1 when taken here.
  int OnDetailKeyDown(UINT key, LPARAM data);

  // The wizard's typed text (the shared typed input unless a test sets
  // one) and the instrument a typed code names.
  static void SetWizardLookup(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find);

  // The page frame whose page showed this page its request (the market
  // table's Ctrl+P), kept as its window.
  void NoteOpener(CWnd* frame) { m_opener = frame ? frame->GetSafeHwnd() : nullptr; }
  // Back ("返回", the table's Esc): the page's own steps first; with none,
  // the page that showed it its request comes to the front again while
  // its frame is open. 1 when it went back.
  int GoBack() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSuperTitle* m_pSideBar = nullptr;
  HWND m_opener = nullptr;
};
