/*
 * Runs the window for trading in price-fixing sessions, in a form for gold and silver instruments
 * and in a form for silver alone, told apart by m_silverWindow. Reload empties the displays and
 * refills them from the stored records, and later records arrive as notification messages that go
 * through the same display methods. The state comes first: ApplyState sets the session, round and
 * state key against which quotes, statistics and fixing prices are matched. A one-second timer
 * advances a copy of the server's clock and the countdown of the running phase. Declarations are
 * sent with the session, round and price last applied, after a check of the state.
 */
#include "client/fixing/FPTradeDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/business/FareMgr.h"
#include "client/business/FpSessionMgr.h"
#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"
#include "client/fixing/FixingResource.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/messages/MsgFixing.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
const char kSilverName[] = "白银";

// The seven quote cells in the order of the round values.
constexpr int kQuoteCells[] = {IDC_FP_QT_PRICE,  IDC_FP_QT_ADJUST, IDC_FP_QT_BID, IDC_FP_QT_ASK,
                               IDC_FP_QT_MRDIFF, IDC_FP_QT_FR,     IDC_FP_DIFF};
// The hidden group boxes of the seven control groups and the panel each
// group sits in.
constexpr int kGroupBoxes[] = {IDC_FP_G_TITLE, IDC_FP_G_ROUND, IDC_FP_G_QUOTE, IDC_FP_G_BUY,
                               IDC_FP_G_SELL,  IDC_FP_G_FUND,  IDC_FP_G_STAT};
// Runs parallel to kGroupBoxes. Panels 1 and 3 are missing because they hold the list tabs and the
// price text instead of a group. Positions 3 and 4 must stay the buy and sell groups, as
// EnablePanel addresses them by number.
constexpr int kGroupPanels[] = {0, 2, 4, 5, 6, 7, 8};
// Buys stand at even positions and sells at odd ones. ShowStats adds up its totals by that rule,
// so a new cell must keep the alternation.
constexpr int kStatCells[] = {IDC_FP_LR_MR_BUY, IDC_FP_LR_MR_SELL, IDC_FP_LR_FR_BUY, IDC_FP_LR_FR_SELL,
                              IDC_FP_MR_BUY,    IDC_FP_MR_SELL,    IDC_FP_FR_BUY,    IDC_FP_FR_SELL};

std::string FpIntText(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return text;
}
}  // namespace

// The second continuation box has a different id in each window, so both ids lead to
// OnContinuationB. The messages that bring a record carry a pointer to its fields in wParam.
BEGIN_MESSAGE_MAP(CFPTradeDlg, CHostedDialog)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_FP_ADD_BUY, OnAddBuy)
ON_BN_CLICKED(IDC_FP_CUT_BUY, OnCutBuy)
ON_BN_CLICKED(IDC_FP_REVOKE_BUY, OnRevokeBuy)
ON_BN_CLICKED(IDC_FP_ADD_SELL, OnAddSell)
ON_BN_CLICKED(IDC_FP_CUT_SELL, OnCutSell)
ON_BN_CLICKED(IDC_FP_REVOKE_SELL, OnRevokeSell)
ON_BN_CLICKED(IDC_FP_REFRESH, OnRefresh)
ON_BN_CLICKED(IDC_FP_CONT_A, OnContinuationA)
ON_BN_CLICKED(IDC_FP_CONT_B, OnContinuationB)
ON_BN_CLICKED(IDC_FP_CONT_AG_B, OnContinuationB)
ON_MESSAGE(fpmsg::kStorageChanged, OnStorageChanged)
ON_MESSAGE(fpmsg::kFundChanged, OnFundChanged)
ON_MESSAGE(fpmsg::kOpened.message, OnOpened)
ON_MESSAGE(fpmsg::kFixingPrice.message, OnFixingPrice)
ON_MESSAGE(fpmsg::kInstState.message, OnInstState)
ON_MESSAGE(fpmsg::kQuote.message, OnQuote)
ON_MESSAGE(fpmsg::kDeclStat.message, OnDeclStat)
ON_MESSAGE(fpmsg::kServerTime.message, OnServerTime)
ON_MESSAGE(fpmsg::kAgInstState.message, OnAgInstState)
ON_MESSAGE(fpmsg::kAgQuote.message, OnAgQuote)
END_MESSAGE_MAP()

CFPTradeDlg::CFPTradeDlg(CWnd* parent, bool hosted) : CFPTradeDlg(IDD_FP_TRADE, parent, hosted, false) {}

// The silver lists exist in both windows, since the general one can also show a silver instrument.
// The gold lists stay null in the silver window, so code shared by both has to test them. The tick
// source is a member function object, so that the clock does not depend on GetTickCount directly.
CFPTradeDlg::CFPTradeDlg(UINT templateId, CWnd* parent, bool hosted, bool silverWindow)
    : CHostedDialog(templateId, parent, hosted),
      m_silverWindow(silverWindow),
      m_secondBox(silverWindow ? IDC_FP_CONT_AG_B : IDC_FP_CONT_B),
      m_priceText(nullptr),
      m_silverFixing(new CFPAGFixingPriceFlowDlg),
      m_silverOrders(new CFPAGOrderFlowDlg),
      m_tickSource([] { return uint32_t(::GetTickCount()); }) {
  if (!silverWindow) {
    m_goldFixing.reset(new CFPFixingPriceFlowDlg);
    m_goldOrders.reset(new CFPOrderFlowDlg);
  }
  m_quoteTexts.fill("--");
}

CFPTradeAGDlg::CFPTradeAGDlg(CWnd* parent, bool hosted) : CFPTradeDlg(IDD_FP_TRADE_AG, parent, hosted, true) {}

CFPTradeDlg::~CFPTradeDlg() = default;

void CFPTradeDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FP_PROD, m_combo);
  DDX_Control(exchange, IDC_FP_BUY_QTY, m_buyQty);
  DDX_Control(exchange, IDC_FP_SELL_QTY, m_sellQty);
  for (size_t i = 0; i < m_quotes.size(); ++i) DDX_Control(exchange, kQuoteCells[i], m_quotes[i]);
}

// Used both to register and to unregister, so the result must be the same at both times. It
// depends on nothing but the kind of window.
std::vector<int> CFPTradeDlg::NotifyIds() const {
  if (m_silverWindow)
    return {fpmsg::kStorageGroup,  fpmsg::kFundGroup,      fpmsg::kFixingPrice.id, fpmsg::kDeclStat.id,
            fpmsg::kServerTime.id, fpmsg::kAgInstState.id, fpmsg::kAgQuote.id};
  return {fpmsg::kStorageGroup,   fpmsg::kFundGroup, fpmsg::kOpened.id,   fpmsg::kFixingPrice.id,
          fpmsg::kInstState.id,   fpmsg::kQuote.id,  fpmsg::kDeclStat.id, fpmsg::kServerTime.id,
          fpmsg::kAgInstState.id, fpmsg::kAgQuote.id};
}

