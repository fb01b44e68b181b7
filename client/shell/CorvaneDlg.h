#pragma once
// The main window of the trading client, run modally after a successful
// login. It owns the trading panels (made by the panels folder above,
// MainPanels.h) and lends them by page kind to the panel layout of its main
// panel, builds its menu bar from
// the menu definition, shows the customer information bar and the status
// bar, keeps the table of the modeless windows its commands open (one per
// command id: a second request shows the open window again, closing it
// forgets it), runs the client-wide timers and notification registrations,
// and ends through one confirmation routine for exit (kind 0), restart (1),
// logout (2) and the forced end (4).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include "utility/VeltraMutex.h"
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/business/CommandBase.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MenuXP.h"
#include "client/shell/GdiplusGuard.h"
#include "client/shell/InputHooks.h"
#include "client/shell/MainPanel.h"
#include "client/shell/MainPanels.h"
#include "client/shell/NoticePopups.h"
#include "client/shell/QuoteDrivenFeed.h"
#include "client/shell/StatusBars.h"
#include "client/shell/UnCaptionBaseDlg.h"

struct MenuItem;
class CClosePosTrialDlg;
class CConDlg;
class CFundDlg;
class CMultiQtDlg;
class CPosiDlg;
class CPreOrderFlowDlg;
class CQuotationDlg;
class CStoreDlg;
class CTradeBlockPanelDlg;
class CTradeDlg;
class CUnReadBulletinsDlg;

// The kinds of ending of the confirmation routine.
constexpr int kEndExit = 0;
constexpr int kEndRestart = 1;
constexpr int kEndLogout = 2;
constexpr int kEndForced = 4;

// Page kinds of the main window's panels.
constexpr int kPageQuotation = 0;
constexpr int kPageTrade = 1;
constexpr int kPageStore = 2;
constexpr int kPageFund = 3;
constexpr int kPagePosition = 4;
constexpr int kPagePreOrder = 5;
constexpr int kPageServerPreOrders = 6;
constexpr int kPageEntryFlow = 7;
constexpr int kPageMatchFlow = 8;
constexpr int kPageOrderBoards = 9;
constexpr int kPageMultiQuote = 10;
constexpr int kPageDeliveryQuote = 11;
constexpr int kPageQuickOrder = 12;
constexpr int kPageConditionalOrders = 13;
constexpr int kPageQuoteDeals = 14;
constexpr int kPageQuotedPrices = 15;
constexpr int kPageKindCount = 17;

// Keys of the command window table besides command ids.
constexpr int kKeyNoticePopup = 206;
constexpr int kKeyRiskPopup = 207;
constexpr int kKeyDeliveryQuotes = 1031;
constexpr int kKeyPromptTips = 152;
constexpr int kKeyPromptList = 171;

// Fills `menu` from the visible children of `node`: popups for nodes with
// children or without a command (left out when nothing of them is shown),
// string items for commands, every item the menu's own drawn item. True
// when anything was appended.
bool FillMenuFromNode(CMenuXP& menu, const MenuItem& node);
// The title of a page kind's tab: its language text (or the built-in
// name) followed by its shortcut's key label.
std::string PageKindTitle(int kind);

class CCorvaneDlg : public CUnCaptionBaseDlg, public CCommandMgr, public CDockPageSource {
 public:
  explicit CCorvaneDlg(CWnd* parent = nullptr);
  ~CCorvaneDlg() override;

  // ---- the panels lent to the layout ----
  // The window of a page kind, or none; kind 11 is made on first request.
  CWnd* GetPanelWindow(int kind);
  // The first page kind whose window is `window`; `kind` unchanged when none.
  void GetPanelKind(CWnd* window, int& kind);
  void GetPageKindsOfWindow(std::vector<int>& kinds, CWnd* page) override;
  void GetPagesOfKinds(TabPageList& pages, const std::vector<int>& kinds) override;

  // ---- the command window table ----
  // The window kept under `key`; an entry whose window was destroyed is
  // removed and none reported.
  CWnd* FindCmdWnd(int key);
  void AddCmdWnd(int key, CWnd* window);
  // The window kept under `key`, or else the one `make` makes (kept under
  // `key`); null when it makes none.
  CWnd* KeptOrMadeCmdWnd(int key, const std::function<CWnd*()>& make);
  // Centres the window on its parent and shows it on top.
  void ShowCmdWnd(CWnd* window);
  // Enables and shows (1) or disables and hides (0) every kept window.
  void ShowCommandWindows(int show);
  size_t CommandWindowCount() const { return m_cmdWnds.size(); }

