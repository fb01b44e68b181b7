#pragma once
// The market program's application object: start-up in its fixed order,
// the profile in the Setting folder, the ex-rights setting, the main frame
// with its first page, the formula and quote libraries loaded by name, and
// an orderly shutdown. Main thread only.
#include <afxwin.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/QuoteLink.h"
#include "quotation/shell/TradeArea.h"

class CMainFrame;
class CQVChildFrame;
class StockUserInfo;
namespace qshell {
class CQuoteLinkSessionFrame;
}
namespace commlink {
class QuoteSession;
}

// The start-up steps, in their order.
enum class StartupStep {
  CommonControls = 1,
  ProgramFolder,
  EndOtherCopy,
  PathFunctions,
  ControlAppInit,
  RegisterLocation,
  ControlContainment,
  CommandLine,
  UpdateCheck,
  SiteRecord,
  HoldTabManager,
  MainFrame,
  EndTradingClient,
  DocumentTemplates,
  ShellCommand,
  ShowMaximised,
  ActiveChildPlacement,
  UpdateWindow,
  RecordUserWindow,
  TipOfTheDay,
  StartTradingClient,
  ReleaseTabManager,
};
const char* StartupStepName(StartupStep step);

// The run log: start-up and exit lines and an exception that ended the
// loop ("Setting/Quotation.log" once the program folder is known).
void SetRunLogFile(const CString& path);

// A demonstration that runs from the message loop and tracks menus holds
// the demonstration's end while it runs: the screenshot and the close after
// it wait for the last release (a close ends the menu being tracked, which
// would take the demonstration's answer with it). The wait limit's end
// does not wait.
void HoldDemonstrationEnd();
void ReleaseDemonstrationEnd();

class CQVControlApp : public CWinApp {
 public:
  CQVControlApp();
  BOOL InitInstance() override;
  int Run() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int ExitInstance() override;
  virtual int HandleExternalRequest(int code, const char* text);

  // The page of a page id through the document manager; null when none
  // opened (a failure inside is caught).
  CQVChildFrame* OpenSystemPage(int pageId, bool activate, int argument = 0);
  // The same for an instrument: null without a record or with an empty name.
  CQVChildFrame* OpenPageByRecord(const StockUserInfo* record, int pageId, bool activate, int argument = 0);
  // The new-window command (57613).
  afx_msg void OnFileNewFrame();
  // The about box (ID_APP_ABOUT).
  afx_msg void OnAppAbout();
  // The tip of the day, modal (also command 30031).
  afx_msg void ShowTipOfTheDay();
  // File New (57600): forgets the last opened page file ("LastOpenDoc" of
  // "System"), then the first page through the document manager.
  afx_msg void OnFileNewPage();
  DECLARE_MESSAGE_MAP()

  const CString& GetUiStatePath() const { return m_strUiState; }

 protected:
  CString m_strUiState;
  CString m_strSettingsName;
  std::string m_profile;
  // What the page style's schemes did at start: the items set, and whether
  // a shortcut-key file was loaded.
  int m_nSchemeItems = 0;
  bool m_bShortcutKeys = false;
};

class CTesselApp : public CQVControlApp {
 public:
  CTesselApp();
  ~CTesselApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  // The demonstration's steps of the modeless windows, as the loop idles.
  BOOL OnIdle(LONG count) override;

  // The full path of "Communication.ini" in the Setting folder.
  static CString GetIniFileName();

  const std::vector<StartupStep>& Steps() const { return m_steps; }
  CMainFrame* GetMainFrame() const { return m_frame; }
  qshell::CQuoteLink* GetQuoteLink() const { return m_link.get(); }
  bool FormularyLoaded() const;
  // Writes what the program keeps and closes the quote session; runs once.
  void Shutdown();

