#pragma once
// CCutRBottom, the default pane of the right side: from top to bottom the
// instrument's title, the quote form of its market and the content of the
// right-hand tab chosen (its sub-page): a tick table, the price ladder, a
// small intraday chart of the instrument or of its market's major index,
// the cost distribution, the Hong Kong and futures tables, or the small
// grid window of the tab, which the host view places in the content
// rectangle (RightTabService). Every object it shows is made on first use,
// lives in the host view's object list and stays until the pane is
// released; another tab only hides it. The tables come through
// PanelTables.
//
// The tab ids are those of the right-hand strip (40000 to 40040). Until a
// tab is chosen the pane lays out nothing; kinds 3 and 15 start on 40001,
// kind 4 on 40003. Per tab the quote form can give its place to the
// content (a double click), kept in the hidden-form flags for the pane's
// life. Without a view nothing is requested or placed and there is no
// title. Nothing is reported to the user. Main thread only.
#include <stdint.h>

#include <map>
#include <vector>

#include "quotation/chart/Pane.h"
#include "quotation/chart/StockListHolder.h"
#include "quotation/panels/PanelTables.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

class CCutStockTrend;
class CCutRUserDefine;
class CViewRight;

// The right-hand tab ids.
namespace RTab {
constexpr int Quote = 40000, Ticks = 40001, Ladder = 40002, Trend = 40003, Index = 40004, Blank = 40005;
constexpr int Cost = 40008, TicksInForm = 40010, HKQuote1 = 40012, HKOrder = 40013;
constexpr int HKBuyCodes = 40014, HKSellCodes = 40015, HKBuyNames = 40016, HKSellNames = 40017;
constexpr int HKLine = 40018, HKStatic1 = 40019, HKValue1 = 40020, HKQuote0 = 40021, HKStatic0 = 40022;
constexpr int HKValue0 = 40023, FuturesValue = 40024, FuturesTicks = 40025, FuturesQuote = 40026;
constexpr int ForeignQuote = 40027, FuturesTotal = 40028, QuoteOnly = 40029, Finance = 40030;
constexpr int BuySellOrder = 40031, Placing = 40032, MassData = 40033, ChartValue = 40034, WindowOnly = 40035;
constexpr int Etf = 40039, TitleOnly = 40040;
constexpr int First = 40000, Last = 40040;
}  // namespace RTab

// The tick request's sizes and count.
namespace TickAsk {
constexpr uint16_t Ticks = answertype::TicksOfLength, HistoryTicks = answertype::HistoryTicks,
                   TrendPush = answertype::PushTicks;
constexpr int Size = 36, HistorySize = 44, PushSize = 28, Count = 500;
}  // namespace TickAsk

// The major index ids of the index tab: Shanghai's for bourse 0x1100,
// else Shenzhen's.
constexpr int ShanghaiMajorIndex = 17, ShenzhenMajorIndex = 26;
// The request flags of the pane's own request pass.
constexpr uint32_t RBottomRequestFlags = 0x801;

class CCutRBottom : public CCutBase, public StockListHolder {
  DECLARE_DYNCREATE(CCutRBottom)

 public:
  CCutRBottom();
  // The own instrument is a copy of `stock` (all zero without one, which is
  // written to the run log).
  CCutRBottom(const RECT& record, StockUserInfo* stock, CQVView* view);
  ~CCutRBottom() override;

  // The manager's kind: the first tab unless one was chosen; kinds 3, 15
  // and 17 select 40001 (and tell the host view), kind 4 tells the host
  // view 40003. Nothing in an embedded compact view (style 2 or 0x1000000).
  int SetKind(int kind);
  // Makes and asks for what the tab shows, tells the host view the tab and
  // lays the pane out; the tab shown already does nothing. 0.
  int SelectSubPage(int tab);
  // The index trend on tab 40004 (id 40004), the cost figure published on
  // tab 40008; else null.
  CQVBase* GetSubPane(int id);
  int GetSubPage() const { return m_nSubPage; }
  int GetKind() const { return m_nKind; }

  // The pane's requests for the sub-page (kind 40000 and the other quote
  // tabs first add the quote form's), as packets: the tick request and
  // the tables' requests. The intraday charts ask for themselves.
  std::vector<std::vector<uint8_t>> MakeRequests(int kind, int serial);
  // The request pass: nothing in a compact view; else the next serial,
  // the packets, the frame's other instruments and the sender (flags
  // 0x801); the intraday chart shown asks for itself.
  void RequestData() override;

