#include "client/panels/DemoDriver.h"

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/business/StopPLMgr.h"
#include "client/controls/DragMgr.h"
#include "client/controls/Splitter.h"
#include "client/foundation/SplitNode.h"
#include "client/controls/ListBaseDlg.h"
#include "client/controls/ListCore.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/ScrollList.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/BriskBuyDlg.h"
#include "client/panels/ConDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/panels/MultiQtDlg.h"
#include "client/panels/PreOrderFlowDlg.h"
#include "client/panels/QuoteDrivenDlgs.h"
#include "client/panels/QuoteDrivenLists.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/ServerPreOrderDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/LoginDlg.h"
#include "client/shell/NoticePopups.h"
#include "client/shell/ShellResource.h"
#include "platform/controls_test.h"
#include "platform/dialog_fit_test.h"
#include "platform/user_test.h"
#include "platform/winstr.h"

namespace {
constexpr UINT kStepMs = 250;
// Paints of the main window settle over a few steps before the picture.
constexpr int kMainWindowSettleSteps = 4;
// The demonstration gives up after this many steps (two minutes).
constexpr int kMaxSteps = 480;

// The order of the demonstration: one lot at the ask, then the match is
// awaited (at most this many steps, 30 s, unless CORVANE_DEMO_MATCH_WAIT
// gives the seconds) and the position's change after it.
constexpr int kMaxTradeSteps = 120;
// The order's limit lies this many ticks above the ask.
constexpr int kAskMarginTicks = 5;

enum class Trade { kNone, kChoose, kEnter, kAwaitMatch, kAwaitPosition, kDone };
// The rest of a whole session (CORVANE_DEMO_SESSION=1): an order below the
// market that is cancelled, another that is modified to a new price.
enum class Session {
  kOff,
  kRest,
  kAwaitRest,
  kCancel,
  kAwaitCancel,
  kRest2,
  kAwaitRest2,
  kModify,
  kAwaitModify,
  kDone
};
// The daily statement (CORVANE_DEMO_STATEMENT=1): its query window opened
// from the menu command, the query pressed, the statement window awaited,
// pictured and confirmed.
// With CORVANE_DEMO_STATEMENT=month the monthly statement instead: the
// month that holds the day before today picked in its calendar, the query
// pressed, the statement window awaited and pictured.
enum class Statement { kOff, kOpen, kPickMonth, kQuery, kAwait, kConfirm, kAwaitClosed, kDone };
constexpr int kDailyStatementCommand = 1037, kStatementQueryButton = 1154;
constexpr int kMonthlyStatementCommand = 1038, kMonthlyQueryButton = 1156, kMonthDropButton = 1147;
constexpr int kCalendarPreviousYear = 1109;
constexpr int kCalendarMonths[12] = {1116, 1120, 1123, 1126, 1128, 1130, 1132, 1134, 1136, 1138, 1140, 1142};
constexpr int kStatementPlaceholder = 1369, kStatementConfirm = 1457;
constexpr int kMaxStatementSteps = 120;
// The service windows (CORVANE_DEMO_WINDOWS=ID,ID,... or "menu" for every
// command of the main window's menus): each command opened from the main
// window in turn, its window reported and pictured; a command whose window
// does not come within this many steps is reported as such.
constexpr int kMaxWindowSteps = 20;
// The delivery quotes' menu command; the depth ladder's levels reported
// (those its default layout shows) and the field numbers of bid and ask 6.
constexpr UINT kCmdDeliveryQuotes = 1031;
constexpr int kDemoDepthLevels = 6;
constexpr int kDeeperBid = 39, kDeeperAsk = 49;
constexpr char kMenuCommands[] = "menu";
// With CORVANE_DEMO_QUERY=1 each query window among them is queried too
// (its query button pressed), and its rows awaited and pictured
// ("<file>.<command>.query.png").
constexpr int kQueryButton = 999;
// With CORVANE_DEMO_TOPICS=1 a window with a tree of pages (the options)
// has each topic of the tree shown in turn.
// Every page of the main window's layout (CORVANE_DEMO_PAGES=1): each page
// that a tab panel holds brought to its front, reported and pictured with
// the main window ("<file>.page<kind>.png"). The delivery quotes are made
// only when asked for, so they are left out.
// The server's conditional orders (CORVANE_DEMO_SERVER_ORDERS=N): their
// page brought to the front of its tab panel, the refresh pressed, N rows
// awaited (those the orders before add, listed by the refresh or by the
// page's own refresh when the server has added them) and pictured, the
// first row cancelled and the list awaited again after the server's
// answer.
enum class ServerOrders { kOff, kShow, kAwaitRows, kCancel, kAwaitCancel, kDone };
constexpr int kMaxServerOrderSteps = 60;
// The quote-driven market (CORVANE_DEMO_QUOTED=1): its quoted prices'
// page brought to the front and its instrument's quote awaited, then each
// order of kQuotedOrders placed by a click on the price it takes (the ask
// to buy, the bid to sell) and the quantity typed into the quote order
// window, which is closed once the server has answered; each order's
// match, or the server's refusal, is awaited and told. The last is bought
// by a double click on the buy button of the order boards' first board,
// which the program folder's settings give to the instrument, once the
// boards' page has come to the front by its shortcut key (F4).
enum class Quoted { kOff, kShow, kOrder, kAwait, kDone };
constexpr char kQuotedInst[] = "Au100g";
struct QuotedOrder {
  bool buy;
  const char* amount;
  bool board;
};
constexpr QuotedOrder kQuotedOrders[] = {
    {true, "2", false}, {false, "1", false}, {false, "99999", false}, {true, "1", true}};
constexpr int kMaxQuotedSteps = 80;
constexpr int kQuotedRestSteps = 3;
// The change of both passwords that a login answer asks for
// (CORVANE_DEMO_NEW_PASSWORD=...): the old login password, the new one
// twice, the old fund password (CORVANE_DEMO_FUND_PASSWORD), a new one
// twice, then OK. The window's edits, as its template numbers them.
// The account opening's card page: its picture opening the banks' limits.
constexpr int kBankLimitsPicture = 2676;
constexpr int kMaxLimitsSteps = 200;
constexpr int kChangeLoginOld = 2513, kChangeLoginNew = 2514, kChangeLoginConfirm = 2515;
constexpr int kChangeFundOld = 2522, kChangeFundNew = 2523, kChangeFundConfirm = 2524;
// Prices of the session's resting orders: far below any bid of the day.
constexpr double kRestPrice = 541.00, kModifiedPrice = 542.00;

// A button pressed inside a service window once it is open
// (CORVANE_DEMO_PRESS=COMMAND:BUTTON[@ROW],...; in the order given): the
// row of the window's list selected first when given; what the press
// opens (a message, a modal window, a preview that stands in for the main
// window) is reported and pictured ("<file>.<command>.press<N>.png"). A
// delivery password asked for is typed twice and confirmed. An item
// "COMMAND:EDIT=TEXT" types the text into the edit instead, as the user
// does; "COMMAND:BOX#N" picks entry N of the drop-down box, as the user
// picks it from the list; "COMMAND:ID?" tells what the control shows (a
// spin edit its inner edit's text, a list its rows, a cell cut off by its
// column told as well). The prompts a command's window adds as it opens and
// as its buttons are pressed (a failed query's tip among them) are told
// after its window and each press ("command N prompt \"TITLE\" BODY").
struct Press {
  int command, button, row;
  std::string text;
  bool typed = false;
  int choice = -1;
  bool read = false;
};
constexpr int kPasswordNew = 1446, kPasswordConfirm = 1451;
// The detail line editor of the pledge and lending windows: its customer
// number, warehouse, variety and weight; the weight a line is given.
constexpr int kDetailAcctNo = 1477, kDetailStor = 1443, kDetailVariety = 1435, kDetailWeight = 1478;
constexpr char kDemoDetailWeight[] = "1000";
constexpr char kDemoTakePassword[] = "135790";
// The partner institution window's bind and change dialog: the new
// institution's code and its button. With CORVANE_DEMO_INSTITUTION=CODE a
// press that opens it types the code and presses the button.
constexpr int kInstitutionNew = 2482, kInstitutionBind = 2216;
// The id under which the run holds Ctrl+P for no window of its own.
constexpr int kTakenHotKey = 0xBFFF;

struct DemoState {
  std::string screenshot, user, password, code;
  std::string institution;  // typed into the bind and change dialog, if any
  std::string inst;         // the instrument traded, empty for no order
  Trade trade = Trade::kNone;
  int tradeSteps = 0;
  int matchWaitSteps = kMaxTradeSteps;  // the steps the order's match is awaited
  bool hotKeyTaken = false;             // Ctrl+P held before the main window
  int longBefore = 0;
  double ask = 0;
  MatchRecord match;
  Session session = Session::kOff;
  Statement statement = Statement::kOff;
  bool monthly = false;  // the monthly statement rather than the daily one
  int statementSteps = 0;
  HWND statementWnd = nullptr;
  ServerOrders serverOrders = ServerOrders::kOff;
  int serverOrderSteps = 0;
  int serverOrderRows = 1;  // the rows awaited before the cancellation
  Quoted quoted = Quoted::kOff;
  int quotedSteps = 0;
  size_t quotedAt = 0;
  int quotedRest = 0;        // steps left before the next click
  bool quotedAgain = false;  // the click is to be made again
  size_t quotedMatches = 0;  // what was there before the order at hand
  int quotedTips = 0;
  size_t quotedOrders = 0;
  HWND quoteOrderWnd = nullptr;  // the quote order window given its quantity and OK
  int boardKeySteps = 0;         // steps since the boards' shortcut was first pressed
  bool serverCancelled = false;  // the cancellation's success was told
  std::vector<int> windows;      // the commands of the service windows
  std::vector<Press> presses;    // buttons pressed inside the service windows
  int promptsTold = -1;          // the number of the last prompt told of the service windows
  bool windowsFromMenu = false;
  int pageKind = -1;  // the page shown last; -1 while the pages are not walked
  bool pageShown = false;
  // After the pages the delivery quotes are opened by their command, their
  // rows awaited, reported and pictured.
  bool deliveryOpened = false;
  int deliverySteps = 0;
  size_t windowAt = 0;
  bool windowOpened = false;
  int fundsSteps = 0;             // steps a button of the order panel waited for the customer's funds
  bool queryWindows = false;      // the query windows among them are queried
  std::vector<int> loginButtons;  // buttons of the login window pressed before the login
  size_t loginButtonAt = 0;
  bool loginModal = false;  // the window a login button runs is up
  // The account opening's card page whose banks' limits picture was
  // clicked, the limits window it opened and the steps waited for it.
  HWND limitsPage = nullptr;
  HWND limitsWindow = nullptr;
  int limitsSteps = 0;
  bool walkTopics = false;   // the topics of a window's tree of pages are walked
  HWND queryList = nullptr;  // the list of the query pressed
  // While a command opens, its questions are declined; a modal window it
  // runs is its window, reported, pictured and closed.
  bool declining = false;
  bool declined = false;     // a question of the command was declined
  bool pressing = false;     // a button inside a service window is pressed
  HWND pressedIn = nullptr;  // the window of that button
  HWND lastPressed = nullptr;
  HWND modalWindow = nullptr;
  bool detailOked = false;  // the detail line editor up was given its OK
  int detailSteps = 0;
  int windowSteps = 0;
  std::string wrongPassword;  // typed first, when set
  std::string newPassword, fundPassword, newFundPassword;
  HWND passwordChange = nullptr;  // the change of both passwords, once typed
  std::string refusedSerial;      // the verification picture of the refused login
  std::string restLocal;          // the resting order's local number
  std::string dayBefore;          // the exchange date a "dayend" item began on
  // The orders walked after the rest (CORVANE_DEMO_ORDERS), the one at
  // hand, whether it was sent, the steps it waited and what the book, the
  // prompts and the message boxes held before it.
  std::vector<std::string> orders;
  std::string vaneDetails;  // what the wind vane's details window of the walk showed
  std::string riskNotice;   // what the risk notice window of the walk showed
  std::string tabClick;     // what the click on a page's tab did
  bool reportPlaces = false;
  // While a tab is clicked: the idles of a drag loop the click began.
  bool clickingTab = false;
  int tabDragIdles = 0;
  size_t orderAt = 0;
  bool orderSent = false;
  int orderSteps = 0, orderStable = 0;
  size_t ordersBefore = 0;
  int tipsBefore = 0;
  std::vector<std::string> boxes;
  size_t boxesBefore = 0;
  size_t preOrdersBefore = 0;
  bool modifyTyped = false;
  // Following the quotes (CORVANE_DEMO_FOLLOW=SECONDS): the main window
  // stays that long while a probe timer measures how late the UI thread
  // serves it.
  int followSeconds = 0;
  std::chrono::steady_clock::time_point followStart, lastProbe;
  bool following = false;
  double largestDelayMs = 0;
  UINT_PTR probe = 0;
  int step = 0;
  int mainSeen = 0;
  // The part of the run under way, told when the run gives up on it; the
  // exit status of a run given up and the steps it has been ending since.
  std::string stage;
  int gaveUp = 0;
  int endingSteps = 0;
  int enterSteps = 0;  // steps the walk's item at hand waited to be entered
  bool typed = false;
  bool shot = false;
  bool busy = false;
  UINT_PTR timer = 0;
};
DemoState* g_demo = nullptr;

std::string Env(const char* name, const char* def) {
  const char* value = getenv(name);
  return value && *value ? value : def;
}

// Gives the run up: the reason told, then the program ended as a forced end
// of the main window (or the login cancelled) from the next step on, its
// exit status `code`. The driver never ends the process under its windows.
void GiveUp(int code, const char* format, ...) {
  if (g_demo->gaveUp) return;
  g_demo->gaveUp = code;
  // The questions of the end are answered as the user ends.
  g_demo->declining = false;
  std::fprintf(stderr, "Corvane: gave up: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

void TypeInto(HWND dialog, int id, const std::string& text) {
  HWND control = platform::test::FindControl(dialog, id);
  if (!control) return;
  platform::test::Click(control);
  // What the field holds (the account of the last login) is replaced.
  platform::test::Key('A', {VK_CONTROL});
  platform::test::Type(text.c_str());
}

void DriveLogin(CLoginDlg* login) {
  DemoState& d = *g_demo;
  HWND dialog = login->GetSafeHwnd();
  // Buttons of the login window first (CORVANE_DEMO_LOGIN_BUTTONS): each
  // pressed, the modal window it runs reported, pictured and cancelled.
  if (d.loginButtonAt < d.loginButtons.size() || d.loginModal) {
    // Its window is still up, or is awaited a few steps.
    if (d.loginModal && ++d.windowSteps < kMaxWindowSteps) return;
    if (d.loginModal) {
      std::printf("Corvane: login button %d opened no window\n", d.loginButtons[d.loginButtonAt - 1]);
      d.loginModal = false;
    }
    if (d.loginButtonAt >= d.loginButtons.size()) return;
    d.windowSteps = 0;
    const int id = d.loginButtons[d.loginButtonAt];
    HWND button = platform::test::FindControl(dialog, id);
    std::printf("Corvane: pressing %d of the login window%s\n", id, button ? "" : ", which it does not hold");
    std::fflush(stdout);
    d.loginModal = button != nullptr;
    ++d.loginButtonAt;
    if (button) platform::test::Click(button);
    return;
  }
  if (d.typed || login->GetSerialNo().empty()) return;  // the verification picture is still on its way
  // After a refusal the login waits for its new verification picture.
  if (!d.refusedSerial.empty() && login->GetSerialNo() == d.refusedSerial) return;
  const bool wrongFirst = !d.wrongPassword.empty() && d.refusedSerial.empty();
  TypeInto(dialog, IDC_LOGIN_ACCOUNT, d.user);
  TypeInto(dialog, IDC_LOGIN_PASSWORD, wrongFirst ? d.wrongPassword : d.password);
  if (wrongFirst) {
    d.refusedSerial = login->GetSerialNo();
    TypeInto(dialog, IDC_LOGIN_CODE, d.code);
    std::fprintf(stderr, "Corvane: logging in as %s with a wrong password\n", d.user.c_str());
    platform::test::Click(platform::test::FindControl(dialog, IDOK));
    return;
  }
  d.typed = true;
  TypeInto(dialog, IDC_LOGIN_CODE, d.code);
  std::fprintf(stderr, "Corvane: logging in as %s\n", d.user.c_str());
  platform::test::Click(platform::test::FindControl(dialog, IDOK));
}

// Brings a page of the main window's layout to the front of its tab panel.
void ShowPage(CCorvaneDlg* main, int kind) {
  CWnd* page = main->GetPanelWindow(kind);
  if (!page) return;
  if (auto* tabs = dynamic_cast<CMyTabCtrl*>(page->GetParent())) tabs->ActivateTab(page);
}

void Shoot(HWND window, const std::string& path, const char* what) {
  if (platform::test::SaveWindowPNG(window, path.c_str()))
    std::printf("Corvane: screenshot of %s: %s\n", what, path.c_str());
  else std::fprintf(stderr, "Corvane: the screenshot could not be written to %s\n", path.c_str());
  std::fflush(stdout);
}

// Types into a spin edit of the order panel as the user does: a click into
// it, everything selected, the text typed.
void TypeIntoSpin(HWND panel, int id, const std::string& text) {
  HWND spin = platform::test::FindControl(panel, id);
  HWND edit = spin ? ::GetWindow(spin, GW_CHILD) : nullptr;
  if (!edit) return;
  platform::test::Click(edit);
  platform::test::Key('A', {VK_CONTROL});
  platform::test::Type(text.c_str());
}

// One step of the order: true once it has ended (matched, or given up).
bool DriveTrade(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  const InstKey key(d.inst);
  // Only a run that places the order waits for its match.
  if (d.trade != Trade::kNone && d.trade != Trade::kDone && ++d.tradeSteps > d.matchWaitSteps) {
    std::fprintf(stderr, "Corvane: the order of %s was not matched in time\n", d.inst.c_str());
    d.trade = Trade::kDone;
  }
  switch (d.trade) {
    case Trade::kNone:
    case Trade::kDone:
      return true;
    case Trade::kChoose: {
      QuoteRecord quote;
      quote.key = key;
      if (!CQuoteCache::Instance().FindQuote(quote) || quote.GetField(QuoteRecord::kAsk1) <= 0) return false;
      d.ask = quote.GetField(QuoteRecord::kAsk1);
      d.longBefore = CCustPosiCache::Instance().GetDeferCanUse(key, true);
      ShowPage(main, kPageTrade);
      main->GetTradePanel().LoadInstrument(key);
      d.trade = Trade::kEnter;
      return false;
    }
    case Trade::kEnter: {
      HWND panel = main->GetTradePanel().GetSafeHwnd();
      // The freshest ask, and a limit a few ticks above it: the market
      // moves while the order travels, and a buy limit at or above the ask
      // is matched at the ask.
      QuoteRecord quote;
      quote.key = key;
      if (CQuoteCache::Instance().FindQuote(quote) && quote.GetField(QuoteRecord::kAsk1) > 0)
        d.ask = quote.GetField(QuoteRecord::kAsk1);
      double tick = 0;
      CInstMgr::Instance().GetTickSize(tick, key);
      double limit = d.ask + kAskMarginTicks * tick;
      if (CQuoteCache::Instance().GetPriceLimitState(limit, key) < 0) limit = d.ask;
      const std::string price = FormatInstPrice(limit, d.inst);
      TypeIntoSpin(panel, IDC_TRADE_AMOUNT, "1");
      TypeIntoSpin(panel, IDC_TRADE_PRICE, price);
      std::printf("Corvane: ordering 1 lot of %s at the ask, %s (limit %s)\n", d.inst.c_str(),
                  FormatInstPrice(d.ask, d.inst).c_str(), price.c_str());
      std::fflush(stdout);
      ShowPage(main, kPageEntryFlow);
      platform::test::Click(platform::test::FindControl(panel, IDC_TRADE_ORDER));
      d.trade = Trade::kAwaitMatch;
      return false;
    }
    case Trade::kAwaitMatch: {
      std::vector<MatchRecord> matches;
      COrderHandler::Instance().CopyMatches(matches);
      for (const MatchRecord& m : matches)
        if (m.key.instId == d.inst) d.match = m;
      if (d.match.matchNo.empty()) return false;
      std::printf("Corvane: order %s matched: %d lot at %s (match %s)\n", d.match.localOrderNo.c_str(), d.match.amount,
                  FormatInstPrice(d.match.price, d.inst).c_str(), d.match.matchNo.c_str());
      std::fflush(stdout);
      d.trade = Trade::kAwaitPosition;
      return false;
    }
    case Trade::kAwaitPosition: {
      const int now = CCustPosiCache::Instance().GetDeferCanUse(key, true);
      if (now == d.longBefore) return false;
      std::printf("Corvane: position of %s: long %d (was %d), usable funds %.2f\n", d.inst.c_str(), now, d.longBefore,
                  CCustPosiCache::Instance().GetUsableFunds());
      std::fflush(stdout);
      d.trade = Trade::kDone;
      return true;
    }
  }
  return true;
}

// The newest order of the instrument at a price that is still working.
bool FindWorkingAt(double price, const std::string& inst, OrderRecord* out) {
  std::vector<OrderRecord> orders;
  constexpr int kWorkingOrders = 1;  // the filter of the states "o" and "p"
  COrderHandler::Instance().CollectOrdersByState(orders, kWorkingOrders);
  for (const OrderRecord& o : orders)
    if (o.key.instId == inst && std::fabs(o.price - price) < 1e-6) {
      *out = o;
      return true;
    }
  return false;
}

// Places one lot at the price through the order panel.
void EnterOrder(CCorvaneDlg* main, const std::string& inst, double price) {
  HWND panel = main->GetTradePanel().GetSafeHwnd();
  TypeIntoSpin(panel, IDC_TRADE_AMOUNT, "1");
  TypeIntoSpin(panel, IDC_TRADE_PRICE, FormatInstPrice(price, inst));
  std::printf("Corvane: ordering 1 lot of %s at %s\n", inst.c_str(), FormatInstPrice(price, inst).c_str());
  std::fflush(stdout);
  platform::test::Click(platform::test::FindControl(panel, IDC_TRADE_ORDER));
}

// Selects the order's row of the order flow with a click and presses a
// button of the flow.
bool PressOnOrder(CCorvaneDlg* main, const std::string& local, int button) {
  auto* flow = dynamic_cast<CEntryFlowDlg*>(main->GetPanelWindow(kPageEntryFlow));
  if (!flow) return false;
  ShowPage(main, kPageEntryFlow);
  const int row = flow->FindOrderRow(local);
  CRect rect;
  if (row < 0 || !flow->List().GetItemRect(row, &rect, LVIR_BOUNDS)) return false;
  // Beside the tree box of the first column.
  platform::test::Click(flow->List().GetSafeHwnd(), rect.left + 40, rect.CenterPoint().y);
  platform::test::Click(platform::test::FindControl(flow->GetSafeHwnd(), button));
  return true;
}

bool StatusIs(const std::string& local, const char* status) {
  OrderRecord probe;
  probe.localOrderNo = local;
  return COrderHandler::Instance().FindOrder(probe) && probe.status == status;
}

// One step of the session after the first trade: true once it has ended.
bool DriveSession(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.session != Session::kOff && d.session != Session::kDone && ++d.tradeSteps > 2 * kMaxTradeSteps) {
    std::fprintf(stderr, "Corvane: the session did not end in time\n");
    d.session = Session::kDone;
  }
  OrderRecord order;
  switch (d.session) {
    case Session::kOff:
    case Session::kDone:
      return true;
    case Session::kRest:
    case Session::kRest2:
      ShowPage(main, kPageEntryFlow);
      EnterOrder(main, d.inst, kRestPrice);
      d.session = d.session == Session::kRest ? Session::kAwaitRest : Session::kAwaitRest2;
      return false;
    case Session::kAwaitRest:
    case Session::kAwaitRest2:
      if (!FindWorkingAt(kRestPrice, d.inst, &order) || order.status != "o") return false;
      d.restLocal = order.localOrderNo;
      d.session = d.session == Session::kAwaitRest ? Session::kCancel : Session::kModify;
      return false;
    case Session::kCancel:
      if (!PressOnOrder(main, d.restLocal, IDC_FLOW_CANCEL)) return false;
      std::printf("Corvane: cancelling order %s\n", d.restLocal.c_str());
      d.session = Session::kAwaitCancel;
      return false;
    case Session::kAwaitCancel:
      if (!StatusIs(d.restLocal, "d")) return false;
      std::printf("Corvane: order %s cancelled\n", d.restLocal.c_str());
      d.session = Session::kRest2;
      return false;
    case Session::kModify:
      if (!PressOnOrder(main, d.restLocal, IDC_FLOW_MODIFY)) return false;
      std::printf("Corvane: modifying order %s to %s\n", d.restLocal.c_str(),
                  FormatInstPrice(kModifiedPrice, d.inst).c_str());
      d.session = Session::kAwaitModify;
      return false;
    case Session::kAwaitModify:
      if (!StatusIs(d.restLocal, "d") || !FindWorkingAt(kModifiedPrice, d.inst, &order)) return false;
      std::printf("Corvane: order %s replaced by order %s at %s\n", d.restLocal.c_str(), order.localOrderNo.c_str(),
                  FormatInstPrice(order.price, d.inst).c_str());
      std::fflush(stdout);
      d.session = Session::kDone;
      return true;
  }
  return true;
}

void ReportPageContent(int kind, CWnd* page);
void ReportCutCells(int command, HWND window);

// ---- the walk of orders (CORVANE_DEMO_ORDERS) ----
// Each item, ";"-separated: "INST,SIDE,KIND,PRICE,LOTS" (side b or s; kind
// open, close, today, delivery, neutral, or "-" for the instrument's own;
// price ask+N or bid-N ticks, up+N or down-N ticks beyond the limits, a
// number, or "-" for what the panel shows), or "cancelall" (the flow's
// cancel-all button), or "dayend" (the exchange's next day awaited: its
// date told, the order and match flows and the status bar's date). Each item is entered as the user does and its
// outcome printed: the new order's status, the failed prompt, the message box.
constexpr int kMaxOrderSteps = 60;
// A working order that keeps its state this many steps rests.
constexpr int kRestingSteps = 4;

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// The fields of a walk item from `from` on; false, with the item named as
// bad, when it does not have `count` of them.
bool ItemFields(const std::string& item, size_t from, size_t count, std::vector<std::string>& f) {
  f = Split(item.substr(from), ',');
  if (f.size() == count) return true;
  std::printf("Corvane: walk: bad item \"%s\"\n", item.c_str());
  return false;
}

// True once the instrument's quote has an ask: an item on it waits till then.
bool HasAsk(const InstKey& key) {
  QuoteRecord quote;
  quote.key = key;
  return CQuoteCache::Instance().FindQuote(quote) && quote.GetField(QuoteRecord::kAsk1) > 0;
}

std::vector<OrderRecord> AllOrders() {
  std::vector<OrderRecord> all;
  COrderHandler::Instance().CollectOrdersByState(all, 0);
  return all;
}

void PrintHoldings(const std::string& inst) {
  const InstKey key(inst);
  CCustPosiCache& cache = CCustPosiCache::Instance();
  std::printf("Corvane: holdings of %s: long %d short %d storage %.0f lots %d, usable funds %.2f\n", inst.c_str(),
              cache.GetDeferCanUse(key, true), cache.GetDeferCanUse(key, false), cache.GetStorCanUse(key),
              cache.GetStorCanUseLots(key), cache.GetUsableFunds());
}

double WalkPrice(const std::string& rule, const InstKey& key) {
  QuoteRecord quote;
  quote.key = key;
  CQuoteCache::Instance().FindQuote(quote);
  double tick = 0;
  CInstMgr::Instance().GetTickSize(tick, key);
  const auto at = [&](const char* name, int field) -> double {
    const size_t n = std::strlen(name);
    if (rule.compare(0, n, name) != 0) return -1;
    const double base = quote.GetField(field);
    return base + std::atof(rule.c_str() + n) * tick;
  };
  for (const auto& f :
       {std::make_pair("ask", int(QuoteRecord::kAsk1)), std::make_pair("bid", int(QuoteRecord::kBid1)),
        std::make_pair("up", int(QuoteRecord::kHighLimit)), std::make_pair("down", int(QuoteRecord::kLowLimit))})
    if (double p = at(f.first, f.second); p >= 0) return p;
  return std::atof(rule.c_str());
}

// The conditional-order window's size, in its template's units.
constexpr int kConditionWidthUnits = 300, kConditionHeightUnits = 170;

bool IsConditionItem(const std::string& item) {
  return item.compare(0, 6, "timed:") == 0 || item.compare(0, 5, "stop:") == 0;
}

// A price of the walk typed as the panels show it, without thousands marks.
std::string WalkPriceText(const std::string& rule, const InstKey& key) {
  std::string price = FormatInstPrice(WalkPrice(rule, key), key.instId);
  price.erase(std::remove(price.begin(), price.end(), ','), price.end());
  return price;
}

// An item of the conditional-order window (panel 13), entered on its page
// as the user does: "timed:INST,SIDE,KIND,PRICE,LOTS,SECONDS" an order of
// the timed page triggered SECONDS from now (kind open or close);
// "stop:INST,long|short,PROFIT,LOSS,LOTS" the take-profit and stop-loss
// page for a held position, each price by the walk's rules or "-" for none.
bool EnterConditionItem(CCorvaneDlg* main, const std::string& item) {
  const bool timed = item.compare(0, 6, "timed:") == 0;
  std::vector<std::string> f;
  if (!ItemFields(item, item.find(':') + 1, timed ? 6 : 5, f)) return true;
  const InstKey key(f[0]);
  if (!HasAsk(key)) return false;
  CConDlg& con = main->GetConditionOrders();
  if (!con.GetSafeHwnd()) return false;
  ShowPage(main, kConditionPanelKind);
  // A layout without the window: it is shown over the main window, as a
  // panel the user takes out.
  if (!dynamic_cast<CMyTabCtrl*>(con.GetParent()) && !con.IsWindowVisible()) {
    CRect rc;
    main->GetClientRect(&rc);
    CRect size(0, 0, kConditionWidthUnits, kConditionHeightUnits);
    ::MapDialogRect(con.GetSafeHwnd(), &size);
    ::SetWindowPos(con.GetSafeHwnd(), HWND_TOP, rc.left + 40, rc.top + 60, size.Width(), size.Height(), SWP_SHOWWINDOW);
  }
  CConPageDlg& page = timed ? static_cast<CConPageDlg&>(con.GetTimedPage()) : con.GetStopPage();
  con.GetTabCtrl().ActivateTab(&page);
  page.SelectInst(key);
  HWND wnd = page.GetSafeHwnd();
  TypeIntoSpin(wnd, IDC_CON_AMOUNT, f[4]);
  if (timed) {
    platform::test::Click(platform::test::FindControl(wnd, f[1] == "s" ? kSellButtonId : kBuyButtonId));
    platform::test::Click(platform::test::FindControl(wnd, f[2] == "close" ? kCloseButtonId : kOpenButtonId));
    TypeIntoSpin(wnd, IDC_CON_PRICE, WalkPriceText(f[3], key));
    const std::time_t at = std::time(nullptr) + std::atoi(f[5].c_str());
    std::tm tm{};
    localtime_r(&at, &tm);
    TypeIntoSpin(wnd, IDC_CON_HOUR, std::to_string(tm.tm_hour));
    TypeIntoSpin(wnd, IDC_CON_MINUTE, std::to_string(tm.tm_min));
    TypeIntoSpin(wnd, IDC_CON_SECOND, std::to_string(tm.tm_sec));
    std::printf("Corvane: walk: timed order %s side %s kind %s price %s lots %s at %02d:%02d:%02d\n", f[0].c_str(),
                f[1].c_str(), f[2].c_str(), WalkPriceText(f[3], key).c_str(), f[4].c_str(), tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  } else {
    platform::test::Click(platform::test::FindControl(wnd, f[1] == "short" ? IDC_CON_SHORT : IDC_CON_LONG));
    const std::string profit = f[2] == "-" ? "0" : WalkPriceText(f[2], key);
    const std::string loss = f[3] == "-" ? "0" : WalkPriceText(f[3], key);
    TypeIntoSpin(wnd, IDC_CON_PROFIT_PRICE, profit);
    TypeIntoSpin(wnd, IDC_CON_LOSS_PRICE, loss);
    std::printf("Corvane: walk: stop orders of the %s position of %s, take profit %s, stop loss %s, lots %s\n",
                f[1].c_str(), f[0].c_str(), profit.c_str(), loss.c_str(), f[4].c_str());
  }
  std::fflush(stdout);
  platform::test::Click(platform::test::FindControl(wnd, IDOK));
  return true;
}

// The wind vane of a product among the main window's position-statistics
// boxes; null before its first broadcast.
CWindVaneDlg* FindWindVane(CCorvaneDlg* main, const std::string& product) {
  for (HWND child = ::GetWindow(main->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* vane = dynamic_cast<CWindVaneDlg*>(CWnd::FromHandlePermanent(child)))
      if (vane->GetProduct() == product) return vane;
  return nullptr;
}

// Whether `text` in `font` takes at most `width` x `height` pixels on one
// line, measured as the window draws it.
bool FitsOneLine(HWND window, HFONT font, const char* text, int width, int height) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  TEXTMETRIC metrics{};
  ::GetTextMetrics(dc, &metrics);
  RECT laid{0, 0, 0, 0};
  ::DrawText(dc, text, -1, &laid, DT_SINGLELINE | DT_CALCRECT);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return laid.right <= width && metrics.tmHeight <= height;
}

// "vane:PRODUCT": the product's wind vane in the main window's top strip,
// once its broadcast came: its shares told, and whether every part shows
// whole inside the box with its text whole in it (a label's or a button's
// own, a bar's share); then its long side's details opened by their button
// (the modal handler tells and closes them).
bool EnterVaneItem(CCorvaneDlg* main, const std::string& product) {
  CWindVaneDlg* vane = FindWindVane(main, product);
  if (!vane || !::IsWindowVisible(vane->GetSafeHwnd()) || vane->Bar(0).GetPosition() + vane->Bar(2).GetPosition() == 0)
    return false;
  CRect box;
  vane->GetClientRect(&box);
  bool whole = true;
  for (int id : {IDC_VANE_PRODUCT, IDC_VANE_LONG_TITLE, IDC_VANE_SHORT_TITLE, IDC_VANE_LOOK_TITLE, IDC_VANE_LONG_BAR,
                 IDC_VANE_SHORT_BAR, IDC_VANE_LOOK_BAR, IDC_VANE_LONG_DETAILS, IDC_VANE_SHORT_DETAILS}) {
    CRect part;
    ::GetWindowRect(::GetDlgItem(vane->GetSafeHwnd(), id), &part);
    vane->ScreenToClient(&part);
    CRect inside;
    if (part.IsRectEmpty() || !inside.IntersectRect(part, box) || inside != part) whole = false;
    HWND control = ::GetDlgItem(vane->GetSafeHwnd(), id);
    platform::test::dialog_fit::Layout room{};
    if (!platform::test::dialog_fit::LayoutOf(control, room)) continue;
    const auto font = reinterpret_cast<HFONT>(::SendMessage(control, WM_GETFONT, 0, 0));
    if (!FitsOneLine(control, font, platform::test::Text(control).c_str(), room.width, room.height)) whole = false;
  }
  for (int i = 0; i < 3; ++i) {
    CVaneBar& bar = vane->Bar(i);
    CRect client;
    bar.GetClientRect(&client);
    // the share ends two pixels short of the bar's right edge
    if (!FitsOneLine(bar.GetSafeHwnd(), bar.TextFont(), bar.Caption().GetString(), client.Width() - 2, client.Height()))
      whole = false;
  }
  auto text = [&](int id) { return platform::GbkToUtf8(platform::test::Text(::GetDlgItem(vane->GetSafeHwnd(), id))); };
  std::printf("Corvane: walk: the wind vane of %s: long %s, short %s, waiting %s, %s\n", product.c_str(),
              text(IDC_VANE_LONG_TEXT).c_str(), text(IDC_VANE_SHORT_TEXT).c_str(), text(IDC_VANE_LOOK_TEXT).c_str(),
              whole ? "every part and text whole in its box" : "parts or texts cut off by its box");
  std::fflush(stdout);
  g_demo->vaneDetails.clear();
  platform::test::Click(::GetDlgItem(vane->GetSafeHwnd(), IDC_VANE_LONG_DETAILS));
  return true;
}

// "risk": the pop-up of a risk notice in the corner of the screen, once it
// stands there, told and its "查看" clicked as the customer does; the
// notice's window it opens is told by the modal handler.
bool EnterRiskItem(CCorvaneDlg* main) {
  auto* popup = dynamic_cast<CPoupMessageExDlg*>(main->FindCmdWnd(kKeyRiskPopup));
  if (!popup || !::IsWindowVisible(popup->GetSafeHwnd()) ||
      (popup->GetState() != CPopupMessageDlg::kStaying && popup->GetState() != CPopupMessageDlg::kKept))
    return false;
  std::printf(
      "Corvane: walk: the pop-up \"%s\" says \"%s\"\n",
      platform::GbkToUtf8(platform::test::Text(popup->GetSafeHwnd())).c_str(),
      platform::GbkToUtf8(platform::test::Text(platform::test::FindControl(popup->GetSafeHwnd(), IDC_POPUP_TEXT)))
          .c_str());
  std::fflush(stdout);
  g_demo->riskNotice.clear();
  platform::test::Click(platform::test::FindControl(popup->GetSafeHwnd(), IDC_POPUP_VIEW));
  return true;
}

// The risk notice's window: its fields told by their labels, then closed.
bool HandleRiskNotice(HWND modal) {
  if (!platform::test::FindControl(modal, IDC_RISK_RELATED_CODE) || !platform::test::FindControl(modal, IDC_RISK_TEXT))
    return false;
  std::string shown = "[" + platform::GbkToUtf8(platform::test::Text(modal)) + "]";
  for (const auto& [id, name] :
       {std::make_pair(IDC_RISK_TITLE, "title"), std::make_pair(IDC_RISK_RELATED_CODE, "code"),
        std::make_pair(IDC_RISK_DEGREE, "degree"), std::make_pair(IDC_RISK_MARGIN_CALL, "margin call"),
        std::make_pair(IDC_RISK_DATE, "date"), std::make_pair(IDC_RISK_TEXT, "text")})
    shown += std::string(" ") + name + " \"" +
             platform::GbkToUtf8(platform::test::Text(platform::test::FindControl(modal, id))) + "\"";
  g_demo->riskNotice = shown;
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  return true;
}

// The wind vane's details window: its labels and values told, then closed.
bool HandleVaneDetails(HWND modal) {
  if (!platform::test::FindControl(modal, IDC_VANE_DETAIL_VALUE0)) return false;
  std::string shown =
      platform::GbkToUtf8(platform::test::Text(platform::test::FindControl(modal, IDC_VANE_DETAIL_PRODUCT)));
  for (int i = 0; i < 4; ++i)
    shown += " " +
             platform::GbkToUtf8(platform::test::Text(platform::test::FindControl(modal, IDC_VANE_DETAIL_LABEL0 + i))) +
             platform::GbkToUtf8(platform::test::Text(platform::test::FindControl(modal, IDC_VANE_DETAIL_VALUE0 + i)));
  g_demo->vaneDetails = "[" + platform::GbkToUtf8(platform::test::Text(modal)) + "] " + shown;
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  return true;
}

// The main window's state and place and the extent of the first side of
// each bar of its panels' splitter, in the tree's order: "maximised at
// 0,0 1024x738, bars 269 340".
std::string SplitterBars(CCorvaneDlg* main) {
  CRect window;
  main->GetWindowRect(&window);
  std::string text = main->IsZoomed() ? "maximised" : main->IsIconic() ? "minimised" : "restored";
  char at[64];
  std::snprintf(at, sizeof at, " at %ld,%ld %ldx%ld", static_cast<long>(window.left), static_cast<long>(window.top),
                static_cast<long>(window.Width()), static_cast<long>(window.Height()));
  text += std::string(at) + ", bars";
  if (CSSplitter* splitter = CDragMgr::Instance().GetSplitter())
    for (const SplitNode* node : splitter->Nodes()) text += " " + std::to_string(node->splitPos);
  return text;
}

// "bar:DY": the first bar of the panels' splitter dragged DY pixels across
// itself by the mouse, as the user drags it.
bool DragFirstBar(const std::string& item) {
  CSSplitter* splitter = CDragMgr::Instance().GetSplitter();
  SplitNode* root = splitter ? splitter->GetRoot() : nullptr;
  if (!root || ::IsRectEmpty(&root->bar)) return false;
  const int delta = std::atoi(item.c_str() + 4);
  POINT from = {(root->bar.left + root->bar.right) / 2, (root->bar.top + root->bar.bottom) / 2};
  ::ClientToScreen(splitter->GetSafeHwnd(), &from);
  const POINT to = root->orientation == 1 ? POINT{from.x + delta, from.y} : POINT{from.x, from.y + delta};
  std::printf("Corvane: walk: dragging the first bar by %d\n", delta);
  std::fflush(stdout);
  platform::test::MouseMove(from.x, from.y);
  platform::test::MouseDown(from.x, from.y);
  platform::test::Pump();
  platform::test::MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
  platform::test::MouseMove(to.x, to.y);
  platform::test::Pump();
  platform::test::MouseUp(to.x, to.y);
  platform::test::Pump();
  return true;
}

// The prompts the client keeps and the status bar's counts of them: "3
// prompts, 1 unread (\"挂单成交\"); the status bar \" 共 3 \" \" 未读 1 \"".
std::string PromptsReport(CCorvaneDlg* main) {
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, 0);
  std::string unread;
  int unreadCount = 0;
  for (const PromptMsg& tip : tips)
    if (!tip.read) unread += std::string(unreadCount++ ? ", " : "") + "\"" + platform::GbkToUtf8(tip.title) + "\"";
  CMyStatusBarDlg& bar = main->GetStatusBar();
  return std::to_string(tips.size()) + " prompts, " + std::to_string(unreadCount) + " unread" +
         (unread.empty() ? "" : " (" + unread + ")") + "; the status bar \"" + platform::GbkToUtf8(bar.PromptText()) +
         "\" \"" + platform::GbkToUtf8(bar.UnreadText()) + "\" \"" + platform::GbkToUtf8(bar.LatestPromptText()) + "\"";
}

bool IsWindowItem(const std::string& item) {
  return item == "bars" || item == "restore" || item == "maximise" || item.compare(0, 4, "bar:") == 0;
}

// Enters one item of the walk; false when it cannot be entered yet.
bool EnterWalkItem(CCorvaneDlg* main, const std::string& item) {
  if (item == "bars" || item == "prompts") return true;
  if (item == "risk") return EnterRiskItem(main);
  if (item == "restore" || item == "maximise") {
    main->SendMessage(WM_SYSCOMMAND, item == "restore" ? SC_RESTORE : SC_MAXIMIZE, 0);
    platform::test::Pump();
    return true;
  }
  if (item.compare(0, 4, "bar:") == 0) return DragFirstBar(item);
  if (IsConditionItem(item)) return EnterConditionItem(main, item);
  if (item.compare(0, 5, "vane:") == 0) return EnterVaneItem(main, item.substr(5));
  if (item == "defermode") {
    // The trade options' "show the delivery kinds", as their page saves it.
    CConfigMgr::Instance().m_ShowDeferMode = true;
    main->GetTradePanel().SendMessage(kMsgTradeOptionsSaved);
    std::printf("Corvane: walk: the delivery kinds shown\n");
    return true;
  }
  if (item.compare(0, 12, "stopsetting:") == 0) {
    // "stopsetting:INST,LOSS,PROFIT,server|local": the stop settings of an
    // instrument (ticks from the opening price) as their option page saves
    // them, kept by the server or locally.
    std::vector<std::string> f;
    if (!ItemFields(item, 12, 4, f)) return true;
    StopPLInstSetting setting;
    setting.key = InstKey(f[0]);
    setting.stopLossTicks = std::atoi(f[1].c_str());
    setting.stopProfitTicks = std::atoi(f[2].c_str());
    CStopPLMgr& stops = CStopPLMgr::Instance();
    stops.SaveStopPLSetting(0, 0, 0, f[3] == "server");
    stops.WriteInstSetting({{setting.key, setting}});
    stops.LoadSettings();
    std::printf("Corvane: walk: stop settings of %s: loss %s profit %s ticks, %s\n", f[0].c_str(), f[1].c_str(),
                f[2].c_str(), f[3].c_str());
    return true;
  }
  if (item.compare(0, 4, "tab:") == 0) {
    // "tab:KIND": the tab of page KIND clicked as the user does. A drag the
    // click began waits in its loop for a release gone by: its idles are
    // counted and Esc ends it.
    const int kind = std::atoi(item.c_str() + 4);
    CWnd* page = main->GetPanelWindow(kind);
    auto* tabs = page ? dynamic_cast<CMyTabCtrl*>(page->GetParent()) : nullptr;
    const int index = tabs ? tabs->IndexOfWindow(page) : -1;
    if (index < 0 || !::IsWindowVisible(tabs->GetSafeHwnd())) return false;
    const CPoint at = tabs->GetTabRect(index).CenterPoint();
    g_demo->clickingTab = true;
    g_demo->tabDragIdles = 0;
    platform::test::Click(tabs->GetSafeHwnd(), at.x, at.y);
    g_demo->clickingTab = false;
    g_demo->tabClick = std::string("page ") + std::to_string(kind) +
                       (tabs->GetSelectedPage() == page ? " in front" : " not in front") + ", " +
                       (g_demo->tabDragIdles ? "a drag waited for the release" : "no drag");
    return true;
  }
  if (item == "answer") {
    // Once a change of the server's conditional orders has reached their
    // page, the main window is asked its caption, as another window asks.
    auto* page = dynamic_cast<CServerPreOrderFlowDlg*>(main->GetPanelWindow(kPageServerPreOrders));
    if (!page || page->ChangeNotices() == 0) return false;
    char caption[256] = {};
    const LRESULT length = main->SendMessage(WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption));
    std::printf("Corvane: walk: the main window answers \"%s\" (%d characters) after a change of the server's orders\n",
                platform::GbkToUtf8(caption).c_str(), int(length));
    std::fflush(stdout);
    return true;
  }
  if (item == "dayend") {
    g_demo->dayBefore = CAppContext::Instance().GetExchDate();
    std::printf("Corvane: walk: awaiting the day after %s\n", g_demo->dayBefore.c_str());
    std::fflush(stdout);
    return true;
  }
  if (item == "cancelall") {
    auto* flow = dynamic_cast<CEntryFlowDlg*>(main->GetPanelWindow(kPageEntryFlow));
    if (!flow) return false;
    ShowPage(main, kPageEntryFlow);
    std::printf("Corvane: walk: cancelling every order\n");
    std::fflush(stdout);
    platform::test::Click(platform::test::FindControl(flow->GetSafeHwnd(), IDC_FLOW_CANCEL_ALL));
    return true;
  }
  if (item.compare(0, 5, "page:") == 0) {
    // A page brought to the front; it is reported and pictured once painted.
    ShowPage(main, std::atoi(item.c_str() + 5));
    return true;
  }
  if (item.compare(0, 4, "dbl:") == 0) {
    // A row of a list page double-clicked: "dbl:PAGE,ROW".
    const std::vector<std::string> at = Split(item.substr(4), ',');
    const int kind = std::atoi(at[0].c_str()), row = at.size() > 1 ? std::atoi(at[1].c_str()) : 0;
    auto* lists = dynamic_cast<CListBaseDlg*>(main->GetPanelWindow(kind));
    if (!lists) return false;
    ShowPage(main, kind);
    CRect rect;
    if (!lists->GetList().GetItemRect(row, &rect, LVIR_BOUNDS)) return false;
    std::printf("Corvane: walk: double-clicking row %d of page %d\n", row, kind);
    std::fflush(stdout);
    platform::test::DoubleClick(lists->GetList().GetSafeHwnd(), rect.left + 20, rect.CenterPoint().y);
    return true;
  }
  if (item == "sendpre") {
    // The newest pre-order's row, double-clicked as the user sends it.
    auto* flow = dynamic_cast<CPreOrderFlowDlg*>(main->GetPanelWindow(kPagePreOrder));
    if (!flow) return false;
    ShowPage(main, kPagePreOrder);
    CMulLanListCtl& list = flow->GetList();
    CRect rect;
    const int row = list.GetItemCount() - 1;
    if (row < 0 || !list.GetItemRect(row, &rect, LVIR_BOUNDS)) return false;
    std::printf("Corvane: walk: sending pre-order %d\n", flow->RowId(row));
    std::fflush(stdout);
    platform::test::DoubleClick(list.GetSafeHwnd(), rect.left + 20, rect.CenterPoint().y);
    return true;
  }
  const bool pre = item.compare(0, 4, "pre:") == 0;
  const bool brisk = item.compare(0, 6, "brisk:") == 0;
  std::vector<std::string> f;
  if (!ItemFields(item, item.find(':') + 1, 5, f)) return true;
  const InstKey key(f[0]);
  if (!HasAsk(key)) return false;
  CTradeDlg& trade = main->GetTradePanel();
  auto* quick = dynamic_cast<CBriskBuyDlg*>(main->GetPanelWindow(kPageQuickOrder));
  if (brisk && !quick) return false;
  HWND panel = brisk ? quick->GetSafeHwnd() : trade.GetSafeHwnd();
  ShowPage(main, brisk ? kPageQuickOrder : kPageTrade);
  if (brisk && !(quick->GetCurrentInst() == key)) quick->LoadInstrument(key);
  if (!brisk && !(trade.GetCurrentInst() == key)) trade.LoadInstrument(key);
  if (!brisk) platform::test::Click(platform::test::FindControl(panel, f[1] == "s" ? kSellButtonId : kBuyButtonId));
  const struct {
    const char* name;
    UINT id;
  } kinds[] = {{"open", kOpenButtonId},         {"close", kCloseButtonId},     {"today", kCloseTodayButtonId},
               {"delivery", kDeliveryButtonId}, {"neutral", kNeutralButtonId}, {"defer", kDeferredButtonId}};
  // "defer+open": each kind named is clicked in turn.
  for (const std::string& kind : Split(f[2], '+'))
    for (const auto& k : kinds)
      if (kind == k.name) platform::test::Click(platform::test::FindControl(panel, k.id));
  TypeIntoSpin(panel, IDC_TRADE_AMOUNT, f[4]);
  std::string price = "-";
  if (f[3] != "-") {
    price = FormatInstPrice(WalkPrice(f[3], key), f[0]);
    price.erase(std::remove(price.begin(), price.end(), ','), price.end());
    TypeIntoSpin(panel, IDC_TRADE_PRICE, price);
  }
  std::printf("Corvane: walk: %s%s side %s kind %s price %s lots %s",
              brisk ? "quick order "
              : pre ? "pre-order "
                    : "",
              f[0].c_str(), f[1].c_str(), f[2].c_str(), price.c_str(), f[4].c_str());
  if (brisk) std::printf(" (panel: kind %d)\n", quick->GetOpenCloseKind());
  else std::printf(" (panel: side %d kind %d)\n", trade.GetSide(), trade.GetTradeKind());
  std::fflush(stdout);
  const int button = brisk ? (f[1] == "s" ? IDC_BRISK_SELL : IDC_BRISK_BUY)
                     : pre ? IDC_TRADE_PREORDER
                           : IDC_TRADE_ORDER;
  platform::test::Click(platform::test::FindControl(panel, button));
  return true;
}

// True once the walk's items have all been entered and answered.
bool DriveOrders(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.orderAt >= d.orders.size()) return true;
  // The panels' checks need the customer's funds, positions and storage,
  // which the query after the login brings: the walk waits for them as the
  // user does.
  if (d.orderAt == 0 && !d.orderSent && CCustPosiCache::Instance().GetUsableFunds() <= 0 &&
      ++d.fundsSteps < kMaxTradeSteps)
    return false;
  const std::string& item = d.orders[d.orderAt];
  if (!d.orderSent) {
    d.ordersBefore = AllOrders().size();
    d.tipsBefore = CTipsStore::Instance().GetCount();
    d.boxesBefore = d.boxes.size();
    std::vector<PreOrderInfo> pres;
    CPreOrderMgr::Instance().CollectPreOrders(pres, kPreOrderFilterAll);
    d.preOrdersBefore = pres.size();
    d.orderSteps = d.orderStable = 0;
    d.stage = "the walk of orders, step " + std::to_string(d.orderAt + 1) + " \"" + item + "\"";
    d.orderSent = EnterWalkItem(main, item);
    if (d.orderSent || ++d.enterSteps < kMaxOrderSteps) return false;
    // Its instrument, window or row never came: the walk goes on without it.
    std::printf("Corvane: walk %zu: gave up, \"%s\" could not be entered\n", d.orderAt + 1, item.c_str());
    std::fflush(stdout);
    d.enterSteps = 0;
    ++d.orderAt;
    return false;
  }
  d.enterSteps = 0;
  const std::vector<OrderRecord> all = AllOrders();
  std::string outcome;
  std::vector<PreOrderInfo> pres;
  CPreOrderMgr::Instance().CollectPreOrders(pres, kPreOrderFilterAll);
  if (item.compare(0, 5, "page:") == 0) {
    const int kind = std::atoi(item.c_str() + 5);
    ReportPageContent(kind, main->GetPanelWindow(kind));
    if (CWnd* page = main->GetPanelWindow(kind)) ReportCutCells(-kind, page->GetSafeHwnd());
    Shoot(main->GetSafeHwnd(), d.screenshot + ".walk" + std::to_string(d.orderAt + 1) + ".png", "the page");
    outcome = "shown";
  } else if (item == "defermode" || item == "answer" || item.compare(0, 12, "stopsetting:") == 0) {
    outcome = "done";
  } else if (IsWindowItem(item)) {
    outcome = SplitterBars(main);
  } else if (item.compare(0, 4, "tab:") == 0) {
    outcome = d.tabClick;
  } else if (item == "risk") {
    outcome = d.riskNotice;
  } else if (item == "prompts") {
    outcome = PromptsReport(main);
  } else if (item.compare(0, 5, "vane:") == 0) {
    outcome = d.vaneDetails;
  } else if (IsConditionItem(item)) {
    // The pre-orders the page added, once one of them was sent and its
    // order was answered or rests, as a plain order is told (or the walk's
    // patience ran out). The order's notice may come before its answer ends
    // the sending: the walk waits for that too.
    const bool ordered = all.size() > d.ordersBefore && (all.back().status != "o" || ++d.orderStable >= kRestingSteps);
    const bool sending = std::any_of(pres.begin() + std::min(d.preOrdersBefore, pres.size()), pres.end(),
                                     [](const PreOrderInfo& pre) { return pre.state == kPreOrderSending; });
    if (pres.size() > d.preOrdersBefore && ((ordered && !sending) || d.orderSteps + 1 >= kMaxOrderSteps)) {
      outcome = "pre-orders";
      for (size_t i = d.preOrdersBefore; i < pres.size(); ++i)
        outcome += (i == d.preOrdersBefore ? " " : ", ") + std::to_string(pres[i].id) + " kind " +
                   std::to_string(pres[i].kind) + " state " + std::to_string(pres[i].state);
      if (ordered) {
        const OrderRecord& o = all.back();
        outcome += "; order " + o.localOrderNo + " status " + o.status + " kind " + std::to_string(o.tradeType.kind) +
                   " side " + std::to_string(o.tradeType.bs);
      }
    }
  } else if (item.compare(0, 4, "pre:") == 0) {
    if (pres.size() > d.preOrdersBefore)
      outcome = "pre-order " + std::to_string(pres.back().id) + " kind " + std::to_string(pres.back().kind) +
                " state " + std::to_string(pres.back().state);
  } else if (item == "dayend") {
    const std::string day = CAppContext::Instance().GetExchDate();
    // The holdings of the new day hold no lots opened today: awaited once
    // the date turned, for as long as an order's outcome is.
    bool openedToday = false;
    for (const auto& entry : CCustPosiCache::Instance().CopyPosiMap())
      openedToday = openedToday || entry.second.longSide.counts[2] > 0 || entry.second.shortSide.counts[2] > 0;
    if (day != d.dayBefore && (!openedToday || d.orderSteps + 1 >= kMaxOrderSteps)) {
      // The flows and the status bar follow the notice once it is handled.
      platform::test::Pump();
      for (int kind : {kPageEntryFlow, kPageMatchFlow}) ReportPageContent(kind, main->GetPanelWindow(kind));
      Shoot(main->GetSafeHwnd(), d.screenshot + ".walk" + std::to_string(d.orderAt + 1) + ".png", "the new day");
      outcome = "the day became " + day + ", the last " + CAppContext::Instance().GetLastExchDate() + "; " +
                std::to_string(all.size()) + " orders kept, the status bar's date \"" +
                platform::GbkToUtf8(main->GetStatusBar().DateText()) + "\", " +
                (openedToday ? "the positions still hold lots opened on the old day" : "no lots opened today");
    }
  } else if (item == "cancelall") {
    std::vector<OrderRecord> working;
    COrderHandler::Instance().CollectOrdersByState(working, 1);
    if (working.empty()) outcome = "no working order left";
  } else if (all.size() > d.ordersBefore) {
    const OrderRecord& o = all.back();
    if (o.status != "o" || ++d.orderStable >= kRestingSteps)
      outcome = "order " + o.localOrderNo + " status " + o.status + " kind " + std::to_string(o.tradeType.kind) +
                " side " + std::to_string(o.tradeType.bs) + " price " + FormatInstPrice(o.price, o.key.instId);
  }
  if (outcome.empty() && CTipsStore::Instance().GetCount() > d.tipsBefore) {
    std::list<PromptMsg> tips;
    for (const PromptMsg& tip : CTipsStore::Instance().GetTips(tips, 0))
      if (tip.id >= d.tipsBefore && tip.title.find("失败") != std::string::npos) {
        std::string body = tip.body;
        for (char& c : body)
          if (c == '\r' || c == '\n') c = ' ';
        outcome = "prompt \"" + platform::GbkToUtf8(tip.title) + "\": " + platform::GbkToUtf8(body);
      }
  }
  // The message boxes it met on its way come first.
  if (!outcome.empty() || d.orderSteps + 1 >= kMaxOrderSteps)
    for (size_t i = d.boxesBefore; i < d.boxes.size(); ++i) {
      std::string box = d.boxes[i];
      for (char& c : box)
        if (c == '\r' || c == '\n') c = ' ';
      outcome = "box \"" + box + "\"" + (outcome.empty() ? "" : ", then " + outcome);
    }
  if (outcome.empty() && ++d.orderSteps < kMaxOrderSteps) return false;
  if (outcome.empty()) outcome = "nothing happened";
  std::printf("Corvane: walk %zu: %s\n", d.orderAt + 1, outcome.c_str());
  const std::vector<std::string> fields = Split(item.substr(item.find(':') + 1), ',');
  if ((fields.size() == 5 || IsConditionItem(item)) && item.compare(0, 4, "dbl:") != 0) PrintHoldings(fields[0]);
  std::fflush(stdout);
  d.orderSent = false;
  ++d.orderAt;
  return false;
}

