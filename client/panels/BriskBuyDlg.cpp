/*
 * Drives the quick order form from notices and clicks: quotes, holdings, order proposals and the
 * user's choices end up in the same few Update steps. The limits are worked out for the current
 * instrument through the position cache and then feed the selector, the fraction buttons and the
 * clickable limits line. BuildOrder turns the controls into an order, both for asking the cache
 * and for Send, which runs the checks before placing it. While following is on, quotes rewrite the
 * price; a typed price turns it off.
 */
#include "client/panels/BriskBuyDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderFunctions.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/PngResource.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/RegisteredMsgs.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"

namespace {

// The page kind is set to this number and the shortcut label is looked up by it. It is not the
// panel kind, kBriskBuyPanelKind, which is 12.
constexpr int kTitleNumber = 17;
constexpr double kBriskAmountTop = 2000000;
constexpr double kBriskPriceTop = 100000000;
constexpr int kBriskHelpButtonSize = 24;
constexpr int kBelowButtons = 4;
constexpr int kBriskHelpButtonLooks = 4;
constexpr UINT kFractionQuarter = 1001;
constexpr UINT kFractionAll = 1004;
constexpr int kAllOrderCommands = 3;
// These labels must match the text BriskLimitsText writes, byte for byte and with the trailing
// blank: LineNumbers finds the figures by searching for them, and a change on one side alone makes
// every click on the limits miss.
const char kOpenBytes[] = "可开<=";
const char kCloseBytes[] = "可平/今 ";

UINT GroupControlMessage() {
  static const UINT message = RegisteredMsgs::GroupControl();
  return message;
}
// ON_REGISTERED_MESSAGE stores the address of its argument, so the message number has to live in a
// variable with static lifetime; a function call could not stand in the map.
const UINT g_groupControl = GroupControlMessage();

std::string BriskCustomText(const std::string& text, const char* fallback) { return TextOrDefault(text, fallback); }

// One number of a line: its byte range.
struct NumberSpan {
  size_t begin;
  size_t end;
};

// The three numbers of one line, false when a separator is missing.
bool LineNumbers(const std::string& line, NumberSpan spans[3]) {
  // For "可开<=12 可平/今 5/3" the first label ends at byte 6 and the blank is at 8, giving {6, 8}. The
  // second label starts at 9 and ends at 17, and the slash after it is at 18, giving {17, 18} and
  // {19, 20}. Searching for the slash only from `second` on skips the one inside the label.
  const size_t open = line.find(kOpenBytes);
  if (open == std::string::npos) return false;
  const size_t first = open + sizeof kOpenBytes - 1;  // six bytes
  const size_t space = line.find(' ', first);
  if (space == std::string::npos) return false;
  const size_t close = line.find(kCloseBytes, space);
  if (close == std::string::npos) return false;
  const size_t second = close + sizeof kCloseBytes - 1;  // eight bytes
  const size_t slash = line.find('/', second);
  if (slash == std::string::npos) return false;
  spans[0] = {first, space};
  spans[1] = {second, slash};
  spans[2] = {slash + 1, line.size()};
  return true;
}

}  // namespace

std::string BriskLimitsText(const BriskLimits& l) {
  // Six ints take at most 11 characters each, 66 together, which leaves ample room for the labels.
  char text[160];
  std::snprintf(text, sizeof text, "可开<=%d 可平/今 %d/%d\n可开<=%d 可平/今 %d/%d", l.buyOpen, l.sellClose,
                l.longToday, l.sellOpen, l.buyClose, l.shortToday);
  return text;
}

int BriskFraction(int buttonId, int closable) {
  // Integer division truncates: of 10 closable the buttons give 2, 3, 5 and 10, and of 3 closable
  // the quarter gives 0.
  switch (buttonId) {
    case 1001:
      return closable / 4;
    case 1002:
      return closable / 3;
    case 1003:
      return closable / 2;
    case 1004:
      return closable;
    default:
      return 0;
  }
}