 private:
  void Step(StartupStep step);
  void StartDemonstration();
  // The automatic login of the first page: the server of the command line;
  // false without one.
  bool ConnectAll();
  // The communication manager's holders of the configured market classes,
  // their timers at rest (made at start, once the main frame stands).
  void CreateConnectionHolders();
  // Traces the login of a connection of another class than the link's.
  void TraceOtherClassLogin(const quotepackets::CommNotifyData& note);
  // A login of another class than the link's: its initial transfer.
  void StartOtherClassTransfer(int serverKind);
  // QUOTATION_WIZARD_TYPE's typing on the page in front (`code` typed).
  void StartTypingDemonstration(const char* code);
  // The other classes' initial transfers held for QUOTATION_WIZARD_EARLY
  // start (once).
  void ReleaseHeldTransfers();
  // An answer of another class's session: its initial data goes to the
  // stock manager; true when it was that.
  bool TakeOtherClassAnswer(const quotepackets::CommNotifyData& answer);
  // A request of the pages: each instrument's part on the session of its
  // class where that class is served, the rest on the link.
  int SendPagesRequest(const void* packet, int length, int flags, int market);
  // The status window's index ticker from the session's prices (the link's
  // instruments and those of the other classes' lists).
  void FeedStatusTicker();
  // The ticker's picks of the other classes' markets have their pushes
  // subscribed on their class's session (the link's instruments come with
  // its own subscription).
  void SubscribeTickerPicks();
  void FollowLinkState();
  void InstallFrameHooks();

 public:
  void RunPageCommands();
  // Whether the demonstration waits for a page's answer before its end.
  // The history day window of an instrument ("CODE,YYYYMMDD").
  void OpenHistoryDemonstration(const char* text);
  bool WaitsForPageAnswer() const {
    return m_financeWaiting || m_wizardTyping || m_keysPressing || m_reportRunsAwaited > 0 || m_panesWaited > 0 ||
           m_rightAnswersWaited > 0 || m_rightTrendsWaited > 0 || m_rightTicksWaited > 0 || m_detailAwaited ||
           m_infoAnswersAwaited > 0 || !m_tickerAwaited.empty() || m_otherClassBatchesAwaited > 0;
  }

 private:
  void FinishDemonstration();
  void OpenFinanceDemonstration(const char* code);

