/*
 * Keeps an ordered list of tabs, each tied to a numeric panel id, and decides which ids appear for
 * a page kind and instrument. Additions end in AddTab, which skips a panel id already present and
 * keeps the selection on the tab it was on. RebuildTabs starts the strip afresh, but only when the
 * page kind, the market bits or the index flag differ from its last build. SetOwnerView adds to
 * whatever is already there and chooses no tab. Whether the cost distribution is offered is read
 * from the public data's chart flags at the time of building.
 */
#include "quotation/views/TabRight.h"

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
struct kPanelName {
  int id;
  const char* full;
  const char* tab;
};
// Several ids share one name, and some share only the short one: 40014 and 40016 both show 买. Tabs
// are therefore matched by id, not by text.
constexpr kPanelName kPanelNames[] = {
    {40000, "报价", "报"},     {40012, "报价", "报"},       {40021, "报价", "报"},     {40026, "报价", "报"},
    {40027, "报价", "报"},     {40001, "分笔明细", "笔"},   {40010, "分笔明细", "笔"}, {40025, "分笔明细", "笔"},
    {40002, "分价表", "价"},   {40003, "走势", "势"},       {40004, "指数", "指"},     {40008, "成本分布", "成"},
    {40013, "买卖盘", "盘"},   {40031, "买卖盘", "盘"},     {40014, "买-号", "买"},    {40015, "卖-号", "卖"},
    {40016, "买-名", "买"},    {40017, "卖-名", "卖"},      {40018, "相关证券", "关"}, {40019, "静态数据", "静"},
    {40022, "静态数据", "静"}, {40020, "值", "值"},         {40023, "值", "值"},       {40024, "值", "值"},
    {40034, "值", "值"},       {40028, "多空统计表", "多"}, {40030, "财务指标", "财"}, {40032, "配股", "配"},
    {40033, "大单", "单"},     {40039, "ETF", "ETF"},       {40040, "标题", "标题"},
};

constexpr int kFirstPanel = 40000;
constexpr int kTicks = 40001, kTrend = 40003, kIndex = 40004, kCost = 40008, kBuyQueue = 40014, kSellQueue = 40015,
              kRelated = 40018, kValues = 40020, kBondValues = 40023, kFuturesValues = 40024, kForeignTicks = 40025,
              kFinance = 40030, kRights = 40032, kChartValues = 40034;
constexpr uint64_t kHidesCostDistribution = 0x200000;
constexpr int kMarketMask = 0xF000;
constexpr int kShares = MarketClass::Stocks, kHongKong = MarketClass::HongKong, kFutures = MarketClass::Futures,
              kForeign = MarketClass::Foreign, kGold = MarketClass::Gold, kForex = MarketClass::Forex;

bool kShowsCostDistribution() { return (GetPublicData()->chartFlags & kHidesCostDistribution) == 0; }

// The page kinds whose panel is the tick list first.
bool kIsTickKind(int kind) { return kind == 3 || kind == 6 || kind == 7 || kind == 15; }
}  // namespace

CString CTabRight::GetPanelName(UINT panelId, BOOL shortName) {
  for (const kPanelName& name : kPanelNames)
    if (static_cast<UINT>(name.id) == panelId) return shortName ? name.tab : name.full;
  // AddPanelTab does not test for this, so an id missing from the table still gets a tab, with
  // empty text.
  return CString();
}

BOOL CTabRight::AddTab(const CString& text, int panelId, int index) {
  if (FindTabByPanel(panelId) >= 0) return TRUE;
  RightTabItem item{text, panelId};
  if (index < 0 || index >= static_cast<int>(m_tabs.size())) m_tabs.push_back(item);
  else m_tabs.insert(m_tabs.begin() + index, item);
  // An insertion at or before the chosen tab pushes that tab one place right, so the index follows
  // it: with three tabs and index 1 chosen, inserting at 0 makes the choice 2.
  if (m_nCurSel >= 0 && index >= 0 && index <= m_nCurSel && index < static_cast<int>(m_tabs.size()) - 1) ++m_nCurSel;
  return TRUE;
}

void CTabRight::AddPanelTab(int panelId, int index) {
  if (panelId == -1) panelId = kFirstPanel;
  AddTab(GetPanelName(static_cast<UINT>(panelId), TRUE), panelId, index);
}

int CTabRight::FindTabByPanel(int panelId) const {
  for (size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i].panelId == panelId) return static_cast<int>(i);
  return -1;
}

