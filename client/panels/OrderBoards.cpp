/*
 * Shows a panel of small trading boards and turns clicks on their prices into order proposals or
 * orders. For each saved position the panel creates a single-quote board and a depth board, shows
 * one and can swap them, handing the instrument, trade kind and amount over in an OrderParam.
 * Prices come from the quote cache when a board loads and from notification messages afterwards;
 * each board ignores records of other instruments. The publishing functions update the shared
 * price store before they notify. Positions are saved when the panel is destroyed and read again
 * when boards are created.
 */
#include "client/panels/OrderBoards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PreOrderSettingDlg.h"
#include "client/panels/TradeDlg.h"

namespace {

constexpr int kMaxPositions = 10;
// ReadBoardSettings widens narrower boards to this width.
constexpr int kMinBlockWidth = 220;
constexpr int kWideGap = 10;
constexpr int kTextLine = 20;
// LevelPriceType returns this for an id that is no level label; SelectLevel then leaves the price
// at 0.
constexpr int kBoardNoPriceType = 26;
constexpr int kQuoteDrivenMarket = kQuoteDrivenMarketKind;

std::string BoardTips(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }

// The last full record of each instrument, kept for the life of the program. The quote cache
// receives only the two prices of it, so the other fields, such as the lots, can be had only from
// here.
std::map<InstKey, QuotePriceRecord>& QuotedPrices() {
  static std::map<InstKey, QuotePriceRecord> prices;
  return prices;
}

int BoardIntOf(const CScrollEditEx& edit) { return std::atoi(edit.GetText().c_str()); }

// The address of a board serves as its timer id. It differs between living boards, and OnTimer
// uses it to ignore other timers.
UINT_PTR TimerIdOf(const void* board) { return reinterpret_cast<UINT_PTR>(board); }

// Market kinds 0 and 2 have no open/close choice; CTradeBlockDlg::TradeKind gives them the fixed
// trade kinds 1 and 2.
bool ShowsOpenClose(int marketKind) { return marketKind != 0 && marketKind != 2; }

void SetupAmount(CScrollEditEx& edit) {
  edit.SetNumberFormat(kRangeBoth, 0, 1, 0, 2000000, false);
  edit.SetTextColor(SchemeColor("clrText"));
  edit.SetBkColor(SchemeColor("BlockBk"));
}

void DrawTextIn(CDC& dc, const std::string& text, CRect rect, UINT format, HFONT font) {
  // A null font leaves the current one in place. Otherwise the previous font is selected back, so
  // one call doesn't affect the next.
  HGDIOBJ old = font ? dc.SelectObject(CFont::FromHandle(font)) : nullptr;
  dc.DrawText(text.c_str(), -1, &rect, format | DT_SINGLELINE | DT_VCENTER);
  if (old) dc.SelectObject(CFont::FromHandle(HFONT(old)));
}

// The combo keeps its field's height; the rectangle's height is that of
// its drop-down.
void PlaceCombo(CWnd& combo, const CRect& rect) {
  if (!combo.m_hWnd) return;
  // With -1 the message returns the height of the selection field, to which 6 pixels are added: a
  // field of 16 gives a control of 22.
  const int field = int(combo.SendMessage(CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6;
  combo.MoveWindow(rect.left, rect.top, rect.Width(), field);
}

std::string LotText(double lots) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", lots);
  return text;
}

}  // namespace

// ---- the quote-driven market's stand-in producer ----

void PublishQuotedPrice(const QuotePriceRecord& record) {
  // Both stores are filled before the notification, so a receiver that calls FindQuotedPrice
  // already gets the new values.
  QuotedPrices()[record.key] = record;
  ExtQuoteRecord prices;
  prices.key = record.key;
  prices.askPrice = record.askPrice;
  prices.bidPrice = record.bidPrice;
  CQuoteCache::Instance().UpdateExtQuote(prices);
  // The receivers get a pointer to this local copy and must copy what they keep, as
  // CTradeBlockDlg::OnQuotedPrice does.
  QuotePriceRecord copy = record;
  CMsgNotifyMgr::Instance().Notify(kGroupQuotedPrices, kMsgQuotedPrice, reinterpret_cast<WPARAM>(&copy), 0);
}

void PublishQuotedDeal(const QuotedDealRecord& record) {
  QuotedDealRecord copy = record;
  CMsgNotifyMgr::Instance().Notify(kGroupQuotedDeals, kMsgQuotedDeal, reinterpret_cast<WPARAM>(&copy), 0);
}

void PublishQuotedState(const QuotedStateRecord& record) {
  QuotedStateRecord copy = record;
  CMsgNotifyMgr::Instance().Notify(kGroupQuotedStates, kMsgQuotedState, reinterpret_cast<WPARAM>(&copy), 0);
}

QuotePriceRecord FindQuotedPrice(const InstKey& key) {
  QuotePriceRecord record;
  record.key = key;
  ExtQuoteRecord prices;
  prices.key = key;
  // The cache decides whether there is a price at all: without an entry there the result has
  // nothing but its key set. With one, the stored record supplies the remaining fields and the
  // cache's ask and bid prices overwrite those of the record.
  if (!CQuoteCache::Instance().FindExtQuote(prices)) return record;
  const auto found = QuotedPrices().find(key);
  if (found != QuotedPrices().end()) record = found->second;
  record.askPrice = prices.askPrice;
  record.bidPrice = prices.bidPrice;
  return record;
}

void SplitBoardPrice(double price, const std::string& instId, std::string& front, std::string& last) {
  const double tick = GetInstTick(instId);
  char text[64];
  if (tick >= 1) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(price / 100 + 0.1));
    front = text;
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(price + 0.1) % 100);
    last = text;
    return;
  }
  // The decimals of the tick.
  int decimals = 0;
  // The tick is multiplied by ten until it is whole, at most six times: 0.05 becomes 0.5 and then
  // 5, which gives 2. The tolerance absorbs the rounding errors of binary fractions, and a tick of
  // 0 ends the loop at once with no decimals.
  for (double t = tick; decimals < 6 && t > 0 && std::fabs(t - std::round(t)) > 1e-9; t *= 10) ++decimals;
  std::snprintf(text, sizeof text, "%.*f", decimals, price);
  const std::string whole = text;
  // The cut lies right after the decimal point: 12.35 with two decimals is split into "12." and
  // "35". Without decimals the whole text goes to the front and the last part is empty.
  const size_t cut = whole.size() > size_t(decimals) ? whole.size() - decimals : 0;
  front = whole.substr(0, cut);
  last = whole.substr(cut);
}

