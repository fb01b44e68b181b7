#pragma once
// CViewRight, the right-hand panel page in the right information panel of
// the chart pages: a page view whose main pane is the right-side manager
// the detail panels make (PaneClass::RightManager), under a strip of the
// right-hand tabs that it paints itself. It follows the page the panel
// serves (NotePage): the manager is made for that page's instrument on
// first need, takes the page's panel kind and every new instrument, and
// asks for its data. A chosen tab goes to the manager (RightTabWindows::
// rightTab) and to the tab's window. It is not in the view-class
// registry, as its page data is not the plain page view's. The panel owns
// it.
//
// It holds the windows of the default right-hand tabs that the detail
// panels make (RightTabWindows), each with the tab id as its control id;
// it owns them. Until a manager is made the first of them is shown below
// the strip; then the manager's pane shows, moves, hides and asks them
// (ShowTabWindow, HideTabWindow, QueryTabWindow). The answers the view
// receives also reach its tab windows' grids.
#include <stdint.h>

#include <functional>
#include <utility>
#include <vector>

#include "quotation/views/TabRight.h"
#include "quotation/views/ViewCutPage.h"

// What the view hands a tab window with "QEL_PARENT_MSG": for a data query
// the id is the tab id, `pointer` the request serial byte and `length` the
// request's length to fill (the window answers a new
// std::vector<std::vector<BYTE>> of its requests, which the caller owns,
// or 0); for a move `pointer` is the target rectangle; otherwise the
// instrument to show.
struct RightTabQuery {
  int id;
  int unused;
  void* pointer;
  short* length;
  StockUserInfo* stock;
};

// What the detail panels give the right-hand view: the definition window of
// a small tab, made as a child of `host` with the tab id as its control id
// (null for a tab they do not make), the instrument a tab is chosen with,
// the manager's choice of a tab and the tab its default pane shows (-1:
// none). The panels install it at start; until then the view makes no tab.
struct RightTabWindows {
  std::function<CWnd*(CWnd* host, int tabId)> make;
  std::function<void(CWnd* window, int tabId, StockUserInfo* stock)> select;
  std::function<int(CCutBase* manager, int tabId)> rightTab;
  std::function<int(CCutBase* manager)> shownTab;
};
void InstallRightTabWindows(RightTabWindows windows);

class CViewRight : public CViewCutPage {
  DECLARE_DYNCREATE(CViewRight)
 public:
  // Made as a visible child of `bar` with the id, its initial update run;
  // null when its window cannot be made.
  static CWnd* MakeInPanel(CWnd* bar, UINT id);
  ~CViewRight() override;
  bool IsRightHandView() const override { return true; }
  // The default tab list when a view has none: 40001, 40004, 40034, 40032,
  // 40008, 40030.
  static const std::vector<int>& DefaultTabs();
  // The strip's label of a tab id (the panel's tab name); empty for an id
  // it does not know.
  static CString TabLabel(int tabId);
  // Makes the windows of the tabs the panels make, in the list's order;
  // the first is shown while there is no manager. The strip takes the
  // tabs it lacks. Their number.
  int MakeTabWindows(const std::vector<int>& tabs);
  // The tab window of an id; null when there is none.
  CWnd* FindTabWindow(int tabId) const;
  // Hands the tab its instrument (the tab's own choice when it keeps it).
  void SelectTab(int tabId, StockUserInfo* stock);
  // Places the shown tab below the strip while there is no manager.
  void LayoutTabs();
  // The page the panel serves now shows an instrument of `codeType` (4096:
  // none) in a page of `pageKind`: the manager follows its instrument and
  // kind. The panel's width per market class follows the type it keeps.
  // The strip keeps its tabs.
  void NotePage(BOOL isIndex, int pageKind, int codeType);
  // The manager for the instrument and panel kind (made when missing, the
  // kind taken when it is one of 3, 4, 5, 6, 7, 9, 15, 17), laid out and
  // asked for its data. 0 without an instrument.
  int ShowManagerFor(StockUserInfo* stock, int panelKind);
  // The strip's tabs rebuilt for an instrument's kind and market
  // (CTabRight::RebuildTabs; the windows of new tabs made); the same market
  // and kind again keep the tabs and the chosen one.
  int RebuildStrip(BOOL isIndex, int pageKind, int codeType);
  // The code type of the instrument it shows; false for none.
  bool ShownType(short& type) const;
  int NotedPageKind() const { return m_pageKind; }
  // The menu of the panel follows the kind of the page it serves while it
  // has no kind of its own.
  int MenuUnitKind() const override {
    return pageKind > 0 ? pageKind : m_pageKind > 0 ? m_pageKind : CViewCutPage::MenuUnitKind();
  }