// The statement window of the thread: the top-level window holding the
// statement's placeholder.
BOOL CALLBACK FindStatement(HWND wnd, LPARAM found) {
  if (::IsWindowVisible(wnd) && ::GetDlgItem(wnd, kStatementPlaceholder)) {
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
  }
  return TRUE;
}

bool DriveStatement(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.statement == Statement::kOff || d.statement == Statement::kDone) return true;
  if (++d.statementSteps > kMaxStatementSteps) {
    GiveUp(4, "the statement did not come");
    return false;
  }
  switch (d.statement) {
    case Statement::kOpen:
      main->SendMessage(WM_COMMAND, d.monthly ? kMonthlyStatementCommand : kDailyStatementCommand, 0);
      d.statement = d.monthly ? Statement::kPickMonth : Statement::kQuery;
      return false;
    case Statement::kPickMonth: {
      // The calendar opened from the month's drop button, then its month.
      HWND calendar = nullptr;
      ::EnumThreadWindows(
          ::GetCurrentThreadId(),
          [](HWND wnd, LPARAM found) -> BOOL {
            if (!::IsWindowVisible(wnd) || !::GetDlgItem(wnd, kCalendarMonths[0])) return TRUE;
            *reinterpret_cast<HWND*>(found) = wnd;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&calendar));
      if (!calendar) {
        CWnd* query = main->FindCmdWnd(kMonthlyStatementCommand);
        if (HWND drop = query ? platform::test::FindControl(query->GetSafeHwnd(), kMonthDropButton) : nullptr)
          platform::test::Click(drop);
        return false;
      }
      const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60, now = std::time(nullptr);
      std::tm day{}, today{};
      localtime_r(&yesterday, &day);
      localtime_r(&now, &today);
      if (day.tm_year != today.tm_year) platform::test::Click(::GetDlgItem(calendar, kCalendarPreviousYear));
      std::printf("Corvane: picking month %d of the monthly statement\n", day.tm_mon + 1);
      platform::test::Click(::GetDlgItem(calendar, kCalendarMonths[day.tm_mon]));
      d.statement = Statement::kQuery;
      return false;
    }
    case Statement::kQuery: {
      CWnd* query = main->FindCmdWnd(d.monthly ? kMonthlyStatementCommand : kDailyStatementCommand);
      HWND button = query ? platform::test::FindControl(query->GetSafeHwnd(),
                                                        d.monthly ? kMonthlyQueryButton : kStatementQueryButton)
                          : nullptr;
      if (!button) return false;
      std::printf("Corvane: querying the %s statement\n", d.monthly ? "monthly" : "daily");
      std::fflush(stdout);
      d.statement = Statement::kAwait;
      platform::test::Click(button);
      return false;
    }
    case Statement::kAwait: {
      HWND found = nullptr;
      ::EnumThreadWindows(::GetCurrentThreadId(), &FindStatement, reinterpret_cast<LPARAM>(&found));
      if (!found) return false;
      d.statementWnd = found;
      HWND confirm = ::GetDlgItem(found, kStatementConfirm);
      std::printf("Corvane: statement window \"%s\", confirm button %s\n",
                  platform::GbkToUtf8(platform::test::Text(found)).c_str(),
                  confirm && ::IsWindowVisible(confirm) ? "shown" : "hidden");
      Shoot(found, d.screenshot + ".statement.png", "the statement");
      d.statement = Statement::kConfirm;
      return false;
    }
    case Statement::kConfirm: {
      HWND confirm = ::GetDlgItem(d.statementWnd, kStatementConfirm);
      if (!confirm || !::IsWindowVisible(confirm)) {
        d.statement = Statement::kDone;
        return true;
      }
      d.statement = Statement::kAwaitClosed;
      platform::test::Click(confirm);
      return false;
    }
    case Statement::kAwaitClosed:
      if (::IsWindow(d.statementWnd) || main->FindCmdWnd(kDailyStatementCommand)) return false;
      std::printf("Corvane: statement confirmed, its windows closed\n");
      std::fflush(stdout);
      d.statement = Statement::kDone;
      return true;
    default:
      return true;
  }
}