// ---- settings ----

BoardSettings ReadBoardSettings() {
  CConfigMgr& config = CConfigMgr::Instance();
  // This fills the panel members of the configuration that are read below, so it has to come
  // first.
  config.ReadTradePanelSize();
  BoardSettings s;
  s.width = config.m_PanelWidth;
  s.height = config.m_PanelHeight;
  s.lock = config.m_PanelLock;
  // The test uses the configured width, before it is raised to the minimum: 240 leaves 20 pixels
  // over and gets the wide gap, while 230 leaves 10 and keeps the default gaps.
  if (s.width - kMinBlockWidth > kWideGap) s.gapX = s.gapY = kWideGap;
  if (s.width < kMinBlockWidth) s.width = kMinBlockWidth;
  std::vector<int> markets, types;
  std::vector<std::string> insts;
  config.ReadPanelTradeLists(markets, insts, types);
  // Where a list is shorter than the count, a position takes over the value of the one before it.
  // With the instruments "a" and "b" and a count of 3, the third position gets "b" too.
  BoardPosition previous;
  // A negative count gives no positions, and a count above kMaxPositions is cut to 10.
  const int count = std::min(std::max(config.m_PanelCount, 0), kMaxPositions);
  for (int i = 0; i < count; ++i) {
    BoardPosition p = previous;
    if (size_t(i) < markets.size()) p.key.marketKind = markets[i];
    if (size_t(i) < insts.size()) p.key.instId = insts[i];
    if (size_t(i) < types.size()) p.type = types[i];
    s.positions.push_back(p);
    previous = p;
  }
  return s;
}

bool SaveBoardPositions(const std::vector<BoardPosition>& positions) {
  // Compared as the lists are written, so that empty instruments count
  // too and an unchanged panel leaves the file alone.
  const char sep[] = "∧";
  std::string insts, markets, types;
  std::vector<int> marketList, typeList;
  std::vector<std::string> instList;
  for (const BoardPosition& p : positions) {
    // The separator follows each entry, the last one included, so "a" and an empty instrument are
    // joined to "a∧∧".
    insts += p.key.instId + sep;
    markets += std::to_string(p.key.marketKind) + sep;
    types += std::to_string(p.type) + sep;
    instList.push_back(p.key.instId);
    marketList.push_back(p.key.marketKind);
    typeList.push_back(p.type);
  }
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string file = config.GetSettingIniPath("Panel");
  auto saved = [&](const char* key) { return config.ReadIniString("Trade", key, file, ""); };
  // The number of positions is compared as well as the three lists. False means that nothing had
  // to be written.
  if (saved("inst") == insts && saved("ExchangeID") == markets && saved("type") == types &&
      saved("num") == std::to_string(positions.size()))
    return false;
  config.WritePanelTradeLists(marketList, instList, typeList);
  return true;
}

// ---- what the boards share ----

BEGIN_MESSAGE_MAP(CBoardWnd, CControlWnd)
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CBoardWnd::CBoardWnd(UINT templateId, const InstKey& key, CWnd* parent)
    : CControlWnd(templateId, parent), m_inst(key), m_marketKind(CInstMgr::Instance().GetInstKind(key)) {}

// Both board templates must contain these three control ids, because the two board classes share
// this exchange.
void CBoardWnd::DoDataExchange(CDataExchange* dx) {
  CControlWnd::DoDataExchange(dx);
  DDX_Control(dx, IDC_BLOCK_INST, m_combo);
  DDX_Control(dx, IDC_BLOCK_KP, m_openClose);
  DDX_Control(dx, IDC_BLOCK_AMOUNT, m_amount);
}

void CBoardWnd::LoadCombo(int filter) {
  // A board without an instrument passes true for the empty case and then selects nothing.
  m_combo.SetOptions(m_inst.marketKind, filter, false, CCmbProcode::kSourceListAndTable, this, nullptr,
                     m_inst.instId.empty(), "");
  m_combo.ReloadItems(false);
  if (!m_inst.instId.empty()) m_combo.SelectInst(m_inst);
}

void CBoardWnd::OnMouseMove(UINT flags, CPoint point) {
  CControlWnd::OnMouseMove(flags, point);
  // Windows reports the mouse leaving once per request. The flag avoids asking again on each move,
  // and OnMouseLeave clears it so that the next move asks anew.
  if (!m_tracking) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
    m_tracking = ::TrackMouseEvent(&track) != FALSE;
  }
  UpdateHover(point);
}

void CBoardWnd::OnSize(UINT type, int cx, int cy) {
  CControlWnd::OnSize(type, cx, cy);
  // A size message can arrive before the child controls exist, so the Layout methods test each
  // window before moving it.
  Layout(cx, cy);
}

// ---- the single-quote board ----

BEGIN_MESSAGE_MAP(CTradeBlockDlg, CBoardWnd)
ON_MESSAGE(kMsgQuoteUpdated, OnQuote)
ON_MESSAGE(kMsgQuotedPrice, OnQuotedPrice)
ON_MESSAGE(kMsgQuotedDeal, OnQuotedDeal)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstChanged)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSELEAVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTradeBlockDlg::CTradeBlockDlg(const InstKey& key, CWnd* parent, bool quoteDriven)
    : CBoardWnd(IDD_TRADE_BLOCK, key, parent), m_quoteDriven(quoteDriven) {}

BOOL CTradeBlockDlg::OnInitDialog() {
  CControlWnd::OnInitDialog();
  // On a quote-driven board this button opens the pre-order dialog instead of switching to the
  // depth board, as OnCommand shows.
  SetDlgItemText(IDC_BLOCK_SWITCH, m_quoteDriven ? "预埋单" : BoardTips("Switch", "切换").c_str());
  SetDlgItemText(IDC_BLOCK_HAND, BoardTips("Hand", "手数").c_str());
  LoadCombo(m_quoteDriven ? kQuoteDrivenMarket : 7);
  m_openClose.SetKP(0);
  SetupAmount(m_amount);
  LoadRecords();
  ShowOpenClose();
  // PostNcDestroy runs when m_hWnd is already null, so the handle is kept for unregistering.
  m_registered = m_hWnd;
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  for (int group : {kGroupQuotes, kGroupQuotedDeals, kGroupQuotedPrices}) notify.Register(group, m_hWnd);
  // The timer drives the check for outdated prices in OnTimer, once a second.
  SetTimer(TimerIdOf(this), 1000, nullptr);
  return TRUE;
}