int PickBriskLimit(const std::string& text, POINT point, const RECT& client,
                   int (*measure)(const std::string& line, size_t bytes, void* context), void* context) {
  const size_t newline = text.find('\n');
  if (newline == std::string::npos) return -1;
  // The text is split at half the height, not at the real line height. With a client area from 0
  // to 33 the middle is 16, so y 15 belongs to the first line and y 16 to the second.
  const int middle = client.top + (client.bottom - client.top) / 2;
  if (point.y < client.top || point.y >= client.bottom || point.x < client.left) return -1;
  const bool lower = point.y >= middle;
  std::string line = lower ? text.substr(newline + 1) : text.substr(0, newline);
  // A line ending in "\r\n" would leave the '\r' inside the last number's span and widen the area
  // that answers to a click.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  NumberSpan spans[3];
  if (!LineNumbers(line, spans)) return -1;
  const int x = point.x - client.left;
  for (const NumberSpan& span : spans) {
    // Both edges are measured from the start of the line, so the widths of the labels and earlier
    // numbers are included. The right edge is exclusive; a point on a label, blank or slash
    // matches no span and ends in -1, while a shown 0 is a valid hit.
    const int left = measure(line, span.begin, context);
    const int right = measure(line, span.end, context);
    if (x >= left && x < right) return std::atoi(line.substr(span.begin, span.end - span.begin).c_str());
  }
  return -1;
}

BEGIN_MESSAGE_MAP(CBriskBuyDlg, CDragBaseDlg)
ON_BN_CLICKED(IDC_BRISK_BUY, OnBuy)
ON_BN_CLICKED(IDC_BRISK_SELL, OnSell)
ON_BN_CLICKED(IDC_BRISK_RESET, OnReset)
ON_BN_CLICKED(IDC_BRISK_FOLLOW, OnFollowButton)
ON_BN_CLICKED(IDC_BRISK_HELP, OnHelp)
ON_STN_CLICKED(IDC_BRISK_LIMITS, OnLimitsClicked)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(kMsgQuoteUpdated, OnQuote)
ON_MESSAGE(kMsgPositionsUpdated, OnPositions)
ON_MESSAGE(kMsgOrderProposal, OnOrderProposal)
ON_MESSAGE(kMsgOpenCloseChosen, OnOpenCloseChosen)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstrumentChanged)
ON_MESSAGE(WM_CUT, OnPriceEdited)
ON_REGISTERED_MESSAGE(g_groupControl, OnGroupControl)
ON_MESSAGE(kMsgShortcutsChanged, OnShortcutsChanged)
END_MESSAGE_MAP()

CBriskBuyDlg::CBriskBuyDlg(CWnd* parent) : CDragBaseDlg(IDD_BRISK_BUY, parent, false) {
  SetPageKind(kTitleNumber);
  const std::string language = CConfigMgr::Instance().GetLanguageFilePath();
  m_tradeTexts.Load(language, "Trade");
  m_texts.Load(language, "BriskBuy");
}

// The number its title and key are looked up by names no tab title, so
// the tab keeps the panel's own name beside the key.
LRESULT CBriskBuyDlg::OnShortcutsChanged(WPARAM, LPARAM) {
  CString padded;
  padded.Format("  %s%s  ", CLanguageMgr::Instance().Custom.TabTitleBriskBuy.c_str(),
                CHotKeyMgr::Instance().GetKeyLabel(GetPageKind()).GetString());
  SetOwnTabTitle(padded);
  return 1;
}

void CBriskBuyDlg::DoDataExchange(CDataExchange* dx) {
  CDragBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_BRISK_INST, m_inst);
  DDX_Control(dx, IDC_BRISK_KP, m_openClose);
  DDX_Control(dx, IDC_BRISK_PRICE, m_price);
  DDX_Control(dx, IDC_BRISK_AMOUNT, m_amount);
  DDX_Control(dx, IDC_BRISK_FOLLOW, m_followButton);
  DDX_Control(dx, IDC_BRISK_CMD, m_orderCommand);
  DDX_Control(dx, IDC_BRISK_HELP, m_help);
  DDX_Control(dx, IDC_BRISK_ASK, m_askText);
  DDX_Control(dx, IDC_BRISK_BID, m_bidText);
  DDX_Control(dx, IDC_BRISK_FRACTIONS, m_fractions);
  DDX_Control(dx, IDC_BRISK_LIMITS, m_limitsText);
  DDX_Control(dx, IDC_BRISK_BUY_LABEL, m_buyLabel);
  DDX_Control(dx, IDC_BRISK_SELL_LABEL, m_sellLabel);
}