// One step of the server's conditional orders: true once it has ended.
bool DriveServerOrders(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.serverOrders == ServerOrders::kOff || d.serverOrders == ServerOrders::kDone) return true;
  if (++d.serverOrderSteps > kMaxServerOrderSteps) {
    GiveUp(5, "the server's conditional orders did not come");
    return false;
  }
  auto* panel = dynamic_cast<CServerPreOrderFlowDlg*>(main->GetPanelWindow(kPageServerPreOrders));
  if (!panel) {
    GiveUp(5, "the main window has no page of the server's conditional orders");
    return false;
  }
  CMulLanListCtl& list = panel->GetList();
  switch (d.serverOrders) {
    case ServerOrders::kShow: {
      ShowPage(main, kPageServerPreOrders);
      HWND refresh = platform::test::FindControl(panel->GetSafeHwnd(), kIdSerRefresh);
      if (!refresh || !::IsWindowVisible(panel->GetSafeHwnd())) return false;
      std::printf("Corvane: refreshing the server's conditional orders\n");
      std::fflush(stdout);
      platform::test::Click(refresh);
      d.serverOrders = ServerOrders::kAwaitRows;
      return false;
    }
    case ServerOrders::kAwaitRows:
      if (list.GetItemCount() < d.serverOrderRows) return false;
      std::printf("Corvane: the server's conditional orders list %d rows, the first %s\n", list.GetItemCount(),
                  list.GetCellTextById(0, "serial_no").GetString());
      std::fflush(stdout);
      Shoot(main->GetSafeHwnd(), d.screenshot + ".serverorders.png", "the server's conditional orders");
      d.serverOrders = ServerOrders::kCancel;
      return false;
    case ServerOrders::kCancel: {
      CRect rect;
      if (!list.GetItemRect(0, &rect, LVIR_BOUNDS)) return false;
      platform::test::Click(list.GetSafeHwnd(), rect.left + 20, rect.CenterPoint().y);
      std::printf("Corvane: cancelling the server's conditional order %s\n",
                  list.GetCellTextById(0, "serial_no").GetString());
      std::fflush(stdout);
      d.serverOrders = ServerOrders::kAwaitCancel;
      platform::test::Click(platform::test::FindControl(panel->GetSafeHwnd(), kIdSerCancel));
      return false;
    }
    case ServerOrders::kAwaitCancel:
      // The answer's notification queries the list again.
      if (!d.serverCancelled || list.GetItemCount() == 0) return false;
      std::printf("Corvane: the server's conditional order cancelled, the list holds %d rows\n", list.GetItemCount());
      std::fflush(stdout);
      d.serverOrders = ServerOrders::kDone;
      return true;
    default:
      return true;
  }
}