void CTradeBlockDlg::PostNcDestroy() {
  UnregisterGroups(m_registered, {kGroupQuotes, kGroupQuotedDeals, kGroupQuotedPrices});
  CControlWnd::PostNcDestroy();
}

void CTradeBlockDlg::ShowOpenClose() {
  const bool show = !m_quoteDriven && ShowsOpenClose(m_marketKind);
  m_openClose.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTradeBlockDlg::LoadRecords() {
  if (m_quoteDriven) {
    m_quotePrice = FindQuotedPrice(m_inst);
  } else {
    // Starting from an empty record keeps the prices of the previous instrument from staying when
    // the cache has none for this one.
    m_quote = QuoteRecord();
    m_quote.key = m_inst;
    CQuoteCache::Instance().FindQuote(m_quote);
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CTradeBlockDlg::Refresh() {
  // State 2 draws the buttons in their active colours until OnTimer finds that no record has come
  // for longer than m_staleMs.
  m_lastUpdate = ::GetTickCount();
  m_freshState = 2;
  Invalidate(FALSE);
}

LRESULT CTradeBlockDlg::OnQuote(WPARAM wParam, LPARAM) {
  const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam);
  if (!quote || quote->key != m_inst) return 0;
  m_quote = *quote;
  Refresh();
  return 0;
}

LRESULT CTradeBlockDlg::OnQuotedPrice(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const QuotePriceRecord*>(wParam);
  if (!record || record->key != m_inst) return 0;
  m_quotePrice = *record;
  Refresh();
  return 0;
}

LRESULT CTradeBlockDlg::OnQuotedDeal(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const QuotedDealRecord*>(wParam);
  if (!record || record->key != m_inst) return 0;
  m_deal = *record;
  Refresh();
  return 0;
}

void CTradeBlockDlg::OnTimer(UINT_PTR id) {
  if (id != TimerIdOf(this)) return;
  // The test for state 3 makes the change happen once per quiet period. Only the two buttons are
  // repainted, because nothing else in OnPaint depends on m_freshState.
  if (m_freshState != 3 && ::GetTickCount() - m_lastUpdate > m_staleMs) {
    m_freshState = 3;
    InvalidateRect(m_sellRect, FALSE);
    InvalidateRect(m_buyRect, FALSE);
  }
}

LRESULT CTradeBlockDlg::OnInstChanged(WPARAM, LPARAM) {
  const InstKey key = m_combo.GetSelInst();
  // The amount and the open/close choice are reset only for a different instrument, so choosing
  // the same one again keeps what the user entered.
  if (key != m_inst) {
    m_inst = key;
    m_marketKind = CInstMgr::Instance().GetInstKind(key);
    LoadRecords();
    m_openClose.SetKP(0);
    ShowOpenClose();
    m_amount.SetText("", false);
    SetupAmount(m_amount);
  }
  return 1;
}

void CTradeBlockDlg::LoadFromOrder(const OrderParam& order) {
  // The instrument is set before the combo selects it. A change message from the combo then finds
  // the same key in OnInstChanged and doesn't reset the trade kind and amount loaded below.
  m_inst = order.key;
  m_marketKind = CInstMgr::Instance().GetInstKind(order.key);
  m_combo.SetFilterValues(order.key.marketKind, 7);
  m_combo.SelectInst(order.key);
  LoadRecords();
  ShowOpenClose();
  // Where the selector is hidden it is set to 0, whatever kind the order brings.
  m_openClose.SetKP(ShowsOpenClose(m_marketKind) ? order.tradeType.kind : 0);
  m_amount.SetText(std::to_string(order.amount).c_str(), true);
}

// The selector counts only in market kind 1 and in the quote-driven market. The value 0 means that
// no kind is chosen, which ProposeOrder refuses to send from a board that isn't quote-driven.
int CTradeBlockDlg::TradeKind() {
  switch (m_marketKind) {
    case 1:
      return m_openClose.GetKP();
    case kQuoteDrivenMarket: {
      // The quote-driven board hides the selector: its orders take the
      // quote-driven market's own kind.
      const int chosen = m_openClose.GetKP();
      return m_quoteDriven && chosen == 0 ? kQuoteDrivenTradeKind : chosen;
    }
    case 2:
      return 2;
    case 0:
      return 1;
    default:
      return 0;
  }
}

double CTradeBlockDlg::ShownSellPrice() const {
  // Type 2 is the first bid and type 3 the first ask, as in the depth board's levels. BuildOrder
  // has to use the same choice of price per side, or a button would show another price than its
  // order takes.
  return m_quoteDriven ? m_quotePrice.askPrice : m_quote.GetPriceByType(2);
}

double CTradeBlockDlg::ShownBuyPrice() const {
  return m_quoteDriven ? m_quotePrice.bidPrice : m_quote.GetPriceByType(3);
}

OrderParam CTradeBlockDlg::BuildOrder(int side) {
  OrderParam order;
  order.key = m_quoteDriven ? m_combo.GetSelInst() : m_inst;
  order.tradeType.Set(side, TradeKind());
  order.orderCmd = "0";
  order.amount = BoardIntOf(m_amount);
  if (m_quoteDriven) {
    const QuotePriceRecord prices = FindQuotedPrice(order.key);
    order.price = side == 2 ? prices.askPrice : prices.bidPrice;
  } else {
    // The price is read from the cache at the time of the click and not taken from the painted
    // record. Side 0, used by the switch button, gets the price of a purchase.
    QuoteRecord quote;
    quote.key = m_inst;
    CQuoteCache::Instance().FindQuote(quote);
    order.price = quote.GetPriceByType(side == 2 ? 2 : 3);
  }
  return order;
}

bool CTradeBlockDlg::Confirm(const OrderParam& order) { return ConfirmQuoteOrder(this, order, MB_YESNO); }

// Side 1 buys and side 2 sells. Without send the order is only announced to the order panels, with
// no check of amount or trade kind; with send it must pass the checks and the user's confirmation,
// is sent, and is then announced as well.
void CTradeBlockDlg::ProposeOrder(int side, bool send) {
  CAppContext& app = CAppContext::Instance();
  if (m_inst.instId.empty()) {
    app.ShowMessage(BoardTips("SelInstNull", "当前没有选中合约代码！"), this);
    return;
  }
  OrderParam order = BuildOrder(side);
  if (send) {
    if (!m_quoteDriven && order.tradeType.kind == 0) {
      app.ShowMessage(BoardTips("SelKPNull", "当前没有选择开平！"), this);
      return;
    }
    if (order.amount == 0) {
      app.ShowMessage(BoardTips("SelAmountNull", "当前没有填充手数！"), this);
      m_amount.SetEditFocus();
      return;
    }
    // A declined confirmation ends here, so the order is neither sent nor announced.
    if (!Confirm(order)) return;
    RspPlaceOrder rsp;
    SendCheckedOrder(rsp, order, 0, true);
  }
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
}

BOOL CTradeBlockDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != IDC_BLOCK_SWITCH || HIWORD(wParam) != BN_CLICKED) return CControlWnd::OnCommand(wParam, lParam);
  OrderParam order = BuildOrder(0);
  if (m_quoteDriven) {
    if (order.amount == 0) {
      CAppContext::Instance().ShowMessage(BoardTips("SelAmountNull", "当前没有填充手数！"), this);
      m_amount.SetEditFocus();
      return TRUE;
    }
    CQuotePreOrderSettingDlg dialog(order, this);
    dialog.DoModal();
    return TRUE;
  }
  // The board is expected two levels below the panel, with the block container between them.
  // SendMessage returns only after the panel has handled the switch, so passing the address of the
  // local order is sound.
  CWnd* panel = GetParent() ? GetParent()->GetParent() : nullptr;
  if (panel) panel->SendMessage(kMsgSwitchBoard, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&order));
  return TRUE;
}

void CTradeBlockDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (m_buyRect.PtInRect(point)) {
    // State 2 is pressed, 1 is under the mouse and 0 is neither; OnPaint draws the button
    // accordingly.
    m_buyState = 2;
    InvalidateRect(m_buyRect, FALSE);
    ProposeOrder(1, false);
    return;
  }
  if (m_sellRect.PtInRect(point)) {
    m_sellState = 2;
    InvalidateRect(m_sellRect, FALSE);
    ProposeOrder(2, false);
    return;
  }
  CControlWnd::OnLButtonDown(flags, point);
}

void CTradeBlockDlg::OnLButtonDblClk(UINT flags, CPoint point) {
  // The first click of the pair has already announced the order through OnLButtonDown; this one
  // sends it.
  if (m_sellRect.PtInRect(point)) ProposeOrder(2, true);
  else if (m_buyRect.PtInRect(point)) ProposeOrder(1, true);
  CControlWnd::OnLButtonDblClk(flags, point);
}

void CTradeBlockDlg::OnLButtonUp(UINT flags, CPoint point) {
  CControlWnd::OnLButtonUp(flags, point);
  // A released button falls back to the hover look if the mouse is still on it, otherwise to the
  // normal one.
  if (m_sellState == 2) m_sellState = m_sellRect.PtInRect(point) ? 1 : 0;
  if (m_buyState == 2) m_buyState = m_buyRect.PtInRect(point) ? 1 : 0;
  InvalidateRect(m_sellRect, FALSE);
  InvalidateRect(m_buyRect, FALSE);
}

void CTradeBlockDlg::UpdateHover(CPoint point) {
  for (auto [state, rect] : {std::pair<int*, CRect*>{&m_sellState, &m_sellRect}, {&m_buyState, &m_buyRect}}) {
    const int before = *state;
    if (rect->PtInRect(point)) {
      // A pressed button stays pressed while the mouse moves inside it; leaving it resets any
      // state to 0.
      if (*state == 0) *state = 1;
    } else {
      *state = 0;
    }
    if (*state != before) InvalidateRect(rect, FALSE);
  }
}

void CTradeBlockDlg::OnMouseLeave() {
  m_tracking = false;
  // The point lies outside the client area, so both buttons lose their hover or pressed look.
  UpdateHover(CPoint(-1, -1));
}

void CTradeBlockDlg::Layout(int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Boards that are wide for their height get a margin of 5 pixels at the sides. For 220 by 240
  // the ratio is 1.09, so the inset is 5.
  const int inset = (double(h) / w < 1.2) ? 5 : 0;
  // For a height of 240 a row is 38 and top is 11. The price line then starts at 36, the low/high
  // line at 56 and the buttons at 78.
  const int row = (h - 10) / 6;
  const int top = 2 + (row - kTextLine) / 2;
  m_comboRect = CRect(4 + inset, top, 4 + inset + std::min((w - 8) / 3, 72) + 15, top + 100);
  m_switchRect = CRect(w - 10 - 50, top, w - 10, top + 23);
  const int lineTop = top + 25;
  m_priceLine = CRect(2 + inset, lineTop, w - 2 - inset, lineTop + kTextLine);
  m_lowHighLine = CRect(2 + inset, lineTop + kTextLine, w - 2 - inset, lineTop + 2 * kTextLine);
  const int areaTop = m_lowHighLine.bottom + 2;
  const int areaBottom = h - 2 - kTextLine;
  const int mid = w / 2;
  // The 40 pixels below the buttons hold the open/close selector and the amount. At a height of
  // 240, areaBottom is 218 and the buttons end at 178; on a very low board they keep at least 10
  // pixels.
  const int buttonsBottom = std::max(areaTop + 10, areaBottom - 40);
  m_sellRect = CRect(2 + inset, areaTop, mid - 2, buttonsBottom);
  m_buyRect = CRect(mid + 2, areaTop, w - 2 - inset, buttonsBottom);
  const int areaWidth = w - 4 - 2 * inset;
  m_kpRect = CRect(mid - areaWidth / 4, buttonsBottom + 4, mid + areaWidth / 4, buttonsBottom + 20);
  m_amountRect = CRect(mid - 40, buttonsBottom + 20, mid + 40, buttonsBottom + 38);
  m_volLine = CRect(2 + inset, areaBottom, w - 2 - inset, h - 2);
  PlaceCombo(m_combo, m_comboRect);
  if (CWnd* button = GetDlgItem(IDC_BLOCK_SWITCH)) button->MoveWindow(m_switchRect);
  if (m_amount.m_hWnd) m_amount.MoveWindow(m_amountRect);
  if (m_openClose.m_hWnd) m_openClose.MoveWindow(m_kpRect);
}

void CTradeBlockDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, GetBoardBkColor());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(SchemeColor("clrText"));
  const std::string& id = m_inst.instId;
  const bool driven = m_quoteDriven;
  const double last = driven ? m_deal.lastPrice : m_quote.GetPriceByType(1);
  DrawTextIn(dc, id + "  " + FormatInstPrice(last, id), m_priceLine, DT_LEFT, SchemeFont("BlockPrice"));
  CRect left = m_lowHighLine, right = m_lowHighLine;
  left.right = right.left = m_lowHighLine.CenterPoint().x;
  const double low = driven ? m_deal.lowPrice : m_quote.GetField(QuoteRecord::kLow);
  const double high = driven ? m_deal.highPrice : m_quote.GetField(QuoteRecord::kHigh);
  DrawTextIn(dc, "LOW:" + FormatInstPrice(low, id), left, DT_LEFT, SchemeFont("BlockNormal"));
  DrawTextIn(dc, "HIGH:" + FormatInstPrice(high, id), right, DT_LEFT, SchemeFont("BlockNormal"));
  // The buttons show the prices their orders take: the sell button the
  // price a sale is made at, the buy button that of a purchase.
  struct Button {
    CRect rect;
    int state;
    double price, lots;
  } buttons[] = {{m_sellRect, m_sellState, ShownSellPrice(),
                  driven ? m_quotePrice.askLot : m_quote.GetField(QuoteRecord::kBid1 + 1)},
                 {m_buyRect, m_buyState, ShownBuyPrice(),
                  driven ? m_quotePrice.bidLot : m_quote.GetField(QuoteRecord::kAsk1 + 1)}};
  for (const Button& b : buttons) {
    const bool active = m_freshState == 2;
    CBrush brush(SchemeColor(active ? "BlockPriceActive" : "BlockPriceNormal"));
    CBrush* old = dc.SelectObject(&brush);
    CRect frame = b.rect;
    // A pressed button is drawn 2 pixels smaller on each side.
    if (b.state == 2) frame.DeflateRect(2, 2);
    dc.RoundRect(frame, CPoint(7, 8));
    dc.SelectObject(old);
    // The coloured strip at the bottom grows with the state: 25 pixels normally, 45 under the
    // mouse and the whole button when pressed. A button from 78 to 178 in state 0 gets its strip
    // from 153 on; the limit at frame.top + 1 keeps it inside a low button.
    const int shade = b.state == 0 ? 25 : b.state == 1 ? 45 : frame.Height();
    CRect gradient(frame.left + 1, std::max(frame.top + 1, frame.bottom - shade), frame.right - 1, frame.bottom - 1);
    dc.FillSolidRect(gradient, SchemeColor(active ? "BlockPriceActiveBottom" : "BlockPriceNormalBottom"));
    CRect priceArea(frame.left, frame.top, frame.right, frame.bottom - 16);
    CRect lotArea(frame.left, frame.bottom - 16, frame.right, frame.bottom);
    if (driven) {
      DrawTextIn(dc, FormatInstPrice(b.price, id), priceArea, DT_CENTER, SchemeFont("BlockLast"));
    } else {
      std::string front, rest;
      SplitBoardPrice(b.price, id, front, rest);
      CRect frontArea = priceArea, lastArea = priceArea;
      // The front part is aligned to the middle from the left and the last part has the right
      // half, so each can have its own font.
      frontArea.right = lastArea.left = priceArea.CenterPoint().x;
      DrawTextIn(dc, front, frontArea, DT_RIGHT, SchemeFont("BlockFront"));
      DrawTextIn(dc, rest, lastArea, DT_CENTER, SchemeFont("BlockLast"));
    }
    DrawTextIn(dc, LotText(b.lots), lotArea, DT_CENTER, SchemeFont("BlockVolume"));
  }
  CRect qi = m_volLine, vol = m_volLine;
  qi.right = vol.left = m_volLine.CenterPoint().x;
  const double posi = driven ? m_deal.Posi : m_quote.GetField(QuoteRecord::kPosi);
  const double volume = driven ? m_deal.tradeVolume : m_quote.GetField(QuoteRecord::kVolume);
  DrawTextIn(dc, "QI:" + LotText(posi), qi, DT_LEFT, SchemeFont("BlockNormal"));
  DrawTextIn(dc, "VOL:" + LotText(volume), vol, DT_LEFT, SchemeFont("BlockNormal"));
}

// ---- the depth-quote board ----

BEGIN_MESSAGE_MAP(CDepthQtBlockDlg, CBoardWnd)
ON_MESSAGE(kMsgQuoteUpdated, OnQuote)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstChanged)
ON_WM_TIMER()
ON_WM_MOUSELEAVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDepthQtBlockDlg::CDepthQtBlockDlg(const InstKey& key, CWnd* parent) : CBoardWnd(IDD_DEPTH_BLOCK, key, parent) {}

int CDepthQtBlockDlg::LevelPriceType(UINT id) {
  // Each pair has two ids, the price label and then the lot label, so halving the offset gives the
  // pair. Pairs 0 to 4 map to the bid types 2, 4, 6, 8 and 10, and pairs 5 to 9 to the ask types
  // 3, 5, 7, 9 and 11.
  const int k = int(id) - int(kFirstLevelId);
  if (k < 0 || k >= 2 * kLevelCount) return kBoardNoPriceType;
  const int level = k / 2;
  return level < 5 ? 2 + 2 * level : 3 + 2 * (level - 5);
}

// The first ten ids are the labels of the five bid levels, where a click sells (2); the ten after
// them are ask levels, where it buys (1). Ids below the range aren't sorted out here, so callers
// have to check the range first.
int CDepthQtBlockDlg::LevelSide(UINT id) { return int(id) - int(kFirstLevelId) < kLevelCount ? 2 : 1; }