// Each text is looked up in the language file, with the Chinese wording as the fallback. The two
// windows share one label table, which works because SetText ignores an id that the dialog does
// not have.
void CFPTradeDlg::LoadTexts() {
  CIniSection menu;
  menu.LoadLanguageSection("Menu");
  SetWindowText(m_silverWindow ? menu.GetString("FpTradeAG", std::string(kSilverName) + "定价交易").c_str()
                               : menu.GetString("FpTrade", "定价交易").c_str());
  CIniSection custom;
  custom.LoadLanguageSection("Custom");
  SetText(IDC_FP_REFRESH, custom.GetString("refresh", "刷新"));
  CIniSection texts;
  texts.LoadLanguageSection("FpTrade");
  const std::string colon = CLanguageMgr::Instance().GetColon();
  struct Label {
    int id;
    const char* key;
    const char* text;
    // The colon comes from the language manager, so the row just says whether one follows, and the
    // texts themselves must not contain it.
    bool colon;
  };
  static const Label labels[] = {{2316, "count_start_time", "下个场次开始时间", true},
                                 {2318, "proc_code", "合约代码", true},
                                 {2323, "add_buy", "增量买", false},
                                 {2324, "cut_buy", "减量买", false},
                                 {2325, "revoke_buy", "全撤", false},
                                 {2418, "max_buy", "最多可申报", false},
                                 {2327, "buy", "合计买量", false},
                                 {2330, "count_buy", "手", false},
                                 {2331, "add_sell", "增量卖", false},
                                 {2332, "cut_sell", "减量卖", false},
                                 {2333, "revoke_sell", "全撤", false},
                                 {2419, "max_sell", "最多可申报", false},
                                 {2335, "sell", "合计卖量", false},
                                 {2338, "count_sell", "手", false},
                                 {2339, "qt_price", "价格", false},
                                 {2341, "qt_adjust", "变动", false},
                                 {2343, "qt_bidlot", "市场买量", false},
                                 {2345, "qt_asklot", "市场卖量", false},
                                 {2347, "qt_mr_diff_amount", "市场申报量差", false},
                                 {2349, "qt_fr_amount", "补充申报量差", false},
                                 {2351, "curr_bal", "当前余额", true},
                                 {2353, "curr_amt", "当前库存", true},
                                 {2355, "can_use_bal", "当前可用", true},
                                 {2357, "can_use_amt", "可用库存", true},
                                 {2360, "lr_mr_amount", "上轮市场申报", true},
                                 {2420, "buy2", "买", false},
                                 {2421, "sell2", "卖", false},
                                 {2365, "lr_fr_amount", "上轮补充申报", true},
                                 {2368, "mr_amount", "本轮市场申报", true},
                                 {2371, "fr_amount", "本轮补充申报", true},
                                 {2375, "total", "当前头寸", true},
                                 {2394, "diff_erence", "总量差", false}};
  for (const Label& label : labels)
    SetText(label.id, texts.GetString(label.key, label.text) + (label.colon ? colon : ""));
}

// A font that the scheme does not supply leaves the control with the one it has. The window checks
// let this run before the price text exists.
void CFPTradeDlg::ApplyFonts() {
  auto font = [this](int id, const char* key) {
    HFONT handle = SchemeFont(key);
    if (CWnd* item = GetDlgItem(id); item && handle) item->SendMessage(WM_SETFONT, WPARAM(handle), TRUE);
  };
  for (int id : kQuoteCells) font(id, "FPQt");
  font(IDC_FP_ROUND, "FPRound");
  for (int id : {IDC_FP_NEXT, IDC_FP_MR_CAPTION, IDC_FP_MR_COUNT, IDC_FP_FR_CAPTION, IDC_FP_FR_COUNT})
    font(id, "FPBalanceTime");
  if (HFONT system = SchemeFont("System"); system && ::IsWindow(m_priceText.GetSafeHwnd()))
    m_priceText.SendMessage(WM_SETFONT, WPARAM(system), TRUE);
  if (HFONT number = SchemeFont("FPEditEnterNum"))
    for (CScrollEditEx* edit : {&m_buyQty, &m_sellQty}) edit->SetEditFont(CFont::FromHandle(number));
}

void CFPTradeDlg::ApplyColors() {
  for (CScrollEditEx* edit : {&m_buyQty, &m_sellQty}) {
    if (!::IsWindow(edit->GetSafeHwnd())) continue;
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
  }
}

// The picture is composed in memory and copied in one step, so the splitter fill does not flash
// through. Since Layout leaves two pixels between panels, the splitter colour remains visible
// there as lines.
void CFPTradeDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  CMDC memory(m_hWnd, client.right - client.left, client.bottom - client.top);
  // The gaps between the panels in the splitter colour, the panels in the
  // window's background.
  memory.FillSolid(SchemeColor("clrSplitter"));
  const COLORREF back = SchemeColor("clrbk");
  for (const RECT& panel : m_panels) FillRectColor(memory.GetSafeHdc(), panel, back);
  memory.BitBltTo(paint, client);
  ::EndPaint(m_hWnd, &ps);
}