size_t QuotedOrders() {
  std::vector<OrderRecord> all;
  COrderHandler::Instance().CollectOrdersByState(all, 0);
  return std::count_if(all.begin(), all.end(), [](const OrderRecord& o) { return o.key.instId == kQuotedInst; });
}

// The double click on the first order board's buy button, once the
// boards' page, brought to the front by its shortcut key as the customer
// does, shows the instrument's quote; false while it does not.
constexpr int kMostBoardKeySteps = 20;
bool ClickBoard(CCorvaneDlg* main, const char* amount) {
  DemoState& d = *g_demo;
  CTradeBlockPanelDlg& boards = main->GetOrderBoards();
  if (!boards.GetSafeHwnd() || boards.GetBoards().empty()) {
    GiveUp(6, "there is no order board");
    return false;
  }
  if (!::IsWindowVisible(boards.GetSafeHwnd())) {
    if (++d.boardKeySteps > kMostBoardKeySteps) {
      GiveUp(6, "the order boards' page does not come to the front by its key");
      return false;
    }
    ::SetForegroundWindow(main->GetSafeHwnd());
    platform::test::Key(VK_F4);
    return false;
  }
  if (d.boardKeySteps >= 0) {
    // The panels of the auction market's pages turn to the quote-driven
    // market's with it.
    auto* tabs = dynamic_cast<CMyTabCtrl*>(boards.GetParent());
    CWnd* prices = main->GetPanelWindow(kPageQuotedPrices);
    std::printf("Corvane: the order boards' page \"%s\" is in front of its tab panel%s, the quoted prices %s\n",
                platform::GbkToUtf8(PageKindTitle(kPageOrderBoards)).c_str(),
                tabs && tabs->GetSelectedPage() == &boards ? "" : ", not as its current tab",
                prices && ::IsWindowVisible(prices->GetSafeHwnd()) ? "in front" : "not in front");
    std::fflush(stdout);
    d.boardKeySteps = -1;
  }
  CTradeBlockDlg* board = boards.GetBoards()[0].single;
  if (!::IsWindowVisible(board->GetSafeHwnd()) || board->ShownBuyPrice() <= 0) return false;
  TypeIntoSpin(board->GetSafeHwnd(), IDC_BLOCK_AMOUNT, amount);
  const CPoint buy = board->BuyButtonRect().CenterPoint();
  std::printf("Corvane: double-clicking the board's buy button of %s, %s\n", kQuotedInst,
              FormatInstPrice(board->ShownBuyPrice(), kQuotedInst).c_str());
  std::fflush(stdout);
  platform::test::DoubleClick(board->GetSafeHwnd(), buy.x, buy.y);
  return true;
}