  // ---- the strip
  // The user's choice of a tab: the strip marks it, the manager and the
  // tab's window take it.
  void OnTabChosen(int tabId);
  // A panel chosen by its command (the panel's menu, a page's side-panel
  // command): it becomes the current one, its tab is marked when the strip
  // has one, the window of a small tab (40030 to 40034) is made when
  // missing, and the manager's pane shows it.
  void SelectRightPane(int id);
  void OnSidePanelCommand(UINT id) override { SelectRightPane(static_cast<int>(id)); }
  int AcceptsSidePanelCommand(UINT id) override;
  // The strip has the tab; the price ladder (40002), which the pane shows
  // for every market and no strip offers, is always there.
  bool HasSidePanelTab(UINT id) const override {
    return id == kLadderTab || m_strip.FindTabByPanel(static_cast<int>(id)) >= 0;
  }
  static constexpr UINT kLadderTab = 40002;
  int ShownSidePanelTab() const override;
  // Marks the tab in the strip without passing it on (the pane's own
  // choice of its first tab).
  void ChooseTab(int tabId) {
    m_currentTab = tabId;
    m_strip.SetCurSel(m_strip.FindTabByPanel(tabId));
  }
  int CurrentTab() const { return m_currentTab; }
  const std::vector<int>& StripTabs() const { return m_stripTabs; }
  const CTabRight& Strip() const { return m_strip; }
  // The strip's rectangle in the client area, and the tab under a client
  // point (0 for none).
  CRect StripRect() const;
  int TabAt(CPoint point) const;

  // ---- the tab-window service of the manager's pane
  // Shows and enables the tab's window: moved into the rectangle (logical
  // units) when one is given, else given the instrument.
  void ShowTabWindow(int tabId, const RECT* rect, StockUserInfo* stock);
  void HideTabWindow(int tabId);
  // The requests of the tab's window for the serial and the instrument.
  std::vector<std::vector<uint8_t>> QueryTabWindow(int tabId, int serial, StockUserInfo* stock);

  // The client area less the strip.
  void GetDrawRect(CRect& rect) override;

  // ---- the keyboard wizard
  // A wizard choice the frame hands over (4096 and the chosen instrument):
  // of the market of the instrument the view shows, it is the wizard's
  // Enter (the key's answer); of another market 4096, the frame opens it
  // elsewhere; any other code or no record 0.
  int OnForwardedKey(int code, const StockUserInfo* record) override;
  bool TakesForwardedKeys() override { return true; }
  // The wizard's Enter (repeat 4096): a typed text of one or two
  // characters is the page view's shortcut; otherwise the typed
  // instrument, unless an index, goes to the manager (1). Other keys are
  // the page view's.
  BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The wizard's typed text and its instrument, replaced by tests (null:
  // the program's own).
  static void SetWizardLookup(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find);

 protected:
  void OnDrawOverlay(CDC* dc, CRect rect) override;
  // The answers the frame hands the right view go to its own objects only:
  // the frame's pages have them from the frame already.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // The page view's handling; a new size places the shown tab again, a
  // press on the strip chooses a tab, answers go on to the tab windows.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // An answer keyed to one of its objects or tab grids tells the program.
  void NoteOwnAnswer(LPARAM lParam);
  // The strip's tabs changed: the ids kept in line, the windows of new
  // tabs made, the chosen tab the strip's.
  void StripChanged();
  CTabRight m_strip;
  std::vector<std::pair<int, CWnd*>> m_tabs;
  std::vector<int> m_stripTabs;
  int m_currentTab = 0;
  int m_codeType = 0, m_pageKind = -1;
  // The instrument the manager last asked its data for.
  const StockUserInfo* m_askedFor = nullptr;
};

// The height of the tab strip above the panes.
constexpr int kRightStripHeight = 20;

// Whether a page frame made with `context` carries the right panel: the
// pages of the template standing for the chart page's class (CViewQuote).
bool ChartPageTakesRightPanel(CCreateContext* context);
