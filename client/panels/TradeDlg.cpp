/*
 * Runs the order entry panel: it turns the customer's choices in the controls into an OrderParam,
 * checks it and sends it. m_bs, m_tradeKind and m_currentInst hold the choice; the selector
 * handlers change them first and then call ApplyMarketState, which enables or locks the controls
 * to suit, and UpdateMaxAmount, which reads the order back from the controls. Quotes reach the
 * panel through OnQuoteUpdated and UpdateQuote, which also moves the price while the panel follows
 * the market. Other windows fill the panel, or fill and send, through OnOrderProposal, whereas
 * SendOrder serves the order button. Both ways end in SendCheckedOrder and, when that returns 0,
 * in ClearAfterOrder.
 */
#include "client/controls/InputLimits.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/TradeDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/business/CommandBase.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderFunctions.h"
#include "client/business/PriceText.h"
#include "client/controls/DragMgr.h"
#include "client/controls/OptionPageMessage.h"
#include "client/foundation/PngResource.h"
#include "client/controls/PriceEdit.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PreOrderSettingDlg.h"
#include "client/trade/TradeHandler.h"

namespace {

// MarketKind answers this for an empty or unknown instrument. The switches over the market have no
// case for it, so they fall to their default and leave things as they are.
constexpr int kMarketUnlisted = 7;
constexpr int kKindForward = 2;
constexpr double kTradeAmountTop = 2000000;
constexpr double kTradePriceTop = 100000000;
// How far the rows below a hidden row move up, and down again when it returns. ApplyRowOptions
// applies these as relative moves.
constexpr int kDeferRowShift = 15;
constexpr int kOrderTypeRowShift = 17;
constexpr int kPreferredWidth = 290;
constexpr int kPreferredHeight = 250;
constexpr int kNoOrderTypeHeightCut = 30;
constexpr int kNoDeferModeHeightCut = 20;
// Room kept under the lowest visible control when UpdatePreferredSize lets the controls decide the
// height.
constexpr int kBelowLowestRow = 4;
constexpr UINT kTradeCommandSetSelfContract = 1064;
constexpr UINT kSysCommandTopMost = 1068;
constexpr WPARAM kOptionsFavouritePage = 5;
// These three values are compared with m_RiskClearMode from the configuration, so renumbering them
// would change what a stored setting does.
constexpr int kClearAll = 1;
constexpr int kClearPriceAndAmount = 2;
constexpr int kClearAmount = 3;
// Shown in the locked price box of a delivery kind. BuildOrderParam reads it with atof, which
// yields 0 for it.
const char kTradeNoPrice[] = "--";
const char kTradeTextSection[] = "Trade";
constexpr int kTradeHelpButtonSize = 24;
constexpr int kTradeHelpButtonLooks = 4;
// The lots of a level follow its price.
constexpr int kLotsAfterPrice = 1;

std::string TradeCustomText(const std::string& text, const char* fallback) { return TextOrDefault(text, fallback); }

}  // namespace

// Supplies the runtime class that the static initialiser below hands to CCommandMgr.
IMPLEMENT_DYNAMIC(CTradeDlg, CDragBaseDlg)

namespace {
// The main window's command base tells order panels by this class.
const bool kOrderPanelClassNamed = (CCommandMgr::SetOrderPanelClass(RUNTIME_CLASS(CTradeDlg)), true);
}  // namespace

// WM_CUT serves here as the price box's "edited" signal, with the address of the edit control in
// lParam; see OnPriceEdited.
BEGIN_MESSAGE_MAP(CTradeDlg, CDragBaseDlg)
ON_BN_CLICKED(IDC_TRADE_ORDER, OnOrderButton)
ON_BN_CLICKED(IDC_TRADE_PREORDER, OnPreOrderButton)
ON_BN_CLICKED(IDC_TRADE_PRICE_MODE, OnPriceModeButton)
ON_BN_CLICKED(IDC_TRADE_ASK, OnAskButton)
ON_BN_CLICKED(IDC_TRADE_BID, OnBidButton)
ON_BN_CLICKED(IDC_TRADE_HELP, OnHelpButton)
ON_COMMAND(kTradeCommandSetSelfContract, OnSetSelfContract)
ON_CBN_SELCHANGE(IDC_TRADE_CMD, OnOrderCommandChanged)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstrumentChanged)
ON_MESSAGE(kMsgBuySellChosen, OnSideChosen)
ON_MESSAGE(kMsgOpenCloseChosen, OnOpenCloseChosen)
ON_MESSAGE(kMsgTradeTypeChosen, OnTradeTypeChosen)
ON_MESSAGE(WM_CUT, OnPriceEdited)
ON_MESSAGE(kMsgQuoteUpdated, OnQuoteUpdated)
ON_MESSAGE(kMsgStorageUpdated, OnStorageUpdated)
ON_MESSAGE(kMsgPositionsUpdated, OnPositionsUpdated)
ON_MESSAGE(kMsgFundSummaryReplaced, OnFundSummaryReplaced)
ON_MESSAGE(kMsgOrderProposal, OnOrderProposal)
ON_MESSAGE(kMsgTradeOptionsSaved, OnTradeOptionsSaved)
ON_WM_RBUTTONDOWN()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CTradeDlg::CTradeDlg(CWnd* parent) : CDragBaseDlg(IDD_TRADE, parent, false) {
  SetPageKind(kTradePanelKind);
  // Loaded here because OnInitDialog already needs HelpTitle for the button's tooltip.
  m_texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), kTradeTextSection);
}