size_t QuotedMatches() {
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CopyMatches(matches);
  return std::count_if(matches.begin(), matches.end(),
                       [](const MatchRecord& m) { return m.key.instId == kQuotedInst; });
}

// One step of the quote-driven market's walk: true once it has ended.
bool DriveQuoted(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.quoted == Quoted::kOff || d.quoted == Quoted::kDone) return true;
  if (++d.quotedSteps > kMaxQuotedSteps) {
    GiveUp(6, "the quote-driven order %zu was not answered in time", d.quotedAt);
    return false;
  }
  auto* prices = dynamic_cast<CQuoQuotation*>(main->GetPanelWindow(kPageQuotedPrices));
  if (!prices) {
    GiveUp(6, "the main window has no page of the quoted prices");
    return false;
  }
  CMulLanListCtl& list = prices->GetList();
  const int row = list.FindRowByCellText("instNo", kQuotedInst, 0);
  auto cell = [&](const char* key) { return std::string(list.GetCellTextById(row, key).GetString()); };
  switch (d.quoted) {
    case Quoted::kShow:
      ShowPage(main, kPageQuotedPrices);
      if (row < 0 || std::atof(cell("askPrice").c_str()) <= 0 || !::IsWindowVisible(prices->GetSafeHwnd()))
        return false;
      std::printf("Corvane: the quoted prices of %s: bid %s, ask %s\n", kQuotedInst, cell("bidPrice").c_str(),
                  cell("askPrice").c_str());
      std::fflush(stdout);
      Shoot(main->GetSafeHwnd(), d.screenshot + ".quoted.png", "the quoted prices");
      d.quoted = Quoted::kOrder;
      return false;
    case Quoted::kOrder: {
      // A click of its own, not the second of a double click.
      if (d.quotedRest > 0 && --d.quotedRest > 0) return false;
      const QuotedOrder& order = kQuotedOrders[d.quotedAt];
      d.quotedMatches = QuotedMatches();
      d.quotedTips = CTipsStore::Instance().GetCount();
      d.quotedOrders = QuotedOrders();
      d.quotedAgain = false;
      if (order.board) {
        d.quoted = Quoted::kAwait;
        if (!ClickBoard(main, order.amount)) d.quoted = Quoted::kOrder;
        return false;
      }
      // Back in front: an answer may have brought another page there.
      ShowPage(main, kPageQuotedPrices);
      if (!::IsWindowVisible(list.GetSafeHwnd())) return false;
      CRect rect, client;
      list.GetClientRect(&client);
      if (!list.GetSubItemRect(row, list.FindColumnById(order.buy ? "askPrice" : "bidPrice"), LVIR_BOUNDS, rect) ||
          !client.PtInRect(rect.CenterPoint())) {
        GiveUp(6, "the quoted price to click is not in sight");
        return false;
      }
      d.quoted = Quoted::kAwait;
      std::printf("Corvane: clicking the %s of %s at (%ld, %ld), %s\n", order.buy ? "ask" : "bid", kQuotedInst,
                  long(rect.CenterPoint().x), long(rect.CenterPoint().y),
                  cell(order.buy ? "askPrice" : "bidPrice").c_str());
      std::fflush(stdout);
      // The quote order window runs inside the click (the modal handler
      // fills it in).
      platform::test::Click(list.GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
      return false;
    }
    case Quoted::kAwait: {
      if (d.quoteOrderWnd && ::IsWindow(d.quoteOrderWnd)) return false;
      if (!d.quoteOrderWnd && d.quotedAgain && QuotedOrders() == d.quotedOrders) {
        d.quotedAgain = false;
        d.quotedRest = kQuotedRestSteps;
        d.quoted = Quoted::kOrder;
        return false;
      }
      const size_t matches = QuotedMatches();
      std::string refusal;
      std::list<PromptMsg> tips;
      for (const PromptMsg& tip : CTipsStore::Instance().GetTips(tips, 0))
        if (tip.id >= d.quotedTips && tip.title.find("失败") != std::string::npos) {
          refusal = platform::GbkToUtf8(tip.title + ": " + tip.body);
          for (char& c : refusal)
            if (c == '\r' || c == '\n') c = ' ';
        }
      if (matches == d.quotedMatches && refusal.empty()) return false;
      if (matches > d.quotedMatches) {
        std::vector<MatchRecord> all;
        COrderHandler::Instance().CopyMatches(all);
        const MatchRecord* last = nullptr;
        for (const MatchRecord& m : all)
          if (m.key.instId == kQuotedInst) last = &m;
        std::printf("Corvane: quote-driven order %zu matched: %s %d lot at %s\n", d.quotedAt,
                    last->tradeType.bs == 1 ? "bought" : "sold", last->amount,
                    FormatInstPrice(last->price, kQuotedInst).c_str());
      } else {
        std::printf("Corvane: quote-driven order %zu refused: %s\n", d.quotedAt, refusal.c_str());
      }
      std::fflush(stdout);
      d.quoteOrderWnd = nullptr;
      d.quotedRest = kQuotedRestSteps;
      d.quoted = ++d.quotedAt < std::size(kQuotedOrders) ? Quoted::kOrder : Quoted::kDone;
      return d.quoted == Quoted::kDone;
    }
    default:
      return true;
  }
}

// The quote order window of the walk: its caption and price told, the
// order's quantity typed and OK given; once answered it is closed.
bool HandleQuoteOrder(HWND modal) {
  DemoState& d = *g_demo;
  if (d.quoted != Quoted::kAwait) return false;
  const std::string caption = platform::GbkToUtf8(platform::test::Text(modal));
  // The tip of an order's result, popped up: read (the store keeps it).
  if (caption.rfind("(", 0) == 0 && caption.find(u8")下单") != std::string::npos) {
    std::printf("Corvane: [%s] read\n", caption.c_str());
    std::fflush(stdout);
    // A click it took before the quote order window came is made again.
    d.quotedAgain = !d.quoteOrderWnd;
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  if (platform::test::FindControl(modal, IDC_CONFIRM_BODY)) {
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  }
  if (!platform::test::FindControl(modal, IDC_QUO_AMOUNT)) return false;
  if (d.quoteOrderWnd == modal) {
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  d.quoteOrderWnd = modal;
  const char* amount = kQuotedOrders[d.quotedAt].amount;
  std::printf("Corvane: [%s] at %s, %s lot\n", platform::GbkToUtf8(platform::test::Text(modal)).c_str(),
              platform::test::Text(platform::test::FindControl(modal, IDC_QUO_PRICE)).c_str(), amount);
  std::fflush(stdout);
  TypeIntoSpin(modal, IDC_QUO_AMOUNT, amount);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  return true;
}

// The commands of a menu and its submenus, in menu order.
void CollectMenuCommands(HMENU menu, std::vector<int>& commands) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      CollectMenuCommands(sub, commands);
      continue;
    }
    const UINT command = ::GetMenuItemID(menu, i);
    if (command != 0 && command != UINT(-1)) commands.push_back(int(command));
  }
}

// The pixels a drop-down list's choice keeps from its frame on the left
// and from its button on the right.
constexpr int kChoiceInset = 4;

// Reports each shown label of the window (and of the pages it holds)
// whose text, in its own font and wrapped as the label wraps it, does not
// fit the label.
void ReportCutLabels(int command, HWND parent) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    char cls[32] = {};
    ::GetClassName(child, cls, sizeof cls);
    if (std::string(cls) == "#32770") ReportCutLabels(command, child);
    const std::string text = platform::test::Text(child);
    const LONG style = ::GetWindowLong(child, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    RECT client, needed;
    ::GetClientRect(child, &client);
    // A drop-down list shows its choice beside its button, a few pixels in
    // from its frame and clear of the button; a push button its caption
    // inside its frame.
    const bool choice = std::string(cls) == "ComboBox" && (style & 3) == CBS_DROPDOWNLIST;
    const LONG buttonType = style & BS_TYPEMASK;
    const bool push = std::string(cls) == "Button" &&
                      (buttonType == BS_PUSHBUTTON || buttonType == BS_DEFPUSHBUTTON || buttonType == BS_OWNERDRAW);
    if (choice) client.right -= ::GetSystemMetrics(SM_CXVSCROLL) + 2 + 2 * kChoiceInset;
    if (push) client.right -= 4;
    const bool single = choice || push;
    if ((!single && std::string(cls) != "Static") || text.empty() ||
        (!single && type > SS_RIGHT && type != SS_LEFTNOWORDWRAP))
      continue;
    needed = client;
    HDC dc = ::GetDC(child);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(child, WM_GETFONT, 0, 0)));
    ::DrawText(dc, text.c_str(), -1, &needed,
               DT_CALCRECT | (single || type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK));
    ::SelectObject(dc, old);
    ::ReleaseDC(child, dc);
    if (needed.right > client.right || (!single && needed.bottom > client.bottom))
      std::printf("Corvane: command %d %s %d \"%s\" cut off (%ldx%ld of %ldx%ld pixels)\n", command,
                  push     ? "button"
                  : choice ? "choice"
                           : "label",
                  ::GetDlgCtrlID(child), platform::GbkToUtf8(text).c_str(), static_cast<long>(client.right),
                  static_cast<long>(client.bottom), static_cast<long>(needed.right), static_cast<long>(needed.bottom));
  }
}

// The cells of a list whose text their column cuts off, told.
void ReportCutCellsOf(int command, HWND list) {
  if (!list || !::IsWindowVisible(list)) return;
  HWND header = reinterpret_cast<HWND>(::SendMessage(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? int(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const int rows = int(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  // A cell keeps the list's margin on each side of its text.
  constexpr int kCellMargin = 2 * kListCellTextInset;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::string text = platform::test::ListViewCellText(list, row, column);
      if (text.empty()) continue;
      const int width = int(::SendMessage(list, LVM_GETCOLUMNWIDTH, column, 0));
      const int needed =
          int(::SendMessage(list, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text.c_str()))) + kCellMargin;
      if (width > 0 && needed > width)
        std::printf("Corvane: command %d row %d column %d \"%s\" does not fit (%d of %d pixels)\n", command, row,
                    column, platform::GbkToUtf8(text).c_str(), width, needed);
    }
}

// The cells of the window's first list whose text its column cuts off, told.
void ReportCutCells(int command, HWND window) {
  ReportCutCellsOf(command, ::FindWindowEx(window, nullptr, WC_LISTVIEW, nullptr));
}

// The topics of a window's tree of pages (the options), each leaf
// selected in turn as the user clicks it: its page reported, checked for
// labels cut off and pictured ("<file>.<command>.topic<N>.png").
void WalkTopics(int command, HWND hwnd, HWND tree) {
  std::vector<HTREEITEM> leaves, stack;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) stack.push_back(item);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    HTREEITEM item = stack.back();
    stack.pop_back();
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
      children.push_back(child);
    if (children.empty()) leaves.push_back(item);
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  int topic = 0;
  for (HTREEITEM item : leaves) {
    const std::string text = platform::test::TreeItemText(tree, item);
    TreeView_SelectItem(tree, item);
    platform::test::Pump();
    ++topic;
    std::printf("Corvane: command %d topic %d \"%s\"\n", command, topic, platform::GbkToUtf8(text).c_str());
    ReportCutLabels(command, hwnd);
    Shoot(hwnd, g_demo->screenshot + "." + std::to_string(command) + ".topic" + std::to_string(topic) + ".png",
          "the topic");
  }
  if (!leaves.empty()) TreeView_SelectItem(tree, leaves.front());
}

// Scrolls a window that scrolls its content until `control` (or its part
// `part`, in the control's client coordinates) shows in its client area
// along each axis, as the user scrolls to a control before using it; a
// window that does not scroll is left as it is.
void ScrollIntoView(HWND window, HWND control, const RECT* part = nullptr) {
  constexpr int kMaxLines = 200;
  const auto placed = [&] {
    RECT rect;
    if (part) {
      rect = *part;
      ::MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    } else {
      ::GetWindowRect(control, &rect);
    }
    return rect;
  };
  for (const bool across : {true, false}) {
    for (int line = 0; line < kMaxLines; ++line) {
      RECT client;
      ::GetClientRect(window, &client);
      ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
      const RECT rect = placed();
      const LONG lo = across ? rect.left : rect.top, hi = across ? rect.right : rect.bottom;
      const LONG from = across ? client.left : client.top, to = across ? client.right : client.bottom;
      WPARAM code;
      if (lo < from) code = SB_LINEUP;
      else if (hi > to && lo > from) code = SB_LINEDOWN;
      else break;
      ::SendMessage(window, across ? WM_HSCROLL : WM_VSCROLL, code, 0);
      const RECT moved = placed();
      if (::EqualRect(&moved, &rect)) break;
    }
  }
  platform::test::Pump();
}

// The tabs of a window's tab control (the customer data's pages, the
// fixing-price windows' flow lists), each clicked in turn as the user
// clicks it: its page's rows reported (the first row's cells), its labels
// checked and pictured
// ("<file>.<command>.tab<N>.png").
void WalkTabs(int command, HWND hwnd) {
  for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* tabs = dynamic_cast<CMyTabCtrl*>(CWnd::FromHandlePermanent(child));
    if (!tabs) continue;
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
      // A tab the window has scrolled away is scrolled to first.
      const RECT tab = tabs->GetTabRect(i);
      ScrollIntoView(hwnd, tabs->GetSafeHwnd(), &tab);
      const CPoint at = tabs->GetTabRect(i).CenterPoint();
      platform::test::Click(tabs->GetSafeHwnd(), at.x, at.y);
      platform::test::Pump();
      CWnd* page = tabs->GetSelectedPage();
      std::printf("Corvane: command %d tab %d \"%s\"%s\n", command, i + 1,
                  platform::GbkToUtf8(tabs->GetTabText(i).GetString()).c_str(),
                  page == tabs->PageAt(i) ? "" : ", not selected by its click");
      // A list window's list, or the list a plain page holds (the flow
      // panels of the fixing-price windows).
      CMulLanListCtl* held = nullptr;
      if (auto* lists = dynamic_cast<CListBaseDlg*>(page)) held = &lists->GetList();
      else if (page)
        for (HWND c = ::GetWindow(page->GetSafeHwnd(), GW_CHILD); c && !held; c = ::GetWindow(c, GW_HWNDNEXT))
          held = dynamic_cast<CMulLanListCtl*>(CWnd::FromHandlePermanent(c));
      if (held) {
        CMulLanListCtl& list = *held;
        std::printf("Corvane: command %d tab %d lists %d rows", command, i + 1, list.GetItemCount());
        if (list.GetItemCount() > 0) {
          std::string cells;
          for (int column = 0; column < list.GetColumnCount(); ++column)
            cells += (column ? "|" : "") + std::string(list.GetColumnKey(column).GetString()) + "=" +
                     std::string(list.GetItemText(0, column).GetString());
          std::printf(", the first \"%s\"", platform::GbkToUtf8(cells).c_str());
        }
        std::printf("\n");
      }
      ReportCutLabels(command, hwnd);
      Shoot(hwnd, g_demo->screenshot + "." + std::to_string(command) + ".tab" + std::to_string(i + 1) + ".png",
            "the tab");
    }
  }
}