  // Disables and hides a pop-up and keeps it in the suppressed list.
  void SuppressPopup(HWND popup);
  void SetPopupsSuppressed(bool suppressed) { m_popupsSuppressed = suppressed; }
  std::vector<HWND> SuppressedPopups();

  // ---- the idle watch ----
  // Registers with both input hooks, sets the minutes left to the
  // configured idle time ([System] "AutoLockScreenFreeTime") and starts the
  // minute timer (1001); Stop undoes it, Restart does both. Every key going
  // down and every mouse movement restarts it; a click alone does not.
  void StartIdleWatch();
  void StopIdleWatch();
  void RestartIdleWatch();
  int IdleMinutesLeft() const { return m_idleLeft.load(); }
  bool IsIdleWatchRunning();
  bool IsLockPending() const { return m_lockPending; }

  // The handler of WM_COMMAND 1025 to 65535.
  void OnCommandRange(UINT id);
  // The confirmation routine: 1 when the window ends, 0 when declined.
  int ConfirmExit(int kind);

  CMainPanel& GetMainPanel() { return m_mainPanel; }
  CMyStatusBarDlg& GetStatusBar() { return m_statusBar; }
  CCustomInfoDlg& GetInfoBar() { return m_infoBar; }
  // The position-statistics boxes of the top strip, one per product the
  // position statistics named, in the order they came: beside the
  // information bar from the right edge, the last one rightmost.
  struct PositionBox {
    std::string product;
    std::unique_ptr<CWnd> window;
  };
  const std::vector<PositionBox>& GetPositionBoxes() const { return m_positionBoxes; }
  CMainPanelSet& GetPanels() { return *m_panels; }
  // The panels by their classes, for what drives them from above the shell
  // (defined with the panels, client/panels/MainPanelSet.cpp).
  CUnReadBulletinsDlg& GetUnreadBulletins();
  CTradeDlg& GetTradePanel();
  CPosiDlg& GetPositionPanel();
  CStoreDlg& GetStorePanel();
  CFundDlg& GetFundPanel();
  CQuotationDlg& GetQuotationPanel();
  CMultiQtDlg& GetMultiQuotePanel();
  CPreOrderFlowDlg& GetPreOrderPanel();
  CTradeBlockPanelDlg& GetOrderBoards();
  CConDlg& GetConditionOrders();
  // The close-position trial kept under command 1030, made on first use
  // and preset from the order when one is given.
  CWnd* OpenCloseTrial(const OrderParam* order);