CTradeDlg::~CTradeDlg() {
  // The handles are still null if OnInitDialog did not run, hence the test.
  for (HBITMAP image : {m_upLimitImage, m_downLimitImage, m_helpImage})
    if (image) ::DeleteObject(image);
}

void CTradeDlg::DoDataExchange(CDataExchange* dx) {
  CDragBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_TRADE_INST, m_inst);
  DDX_Control(dx, IDC_TRADE_TYPE, m_tradeType);
  DDX_Control(dx, IDC_TRADE_BS, m_side);
  DDX_Control(dx, IDC_TRADE_KP, m_openClose);
  DDX_Control(dx, IDC_TRADE_AMOUNT, m_amount);
  DDX_Control(dx, IDC_TRADE_PRICE, m_price);
  DDX_Control(dx, IDC_TRADE_PRICE_MODE, m_priceMode);
  DDX_Control(dx, IDC_TRADE_ASK, m_askButton);
  DDX_Control(dx, IDC_TRADE_BID, m_bidButton);
  DDX_Control(dx, IDC_TRADE_CMD, m_orderCommand);
  DDX_Control(dx, IDC_TRADE_HELP, m_help);
  DDX_Control(dx, IDC_TRADE_ORDER, m_orderButton);
  DDX_Control(dx, IDC_TRADE_PREORDER, m_preOrderButton);
}

// The order of steps matters: the base call attaches the control members, the row groups are
// collected while the controls still stand where the template put them, and the panel registers
// for notices at the end, when its controls are ready to show them.
BOOL CTradeDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  // A copy of the option, not a reference to it: OnOrderProposal may switch the copy on without
  // touching the configuration.
  m_showDeferMode = CConfigMgr::Instance().m_ShowDeferMode;
  m_amount.SetNumberFormat(kRangeBoth, 0, 1, 0, kTradeAmountTop, false);
  m_price.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, kTradePriceTop, false);
  SetPriceSpinByTick(&m_price, m_currentInst.instId);
  m_inst.SetOptions(1, kMarketUnlisted, false, CCmbProcode::kSourceList, this, nullptr, m_currentInst.instId.empty(),
                    "");
  m_inst.ReloadItems(false);
  m_side.SetBS(m_bs);
  m_openClose.SetKP(m_tradeKind);
  // Close today has no order code: it is not offered.
  m_openClose.ShowCloseToday(false);
  m_tradeType.SetTradeType(kKindOpen);
  m_priceMode.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  m_askButton.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  m_bidButton.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The price-limit pictures and the help button's looks.
  const HINSTANCE module = AfxGetResourceHandle();
  if (!m_upLimitImage) m_upLimitImage = ::LoadBitmap(module, MAKEINTRESOURCE(IDB_PRICE_LIMIT_UP));
  if (!m_downLimitImage) m_downLimitImage = ::LoadBitmap(module, MAKEINTRESOURCE(IDB_PRICE_LIMIT_DOWN));
  if (!m_helpImage) m_helpImage = LoadPngResource(IDB_ORDER_TYPE_HELP, module);
  SendDlgItemMessage(IDC_TRADE_UP_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_upLimitImage));
  SendDlgItemMessage(IDC_TRADE_DOWN_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_downLimitImage));
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->AppendMenu(MF_STRING, kSysCommandTopMost, m_topMost ? "取消置顶" : "置顶");
  // Each row group holds the controls that meet its invisible box.
  for (int k = 0; k < 4; ++k) {
    // The four box ids must be consecutive, starting at IDC_TRADE_ROW0.
    CWnd* box = GetDlgItem(IDC_TRADE_ROW0 + k);
    if (box == nullptr) continue;
    CRect boxRect;
    box->GetWindowRect(&boxRect);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      CRect rect, meet;
      ::GetWindowRect(child, &rect);
      // Membership is decided by position alone. A control that overlaps a box by even one pixel
      // joins its row, and one that overlaps two boxes joins both rows, so shifting a control in
      // the template can change which row it hides and moves with.
      if (child != box->m_hWnd && meet.IntersectRect(&rect, &boxRect)) m_rows[k].windows.push_back(child);
    }
  }
  FillOrderCommands(false);
  m_orderCommand.SelectByData("0");
  m_help.SetStateImage(m_helpImage, kTradeHelpButtonLooks);
  m_help.SetToolTip(TRUE, HelpTitle().c_str());
  m_help.SetWindowPos(nullptr, 0, 0, kTradeHelpButtonSize, kTradeHelpButtonSize,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyColors();
  ApplyFonts();
  m_preOrderButton.ShowWindow(SW_SHOW);
  // The template shows both optional rows, and the two "shown" flags start as true to match, so
  // there is work here only if at least one row is switched off.
  if (!m_showDeferMode || !CConfigMgr::Instance().m_ShowOrderType) ApplyRowOptions();
  // Measures the visible controls, so it has to come after the rows were hidden and moved.
  UpdatePreferredSize();
  UpdateOrderButtonCaption();
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  m_registered = m_hWnd;
  for (int group : {kGroupQuotes, kGroupTradeOptions, kGroupHoldings, kGroupFundSummary, kGroupOrderProposal})
    notify.Register(group, m_hWnd);
  return TRUE;
}