// Each shown control of the window that the user cannot bring onto the
// work area, told. The window is scrolled to each of its corners in turn; a
// control must lie inside the client area's part on the work area along
// each axis in one of them (one longer than that part along an axis, such
// as a wide list, showing some of itself there).
void ReportControlsOutOfReach(int command, HWND hwnd) {
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::IsWindowVisible(child)) children.push_back(child);
  const auto within = [](LONG a, LONG b, LONG lo, LONG hi) {
    return (a >= lo && b <= hi) || (b - a > hi - lo && a < hi && b > lo);
  };
  std::vector<bool> seen(children.size(), false);
  for (WPARAM across : {WPARAM(SB_TOP), WPARAM(SB_BOTTOM)})
    for (WPARAM down : {WPARAM(SB_TOP), WPARAM(SB_BOTTOM)}) {
      ::SendMessage(hwnd, WM_HSCROLL, across, 0);
      ::SendMessage(hwnd, WM_VSCROLL, down, 0);
      platform::test::Pump();
      RECT client, room;
      ::GetClientRect(hwnd, &client);
      ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
      ::IntersectRect(&room, &client, &work);
      for (size_t i = 0; i < children.size(); ++i) {
        RECT r;
        ::GetWindowRect(children[i], &r);
        if (within(r.left, r.right, room.left, room.right) && within(r.top, r.bottom, room.top, room.bottom))
          seen[i] = true;
      }
    }
  ::SendMessage(hwnd, WM_HSCROLL, SB_TOP, 0);
  ::SendMessage(hwnd, WM_VSCROLL, SB_TOP, 0);
  platform::test::Pump();
  for (size_t i = 0; i < children.size(); ++i)
    if (!seen[i])
      std::printf("Corvane: command %d control %d \"%s\" out of reach\n", command, ::GetDlgCtrlID(children[i]),
                  platform::GbkToUtf8(platform::test::Text(children[i])).c_str());
}

void ReportWindow(int command, HWND hwnd) {
  RECT rect;
  ::GetWindowRect(hwnd, &rect);
  std::printf("Corvane: command %d window \"%s\" %ldx%ld at %ld,%ld\n", command,
              platform::GbkToUtf8(platform::test::Text(hwnd)).c_str(), static_cast<long>(rect.right - rect.left),
              static_cast<long>(rect.bottom - rect.top), static_cast<long>(rect.left), static_cast<long>(rect.top));
  // A window larger than the screen scrolls over its content.
  const LONG style = ::GetWindowLong(hwnd, GWL_STYLE);
  if (style & (WS_HSCROLL | WS_VSCROLL))
    std::printf("Corvane: command %d window scrolls%s%s\n", command, style & WS_HSCROLL ? " across" : "",
                style & WS_VSCROLL ? " down" : "");
  ReportCutLabels(command, hwnd);
  ReportControlsOutOfReach(command, hwnd);
  Shoot(hwnd, g_demo->screenshot + "." + std::to_string(command) + ".png", "the window");
  if (g_demo->walkTopics)
    if (HWND tree = ::FindWindowEx(hwnd, nullptr, WC_TREEVIEW, nullptr)) WalkTopics(command, hwnd, tree);
  if (g_demo->walkTopics) WalkTabs(command, hwnd);
}

// The banks' limits window that the card page's picture opens: reported,
// pictured and closed; then the page is cancelled.
bool HandleLimits(HWND modal) {
  DemoState& d = *g_demo;
  if (!d.limitsPage) return false;
  const int id = d.loginButtons[d.loginButtonAt - 1];
  if (modal != d.limitsPage) {
    if (d.limitsWindow == modal) return true;
    d.limitsWindow = modal;
    std::printf("Corvane: login button %d limits window \"%s\"\n", id,
                platform::GbkToUtf8(platform::test::Text(modal)).c_str());
    ReportCutLabels(-id, modal);
    Shoot(modal, d.screenshot + ".login" + std::to_string(id) + ".limits.png", "the window");
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  }
  // The page: waits for the limits window, then is cancelled.
  if (!d.limitsWindow && ++d.limitsSteps < kMaxLimitsSteps) return true;
  if (!d.limitsWindow) std::printf("Corvane: login button %d opened no limits window\n", id);
  d.limitsPage = d.limitsWindow = nullptr;
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  return true;
}

// The modal window a button of the login window runs: reported as that
// button's window, checked for labels cut off, pictured and cancelled (the
// account opening's card page after its banks' limits are shown).
bool HandleLoginModal(HWND modal) {
  if (HandleLimits(modal)) return true;
  DemoState& d = *g_demo;
  if (!d.loginModal) return false;
  d.loginModal = false;
  const int id = d.loginButtons[d.loginButtonAt - 1];
  RECT rect;
  ::GetWindowRect(modal, &rect);
  std::printf("Corvane: login button %d window \"%s\" %ldx%ld\n", id,
              platform::GbkToUtf8(platform::test::Text(modal)).c_str(), static_cast<long>(rect.right - rect.left),
              static_cast<long>(rect.bottom - rect.top));
  ReportCutLabels(-id, modal);
  Shoot(modal, d.screenshot + ".login" + std::to_string(id) + ".png", "the window");
  if (HWND picture = platform::test::FindControl(modal, kBankLimitsPicture)) {
    d.limitsPage = modal;
    d.limitsSteps = 0;
    std::printf("Corvane: clicking the banks' limits of login button %d's window\n", id);
    std::fflush(stdout);
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(kBankLimitsPicture, STN_CLICKED), reinterpret_cast<LPARAM>(picture));
    return true;
  }
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  return true;
}

// The change of both passwords, typed and confirmed once; true for its
// window.
bool HandlePasswordChange(HWND modal) {
  DemoState& d = *g_demo;
  if (!platform::test::FindControl(modal, kChangeLoginOld) || !platform::test::FindControl(modal, kChangeFundOld))
    return false;
  if (d.passwordChange == modal || d.newPassword.empty()) return true;
  d.passwordChange = modal;
  TypeInto(modal, kChangeLoginOld, d.password);
  TypeInto(modal, kChangeLoginNew, d.newPassword);
  TypeInto(modal, kChangeLoginConfirm, d.newPassword);
  TypeInto(modal, kChangeFundOld, d.fundPassword);
  TypeInto(modal, kChangeFundNew, d.newFundPassword);
  TypeInto(modal, kChangeFundConfirm, d.newFundPassword);
  std::printf("Corvane: changing both passwords in \"%s\"\n", platform::GbkToUtf8(platform::test::Text(modal)).c_str());
  std::fflush(stdout);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  return true;
}

// A modal window that a command of the service windows runs: reported and
// pictured as the command's window once, then closed as the user does (the
// lock screen by the login password, others by Cancel).
bool HandleCommandModal(HWND modal) {
  DemoState& d = *g_demo;
  if (!d.windowOpened || d.windowAt >= d.windows.size()) return false;
  // What a pressed query shows while it waits for its answer is left alone,
  // and so is the window of a button pressed while its work runs.
  if (d.queryList || (d.pressing && modal == d.pressedIn)) return true;
  if (d.modalWindow == modal) {
    // A detail line its checks kept open is given up.
    if (d.detailOked && ++d.detailSteps == kMaxWindowSteps) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  d.modalWindow = modal;
  d.detailOked = false;
  ReportWindow(d.windows[d.windowAt], modal);
  HWND acct = platform::test::FindControl(modal, kDetailAcctNo);
  HWND stor = platform::test::FindControl(modal, kDetailStor);
  HWND variety = platform::test::FindControl(modal, kDetailVariety);
  if (d.pressing && acct && stor && variety && platform::test::FindControl(modal, kDetailWeight)) {
    // A detail line of a pledge or lending: the first warehouse and
    // variety chosen, the variety's least weight typed, then OK.
    std::printf("Corvane: detail line of customer number \"%s\"\n", platform::test::Text(acct).c_str());
    for (HWND box : {stor, variety}) {
      const LRESULT count = ::SendMessage(box, CB_GETCOUNT, 0, 0);
      LRESULT chosen = 0;
      while (chosen < count && ::SendMessage(box, CB_GETLBTEXTLEN, chosen, 0) <= 0) ++chosen;
      ::SendMessage(box, CB_SETCURSEL, chosen, 0);
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    }
    TypeInto(modal, kDetailWeight, kDemoDetailWeight);
    std::fflush(stdout);
    d.detailOked = true;
    d.detailSteps = 0;
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  } else if (d.pressing && platform::test::FindControl(modal, kPasswordNew) &&
             platform::test::FindControl(modal, kPasswordConfirm)) {
    TypeInto(modal, kPasswordNew, kDemoTakePassword);
    TypeInto(modal, kPasswordConfirm, kDemoTakePassword);
    std::printf("Corvane: typing the new delivery password into \"%s\"\n",
                platform::GbkToUtf8(platform::test::Text(modal)).c_str());
    std::fflush(stdout);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  } else if (d.pressing && !d.institution.empty() && platform::test::FindControl(modal, kInstitutionNew) &&
             platform::test::FindControl(modal, kInstitutionBind)) {
    TypeInto(modal, kInstitutionNew, d.institution);
    std::printf("Corvane: typing the institution \"%s\" into \"%s\"\n", d.institution.c_str(),
                platform::GbkToUtf8(platform::test::Text(modal)).c_str());
    std::fflush(stdout);
    // A refused code keeps the dialog open: given up as a detail line is.
    d.detailOked = true;
    d.detailSteps = 0;
    HWND bind = platform::test::FindControl(modal, kInstitutionBind);
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(kInstitutionBind, BN_CLICKED), reinterpret_cast<LPARAM>(bind));
  } else if (platform::test::FindControl(modal, IDC_LOCK_PASSWORD)) {
    TypeInto(modal, IDC_LOCK_PASSWORD, d.password);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  } else {
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  }
  return true;
}

constexpr char kEditClass[] = "Edit";

// The text a control shows: its own, or that of the edit it holds (a spin
// edit's).
std::string ShownText(HWND control) {
  const std::string own = platform::test::Text(control);
  HWND edit = own.empty() ? ::FindWindowEx(control, nullptr, kEditClass, nullptr) : nullptr;
  return edit ? platform::test::Text(edit) : own;
}

// Whether the first character of the control's edit (itself or the one it
// holds) lies left of the edit's text area, scrolled out of view.
bool StartOutOfView(HWND control) {
  char name[16] = "";
  ::GetClassName(control, name, sizeof name);
  HWND edit = std::string(name) == kEditClass ? control : ::FindWindowEx(control, nullptr, kEditClass, nullptr);
  if (!edit || ::GetWindowTextLength(edit) == 0) return false;
  RECT area{};
  ::SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  const LRESULT first = ::SendMessage(edit, EM_POSFROMCHAR, 0, 0);
  return first != -1 && short(LOWORD(first)) < area.left;
}

// The columns of a list, scrolled to its left, whose header text its
// column cuts off or that reach past the list's edge, told.
void ReportCutColumns(int command, HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessage(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? int(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  ::SendMessage(list, WM_HSCROLL, SB_LEFT, 0);
  platform::test::Pump();
  RECT shown;
  ::GetClientRect(list, &shown);
  // A list drawing its own vertical bar lays it over the right of its
  // client area: a column under it is cut off as well.
  const auto* own = dynamic_cast<CScrollListCtrl*>(CWnd::FromHandlePermanent(list));
  if (own && own->HasOwnScrollBars() && (::GetWindowLong(list, GWL_STYLE) & WS_VSCROLL))
    shown.right -= CScrollListCtrl::kBarWidth;
  // A header keeps the list's margin on each side of its text.
  constexpr int kHeaderMargin = 2 * kListHeaderTextInset;
  for (int column = 0; column < columns; ++column) {
    char text[64] = "";
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessage(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    RECT at{};
    ::SendMessage(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&at));
    const int needed = int(::SendMessage(list, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text))) + kHeaderMargin;
    if (at.right > shown.right || needed > at.right - at.left)
      std::printf("Corvane: command %d list %d column %d \"%s\" cut off (%ld to %ld of %ld pixels, %d needed)\n",
                  command, ::GetDlgCtrlID(list), column, platform::GbkToUtf8(text).c_str(), static_cast<long>(at.left),
                  static_cast<long>(at.right), static_cast<long>(shown.right), needed);
  }
  std::fflush(stdout);
}

// Whether a drop-down list's choice, in the box's font, needs more room
// than the box leaves it beside its button.
bool ChoiceCut(HWND box) {
  const std::string text = platform::test::Text(box);
  if (text.empty()) return false;
  RECT client, needed;
  ::GetClientRect(box, &client);
  client.right -= ::GetSystemMetrics(SM_CXVSCROLL) + 2 + 2 * kChoiceInset;
  needed = client;
  HDC dc = ::GetDC(box);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(box, WM_GETFONT, 0, 0)));
  ::DrawText(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  return needed.right > client.right;
}

// The number of the newest prompt the client keeps, -1 for none.
int NewestPrompt() {
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, 0);
  int newest = -1;
  for (const PromptMsg& tip : tips) newest = std::max(newest, tip.id);
  return newest;
}

// The prompts added since the last told, told as the command's.
void ReportNewPrompts(int command) {
  DemoState& d = *g_demo;
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, 0);
  for (const PromptMsg& tip : tips) {
    if (tip.id <= d.promptsTold) continue;
    d.promptsTold = tip.id;
    std::string body = platform::GbkToUtf8(tip.body);
    for (char& c : body)
      if (c == '\r' || c == '\n') c = ' ';
    while (!body.empty() && body.back() == ' ') body.pop_back();
    std::printf("Corvane: command %d prompt \"%s\" %s\n", command, platform::GbkToUtf8(tip.title).c_str(),
                body.c_str());
  }
  std::fflush(stdout);
}