BOOL CBriskBuyDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  // 1. The follow switch, the fractions, the instructions and the help.
  m_followButton.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  m_followButton.SetCheck(m_follow ? BST_CHECKED : BST_UNCHECKED);
  const struct {
    UINT id;
    const char* key;
    const char* text;
  } fractions[] = {{1001, "num_quarter", "1/4仓"},
                   {1002, "num_one_third", "1/3仓"},
                   {1003, "num_one_half", "半仓"},
                   {1004, "num_all", "全仓"}};
  // The ids given to the radios are the ones OnGroupControl accepts and BriskFraction switches on;
  // all three have to change together.
  for (const auto& f : fractions) m_fractions.AddRadio(m_texts.GetString(f.key, f.text).c_str(), f.id);
  FillOrderCmdCombo(&m_orderCommand, kAllOrderCommands, false);
  m_orderCommand.SelectByData("0");
  if (!m_helpImage) m_helpImage = LoadPngResource(IDB_ORDER_TYPE_HELP, AfxGetResourceHandle());
  m_help.SetStateImage(m_helpImage, kBriskHelpButtonLooks);
  m_help.SetToolTip(TRUE, HelpTitle().c_str());
  m_help.SetWindowPos(nullptr, 0, 0, kBriskHelpButtonSize, kBriskHelpButtonSize,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_buyLabel.SetTextColor(RGB(255, 0, 0));
  m_sellLabel.SetTextColor(RGB(0, 238, 0));
  // 2. The instrument, the spins and the selector. The panel trades the
  // deferred market; close today has no order code and is not offered.
  m_amount.SetNumberFormat(kRangeBoth, 0, 1, 0, kBriskAmountTop, false);
  m_price.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, kBriskPriceTop, false);
  m_inst.SetOptions(kMarketDeferred, kMarketDeferred, false, CCmbProcode::kSourceList, this, nullptr, false, "");
  m_inst.ReloadItems(false);
  // The instrument saved by the last successful Send comes back here. With none saved the id is
  // empty, and the updates below then show zero limits and a disabled selector.
  m_currentInst = InstKey(CConfigMgr::Instance().GetLastOrderInst());
  if (!m_currentInst.instId.empty()) m_inst.SelectInst(m_currentInst);
  SetAmountSpinRange(&m_amount, 1);
  SetPriceSpinByTick(&m_price, m_currentInst.instId);
  m_openClose.ShowCloseToday(false);
  m_openClose.SetKP(m_kind);
  // 3. The notices.
  m_registered = m_hWnd;
  for (int group : {kGroupQuotes, kGroupHoldings, kGroupOrderProposal})
    CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  // 4.
  FullUpdate();
  LoadTexts();
  ApplyFonts();
  ApplyColors();
  // The pane gives the panel room down to its buy and sell buttons, so that
  // on a small screen they do not fall under the status bar.
  if (CWnd* sell = GetDlgItem(IDC_BRISK_SELL)) {
    CRect rect;
    sell->GetWindowRect(&rect);
    ScreenToClient(&rect);
    SetMinSize(0, rect.bottom + kBelowButtons);
  }
  // Below them the limits line: a pane too low for it scrolls down to it.
  CRect limits;
  m_limitsText.GetWindowRect(&limits);
  ScreenToClient(&limits);
  // Until this is set it is 0 and FitContent does nothing, so sizes arriving while the dialog is
  // being created cannot set a scroll range.
  m_contentHeight = limits.bottom + kBelowButtons;
  FitContent();
  return TRUE;
}

void CBriskBuyDlg::OnDestroy() {
  UnregisterGroups(m_registered, {kGroupHoldings, kGroupQuotes, kGroupOrderProposal});
  CDragBaseDlg::OnDestroy();
}

void CBriskBuyDlg::PostNcDestroy() {
  // The bitmap belongs to the dialog and is freed only after the window is gone, when the help
  // button can no longer paint. The null lets OnInitDialog load it again if the dialog is created
  // once more.
  if (m_helpImage) {
    ::DeleteObject(m_helpImage);
    m_helpImage = nullptr;
  }
  CDragBaseDlg::PostNcDestroy();
}

void CBriskBuyDlg::OnSize(UINT type, int cx, int cy) {
  CDragBaseDlg::OnSize(type, cx, cy);
  // WM_SIZE can arrive before the controls are attached, hence the window check.
  if (::IsWindow(m_fractions.GetSafeHwnd())) m_fractions.LayoutChildren();
  FitContent();
}