  std::vector<StartupStep> m_steps;
  CMainFrame* m_frame = nullptr;
  CQVChildFrame* m_page = nullptr;
  std::vector<CQVChildFrame*> m_pages;
  std::set<CQVChildFrame*> m_refreshed;
  std::unique_ptr<qshell::CQuoteLink> m_link;
  // The program's quote session on the communication manager: containers,
  // the servers' notices and the login's stamps and files; the answers it
  // hands on go to the link.
  std::unique_ptr<qshell::CQuoteLinkSessionFrame> m_sessionFrame;
  std::unique_ptr<commlink::QuoteSession> m_session;
  bool m_answerChanged = false;  // an answer the session handed on changed the link
  uint32_t m_storeSession = 0;   // the local store's session on the main frame's window
  void OpenStoreSession();
  void CloseStoreSession();
  // The main frame's trading area (its bar a child of the frame).
  std::unique_ptr<qshell::CTradeArea> m_tradeArea;
  int m_startups = 0;
  int m_refreshes = 0;
  bool m_refreshPassed = false;  // the frames' refresh pass once the instruments were listed
  bool m_finished = false;
  // QUOTATION_AWAIT_TRADING_WINDOW: the screenshot waits until the trading
  // client's window is in the trading area.
  bool m_tradingAwaited = false;
  bool m_tradingEmbedded = false;
  std::string m_server;
  bool m_connectTried = false;
  std::string m_screenshot;
  bool m_trace = false;
  bool m_menuChosen = false;  // the demonstration's choice in the connection menu was made
  bool m_shutDown = false;
  int m_pushes = 0;
  // what the program last showed of the quote session
  bool m_linkShownUp = false;
  int m_linkShownState = -1;
  bool m_refusalShown = false;
  bool m_heldDownShown = false;
  bool m_userDownShown = false;
  bool m_menuChosenAgain = false;  // QUOTATION_STATUS_MENU_AGAIN was chosen
  int m_askedAgainAt = 0;          // the login whose pages asked their data again
  int m_pushedAgainAt = 0;         // the login whose pushes were reported
  int m_pushesAtRefresh = 0;       // the pushes when the last frame refreshed
  bool m_pricesShown = false;
  bool m_trendShown = false;
  // QUOTATION_OTHER_CLASS_DATA: the page commands wait for the initial data
  // of that many sessions of other market classes than the link's.
  int m_otherClassDataAwaited = 0;
  int m_otherClassData = 0;  // initial data of other classes applied
  // QUOTATION_OTHER_CLASS_BATCHES: the screenshot waits for that many
  // initial batches of other classes that subscribed the pages' pushes
  int m_otherClassBatchesAwaited = 0;
  std::set<int> m_routedClasses;  // the classes a page's request was routed to (traced once)
  std::set<int> m_storedClasses;  // the classes whose answers went to the store (traced once)
  // QUOTATION_PAGE_PANES: the panes of the opened page whose data the
  // demonstration waits for, those whose trace holds one of m_panesShowing.
  int m_panesWaited = 0;
  int m_panesShown = 0;  // the panes that showed their data
  std::vector<std::string> m_panesShowing;
  // what the panes showed before the page commands ran
  std::vector<std::string> m_panesShownBefore;
  std::vector<std::string> m_panesShownTexts;  // every pane's data shown, in turn
  // QUOTATION_RIGHT_ANSWERS: the answers the right view takes before the shot.
  int m_rightAnswersWaited = 0;
  // QUOTATION_RIGHT_TREND_ANSWERS: the minute trend answers the quote form
  // of the page in front takes, once the page commands began, before the shot.
  int m_rightTrendsWaited = 0;
  // QUOTATION_RIGHT_TICK_ANSWERS: the same for the tick answers (the tick
  // chart's).
  int m_rightTicksWaited = 0;
  // QUOTATION_DETAIL_BOOK: the detail page's demonstration has not yet given
  // the buy and sell detail its date command.
  bool m_detailAwaited = false;
  int m_infoAnswersAwaited = 0;  // information answers the screenshot waits for
  bool m_historyShown = false;
  bool m_tickerShown = false;
  // What the demonstration does when the quote session changed.
  std::function<void()> m_linkChanged;
  bool m_financeWaiting = false;
  // QUOTATION_WIZARD_TYPE: the typing on the page has not ended yet.
  bool m_wizardTyping = false;
  // QUOTATION_WIZARD_EARLY: the typing starts once the link's markets are
  // listed, and the other classes' initial transfers wait until the wizard
  // shows the keys typed (their server kinds held meanwhile).
  bool m_wizardEarly = false, m_earlyTypingStarted = false, m_earlyTyped = false;
  // QUOTATION_EARLY_KEYS: virtual keys ("117" F6) pressed in the page in
  // front once the link's markets are listed, the other classes' initial
  // transfers held until they went.
  std::string m_earlyKeys;
  bool m_earlyKeysPressed = false;
  void PressEarlyKeys();
  bool HoldsTransfers() const { return m_wizardEarly || !m_earlyKeys.empty(); }
  std::vector<int> m_heldTransfers;
  // The instruments of the other classes' initial data, priced by their
  // class's pushes (the ticker's picks among them).
  std::vector<qshell::ListedInstrument> m_otherListed;
  // QUOTATION_TICKER_SHOWING: a text (UTF-8) the status ticker is to show
  // before the end; the ticker's text last traced
  std::string m_tickerAwaited, m_tickerTraced;
  // QUOTATION_KEYS: the keys have not all been pressed yet.
  bool m_keysPressing = false;
  // The ends of report runs the demonstration still waits for
  // (QUOTATION_REPORT_RUNS), and whether its page commands have run.
  int m_reportRunsAwaited = 0;
  bool m_pageCommandsRun = false;
};
