/*
 * Runs the right-bottom pane of a quote view: for one instrument it shows a title, a quote form
 * and the content of one sub-page, and requests their data. A new tab or instrument leads to
 * ChooseForms, which picks the form and tick table by market, then to LayoutPane, which places
 * them, and PlaceObjects, which hides the rest. Tables and child panes are built when first needed
 * and owned by m_objects; m_tables and the named pointers only point into it. Nearly everything
 * turns on m_nSubPage, where -1 means no tab yet. Mouse and key input is passed on to the objects
 * of the current sub-page.
 */
#include "quotation/panels/RightBottom.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/CostDistribution.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/ViewRight.h"

// Creation by class name uses the default constructor, so that one must leave the pane with an
// instrument record too.
IMPLEMENT_DYNCREATE(CCutRBottom, CQVDrawObj)

namespace {

constexpr uint32_t HistoryDayStyle = 0x800000;
constexpr uint32_t EmbeddedAgain = 0x1000000;
constexpr uint32_t SideTrendStyle = 0x4000;
// This is the SideTrendStyle bit 0x4000 with 0x80000 added, so the index pane has the commodity
// pane's style and one bit more.
constexpr uint32_t IndexSideTrendStyle = 0x84000;
constexpr int HistoryViewMode = 2;
// Pixels left free under the content; LayoutPane takes them off the bottom edge.
constexpr int ShortAtBottom = 3;
constexpr int FuturesValueShorter = 10;
constexpr uint32_t PageStyleBit4 = 4;
// The ids are consecutive, and OnCommand uses the lowest of them as the bound under which a
// command is not its own.
constexpr UINT ChineseBrokerNames = 29999, EnglishBrokerNames = 30000, BrokerCodes = 30001;
constexpr int CursorReach = 10;
// The manager's panel kinds the pane starts from.
constexpr int PanelKindFirstTicks = 3, PanelKindFirstTrend = 4, PanelKindOtherTicks = 15, PanelKindLate = 17;
// The host view's style bit of an embedded, compact host.
constexpr uint32_t RightHostCompactStyle = 0x2;

// On these tabs the quote form is itself the content, so MakeRequests asks through m_pMainForm for
// them.
bool IsQuoteTab(int tab) {
  switch (tab) {
    case RTab::Quote:
    case RTab::HKQuote1:
    case RTab::HKQuote0:
    case RTab::FuturesQuote:
    case RTab::ForeignQuote:
    case RTab::QuoteOnly:
    case RTab::Etf:
      return true;
    default:
      return false;
  }
}

bool IsTickTab(int tab) { return tab == RTab::Ticks || tab == RTab::TicksInForm || tab == RTab::FuturesTicks; }

// A record counts as an instrument when it has a type or at least one code character; null and
// blank records do not.
bool HasCode(const StockUserInfo* stock) { return stock && (stock->codeInfo.type != 0 || stock->codeInfo.code[0]); }

int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The packet must already reach at + sizeof(T) bytes, as nothing grows here. Copying bytes also
// avoids a misaligned write: a uint16_t at 28 fills bytes 28 and 29.
template <typename T>
void Put(std::vector<uint8_t>& packet, size_t at, T value) {
  memcpy(packet.data() + at, &value, sizeof value);
}

// Starts a zeroed packet of size bytes with the head and the code entry after it. The size must
// cover both; callers fill later fields with Put.
std::vector<uint8_t> AskHead(uint16_t type, int serial, uint32_t key, const CodeInfo& code, int16_t count,
                             size_t size) {
  std::vector<uint8_t> packet(size, 0);
  quotepackets::AskDataHead head{};
  head.type = type;
  // Only the low eight bits of the serial travel in the packet: 300 becomes 44.
  head.index = static_cast<uint8_t>(serial);
  head.key = key;
  head.code = code;
  head.count = count;
  memcpy(packet.data(), &head, sizeof head);
  // The code is written twice, inside the head and again as the first entry behind it.
  memcpy(packet.data() + sizeof head, &code, sizeof code);
  return packet;
}

// The table of a tab's Hong Kong or futures content.
bool TableKindOfTab(int tab, PanelTableKind& kind) {
  // When the answer is false, kind is left untouched. A caller must test the result unless its tab
  // is known to be in this list.
  switch (tab) {
    case RTab::HKQuote1:
      kind = PanelTableKind::HKQuote1;
      return true;
    case RTab::HKOrder:
      kind = PanelTableKind::HKOrder;
      return true;
    case RTab::HKBuyCodes:
      kind = PanelTableKind::HKBrokerCodesBuy;
      return true;
    case RTab::HKSellCodes:
      kind = PanelTableKind::HKBrokerCodesSell;
      return true;
    case RTab::HKBuyNames:
      kind = PanelTableKind::HKBrokerNamesBuy;
      return true;
    case RTab::HKSellNames:
      kind = PanelTableKind::HKBrokerNamesSell;
      return true;
    case RTab::HKLine:
      kind = PanelTableKind::HKLine;
      return true;
    case RTab::HKStatic1:
      kind = PanelTableKind::HKStatic1;
      return true;
    case RTab::HKValue1:
      kind = PanelTableKind::HKValue1;
      return true;
    case RTab::HKQuote0:
      kind = PanelTableKind::HKQuote0;
      return true;
    case RTab::HKStatic0:
      kind = PanelTableKind::HKStatic0;
      return true;
    case RTab::HKValue0:
      kind = PanelTableKind::HKValue0;
      return true;
    case RTab::FuturesValue:
      kind = PanelTableKind::FuturesValue;
      return true;
    case RTab::FuturesTotal:
      kind = PanelTableKind::FuturesTotal;
      return true;
    default:
      return false;
  }
}

// ChangeStock uses this to hand a Hong Kong instrument only to the tables meant for that market.
bool IsHongKongKind(PanelTableKind kind) {
  switch (kind) {
    case PanelTableKind::HKForm:
    case PanelTableKind::HKQuote0:
    case PanelTableKind::HKQuote1:
    case PanelTableKind::HKStatic0:
    case PanelTableKind::HKStatic1:
    case PanelTableKind::HKLine:
    case PanelTableKind::HKBrokerCodesSell:
    case PanelTableKind::HKBrokerCodesBuy:
    case PanelTableKind::HKBrokerNamesSell:
    case PanelTableKind::HKBrokerNamesBuy:
    case PanelTableKind::HKOrder:
    case PanelTableKind::HKValue0:
    case PanelTableKind::HKValue1:
      return true;
    default:
      return false;
  }
}

// The kind under which the pane keeps a table (StockTitle when it is none
// of the pane's).
PanelTableKind FormKindOf(const CQVDrawObj* table, const std::map<PanelTableKind, CQVDrawObj*>& tables) {
  // Table never stores null, so a null argument also ends at StockTitle. The caller compares the
  // result with the two futures forms only, where that fallback does no harm.
  for (const auto& entry : tables)
    if (entry.second == table) return entry.first;
  return PanelTableKind::StockTitle;
}

// Lists the kinds that compete for the form's place; LayoutPane hides each of them except the
// chosen one. The Hong Kong quote tables can also be tab content, and PlaceObjects then shows them
// again.
bool IsFormKind(PanelTableKind kind) {
  switch (kind) {
    case PanelTableKind::StockForm1:
    case PanelTableKind::StockForm2:
    case PanelTableKind::StockForm3:
    case PanelTableKind::FuturesFormA:
    case PanelTableKind::FuturesFormB:
    case PanelTableKind::IndexForm:
    case PanelTableKind::ForeignForm:
    case PanelTableKind::ForeignFormForex:
    case PanelTableKind::HKForm:
    case PanelTableKind::HKQuote0:
    case PanelTableKind::HKQuote1:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- construction

CCutRBottom::CCutRBottom() : CCutBase(RECT{}) {
  // The pane always gets a record, even without an instrument, because methods such as
  // ChooseFuturesForm read its code without a null test.
  StockUserInfo empty;
  SetOwnStock(&empty);
  SetHelpID("[个股-右小图基本信息]");
}

// A null stock still gives a usable pane with an empty record, and is noted in the run log. The
// pane does not enter the view's object list here; AttachToView does that.
CCutRBottom::CCutRBottom(const RECT& record, StockUserInfo* stock, CQVView* view) : CCutBase(record) {
  SetView(view);
  StockUserInfo empty;
  SetOwnStock(stock ? stock : &empty);
  SetHelpID("[个股-右小图基本信息]");
  if (!stock) {
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", ".\\CutRBottom", 221, "出错了");
    WriteRunLog(line);
  }
}

CCutRBottom::~CCutRBottom() { ReleaseObjects(); }

// The source must not be null. It is only read, so the caller may drop it after the call.
void CCutRBottom::SetOwnStock(const StockUserInfo* stock) {
  // the own copy holds the record's fields whatever the source's class
  StockUserInfo copy;
  copy.codeInfo = stock->codeInfo;
  memcpy(copy.name, stock->name, sizeof copy.name);
  memcpy(copy.pyjc, stock->pyjc, sizeof copy.pyjc);
  copy.prevClose = stock->prevClose;
  copy.reserved = stock->reserved;
  copy.fiveDayVolume = stock->fiveDayVolume;
  SetStock(&copy);
  // Written again straight into the stored record, so the field matches the source whatever
  // SetStock did with it.
  if (StockUserInfo* own = CQVDrawObj::GetStock()) own->reserved = stock->reserved;
}

void CCutRBottom::NoteListedStocks(const ListedStocks&) {
  // the own instrument is a copy, never a listed record: its code is noted
  const StockUserInfo* own = CQVDrawObj::GetStock();
  // First half of a pair with RefindListedStocks. The code is kept by value, so it stays good when
  // the listed records are replaced in between.
  m_noted = own != nullptr;
  if (own) m_notedCode = own->codeInfo;
}

// Second half of the pair: finds the noted code in the list again and refreshes the fields copied
// from it. The mark is cleared first, so a second call does nothing until the code is noted anew.
void CCutRBottom::RefindListedStocks() {
  if (!m_noted) return;
  m_noted = false;
  StockUserInfo* own = CQVDrawObj::GetStock();
  // If the pane has changed its instrument since the note, the noted code no longer concerns it.
  if (!own || memcmp(&own->codeInfo, &m_notedCode, sizeof m_notedCode) != 0) return;
  const StockUserInfo* listed = GetStockByCodeInfo(&m_notedCode, 0);
  // An instrument that is no longer listed keeps the fields it had.
  if (!listed) return;
  auto take = [listed](StockUserInfo* copy) {
    memcpy(copy->name, listed->name, sizeof copy->name);
    memcpy(copy->pyjc, listed->pyjc, sizeof copy->pyjc);
    copy->prevClose = listed->prevClose;
    copy->fiveDayVolume = listed->fiveDayVolume;
  };
  take(own);
  // the tables keep their rows: only their copies' fields change
  for (CQVDrawObj* object : m_objects) {
    // Child panes are passed over; only the plain tables have their copies refreshed here.
    if (dynamic_cast<CCutBase*>(object)) continue;
    StockUserInfo* copy = object->GetStock();
    // Tables with another instrument are left alone. A table that points at the listed record
    // itself is skipped as well, since memcpy must not be given overlapping source and target.
    if (copy && copy != listed && memcmp(&copy->codeInfo, &m_notedCode, sizeof m_notedCode) == 0) take(copy);
  }
}

// Takes the objects down in the reverse order of their creation. Each leaves the view before it is
// deleted, or the view would keep a pointer to freed memory. The map, the child list and the named
// pointers only refer to these objects and so are cleared without deleting.
void CCutRBottom::ReleaseObjects() {
  CQVView* view = View();
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    CQVDrawObj* object = *it;
    if (auto* pane = dynamic_cast<CCutBase*>(object)) {
      if (view) pane->DetachFromView(false, true);
      pane->ReleaseStock();
    } else if (view) {
      view->RemoveObject(object);
    }
    delete object;
  }
  m_objects.clear();
  m_tables.clear();
  children_.clear();
  m_pMainForm = m_pTick = nullptr;
  m_pCommodityTrend = m_pIndexTrend = nullptr;
  m_pCost = nullptr;
  m_pActiveChild = nullptr;
}

// ---- the host view

CViewRight* CCutRBottom::RightView() const { return dynamic_cast<CViewRight*>(View()); }

bool CCutRBottom::ViewHasStyle(uint32_t bits) const { return View() && View()->HasOption(bits); }

bool CCutRBottom::IsEmbedded() const { return View() && View()->IsPartView(); }

// In such a host SetKind and RequestData return at once.
bool CCutRBottom::IsCompact() const { return ViewHasStyle(0x2 | EmbeddedAgain); }

bool CCutRBottom::IsHistoryMode() const { return View() && View()->IsViewMode(HistoryViewMode); }

// The stored flag reads the other way round from this name: a set "page shown" flag means that the
// tab's content has taken the form's place.
bool CCutRBottom::IsFormHidden(int tab) const {
  return m_formFlags.IsPageShown(static_cast<unsigned>(tab), View()) != 0;
}

// A null rectangle tells the window about the tab and instrument only; PlaceObjects is the caller
// that passes a place.
void CCutRBottom::TellTabWindow(int tab, const RECT* rect) {
  if (CViewRight* view = RightView()) view->ShowTabWindow(tab, rect, CQVDrawObj::GetStock());
}

// ---- the objects

void CCutRBottom::Adopt(CQVDrawObj* object) {
  if (!object) return;
  // From here the list owns the object and ReleaseObjects deletes it, so an object must be adopted
  // only once. Without a view it just waits in the list until AttachToView enters it.
  m_objects.push_back(object);
  if (CQVView* view = View()) {
    object->SetView(view);
    if (auto* pane = dynamic_cast<CCutBase*>(object)) pane->AttachToView(view, 1);
    else view->AddObject(object);
  }
}

// Looks a table up without building it. Input handling uses this, so a click or key never creates
// a table.
CQVDrawObj* CCutRBottom::GetTable(PanelTableKind kind) const {
  auto found = m_tables.find(kind);
  return found == m_tables.end() ? nullptr : found->second;
}

// Returns the kept table or builds it on first use. It is null when no maker is installed or the
// maker declines; that failure is not remembered, so the next call tries again.
CQVDrawObj* CCutRBottom::Table(PanelTableKind kind) {
  if (CQVDrawObj* table = GetTable(kind)) return table;
  const PanelTables& tables = GetPanelTables();
  CQVDrawObj* table = tables.make ? tables.make(kind, View(), CQVDrawObj::GetStock()) : nullptr;
  if (!table) return nullptr;
  if (tables.setStock) tables.setStock(table, CQVDrawObj::GetStock(), View());
  m_tables[kind] = table;
  Adopt(table);
  return table;
}

// Builds the pane once, with an empty rectangle that LayoutPane fills in later. Adopt comes last,
// when the parent and the instrument are already set.
CCutStockTrend* CCutRBottom::CommodityTrend() {
  if (m_pCommodityTrend) return m_pCommodityTrend;
  m_pCommodityTrend = new CCutStockTrend(RECT{}, View(), CQVDrawObj::GetStock(), SideTrendStyle);
  m_pCommodityTrend->SetHelpID("[商品-右小图势]");
  m_pCommodityTrend->ChangeStock(CQVDrawObj::GetStock());
  m_pCommodityTrend->SetParentCut(this);
  AddChild(m_pCommodityTrend);
  Adopt(m_pCommodityTrend);
  return m_pCommodityTrend;
}

CCutStockTrend* CCutRBottom::IndexTrendPane() {
  if (m_pIndexTrend) return m_pIndexTrend;
  StockUserInfo* own = CQVDrawObj::GetStock();
  // Shanghai instruments take the Shanghai index, and every other bourse takes the Shenzhen one.
  const int id = GetMarketBourse(own->codeInfo.type) == Bourse::Shanghai ? ShanghaiMajorIndex : ShenzhenMajorIndex;
  StockUserInfo* index = GetMajorIndexStock(id);
  // When the index is not in the stock list, the pane starts on the pane's own instrument instead
  // of a null one.
  m_pIndexTrend = new CCutStockTrend(RECT{}, View(), index ? index : own, IndexSideTrendStyle);
  m_pIndexTrend->SetHelpID("[个股-右小图指]");
  if (index) m_pIndexTrend->ChangeStock(index);
  m_pIndexTrend->SetParentCut(this);
  AddChild(m_pIndexTrend);
  Adopt(m_pIndexTrend);
  return m_pIndexTrend;
}

CCutRUserDefine* CCutRBottom::CostPane() {
  if (m_pCost) return m_pCost;
  m_pCost = new CCutRUserDefine(RECT{}, CQVDrawObj::GetStock(), View());
  m_pCost->SetHelpID("[个股-右小图成]");
  m_pCost->SetParentCut(this);
  AddChild(m_pCost);
  Adopt(m_pCost);
  // The figure is created last, once the cost pane has its parent and has been adopted into the
  // view.
  m_pCost->CreateFigure(CostFigureId, this);
  return m_pCost;
}

// Answers for the shown sub-page only. On the index tab it may build the trend pane, while on the
// cost tab it gives null until the cost pane exists.
CQVBase* CCutRBottom::GetSubPane(int id) {
  if (m_nSubPage == RTab::Index && id == RTab::Index) return IndexTrendPane();
  if (m_nSubPage == RTab::Cost) return m_pCost ? m_pCost->GetFigurePane(id) : nullptr;
  return nullptr;
}

// ---- the quote form and the tick table of the instrument

void CCutRBottom::ChooseFuturesForm() {
  // An embedded host shows the futures form only on the two quote tabs; on any other tab the
  // pointer is cleared so that no form is laid out.
  if (IsEmbedded() && m_nSubPage != RTab::FuturesQuote && m_nSubPage != RTab::Quote) {
    m_pMainForm = nullptr;
    return;
  }
  const StockUserInfo* own = CQVDrawObj::GetStock();
  const short type = own->codeInfo.type;
  // Deferred contracts take form B, except those of bourse 0x6200, which stay with form A.
  const bool deferred = IsDeferredContract(type, own->codeInfo.code) && GetMarketBourse(type) != 0x6200;
  m_pMainForm = Table(deferred ? PanelTableKind::FuturesFormB : PanelTableKind::FuturesFormA);
  const PanelTables& tables = GetPanelTables();
  // Table hands over the instrument only when it builds, so a form kept from an earlier contract
  // needs it here.
  if (m_pMainForm && tables.setStock) tables.setStock(m_pMainForm, CQVDrawObj::GetStock(), View());
}

// Points m_pMainForm and m_pTick at the tables that suit the instrument's market, building them
// when needed. It runs before each layout and request, so both follow the present instrument and
// tab. A blank instrument, or a market class with no branch here, leaves the earlier choice
// standing.
void CCutRBottom::ChooseForms() {
  StockUserInfo* own = CQVDrawObj::GetStock();
  if (!HasCode(own)) return;
  if (m_nSubPage == RTab::TitleOnly) {
    m_pMainForm = m_pTick = nullptr;
    return;
  }
  const PanelTables& tables = GetPanelTables();
  const short type = own->codeInfo.type;
  const uint16_t marketClass = GetMarketClass(type);
  const uint16_t bourse = GetMarketBourse(type);
  const uint16_t kind = GetCodeKind(type);
  auto futuresTicks = [&] {
    if (IsEmbedded() && m_nSubPage != RTab::FuturesTicks) {
      m_pTick = nullptr;
      return;
    }
    m_pTick = Table(PanelTableKind::Tick2);
    // One tick table serves both futures layouts and is switched in place: type 0x5100 takes
    // layout 3, the others layout 2.
    if (m_pTick && tables.setMode) tables.setMode(m_pTick, static_cast<uint16_t>(type) == 0x5100 ? 3 : 2);
  };
  // The international gold bourse is tested ahead of the market classes, so its instruments take a
  // foreign form whatever their class.
  if (marketClass == MarketClass::Forex || bourse == Bourse::InternationalGold) {
    m_pMainForm =
        Table(bourse == Bourse::InternationalGold ? PanelTableKind::ForeignFormForex : PanelTableKind::ForeignForm);
    m_pTick = Table(PanelTableKind::Tick4);
  } else if (marketClass == MarketClass::Futures || marketClass == MarketClass::Foreign || bourse == 0x6200) {
    if (bourse == Bourse::ForeignWhole) {
      m_pMainForm = Table(PanelTableKind::ForeignForm);
      m_pTick = Table(PanelTableKind::Tick4);
    } else {
      ChooseFuturesForm();
      futuresTicks();
    }
  } else if (marketClass == MarketClass::Gold) {
    // Listed spot codes are shown like stocks, with the first stock form and the plain tick table;
    // the rest of the gold class is treated as futures.
    if (IsListedSpotCode(own->codeInfo)) {
      m_pMainForm = Table(PanelTableKind::StockForm1);
      m_pTick = Table(PanelTableKind::Tick0);
    } else {
      ChooseFuturesForm();
      futuresTicks();
    }
  } else if (marketClass == MarketClass::HongKong) {
    // On a compact page the Hong Kong quote table is a tab of its own. It becomes the main form
    // only while that tab is shown, and otherwise there is none.
    const bool compactPage = (GetPublicData()->IsPageStyle(0x80) || GetPublicData()->IsPageStyle(0x04)) &&
                             ViewHasStyle(RightHostCompactStyle);
    if (compactPage) {
      // Code kind 3 takes the tables numbered 0, the warrant layout; other kinds take those
      // numbered 1.
      const int tab = kind == 3 ? RTab::HKQuote0 : RTab::HKQuote1;
      m_pMainForm =
          m_nSubPage == tab ? Table(kind == 3 ? PanelTableKind::HKQuote0 : PanelTableKind::HKQuote1) : nullptr;
    } else {
      m_pMainForm = Table(PanelTableKind::HKForm);
    }
    m_pTick = Table(PanelTableKind::Tick0);
  } else if (marketClass == MarketClass::Stocks) {
    // In an embedded host this holds back the forms for kinds 3, 4 and 8 on every tab but Quote.
    // The index form and the first stock form ignore it.
    const bool formsAllowed = !IsEmbedded() || m_nSubPage == RTab::Quote;
    if (kind == 3) m_pMainForm = formsAllowed ? Table(PanelTableKind::StockForm2) : nullptr;
    else if (kind == 4 || kind == 8) m_pMainForm = formsAllowed ? Table(PanelTableKind::StockForm3) : nullptr;
    else if (IsIndexCode(type)) m_pMainForm = Table(PanelTableKind::IndexForm);
    else m_pMainForm = Table(PanelTableKind::StockForm1);
    m_pTick = Table(bourse == Bourse::Shenzhen ? PanelTableKind::Tick1 : PanelTableKind::Tick0);
  }
}

// ---- the kind and the tabs

int CCutRBottom::SetKind(int kind) {
  if (IsCompact()) return 0;
  m_nKind = kind;
  int first = m_nSubPage;
  if (m_nSubPage == -1) {
    if (kind == PanelKindFirstTicks || kind == PanelKindOtherTicks) first = RTab::Ticks;
    else if (kind == PanelKindFirstTrend) first = RTab::Trend;
  }
  // The new kind is already stored at this point; a pane with this style only keeps its present
  // tab.
  if (IsStyle(HistoryDayStyle)) return 0;
  CViewRight* host = RightView();
  if (kind == PanelKindFirstTicks || kind == PanelKindOtherTicks || kind == PanelKindLate) {
    if (host) host->ChooseTab(RTab::Ticks);
    SelectSubPage(RTab::Ticks);
  } else if (kind == PanelKindFirstTrend) {
    if (host) host->ChooseTab(RTab::Trend);
    // The trend is only a first choice: this call is skipped once a tab has been picked, while the
    // tick kinds above select their tab each time.
    if (m_nSubPage == -1) SelectSubPage(first);
  }
  return 0;
}

int CCutRBottom::SelectSubPage(int tab) {
  // Choosing the tab already shown does no layout and sends no request.
  if (tab == m_nSubPage) return 0;
  // Set before anything below runs, because ChooseForms, RequestData and the layout all read it.
  m_nSubPage = tab;
  // Only the index and cost tabs set an active child again. Left over from an earlier tab, it
  // would keep answering GetStock and stay visible in PlaceObjects.
  m_pActiveChild = nullptr;
  switch (tab) {
    case RTab::Ticks:
    case RTab::TicksInForm:
      Table(PanelTableKind::Tick0);
      RequestData();
      break;
    case RTab::Quote:
    case RTab::BuySellOrder:
    case RTab::MassData:
    case RTab::ChartValue:
      RequestData();
      break;
    case RTab::Ladder:
      Table(PanelTableKind::PriceLadder);
      RequestData();
      break;
    case RTab::Trend:
      CommodityTrend();
      RequestData();
      break;
    case RTab::Index:
      m_pActiveChild = IndexTrendPane();
      RequestData();
      break;
    case RTab::Cost:
      m_pActiveChild = CostPane();
      break;
    case RTab::FuturesTicks:
      Table(PanelTableKind::Tick2);
      RequestData();
      break;
    case RTab::FuturesQuote:
      ChooseFuturesForm();
      break;
    case RTab::ForeignQuote:
      Table(PanelTableKind::ForeignForm);
      break;
    default: {
      PanelTableKind kind;
      if (TableKindOfTab(tab, kind)) {
        Table(kind);
        // The related-items and futures-total tabs build their table but ask for nothing at this
        // point.
        if (tab != RTab::HKLine && tab != RTab::FuturesTotal) RequestData();
      }
      break;
    }
  }
  TellTabWindow(tab, nullptr);
  if (m_pActiveChild && View()) {
    // Adopt has already attached a newly built child, so it is taken out before it is attached
    // again.
    m_pActiveChild->DetachFromView(false, true);
    m_pActiveChild->AttachToView(View(), 1);
  }
  // Comes last, when the table or child of the new tab exists and can be placed.
  Relayout();
  return 0;
}

// ---- requests

std::vector<uint8_t> CCutRBottom::MakeTickRequest(int serial, std::vector<std::vector<uint8_t>>* more) {
  // Relies on ChooseForms having picked the tick table. The instrument the table holds is
  // preferred to the pane's own, and without a code the packet stays empty.
  if (!m_pTick) return {};
  StockUserInfo* stock = m_pTick->GetStock() ? m_pTick->GetStock() : CQVDrawObj::GetStock();
  if (!HasCode(stock)) return {};
  const uint32_t key = m_pTick->GetRequestKey();
  if (IsHistoryMode()) {
    std::vector<uint8_t> packet =
        AskHead(TickAsk::HistoryTicks, serial, key, stock->codeInfo, 3, static_cast<size_t>(TickAsk::HistorySize));
    Put<uint16_t>(packet, 28, 0xFFFF);
    int32_t date = 0;
    CQVView* view = View();
    // When the host page is linked to another, the day comes from the linked page's active pane.
    if (auto* page = dynamic_cast<CViewCutPage*>(view))
      if (CViewCutPage* linked = page->GetLinkedPage()) view = linked;
    // The date is the first four bytes of that pane's day head. If the active pane is not a trend
    // pane, the date stays 0.
    if (auto* trend = view ? dynamic_cast<CCutStockTrend*>(view->GetActivePane()) : nullptr)
      memcpy(&date, trend->m_dayHead, sizeof date);
    Put<int32_t>(packet, 32, date);
    return packet;
  }
  std::vector<uint8_t> packet = AskHead(TickAsk::Ticks, serial, key, stock->codeInfo, 2, TickAsk::Size);
  Put<uint16_t>(packet, 28, static_cast<uint16_t>(TickAsk::Count));
  // Hong Kong instruments get a second packet with the same serial and key. A caller that passes
  // null for more goes without it.
  if (more && GetMarketClass(stock->codeInfo.type) == MarketClass::HongKong)
    more->push_back(AskHead(TickAsk::TrendPush, serial, key, stock->codeInfo, 1, TickAsk::PushSize));
  return packet;
}

// Collects the packets for the shown sub-page, preceded by the quote form's when kind is another,
// quote-type tab. It reads m_pMainForm and m_pTick, so ChooseForms has to run first.
std::vector<std::vector<uint8_t>> CCutRBottom::MakeRequests(int kind, int serial) {
  std::vector<std::vector<uint8_t>> packets;
  const PanelTables& tables = GetPanelTables();
  auto tableRequest = [&](CQVDrawObj* table) {
    if (!table || !tables.request) return;
    std::vector<uint8_t> packet = tables.request(table, CQVDrawObj::GetStock(), serial);
    if (!packet.empty()) packets.push_back(std::move(packet));
  };
  auto requestOf = [&](int tab) {
    PanelTableKind tableKind;
    // The futures-total tab also asks through the main form and not through its own table.
    if (IsQuoteTab(tab) || tab == RTab::FuturesTotal) {
      tableRequest(m_pMainForm);
    } else if (IsTickTab(tab)) {
      std::vector<std::vector<uint8_t>> more;
      std::vector<uint8_t> ticks = MakeTickRequest(serial, &more);
      if (!ticks.empty()) packets.push_back(std::move(ticks));
      for (auto& packet : more) packets.push_back(std::move(packet));
    } else if (tab == RTab::Ladder) {
      tableRequest(GetTable(PanelTableKind::PriceLadder));
    } else if (tab == RTab::BuySellOrder || tab == RTab::MassData || tab == RTab::ChartValue) {
      if (CViewRight* view = RightView())
        for (auto& packet : view->QueryTabWindow(tab, serial, CQVDrawObj::GetStock())) packets.push_back(packet);
    } else if (tab != RTab::HKLine && TableKindOfTab(tab, tableKind)) {
      tableRequest(GetTable(tableKind));
    }
  };
  // the quote tab's form first, then the sub-page's own (once when they
  // are the same)
  if (IsQuoteTab(kind) && kind != m_nSubPage) {
    const int shown = m_nSubPage;
    // The tab is swapped only while the form's request is made, and the shown one must be put back
    // before anything else reads it.
    m_nSubPage = kind;
    requestOf(kind);
    m_nSubPage = shown;
  }
  requestOf(m_nSubPage);
  return packets;
}

// Gathers and posts one round of requests. Nothing goes out without a view or in a compact host.
void CCutRBottom::RequestData() {
  CQVView* view = View();
  if (!view || IsCompact()) return;
  // the quote form of the instrument asks too, laid out or not
  ChooseForms();
  // The trend panes send their own requests, so MakeRequests has no branch for them.
  if (m_nSubPage == RTab::Trend && m_pCommodityTrend) m_pCommodityTrend->RequestData();
  if (m_nSubPage == RTab::Index && m_pIndexTrend) m_pIndexTrend->RequestData();
  // All packets of the round share this one serial.
  const int serial = AdvanceRequestSerial(1);
  std::vector<std::vector<uint8_t>> packets = MakeRequests(RTab::Quote, serial);
  StockList stocks;
  // The frame can add stocks of its own, so a round may be posted even when the pane has no
  // packet.
  if (view->frame) view->frame->MakeViewRequests(&stocks, -1, nullptr, nullptr);
  if (packets.empty() && stocks.empty()) return;
  RequestList requests;
  LengthList lengths;
  CopyRequestPackets(packets, requests, lengths);
  PostRequestPackets(serial, requests, lengths, stocks, RBottomRequestFlags);
  // Frees the buffers still in the list once the post is done.
  for (uint8_t* left : requests) delete[] left;
}

// ---- answers and the instrument

void CCutRBottom::OnAnswerData(const void* answer, CQVView* view) {
  // the objects in the view's list take their answers there; the others
  // (none in the right view) here
  CQVView* host = view ? view : View();
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    if (!host || !host->HasObject(*it)) (*it)->OnAnswerData(answer, view);
}

// With an active child this answers the child's instrument, for example the index on the index
// tab. That is why the methods here call CQVDrawObj::GetStock when they mean the pane's own.
StockUserInfo* CCutRBottom::GetStock() {
  if (m_pActiveChild) return m_pActiveChild->GetStock();
  return CQVDrawObj::GetStock();
}

int CCutRBottom::GetContextMenuId(UINT flags, int x, int y) {
  return m_pActiveChild ? m_pActiveChild->GetContextMenuId(flags, x, y) : -1;
}

void CCutRBottom::ChangeStock(StockUserInfo* stock) {
  if (!stock) return;
  StockUserInfo* own = CQVDrawObj::GetStock();
  CQVView* view = View();
  const bool historyActive = view && view->ActivePaneHasStyle(HistoryDayStyle);
  // The same record again changes nothing, unless the view's active pane has the history-day
  // style; then the whole update runs.
  if (own && !historyActive && SameStockRecord(*own, *stock)) return;
  SetOwnStock(stock);
  // Fetched again, because setting the instrument may have replaced the record the old pointer
  // named.
  own = CQVDrawObj::GetStock();
  // The layout runs first so that ChooseForms picks by the new instrument: m_pMainForm and m_pTick
  // below are already the new market's tables.
  Relayout();
  const PanelTables& tables = GetPanelTables();
  if (m_nSubPage == RTab::Index) {
    const int id = GetMarketBourse(own->codeInfo.type) == Bourse::Shanghai ? ShanghaiMajorIndex : ShenzhenMajorIndex;
    CCutStockTrend* index = IndexTrendPane();
    if (StockUserInfo* major = GetMajorIndexStock(id)) index->ChangeStock(major);
  }
  if (tables.setStock) {
    if (m_pMainForm) tables.setStock(m_pMainForm, own, view);
    if (m_pTick) tables.setStock(m_pTick, own, view);
    if (CQVDrawObj* ladder = GetTable(PanelTableKind::PriceLadder)) tables.setStock(ladder, own, view);
  }
  if (m_pCommodityTrend) m_pCommodityTrend->ChangeStock(own);
  const uint16_t marketClass = GetMarketClass(own->codeInfo.type);
  // Tables of other markets keep their old instrument: a Hong Kong table is not touched when a
  // mainland stock is chosen. Only tables already built are visited.
  for (auto& entry : m_tables) {
    const bool hongKong = marketClass == MarketClass::HongKong && IsHongKongKind(entry.first);
    const bool futures = (marketClass == MarketClass::Futures || marketClass == MarketClass::Foreign ||
                          marketClass == MarketClass::Gold) &&
                         (entry.first == PanelTableKind::FuturesValue || entry.first == PanelTableKind::FuturesTotal);
    if ((hongKong || futures) && tables.setStock) tables.setStock(entry.second, own, view);
  }
  // The levels are cleared after the new instrument is set, so the ladder does not go on showing
  // the previous one's prices.
  if (CQVDrawObj* ladder = GetTable(PanelTableKind::PriceLadder))
    if (tables.reset) tables.reset(ladder);
  TellTabWindow(m_nSubPage, nullptr);
  // The title is built and updated where it can be seen: outside embedded hosts, and on the
  // title-only tab in any host.
  if (!view || !IsEmbedded() || m_nSubPage == RTab::TitleOnly)
    if (CQVDrawObj* title = Table(PanelTableKind::StockTitle))
      if (tables.setStock) tables.setStock(title, own, view);
}

// ---- layout

int CCutRBottom::SetRect(const RECT& rect, CQVView* view) {
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  return LayoutPane(rect, nullptr, view, 1);
}

// Lays the pane out again in its last rectangle, for changes that do not move it.
void CCutRBottom::Relayout() { LayoutPane(rect_, nullptr, View(), 0); }

int CCutRBottom::TitleBottom() const {
  CQVDrawObj* title = GetTable(PanelTableKind::StockTitle);
  // Where no title is drawn, the content may start at the top edge of the pane.
  if (!title || !View() || IsEmbedded()) return rect_.top;
  RECT place{};
  title->GetRect(place);
  return place.bottom;
}

void CCutRBottom::PlaceContent(CQVDrawObj* object, RECT content) {
  if (!object) return;
  // On a small pane the title, form and margins can use up more than the height. The rectangle
  // then becomes empty, not inverted: top 200 with bottom 150 gives bottom 200.
  if (content.bottom < content.top) content.bottom = content.top;
  if (content.right < content.left) content.right = content.left;
  object->SetRect(content, View());
}

int CCutRBottom::LayoutPane(const RECT& given, RECT*, CQVView* view, int) {
  // Without a chosen tab there is nothing to place, so the result is 0.
  if (m_nSubPage == -1) return 0;
  if (!view) view = View();
  RECT rect = given;
  // Done on every layout, since a change of tab alone can change which form belongs here.
  ChooseForms();
  const PanelTables& tables = GetPanelTables();
  auto naturalHeight = [&](CQVDrawObj* table) {
    return table && tables.naturalHeight ? tables.naturalHeight(table, view) : 0;
  };
  if (m_nSubPage == RTab::TitleOnly) {
    CQVDrawObj* title = Table(PanelTableKind::StockTitle);
    if (title) title->SetRect(rect, view);
    PlaceObjects(nullptr, title, m_nSubPage, rect);
    return 1;
  }
  // every quote form but the chosen one is hidden
  for (auto& entry : m_tables)
    if (IsFormKind(entry.first) && entry.second != m_pMainForm) entry.second->Show(0, nullptr);
  RECT content = rect;
  int titleBottom = rect.top;
  if (!view || IsEmbedded()) {
    // An embedded pane has no title, so a visible form gets the whole rectangle and the content
    // the same area less one pixel on each side.
    if (m_pMainForm && m_pMainForm->IsVisible()) m_pMainForm->SetRect(rect, view);
    InflateRect(&content, -1, -1);
    titleBottom = rect.top;
  } else {
    CQVDrawObj* title = Table(PanelTableKind::StockTitle);
    RECT place = rect;
    // The title gets its natural height, but never more than the pane has.
    place.bottom = std::min<LONG>(rect.bottom, rect.top + naturalHeight(title));
    if (title) title->SetRect(place, view);
    titleBottom = place.bottom;
    content.top = titleBottom;
    if (m_pMainForm) {
      RECT form = rect;
      form.top = titleBottom;
      int height = naturalHeight(m_pMainForm);
      // The futures form of five levels is taller than a small screen's pane:
      // under it the tab's content (the tick list, the trend) keeps at least
      // a third of the height below the title, and the form shows the rows
      // that fit whole in the rest.
      const bool formOnly = m_nSubPage == RTab::Quote || m_nSubPage == RTab::FuturesQuote ||
                            m_nSubPage == RTab::ForeignQuote || m_nSubPage == RTab::QuoteOnly ||
                            m_nSubPage == RTab::Etf;
      const PanelTableKind kind = FormKindOf(m_pMainForm, m_tables);
      // With 300 pixels below the title and a form 260 high, the form is cut to 200 and 100 remain
      // for the tab. On the form-only tabs it keeps its full height.
      if (!formOnly && (kind == PanelTableKind::FuturesFormA || kind == PanelTableKind::FuturesFormB))
        height = std::min<int>(height, (rect.bottom - titleBottom) * 2 / 3);
      // In a view with the history-day style the form runs to the bottom of the pane, whatever its
      // natural height.
      form.bottom = ViewHasStyle(HistoryDayStyle) ? rect.bottom : std::min<LONG>(rect.bottom, titleBottom + height);
      m_pMainForm->SetRect(form, view);
      content.top = form.bottom;
    }
    content.bottom = rect.bottom - 1;
  }
  // Moves the content up to the title and returns a null form, which makes PlaceObjects hide the
  // real one.
  auto hideForm = [&]() {
    content.top = titleBottom + 1;
    return static_cast<CQVDrawObj*>(nullptr);
  };
  const int tab = m_nSubPage;
  CQVDrawObj* form = m_pMainForm;
  switch (tab) {
    case RTab::Quote:
    case RTab::FuturesQuote:
    case RTab::ForeignQuote:
    case RTab::QuoteOnly:
    case RTab::Etf:
      PlaceObjects(form, nullptr, tab, content);
      break;
    case RTab::Ticks:
    case RTab::Ladder: {
      CQVDrawObj* table = tab == RTab::Ticks ? m_pTick : Table(PanelTableKind::PriceLadder);
      // Any one of the three conditions gives the form's place to the table: the table's own
      // style, the tab's option or a compact host.
      if ((table && table->IsStyle(HistoryDayStyle)) || IsFormHidden(tab) || ViewHasStyle(RightHostCompactStyle))
        form = hideForm();
      content.bottom -= ShortAtBottom;
      PlaceContent(table, content);
      PlaceObjects(form, table, tab, content);
      break;
    }
    case RTab::Trend:
    case RTab::Index: {
      CCutStockTrend* trend = tab == RTab::Trend ? CommodityTrend() : IndexTrendPane();
      if (ViewHasStyle(HistoryDayStyle) || IsFormHidden(tab) || ViewHasStyle(RightHostCompactStyle)) {
        form = hideForm();
        content.left += 1;
      }
      content.bottom -= ShortAtBottom;
      PlaceContent(trend, content);
      PlaceObjects(form, trend, tab, content);
      break;
    }
    case RTab::Blank:
      PlaceObjects(nullptr, nullptr, tab, content);
      break;
    case RTab::Cost: {
      // The cost figure uses the whole pane under the title and not the content area, since no
      // quote form is shown with it.
      RECT full = rect;
      full.bottom -= ShortAtBottom;
      CCutRUserDefine* cost = CostPane();
      CQVDrawObj* title = GetTable(PanelTableKind::StockTitle);
      if (view && !IsEmbedded()) {
        if (title) full.top = titleBottom;
      } else {
        cost->GetFigurePane(RTab::Cost);
      }
      PlaceContent(cost, full);
      cost->LayoutPane(full, nullptr, view, 0);
      PlaceObjects(nullptr, cost, tab, full);
      if (title && (!view || IsEmbedded())) title->Show(0, nullptr);
      break;
    }
    case RTab::TicksInForm:
      content.top = titleBottom;
      content.bottom -= ShortAtBottom;
      PlaceContent(m_pTick, content);
      PlaceObjects(nullptr, m_pTick, tab, content);
      break;
    case RTab::FuturesTicks:
      PlaceTable(tab, m_pTick, content, false);
      break;
    case RTab::HKQuote1:
    case RTab::HKOrder:
    case RTab::HKStatic1:
    case RTab::HKValue1:
    case RTab::HKQuote0:
    case RTab::HKStatic0:
    case RTab::HKValue0:
    case RTab::FuturesValue: {
      PanelTableKind kind;
      // The result needs no test, because TableKindOfTab knows every tab of this case; the same
      // holds for the next one.
      TableKindOfTab(tab, kind);
      if (tab == RTab::FuturesValue && GetPublicData()->IsPageStyle(PageStyleBit4))
        content.bottom -= FuturesValueShorter;
      // False lets the table fill the space below the form. The broker, related-items and total
      // tables pass true and are cut to the height of their rows.
      PlaceTable(tab, Table(kind), content, false);
      break;
    }
    case RTab::HKBuyCodes:
    case RTab::HKSellCodes:
    case RTab::HKBuyNames:
    case RTab::HKSellNames:
    case RTab::HKLine:
    case RTab::FuturesTotal: {
      PanelTableKind kind;
      TableKindOfTab(tab, kind);
      PlaceTable(tab, Table(kind), content, true);
      break;
    }
    case RTab::Finance:
    case RTab::BuySellOrder:
    case RTab::Placing:
    case RTab::ChartValue:
    case RTab::WindowOnly:
      // These tabs have no object in this pane: their content is the host's tab window, which
      // PlaceObjects tells where to go.
      if (!IsFormHidden(tab) && !ViewHasStyle(RightHostCompactStyle)) {
        PlaceObjects(form, nullptr, tab, content);
      } else {
        content.bottom -= ShortAtBottom;
        content.top = titleBottom + 2;
        PlaceObjects(nullptr, nullptr, tab, content);
      }
      break;
    case RTab::MassData:
      // This window is given the full rectangle of the pane, not the area below the title.
      PlaceObjects(nullptr, nullptr, tab, rect);
      break;
    default:
      break;
  }
  if (view) view->RedrawObject(nullptr);
  return 1;
}

void CCutRBottom::PlaceTable(int tab, CQVDrawObj* table, RECT content, bool natural) {
  if (!table) return;
  CQVDrawObj* form = m_pMainForm;
  if (table->IsStyle(HistoryDayStyle) || IsFormHidden(tab) || ViewHasStyle(RightHostCompactStyle | EmbeddedAgain)) {
    form = nullptr;
    // The area passed in starts under the form, so with the form gone the top is worked out anew
    // from the title.
    content.top = TitleBottom() + 1;
  }
  const PanelTables& tables = GetPanelTables();
  const int height = tables.naturalHeight ? tables.naturalHeight(table, View()) : 0;
  // A table is never given less than its natural height: in 100 pixels a table of 140 ends 140
  // below its top, even past the pane's edge. With natural set, spare space is cut off as well.
  if (natural || Height(content) < height) content.bottom = content.top + height;
  PlaceContent(table, content);
  PlaceObjects(form, table, tab, content);
}

void CCutRBottom::PlaceObjects(CQVDrawObj* form, CQVDrawObj* content, int tab, const RECT& rect) {
  CQVDrawObj* title = GetTable(PanelTableKind::StockTitle);
  const bool titleShown = View() && !IsEmbedded();
  // Every owned object is either shown or hidden here, so nothing of the previous tab stays on
  // screen. Adopt refuses null, so a null form or content simply matches no object.
  for (CQVDrawObj* object : m_objects) {
    const bool shown =
        object == content || object == form || object == m_pActiveChild || (titleShown && object == title);
    object->Show(shown ? 1 : 0, nullptr);
  }
  m_content = rect;
  // Counts on the tab numbers from QuoteOnly to WindowOnly being consecutive. The window of the
  // current tab gets its place and the others in the range are hidden; tabs outside it hide them
  // all.
  for (int id = RTab::QuoteOnly; id <= RTab::WindowOnly; ++id) {
    if (id == tab) TellTabWindow(id, &rect);
    else if (CViewRight* view = RightView()) view->HideTabWindow(id);
  }
}

void CCutRBottom::FlipFormFlag(int tab) {
  if (ViewHasStyle(HistoryDayStyle)) return;
  // A form shown now stores 1 and a hidden one 0, so each call swaps form and content. The layout
  // must follow for the change to be seen.
  m_formFlags.SetPageShown(static_cast<unsigned>(tab), IsFormHidden(tab) ? 0 : 1, View());
  Relayout();
}

// ---- the pane protocol

CString CCutRBottom::GetHelpID() const { return CCutBase::GetHelpID(); }

CString CCutRBottom::GetHelpIDAt(POINT point) const {
  // The form answers only for points inside it, and not when the tab's option or the cost page has
  // taken its place.
  if (m_pMainForm && !IsFormHidden(m_nSubPage) && m_nSubPage != RTab::Cost && m_pMainForm->IsVisible()) {
    RECT place{};
    m_pMainForm->GetRect(place);
    if (PtInRect(&place, point)) return m_pMainForm->GetHelpID();
  }
  const CQVBase* content = nullptr;
  switch (m_nSubPage) {
    case RTab::Ticks:
    case RTab::FuturesTicks:
      content = m_pTick;
      break;
    case RTab::Ladder:
      content = GetTable(PanelTableKind::PriceLadder);
      break;
    case RTab::Trend:
      content = m_pCommodityTrend;
      break;
    case RTab::Index:
      content = m_pIndexTrend;
      break;
    case RTab::Cost:
      content = m_pCost;
      break;
    default:
      break;
  }
  // Outside the form the content's id is used wherever the point lies; tabs without an entry above
  // fall back to the pane's own id.
  return content ? content->GetHelpID() : CCutBase::GetHelpID();
}

bool CCutRBottom::IsMenuSubPage(int tab) {
  // the sub-pages of the panel's menu (26007), in its order
  static const int items[] = {RTab::Ticks,      RTab::Ladder,  RTab::Trend,   RTab::Index,
                              RTab::ChartValue, RTab::Finance, RTab::Placing, RTab::Cost};
  for (int item : items)
    if (item == tab) return true;
  return false;
}

int CCutRBottom::OnCommand(UINT command, CQVView* view) {
  // the menu's item of the sub-page shown switches its option: the content
  // takes the quote form's place, or gives it back (as a double click)
  const int tab = static_cast<int>(command);
  // For these menu items the command id is the tab number. Only the tab already shown is dealt
  // with here, as a second choice of it means swapping form and content.
  if (IsMenuSubPage(tab) && tab == m_nSubPage) {
    FlipFormFlag(tab);
    // The state is printed only when this environment variable is set, and flushed so that it
    // appears at once.
    if (getenv("QUOTATION_TRACE")) {
      printf("Quotation: the right-bottom pane's tab %d has its quote form %s\n", tab,
             IsFormHidden(tab) ? "hidden" : "shown");
      fflush(stdout);
    }
    return 1;
  }
  if (command < ChineseBrokerNames) return 0;
  const PanelTables& tables = GetPanelTables();
  auto names = [&](CQVDrawObj* table, int style, CQVDrawObj* from) {
    if (table && tables.brokerNames) tables.brokerNames(table, style, from);
  };
  if (command == ChineseBrokerNames || command == EnglishBrokerNames) {
    const int style = command == ChineseBrokerNames ? 1 : 2;
    if (m_nSubPage == RTab::HKBuyCodes) {
      // The names table is built and given the codes table's queue before the tab changes, so it
      // can show the same brokers without waiting for an answer.
      names(Table(PanelTableKind::HKBrokerNamesBuy), style, GetTable(PanelTableKind::HKBrokerCodesBuy));
      SelectSubPage(RTab::HKBuyNames);
    } else if (m_nSubPage == RTab::HKSellCodes) {
      names(Table(PanelTableKind::HKBrokerNamesSell), style, GetTable(PanelTableKind::HKBrokerCodesSell));
      SelectSubPage(RTab::HKSellNames);
    } else {
      // On other tabs only names tables that already exist take the style. Each is passed as its
      // own source, so no other table's queue is brought in.
      for (PanelTableKind kind : {PanelTableKind::HKBrokerNamesBuy, PanelTableKind::HKBrokerNamesSell})
        names(GetTable(kind), style, GetTable(kind));
    }
    return 1;
  }
  if (command == BrokerCodes) {
    if (m_nSubPage == RTab::HKBuyNames) {
      // The style -1 asks for the queue alone, since broker codes have no language to choose.
      names(Table(PanelTableKind::HKBrokerCodesBuy), -1, GetTable(PanelTableKind::HKBrokerNamesBuy));
      SelectSubPage(RTab::HKBuyCodes);
    } else if (m_nSubPage == RTab::HKSellNames) {
      names(Table(PanelTableKind::HKBrokerCodesSell), -1, GetTable(PanelTableKind::HKBrokerNamesSell));
      SelectSubPage(RTab::HKSellCodes);
    }
    return 1;
  }
  return 0;
}

int CCutRBottom::AttachToView(CQVView* view, int addSelf) {
  if (!view) return 0;
  SetView(view);
  for (CQVDrawObj* object : m_objects) {
    // Objects adopted while there was no view, or taken out by DetachFromView, enter the view's
    // list here, ahead of the pane itself.
    object->SetView(view);
    if (auto* pane = dynamic_cast<CCutBase*>(object)) pane->AttachToView(view, 1);
    else view->AddObject(object);
  }
  if (addSelf) view->AddObject(this);
  return 1;
}

void CCutRBottom::DetachFromView(bool skip, bool removeSelf) {
  CQVView* view = View();
  // With skip set the call does nothing at all. The objects stay owned by the pane in either case,
  // so it can be attached again.
  if (!view || skip) return;
  for (CQVDrawObj* object : m_objects) {
    if (auto* pane = dynamic_cast<CCutBase*>(object)) pane->DetachFromView(false, true);
    else view->RemoveObject(object);
  }
  if (removeSelf) view->RemoveObject(this);
}

namespace {
// Null and hidden objects are never hit. PtInRect leaves out the right and bottom edges: in a
// rectangle from 10 to 20, x = 20 is outside.
bool Hits(CQVDrawObj* object, int x, int y) {
  if (!object || !object->IsVisible()) return false;
  RECT place{};
  object->GetRect(place);
  return PtInRect(&place, POINT{x, y}) != 0;
}
}  // namespace

int CCutRBottom::OnLButtonDown(UINT, int x, int y, CQVView* view) {
  const UINT tabFlags = static_cast<UINT>(m_nSubPage);
  // The click is offered to the title, the Hong Kong table, the form and the tick table in turn,
  // and a handler that returns 0 passes it on. The first two get the tab number in place of the
  // mouse flags.
  if (CQVDrawObj* title = GetTable(PanelTableKind::StockTitle); Hits(title, x, y))
    if (title->OnLButtonDown(tabFlags, x, y, view)) return 1;
  // Tests a range of tab numbers, so it depends on the order in which RTab numbers the Hong Kong
  // tabs.
  if (m_nSubPage >= RTab::HKQuote1 && m_nSubPage <= RTab::HKStatic1)
    if (CQVDrawObj* table = ContentTable(m_nSubPage); Hits(table, x, y))
      if (table->OnLButtonDown(tabFlags, x, y, view)) return 1;
  if (Hits(m_pMainForm, x, y) && m_pMainForm->OnLButtonDown(0, x, y, view)) return 1;
  if (Hits(m_pTick, x, y) && m_pTick->OnLButtonDown(0, x, y, view)) return 1;
  return CCutBase::OnLButtonDown(0, x, y, view);
}

CQVDrawObj* CCutRBottom::ContentTable(int tab) {
  // Only looks the table up. A tab without a table, or one whose table is not built yet, gives
  // null.
  PanelTableKind kind;
  return TableKindOfTab(tab, kind) ? GetTable(kind) : nullptr;
}

int CCutRBottom::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  if (Hits(m_pMainForm, x, y) && m_pMainForm->OnLButtonDblClk(flags, x, y, view)) return 1;
  const int tab = m_nSubPage;
  if (IsTickTab(tab) && Hits(m_pTick, x, y) && m_pTick->OnLButtonDblClk(flags, x, y, view)) return 1;
  for (PanelTableKind kind : {PanelTableKind::StockForm1, PanelTableKind::StockForm2, PanelTableKind::StockForm3}) {
    CQVDrawObj* form = GetTable(kind);
    // A double click on a stock form is used up here; otherwise it would reach the flip below and
    // hide the form under the pointer.
    if (form && form == m_pMainForm && !form->IsStyle(HistoryDayStyle) && Hits(form, x, y)) return 1;
  }
  // On these tabs a double click swaps form and content. The trend is left out in history mode.
  const bool flips =
      IsTickTab(tab) || tab == RTab::Ladder || (tab == RTab::Trend && !IsHistoryMode()) || tab == RTab::Index;
  if (flips) {
    FlipFormFlag(tab);
    return 1;
  }
  // Broker tabs pass the double click to their table and do not flip; the range relies on the four
  // tab numbers lying together.
  if (tab >= RTab::HKBuyCodes && tab <= RTab::HKSellNames) {
    CQVDrawObj* table = ContentTable(tab);
    return table ? table->OnLButtonDblClk(flags, x, y, view) : 0;
  }
  if (tab >= RTab::Finance && tab <= RTab::WindowOnly) {
    FlipFormFlag(tab);
    return 1;
  }
  return 0;
}

int CCutRBottom::OnLButtonUp(UINT, int x, int y, CQVView* view) {
  // Only the four broker tabs use the release of the button, and the table gets the tab number as
  // its flags.
  if (m_nSubPage < RTab::HKBuyCodes || m_nSubPage > RTab::HKSellNames) return 0;
  CQVDrawObj* table = ContentTable(m_nSubPage);
  return table ? table->OnLButtonUp(static_cast<UINT>(m_nSubPage), x, y, view) : 0;
}

int CCutRBottom::OnMouseMove(UINT flags, int x, int y, CQVView* view) {
  // The position is not tested, so a visible form also hears of moves outside it. The tick table
  // is asked only if the form did not take the move.
  if (m_pMainForm && m_pMainForm->IsVisible() && m_pMainForm->OnMouseMove(flags, x, y, view)) return 1;
  return m_pTick && m_pTick->IsVisible() ? m_pTick->OnMouseMove(flags, x, y, view) : 0;
}

int CCutRBottom::OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) {
  return m_pMainForm && m_pMainForm->IsVisible() ? m_pMainForm->OnRButtonUp(flags, x, y, view, extra) : 0;
}

