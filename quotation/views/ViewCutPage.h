#pragma once
// CViewCutPage, the page view of chart, report and combination pages: its
// panes live in the object list and one of them is active. This part holds
// how answers reach the panes (the page, every other page of the frame's
// page array and the linked page), how a page takes another instrument by
// its display kind (`ChangeStock`), the periodic refresh (setting 26165,
// timer 29804) and the mouse wheel, which a page passes on once to the page
// under the cursor and turns into Page Up and Page Down on trend pages.
// Main thread only.
//
// Not built yet: splitting, saving and loading, the embedded tables, the
// menus and the commands of the page.
#include <vector>

#include "quotation/views/BaseView.h"

namespace cutpage {
constexpr UINT RefreshTimer = 29804;
constexpr uint32_t RefreshSetting = 26165;
// The character a refresh hands to the active pane.
constexpr UINT RefreshKey = 34;
// A wheel message another page passed on carries these flag bits.
constexpr UINT PassedOnWheel = 0xF000;
constexpr int WheelNotch = 120;
// The answer of the answer handlers when nobody took the answer.
constexpr LRESULT NotTaken = -2;
// Flags of a display that shows a trend.
constexpr uint32_t TrendFlags = 48;
// The fit switch of ChangeStock: an instrument that does not fit is not taken.
constexpr uint32_t FitSwitch = 1;
}  // namespace cutpage

class CViewCutPage : public CQVBaseView {
 public:
  CViewCutPage();
  ~CViewCutPage() override;

  // The leaf pages of the frame's split tree; the page frames keep it.
  void SetPageArray(const std::vector<CViewCutPage*>* pages) { pageArray_ = pages; }
  void SetLinkedPage(CViewCutPage* page) { m_pLinkPage = page; }
  // The pane of this page that a linked page's answers also reach.
  void SetRolePane(CQVBase* pane) { rolePane_ = pane; }
  CQVBase* GetRolePane() const { return rolePane_; }

  // Page kinds of trend pages: 3 to 7, 9, 15 and 17.
  bool IsTrendKind() const;
  // The page is a report page (it shows a table window).
  virtual bool IsReportPage() const { return false; }

  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT OnAnswerData(const void* answer);

  // Shows another instrument: 1 when something was done.
  int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list);
  // Applies the page's request again (the panes of its kind, its instrument).
  virtual void ApplyRequest() {}
  virtual void PrepareData() {}

  // The refresh timer: on reads its period from setting 26165 ("1" and one
  // second when it is missing or 0).
  void SetAutoRefresh(bool on);
  bool IsAutoRefresh() const { return m_bAutoRefresh; }
  UINT RefreshPeriod() const { return refreshPeriod_; }

  // The wheel (flags may carry 0xF000 when passed on); 1 when passed on.
  int OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  int pageKind = 0;
  int pageSubKind = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CViewCutPage* m_pOwnerPage;
  CViewCutPage* m_pLinkPage = nullptr;
  uint32_t m_SplitLayout[4] = {0, 0, 0, 0};
  int32_t m_nPageId = -1;
  bool m_bAutoRefresh = false;
  bool m_bDataPending = false;

 protected:
  // The window under a screen point (the wheel's target).
  virtual CWnd* WindowUnder(CPoint screenPoint);

 private:
  const std::vector<CViewCutPage*>* pageArray_ = nullptr;
  CQVBase* rolePane_ = nullptr;
  UINT refreshPeriod_ = 0;
};