void CTradeDlg::PostNcDestroy() {
  // The list must name the same groups that OnInitDialog registers; a group left out would keep a
  // handle whose window is gone.
  UnregisterGroups(m_registered,
                   {kGroupHoldings, kGroupFundSummary, kGroupTradeOptions, kGroupQuotes, kGroupOrderProposal});
  CDragBaseDlg::PostNcDestroy();
}

// Calls CDialog directly and so passes over the handling of CDragBaseDlg. The dialog keys, such as
// Tab and Enter, still work through CDialog.
BOOL CTradeDlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

// ---- texts, colours, fonts ----

void CTradeDlg::LoadTexts() {
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  SetDlgItemText(IDC_TRADE_INST_LABEL, TradeCustomText(custom.Inst, "合约代码").c_str());
  SetDlgItemText(IDC_TRADE_TYPE_LABEL, TradeCustomText(custom.TradeType, "交易方式").c_str());
  SetDlgItemText(IDC_TRADE_BS_LABEL, TradeCustomText(custom.BuySellFlag, "买卖方向").c_str());
  SetDlgItemText(IDC_TRADE_KP_LABEL, TradeCustomText(custom.OpenCovFlag, "开平标识").c_str());
  SetDlgItemText(IDC_TRADE_AMOUNT_LABEL, TradeCustomText(custom.Hand, "手数").c_str());
  SetDlgItemText(IDC_TRADE_ASK_LABEL, TradeCustomText(custom.Sell, "卖").c_str());
  SetDlgItemText(IDC_TRADE_BID_LABEL, TradeCustomText(custom.Buy, "买").c_str());
  SetDlgItemText(IDC_TRADE_PREORDER, TradeCustomText(custom.PreOrder, "预埋单").c_str());
  const CustomTexts& c = custom;
  // Chosen by the current mode, so reloading the texts does not put the button out of step with
  // m_followMarketPrice.
  SetDlgItemText(IDC_TRADE_PRICE_MODE, m_followMarketPrice ? TradeCustomText(c.FollowMarketPrice, "跟盘价").c_str()
                                                           : TradeCustomText(c.SpecificPrice, "指定价").c_str());
}

void CTradeDlg::ApplyColors() {
  CDragBaseDlg::ApplyColors();
  // Before the controls are attached only the base class's part can run.
  if (!::IsWindow(m_priceMode.GetSafeHwnd())) return;
  m_priceMode.SetNormalColors(SchemeColor("PriceBtnBk"), SchemeColor("PriceBtnText"));
  m_priceMode.SetCheckedColors(SchemeColor("PriceBtnBk"), SchemeColor("PriceBtnHighlightText"));
  m_priceMode.SetBorderColor(SchemeColor("PriceBtnBorder"));
  for (CGuiColorButton* button : {&m_askButton, &m_bidButton}) {
    button->SetNormalColors(SchemeColor("clrbk"), SchemeColor("clrText"));
    button->SetCheckedColors(SchemeColor("clrbk"), SchemeColor("clrText"));
    button->SetHoverColors(SchemeColor("clrbk"), SchemeColor("clrText"));
    button->SetBorderColor(SchemeColor("clrbk"));
  }
  for (CScrollEditEx* edit : {&m_amount, &m_price}) {
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
  }
  Invalidate();
}

void CTradeDlg::ApplyFonts() {
  if (!::IsWindow(m_amount.GetSafeHwnd())) return;
  CFont* system = CFont::FromHandle(SchemeFont("System"));
  // Every child gets the general font first and the special fonts follow. The other way round,
  // this loop would overwrite them.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(system->GetSafeHandle()), FALSE);
  CFont* big = CFont::FromHandle(SchemeFont("BigFont"));
  m_amount.SetEditFont(big);
  m_price.SetEditFont(big);
  m_inst.SetFont(CFont::FromHandle(SchemeFont("ProCode")), FALSE);
  for (int id : {IDC_TRADE_MAX_LABEL, IDC_TRADE_MAX, IDC_TRADE_UP_PICTURE, IDC_TRADE_UP_LIMIT, IDC_TRADE_ASK_LABEL,
                 IDC_TRADE_ASK, IDC_TRADE_ASK_SLASH, IDC_TRADE_ASK_LOT, IDC_TRADE_BID_LABEL, IDC_TRADE_BID,
                 IDC_TRADE_BID_SLASH, IDC_TRADE_BID_LOT, IDC_TRADE_DOWN_PICTURE, IDC_TRADE_DOWN_LIMIT})
    if (CWnd* item = GetDlgItem(id)) item->SetFont(CFont::FromHandle(SchemeFont("TradeLimit")), FALSE);
}

// ---- the instrument and its market ----

int CTradeDlg::MarketKind() const {
  // The instrument is looked up before its kind is asked for, so an id the instrument list does
  // not hold counts as unlisted instead of reaching GetInstKind.
  if (m_currentInst.instId.empty() || CInstMgr::Instance().FindInst(m_currentInst) == nullptr) return kMarketUnlisted;
  return CInstMgr::Instance().GetInstKind(m_currentInst);
}

