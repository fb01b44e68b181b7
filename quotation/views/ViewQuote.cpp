#include "quotation/views/ViewQuote.h"

#include "quotation/chart/ChartBase.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)

namespace {
constexpr uint32_t PaneTakesEscapeStyle = 0x8000;
constexpr int MarketClassMask = 0xF000;
// The display kinds whose double click the chart keeps to itself.
bool KeepsDoubleClick(int kind) { return kind == 80 || (kind >= 114 && kind <= 116); }
// page files name it before the program's templates are made
const bool g_chartPageRegistered = RegisterViewClass(RUNTIME_CLASS(CViewQuote));
}  // namespace

CViewQuote::CViewQuote() = default;

CViewQuote::~CViewQuote() = default;

bool CViewQuote::KindHasStrip(int kind) {
  return kind == 36 || kind == 105 || kind == 96 || (kind >= 113 && kind <= 116);
}

PageTabStrip* CViewQuote::FindKindStrip(int kind) const {
  auto found = m_strips.find(static_cast<uint16_t>(kind));
  return found == m_strips.end() ? nullptr : found->second.get();
}

PageTabStrip* CViewQuote::GetTabStrip() const { return FindKindStrip(displayRequest.kind); }

PageTabStrip* CViewQuote::EnsureTabStrip() {
  const int kind = displayRequest.kind;
  if (PageTabStrip* strip = FindKindStrip(kind)) return strip;
  auto made = std::make_unique<PageTabStrip>();
  // the K-line strips carry the formula groups' row, hidden until a group
  // tab shows it
  made->hasSecondRow = kind == 36 || kind == 105;
  PageTabStrip* strip = made.get();
  m_strips[static_cast<uint16_t>(kind)] = std::move(made);
  return strip;
}

int CViewQuote::ActivePageMarket() {
  CWnd* frame = GetActivePageFrame();
  if (!frame) return 0;
  CPageFrameState* state = FindPageFrame(frame);
  CViewCutPage* page = state ? state->currentPage : nullptr;
  if (!page) return quoteview::NoPageMarket;
  StockUserInfo* stock = page->GetCurrentStock();
  return stock ? (static_cast<uint16_t>(stock->codeInfo.type) & MarketClassMask) : 0;
}

void CViewQuote::FillKindStrip(int kind) {
  PageTabStrip* strip = FindKindStrip(kind);
  if (!strip) return;
  strip->tabs.clear();
  strip->selected = -1;
  strip->secondRow.clear();
  strip->secondSelected = -1;
  if (kind == 36 || kind == 105) {
    FillFormulaTabs();
    return;
  }
  // the trend kinds take the trend menu, the star field and Gann views the
  // chart menu (the star field's market tabs belong to the report strips)
  const UINT menuId = kind == 114 || kind == 116 ? quoteview::ChartTabsMenu : quoteview::TrendTabsMenu;
  CMenu menu;
  if (menu.LoadMenu(menuId)) FillTabsFromMenu(menu.GetSafeHmenu());
}

int CViewQuote::PrepareMarketTabs() {
  const int kind = displayRequest.kind;
  if (!KindHasStrip(kind)) {
    m_dwViewStyle &= ~tabstrip::VisibleStyle;
    for (auto& strip : m_strips) strip.second->shown = strip.second->enabled = false;
    PlaceTabStrip();
    return 0;
  }
  // the strips of the other kinds go out of sight
  for (auto& strip : m_strips)
    if (strip.first != static_cast<uint16_t>(kind)) strip.second->shown = strip.second->enabled = false;
  PageTabStrip* strip = FindKindStrip(kind);
  const int market = ActivePageMarket();
  // each strip remembers the market it was filled for, so that a strip
  // shown again for the same market keeps its tabs
  auto filled = m_filledMarkets.find(static_cast<uint16_t>(kind));
  const bool sameMarket = filled != m_filledMarkets.end() && filled->second == market;
  if (strip && !strip->tabs.empty() && sameMarket) {
    strip->selected = -1;
    ShowTabStrip(tabstrip::ShowFlag);
    return 1;
  }
  if (!strip) strip = EnsureTabStrip();
  m_pLastStrip = strip;
  m_nLastMarket = market;
  m_filledMarkets[static_cast<uint16_t>(kind)] = market;
  FillKindStrip(kind);
  ShowTabStrip(tabstrip::ShowFlag);
  // the groups' row waits for a group tab
  if (strip->hasSecondRow) {
    strip->secondRowShown = false;
    PlaceTabStrip();
  }
  return 1;
}

void CViewQuote::OnRequestApplied() {
  CViewCutPage::OnRequestApplied();
  PrepareMarketTabs();
}

void CViewQuote::OnLButtonDblClk(UINT flags, CPoint point) {
  if (activePane && (activePane->GetStyle() & PaneTakesEscapeStyle)) {
    SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  if (activePane) {
    const CPoint logical = DeviceToLogical(point);
    if (activePane->OnLButtonDblClk(flags, logical.x, logical.y, this)) return;
  }
  const int kind = displayRequest.kind;
  if (KeepsDoubleClick(kind)) return;
  if (IsRightHandView() || pageSubKind == 2) {
    CQVBaseView::OnLButtonDblClk(flags, point);
    return;
  }
  // the trend and K-line switch
  SendMessage(WM_KEYDOWN, VK_F5, 0);
}

int CViewQuote::OnForwardedKey(int code, const StockUserInfo* record) {
  if (code != quoteview::WizardChoice || !record) return 0;
  // the market of the page's instrument (its request's where no record is known)
  StockUserInfo* mine = GetCurrentStock();
  const short type = mine ? mine->codeInfo.type : displayRequest.code.type;
  if (GetMarketClass(type) != GetMarketClass(record->codeInfo.type)) return quoteview::WizardChoice;
  return HandleKeyDown(VK_RETURN, quoteview::WizardChoice, 0);
}