// The order of the steps matters. The tab, the price text and the groups must exist before the
// window is resized, because resizing runs Layout. The clock is synchronised before Reload, whose
// countdown and next start time depend on it, and the continuation query follows Reload because it
// needs the session.
BOOL CFPTradeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  CRect listRect;
  GetDlgItem(IDC_FP_G_LISTS)->GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  m_tab.Create(WS_CHILD | WS_VISIBLE, listRect, this, IDC_FP_TAB);
  m_priceText.CreateChild(this);
  // Empty until the first layout, so that no control group takes it in.
  m_priceText.MoveWindow(0, 0, 0, 0);
  m_priceText.ShowWindow(SW_SHOW);
  // The four lists are children of the tab control. The gold entries are null in the silver window
  // and are skipped.
  for (CFPFlowPanel* panel :
       {static_cast<CFPFlowPanel*>(m_goldFixing.get()), static_cast<CFPFlowPanel*>(m_goldOrders.get()),
        static_cast<CFPFlowPanel*>(m_silverFixing.get()), static_cast<CFPFlowPanel*>(m_silverOrders.get())})
    if (panel) panel->Create(&m_tab);
  // The silver window keeps these two tabs for good. The general window picks its tabs in
  // ChooseFlowTabs on each Reload, according to the instrument.
  if (m_silverWindow) {
    m_tab.AddTab(m_silverFixing->m_hWnd, "定价信息");
    m_tab.AddTab(m_silverOrders->m_hWnd, "申报流水");
  }
  // The groups take in the controls their boxes meet; the instrument combo
  // counts with its closed field, as the system measures a drop-down list,
  // not with the height that includes its list.
  CRect combo;
  m_combo.GetWindowRect(&combo);
  // Index -1 asks for the height of the closed field, and 6 is added for its border. With 16 the
  // field becomes 22, and a control 120 high shrinks to 22 until the groups are collected. A
  // failed call returns -1 and gives 5, which the test for more than 6 rejects.
  const int field = int(m_combo.SendMessage(CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6;
  const bool tall = field > 6 && combo.Height() > field;
  if (tall) m_combo.SetWindowPos(nullptr, 0, 0, combo.Width(), field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (size_t i = 0; i < m_groups.size(); ++i) {
    m_groups[i].SetParent(m_hWnd);
    m_groups[i].CollectInside(GetDlgItem(kGroupBoxes[i])->m_hWnd);
  }
  if (tall)
    m_combo.SetWindowPos(nullptr, 0, 0, combo.Width(), combo.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes after the groups are collected, since Layout moves them by the rectangles they have
  // taken in.
  SetWindowPos(nullptr, 0, 0, 980, 600, SWP_NOMOVE | SWP_NOZORDER);
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Register(id, m_hWnd);
  // The fee rates of the largest declarable quantities.
  CSGEFareMgr::Instance().LoadFareRates();

  CAppContext& app = CAppContext::Instance();
  char customer[256];
  std::snprintf(customer, sizeof customer, "%s（%s）", app.GetAcctNo().c_str(), app.GetCustAbbr().c_str());
  SetText(IDC_FP_CUST, customer);

  m_combo.SetOptions(1, 5, false, CCmbProcode::kSourceListAndTable, nullptr, nullptr, true,
                     m_silverWindow ? "SHAG" : "");
  m_combo.ReloadItems(true);
  m_inst = m_combo.GetSelInst();
  SetAmountSpinRange(&m_buyQty, 1);
  SetAmountSpinRange(&m_sellQty, 1);
  ApplyColors();
  ApplyFonts();

  // With the last tick at zero the clock has no starting point yet; SyncClock sets one when it
  // succeeds.
  m_clock.lastTick = 0;
  KillTimer(kClockTimer);
  SetTimer(kClockTimer, 1000, nullptr);
  SyncClock();
  Reload();
  QueryContinuation();
  Layout();
  return TRUE;
}

// The base class handles the command first, and its result is returned unchanged. The instrument
// is then read back from the combo, and everything shown is rebuilt for it.
BOOL CFPTradeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const BOOL handled = CBaseDialog::OnCommand(wParam, lParam);
  if (LOWORD(wParam) == IDC_FP_PROD && HIWORD(wParam) == CBN_SELCHANGE) {
    m_inst = m_combo.GetSelInst();
    Reload();
  }
  return handled;
}

// If the combo ends up with no selection, the requested key is used as it stands, so the window
// can also show an instrument that its list does not offer.
void CFPTradeDlg::SelectInst(const InstKey& key) {
  m_combo.SelectInst(key);
  m_inst = m_combo.GetSelInst().instId.empty() ? key : m_combo.GetSelInst();
  Reload();
}

void CFPTradeDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  Layout();
  Invalidate();
}

// The left column is 760 wide whatever the window's size, and the lists take the rest: in a
// rectangle from 0 to 980 they run from 762 to 980, 218 pixels. The last panel on the left takes
// the remaining height.
void CFPTradeDlg::Layout() {
  // Size messages can arrive while the dialog is still being created, before there is a tab or a
  // group to place.
  if (!::IsWindow(m_tab.GetSafeHwnd())) return;
  const CRect c = GetLayoutRect();
  const int L = c.left, T = c.top, R = c.right, B = c.bottom;
  m_panels = {RECT{L, T, R, T + 40},
              RECT{L + 762, T + 42, R, B},
              RECT{L, T + 42, L + 558, T + 112},
              RECT{L + 560, T + 42, L + 760, T + 112},
              RECT{L, T + 114, L + 760, T + 174},
              RECT{L, T + 176, L + 379, T + 301},
              RECT{L + 381, T + 176, L + 760, T + 301},
              RECT{L, T + 303, L + 760, T + 368},
              RECT{L, T + 370, L + 760, B}};
  for (size_t i = 0; i < m_groups.size(); ++i) {
    const RECT& panel = m_panels[size_t(kGroupPanels[i])];
    const RECT& group = m_groups[i].GetRect();
    // The shift is measured from where the group stands now, to leave margins of 10 and 5 pixels
    // inside its panel. A group at 600 in a panel starting at 560 moves by 560 + 10 - 600 = -30.
    POINT delta{panel.left + 10 - group.left, panel.top + 5 - group.top};
    m_groups[i].Move(&delta);
  }
  const RECT& lists = m_panels[1];
  m_tab.MoveWindow(lists.left, lists.top, lists.right - lists.left, lists.bottom - lists.top);
  m_tab.Relayout();
  const RECT& text = m_panels[3];
  m_priceText.MoveWindow(text.left, text.top, text.right - text.left, text.bottom - text.top);
}

// Gives the group's distance from the corner of its panel. Layout aims at 10 and 5, so other
// values mean that the group was not placed by it.
POINT CFPTradeDlg::GroupOffset(int group) const {
  const RECT& panel = m_panels[size_t(kGroupPanels[group])];
  const RECT& rect = m_groups[size_t(group)].GetRect();
  return POINT{rect.left - panel.left, rect.top - panel.top};
}

// The children still exist when this message arrives. The lists go before the tab that is their
// parent, and the window leaves the notification manager while its handle is still valid, so no
// record is sent to a dead window.
void CFPTradeDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  for (CFPFlowPanel* panel :
       {static_cast<CFPFlowPanel*>(m_goldFixing.get()), static_cast<CFPFlowPanel*>(m_goldOrders.get()),
        static_cast<CFPFlowPanel*>(m_silverFixing.get()), static_cast<CFPFlowPanel*>(m_silverOrders.get())})
    if (panel && ::IsWindow(panel->GetSafeHwnd())) panel->DestroyWindow();
  if (::IsWindow(m_tab.GetSafeHwnd())) m_tab.DestroyWindow();
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Unregister(id, m_hWnd);
  KillTimer(kClockTimer);
}

// In the general window the instrument table decides. An instrument that the table does not know
// counts as gold.
bool CFPTradeDlg::IsSilverInst() const {
  if (m_silverWindow) return true;
  const InstInfo* info = CInstMgr::Instance().FindInst(InstKey(m_inst.instId));
  return info && info->varietyType == 2;  // the table's variety type "3"
}

std::string CFPTradeDlg::Text(int id) const {
  CWnd* item = GetDlgItem(id);
  if (!item) return "";
  CString text;
  item->GetWindowText(text);
  return std::string(text);
}

void CFPTradeDlg::SetText(int id, const std::string& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text.c_str());
}