BOOL CDepthQtBlockDlg::OnInitDialog() {
  CControlWnd::OnInitDialog();
  SetDlgItemText(IDC_BLOCK_SWITCH, BoardTips("Switch", "切换").c_str());
  SetDlgItemText(IDC_BLOCK_HAND, BoardTips("Hand", "手数").c_str());
  LoadCombo(7);
  ShowOpenClose(0);
  SetupAmount(m_amount);
  for (int i = 0; i < kLevelCount; ++i) {
    // SS_NOTIFY is needed for the clicks: without it a static control lets mouse messages pass
    // through, and PreTranslateMessage would not see them with the label's handle.
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY | SS_ENDELLIPSIS;
    m_prices[i].Create("0.00", style, CRect(0, 0, 0, 0), this, kFirstLevelId + 2 * i);
    m_lots[i].Create("0.00", style, CRect(0, 0, 0, 0), this, kFirstLevelId + 2 * i + 1);
  }
  if (m_tip.Create(this)) {
    CIniSection texts;
    texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "QtDlg");
    for (int i = 0; i < kLevelCount; ++i) {
      // Pairs 0 to 4 are the bid levels 1 to 5, pairs 5 to 9 the ask levels.
      const bool ask = i >= kLevelCount / 2;
      const std::string number = std::to_string(ask ? i - kLevelCount / 2 + 1 : i + 1);
      const std::string text =
          ask ? texts.GetString("ask" + number, "卖" + number) : texts.GetString("bid" + number, "买" + number);
      m_tip.AddTool(&m_prices[i], text.c_str());
      m_tip.AddTool(&m_lots[i], text.c_str());
    }
  }
  // The colours of the tooltip can be set only once it exists, so they are applied again here.
  ApplyColors();
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupQuotes, m_hWnd);
  SetTimer(TimerIdOf(this), 1000, nullptr);
  LoadQuote();
  CRect client;
  GetClientRect(&client);
  // The labels were created with no size after the window got its own, so they have to be placed
  // explicitly.
  Layout(client.Width(), client.Height());
  return TRUE;
}

void CDepthQtBlockDlg::ApplyColors() {
  CBoardWnd::ApplyColors();
  if (!m_tip.GetSafeHwnd()) return;
  m_tip.SetTipBkColor(SchemeColor("BlockBk"));
  m_tip.SetTipTextColor(SchemeColor("clrText"));
}

void CDepthQtBlockDlg::PostNcDestroy() {
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupQuotes, m_registered);
    CMsgNotifyMgr::Instance().Unregister(kGroupQuotedDeals, m_registered);
    m_registered = nullptr;
  }
  CControlWnd::PostNcDestroy();
}

void CDepthQtBlockDlg::ShowOpenClose(int kind) {
  const bool show = ShowsOpenClose(m_marketKind);
  m_openClose.ShowWindow(show ? SW_SHOW : SW_HIDE);
  // A hidden selector is held at 0, so no earlier choice remains in it.
  m_openClose.SetKP(show ? kind : 0);
}

void CDepthQtBlockDlg::LoadQuote() {
  QuoteRecord quote;
  quote.key = m_inst;
  // An instrument missing from the cache is shown as an empty record, which replaces the levels of
  // the previous one.
  CQuoteCache::Instance().FindQuote(quote);
  ShowQuote(quote);
}

void CDepthQtBlockDlg::ShowQuote(const QuoteRecord& quote) {
  if (!m_hWnd) return;
  for (int i = 0; i < 5; ++i) {
    const int bidType = 2 + 2 * i, askType = 3 + 2 * i;
    m_prices[i].SetWindowText(FormatInstPrice(quote.GetPriceByType(bidType), m_inst.instId).c_str());
    // Price and lot fields alternate from kBid1 and kAsk1 on: for i = 2 the lot is field kBid1 +
    // 5, that of the third bid.
    m_lots[i].SetWindowText(std::to_string(int(quote.GetField(QuoteRecord::kBid1 + 1 + 2 * i))).c_str());
    m_prices[5 + i].SetWindowText(FormatInstPrice(quote.GetPriceByType(askType), m_inst.instId).c_str());
    m_lots[5 + i].SetWindowText(std::to_string(int(quote.GetField(QuoteRecord::kAsk1 + 1 + 2 * i))).c_str());
  }
  for (int i = 0; i < kLevelCount; ++i) {
    m_prices[i].Invalidate();
    m_lots[i].Invalidate();
  }
}

LRESULT CDepthQtBlockDlg::OnQuote(WPARAM wParam, LPARAM) {
  const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam);
  if (quote && quote->key == m_inst) ShowQuote(*quote);
  return 0;
}

LRESULT CDepthQtBlockDlg::OnInstChanged(WPARAM, LPARAM) {
  const InstKey key = m_combo.GetSelInst();
  if (key != m_inst) {
    m_inst = key;
    m_marketKind = CInstMgr::Instance().GetInstKind(key);
    LoadQuote();
    Invalidate();
    ShowOpenClose(0);
    m_amount.SetText("0", true);
    SetupAmount(m_amount);
  }
  return 1;
}

void CDepthQtBlockDlg::LoadFromOrder(const OrderParam& order) {
  // As on the single-quote board, the instrument is set before the combo selects it, so that a
  // change message finds nothing new and leaves the loaded amount alone.
  m_inst = order.key;
  m_marketKind = CInstMgr::Instance().GetInstKind(order.key);
  m_combo.SetFilterValues(order.key.marketKind, 7);
  m_combo.SelectInst(order.key);
  LoadQuote();
  ShowOpenClose(order.tradeType.kind);
  m_amount.SetText(std::to_string(order.amount).c_str(), true);
  SetupAmount(m_amount);
}

void CDepthQtBlockDlg::SelectLevel(UINT id) {
  // The order is built in a member, so the pointer given to the receivers doesn't point to a local
  // variable. Price and lot labels of a level give the same order, and its price is read from the
  // cache because the label holds formatted text.
  m_order = OrderParam();
  m_order.key = m_inst;
  m_order.orderCmd = "0";
  m_order.tradeType.Set(LevelSide(id), m_openClose.m_hWnd ? m_openClose.GetKP() : 0);
  m_order.amount = BoardIntOf(m_amount);
  double price = 0;
  const int type = LevelPriceType(id);
  if (type != kBoardNoPriceType) CQuoteCache::Instance().GetQuoteValue(price, type, m_inst);
  m_order.price = price;
}

bool CDepthQtBlockDlg::CheckLevelOrder() {
  CAppContext& app = CAppContext::Instance();
  // Only market kind 0 may go without an open/close choice. The choice is checked before the
  // amount.
  if (m_marketKind == 0 || m_order.tradeType.kind != 0) {
    if (m_order.amount == 0) {
      app.ShowMessage(BoardTips("SelAmountNull", "当前没有填充手数！"), this);
      m_amount.SetEditFocus();
      return false;
    }
    return true;
  }
  app.ShowMessage(BoardTips("SelKPNull", "当前没有选择开平！"), this);
  return false;
}