void CBriskBuyDlg::FitContent() {
  if (m_contentHeight <= 0) return;
  CRect client;
  GetClientRect(&client);
  // Only down: the page keeps its width.
  SetScrollExtent(SIZE{0, client.Height() < m_contentHeight ? m_contentHeight : 0});
}

std::string CBriskBuyDlg::HelpTitle() const { return m_tradeTexts.GetString("order_type_help_title", "指令类型说明"); }

// ---- texts, fonts, colours ----

void CBriskBuyDlg::LoadTexts() {
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  SetDlgItemText(IDC_BRISK_INST_LABEL, BriskCustomText(custom.Inst, "合约代码").c_str());
  SetDlgItemText(IDC_BRISK_KP_LABEL, BriskCustomText(custom.OpenCovFlag, "开平标识").c_str());
  // The button's text names the mode in force, not the one a click would bring; ToggleFollow
  // writes the same pair of texts.
  SetDlgItemText(IDC_BRISK_FOLLOW, m_follow ? BriskCustomText(custom.FollowMarketPrice, "跟盘价").c_str()
                                            : BriskCustomText(custom.SpecificPrice, "指定价").c_str());
}

void CBriskBuyDlg::ApplyFonts() {
  // Without the controls there is nothing to set a font on, so a call before they exist is
  // ignored.
  if (!::IsWindow(m_amount.GetSafeHwnd())) return;
  HFONT system = SchemeFont("System");
  for (int id : {IDC_BRISK_INST_LABEL, IDC_BRISK_KP_LABEL, IDC_BRISK_PRICE_LABEL, IDC_BRISK_AMOUNT_LABEL})
    if (CWnd* item = GetDlgItem(id)) item->SetFont(CFont::FromHandle(system), FALSE);
  m_fractions.SetChildrenFont(CFont::FromHandle(system));
  // The buttons take the size of their texts in that font, side by side.
  m_fractions.ResizeChildren();
  m_fractions.LayoutChildren();
  // FromHandle returns a temporary object that MFC may discard when idle. It is used at once here
  // and must not be kept in a member.
  CFont* big = CFont::FromHandle(SchemeFont("BigFont"));
  m_price.SetEditFont(big);
  m_amount.SetEditFont(big);
  m_inst.SetFont(CFont::FromHandle(SchemeFont("ProCode")), FALSE);
  m_limitsText.SetFont(CFont::FromHandle(SchemeFont("TradeLimit")), FALSE);
  for (CQuotaText* text : {&m_askText, &m_bidText}) text->SetFont(CFont::FromHandle(SchemeFont("FPQt")), FALSE);
}

void CBriskBuyDlg::ApplyColors() {
  CDragBaseDlg::ApplyColors();
  if (!::IsWindow(m_followButton.GetSafeHwnd())) return;
  m_followButton.SetNormalColors(SchemeColor("PriceBtnBk"), SchemeColor("PriceBtnText"));
  m_followButton.SetCheckedColors(SchemeColor("PriceBtnBk"), SchemeColor("PriceBtnHighlightText"));
  m_followButton.SetBorderColor(SchemeColor("PriceBtnBorder"));
  m_fractions.SetBkColor(SchemeColor("clrbk"));
  m_fractions.SetTextColor(SchemeColor("clrText"));
  for (CScrollEditEx* edit : {&m_price, &m_amount}) {
    edit->SetBkColor(SchemeColor("clrbk"));
    edit->SetTextColor(SchemeColor("clrText"));
  }
  Invalidate();
}

// ---- the full update ----

void CBriskBuyDlg::LoadInstrument(const InstKey& key) {
  m_currentInst = key;
  // The spin gets the instrument's tick before FullUpdate writes the new price into it.
  SetPriceSpinByTick(&m_price, key.instId);
  FullUpdate();
}

// The order matters: the selector reads the limits, the quantity depends on the kind the selector
// settles, and the fractions read the limits again. The quantity starts at 1 for closing and at 0
// otherwise.
void CBriskBuyDlg::FullUpdate() {
  ResetPrice();
  UpdateLimits();
  UpdateSelector();
  m_amount.SetValue(m_kind == kKindClose ? 1 : 0);
  UpdateBidAsk();
  UpdateFractions();
}