void CFPTradeDlg::ShowItem(int id, bool show) {
  if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Returns null for gold in the silver window, so callers have to test the result.
CFPFlowPanel* CFPTradeDlg::FixingListOf(bool silver) {
  return silver ? static_cast<CFPFlowPanel*>(m_silverFixing.get()) : m_goldFixing.get();
}

// Notifications arrive for all instruments, and this filter drops those of others. A null record
// is refused too, so handlers may dereference the pointer after it returns true.
bool CFPTradeDlg::PayloadForMe(const FpFields* record, int prodField) const {
  return record && (*record)[size_t(prodField)] == m_inst.instId;
}

// ---- clock ----

void CFPTradeDlg::SyncClock() {
  int32_t halfTrip = 0;
  // On failure the clock, its display and the last tick stay as they were.
  if (!SyncClockWithServer(m_clock, m_silverWindow, m_tickSource, this, &halfTrip)) return;
  if (m_silverWindow) {
    if (m_clock.endSet) m_clock.localEndTime = m_clock.localServerEndTime;
  } else {
    // Starts again from a fresh value, so that repeated synchronisation does not add up the
    // delays. Half the round trip is the estimate for the answer's way back.
    m_clock.diff = CTiming();
    m_clock.diff.AddMilliseconds(halfTrip);
  }
  ShowClock();
  // The tick is taken after the synchronisation, so the first timer message counts just the time
  // that has passed since then.
  m_clock.lastTick = m_tickSource();
}

void CFPTradeDlg::ShowClock() {
  char text[CTiming::kTextBufferSize];
  m_clock.svrExchDate.Format(text);
  SetText(IDC_FP_CLOCK, text);
}

// Elapsed time comes from the tick source and not from the number of timer messages, so late or
// merged messages do not slow the clock. If Advance reports no progress, nothing is redrawn.
void CFPTradeDlg::OnTimer(UINT_PTR id) {
  if (id != kClockTimer) {
    CBaseDialog::OnTimer(id);
    return;
  }
  if (!m_clock.Advance(m_tickSource())) return;
  ShowClock();
  // One end time serves both phases. The flags set by PhaseDisplay choose the cell that counts
  // down, and at zero both are cleared so that the cell stops there.
  const int64_t remaining = m_clock.Remaining();
  if (m_clock.marketRunning) SetText(IDC_FP_MR_COUNT, FormatCountdown(remaining));
  if (m_clock.supplementRunning) SetText(IDC_FP_FR_COUNT, FormatCountdown(remaining));
  if (remaining == 0) m_clock.marketRunning = m_clock.supplementRunning = false;
}

// The number is a fixed one passed by the caller, not the position in this source. The text goes
// through a "%s" format, so a percent sign in it cannot be taken for a format.
void CFPTradeDlg::Log(int line, const char* reason) {
  char text[512];
  std::snprintf(text, sizeof text, "定价交易: [%d][%s]", line, reason);
  m_lastLog = text;
  CMyLog::Instance().Log(m_silverWindow ? "CFPTradeAGDlg::UpdateInstStat" : "CFPTradeDlg::UpdateInstStat", line, 1, 0,
                         "%s", text);
}

void CFPTradeDlg::ClockLog() {
  auto value = [](const CTiming& t) {
    char text[CTiming::kTextBufferSize];
    // A negative time cannot be formatted as a date, so its number is written instead.
    if (t.GetTime() >= 0) t.FormatFull(text);
    else std::snprintf(text, sizeof text, "%d", int(t.GetTime()));
    return std::string(text);
  };
  std::string line = "定价交易: ";
  auto add = [&](const char* name, const CTiming& t) { line += std::string(name) + "=" + value(t) + " "; };
  add("m_svrExchDate", m_clock.svrExchDate);
  if (m_silverWindow) {
    add("m_diff", m_clock.diff);
    add("m_localEndTime", m_clock.localEndTime);
    add("m_localServerEndTime", m_clock.localServerEndTime);
  } else {
    add("m_localServerEndTime", m_clock.localServerEndTime);
    add("m_diff", m_clock.diff);
  }
  CMyLog::Instance().Log(m_silverWindow ? "CFPTradeAGDlg::FpLog" : "CFPTradeDlg::FpLog", m_silverWindow ? 85 : 89, 1, 0,
                         "%s", line.c_str());
}

// ---- reload and state records ----

void CFPTradeDlg::ChooseFlowTabs() {
  m_tab.RemoveAllTabs();
  const bool silver = IsSilverInst();
  // The continuation boxes apply to silver orders, so they are hidden while a gold instrument is
  // selected.
  ShowItem(IDC_FP_CONT_A, silver);
  ShowItem(IDC_FP_CONT_B, silver);
  if (silver) {
    m_tab.AddTab(m_silverFixing->m_hWnd, (std::string(kSilverName) + "定价信息").c_str());
    m_tab.AddTab(m_silverOrders->m_hWnd, (std::string(kSilverName) + "申报流水").c_str());
  } else {
    m_tab.AddTab(m_goldFixing->m_hWnd, "定价信息");
    m_tab.AddTab(m_goldOrders->m_hWnd, "申报流水");
  }
  m_tab.Relayout();
}

// Kind 0 is for a new instrument, kind 2 for a new session of the same one, and kind 1 clears the
// statistics and the quantities derived from them and from the funds. The stored quote texts are
// reset along with the cells, because the next quote is compared with them to choose its
// highlight.
void CFPTradeDlg::ResetDisplays(int kind) {
  if (kind == 0 || kind == 2) {
    for (size_t i = 0; i < m_quotes.size(); ++i) m_quotes[i].SetText("--", TRUE);
    m_quoteTexts.fill("--");
    m_price.clear();
    m_buyQty.SetText("", false);
    m_sellQty.SetText("", false);
    SetText(IDC_FP_FIX_VALUE, "--");
  }
  if (kind == 0) {
    for (int id : {IDC_FP_CURR_AMT, IDC_FP_USE_AMT, IDC_FP_SESSION, IDC_FP_ROUND, IDC_FP_MR_CAPTION, IDC_FP_FR_CAPTION})
      SetText(id, "--");
    SetText(IDC_FP_MR_COUNT, "--:--:--");
    SetText(IDC_FP_FR_COUNT, "--:--:--");
  }
  if (kind == 2) {
    SetText(IDC_FP_BUY_TOTAL, "--");
    SetText(IDC_FP_SELL_TOTAL, "--");
  }
  if (kind == 1) {
    for (int id :
         {IDC_FP_BUY_TOTAL, IDC_FP_SELL_TOTAL, IDC_FP_MAX_BUY, IDC_FP_MAX_SELL, IDC_FP_POS_BUY, IDC_FP_POS_SELL})
      SetText(id, "--");
    for (int id : kStatCells) SetText(id, "--");
  }
}

// The modes form two independent sets. 10, 11 and 12 reveal the countdown labels step by step: 11
// shows the market caption and its count but hides the supplementary pair. 20 and 21 hide or show
// the fixing price and leave the countdown alone. Mode 0 hides both sets.
void CFPTradeDlg::SetVisibility(int mode) {
  switch (mode) {
    case 0:
    case 10:
    case 11:
    case 12:
      ShowItem(IDC_FP_MR_CAPTION, mode >= 10);
      ShowItem(IDC_FP_MR_COUNT, mode >= 11);
      ShowItem(IDC_FP_FR_CAPTION, mode == 12);
      ShowItem(IDC_FP_FR_COUNT, mode == 12);
      break;
    case 20:
    case 21:
      m_fixingShown = mode == 21;
      ShowItem(IDC_FP_FIX_CAPTION, m_fixingShown);
      ShowItem(IDC_FP_FIX_VALUE, m_fixingShown);
      break;
    default:
      break;
  }
  if (mode == 0) {
    m_fixingShown = false;
    ShowItem(IDC_FP_FIX_CAPTION, false);
    ShowItem(IDC_FP_FIX_VALUE, false);
  }
}

// The tens digit names the side, 1 for buy and 2 for sell, and the last digit switches it on or
// off. So 11 enables the buy group and 20 disables the sell group. The flag is kept as well,
// because the supplementary rule starts from it.
void CFPTradeDlg::EnablePanel(int code) {
  const bool buy = code / 10 == 1;
  const bool on = code % 10 == 1;
  (buy ? m_buyEnabled : m_sellEnabled) = on;
  m_groups[buy ? 3 : 4].Enable(on);
}

// Rebuilds the window for the current instrument. The sessions are loaded before ApplyState, which
// looks up their names, and ApplyState runs before the quotes, prices and statistics, which are
// matched against the values it sets.
void CFPTradeDlg::Reload() {
  if (!m_silverWindow) ChooseFlowTabs();
  // Without this the first quote of the new instrument would look like a change of session.
  m_quoteGame.clear();
  SetVisibility(0);
  // Both sides stay disabled until a state is applied. If no state is stored for the instrument,
  // ApplyState returns early and they remain so.
  EnablePanel(10);
  EnablePanel(20);
  ResetDisplays(0);
  // The session last applied was another instrument's: the first state of
  // this one starts its own, and shows its fixing-price labels.
  m_prevGame.clear();
  if (m_inst.instId.empty()) {
    CAppContext::Instance().ShowMessage("您必须选择一个合约品种才能进行交易!", this);
    m_combo.SetFocus();
    return;
  }
  if (!m_silverWindow) GetFpSessionMgr().LoadGames();
  // Loaded in both windows, since the general one may hold a silver instrument.
  GetFpAgSessionMgr().LoadGames();
  ApplyState(nullptr, IsSilverInst());
  ReloadFixingList();
  if (m_silverWindow) {
    m_priceText.SetText("");
  } else {
    ShowFixingPrice(nullptr);
    ShowPriceText();
    RefreshGoldStats();
  }
  if (IsSilverInst()) BuildSilverStats();
  // ShowQuote already does this when the price changes. This call covers an instrument without
  // quotes, whose funds and storage must still appear.
  ShowFundsAndStorage();
  ShowNextStart();
  // Both filters are set before the list is reloaded, so that it takes in the orders of this
  // session and instrument.
  m_silverOrders->SetSessionFilter(GetFpAgSessionMgr().GetCurrentText());
  m_silverOrders->SetInstFilter(m_inst.instId);
  m_silverOrders->ReloadOrders();
  // The gold declarations told before the window opened (a new login hears
  // those of the running session) are listed as the silver ones are.
  if (m_goldOrders && !IsSilverInst()) m_goldOrders->ReloadOrders(m_inst.instId, GetFpSessionMgr().GetCurrentText());
}

// Takes a record from a notification or, when given null, looks up the stored one. With neither,
// nothing changes. The rest of the window depends on the session, round and state set here, so
// they are assigned before any display is touched.
void CFPTradeDlg::ApplyState(const FpFields* given, bool silverRecord) {
  if (m_inst.instId.empty()) return;
  // Keeps the stored record alive while the plain pointer below refers to it.
  FpRecordPtr held;
  if (!given) {
    held = (silverRecord ? SilverFpTables() : GoldFpTables()).FindState(m_inst.instId);
    given = held.get();
  }
  if (!given) return;
  const FpFields& r = *given;
  if (silverRecord) {
    m_game = r[fp::kAgStateGame];
    m_round = r[fp::kAgStateRound];
    m_state = r[fp::kAgStateCode];
    // Silver states are described by a code and a phase, gold ones by a code and a key, so each
    // branch fills one member that the other leaves alone.
    m_phase = r[fp::kAgStatePhase];
    GetFpAgSessionMgr().SetCurrentText(m_game);
  } else {
    m_game = r[fp::kStateGame];
    m_round = r[fp::kStateRound];
    m_state = r[fp::kStateCode];
    m_stateKey = r[fp::kStateKey];
    GetFpSessionMgr().SetCurrentText(m_game);
  }
  SetText(IDC_FP_ROUND, m_round);
  // A session is named by the cache of its metal: the silver window loads
  // only the silver sessions.
  SetText(IDC_FP_SESSION, silverRecord ? GetFpAgSessionMgr().GetGameName(m_inst.instId, m_game)
                                       : GetFpSessionMgr().GetGameName(m_inst.instId, m_game));
  if (m_fixingShown) ShowItem(IDC_FP_FIX_VALUE, true);

  Countdown(r, silverRecord);

  // The fixing-price caption appears for the first state after a reload or for a further state of
  // the same session. A change of session hides the price, empties the list of rounds and resets
  // the quotes. As m_prevGame is then updated, the next state of the new session takes the first
  // branch.
  if (m_prevGame.empty() || m_prevGame == m_game) {
    const std::string caption = silverRecord ? SilverFixingCaption(m_state, m_phase) : GoldFixingCaption(m_state);
    SetVisibility(caption.empty() ? 20 : 21);
    if (!caption.empty()) SetText(IDC_FP_FIX_CAPTION, caption);
  } else {
    SetVisibility(20);
    if (CFPFlowPanel* list = FixingListOf(silverRecord)) list->ClearRounds();
    ResetDisplays(2);
  }
  m_prevGame = m_game;
  ApplyDeclarationRules(silverRecord);
}

// The end of a state is its start plus its duration: a start at 10:00:00 with 90 seconds ends at
// 10:01:30. A state that is not timed, or that has no start, leaves the earlier end time in place.
void CFPTradeDlg::Countdown(const FpFields& r, bool silverRecord) {
  const std::string& start = r[silverRecord ? fp::kAgStateStart : fp::kStateStart];
  const bool timed = silverRecord ? SilverStateIsTimed(m_state, m_phase) : GoldStateIsTimed(m_state);
  if (!start.empty() && timed) {
    m_clock.localServerEndTime = ParseFpTime(start, silverRecord);
    m_clock.localServerEndTime.AddSeconds(
        std::atoll(r[silverRecord ? fp::kAgStateDuration : fp::kStateDuration].c_str()));
    m_clock.endSet = true;
    if (m_silverWindow) m_clock.localEndTime = m_clock.localServerEndTime;
  }
  const int64_t remaining = m_clock.Remaining();
  ClockLog();
  if (remaining < 0) {
    SetText(IDC_FP_MR_COUNT, "--:--:--");
    if (m_silverWindow) Log(1294, "计算倒计时有误");
    else if (silverRecord) Log(1576, "计算倒计时有误");
    else Log(1403, "当前状态已过期");
    // With no time left, silver stops here and keeps its captions. A gold state goes on to
    // PhaseDisplay, so its caption still follows the state.
    if (m_silverWindow || silverRecord) return;
  } else {
    SetText(IDC_FP_MR_COUNT, FormatCountdown(remaining));
  }
  PhaseDisplay(silverRecord);
}

// Sets the captions and decides which of the two counts the timer drives. At most one of the flags
// is set when it returns, as both counts share one end time.
void CFPTradeDlg::PhaseDisplay(bool silverRecord) {
  const FpPhase phase = silverRecord ? SilverPhase(m_state, m_phase) : GoldPhase(m_state);
  const int64_t remaining = m_clock.Remaining();
  switch (phase) {
    case FpPhase::kMarket: {
      m_clock.supplementRunning = false;
      SetText(IDC_FP_MR_CAPTION, "市场申报");
      SetText(IDC_FP_FR_CAPTION, "补充申报");
      SetVisibility(12);
      SetText(IDC_FP_MR_COUNT, FormatCountdown(remaining));
      // Both caches are cast to their common base because the two branches of the conditional need
      // one type.
      const auto game = (silverRecord ? static_cast<const CFpCacheBase&>(GetFpAgSessionMgr())
                                      : static_cast<const CFpCacheBase&>(GetFpSessionMgr()))
                            .FindGame(m_inst.instId, m_game);
      // While the market phase runs, the supplementary cell shows the planned length of the coming
      // phase and stands still. Round "1" has its own length and later rounds share another. An
      // unknown session gives 0.
      const int coming =
          game ? (m_round == "1" ? game->first_fr_start_continue_time : game->other_fr_start_continue_time) : 0;
      SetText(IDC_FP_FR_COUNT, FormatCountdown(coming));
      m_clock.marketRunning = true;
      break;
    }
    case FpPhase::kSupplement:
      m_clock.marketRunning = false;
      SetText(IDC_FP_MR_CAPTION, "市场申报");
      SetText(IDC_FP_FR_CAPTION, "补充申报");
      SetVisibility(12);
      // The market phase is over by now, so its count is put at zero and the supplementary one
      // runs.
      SetText(IDC_FP_MR_COUNT, "00:00:00");
      SetText(IDC_FP_FR_COUNT, FormatCountdown(remaining));
      m_clock.supplementRunning = true;
      break;
    case FpPhase::kTimed:
    case FpPhase::kOther: {
      // In silver state "5" the phase says more than the state, so the caption is taken from the
      // table of phases. In other cases the state's own table names it.
      const bool byPhase = silverRecord && m_state == "5";
      const std::string name = CCodeTableMgr::GetCodeName(
          byPhase ? "fp_ag_round_phase" : (silverRecord ? "fp_ag_inst_exch_stat" : "fp_inst_exch_stat"),
          byPhase ? m_phase : m_state);
      SetText(IDC_FP_MR_CAPTION, name);
      m_clock.supplementRunning = false;
      m_clock.marketRunning = phase == FpPhase::kTimed;
      // A timed state shows its caption with a count, any other one the caption alone.
      SetVisibility(phase == FpPhase::kTimed ? 11 : 10);
      break;
    }
  }
}

// Outside the supplementary phase both sides may declare. Within it, a system parameter and the
// market quantities decide which side remains open.
void CFPTradeDlg::ApplyDeclarationRules(bool silverRecord) {
  const bool supplement = silverRecord ? m_phase == "3" : m_state == "8";
  // A gold supplementary state enables both sides first, so the rule starts from open ones. A
  // silver one skips this, and the rule gets the sides as they stand.
  if (!silverRecord || !supplement) {
    EnablePanel(11);
    EnablePanel(21);
  }
  if (!supplement) return;
  CSystemParamMgr& params = CSystemParamMgr::Instance();
  // Members and ordinary customers are governed by separate parameters.
  const std::string value = CAppContext::Instance().IsDealMemberCheck()
                                ? params.GetParamValue("DealMemberIsFR", "", false)
                                : params.GetParamValue("NormalCustIsFR", "", false);
  bool buy = m_buyEnabled, sell = m_sellEnabled;
  // Texts 2 and 3 are the market buy and sell quantities of the last quote shown, so the outcome
  // depends on the quotes already applied.
  ApplySupplementaryRule(value, m_quoteTexts[2], m_quoteTexts[3], buy, sell);
  EnablePanel(buy ? 11 : 10);
  EnablePanel(sell ? 21 : 20);
}

// ---- displays ----

void CFPTradeDlg::ShowQuote(const FpFields* given, bool silverRecord) {
  if (m_inst.instId.empty()) return;
  FpRecordPtr held;
  if (!given) {
    held = (silverRecord ? SilverFpTables() : GoldFpTables()).FindQuote(m_inst.instId, m_round);
    given = held.get();
  }
  if (!given) return;
  const FpFields& r = *given;
  const std::string& game = r[silverRecord ? fp::kAgQuoteGame : fp::kQuoteGame];
  CFPFlowPanel* list = FixingListOf(silverRecord);
  // A quote can announce a new session before its state does, so the rounds and cells of the old
  // session are cleared here too.
  if (!m_quoteGame.empty() && m_quoteGame != game) {
    if (list) list->ClearRounds();
    ResetDisplays(2);
  }
  m_quoteGame = game;
  m_quoteRound = r[silverRecord ? fp::kAgQuoteRound : fp::kQuoteRound];
  const std::string before = m_price;
  m_price = r[silverRecord ? fp::kAgQuotePrice : fp::kQuotePrice];
  // The largest quantities are the funds over the cost of a hand at this
  // price: a new price gives new ones (the first quote of a window opened
  // before the round's price was known gives the first ones).
  if (m_price != before) ShowFundsAndStorage();
  if (!list) return;
  // Adds the quote to the list of rounds and returns the seven values in the order of kQuoteCells.
  const FpRoundValues values = list->AddRound(r);
  for (size_t i = 0; i < values.size(); ++i) {
    int kind = 0;
    std::string shown = values[i];
    if (i == 0) {
      // Prices are compared as numbers, and a difference below 0.001 counts as none. From 480.25
      // to 480.30 gives kind 1, the reverse kind 2. The other cells are compared as whole numbers.
      const double now = NumberOf(values[i]), before = NumberOf(m_quoteTexts[i]);
      if (std::fabs(now - before) >= 0.001) kind = now > before ? 1 : 2;
      if (!silverRecord) shown = FormatInstPrice(now, m_inst.instId);
    } else {
      const int now = LeadingInt(values[i]), before = LeadingInt(m_quoteTexts[i]);
      kind = now > before ? 1 : (now < before ? 2 : 0);
    }
    // A cell whose value and text are both unchanged is left alone and so keeps its earlier
    // highlight.
    if (kind != 0 || values[i] != m_quoteTexts[i]) {
      m_highlights[i] = kind;
      m_quotes[i].SetHighlightText(shown.c_str(), kind);
    }
  }
  // The raw values are kept, not the formatted price, since the next quote and the supplementary
  // rule read them as data.
  std::copy(values.begin(), values.end(), m_quoteTexts.begin());
}

// Replays the stored quotes of the current session through ShowQuote, so the list fills up and the
// cells end with the last matching quote. Gold quotes must also carry the current state key.
void CFPTradeDlg::ReloadFixingList() {
  if (m_goldFixing) m_goldFixing->ClearRounds();
  m_silverFixing->ClearRounds();
  if (m_inst.instId.empty()) return;
  const bool silver = IsSilverInst();
  for (const FpRecordPtr& quote : (silver ? SilverFpTables() : GoldFpTables()).GetQuoteList(m_inst.instId)) {
    const bool mine = silver ? (*quote)[fp::kAgQuoteGame] == m_game
                             : (*quote)[fp::kQuoteGame] == m_game && (*quote)[fp::kQuoteKey] == m_stateKey;
    if (mine) ShowQuote(quote.get(), silver);
  }
}

void CFPTradeDlg::ShowFixingPrice(const FpFields* given) {
  FpRecordPtr held;
  if (!given) {
    held = GoldFpTables().FindFixingPrice(m_inst.instId);
    given = held.get();
  }
  // A price left over from another session of the same instrument is not shown.
  if (!given || (*given)[fp::kFixGame] != m_game) return;
  // A silver instrument's states carry no state key: the key kept is that
  // of the last gold state, which a silver price cannot match.
  if (IsSilverInst() || (*given)[fp::kFixKey] == m_stateKey)
    SetText(IDC_FP_FIX_VALUE, FormatAmountText((*given)[fp::kFixPrice], 2));
}

void CFPTradeDlg::ShowPriceText() {
  std::string text;
  GetFpSessionMgr().GetFixingPriceText(m_inst.instId, text);
  m_priceText.SetText(text.c_str());
}

void CFPTradeDlg::RefreshGoldStats() {
  if (m_inst.instId.empty() || m_inst.instId.find("SHAG") != std::string::npos) return;
  const FpRecordPtr stat = GoldFpTables().FindDeclStat(m_inst.instId);
  if (!stat) return;
  // Statistics of another session or state are not shown as current. The cells go back to dashes
  // until matching ones arrive.
  if ((!m_quoteGame.empty() && m_quoteGame != (*stat)[fp::kStatGame]) || (*stat)[fp::kStatGame] != m_game ||
      (*stat)[fp::kStatKey] != m_stateKey)
    ResetDisplays(1);
  else ShowStats(*stat);
}

// Puts together a statistics record for silver from the quotes of the current and the previous
// round, so that ShowStats can serve both metals. In round "3" the earlier figures come from round
// "2". If no earlier quote is found, those fields stay empty.
void CFPTradeDlg::BuildSilverStats() {
  const FpRecordPtr now = SilverFpTables().FindQuote(m_inst.instId, m_round);
  const FpRecordPtr before = SilverFpTables().FindQuote(m_inst.instId, FpIntText(std::atoi(m_round.c_str()) - 1));
  std::vector<std::string> f(14);
  f[fp::kStatProd] = m_inst.instId;
  f[fp::kStatGame] = m_game;
  if (now) {
    f[fp::kStatPrice] = (*now)[fp::kAgQuotePrice];
    // Copies four neighbouring fields, so the market and supplementary quantities must keep the
    // same order in the quote and in the statistics.
    for (int i = 0; i < 4; ++i) f[size_t(fp::kStatThis + i)] = (*now)[size_t(fp::kAgQuoteMrBuy + i)];
    if (before)
      for (int i = 0; i < 4; ++i) f[size_t(fp::kStatLast + i)] = (*before)[size_t(fp::kAgQuoteMrBuy + i)];
  }
  ShowStats(FpFields(f));
}

// The position shown for each side is the sum of both rounds and both phases: buys of 10 and 5 in
// the previous round and 20 and 0 in this one give 35. An empty field leaves its cell as it was.
void CFPTradeDlg::ShowStats(const FpFields& s) {
  if (m_inst.instId.empty()) return;
  // Cells: previous round market buy, sell, supplementary buy, sell; then this round's.
  const int fields[] = {fp::kStatLast, fp::kStatLast + 1, fp::kStatLast + 2, fp::kStatLast + 3,
                        fp::kStatThis, fp::kStatThis + 1, fp::kStatThis + 2, fp::kStatThis + 3};
  int buy = 0, sell = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string& v = s[size_t(fields[i])];
    if (!v.empty()) SetText(kStatCells[i], v);
    (i % 2 == 0 ? buy : sell) += LeadingInt(v);
  }
  for (int id : {IDC_FP_POS_BUY, IDC_FP_BUY_TOTAL}) SetText(id, FpIntText(buy));
  for (int id : {IDC_FP_POS_SELL, IDC_FP_SELL_TOTAL}) SetText(id, FpIntText(sell));
}