BOOL CDepthQtBlockDlg::PreTranslateMessage(MSG* msg) {
  const UINT id = msg->hwnd ? UINT(::GetDlgCtrlID(msg->hwnd)) : 0;
  // The labels are child windows and get the mouse messages in place of the board, so these are
  // caught here. The parent is tested too, because a window elsewhere could have the same id.
  const bool onLevel = ::GetParent(msg->hwnd) == m_hWnd && id >= kFirstLevelId && id < kFirstLevelId + 2 * kLevelCount;
  if (onLevel) {
    if (msg->message == WM_MOUSEMOVE && m_tip.GetSafeHwnd()) m_tip.RelayEvent(msg);
    CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
    if (msg->message == WM_LBUTTONDBLCLK) {
      SelectLevel(id);
      // A double click is announced with flag 1 and only if the order is complete; a single click
      // goes out unchecked with flag 0. Neither sends an order from here.
      if (CheckLevelOrder())
        notify.Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&m_order), 1);
      return TRUE;
    }
    if (msg->message == WM_LBUTTONDOWN) {
      SelectLevel(id);
      notify.Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&m_order), 0);
      return TRUE;
    }
    if (msg->message == WM_MOUSEMOVE) {
      // The coordinates are relative to the label and may be negative, hence the conversion to
      // short. Mapped to the board they go to OnMouseMove, so the highlight also works above the
      // labels.
      POINT point = {short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
      ::MapWindowPoints(msg->hwnd, m_hWnd, &point, 1);
      SendMessage(WM_MOUSEMOVE, msg->wParam, MAKELPARAM(point.x, point.y));
    }
  }
  return CControlWnd::PreTranslateMessage(msg);
}

BOOL CDepthQtBlockDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != IDC_BLOCK_SWITCH || HIWORD(wParam) != BN_CLICKED) return CControlWnd::OnCommand(wParam, lParam);
  // Side and price aren't filled in from the board, since LoadFromOrder takes only the instrument,
  // the trade kind and the amount.
  OrderParam order;
  order.key = m_inst;
  order.tradeType.Set(0, m_openClose.GetKP());
  order.amount = BoardIntOf(m_amount);
  CWnd* panel = GetParent() ? GetParent()->GetParent() : nullptr;
  if (panel) panel->SendMessage(kMsgSwitchBoard, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&order));
  return TRUE;
}

void CDepthQtBlockDlg::UpdateHover(CPoint point) {
  int level = -1;
  for (int i = 0; i < kLevelCount && level < 0; ++i)
    if (m_priceRects[i].PtInRect(point) || m_lotRects[i].PtInRect(point)) level = i;
  if (level == m_hoverLevel) return;
  // Both the pair that loses the highlight and the one that gets it are repainted, 2 pixels larger
  // to include their frames. The value -1 stands for no pair.
  for (int old : {m_hoverLevel, level}) {
    if (old < 0) continue;
    CRect area;
    area.UnionRect(m_priceRects[old], m_lotRects[old]);
    area.InflateRect(2, 2);
    InvalidateRect(area);
  }
  m_hoverLevel = level;
}

void CDepthQtBlockDlg::OnMouseLeave() {
  m_tracking = false;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  CRect client;
  GetClientRect(&client);
  // Leaving for a level label is not leaving the board.
  UpdateHover(client.PtInRect(cursor) ? cursor : CPoint(-1, -1));
}

void CDepthQtBlockDlg::OnTimer(UINT_PTR id) {
  if (id != TimerIdOf(this)) return;
  // The leave message is requested for the board and not for its labels, so a mouse that leaves
  // straight from a label may go unnoticed. Looking at the cursor once a second clears the
  // highlight then.
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  UpdateHover(cursor);
}

void CDepthQtBlockDlg::Layout(int w, int h) {
  if (w <= 0 || h <= 0) return;
  const int inset = (double(h) / w < 1.2) ? 5 : 0;
  const int top = 2 + ((h - 10) / 6 - 20) / 2;
  const CRect combo(4 + inset, top, 4 + inset + std::min((w - 16) / 2, 72) + 15, top + 100);
  const CRect button(w - 10 - 50, top, w - 10, top + 23);
  // For 220 by 240, top is 11, a row is (240 - 11 - 36) / 6 = 32 high and a quarter is 51 wide.
  // The bid rows start at 40, 74, 108, 142 and 176, the last ending at 208; the selector and the
  // amount follow below it.
  const int rowH = std::max(1, (h - top - 36) / 6);
  const int quarter = (w - 16) / 4;
  int bottom = top;
  for (int i = 0; i < 5; ++i) {
    const int bidTop = top + 29 + i * (rowH + 2);
    const int askTop = top + 28 + i * (rowH + 2);
    m_priceRects[i] = CRect(4, bidTop, 4 + quarter + 1, bidTop + rowH);
    m_lotRects[i] = CRect(m_priceRects[i].right, bidTop, m_priceRects[i].right + quarter, bidTop + rowH);
    m_priceRects[5 + i] = CRect(w / 2 + 4, askTop, w / 2 + 4 + quarter, askTop + rowH);
    m_lotRects[5 + i] = CRect(m_priceRects[5 + i].right, askTop, m_priceRects[5 + i].right + quarter, askTop + rowH);
    bottom = m_priceRects[i].bottom;
  }
  PlaceCombo(m_combo, combo);
  if (CWnd* b = GetDlgItem(IDC_BLOCK_SWITCH)) b->MoveWindow(button);
  if (m_openClose.m_hWnd) m_openClose.MoveWindow(2, bottom + 2, w / 2 - 2, 20);
  if (CWnd* label = GetDlgItem(IDC_BLOCK_HAND)) label->MoveWindow(w / 2 + 2, bottom + 5, 35, 20);
  if (m_amount.m_hWnd) m_amount.MoveWindow(w / 2 + 37, bottom + 3, std::max(10, m_lotRects[9].right - w / 2 - 37), 20);
  for (int i = 0; i < kLevelCount; ++i) {
    CRect price = m_priceRects[i], lot = m_lotRects[i];
    // The labels leave a pixel free at the outer edges of their pair, because OnPaint draws the
    // frame there and a label would cover it.
    price.DeflateRect(1, 1, 0, 1);
    lot.DeflateRect(0, 1, 1, 1);
    if (m_prices[i].m_hWnd) m_prices[i].MoveWindow(price);
    if (m_lots[i].m_hWnd) m_lots[i].MoveWindow(lot);
  }
}

void CDepthQtBlockDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, GetBoardBkColor());
  dc.Draw3dRect(client, SchemeColor("BlockBorder"), SchemeColor("BlockBorder"));
  for (int i = 0; i < kLevelCount; ++i) {
    CRect area;
    area.UnionRect(m_priceRects[i], m_lotRects[i]);
    CBrush frame(SchemeColor(i == m_hoverLevel ? "DepthBlockHighLightBorder" : "DepthBlockNormalBorder"));
    dc.FrameRect(area, &frame);
  }
}

// ---- the panel ----

BEGIN_MESSAGE_MAP(CTradeBlockPanelDlg, CDragBaseDlg)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(kMsgBoardOptionsSaved, OnOptionsSaved)
ON_MESSAGE(kMsgSwitchBoard, OnSwitchBoard)
END_MESSAGE_MAP()

CTradeBlockPanelDlg::CTradeBlockPanelDlg(CWnd* parent)
    : CDragBaseDlg(kEmptyChildDialogTemplate, parent, false), m_panel(this) {
  // Its tab's title and the shortcut that brings it to the front.
  SetPageKind(kBoardPanelKind);
}

BOOL CTradeBlockPanelDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  m_panel.Create(kEmptyChildDialogTemplate, this);
  m_panel.MoveWindow(0, 0, 0, 0);
  m_panel.ShowWindow(SW_SHOW);
  m_panel.SetBkColor(SchemeColor("clrbk"));
  CreateBoards();
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupBoardOptions, m_hWnd);
  CRect client;
  GetClientRect(&client);
  m_panel.MoveWindow(client);
  return TRUE;
}

void CTradeBlockPanelDlg::OnSize(UINT type, int cx, int cy) {
  CDragBaseDlg::OnSize(type, cx, cy);
  // The first size messages can come before OnInitDialog has created the inner panel.
  if (m_panel.m_hWnd) m_panel.MoveWindow(0, 0, cx, cy);
}

void CTradeBlockPanelDlg::CreateBoards() {
  const BoardSettings s = ReadBoardSettings();
  m_panel.SetBlockGaps(s.gapX, s.gapY);
  m_panel.SetBlockSize(s.width, s.height);
  m_panel.SetLocked(s.lock);
  for (const BoardPosition& p : s.positions) {
    BoardEntry entry;
    // Both boards of a position are created at once and live until DestroyBoards, so a switch only
    // changes which one is visible. The hidden one isn't added to the panel as a block.
    entry.single = new CTradeBlockDlg(p.key, nullptr, true);
    entry.single->Create(IDD_TRADE_BLOCK, this);
    entry.single->MoveWindow(0, 0, 0, 0);
    entry.depth = new CDepthQtBlockDlg(p.key, nullptr);
    entry.depth->Create(IDD_DEPTH_BLOCK, this);
    entry.depth->MoveWindow(0, 0, 0, 0);
    // Type 0 shows the single-quote board and any other value the depth board.
    entry.shown = p.type == 0 ? static_cast<CControlWnd*>(entry.single) : entry.depth;
    CControlWnd* hidden = p.type == 0 ? static_cast<CControlWnd*>(entry.depth) : entry.single;
    hidden->ShowWindow(SW_HIDE);
    entry.shown->ShowWindow(SW_SHOW);
    m_panel.AddBlock(entry.shown);
    m_boards.push_back(entry);
  }
}

void CTradeBlockPanelDlg::DestroyBoards() {
  for (BoardEntry& entry : m_boards) {
    // The block is taken out of the panel before its window goes, so that the panel doesn't keep a
    // pointer to a deleted board.
    m_panel.RemoveBlock(entry.shown);
    for (CControlWnd* board : {static_cast<CControlWnd*>(entry.single), static_cast<CControlWnd*>(entry.depth)}) {
      // The window is destroyed before the object is deleted, because PostNcDestroy still runs on
      // the object and unregisters it.
      if (::IsWindow(board->GetSafeHwnd())) board->DestroyWindow();
      delete board;
    }
  }
  m_boards.clear();
}

void CTradeBlockPanelDlg::SaveBoardSettings() {
  std::vector<BoardPosition> positions;
  for (const BoardEntry& entry : m_boards) {
    BoardPosition p;
    const bool single = entry.shown == entry.single;
    // The two boards of a position can hold different instruments; the visible one decides what is
    // saved.
    p.key = single ? entry.single->GetInst() : entry.depth->GetInst();
    p.type = single ? 0 : 1;
    positions.push_back(p);
  }
  SaveBoardPositions(positions);
}

void CTradeBlockPanelDlg::OnDestroy() {
  // Saving must come first: DestroyBoards empties m_boards, and an empty list would be stored as
  // the new positions.
  SaveBoardSettings();
  DestroyBoards();
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupBoardOptions, m_registered);
    m_registered = nullptr;
  }
  CDragBaseDlg::OnDestroy();
}

LRESULT CTradeBlockPanelDlg::OnOptionsSaved(WPARAM, LPARAM) {
  // The boards are rebuilt from the stored settings, which CreateBoards reads anew, so changes of
  // size, gaps and positions take effect together.
  DestroyBoards();
  CreateBoards();
  return 1;
}

LRESULT CTradeBlockPanelDlg::OnSwitchBoard(WPARAM wParam, LPARAM lParam) {
  const auto* board = reinterpret_cast<CControlWnd*>(wParam);
  // The order belongs to the sending board and is valid only during this call. That board is still
  // inside its own OnCommand, so it may be hidden here but not destroyed.
  const auto* order = reinterpret_cast<const OrderParam*>(lParam);
  for (BoardEntry& entry : m_boards) {
    // A board can be swapped out only while it is the visible one. A request from the hidden board
    // of a position ends the search without a change.
    if (board == entry.single && entry.shown == entry.single) {
      entry.shown = entry.depth;
      m_panel.ReplaceBlock(entry.single, entry.depth);
      entry.depth->ShowWindow(SW_SHOW);
      if (order) entry.depth->LoadFromOrder(*order);
      entry.single->ShowWindow(SW_HIDE);
      break;
    }
    if (board == entry.depth && entry.shown == entry.depth) {
      entry.shown = entry.single;
      m_panel.ReplaceBlock(entry.depth, entry.single);
      entry.depth->ShowWindow(SW_HIDE);
      if (order) entry.single->LoadFromOrder(*order);
      entry.single->ShowWindow(SW_SHOW);
      break;
    }
    if (board == entry.single || board == entry.depth) break;
  }
  return 1;
}