void CBriskBuyDlg::ResetPrice() {
  double last = 0;
  // Without an instrument `last` stays 0, and the price box shows a formatted zero rather than the
  // previous instrument's price.
  if (!m_currentInst.instId.empty()) CQuoteCache::Instance().GetQuoteValue(last, kPriceTypeLast, m_currentInst);
  m_price.SetText(RemoveCommas(FormatInstPrice(last, m_currentInst.instId)).c_str(), true);
}

void CBriskBuyDlg::UpdateLimits() {
  m_limits = BriskLimits();
  // The selector is enabled for exactly these instruments; asking the
  // instrument keeps a new one from taking the old one's selector state.
  if (!m_currentInst.instId.empty() && CInstMgr::Instance().GetInstKind(m_currentInst) == kMarketDeferred) {
    CCustPosiCache& cache = CCustPosiCache::Instance();
    // BuildOrder supplies the instrument and the command, but its kind and price are replaced
    // here. The four figures therefore depend neither on the chosen open/close kind nor on the
    // typed price: opening is priced at the ask for buying and the bid for selling, closing at 0.
    auto amount = [&](int side, int kind, double price) {
      OrderParam order = BuildOrder(side);
      order.tradeType.Set(side, kind);
      order.price = price;
      return cache.GetMaxOrderAmount(order);
    };
    m_limits.buyOpen = amount(kSideBuy, kKindOpen, m_ask);
    m_limits.sellClose = amount(kSideSell, kKindClose, 0);
    m_limits.sellOpen = amount(kSideSell, kKindOpen, m_bid);
    m_limits.buyClose = amount(kSideBuy, kKindClose, 0);
    // What of the closable long (short) position was opened today.
    OrderParam today = BuildOrder(kSideBuy);
    today.tradeType.Set(kSideBuy, kKindClose);
    m_limits.longToday = cache.GetTodayOpen(today);
    today.tradeType.Set(kSideSell, kKindClose);
    m_limits.shortToday = cache.GetTodayOpen(today);
  }
  m_limitsText.SetText(BriskLimitsText(m_limits).c_str(), TRUE);
}

void CBriskBuyDlg::UpdateSelector() {
  const bool deferred =
      !m_currentInst.instId.empty() && CInstMgr::Instance().GetInstKind(m_currentInst) == kMarketDeferred;
  // For any other market, or no instrument, the limits stay zero as well, and the selector is
  // cleared and locked.
  if (!deferred) {
    m_openClose.SetKP(kKindNone);
    m_openClose.EnableWindow(FALSE);
    m_openClose.EnableButtons(FALSE);
  } else {
    m_openClose.EnableWindow(TRUE);
    m_openClose.EnableButtons(TRUE);
    int kind = kKindOpen;
    PosiEntry entry;
    entry.key = m_currentInst;
    // Closing is preselected only when nothing can be opened and exactly one side is held. With
    // both open limits 0, a long holding of 5 and a short one of 0 gives close; 5 and 2 stays on
    // open, as the side to close would be ambiguous.
    if (m_limits.buyOpen + m_limits.sellOpen < 1 && CCustPosiCache::Instance().GetPosiEntry(entry)) {
      const int longAmount = entry.longSide.counts[kPosiAmount];
      const int shortAmount = entry.shortSide.counts[kPosiAmount];
      if ((longAmount > 0 && shortAmount == 0) || (longAmount == 0 && shortAmount > 0)) kind = kKindClose;
    }
    m_openClose.SetKP(kind);
  }
  // The kind is read back from the control, so m_kind holds what the selector really shows.
  m_kind = m_openClose.GetKP();
}

void CBriskBuyDlg::UpdateBidAsk() {
  // The old prices are saved before the reset because the colours come from comparing with them:
  // an ask going from 10.00 to 10.50 is shown as kBull, and one falling back to 0 for lack of a
  // quote as kBear.
  const double oldBid = m_bid, oldAsk = m_ask;
  m_bid = m_ask = 0;
  QuoteRecord quote;
  quote.key = m_currentInst;
  if (!m_currentInst.instId.empty() && CQuoteCache::Instance().FindQuote(quote)) {
    m_bid = quote.GetPriceByType(kPriceTypeBid);
    m_ask = quote.GetPriceByType(kPriceTypeAsk);
  }
  auto look = [](double now, double before) {
    return now > before ? CQuotaText::kBull : now < before ? CQuotaText::kBear : CQuotaText::kNormal;
  };
  m_askText.SetHighlightText(FormatInstPrice(m_ask, m_currentInst.instId).c_str(), look(m_ask, oldAsk));
  m_bidText.SetHighlightText(FormatInstPrice(m_bid, m_currentInst.instId).c_str(), look(m_bid, oldBid));
}