// The funds are shown even without an instrument, storage needs one, and the largest quantities
// also need a price. Each early return leaves the later cells untouched.
void CFPTradeDlg::ShowFundsAndStorage() {
  CCustPosiCache& cache = CCustPosiCache::Instance();
  const FundSummary fund = cache.GetFundSummary();
  SetText(IDC_FP_CURR_BAL, FormatRoundedAmount(fund.values[kFundCurrBal], 2));
  SetText(IDC_FP_USE_BAL, FormatRoundedAmount(fund.values[kFundCanUseBal], 2));
  if (m_inst.instId.empty()) return;
  const InstKey key(m_inst.instId);
  // Storage is kept by the name of the instrument's variety.
  const InstInfo* info = CInstMgr::Instance().FindInst(key);
  const std::string variety = info ? CVarietyMgr::GetVarietyName(info->varietyId) : std::string();
  // Falls back to the instrument's own id when its variety has no name.
  const InstKey storageKey(variety.empty() ? m_inst.instId : variety);
  auto kilograms = [](bool known, double grams) {
    if (!known) return std::string("0千克");
    char text[64];
    // Storage is held in grams and shown in kilograms, so 1500 appears as 1.500.
    std::snprintf(text, sizeof text, "%.3f千克", grams / 1000.0);
    return std::string(text);
  };
  int current = 0;
  // Whether the current amount is known decides the text of both storage cells.
  const bool known = cache.GetStorCurrAmt(current, storageKey);
  SetText(IDC_FP_CURR_AMT, kilograms(known, current));
  SetText(IDC_FP_USE_AMT, kilograms(known, cache.GetStorCanUse(storageKey)));
  if (m_price.empty()) return;
  const double usable = fund.values[kFundCanUseBal];
  SetText(IDC_FP_MAX_BUY, FpIntText(MostHands(usable, HandCost(1))));
  SetText(IDC_FP_MAX_SELL, FpIntText(MostHands(usable, HandCost(2))));
}