int CCutRBottom::OnSetCursor(UINT, int x, int y) {
  // the framework loads no title cursor: the cursor stays as it is
  (void)x;
  (void)y;
  (void)CursorReach;
  return 0;
}

// Keys go to the content of the shown tab, never to the quote form. A table or pane not built yet
// is not created for a key, and the result is 0.
int CCutRBottom::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  switch (m_nSubPage) {
    case RTab::Ticks:
    case RTab::TicksInForm:
    case RTab::FuturesTicks:
      return m_pTick ? m_pTick->OnKeyDown(key, repeat, flags, view) : 0;
    case RTab::Ladder: {
      CQVDrawObj* ladder = GetTable(PanelTableKind::PriceLadder);
      return ladder ? ladder->OnKeyDown(key, repeat, flags, view) : 0;
    }
    case RTab::Trend:
      return m_pCommodityTrend ? m_pCommodityTrend->HandleKey(key, false, false, view) : 0;
    case RTab::Index:
      return m_pIndexTrend ? m_pIndexTrend->HandleKey(key, false, false, view) : 0;
    default:
      return 0;
  }
}

// The wheel reaches only the tabs listed here, wherever the pointer is; on the others the result
// is 0.
int CCutRBottom::OnMouseWheel(UINT flags, short delta, int x, int y) {
  CQVBase* target = nullptr;
  switch (m_nSubPage) {
    case RTab::Ticks:
    case RTab::TicksInForm:
    case RTab::FuturesTicks:
      target = m_pTick;
      break;
    case RTab::Ladder:
      target = GetTable(PanelTableKind::PriceLadder);
      break;
    case RTab::Cost:
      target = m_pCost;
      break;
    case RTab::HKValue1:
      target = GetTable(PanelTableKind::HKValue1);
      break;
    case RTab::HKValue0:
      target = GetTable(PanelTableKind::HKValue0);
      break;
    case RTab::FuturesValue:
      target = GetTable(PanelTableKind::FuturesValue);
      break;
    default:
      break;
  }
  return target ? target->OnMouseWheel(flags, delta, x, y) : 0;
}