void CBriskBuyDlg::UpdateFractions() {
  m_fractions.SetCheck(-1);
  // The buttons work only when exactly one side can be closed. OnGroupControl takes the fraction
  // of both closable figures added up, which is a meaningful quantity only while the other one is
  // zero.
  const bool one = (m_limits.sellClose > 0) != (m_limits.buyClose > 0);
  m_fractions.EnableWindow(one ? TRUE : FALSE);
}

// ---- the order ----

OrderParam CBriskBuyDlg::BuildOrder(int side) const {
  OrderParam order;
  order.key = m_currentInst;
  order.tradeType.Set(side, m_kind);
  // The casts let this const method read the texts through the controls; nothing is written to
  // them.
  CScrollEditEx& price = const_cast<CScrollEditEx&>(m_price);
  CScrollEditEx& amount = const_cast<CScrollEditEx&>(m_amount);
  // The commas must go first, since atof stops at one: "1,234.50" would be read as 1. An empty box
  // gives 0 for price or quantity, which is left to the checks in Send.
  order.price = RoundOrderPrice(std::atof(RemoveCommas(price.GetText()).c_str()));
  order.amount = std::atoi(amount.GetText().c_str());
  order.orderCmd = m_orderCommand.GetCurData();
  if (order.orderCmd.empty()) order.orderCmd = "0";
  return order;
}

void CBriskBuyDlg::Send(int side) {
  // Stored before the checks, so even an order that is refused decides which side OnQuote prices a
  // market order for.
  m_side = side;
  const OrderParam order = BuildOrder(side);
  // The order is built once and the same object is checked, confirmed and sent, so a quote that
  // changes the price box during the confirmation does not alter it. The first check that fails
  // ends the sending.
  if (!CheckInstAndDirection(order) || !CheckAmount(order, &m_amount.GetEdit(), -1) ||
      !CheckPrice(order, &m_price.GetEdit()) || !ConfirmOrder(order))
    return;
  RspPlaceOrder rsp;
  // The instrument is remembered for the next start of the panel only when sending returned 0.
  if (SendCheckedOrder(rsp, order, OrderTipMode(), true) == 0)
    CConfigMgr::Instance().SetLastOrderInst(order.key.instId);
}

void CBriskBuyDlg::OnBuy() { Send(kSideBuy); }
void CBriskBuyDlg::OnSell() { Send(kSideSell); }
void CBriskBuyDlg::OnReset() { FullUpdate(); }

// ---- the price ----

void CBriskBuyDlg::ToggleFollow() {
  if (!m_followButton.IsWindowEnabled()) return;
  m_follow = !m_follow;
  m_followButton.SetCheck(m_follow ? BST_CHECKED : BST_UNCHECKED);
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  m_followButton.SetWindowText(m_follow ? BriskCustomText(custom.FollowMarketPrice, "跟盘价").c_str()
                                        : BriskCustomText(custom.SpecificPrice, "指定价").c_str());
  // Only switching on rewrites the price. Switching off leaves it alone, which is what lets
  // OnPriceEdited keep the text just typed.
  if (m_follow) {
    ResetPrice();
    UpdateBidAsk();
  }
}

void CBriskBuyDlg::OnFollowButton() { ToggleFollow(); }

LRESULT CBriskBuyDlg::OnPriceEdited(WPARAM how, LPARAM edit) {
  // WM_CUT serves here as a notification carrying the edit in lParam; the quantity box and any
  // other `how` value are ignored.
  if (reinterpret_cast<CScrollEditEx*>(edit) != &m_price || how != 1) return 0;
  if (m_follow) ToggleFollow();
  const std::string typed = m_price.GetText();
  // Both quote texts show the typed price. m_bid and m_ask keep the last quote, and since OnQuote
  // returns early while following is off, the typed text stays until the next UpdateBidAsk.
  m_askText.SetText(typed.c_str(), TRUE);
  m_bidText.SetText(typed.c_str(), TRUE);
  return 0;
}