double CFPTradeDlg::HandCost(int kind) const {
  // The fixing-price fees of one hand at the current price in the current
  // state (kind 1 buy, 2 sell).
  FareAmounts fees;
  // The fees depend on the state as well as on the price, so ApplyState has to run before this
  // gives figures for the current state. If they cannot be worked out, the cost is 0.
  if (!CSGEFareMgr::Instance().CalcFixingFees(fees, InstKey(m_inst.instId), NumberOf(m_price), m_state, kind, 1))
    return 0;
  return fees.GetTotal();
}

// The search starts from the time of day on the server's clock and is repeated with each state
// record, so the cell moves on to the following session.
void CFPTradeDlg::ShowNextStart() {
  std::string start;
  CFpCacheBase& cache =
      m_silverWindow ? static_cast<CFpCacheBase&>(GetFpAgSessionMgr()) : static_cast<CFpCacheBase&>(GetFpSessionMgr());
  const bool found = cache.FindNextGameStart(m_inst.instId, TimeOfDayText(m_clock.svrExchDate), false, start);
  SetText(IDC_FP_NEXT, found ? start : "--:--:--");
}

// The answer is not read here. The cells change when the fund and storage notifications arrive and
// call ShowFundsAndStorage.
void CFPTradeDlg::OnRefresh() {
  ReqUserInfo request;
  request.oper_flag = 1;
  request.qry_fund = "1";
  request.qry_storage = "1";
  RspUserInfo answer;
  CTradeHandler::Instance().QueryUserInfo(answer, request, kShowFailures);
}