// Makes an instrument the current one and rebuilds what depends on it. With no cached quote the
// panel shows an empty quote carrying the key, so the previous instrument's prices do not remain
// on screen.
void CTradeDlg::LoadInstrument(const InstKey& key) {
  QuoteRecord quote;
  quote.key = key;
  if (!CQuoteCache::Instance().FindQuote(quote)) {
    quote = QuoteRecord();
    quote.key = key;
  }
  // Set before MarketKind is asked, because that and the calls below read m_currentInst.
  m_currentInst = key;
  switch (MarketKind()) {
    case kMarketDeferred:
      // A kind within the deferred range survives the change of instrument; one outside it,
      // perhaps left by another market, becomes open.
      if (m_tradeKind < kKindOpen || m_tradeKind > kTradeTypeNeutral) m_tradeKind = kKindOpen;
      break;
    case kMarketSpot:
      m_tradeKind = kKindSpot;
      break;
    case kMarketForward:
      m_tradeKind = kKindForward;
      break;
    default:
      break;
  }
  ApplyMarketState();
  UpdateOrderButtonCaption();
  UpdatePositionText();
  SetPriceSpinByTick(&m_price, key.instId);
  // The default price is taken from the local quote because m_quote still holds the previous
  // instrument's until UpdateQuote runs; DefaultPrice would answer for the old one. It is filled
  // in even when the price does not follow the market, since a price typed for another instrument
  // means nothing here.
  if (PriceEditEnabled()) SetPriceText(GetDefaultOrderPriceValue(quote, ShownSide()));
  UpdateQuote(quote);
  // Comes last, as it reads the price and the kind that the steps above have just set.
  UpdateMaxAmount();
}

// The edit's enabled state is itself the record of whether a price may be entered; the panel keeps
// no flag of its own. The cast is there because the method is const and IsEditEnabled is called on
// a non-const control.
bool CTradeDlg::PriceEditEnabled() const { return const_cast<CScrollEditEx&>(m_price).IsEditEnabled(); }

// Reads the selector rather than m_bs. Any value other than 2 counts as side 1, so a caller gets a
// usable side even when none is selected.
int CTradeDlg::ShownSide() const { return const_cast<CMyBSCtrl&>(m_side).GetBS() == 2 ? 2 : 1; }

// Rebuilds the list and tries to keep the selection. If the earlier code is no longer listed, for
// example any code but "0" when ordinaryOnly is set, the selection falls back to "0".
void CTradeDlg::FillOrderCommands(bool ordinaryOnly) {
  const std::string selected = m_orderCommand.GetCurData();
  m_orderCommand.ClearItems();
  int index = 0;
  for (const auto& command : kOrderCommands) {
    if (ordinaryOnly && std::string(command.code) != "0") continue;
    m_orderCommand.InsertItem(index++, command.text, command.code);
  }
  if (selected.empty() || !m_orderCommand.SelectByData(selected)) m_orderCommand.SelectByData("0");
}

// Brings the controls in line with the market, m_tradeKind and the selected instruction. It may be
// called repeatedly: a price box that is already open keeps its text, and the box is emptied only
// when it changes from locked to open.
void CTradeDlg::ApplyMarketState() {
  switch (MarketKind()) {
    case kMarketSpot:
    case kMarketForward:
      FillOrderCommands(false);
      m_tradeType.EnableWindow(FALSE);
      m_openClose.EnableButtons(FALSE);
      // The box was locked, so its text is the "--" of a delivery kind or a price filled in for a
      // market order. Neither is the customer's own, so it is cleared.
      if (!PriceEditEnabled()) {
        m_priceMode.EnableWindow(TRUE);
        m_price.EnableEdit(true);
        m_price.SetText("", false);
      }
      break;
    case kMarketDeferred:
      m_tradeType.EnableWindow(TRUE);
      if (IsDeliveryTradeKind(m_tradeKind)) {
        // Delivery kinds take the ordinary instruction only and carry no price, so open/close, the
        // price mode and the price box are all locked.
        FillOrderCommands(true);
        m_openClose.EnableButtons(FALSE);
        m_priceMode.EnableWindow(FALSE);
        m_price.EnableEdit(false);
        m_price.SetText(kTradeNoPrice, false);
      } else {
        FillOrderCommands(false);
        m_openClose.EnableButtons(TRUE);
        m_openClose.SetKP(m_tradeKind);
        m_priceMode.EnableWindow(TRUE);
        if (!PriceEditEnabled()) {
          m_price.EnableEdit(true);
          m_price.SetText("", false);
        }
      }
      break;
    default:
      break;
  }
  // Must stay after the switch. FillOrderCommands may have reset the instruction to "0", and the
  // branches above may have opened the price box, which a market order locks again whatever the
  // market.
  if (IsMarketOrderType(m_orderCommand.GetCurData())) {
    m_priceMode.EnableWindow(FALSE);
    FillMarketPrice();
    m_price.EnableEdit(false);
  }
}

void CTradeDlg::FillMarketPrice() {
  double price = 0;
  // Side 1 takes the ask and any other side the bid, the price on the opposite side of the book.
  // The price starts at 0, which is what shows if the cache writes nothing.
  CQuoteCache::Instance().GetQuoteValue(price, m_bs == 1 ? kPriceTypeAsk : kPriceTypeBid, m_currentInst);
  SetPriceText(price);
}

void CTradeDlg::SetPriceText(double price) {
  m_price.SetText(FormatInstPricePlain(price, m_currentInst.instId).c_str(), false);
}