LRESULT CBriskBuyDlg::OnQuote(WPARAM wParam, LPARAM) {
  const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam);
  if (!quote || quote->key != m_currentInst || m_currentInst.instId.empty() || !m_follow) return 1;
  // A key typed into the price whose notification is still queued behind
  // this quote ends the following now: the quote must not overwrite, nor be
  // merged into, what the user is typing.
  if (m_price.TypedSinceSet() && m_followButton.IsWindowEnabled()) {
    ToggleFollow();
    return 1;
  }
  // Bid and ask come first because UpdateLimits prices the opening orders with them. Both run even
  // while the price has the keyboard; only the price box is spared then.
  UpdateBidAsk();
  UpdateLimits();
  // Nor while the price has the keyboard: a selection made to type over
  // would be lost and the keys would land beside the quote's price. The
  // following goes on once the user leaves it.
  if (::GetFocus() == m_price.GetEdit().GetSafeHwnd()) return 1;
  const std::string command = m_orderCommand.GetCurData();
  if (IsMarketOrderType(command)) {
    double price = 0;
    // A market order is shown at the opposite side's price: the ask when the last attempt was a
    // buy, otherwise the bid.
    CQuoteCache::Instance().GetQuoteValue(price, m_side == kSideBuy ? kPriceTypeAsk : kPriceTypeBid, m_currentInst);
    m_price.SetText(RemoveCommas(FormatInstPrice(price, m_currentInst.instId)).c_str(), true);
  } else if (!IsDeliveryTradeKind(m_kind)) {
    // No side is chosen before a button is pressed, so the kind stands in for it: open takes the
    // default buying price, any other kind the selling one.
    const int side = m_openClose.GetKP() == kKindOpen ? kSideBuy : kSideSell;
    const std::string text =
        RemoveCommas(FormatInstPrice(GetDefaultOrderPriceValue(*quote, side), m_currentInst.instId));
    if (m_price.IsEditEnabled()) m_price.SetText(text.c_str(), true);
  }
  return 1;
}

// ---- the selectors ----

LRESULT CBriskBuyDlg::OnOpenCloseChosen(WPARAM, LPARAM kind) {
  // The limits need no refresh, because UpdateLimits sets its own kind for each figure.
  m_kind = int(kind);
  return 0;
}

LRESULT CBriskBuyDlg::OnInstrumentChanged(WPARAM wParam, LPARAM) {
  if (reinterpret_cast<CCmbProcode*>(wParam) != &m_inst) return 1;
  const InstKey key = m_inst.GetSelInst();
  // Selecting the instrument that is already current must not reset the price and quantity or
  // notify the other panels again.
  if (key != m_currentInst) {
    LoadInstrument(key);
    if (!key.instId.empty()) {
      // The receivers get the address of a local object, so it is valid only during Notify and
      // must not be kept. The notice goes to another group than the kGroupOrderProposal this panel
      // registered for.
      OrderParam chosen;
      chosen.key = key;
      CMsgNotifyMgr::Instance().Notify(kGroupInstrumentChosen, kMsgOrderProposal, reinterpret_cast<WPARAM>(&chosen), 0);
    }
  }
  return 1;
}

LRESULT CBriskBuyDlg::OnOrderProposal(WPARAM wParam, LPARAM lParam) {
  if (!IsWindowVisible() || lParam == 1) return 0;
  const auto* order = reinterpret_cast<const OrderParam*>(wParam);
  if (!order || CInstMgr::Instance().GetInstKind(order->key) != kMarketDeferred) return 1;
  // Following is switched on before the instrument changes; if the proposal names the current one,
  // this alone refreshes the price and the bid and ask.
  if (!m_follow) ToggleFollow();
  m_inst.SelectInst(order->key);
  // If the selection above already came through OnInstrumentChanged, the key is current by now and
  // the full update is not run twice.
  if (order->key != m_currentInst) LoadInstrument(order->key);
  return 1;
}

LRESULT CBriskBuyDlg::OnGroupControl(WPARAM group, LPARAM notify) {
  const auto* note = reinterpret_cast<const GroupControlNotify*>(notify);
  // WPARAM carries the sending group's window handle, which tells the fractions from any other
  // group using the same registered message.
  if (HWND(group) != m_fractions.GetSafeHwnd() || !note || note->code != GroupControlNotify::kChildCommand) return 0;
  const int id = LOWORD(note->command);
  if (HIWORD(note->command) != BN_CLICKED || id < int(kFractionQuarter) || id > int(kFractionAll)) return 0;
  m_amount.SetValue(BriskFraction(id, m_limits.sellClose + m_limits.buyClose));
  return 0;
}