// ---- notifications ----

LRESULT CFPTradeDlg::OnStorageChanged(WPARAM, LPARAM) {
  ShowFundsAndStorage();
  return 0;
}

LRESULT CFPTradeDlg::OnFundChanged(WPARAM, LPARAM) {
  ShowFundsAndStorage();
  return 0;
}

// Takes the new price from the record, while the price text is built afresh from the session
// cache.
LRESULT CFPTradeDlg::OnFixingPrice(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (m_silverWindow || !PayloadForMe(record, fp::kFixProd)) return 0;
  ShowFixingPrice(record);
  ShowPriceText();
  return 0;
}

LRESULT CFPTradeDlg::OnInstState(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (m_silverWindow || !PayloadForMe(record, fp::kStateProd)) return 0;
  ApplyState(record, false);
  ShowNextStart();
  return 0;
}

LRESULT CFPTradeDlg::OnQuote(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (m_silverWindow || !PayloadForMe(record, fp::kQuoteProd)) return 0;
  ShowQuote(record, false);
  return 0;
}

LRESULT CFPTradeDlg::OnDeclStat(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (m_silverWindow || !PayloadForMe(record, fp::kStatProd)) return 0;
  ShowStats(*record);
  return 0;
}

LRESULT CFPTradeDlg::OnServerTime(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  // The time is in field 1; a record without it leaves the clock alone.
  if (!record || (*record)[1].empty()) return 0;
  if (m_silverWindow) {
    m_clock.svrExchDate = ParseFpTime((*record)[1], true);
    const SYSTEMTIME st = m_clock.svrExchDate.GetSystemTime();
    char text[32];
    std::snprintf(text, sizeof text, "%4d-%2d-%2d", st.wYear, st.wMonth, st.wDay);
    std::string shown = text;
    // Padding with spaces turns month 3 into " 3", and the replacement makes it "03".
    std::replace(shown.begin(), shown.end(), ' ', '0');
    SetText(IDC_FP_CLOCK, shown);
  } else if (m_inst.instId.find("SHAG") != std::string::npos) {
    m_clock.svrExchDate = ParseFpTime((*record)[1], true);
  }
  return 0;
}