  // ---- the pane protocol
  void ChangeStock(StockUserInfo* stock) override;
  void OnAnswerData(const void* answer, CQVView* view) override;
  StockUserInfo* GetStock() override;
  int GetContextMenuId(UINT flags, int x, int y) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;
  CString GetHelpID() const override;
  // The help id at a point (the quote form's, the content's, or the pane's).
  CString GetHelpIDAt(POINT point) const;
  // The menu's item of the sub-page shown (IsMenuSubPage) flips the tab's
  // hidden-form flag as a double click does (1); another sub-page is the
  // host view's to choose (0). The Hong Kong broker name styles.
  int OnCommand(UINT command, CQVView* view) override;
  int AttachToView(CQVView* view, int addSelf) override;
  void DetachFromView(bool skip, bool removeSelf) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonUp(UINT flags, int x, int y, CQVView* view) override;
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  int OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnMouseWheel(UINT flags, short delta, int x, int y) override;
  // Deletes every object it made (the last first).
  void ReleaseObjects();
  // StockListHolder: the own copy and the copies of its tables are of the
  // instrument's code; a rebuild of the lists (the instrument list of the
  // start, which may come after the pane) gives them the listed record's
  // name, previous close and five-day volume of that code again.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

  // ---- what the tests and the host read
  CQVDrawObj* GetMainForm() const { return m_pMainForm; }
  CQVDrawObj* GetTickTable() const { return m_pTick; }
  CQVDrawObj* GetTable(PanelTableKind kind) const;
  CCutStockTrend* GetCommodityTrend() const { return m_pCommodityTrend; }
  CCutStockTrend* GetIndexTrend() const { return m_pIndexTrend; }
  CCutRUserDefine* GetCostPane() const { return m_pCost; }
  CCutBase* GetActiveChild() const { return m_pActiveChild; }
  const std::vector<CQVDrawObj*>& GetObjects() const { return m_objects; }
  // Whether the quote form gives its place to the tab's content.
  bool IsFormHidden(int tab) const;
  // The sub-pages the panel's menu (26007) offers: 40001, 40002, 40003,
  // 40004, 40034, 40030, 40032, 40008.
  static bool IsMenuSubPage(int tab);
  RECT GetContentRect() const { return m_content; }

 private:
  CQVView* View() const { return ownView_; }
  CViewRight* RightView() const;
  bool ViewHasStyle(uint32_t bits) const;
  bool IsEmbedded() const;
  bool IsCompact() const;
  bool IsHistoryMode() const;
  // The table of a kind, made on first use (null when it cannot be made).
  CQVDrawObj* Table(PanelTableKind kind);
  void Adopt(CQVDrawObj* object);
  CCutStockTrend* CommodityTrend();
  CCutStockTrend* IndexTrendPane();
  CCutRUserDefine* CostPane();
  void ChooseForms();
  void ChooseFuturesForm();
  std::vector<uint8_t> MakeTickRequest(int serial, std::vector<std::vector<uint8_t>>* more);
  CQVDrawObj* ContentTable(int tab);
  void PlaceObjects(CQVDrawObj* form, CQVDrawObj* content, int tab, const RECT& rect);
  void PlaceTable(int tab, CQVDrawObj* table, RECT content, bool natural);
  void PlaceContent(CQVDrawObj* object, RECT content);
  void TellTabWindow(int tab, const RECT* rect);
  void FlipFormFlag(int tab);
  void Relayout();
  int TitleBottom() const;
  void SetOwnStock(const StockUserInfo* stock);

  // The title, the quote forms and the tables by kind.
  std::map<PanelTableKind, CQVDrawObj*> m_tables;
  CQVDrawObj* m_pMainForm = nullptr;
  CQVDrawObj* m_pTick = nullptr;
  CCutStockTrend* m_pCommodityTrend = nullptr;
  CCutStockTrend* m_pIndexTrend = nullptr;
  CCutRUserDefine* m_pCost = nullptr;
  RBottomPageOptions m_formFlags;
  int m_nKind = -1;
  int m_nSubPage = -1;
  // Every top-level object made, in creation order.
  std::vector<CQVDrawObj*> m_objects;
  CCutBase* m_pActiveChild = nullptr;
  RECT m_content{};
  bool m_noted = false;
  CodeInfo m_notedCode{};
};