// Answers from m_quote, so it is right only after UpdateQuote has stored the current instrument's
// quote.
double CTradeDlg::DefaultPrice(int side) const { return GetDefaultOrderPriceValue(m_quote, side); }

void CTradeDlg::UpdateOrderButtonCaption() {
  TradeType type;
  type.Set(m_bs, m_tradeKind);
  std::string name = GetTradeTypeName(type);
  // A side and kind that form no named trade type leave the button with the general caption
  // instead of a blank one.
  if (name.empty()) name = TradeCustomText(CLanguageMgr::Instance().Custom.TabTitleTrade, "竞价下单");
  m_orderButton.SetWindowText(name.c_str());
}

// Spot shows the usable stock in kilograms, deferred and forward the usable lots on the long and
// short side. In other markets the label is blanked.
void CTradeDlg::UpdatePositionText() {
  CWnd* label = GetDlgItem(IDC_TRADE_POSI);
  if (label == nullptr) return;
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  const CCustPosiCache& cache = CCustPosiCache::Instance();
  char text[128] = "";
  switch (MarketKind()) {
    case kMarketSpot: {
      // The stock is counted in grams: 1500 becomes 1.5 kilograms, passed on with three decimals.
      const double kilograms = cache.GetStorCanUse(m_currentInst) / 1000.0;
      std::snprintf(text, sizeof text, "%s %s", FormatAmount(kilograms, 3).c_str(),
                    TradeCustomText(custom.Kg, "千克").c_str());
      break;
    }
    case kMarketDeferred:
    case kMarketForward: {
      int longSide = 0, shortSide = 0;
      // A copy of the map is walked, not the cache's own. Entries are matched by instrument id
      // alone, and both counts stay 0 if nothing matches.
      const PosiMap map = MarketKind() == kMarketDeferred ? cache.CopyPosiMap() : cache.CopyForwardPosiMap();
      for (const auto& entry : map)
        if (entry.first.instId == m_currentInst.instId) {
          longSide = entry.second.longSide.counts[kPosiCanUse];
          shortSide = entry.second.shortSide.counts[kPosiCanUse];
        }
      std::snprintf(text, sizeof text, "%s:%d %s:%d", TradeCustomText(custom.PosiLong, "多").c_str(), longSide,
                    TradeCustomText(custom.PosiShort, "空").c_str(), shortSide);
      break;
    }
    default:
      break;
  }
  label->SetWindowText(text);
}

// Works from what the controls hold at this moment, so call it after a change has reached them.
// The result is shown and also kept in m_maxAmount, the limit that CheckAmount is given before
// sending.
void CTradeDlg::UpdateMaxAmount() {
  OrderParam order = BuildOrderParam();
  m_maxAmount = CCustPosiCache::Instance().GetMaxOrderAmount(order);
  SetDlgItemInt(IDC_TRADE_MAX, UINT(m_maxAmount), TRUE);
}

void CTradeDlg::UpdateQuote(const QuoteRecord& quote) {
  m_quote = quote;
  const std::string& id = m_currentInst.instId;
  SetDlgItemText(IDC_TRADE_UP_LIMIT, FormatInstPrice(quote.GetField(QuoteRecord::kHighLimit), id).c_str());
  SetDlgItemText(IDC_TRADE_DOWN_LIMIT, FormatInstPrice(quote.GetField(QuoteRecord::kLowLimit), id).c_str());
  m_askButton.SetWindowText(FormatInstPrice(quote.GetField(QuoteRecord::kAsk1), id).c_str());
  m_bidButton.SetWindowText(FormatInstPrice(quote.GetField(QuoteRecord::kBid1), id).c_str());
  // The quantity is the field right after the price, so the ask quantity is read at kAsk1 + 1.
  SetDlgItemInt(IDC_TRADE_ASK_LOT, UINT(int(quote.GetField(QuoteRecord::kAsk1 + kLotsAfterPrice))), TRUE);
  SetDlgItemInt(IDC_TRADE_BID_LOT, UINT(int(quote.GetField(QuoteRecord::kBid1 + kLotsAfterPrice))), TRUE);
  m_askButton.Invalidate();
  m_bidButton.Invalidate();
  // A market order takes the new price although its box is locked. Otherwise the price changes
  // only while following, with an open box and no delivery kind; a fixed price is left alone.
  if (IsMarketOrderType(m_orderCommand.GetCurData())) FillMarketPrice();
  else if (m_followMarketPrice && ::IsWindow(m_side.GetSafeHwnd()) && !IsDeliveryTradeKind(m_tradeKind) &&
           PriceEditEnabled()) {
    // a key typed into the price whose notification is still queued behind
    // this quote ends the following now, so the typed price stands
    if (m_price.TypedSinceSet()) StopFollowing();
    else SetPriceText(DefaultPrice(ShownSide()));
  }
}

// Takes a snapshot of the order. Side and kind come from the members, price, quantity and
// instruction from the controls. An empty price or quantity gives 0, which is left for the order
// checks to judge.
OrderParam CTradeDlg::BuildOrderParam() const {
  OrderParam order;
  order.key = m_currentInst;
  order.tradeType.Set(m_bs, m_tradeKind);
  CScrollEditEx& price = const_cast<CScrollEditEx&>(m_price);
  CScrollEditEx& amount = const_cast<CScrollEditEx&>(m_amount);
  order.price = RoundOrderPrice(std::atof(RemoveCommas(price.GetText()).c_str()));
  order.amount = std::atoi(amount.GetText().c_str());
  // With the instruction row hidden the order is an ordinary one, whatever the combo still has
  // selected. IsWindowVisible also answers no while the panel or one of its parents is hidden.
  const bool commandShown = const_cast<CDataComb&>(m_orderCommand).IsWindowVisible() != FALSE;
  order.orderCmd = commandShown ? m_orderCommand.GetCurData() : std::string("0");
  return order;
}

