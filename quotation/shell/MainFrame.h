#pragma once
// The market program's main frame: one MDI frame without a system caption,
// with its own 30-pixel title bar (the menu bar of the main menu, the title
// and the system buttons), the MDI client holding the pages, and the relay
// of the market libraries' registered messages to the active page frame. Closing asks when the exit prompt is set,
// saves what the program keeps and ends the message loop. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>

#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/controls/bars/TabBar.h"
#include "quotation/controls/bars/ToolBarXP.h"
#include "quotation/controls/menus/TitleWnd.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/ToolBand.h"
#include "quotation/shell/MarketPictureBar.h"

class CMainFrame;

namespace qshell {

// The frame's title bar (child id 1033) and its main menu.
using ::TitleBarId;
constexpr UINT MainMenuId = 24101;
// The frame's resource number: its accelerator table (the menus' keys).
constexpr UINT MainFrameResource = 128;
constexpr int TitleBarHeight = 30;
constexpr int MinTrackWidth = 600;
constexpr int MinTrackHeight = 450;
// The hidden tool bar whose buttons lend the menus their icons: its
// resource, control style and bar style (a child without WS_VISIBLE).
constexpr UINT MenuToolBarResource = 26151;
constexpr DWORD MenuToolBarControlStyle = 0x800, MenuToolBarStyle = 0x40002FB4;
// The chart settings' state bit of the full-screen mode.
constexpr uint64_t FullScreenState = 0x100;
// The page frames' full-screen command, which Alt+Enter gives.
constexpr UINT FullScreenCommandId = 30007;
// The command of the gold quotation page, posted when the layout is not
// restored at start.
constexpr UINT GoldQuotationCommand = 28780;
// The help topics of the help menu.
constexpr UINT HelpTopicsCommand = 30448;
// The code of "Compile Drag Data" for an instrument to show.
constexpr WPARAM DragInstrument = 4096;
constexpr UINT WindowClassStyle = CS_DBLCLKS;
// The colour the dock bars are filled with.
constexpr COLORREF DockBarColour = RGB(0x33, 0x33, 0x33);

// The system settings the frame reads (texts by number; empty when the
// setting does not exist). The program installs the chart settings' lookup;
// tests install their own.
using SettingLookup = std::function<bool(uint32_t number, CString* value)>;
void SetFrameSettingLookup(SettingLookup lookup);
bool LookupSetting(uint32_t number, CString* value);
constexpr uint32_t ExitPromptSetting = 26211;
constexpr uint32_t SaveLayoutSetting = 26217;

// What sees every "QEL Comm Data" notification once the active page has
// had it (the program's quote session); the buffer is valid during the call.
using CommDataHook = std::function<void(WPARAM wParam, LPARAM lParam)>;

// The steps of the exit sequence that belong to other parts of the
// program: saving the open pages (before the closing flag is set) and the
// bar state (after it).
using ExitStep = std::function<void()>;
// The trading window watch: every 5000 ms while it runs.
constexpr UINT TradingWatchMs = 5000;

// What the frame does before the loop ends (the application's orderly
// shutdown: write the ex-rights setting, close the quote sessions).
using ShutdownHook = std::function<void()>;

// The closing flag: set when the frame starts closing.
extern bool g_frameClosing;

// The active page frame (a child of the MDI client): the frame's active
// MDI child when it is a window, else the last one recorded as active;
// null when the frame is not a window. `frame` null: the main window.
CMDIChildWnd* GetActiveChildFrame(CFrameWnd* frame = nullptr);
// Sees each command a key gives the main frame through its accelerator
// table, before the command goes its way (null: nobody).
void SetKeyCommandWatch(std::function<void(UINT id)> watch);
// What the page frames record as they activate (null when one goes).
void RecordActiveChildFrame(CMDIChildWnd* child);

// The page frames' setting mode, toggled by Ctrl+Alt+Shift+Enter; the page
// frames install it.
using ChildHook = std::function<void(CMDIChildWnd*)>;
void SetSettingModeToggle(ChildHook hook);
// Restarts the automatic page switch of a page frame's current page when it
// runs (setting 26165 changed); the page views install it.
void SetAutoSwitchRestart(ChildHook hook);
// The system settings the frame applies (ApplySystemSettings).
constexpr uint32_t TipLinesSetting = 26175, TipDelaySetting = 26176, AutoSwitchSetting = 26165;

// The progress of the data transfers in the status window; the value is
// kept as the last progress unless it and the kept one are both 0.
void SetStatusProgress(float value);
float LastStatusProgress();

}  // namespace qshell

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Creates the frame window (class "CQVMainFrame", no caption) with the
  // title prefix of the profile or `defaultTitle`.
  // Its accelerator table is the resource MainFrameResource's.
  BOOL CreateMainFrame(const CString& defaultTitle);
  CString GetTitlePrefix() const { return m_strTitlePrefix; }
  // The active page frame connects or disconnects the market connections;
  // nothing without one.
  void ChildConnect();
  void ChildDisconnect();
  // The request of the active page frame's active view (made with new[]):
  // `length` is cleared first; null without a page frame or a view.
  uint8_t* ChildMakeAskData(int serial, int16_t* length);
  // The four values to the active page frame's four-value operation of its
  // chart frame part; 0 without a page frame.
  int ChildStockQuery(int first, int second, int third, int fourth);
  // The third field of the record (of 32-bit fields); 0 without one.
  uint32_t GetItemData(const uint32_t* record) const { return record ? record[2] : 0; }
  // The caption text of the title skin: drawn by the title bar itself, so
  // nothing is drawn here; 1.
  int DrawTitleText(CDC* dc, const RECT& rect, int value, const char* text, const char* second) { return 1; }
  // The system settings of the frame: the boss key again, the data tip's
  // line limit (26175) and delay (26176, when not 0), and a running
  // automatic page switch restarted (26165, when not 0). At creation and
  // after the user applied the system parameters.
  void ApplySystemSettings();
  void SetShutdownHook(qshell::ShutdownHook hook) { m_shutdown = std::move(hook); }
  void SetCommDataHook(qshell::CommDataHook hook) { m_commData = std::move(hook); }
  // Hands an answer of the quote session that did not come as a message of
  // its own (a container's member) to the pages as the frame relays its
  // notifications: the page in front, the pages behind, the extra receivers.
  void RelayAnswer(LPARAM notification);
  // Follows every "Compile Data" the frame gets, before it is relayed.
  void SetCompileDataHook(qshell::CommDataHook hook) { m_compileData = std::move(hook); }
  void SetSaveOpenPages(qshell::ExitStep step) { m_saveOpenPages = std::move(step); }
  void SetSaveBarState(qshell::ExitStep step) { m_saveBarState = std::move(step); }
  // WM_COPYDATA (the trading client reporting its window); none: 0.
  void SetCopyDataHook(std::function<LRESULT(const COPYDATASTRUCT*)> hook) { m_copyData = std::move(hook); }
  // The frame's only timer (id: the frame's address plus 5) runs `watch`
  // every 5000 ms until it is stopped or the frame closes.
  bool StartTradingWindowWatch(std::function<void()> watch);
  void StopTradingWindowWatch();
  UINT_PTR TradingWatchTimerId() const { return reinterpret_cast<UINT_PTR>(this) + 5; }
  CTitleWnd* GetTitleBar() { return &m_wndTitleBar; }
  // The title buttons of the profile (TitleButtons.h), in the title bar.
  CFloatToolBar* GetTitleButtons() { return &m_wndTitleButtons; }
  uint16_t GetWindowMode() const { return m_nWindowMode; }
  void SetWindowModeFlags(uint16_t flags) { m_nWindowMode = flags; }
  // The page tab bar at the left edge (PageTabs.h).
  CTabBar* GetPageTabBar() { return &m_wndTabBar; }

  // The relayed registered messages and the instrument request.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnWindowDataExchange(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileUpdateData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnRelayWithResult(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnRelayWithoutResult(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnInstrumentRequest(WPARAM wParam, LPARAM lParam);
  // The window tabs' notices (WindowTabs.h).
  virtual LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The frame's title (with the caption of a maximised page in front), and
  // the title bar painted again with it.
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // Keys before the window they go to: the page frame in front first, then
  // the frame's own keys, then its accelerator table (a key of a letter or
  // digit with Ctrl stays a text field's), then the page frames' keys.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Whether the frame's accelerator table took the key message (it then
  // sent the frame the command of the key).
  BOOL TranslateFrameKeys(MSG* pMsg);
  // A command of a key (its accelerator) is told to the watch of
  // SetKeyCommandWatch before it goes its usual way.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The docking bars and the pages share the client area below the title bar.
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // The status panel's status window (null while there is none).
  CWnd* GetStatusWindow() const { return m_pStatusWnd; }
  // The frame's dock bars (0xE81B top, 0xE81E bottom, 0xE81C left, 0xE81D
  // right) that exist and are not yet taken paint their area in 0x333333
  // after their own painting; at the end they get their own procedures
  // back. How many are taken now.
  int SubclassDockBars();
  void RestoreDockBars();
  // The hidden tool bar of resource 26151 (id 0xE800) the menus take their
  // command icons from; without the resource it has no buttons.
  CToolBarXP* GetMenuToolBar() { return &m_wndMenuToolBar; }
  // The line-study bar (LineStudyBar.h), docked and hidden until asked for.
  qshell::CLineStudyBar* GetLineStudyBar() { return &m_wndDrawLineBar; }
  // The market picture bar (MarketPictureBar.h) in the caption, just
  // before the system buttons.
  qshell::CMarketPictureBar* GetMarketPictureBar() { return &m_wndMarketBar; }
  // The tool band under the title bar (ToolBand.h) with the main tool bar
  // and its menu buttons.
  qshell::CToolBand* GetToolBand() { return &m_toolBand; }
  // Builds the main tool bar in the tool band (the first page asks for
  // it); nothing while the frame closes.
  int CreateMainToolBar(UINT toolBarId, int ignored);
  // Shows or hides the tool band and the tool column with it (29796); 1.
  int SetToolBandShown(bool show);
  // Whether the main tool bar shows: the tool band switched on and the
  // tool column shown (without either, the other decides).
  bool IsMainToolBarShown();
  // The main menu and the toolbar a page frame asks for: the frame keeps
  // its own title-bar menu, so the menu id is kept and nothing changes (1);
  // the toolbar id is kept with its argument.
  int SetMainMenu(UINT menuId) {
    m_nPageMenuId = menuId;
    return 1;
  }
  // The first page's request builds the main tool bar.
  void SetPageToolBar(UINT toolBarId, int argument);
  UINT PageMenuId() const { return m_nPageMenuId; }
  UINT PageToolBarId() const { return m_nPageToolBarId; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  // Closes in order, once no handler waits in a modal window or a menu
  // (CloseWaitsForHandler).
  afx_msg void OnClose();
  // A close that waited for the frame to be enabled comes again.
  afx_msg void OnEnable(BOOL enable);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  // The boss key (BossKey.h).
  afx_msg LRESULT OnHotKey(WPARAM id, LPARAM keys);
  // A close requested from outside the program (CloseRequest.h).
  afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
  // "FloatToolBarRegMessage" of a title button.
  afx_msg LRESULT OnTitleButton(WPARAM command, LPARAM text);
  // "ShowToolBarRegMessage": the tool band shown or hidden, on demand or kept.
  afx_msg LRESULT OnToolBandShown(WPARAM shown, LPARAM onDemand);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // At least 600 by 450; maximised over the desktop's work area unless the
  // full-screen mode is on.
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  // The framed mode (2 without 8) keeps the default frame. Any other mode:
  // full screen, or maximised with the window's top at or below the
  // screen's, has no non-client area; maximised above it, the client
  // starts at 0 and ends one pixel higher.
  afx_msg void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params);
  // A double click on the frame leaves the full-screen mode.
  afx_msg void OnNcLButtonDblClk(UINT hit, CPoint point);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  // Help topics: "HELP.CHM" of the settings folder.
  afx_msg void OnHelpTopics();
  // Context help goes to the active page frame.
  afx_msg void OnContextHelp();
  // The page tab bar's menu (PageTabs.h); its own close message 1937 does
  // nothing here.
  afx_msg void OnPageTabCommand(UINT id);
  afx_msg void OnUpdatePageTabCommand(CCmdUI* cmd);
  afx_msg void OnPageTabButton() {}
  DECLARE_MESSAGE_MAP()

 private:
  // The market picture bar goes a few pixels before the system buttons.
  static constexpr int MarketBarGap = 4;
  void PlaceMarketPictureBar();
  // Sends the message being handled to the active page frame; 0 without one.
  LRESULT Relay(WPARAM wParam, LPARAM lParam);
  // Sends a complete answer on to the page frames behind the active one, in
  // their order from the front: a page that asked and then went behind (or
  // was opened behind) takes its own answer, not only the page in front.
  void RelayToPagesBehind(WPARAM wParam, LPARAM lParam);
  // True when a close must wait for the handler below it: a tracked menu
  // is ended and the close posted again; the modal dialogs of a disabled
  // frame are ended and the close comes again when the frame is enabled.
  bool CloseWaitsForHandler();

  CTitleWnd m_wndTitleBar;
  CTabBar m_wndTabBar;
  CFloatToolBar m_wndTitleButtons;
  CToolBarXP m_wndMenuToolBar;
  qshell::CLineStudyBar m_wndDrawLineBar;
  qshell::CMarketPictureBar m_wndMarketBar;
  qshell::CToolBand m_toolBand;
  bool m_bMainToolBarMade = false;
  CString m_strTitlePrefix;
  uint16_t m_nWindowMode = 0;
  bool m_bThreadStateRecorded = false;
  bool m_closeRequested = false;
  bool m_closeWaiting = false;  // a close waits for the frame to be enabled
  qshell::ShutdownHook m_shutdown;
  qshell::CommDataHook m_commData;
  qshell::CommDataHook m_compileData;
  qshell::ExitStep m_saveOpenPages, m_saveBarState;
  std::function<void()> m_tradingWatch;
  std::function<LRESULT(const COPYDATASTRUCT*)> m_copyData;
  CWnd* m_pStatusWnd = nullptr;
  UINT m_nPageMenuId = 0, m_nPageToolBarId = 0;
};
