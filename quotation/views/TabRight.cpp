#include "quotation/views/TabRight.h"

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
struct PanelName {
  int id;
  const char* full;
  const char* tab;
};
constexpr PanelName PanelNames[] = {
    {40000, "报价", "报"},     {40012, "报价", "报"},       {40021, "报价", "报"},     {40026, "报价", "报"},
    {40027, "报价", "报"},     {40001, "分笔明细", "笔"},   {40010, "分笔明细", "笔"}, {40025, "分笔明细", "笔"},
    {40002, "分价表", "价"},   {40003, "走势", "势"},       {40004, "指数", "指"},     {40008, "成本分布", "成"},
    {40013, "买卖盘", "盘"},   {40031, "买卖盘", "盘"},     {40014, "买-号", "买"},    {40015, "卖-号", "卖"},
    {40016, "买-名", "买"},    {40017, "卖-名", "卖"},      {40018, "相关证券", "关"}, {40019, "静态数据", "静"},
    {40022, "静态数据", "静"}, {40020, "值", "值"},         {40023, "值", "值"},       {40024, "值", "值"},
    {40034, "值", "值"},       {40028, "多空统计表", "多"}, {40030, "财务指标", "财"}, {40032, "配股", "配"},
    {40033, "大单", "单"},     {40039, "ETF", "ETF"},       {40040, "标题", "标题"},
};

constexpr int FirstPanel = 40000;
constexpr int Ticks = 40001, Trend = 40003, Index = 40004, Cost = 40008, BuyQueue = 40014, SellQueue = 40015,
              Related = 40018, Values = 40020, BondValues = 40023, FuturesValues = 40024, ForeignTicks = 40025,
              Finance = 40030, Rights = 40032, ChartValues = 40034;
constexpr uint64_t HidesCostDistribution = 0x200000;
constexpr int MarketMask = 0xF000;
constexpr int Shares = MarketClass::Stocks, HongKong = MarketClass::HongKong, Futures = MarketClass::Futures,
              Foreign = MarketClass::Foreign, Gold = MarketClass::Gold, Forex = MarketClass::Forex;

bool ShowsCostDistribution() { return (GetPublicData()->chartFlags & HidesCostDistribution) == 0; }

// The page kinds whose panel is the tick list first.
bool IsTickKind(int kind) { return kind == 3 || kind == 6 || kind == 7 || kind == 15; }
}  // namespace

CString CTabRight::GetPanelName(UINT panelId, BOOL shortName) {
  for (const PanelName& name : PanelNames)
    if (static_cast<UINT>(name.id) == panelId) return shortName ? name.tab : name.full;
  return CString();
}

BOOL CTabRight::AddTab(const CString& text, int panelId, int index) {
  if (FindTabByPanel(panelId) >= 0) return TRUE;
  RightTabItem item{text, panelId};
  if (index < 0 || index >= static_cast<int>(m_tabs.size())) m_tabs.push_back(item);
  else m_tabs.insert(m_tabs.begin() + index, item);
  if (m_nCurSel >= 0 && index >= 0 && index <= m_nCurSel && index < static_cast<int>(m_tabs.size()) - 1) ++m_nCurSel;
  return TRUE;
}

void CTabRight::AddPanelTab(int panelId, int index) {
  if (panelId == -1) panelId = FirstPanel;
  AddTab(GetPanelName(static_cast<UINT>(panelId), TRUE), panelId, index);
}

int CTabRight::FindTabByPanel(int panelId) const {
  for (size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i].panelId == panelId) return static_cast<int>(i);
  return -1;
}

void CTabRight::ClearTabs() {
  m_tabs.clear();
  m_nCurSel = -1;
}

int CTabRight::SetOwnerView(const std::vector<int>* panelIds, int ownerPageKind) {
  const size_t before = m_tabs.size();
  if (panelIds) {
    int at = 0;
    for (int id : *panelIds) AddPanelTab(id, at++);
  } else {
    for (int id : {Ticks, Index, ChartValues, Rights}) AddPanelTab(id, -1);
    if (ShowsCostDistribution() &&
        !(ownerPageKind == 0 || ownerPageKind == 3 || ownerPageKind == 6 || ownerPageKind == 7 || ownerPageKind == 15))
      AddPanelTab(Cost, -1);
    AddPanelTab(Finance, -1);
  }
  return static_cast<int>(m_tabs.size() - before);
}

int CTabRight::RebuildTabs(BOOL isIndex, int kind, short codeType) {
  const int market = codeType & MarketMask;
  // an index of the market the tabs were built for offers other panels
  // than its shares: the index flag counts as well
  const bool index = isIndex != FALSE;
  if (kind == m_nLastKind && market == (m_nLastCodeType & MarketMask) && index == m_bLastIndex) return 0;
  m_bLastIndex = index;
  m_nLastKind = kind;
  m_nLastCodeType = codeType;
  ClearTabs();
  if (isIndex) {
    if (!(kind == 3 || kind == 6 || kind == 7 || kind == 9)) AddPanelTab(Trend, -1);
    SetCurSel(0);
    return 0;
  }
  int at = 0;
  if (IsTickKind(kind)) {
    AddPanelTab(market == Futures || market == Foreign || market == Gold ? ForeignTicks : Ticks, at++);
    if (market == Forex) {
      SetCurSel(0);
      return 1;
    }
    if (market == Shares) AddPanelTab(Index, at++);
  } else {
    if (market == Forex) {
      AddPanelTab(Ticks, at++);
      AddPanelTab(Trend, at++);
      SetCurSel(0);
      return 1;
    }
    // the cost distribution stays last, after every tab inserted before it
    if (ShowsCostDistribution() && market == Shares) AddPanelTab(Cost, -1);
    AddPanelTab(market == Futures ? ForeignTicks : Ticks, at++);
    AddPanelTab(Trend, at++);
    if (market == Shares) AddPanelTab(Index, at++);
  }
  SetCurSel(0);
  switch (market) {
    case HongKong:
      for (int id : {BuyQueue, SellQueue, Related}) AddPanelTab(id, at++);
      AddPanelTab(GetKindNibble(codeType) == 3 ? BondValues : Values, at++);
      break;
    case Shares:
      for (int id : {Rights, Finance, ChartValues}) AddPanelTab(id, at++);
      break;
    case Foreign:
    case Gold:
      AddPanelTab(FuturesValues, at++);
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

int CTabRight::CurrentPanel() const { return m_nCurSel >= 0 ? m_tabs[static_cast<size_t>(m_nCurSel)].panelId : 0; }