// ---- the price ----

void CTradeDlg::TogglePriceMode() {
  m_followMarketPrice = !m_followMarketPrice;
  const CustomTexts& c = CLanguageMgr::Instance().Custom;
  m_priceMode.SetWindowText(m_followMarketPrice ? TradeCustomText(c.FollowMarketPrice, "跟盘价").c_str()
                                                : TradeCustomText(c.SpecificPrice, "指定价").c_str());
  // Switching the following on fills the price at once instead of waiting for the next quote.
  // Switching it off leaves the last price standing.
  if (m_followMarketPrice && PriceEditEnabled()) SetPriceText(DefaultPrice(ShownSide()));
}

// Does nothing if the price is already fixed, so callers need not test the mode first.
void CTradeDlg::StopFollowing() {
  if (m_followMarketPrice) TogglePriceMode();
}

// The price a customer picks by clicking is meant to stand, so following ends here; otherwise the
// next quote would replace it.
void CTradeDlg::TakeBestPrice(int side) {
  if (PriceEditEnabled()) SetPriceText(DefaultPrice(side));
  StopFollowing();
}

void CTradeDlg::OnPriceModeButton() {
  if (m_priceMode.IsWindowEnabled()) TogglePriceMode();
}

void CTradeDlg::OnAskButton() { TakeBestPrice(1); }
void CTradeDlg::OnBidButton() { TakeBestPrice(2); }

LRESULT CTradeDlg::OnPriceEdited(WPARAM how, LPARAM edit) {
  // Edits from other controls are ignored. The largest quantity is worked out again because the
  // order it is computed from includes the price.
  if (reinterpret_cast<CScrollEditEx*>(edit) == &m_price) {
    StopFollowing();
    UpdateMaxAmount();
  }
  return 0;
}

// ---- selectors ----

LRESULT CTradeDlg::OnInstrumentChanged(WPARAM wParam, LPARAM) {
  if (reinterpret_cast<CCmbProcode*>(wParam) != &m_inst) return 0;
  const InstKey key = m_inst.GetSelInst();
  // Choosing the same instrument again changes nothing, so a typed price and the chosen kind are
  // kept.
  if (!(key != m_currentInst)) return 0;
  LoadInstrument(key);
  if (!key.instId.empty()) {
    // Tells other windows which instrument was chosen; only the key is filled in. The order lives
    // on this stack frame, so a receiver must not keep the pointer. The panel does not register
    // for this group and so does not receive its own notice.
    OrderParam chosen;
    chosen.key = key;
    CMsgNotifyMgr::Instance().Notify(kGroupInstrumentChosen, kMsgOrderProposal, reinterpret_cast<WPARAM>(&chosen), 0);
  }
  return 0;
}

LRESULT CTradeDlg::OnSideChosen(WPARAM, LPARAM side) {
  // Stored first, because the caption, the market price and the largest quantity are all derived
  // from it.
  m_bs = int(side);
  ApplyMarketState();
  UpdateOrderButtonCaption();
  UpdateMaxAmount();
  // For a market order the box is locked and this is skipped; ApplyMarketState has by then filled
  // in the price for the new side.
  if (PriceEditEnabled() && m_followMarketPrice) SetPriceText(DefaultPrice(m_bs));
  return 0;
}