 protected:
  BOOL OnInitDialog() override;
  void InitStyle() override;
  void OnOK() override {}
  void OnCancel() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandWindowClosing(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnored(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnRunWarningCommand(WPARAM, LPARAM);
  afx_msg LRESULT OnSettlementReport(WPARAM, LPARAM);
  // 3048: the prompt of wParam in the tips window, marked read; nothing
  // while pop-ups are suppressed or the busy dialog is up.
  afx_msg LRESULT OnShowPrompt(WPARAM sequence, LPARAM);
  // 3111: the list of prompts with the filter of lParam.
  afx_msg LRESULT OnShowPromptList(WPARAM, LPARAM filter);
  // The instrument chosen in the market program becomes an order proposal
  // of the order panels (3092, group 54, lParam 0: nothing is sent). Only
  // the market program the client was started with is heard, with data
  // kind 12 and an id of at most 32 bytes.
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  // The positions panel asks for the close-position trial of a row.
  afx_msg LRESULT OnCloseTrialRequest(WPARAM wParam, LPARAM);
  // The shortcut keys changed: the first five menus' captions show the
  // new key labels.
  afx_msg LRESULT OnShortcutsChanged(WPARAM, LPARAM);
  // The colour scheme changed: the menus take its colours.
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  // The system options changed: the layout and the information bar follow.
  afx_msg LRESULT OnSystemOptionsChanged(WPARAM, LPARAM);
  // Message 1054: the options dialog shows the page of wParam (made first
  // when missing); returns 1.
  afx_msg LRESULT OnShowOptionPage(WPARAM pageId, LPARAM);
  // 3155 from the lock screen: (0, 0) disable the visible pop-ups and keep
  // them, (0, 1) enable them again and restart the idle watch, (1, show
  // command) show or hide them; returns 1.
  afx_msg LRESULT OnPopupSuppression(WPARAM operation, LPARAM flag);
  // 3071, the server's forced logout: its text (when given) in a box, then
  // the end without a question or a logout request.
  afx_msg LRESULT OnForcedLogout(WPARAM record, LPARAM);
  // Ctrl+P (hot key 1001, [Info] "ListToExcel" on): the list under the
  // mouse pointer exported as "导出数据" when it is a list page's list.
  afx_msg LRESULT OnHotKey(WPARAM id, LPARAM keys);
  // 11024 (DockRequest.h): the window becomes the last tab of the record's
  // tab panel, or of the layout's panel of its group; -1 without a record
  // or a window, else 0.
  afx_msg LRESULT OnDockWindow(WPARAM record, LPARAM);
  afx_msg LRESULT OnPositionStatistics(WPARAM record, LPARAM);
  // The long link's state: its return after a loss asks the customer's
  // funds and holdings again and brings the day's orders and matches that
  // it missed into the order book.
  afx_msg LRESULT OnLinkState(WPARAM state, LPARAM);
  afx_msg LRESULT OnPlaceDeliveryQuotes(WPARAM hideAfterFloating, LPARAM);
  // 3167: the market program hears that a tab pop-up was hidden (9994,
  // lParam not 0) or shown (9995), with that window's handle.
  afx_msg LRESULT OnTabPopupShown(WPARAM window, LPARAM hidden);
  // 3153 (a RiskNotice): the risk pop-up, made again when its window has
  // gone, shows the notice; returns 0.
  afx_msg LRESULT OnRiskNotice(WPARAM record, LPARAM);
  // 3156 (a RiskNotice): the risk notice window, modally; -1 without one.
  afx_msg LRESULT OnShowRiskNotice(WPARAM record, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void CreatePanels();
  void Layout();
  // The window of a page kind without making any.
  CWnd* ExistingPanelWindow(int kind);
  CWnd* MakeDeliveryQuotes();
  void OpenDeliveryQuotes();
  void ShowStartNotices();
  CPoupMessageExDlg* NoticePopup(int key);
  void ShowNoticePopup(CPoupMessageExDlg* popup);
  void OpenStandard(int id, const std::string& caption, bool keepOnlyWhenMade);
  void OpenTemplateQuery(int id, const MenuItem& node);
  // The options dialog or the cache clearing window of the installed
  // settings; false when no maker is installed for it.
  bool OpenSettingsWindow(int id);
  // A command whose window an upper folder installed; false when none is.
  bool OpenServiceWindow(int id);
  void DestroyCommandWindows();
  // One minute of the idle watch: at none left the screen locks (or, while
  // minimised, once the window is restored).
  void OnIdleTick();
  // Command 1025: the command windows hidden and the market program's frame
  // disabled while the lock screen runs.
  void RunLockScreen();

  // The main window's ears on both input hooks.
  struct IdleListener : MouseHook::Notify, KeyboardHook::Notify {
    explicit IdleListener(CCorvaneDlg& owner) : m_owner(owner) {}
    void OnMouseMove(const MOUSEHOOKSTRUCT&) override { m_owner.RestartIdleWatch(); }
    void OnKeyDown(WPARAM, LPARAM) override { m_owner.RestartIdleWatch(); }
    CCorvaneDlg& m_owner;
  };

  GdiplusGuard m_gdiplus;
  std::map<int, CWnd*> m_cmdWnds;
  // The pages of the kinds installed from above the shell (PanelPages.h).
  std::map<int, std::unique_ptr<CWnd>> m_installedPages;
  // The quote-driven market's quotes and states for its lists.
  CQuoteDrivenFeed m_quoteDrivenFeed;
  // The trading panels and the unread-bulletins list.
  std::unique_ptr<CMainPanelSet> m_panels;
  CMainPanel m_mainPanel;
  CCustomInfoDlg m_infoBar;
  std::vector<PositionBox> m_positionBoxes;
  CMyStatusBarDlg m_statusBar;
  CVeltraMutex m_suppressedLock;
  std::vector<HWND> m_suppressed;
  bool m_popupsSuppressed = false;
  IdleListener m_idleListener{*this};
  std::atomic<int> m_idleLeft{0};
  bool m_lockPending = false;
  bool m_hotKeyRegistered = false;
  // The long link as its last notice told it, and whether it was lost
  // since it was last usable.
  bool m_linkUp = false;
  bool m_linkLost = false;
  bool m_ending = false;
};