// What a control of the window of `command` shows: a list's rows, their
// shown cells joined by " | " (and the cells their columns cut off), a
// drop-down box its choice, any other control its text.
void ReportControl(int command, HWND control) {
  const int id = ::GetDlgCtrlID(control);
  char cls[32] = {};
  ::GetClassName(control, cls, sizeof cls);
  if (std::string(cls) != WC_LISTVIEW) {
    std::printf("Corvane: command %d control %d shows \"%s\"%s\n", command, id,
                platform::GbkToUtf8(ShownText(control)).c_str(), ::IsWindowEnabled(control) ? "" : ", disabled");
    std::fflush(stdout);
    return;
  }
  HWND header = reinterpret_cast<HWND>(::SendMessage(control, LVM_GETHEADER, 0, 0));
  const int columns = header ? int(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const int rows = int(::SendMessage(control, LVM_GETITEMCOUNT, 0, 0));
  std::printf("Corvane: command %d control %d lists %d rows\n", command, id, rows);
  for (int row = 0; row < rows; ++row) {
    const std::vector<std::string> cells = platform::test::ListViewRowCells(control, row);
    std::string line;
    for (int column = 0; column < columns && column < int(cells.size()); ++column) {
      if (::SendMessage(control, LVM_GETCOLUMNWIDTH, column, 0) <= 0) continue;
      line += (line.empty() ? "" : " | ") + platform::GbkToUtf8(cells[column]);
    }
    std::printf("Corvane: command %d control %d row %d: %s\n", command, id, row, line.c_str());
  }
  const LONG style = ::GetWindowLong(control, GWL_STYLE);
  if (style & (WS_HSCROLL | WS_VSCROLL))
    std::printf("Corvane: command %d list %d scrolls%s%s\n", command, id, style & WS_HSCROLL ? " across" : "",
                style & WS_VSCROLL ? " down" : "");
  ReportCutColumns(command, control);
  // the list read, which need not be the window's first
  ReportCutCellsOf(command, control);
  std::fflush(stdout);
}

// The buttons asked for inside the window of `command`, pressed in turn as
// the user presses them.
void PressButtons(CCorvaneDlg* main, int command, HWND hwnd) {
  DemoState& d = *g_demo;
  int n = 0;
  for (const Press& press : d.presses) {
    if (press.command != command) continue;
    ReportNewPrompts(command);
    ++n;
    if (!::IsWindow(hwnd)) {
      std::printf("Corvane: command %d is closed before button %d\n", command, press.button);
      continue;
    }
    if (press.button == 0 && press.typed) {
      // "COMMAND:0=X/Y": the window left at X,Y of the screen, as the user
      // drags it there.
      const int x = std::atoi(press.text.c_str());
      const size_t slash = press.text.find('/');
      const int y = slash == std::string::npos ? 0 : std::atoi(press.text.c_str() + slash + 1);
      ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      platform::test::Pump();
      std::printf("Corvane: command %d window left at %d,%d\n", command, x, y);
      std::fflush(stdout);
      continue;
    }
    HWND button = platform::test::FindControl(hwnd, press.button);
    if (!button) {
      std::printf("Corvane: command %d holds no button %d\n", command, press.button);
      continue;
    }
    if (press.read) {
      ReportControl(command, button);
      continue;
    }
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    platform::test::Pump();
    ScrollIntoView(hwnd, button);
    if (press.typed || press.choice >= 0) {
      ::SetForegroundWindow(hwnd);
      // What is typed or picked may run the window's work (a page size
      // queries again): the window itself is then no new modal to close.
      d.pressing = true;
      d.pressedIn = hwnd;
      if (press.typed) {
        TypeInto(hwnd, press.button, press.text);
      } else {
        ::SendMessage(button, CB_SETCURSEL, press.choice, 0);
        ::SendMessage(::GetParent(button), WM_COMMAND, MAKEWPARAM(press.button, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(button));
      }
      platform::test::Pump();
      d.pressing = false;
      if (!::IsWindow(hwnd)) {
        std::printf("Corvane: command %d closed after %d\n", command, press.button);
        continue;
      }
      std::printf("Corvane: command %d %s %d now \"%s\"%s%s%s\n", command, press.typed ? "typed into" : "picked in",
                  press.button, platform::GbkToUtf8(ShownText(button)).c_str(),
                  ::IsWindowEnabled(button) ? "" : ", disabled",
                  StartOutOfView(button) ? ", its start out of view" : "",
                  press.choice >= 0 && ChoiceCut(button) ? ", cut off" : "");
      std::fflush(stdout);
      Shoot(hwnd, d.screenshot + "." + std::to_string(command) + ".press" + std::to_string(n) + ".png", "the press");
      continue;
    }
    if (press.row >= 0) {
      HWND list = ::FindWindowEx(hwnd, nullptr, WC_LISTVIEW, nullptr);
      const int rows = list ? int(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
      if (press.row >= rows) {
        std::printf("Corvane: command %d lists %d rows, none at %d for button %d\n", command, rows, press.row,
                    press.button);
        continue;
      }
      ScrollIntoView(hwnd, list);
      RECT item = {};
      item.left = LVIR_BOUNDS;
      ::SendMessage(list, LVM_GETITEMRECT, press.row, reinterpret_cast<LPARAM>(&item));
      platform::test::Click(list, item.left + 8, (item.top + item.bottom) / 2);
      platform::test::Pump();
    }
    // In front of the other windows, as the window the user works in.
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(hwnd);
    platform::test::Pump();
    std::printf("Corvane: command %d pressing %d \"%s\"%s\n", command, press.button,
                platform::GbkToUtf8(platform::test::Text(button)).c_str(),
                ::IsWindowEnabled(button) ? "" : ", disabled");
    std::fflush(stdout);
    d.pressing = true;
    d.pressedIn = hwnd;
    d.modalWindow = nullptr;
    // A press of the button pressed just before lands beside the first one,
    // so that the two are two clicks and not one double click.
    RECT face;
    ::GetClientRect(button, &face);
    const bool again = n > 1 && d.lastPressed == button;
    ScrollIntoView(hwnd, button);
    platform::test::Click(button, again ? face.right / 4 : face.right / 2, face.bottom / 2);
    d.lastPressed = button;
    platform::test::Pump();
    d.pressing = false;
    // A preview that stands in for the main window is reported, pictured and closed.
    CWnd* top = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    if (top && top != main && ::IsWindow(top->GetSafeHwnd())) {
      std::printf("Corvane: command %d button %d window \"%s\"\n", command, press.button,
                  platform::GbkToUtf8(platform::test::Text(top->GetSafeHwnd())).c_str());
      Shoot(top->GetSafeHwnd(), d.screenshot + "." + std::to_string(command) + ".press" + std::to_string(n) + ".png",
            "the press");
      top->SendMessage(WM_CLOSE);
      platform::test::Pump();
      continue;
    }
    if (!::IsWindow(hwnd)) {
      std::printf("Corvane: command %d closed after button %d\n", command, press.button);
      continue;
    }
    if (HWND list = ::FindWindowEx(hwnd, nullptr, WC_LISTVIEW, nullptr))
      std::printf("Corvane: command %d lists %d rows after button %d\n", command,
                  int(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)), press.button);
    std::printf("Corvane: command %d button %d now \"%s\"%s\n", command, press.button,
                platform::GbkToUtf8(platform::test::Text(button)).c_str(),
                ::IsWindowVisible(hwnd) ? "" : ", the window hidden");
    ReportCutLabels(command, hwnd);
    ReportCutCells(command, hwnd);
    Shoot(hwnd, d.screenshot + "." + std::to_string(command) + ".press" + std::to_string(n) + ".png", "the press");
  }
  ReportNewPrompts(command);
}

// True once every service window asked for was opened and pictured.
bool DriveWindows(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.windowsFromMenu) {
    d.windowsFromMenu = false;
    if (CMenu* bar = main->GetMenuBar()) CollectMenuCommands(bar->GetSafeHmenu(), d.windows);
    std::printf("Corvane: the menus hold %zu commands\n", d.windows.size());
    std::fflush(stdout);
  }
  if (d.windowAt >= d.windows.size()) {
    // With CORVANE_DEMO_PLACES=1 the places of the windows still open.
    if (d.reportPlaces) {
      d.reportPlaces = false;
      for (int command : d.windows)
        if (CWnd* window = command > 0 ? main->FindCmdWnd(command) : nullptr) {
          RECT rect;
          ::GetWindowRect(window->GetSafeHwnd(), &rect);
          std::printf("Corvane: command %d window at last %dx%d at %d,%d\n", command, int(rect.right - rect.left),
                      int(rect.bottom - rect.top), int(rect.left), int(rect.top));
        }
      std::fflush(stdout);
    }
    return true;
  }
  const int command = d.windows[d.windowAt];
  if (!d.windowOpened) {
    // The order panel's checks need the largest order the customer's funds
    // allow, which the panel shows once the query after the login brought
    // them: its buttons wait for it as the user does.
    if (command < 0 && int(::GetDlgItemInt(main->GetTradePanel().GetSafeHwnd(), IDC_TRADE_MAX, nullptr, TRUE)) <= 0 &&
        ++d.fundsSteps < kMaxTradeSteps)
      return false;
    d.windowOpened = true;
    d.windowSteps = 0;
    d.modalWindow = nullptr;
    d.declined = false;
    d.declining = true;
    d.promptsTold = NewestPrompt();
    if (command < 0) {
      // A button of the order panel, pressed as the user does after
      // typing one lot.
      ShowPage(main, kPageTrade);
      TypeIntoSpin(main->GetTradePanel().GetSafeHwnd(), IDC_TRADE_AMOUNT, "1");
      HWND button = platform::test::FindControl(main->GetTradePanel().GetSafeHwnd(), -command);
      std::printf("Corvane: pressing %d of the order panel%s\n", -command, button ? "" : ", which it does not hold");
      if (button) platform::test::Click(button);
    } else {
      main->SendMessage(WM_COMMAND, command, 0);
    }
    d.declining = false;
    return false;
  }
  CWnd* window = main->FindCmdWnd(command);
  HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
  if (d.queryList) {
    // The query pressed: its rows are awaited, counted and pictured.
    const int rows = int(::SendMessage(d.queryList, LVM_GETITEMCOUNT, 0, 0));
    if (rows == 0 && ::IsWindow(d.queryList) && ++d.windowSteps < kMaxWindowSteps) return false;
    std::printf("Corvane: command %d lists %d rows\n", command, rows);
    if (hwnd) Shoot(hwnd, d.screenshot + "." + std::to_string(command) + ".query.png", "the query");
    d.queryList = nullptr;
  } else {
    // A command whose question was declined opens nothing more.
    if (!hwnd && !d.modalWindow && !d.declined && ++d.windowSteps < kMaxWindowSteps) return false;
    if (hwnd) ReportWindow(command, hwnd);
    else if (!d.modalWindow) std::printf("Corvane: command %d opened no window\n", command);
    ReportNewPrompts(command);
    if (hwnd) PressButtons(main, command, hwnd);
    // A query window (its query button beside its list) is queried as
    // the customer does, when asked for.
    HWND query = hwnd && d.queryWindows ? ::GetDlgItem(hwnd, kQueryButton) : nullptr;
    HWND list = hwnd ? ::FindWindowEx(hwnd, nullptr, WC_LISTVIEW, nullptr) : nullptr;
    if (query && list && ::IsWindowEnabled(query)) {
      d.queryList = list;
      d.windowSteps = 0;
      platform::test::Click(query);
      return false;
    }
  }
  std::fflush(stdout);
  ++d.windowAt;
  d.windowOpened = false;
  return false;
}

// What a page shows, for the report: the rows of its list (the first
// row's cells), or the depth ladder's lots of each level.
void ReportPageContent(int kind, CWnd* page) {
  if (auto* ladder = dynamic_cast<CMultiQtDlg*>(page)) {
    const QuoteRecord& quote = ladder->GetQuote();
    // Levels 1 to 5 are fields 8.. (bids) and 18.. (asks), levels 6 to 10
    // fields 39.. and 49.., each a price and its lots.
    const auto lotsAt = [&quote](bool bid, int level) {
      const int base = level <= 5 ? (bid ? QuoteRecord::kBid1 : QuoteRecord::kAsk1) + 2 * (level - 1)
                                  : (bid ? kDeeperBid : kDeeperAsk) + 2 * (level - 6);
      return static_cast<long>(quote.GetField(base + 1));
    };
    for (bool bid : {true, false}) {
      std::printf("Corvane: page %d %s lots", kind, bid ? "bid" : "ask");
      for (int level = 1; level <= kDemoDepthLevels; ++level) std::printf(" %ld", lotsAt(bid, level));
      std::printf("\n");
    }
  } else if (auto* lists = dynamic_cast<CListBaseDlg*>(page)) {
    CMulLanListCtl& list = lists->GetList();
    std::printf("Corvane: page %d lists %d rows", kind, list.GetItemCount());
    if (list.GetItemCount() > 0) {
      std::string cells;
      for (int column = 0; column < list.GetColumnCount(); ++column)
        cells += (column ? "|" : "") + std::string(list.GetItemText(0, column).GetString());
      std::printf(", the first \"%s\"", platform::GbkToUtf8(cells).c_str());
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// The controls of a page in front that its panes cut off: each visible
// child of the page not wholly inside the page and every window it lies in
// up to the main window (the status bar and the information bar lie beside
// them) is told with the part of it that shows. A page that scrolls is
// looked at scrolled to its top and to its bottom (pictured there,
// "<file>.page<N>.end.png"): a control whole in either is not cut off.
void ReportCutControls(int kind, HWND page, HWND main) {
  RECT shown;
  ::GetClientRect(page, &shown);
  ::MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&shown), 2);
  for (HWND outer = ::GetParent(page); outer && outer != main; outer = ::GetParent(outer)) {
    RECT area;
    ::GetClientRect(outer, &area);
    ::MapWindowPoints(outer, nullptr, reinterpret_cast<POINT*>(&area), 2);
    ::IntersectRect(&shown, &shown, &area);
  }
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT rect;
    ::GetWindowRect(child, &rect);
    if (::IsWindowVisible(child) && !::IsRectEmpty(&rect)) children.push_back(child);
  }
  const bool scrolls = (::GetWindowLong(page, GWL_STYLE) & WS_VSCROLL) != 0;
  std::vector<bool> whole(children.size(), false);
  std::vector<RECT> parts(children.size()), rects(children.size());
  for (WPARAM end : {WPARAM(SB_TOP), WPARAM(SB_BOTTOM)}) {
    if (end == SB_BOTTOM && !scrolls) break;
    if (scrolls) ::SendMessage(page, WM_VSCROLL, end, 0);
    for (size_t i = 0; i < children.size(); ++i) {
      RECT rect, part;
      ::GetWindowRect(children[i], &rect);
      ::IntersectRect(&part, &rect, &shown);
      if (::EqualRect(&part, &rect)) whole[i] = true;
      if (end == SB_TOP) parts[i] = part, rects[i] = rect;
    }
    if (end == SB_BOTTOM) {
      ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      Shoot(main, g_demo->screenshot + ".page" + std::to_string(kind) + ".end.png", "the page scrolled down");
    }
  }
  if (scrolls) ::SendMessage(page, WM_VSCROLL, SB_TOP, 0);
  for (size_t i = 0; i < children.size(); ++i) {
    if (whole[i]) continue;
    const RECT &rect = rects[i], &part = parts[i];
    std::printf("Corvane: page %d control %d \"%s\" cut off (%ldx%ld of %ldx%ld pixels show)\n", kind,
                ::GetDlgCtrlID(children[i]), platform::GbkToUtf8(platform::test::Text(children[i])).c_str(),
                static_cast<long>(part.right - part.left), static_cast<long>(part.bottom - part.top),
                static_cast<long>(rect.right - rect.left), static_cast<long>(rect.bottom - rect.top));
  }
  std::fflush(stdout);
}

// The delivery quotes, opened from their command once the pages are done:
// true once they were reported and pictured (or could not be opened).
bool DriveDeliveryQuotes(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (!d.deliveryOpened) {
    d.deliveryOpened = true;
    main->SendMessage(WM_COMMAND, kCmdDeliveryQuotes, 0);
    return false;
  }
  CWnd* quotes = main->GetPanelWindow(kPageDeliveryQuote);
  auto* lists = quotes ? dynamic_cast<CListBaseDlg*>(quotes) : nullptr;
  if (!lists) return true;
  if (lists->GetList().GetItemCount() == 0 && ++d.deliverySteps < kMaxWindowSteps) return false;
  std::printf("Corvane: page %d \"%s\"%s\n", kPageDeliveryQuote,
              platform::GbkToUtf8(PageKindTitle(kPageDeliveryQuote)).c_str(),
              ::IsWindowVisible(quotes->GetSafeHwnd()) ? "" : " not shown");
  ReportPageContent(kPageDeliveryQuote, quotes);
  const bool docked = dynamic_cast<CMyTabCtrl*>(quotes->GetParent()) != nullptr;
  Shoot(docked ? main->GetSafeHwnd() : quotes->GetSafeHwnd(),
        d.screenshot + ".page" + std::to_string(kPageDeliveryQuote) + ".png", "the delivery quotes");
  return true;
}

// True once every page of the layout was shown and pictured.
bool DrivePages(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.pageKind < 0) return true;
  if (d.pageShown) {
    // Painted in the step between: the picture shows the page in front.
    d.pageShown = false;
    CWnd* page = main->GetPanelWindow(d.pageKind);
    const bool front = page && ::IsWindowVisible(page->GetSafeHwnd());
    // Its tab shows whole on the strip.
    bool tabWhole = false;
    if (auto* tabs = page ? dynamic_cast<CMyTabCtrl*>(page->GetParent()) : nullptr) {
      CRect strip, tab = tabs->GetTabRect(tabs->IndexOfWindow(page));
      tabs->GetClientRect(&strip);
      tabWhole = !tab.IsRectEmpty() && tab.left >= strip.left && tab.right <= strip.right;
    }
    std::printf("Corvane: page %d \"%s\"%s%s\n", d.pageKind, platform::GbkToUtf8(PageKindTitle(d.pageKind)).c_str(),
                front ? "" : " not in front", tabWhole ? "" : ", its tab cut off");
    std::fflush(stdout);
    if (front) ReportCutControls(d.pageKind, page->GetSafeHwnd(), main->GetSafeHwnd());
    ReportPageContent(d.pageKind, page);
    Shoot(main->GetSafeHwnd(), d.screenshot + ".page" + std::to_string(d.pageKind) + ".png", "the page");
    // The server's limit that the page of the server's conditional orders
    // asks when it first shows.
    if (HWND limit = page && d.pageKind == kPageServerPreOrders
                         ? platform::test::FindControl(page->GetSafeHwnd(), kIdSerLimit)
                         : nullptr) {
      std::printf("Corvane: page %d says \"%s\"\n", d.pageKind,
                  platform::GbkToUtf8(platform::test::Text(limit)).c_str());
      std::fflush(stdout);
    }
    ++d.pageKind;
  }
  for (; d.pageKind < kPageKindCount; ++d.pageKind) {
    if (d.pageKind == kPageDeliveryQuote) continue;
    CWnd* page = main->GetPanelWindow(d.pageKind);
    if (!page || !dynamic_cast<CMyTabCtrl*>(page->GetParent())) continue;
    ShowPage(main, d.pageKind);
    d.pageShown = true;
    return false;
  }
  if (!DriveDeliveryQuotes(main)) return false;
  d.pageKind = -1;
  return true;
}