// The kind, market and index flag remembered by RebuildTabs stay as they are, so calling it again
// with the same values does not refill the strip.
void CTabRight::ClearTabs() {
  m_tabs.clear();
  m_nCurSel = -1;
}

int CTabRight::SetOwnerView(const std::vector<int>* panelIds, int ownerPageKind) {
  const size_t before = m_tabs.size();
  if (panelIds) {
    int at = 0;
    // The place advances even when a repeated id is skipped; a place past the end then appends.
    // The list 40001, 40001, 40003 on an empty strip gives two tabs, and 2 is returned.
    for (int id : *panelIds) AddPanelTab(id, at++);
  } else {
    for (int id : {kTicks, kIndex, kChartValues, kRights}) AddPanelTab(id, -1);
    if (kShowsCostDistribution() &&
        !(ownerPageKind == 0 || ownerPageKind == 3 || ownerPageKind == 6 || ownerPageKind == 7 || ownerPageKind == 15))
      AddPanelTab(kCost, -1);
    AddPanelTab(kFinance, -1);
  }
  return static_cast<int>(m_tabs.size() - before);
}

int CTabRight::RebuildTabs(BOOL isIndex, int kind, short codeType) {
  // A code type with its top bit set is a negative short, but the mask drops the extended sign:
  // 0x8000 widens to 0xFFFF8000 and comes out as 0x8000.
  const int market = codeType & kMarketMask;
  // an index of the market the tabs were built for offers other panels
  // than its shares: the index flag counts as well
  const bool index = isIndex != FALSE;
  if (kind == m_nLastKind && market == (m_nLastCodeType & kMarketMask) && index == m_bLastIndex) return 0;
  m_bLastIndex = index;
  m_nLastKind = kind;
  m_nLastCodeType = codeType;
  ClearTabs();
  if (isIndex) {
    if (!(kind == 3 || kind == 6 || kind == 7 || kind == 9)) AddPanelTab(kTrend, -1);
    // For kinds 3, 6, 7 and 9 the strip is empty here, so the choice becomes -1 and CurrentPanel
    // gives 0.
    SetCurSel(0);
    return 0;
  }
  int at = 0;
  if (kIsTickKind(kind)) {
    AddPanelTab(market == kFutures || market == kForeign || market == kGold ? kForeignTicks : kTicks, at++);
    if (market == kForex) {
      SetCurSel(0);
      return 1;
    }
    if (market == kShares) AddPanelTab(kIndex, at++);
  } else {
    if (market == kForex) {
      AddPanelTab(kTicks, at++);
      AddPanelTab(kTrend, at++);
      SetCurSel(0);
      return 1;
    }
    // the cost distribution stays last, after every tab inserted before it
    if (kShowsCostDistribution() && market == kShares) AddPanelTab(kCost, -1);
    // These places lie ahead of the cost tab appended above. Shares on a page of kind 1 end up as
    // 40001, 40003, 40004, 40032, 40030, 40034, 40008.
    AddPanelTab(market == kFutures ? kForeignTicks : kTicks, at++);
    AddPanelTab(kTrend, at++);
    if (market == kShares) AddPanelTab(kIndex, at++);
  }
  // The market's own tabs below go in at place 1 or later, so the choice stays on the first tab.
  SetCurSel(0);
  switch (market) {
    case kHongKong:
      for (int id : {kBuyQueue, kSellQueue, kRelated}) AddPanelTab(id, at++);
      AddPanelTab(GetKindNibble(codeType) == 3 ? kBondValues : kValues, at++);
      break;
    case kShares:
      for (int id : {kRights, kFinance, kChartValues}) AddPanelTab(id, at++);
      break;
    case kForeign:
    case kGold:
      AddPanelTab(kFuturesValues, at++);
      break;
    default:
      break;
  }
  return 0;
}

std::vector<int> CTabRight::PanelIds() const {
  std::vector<int> ids;
  for (const RightTabItem& tab : m_tabs) ids.push_back(tab.panelId);
  return ids;
}

void CTabRight::SetCurSel(int index) { m_nCurSel = index >= 0 && index < static_cast<int>(m_tabs.size()) ? index : -1; }

// No upper bound is tested: SetCurSel rejects indexes out of range, ClearTabs resets the choice
// and AddTab moves it along.
int CTabRight::CurrentPanel() const { return m_nCurSel >= 0 ? m_tabs[static_cast<size_t>(m_nCurSel)].panelId : 0; }