LRESULT CTradeDlg::OnOpenCloseChosen(WPARAM, LPARAM kind) {
  m_tradeKind = int(kind);
  ApplyMarketState();
  UpdateOrderButtonCaption();
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnTradeTypeChosen(WPARAM, LPARAM kind) {
  if (IsDeliveryTradeKind(int(kind))) {
    m_tradeKind = int(kind);
  } else {
    // Leaving a delivery kind takes side and kind back from the selectors. If the open/close
    // selector has nothing chosen (0), the kind is open.
    m_tradeKind = kKindOpen;
    m_bs = m_side.GetBS();
    const int openClose = m_openClose.GetKP();
    if (openClose != 0) m_tradeKind = openClose;
  }
  ApplyMarketState();
  UpdateOrderButtonCaption();
  UpdateMaxAmount();
  return 0;
}

void CTradeDlg::OnOrderCommandChanged() {
  ApplyMarketState();
  UpdateMaxAmount();
}

// ---- notifications ----

LRESULT CTradeDlg::OnQuoteUpdated(WPARAM wParam, LPARAM) {
  const QuoteRecord* quote = reinterpret_cast<const QuoteRecord*>(wParam);
  // The quotes of other instruments arrive through the same group and are dropped here.
  if (quote == nullptr || quote->key != m_currentInst) return 0;
  UpdateQuote(*quote);
  UpdateMaxAmount();
  return 0;
}

// The largest quantity rests on the holdings and the usable funds too: it
// follows them as it follows the quote, so that a closed market (no quote
// pushed) does not leave the count of before the holdings came.
LRESULT CTradeDlg::OnStorageUpdated(WPARAM, LPARAM) {
  if (MarketKind() == kMarketSpot) UpdatePositionText();
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnPositionsUpdated(WPARAM, LPARAM) {
  const int market = MarketKind();
  if (market == kMarketDeferred || market == kMarketForward) UpdatePositionText();
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnFundSummaryReplaced(WPARAM, LPARAM) {
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnTradeOptionsSaved(WPARAM, LPARAM) {
  // Reading the option again also ends a showing of the row that a proposal had switched on for
  // the run.
  m_showDeferMode = CConfigMgr::Instance().m_ShowDeferMode;
  ApplyRowOptions();
  // The rows must be settled first, since the size is measured from the visible controls, and the
  // layout is recalculated last so that it sees the new minimum.
  UpdatePreferredSize();
  CDragMgr::Instance().RecalcLayout();
  return 0;
}

// Fills the panel from a proposal and, with a nonzero sendFlag, also sends it. The caller's record
// is changed in place: price rounded, instruction defaulted and, when sending, side and kind
// completed. Returns 0 if there is no order or the panel is not visible, 1 once the proposal was
// taken.
LRESULT CTradeDlg::OnOrderProposal(WPARAM wParam, LPARAM sendFlag) {
  OrderParam* order = reinterpret_cast<OrderParam*>(wParam);
  if (order == nullptr || !IsWindowVisible()) return 0;
  order->price = RoundOrderPrice(order->price);
  // A proposal without an instruction is an ordinary order.
  if (order->orderCmd.empty()) order->orderCmd = "0";
  m_inst.SelectInst(order->key);
  // A side or kind of 0 means the proposal does not name one, so the panel's present choice stays.
  if (order->tradeType.bs != 0) m_bs = order->tradeType.bs;
  m_side.SetBS(m_bs);
  if (order->tradeType.kind != 0) m_tradeKind = order->tradeType.kind;
  if (IsDeliveryTradeKind(order->tradeType.kind)) {
    m_tradeType.SetTradeType(order->tradeType.kind);
    if (!m_showDeferMode) {
      m_showDeferMode = true;  // for this run only
      ApplyRowOptions();
    }
  } else {
    // The kind may be 0 here. For a deferred instrument LoadInstrument then sets the selector
    // again from m_tradeKind.
    m_openClose.SetKP(order->tradeType.kind);
    m_tradeType.SetTradeType(kKindOpen);
  }
  // Needs m_bs and m_tradeKind from above and may itself change the kind, for instance to the spot
  // kind. That is why the trade type is completed only afterwards.
  LoadInstrument(order->key);
  if (sendFlag != 0) order->tradeType.Set(m_bs, m_tradeKind);
  // Has to follow LoadInstrument, which puts the default price in the box.
  if (PriceEditEnabled()) SetPriceText(order->price);
  m_amount.SetText(std::to_string(order->amount).c_str(), false);
  if (sendFlag != 0 && CheckAmount(*order, &m_amount.GetEdit(), m_maxAmount) &&
      CheckPrice(*order, &m_price.GetEdit()) && ConfirmOrder(*order)) {
    RspPlaceOrder rsp;
    if (SendCheckedOrder(rsp, *order, OrderTipMode(), false, true) == 0)
      ClearAfterOrder(CConfigMgr::Instance().m_RiskClearMode);
  }
  // Without this the next quote would overwrite the proposed price.
  StopFollowing();
  UpdateMaxAmount();
  // A tab control that holds the panel shows its page.
  SendMessage(kMsgActivatePageKind, WPARAM(kTradePanelKind), 0);
  return 1;
}

// ---- sending ----

void CTradeDlg::OnOrderButton() { SendOrder(); }

void CTradeDlg::SendOrder() {
  // One snapshot is checked, confirmed and sent, so a quote that moves the price box in the
  // meantime does not alter the order. The confirmation stands last and is reached only by an
  // order that passed the checks.
  const OrderParam order = BuildOrderParam();
  if (!CheckInstAndDirection(order) || !CheckAmount(order, &m_amount.GetEdit(), m_maxAmount) ||
      !CheckPrice(order, &m_price.GetEdit()) || !ConfirmOrder(order))
    return;
  RspPlaceOrder rsp;
  if (SendCheckedOrder(rsp, order, OrderTipMode(), true, true) == 0)
    ClearAfterOrder(CConfigMgr::Instance().m_RiskClearMode);
}

void CTradeDlg::OnPreOrderButton() {
  const OrderParam order = BuildOrderParam();
  // Tested before the other checks, since no correction of price or quantity would help. There is
  // no ConfirmOrder here: the order goes on to the setting dialog.
  if (order.orderCmd != "0") {
    CAppContext::Instance().ShowMessage("预埋单只支持普通下单指令！", this);
    return;
  }
  if (!CheckInstAndDirection(order) || !CheckAmount(order, &m_amount.GetEdit(), m_maxAmount) ||
      !CheckPrice(order, &m_price.GetEdit()))
    return;
  CPreOrderSettingDlg dialog(order, this);
  dialog.DoModal();
}

// Empties as much as the mode asks for. A mode other than the three named leaves the panel as it
// is, ready for the same order again.
void CTradeDlg::ClearAfterOrder(int mode) {
  switch (mode) {
    case kClearAll:
      m_inst.SetWindowText("");
      SetDlgItemText(IDC_TRADE_POSI, "");
      m_side.SetBS(0);
      m_openClose.SetKP(0);
      m_tradeType.SetTradeType(0);
      SetDlgItemText(IDC_TRADE_MAX, "0");
      // Cleared before UpdateQuote, which formats its prices by this id.
      m_currentInst.instId.clear();
      UpdateQuote(QuoteRecord());
      m_amount.SetText("", false);
      // Must come after UpdateQuote, which can write a price into the box while the panel follows
      // the market.
      m_price.SetText("", false);
      break;
    case kClearPriceAndAmount:
      m_amount.SetText("", false);
      m_price.SetText("", false);
      break;
    case kClearAmount:
      m_amount.SetText("", false);
      break;
    default:
      break;
  }
}

// ---- rows, size, menus ----

void CTradeDlg::ShowRow(int index, bool show) {
  for (HWND window : m_rows[index].windows) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

// Shifts from the present position, so calling it twice moves the row twice. The window rectangle
// is in screen coordinates and is converted, because a child is placed relative to its parent.
void CTradeDlg::MoveRow(int index, int dy) {
  for (HWND window : m_rows[index].windows) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(window, nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Moves rows only when an option differs from what is shown, which keeps the relative shifts from
// adding up. With both rows hidden, row 1 stands 15 higher and rows 2 and 3 stand 15 + 17 = 32
// higher. Row 3 moves even while hidden, so showing it again brings it back to its place.
void CTradeDlg::ApplyRowOptions() {
  const bool showDefer = m_showDeferMode;
  const bool showOrderType = CConfigMgr::Instance().m_ShowOrderType;
  if (showDefer != m_deferRowShown) {
    ShowRow(0, showDefer);
    for (int k : {1, 2, 3}) MoveRow(k, showDefer ? kDeferRowShift : -kDeferRowShift);
    m_deferRowShown = showDefer;
  }
  if (showOrderType != m_orderTypeRowShown) {
    ShowRow(3, showOrderType);
    for (int k : {2, 3}) MoveRow(k, showOrderType ? kOrderTypeRowShift : -kOrderTypeRowShift);
    m_orderTypeRowShown = showOrderType;
  }
  Invalidate();
}

void CTradeDlg::UpdatePreferredSize() {
  int height = kPreferredHeight;
  // With both optional rows off the height is 250 - 30 - 20 = 200. If the lowest visible control
  // then ends at 210, the panel asks for 210 + 4 = 214 instead.
  if (!CConfigMgr::Instance().m_ShowOrderType) height -= kNoOrderTypeHeightCut;
  if (!m_showDeferMode) height -= kNoDeferModeHeightCut;
  // The rows are laid out in the dialog font's units: where that font makes
  // them taller than the height above allows, the panel asks for the room
  // its lowest row takes, so that the order buttons show whole.
  int bottom = 0;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The style bit is read because IsWindowVisible would report each child as hidden while the
    // panel itself is not yet shown, as during OnInitDialog.
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    bottom = std::max(bottom, static_cast<int>(rect.bottom));
  }
  SetMinSize(kPreferredWidth, std::max(height, bottom + kBelowLowestRow));
}

void CTradeDlg::OnHelpButton() { ShowOrderCommandHelp(); }

std::string CTradeDlg::HelpTitle() const { return m_texts.GetString("order_type_help_title", "指令类型说明"); }

void CTradeDlg::ShowOrderCommandHelp() {
  const std::string title = HelpTitle();
  std::string text = m_texts.GetString("order_type_help", "");
  // The language file spells a line break as the four characters \r\n. Each is replaced by the two
  // real ones and the search goes on behind them: a break found at 1 is replaced and the search
  // resumes at 3.
  for (std::string::size_type at = text.find("\\r\\n"); at != std::string::npos; at = text.find("\\r\\n", at))
    text.replace(at, 4, "\r\n"), at += 2;
  CAppContext::Instance().ShowMessageBox(text, title, this, MB_OK);
}

void CTradeDlg::OnRButtonDown(UINT flags, CPoint point) {
  CMenu menu;
  if (menu.CreatePopupMenu()) {
    menu.AppendMenu(MF_STRING, kTradeCommandSetSelfContract,
                    TradeCustomText(CLanguageMgr::Instance().Custom.SetSelfContract, "设置自选合约").c_str());
    // The click comes in client coordinates, while TrackPopupMenu wants screen coordinates. The
    // chosen item returns to this window as a command and reaches OnSetSelfContract through the
    // message map.
    CPoint screen = point;
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  }
  CDragBaseDlg::OnRButtonDown(flags, point);
}

void CTradeDlg::OnSetSelfContract() {
  CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, kOptionsFavouritePage, 0);
}

void CTradeDlg::ToggleTopMost() {
  // Flipped first, since both the window order and the menu caption below are taken from the new
  // value. Position and size are passed on unchanged.
  m_topMost = !m_topMost;
  CRect rect;
  GetWindowRect(&rect);
  ::SetWindowPos(m_hWnd, m_topMost ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW);
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->ModifyMenu(2, MF_BYPOSITION | MF_STRING, kSysCommandTopMost, m_topMost ? "取消置顶" : "置顶");
}

void CTradeDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if (id == kSysCommandTopMost) ToggleTopMost();
  // The base gets every command, so that moving, closing and the like keep working.
  CDragBaseDlg::OnSysCommand(id, lParam);
}