constexpr UINT kProbeMs = 10;

void CALLBACK OnProbe(HWND, UINT, UINT_PTR, DWORD) {
  DemoState& d = *g_demo;
  const auto now = std::chrono::steady_clock::now();
  const double late = std::chrono::duration<double, std::milli>(now - d.lastProbe).count() - kProbeMs;
  d.largestDelayMs = std::max(d.largestDelayMs, late);
  d.lastProbe = now;
}

// True once the quotes have been followed for the time asked.
bool DriveFollow() {
  DemoState& d = *g_demo;
  if (d.followSeconds <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  if (!d.following) {
    d.following = true;
    d.followStart = d.lastProbe = now;
    d.probe = SetTimer(nullptr, 0, kProbeMs, &OnProbe);
    std::printf("Corvane: following the quotes for %d s\n", d.followSeconds);
    std::fflush(stdout);
    return false;
  }
  if (now - d.followStart < std::chrono::seconds(d.followSeconds)) return false;
  KillTimer(nullptr, d.probe);
  QuoteRecord quote;
  quote.key = InstKey(d.inst.empty() ? "Au(T+D)" : d.inst);
  CQuoteCache::Instance().FindQuote(quote);
  std::printf("Corvane: followed the quotes for %d s: largest UI-thread delay %.1f ms, last quote sequence %.0f\n",
              d.followSeconds, d.largestDelayMs, quote.GetField(QuoteRecord::kSequenceNo));
  std::fflush(stdout);
  d.followSeconds = 0;
  return true;
}

// The main window's top strip: how wide the information bar is beside what
// its name and fund figures take, and which position-statistics boxes show
// at what width.
void ReportTopStrip(CCorvaneDlg* main) {
  CCustomInfoDlg& bar = main->GetInfoBar();
  if (!::IsWindowVisible(bar.GetSafeHwnd())) return;
  CRect rect;
  bar.GetWindowRect(&rect);
  std::string boxes;
  int shown = 0;
  for (const auto& box : main->GetPositionBoxes()) {
    if (!box.window || !::IsWindowVisible(box.window->GetSafeHwnd())) continue;
    CRect at;
    box.window->GetWindowRect(&at);
    boxes += " " + box.product + ":" + std::to_string(at.Width());
    ++shown;
  }
  std::printf("Corvane: the top strip: the information bar %d wide, its name and fund figures %d; %d of %zu boxes%s\n",
              rect.Width(), bar.FixedCellsWidth(), shown, main->GetPositionBoxes().size(), boxes.c_str());
  std::fflush(stdout);
}

void DriveMain(CCorvaneDlg* main) {
  DemoState& d = *g_demo;
  if (d.shot || ++d.mainSeen < kMainWindowSettleSteps) return;
  // The change of both passwords runs first, as the customer meets it.
  if (d.passwordChange && ::IsWindow(d.passwordChange)) return;
  const struct {
    const char* name;
    bool (*drive)(CCorvaneDlg*);
  } stages[] = {{"the first order", &DriveTrade},
                {"the session", &DriveSession},
                {"the walk of orders", &DriveOrders},
                {"the statement", &DriveStatement},
                {"the server's conditional orders", &DriveServerOrders},
                {"the quote-driven market", &DriveQuoted},
                {"the command windows", &DriveWindows},
                {"the pages", &DrivePages},
                {"following the quotes", [](CCorvaneDlg*) { return DriveFollow(); }}};
  for (const auto& stage : stages)
    if (!stage.drive(main)) {
      if (d.stage.rfind(stage.name, 0) != 0) d.stage = stage.name;
      return;
    }
  d.shot = true;
  ReportTopStrip(main);
  // The order flow in front holds the order and its match; the order panel
  // shows the position.
  Shoot(main->GetSafeHwnd(), d.screenshot, "the main window");
  // Ends as a user does: Esc in the main window asks the exit question,
  // which is answered Yes.
  main->SetFocus();
  platform::test::Key(VK_ESCAPE);
}

// A run given up ends as the program ends in order: the main window by a
// forced end (asked again now and then, while a window of its own is
// still being closed), or the login window cancelled. Should neither end,
// the process goes with the give-up's status.
constexpr int kMaxEndingSteps = 120;
constexpr int kEndAgainSteps = 8;
void EndGivenUp(CCorvaneDlg* main, CLoginDlg* login) {
  DemoState& d = *g_demo;
  if (++d.endingSteps > kMaxEndingSteps) {
    std::fprintf(stderr, "Corvane: the program did not end after giving up\n");
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(d.gaveUp);
  }
  if (main && (d.endingSteps - 1) % kEndAgainSteps == 0) main->PostMessage(WM_CLOSE, 0, kEndForced);
  else if (login && d.endingSteps == 1) login->EndDialog(IDCANCEL);
}

void CALLBACK OnStep(HWND, UINT, UINT_PTR, DWORD) {
  DemoState& d = *g_demo;
  if (d.busy) return;
  d.busy = true;
  CWnd* wnd = CAppContext::Instance().GetMainWnd();
  auto* main = dynamic_cast<CCorvaneDlg*>(wnd);
  auto* login = dynamic_cast<CLoginDlg*>(wnd);
  if (!d.gaveUp && ++d.step > kMaxSteps + kMaxStatementSteps + kMaxServerOrderSteps + kMaxQuotedSteps +
                                  int(d.windows.size()) * kMaxWindowSteps + 2 * kPageKindCount +
                                  d.followSeconds * 1000 / int(kStepMs) + int(d.orders.size()) * kMaxOrderSteps) {
    if (main) GiveUp(3, "the demonstration did not end in time, at %s", d.stage.c_str());
    else GiveUp(3, "the demonstration did not reach the main window");
  }
  if (d.gaveUp) {
    EndGivenUp(main, login);
  } else if (main) {
    DriveMain(main);
  } else if (login) {
    DriveLogin(login);
  }
  d.busy = false;
}

int AnswerBox(const std::string& text, const std::string& caption, UINT type) {
  const bool decline = g_demo && g_demo->declining;
  if (decline && (type & 0xF) != MB_OK) g_demo->declined = true;
  std::fprintf(stderr, "Corvane: [%s] %s%s\n", platform::GbkToUtf8(caption).c_str(), platform::GbkToUtf8(text).c_str(),
               decline && (type & 0xF) != MB_OK ? " (declined)" : "");
  if (g_demo) g_demo->boxes.push_back(platform::GbkToUtf8(text));
  if (g_demo && g_demo->serverOrders == ServerOrders::kAwaitCancel && text == "撤销成功")
    g_demo->serverCancelled = true;
  switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return decline ? IDNO : IDYES;
    case MB_OKCANCEL:
      return decline ? IDCANCEL : IDOK;
    default:
      return IDOK;
  }
}
}  // namespace

CDemoDriver::CDemoDriver() {
  const std::string screenshot = Env("CORVANE_DEMO_SCREENSHOT", "");
  if (screenshot.empty()) return;
  m_active = true;
  g_demo = new DemoState;
  g_demo->screenshot = screenshot;
  g_demo->user = Env("CORVANE_DEMO_USER", "demo01");
  g_demo->password = Env("CORVANE_DEMO_PASSWORD", "demo1234");
  g_demo->code = Env("CORVANE_DEMO_CODE", "8341");
  g_demo->institution = Env("CORVANE_DEMO_INSTITUTION", "");
  g_demo->inst = Env("CORVANE_DEMO_TRADE", "");
  g_demo->followSeconds = std::atoi(Env("CORVANE_DEMO_FOLLOW", "0").c_str());
  if (const int seconds = std::atoi(Env("CORVANE_DEMO_MATCH_WAIT", "0").c_str()); seconds > 0)
    g_demo->matchWaitSteps = seconds * 1000 / int(kStepMs);
  if (!g_demo->inst.empty()) g_demo->trade = Trade::kChoose;
  if (Env("CORVANE_DEMO_STATEMENT", "0") == "1" || Env("CORVANE_DEMO_STATEMENT", "0") == "month")
    g_demo->statement = Statement::kOpen;
  g_demo->monthly = Env("CORVANE_DEMO_STATEMENT", "0") == "month";
  if (const int rows = std::atoi(Env("CORVANE_DEMO_SERVER_ORDERS", "0").c_str()); rows > 0) {
    g_demo->serverOrders = ServerOrders::kShow;
    g_demo->serverOrderRows = rows;
  }
  if (Env("CORVANE_DEMO_QUOTED", "0") == "1") g_demo->quoted = Quoted::kShow;
  g_demo->newPassword = Env("CORVANE_DEMO_NEW_PASSWORD", "");
  g_demo->fundPassword = Env("CORVANE_DEMO_FUND_PASSWORD", "fund1357");
  g_demo->newFundPassword = Env("CORVANE_DEMO_NEW_FUND_PASSWORD", "fund9731q");
  g_demo->windowsFromMenu = Env("CORVANE_DEMO_WINDOWS", "") == kMenuCommands;
  if (Env("CORVANE_DEMO_PAGES", "0") == "1") g_demo->pageKind = 0;
  g_demo->queryWindows = Env("CORVANE_DEMO_QUERY", "0") == "1";
  g_demo->reportPlaces = Env("CORVANE_DEMO_PLACES", "0") == "1";
  g_demo->walkTopics = Env("CORVANE_DEMO_TOPICS", "0") == "1";
  for (const char* at = getenv("CORVANE_DEMO_LOGIN_BUTTONS"); at && *at;) {
    char* end = nullptr;
    const long id = std::strtol(at, &end, 10);
    if (end == at) break;
    if (id > 0) g_demo->loginButtons.push_back(int(id));
    at = *end == ',' ? end + 1 : end;
  }
  // CORVANE_DEMO_PANEL=ID,...: buttons of the order panel pressed in turn,
  // each modal window they open reported, pictured and closed as a
  // command's window is.
  for (const char* at = getenv("CORVANE_DEMO_PANEL"); at && *at;) {
    char* end = nullptr;
    const long id = std::strtol(at, &end, 10);
    if (end == at) break;
    if (id > 0) g_demo->windows.push_back(-int(id));
    at = *end == ',' ? end + 1 : end;
  }
  for (const char* at = getenv("CORVANE_DEMO_WINDOWS"); at && *at && !g_demo->windowsFromMenu;) {
    char* end = nullptr;
    const long command = std::strtol(at, &end, 10);
    if (end == at) break;
    if (command > 0) g_demo->windows.push_back(int(command));
    at = *end == ',' ? end + 1 : end;
  }
  for (const char* at = getenv("CORVANE_DEMO_PRESS"); at && *at;) {
    char* end = nullptr;
    Press press{int(std::strtol(at, &end, 10)), 0, -1};
    if (end == at || *end != ':') break;
    at = end + 1;
    press.button = int(std::strtol(at, &end, 10));
    if (end == at) break;
    if (*end == '=') {
      const char* from = end + 1;
      const char* to = std::strchr(from, ',');
      if (!to) to = from + std::strlen(from);
      press.text.assign(from, to);
      press.typed = true;
      end = const_cast<char*>(to);
    } else if (*end == '#') {
      at = end + 1;
      press.choice = int(std::strtol(at, &end, 10));
    } else if (*end == '?') {
      press.read = true;
      ++end;
    } else if (*end == '@') {
      at = end + 1;
      press.row = int(std::strtol(at, &end, 10));
    }
    g_demo->presses.push_back(press);
    at = *end == ',' ? end + 1 : end;
  }
  if (const std::string orders = Env("CORVANE_DEMO_ORDERS", ""); !orders.empty()) {
    g_demo->orders = Split(orders, ';');
    if (g_demo->trade == Trade::kNone) g_demo->trade = Trade::kDone;
  }
  if (Env("CORVANE_DEMO_SESSION", "0") == "1") {
    if (g_demo->inst.empty()) g_demo->inst = "Au(T+D)", g_demo->trade = Trade::kChoose;
    g_demo->session = Session::kRest;
    g_demo->wrongPassword = Env("CORVANE_DEMO_WRONG_PASSWORD", "wrong-password");
  }
  platform::test::SetMessageBoxHandler(&AnswerBox);
  // The confirmations of orders and cancellations are answered as the user
  // does: OK; the modification gets its new price first. Other modal
  // windows (the wait for a cancellation) are left alone.
  platform::test::SetModalHandler([](HWND modal) {
    if (!g_demo) return;
    if (g_demo->clickingTab) {
      ++g_demo->tabDragIdles;
      platform::test::KeyDown(VK_ESCAPE);
      platform::test::KeyUp(VK_ESCAPE);
      return;
    }
    CWnd* main = CAppContext::Instance().GetMainWnd();
    if (main && modal == main->GetSafeHwnd()) return;
    if (HandleLoginModal(modal) || HandlePasswordChange(modal) || HandleCommandModal(modal) ||
        HandleQuoteOrder(modal) || HandleVaneDetails(modal) || HandleRiskNotice(modal) || g_demo->trade == Trade::kNone)
      return;
    HWND price = platform::test::FindControl(modal, IDC_MODIFY_PRICE);
    // The pre-order's setting: kept locally, sent by hand.
    if (HWND manual = platform::test::FindControl(modal, IDC_PRE_SET_MANUAL)) {
      if (::SendMessage(manual, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        platform::test::Click(manual);
        return;
      }
    } else if (!platform::test::FindControl(modal, IDC_CONFIRM_BODY) && !price) {
      static HWND reported = nullptr;
      if (reported != modal)
        std::fprintf(stderr, "Corvane: [%s] waits\n", platform::GbkToUtf8(platform::test::Text(modal)).c_str());
      reported = modal;
      return;
    }
    if (price && !g_demo->modifyTyped) {
      g_demo->modifyTyped = true;
      TypeIntoSpin(modal, IDC_MODIFY_PRICE, FormatInstPrice(kModifiedPrice, g_demo->inst));
      return;
    }
    if (HWND ok = platform::test::FindControl(modal, IDOK)) {
      std::fprintf(stderr, "Corvane: [%s] OK\n", platform::GbkToUtf8(platform::test::Text(modal)).c_str());
      // Posted: what the OK opens (a confirmation) runs in the loop, not in this handler.
      ::PostMessage(modal, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(ok));
    }
  });
  g_demo->timer = SetTimer(nullptr, 0, kStepMs, &OnStep);
  // CORVANE_DEMO_HOTKEY_TAKEN=1: Ctrl+P is held before the main window
  // starts, as another program of the desktop may hold it.
  if (Env("CORVANE_DEMO_HOTKEY_TAKEN", "0") == "1") {
    g_demo->hotKeyTaken = RegisterHotKey(nullptr, kTakenHotKey, MOD_CONTROL, 'P') != FALSE;
    std::printf("Corvane: Ctrl+P %s\n", g_demo->hotKeyTaken ? "is held elsewhere" : "could not be held");
    std::fflush(stdout);
  }
}

CDemoDriver::~CDemoDriver() {
  if (!m_active) return;
  KillTimer(nullptr, g_demo->timer);
  if (g_demo->hotKeyTaken) UnregisterHotKey(nullptr, kTakenHotKey);
  // The program ends with the status of a run given up.
  if (g_demo->gaveUp)
    if (CWinApp* app = AfxGetApp()) app->m_msgCur.wParam = WPARAM(g_demo->gaveUp);
  platform::test::SetMessageBoxHandler({});
  platform::test::SetModalHandler({});
  delete g_demo;
  g_demo = nullptr;
}