// Has no test for the kind of window, because the general window may show a silver instrument too.
// The instrument filter is enough.
LRESULT CFPTradeDlg::OnAgInstState(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (!PayloadForMe(record, fp::kAgStateProd)) return 0;
  ApplyState(record, true);
  ShowNextStart();
  return 0;
}

LRESULT CFPTradeDlg::OnAgQuote(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (!PayloadForMe(record, fp::kAgQuoteProd)) return 0;
  ShowQuote(record, true);
  // Silver statistics are derived from the quote table and not from this record, so the table must
  // hold the new quote by the time the message arrives.
  BuildSilverStats();
  return 0;
}

// ---- declarations and continuation ----

bool CFPTradeDlg::CheckState() {
  if (DeclarationsAllowed(IsSilverInst(), m_state)) return true;
  CAppContext::Instance().ShowMessage("此状态不允许报单", this);
  return false;
}

// Sends one change of quantity for a side. Order type "1" adds to it, the other type cuts it. An
// empty field reads as 0 and is refused, with the focus put back into the field.
void CFPTradeDlg::Declare(bool buy, const char* orderType) {
  if (!CheckState()) return;
  CScrollEditEx& edit = QuantityEdit(buy);
  const int amount = std::atoi(edit.GetText().c_str());
  auto refuse = [&](const char* text) {
    CAppContext::Instance().ShowMessage(text, this);
    edit.SetEditFocus();
  };
  if (amount <= 0) return refuse("手数必须大于0!");
  // A maximum still shown as dashes reads as 0, so any amount is refused until a price has given a
  // real one. The silver window sends the order without this test.
  if (!m_silverWindow && std::atoi(Text(buy ? IDC_FP_MAX_BUY : IDC_FP_MAX_SELL).c_str()) < amount)
    return refuse("手数大于最大手数!");
  CAppContext& app = CAppContext::Instance();
  ReqFpOrder request;
  request.oper_flag = 1;
  request.client_serial_no = MakeFpSerialNo(app.GetUserId());
  request.acct_no = app.GetUserId();
  request.prod_code = m_inst.instId;
  request.market_id = "05";
  request.bs = buy ? "b" : "s";
  request.entr_amount = amount;
  request.order_send_type = "1";
  request.order_type = orderType;
  request.game_id = m_game;
  // The round is read from the cell on the screen, so the order names the round that the user
  // sees.
  request.round_id = Text(IDC_FP_ROUND);
  request.price = m_price;
  RspFpOrder answer;
  CTradeHandler& trade = CTradeHandler::Instance();
  const int result = buy ? trade.FpBuy(answer, request, kShowFailures) : trade.FpSell(answer, request, kShowFailures);
  // After a failure the quantity stays in the field for another try. After success it is emptied,
  // so a second click is refused instead of repeating the order.
  if (result != 0) return;
  const bool add = std::string(orderType) == "1";
  app.ShowMessage(
      buy ? (add ? "增量买入申请成功!" : "减量买入申请成功!") : (add ? "增量卖出申请成功!" : "减量卖出申请成功!"),
      this);
  edit.SetText("", false);
}

// Withdraws one side of the current instrument as a whole. The request names no session or round.
void CFPTradeDlg::CancelAll(bool buy) {
  if (!CheckState()) return;
  ReqCancelAllFpOrders request;
  request.oper_flag = 1;
  request.acct_no = CAppContext::Instance().GetUserId();
  request.prod_code = m_inst.instId;
  request.bs = buy ? "b" : "s";
  RspHeader answer;
  if (CTradeHandler::Instance().CancelAllFpOrders(answer, request, kShowFailures) != 0) return;
  CAppContext::Instance().ShowMessage(buy ? "买入全撤申请成功!" : "卖出全撤申请成功!", this);
}

// The two boxes act as one switch and are set to the same value. In the general window the clicked
// box already shows the new state. The silver window reads the other box, which the click did not
// touch, and inverts it: if that one is checked, the switch goes off.
void CFPTradeDlg::OnContinuation(int clickedId) {
  const int other = clickedId == IDC_FP_CONT_A ? m_secondBox : IDC_FP_CONT_A;
  const bool before = IsDlgButtonChecked(m_silverWindow ? other : clickedId) == BST_CHECKED;
  const bool on = m_silverWindow ? !before : before;
  // The state both boxes showed before the click, to go back to on failure.
  const bool old = !on;
  CheckDlgButton(IDC_FP_CONT_A, on ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_secondBox, on ? BST_CHECKED : BST_UNCHECKED);
  CAppContext& app = CAppContext::Instance();
  ReqContinueFpOrder request;
  // 1 switches the continuation on, 2 switches it off, and 3 in QueryContinuation asks for the
  // present setting.
  request.oper_flag = on ? 1 : 2;
  request.acct_no = app.GetAcctNo();
  request.prod_code = m_inst.instId;
  request.exch_date = app.GetExchDate();
  request.member_id = app.GetMemberId();
  request.game_id = m_game;
  RspContinueFpOrder answer;
  if (CTradeHandler::Instance().ContinueFpOrder(answer, request, std::string(kSilverName) + "订单持续",
                                                kShowFailures) != 0) {
    // The server keeps the old state: so do the boxes.
    CheckDlgButton(IDC_FP_CONT_A, old ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_secondBox, old ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  if (!m_silverWindow) app.ShowMessage(on ? "订单持续成功" : "取消订单持续成功", this);
}

// Brings the boxes in line with the setting on the server, using the session of the last silver
// state. In the general window an instrument without a silver state is passed over, so no request
// is sent for gold.
void CFPTradeDlg::QueryContinuation() {
  if (m_inst.instId.empty()) return;
  std::string game = m_game;
  if (!m_silverWindow) {
    const FpRecordPtr state = SilverFpTables().FindState(m_inst.instId);
    if (!state) return;
    game = (*state)[fp::kAgStateGame];
  }
  CAppContext& app = CAppContext::Instance();
  ReqContinueFpOrder request;
  request.oper_flag = 3;
  request.acct_no = app.GetAcctNo();
  request.prod_code = m_inst.instId;
  request.exch_date = app.GetExchDate();
  request.member_id = app.GetMemberId();
  request.game_id = game;
  RspContinueFpOrder answer;
  if (CTradeHandler::Instance().ContinueFpOrder(answer, request, std::string(kSilverName) + "订单持续",
                                                kShowFailures) != 0)
    return;
  // Any answer other than "1" or "0" leaves the boxes as they are.
  if (answer.operation_type == "1" || answer.operation_type == "0") {
    const UINT check = answer.operation_type == "1" ? BST_CHECKED : BST_UNCHECKED;
    CheckDlgButton(IDC_FP_CONT_A, check);
    CheckDlgButton(m_secondBox, check);
  }
}