LRESULT CBriskBuyDlg::OnPositions(WPARAM, LPARAM) {
  if (m_currentInst.instId.empty()) return 0;
  UpdateLimits();
  UpdateFractions();
  // A held instrument is picked only once in the panel's life, so later position notices do not
  // take away the user's choice. The flag stays false until a holding is found, and each notice
  // until then tries again.
  if (m_positionChosen) return 0;
  const int kind = CInstMgr::Instance().GetInstKind(m_currentInst);
  std::vector<InstKey> listed, ids;
  CInstListMgr::Instance().GetInstList(listed, 1, kind);
  CInstMgr::Instance().FillInstList(listed, 1, kind);
  // The two lists may name the same id more than once. Only the id is compared and the first entry
  // kept, so the order of the lists decides which holding wins.
  for (const InstKey& key : listed)
    if (std::find_if(ids.begin(), ids.end(), [&](const InstKey& k) { return k.instId == key.instId; }) == ids.end())
      ids.push_back(key);
  CCustPosiCache& cache = CCustPosiCache::Instance();
  for (const InstKey& key : ids) {
    int longUsable = 0, shortUsable = 0;
    cache.GetSideCanUse(longUsable, InstKey(key.instId), true);
    cache.GetSideCanUse(shortUsable, InstKey(key.instId), false);
    if (longUsable <= 0 && shortUsable <= 0) continue;
    m_positionChosen = true;
    const InstKey chosen(key.instId);
    m_inst.SelectInst(chosen);
    // The figures of the chosen instrument decide its kind.
    LoadInstrument(chosen);
    // LoadInstrument has just renewed the limits. The kind is set again here because
    // UpdateSelector prefers open whenever something can still be opened, while a panel that
    // picked a holding should start with closing it.
    const bool closable = m_limits.sellClose != 0 || m_limits.buyClose != 0;
    if (m_openClose.IsWindowEnabled()) {
      m_openClose.SetKP(closable ? kKindClose : kKindOpen);
      m_kind = m_openClose.GetKP();
    }
    break;
  }
  return 0;
}

// ---- the limits and the help ----

namespace {
int MeasureWithDc(const std::string& line, size_t bytes, void* context) {
  // The size starts at zero, so a failed measurement yields width 0 instead of an undefined value.
  SIZE size{0, 0};
  ::GetTextExtentPoint32(static_cast<HDC>(context), line.c_str(), int(bytes), &size);
  return size.cx;
}
}  // namespace

bool CBriskBuyDlg::PickLimit(POINT point) {
  CString text;
  m_limitsText.GetWindowText(text);
  RECT client;
  m_limitsText.GetClientRect(&client);
  HDC dc = ::GetDC(m_limitsText.m_hWnd);
  // The widths are right only in the font the control draws with. WM_GETFONT returns null for the
  // system font; SelectObject then returns null too, and nothing has to be put back.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(m_limitsText.SendMessage(WM_GETFONT)));
  const int number = PickBriskLimit(text.GetString(), point, client, MeasureWithDc, dc);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_limitsText.m_hWnd, dc);
  // Only a negative result means no number: clicking a limit of 0 sets the quantity to 0.
  if (number < 0) return false;
  m_amount.SetValue(number);
  return true;
}

void CBriskBuyDlg::OnLimitsClicked() {
  // A static control's click notification carries no position, so the cursor is asked and
  // converted to the control's own coordinates.
  POINT point;
  ::GetCursorPos(&point);
  m_limitsText.ScreenToClient(&point);
  PickLimit(point);
}

void CBriskBuyDlg::OnHelp() {
  std::string text = m_tradeTexts.GetString("order_type_help", "");
  // The language file holds the line breaks as the four characters \r\n written out. Each is
  // replaced by the two real ones, and the search goes on behind them.
  for (std::string::size_type at = text.find("\\r\\n"); at != std::string::npos; at = text.find("\\r\\n", at))
    text.replace(at, 4, "\r\n"), at += 2;
  CAppContext::Instance().ShowMessageBox(text, HelpTitle(), this, MB_OK);
}
