/*
 * Declares one dialog class for both the gold and the silver window; a flag fixed at construction
 * tells them apart. Button handlers pass the side as a bool to Declare and CancelAll, while market
 * events arrive as window messages with separate handlers for silver state and quotes. The private
 * methods taking silverRecord work on either kind of record, and the current instrument, session,
 * round and clock are kept in members that the accessors expose.
 */
#pragma once
// The fixing-price trading window (command 1094; its silver variant, command
// 1156): for one fixing-price instrument the server clock, the session and
// round with their phase and countdowns, the round's quotes, funds and
// storage, the declaration statistics, the flow lists on a tab control and
// the two order panels with their declarations and order continuation.
// Hosted by the main window; transactions run on the UI thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/controls/ChildMove.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/TextCtrl.h"
#include "client/controls/TextDlg.h"
#include "client/fixing/FpModel.h"
#include "client/fixing/FpPanels.h"
#include "client/trade/TradeRecords.h"

class CFPTradeDlg : public CHostedDialog {
 public:
  // Must differ from any other timer id of this window, because a second SetTimer with the same id
  // replaces the first.
  static constexpr UINT_PTR kClockTimer = 2001;

  CFPTradeDlg(CWnd* parent, bool hosted);
  ~CFPTradeDlg() override;

  // Answers from the variant fixed at construction, so it never changes during the window's life,
  // whereas IsSilverInst asks about the instrument, which SelectInst can change.
  bool IsSilverWindow() const { return m_silverWindow; }
  // Whether the current instrument is handled as silver.
  bool IsSilverInst() const;
  // This and the string accessors return references to live members; a caller that needs the old
  // value after SelectInst must copy it.
  const InstKey& CurrentInst() const { return m_inst; }
  const std::string& CurrentGame() const { return m_game; }
  const std::string& CurrentPrice() const { return m_price; }
  const FpClock& Clock() const { return m_clock; }
  // The cell must lie in 0 to 6, since the array has seven entries and the index is not checked.
  int LastHighlight(int cell) const { return m_highlights[cell]; }
  const std::string& LastLogLine() const { return m_lastLog; }
  bool PanelEnabled(bool buy) const { return buy ? m_buyEnabled : m_sellEnabled; }
  // The top-left corner of a control group (0 title ... 6 statistics)
  // relative to its panel.
  POINT GroupOffset(int group) const;
  CMyTabCtrl& Tabs() { return m_tab; }
  // The window keeps ownership of the four lists; a pointer is null while its list does not exist
  // and must not be deleted by the caller.
  CFPFlowPanel* GoldFixingList() { return m_goldFixing.get(); }
  CFPFlowPanel* GoldOrderList() { return m_goldOrders.get(); }
  CFPFlowPanel* SilverFixingList() { return m_silverFixing.get(); }
  CFPAGOrderFlowDlg* SilverOrderList() { return m_silverOrders.get(); }
  CTextDlg& PriceText() { return m_priceText; }
  CScrollEditEx& QuantityEdit(bool buy) { return buy ? m_buyQty : m_sellQty; }
  // The panel rectangles of the last layout (0 title ... 8 statistics).
  const RECT& PanelRect(int panel) const { return m_panels[size_t(panel)]; }
  // The tick count source of the clock (GetTickCount by default).
  void SetTickSource(std::function<uint32_t()> source) { m_tickSource = std::move(source); }

  // The instrument becomes current and the window reloads.
  void SelectInst(const InstKey& key);

 protected:
  // The public constructors take only parent and hosted; the template and the variant flag are
  // chosen here, within reach of derived classes alone.
  CFPTradeDlg(UINT templateId, CWnd* parent, bool hosted, bool silverWindow);
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyFonts() override;
  void ApplyColors() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  // Reports the background as already erased, so Windows does not fill it before painting, which
  // would flicker; OnPaint must therefore cover what the child controls leave open.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  // The order type is the same text on both sides, "1" for add and "2" for cut, so only the bool
  // separates buy from sell.
  afx_msg void OnAddBuy() { Declare(true, "1"); }
  afx_msg void OnCutBuy() { Declare(true, "2"); }
  afx_msg void OnAddSell() { Declare(false, "1"); }
  afx_msg void OnCutSell() { Declare(false, "2"); }
  afx_msg void OnRevokeBuy() { CancelAll(true); }
  afx_msg void OnRevokeSell() { CancelAll(false); }
  afx_msg void OnRefresh();
  afx_msg void OnContinuationA() { OnContinuation(2709); }
  // The second box's id is a member set at construction, while the first box is 2709 in both
  // variants.
  afx_msg void OnContinuationB() { OnContinuation(m_secondBox); }
  afx_msg LRESULT OnStorageChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnFundChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnOpened(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnFixingPrice(WPARAM, LPARAM);
  afx_msg LRESULT OnInstState(WPARAM, LPARAM);
  afx_msg LRESULT OnQuote(WPARAM, LPARAM);
  afx_msg LRESULT OnDeclStat(WPARAM, LPARAM);
  afx_msg LRESULT OnServerTime(WPARAM, LPARAM);
  afx_msg LRESULT OnAgInstState(WPARAM, LPARAM);
  afx_msg LRESULT OnAgQuote(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<int> NotifyIds() const;
  void Layout();
  void OnContentScrolled() override { Layout(); }
  void Reload();
  void ChooseFlowTabs();
  void ResetDisplays(int kind);
  void SetVisibility(int mode);
  void EnablePanel(int code);
  void SyncClock();
  void ShowClock();
  // silverRecord matters because the layouts differ: a broadcast state record has game_id at index
  // 4 for gold but at index 1 for silver. The record is a pointer here, while Countdown takes a
  // reference and so needs a record that exists.
  void ApplyState(const FpFields* record, bool silverRecord);
  void Countdown(const FpFields& record, bool silverRecord);
  void PhaseDisplay(bool silverRecord);
  void ApplyDeclarationRules(bool silverRecord);
  void ShowQuote(const FpFields* record, bool silverRecord);
  void ReloadFixingList();
  void ShowFixingPrice(const FpFields* record);
  void ShowPriceText();
  void RefreshGoldStats();
  void BuildSilverStats();
  void ShowStats(const FpFields& stat);
  void ShowFundsAndStorage();
  double HandCost(int kind) const;
  void ShowNextStart();
  void Declare(bool buy, const char* orderType);
  void CancelAll(bool buy);
  void OnContinuation(int clickedId);
  void QueryContinuation();
  bool CheckState();
  void Log(int line, const char* reason);
  void ClockLog();
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  void ShowItem(int id, bool show);
  CFPFlowPanel* FixingListOf(bool silver);
  // The caller passes the index of the instrument field, because its place depends on the kind of
  // record.
  bool PayloadForMe(const FpFields* record, int prodField) const;

  const bool m_silverWindow;
  const int m_secondBox;
  CCmbProcode m_combo;
  std::array<CQuotaText, 7> m_quotes;
  CScrollEditEx m_buyQty, m_sellQty;
  CMyTabCtrl m_tab;
  CTextDlg m_priceText;
  // Declared after m_tab, so these four are destroyed before it: members go in reverse order of
  // declaration.
  std::unique_ptr<CFPFixingPriceFlowDlg> m_goldFixing;
  std::unique_ptr<CFPOrderFlowDlg> m_goldOrders;
  std::unique_ptr<CFPAGFixingPriceFlowDlg> m_silverFixing;
  std::unique_ptr<CFPAGOrderFlowDlg> m_silverOrders;
  std::array<CWndGroup, 7> m_groups;
  // Zeroed, so PanelRect gives empty rectangles until a layout has filled them.
  std::array<RECT, 9> m_panels{};

  InstKey m_inst;
  std::string m_game, m_prevGame, m_round, m_state, m_phase, m_stateKey;
  std::string m_quoteGame, m_quoteRound, m_price;
  std::array<std::string, 7> m_quoteTexts;
  std::array<int, 7> m_highlights{};
  FpClock m_clock;
  bool m_fixingShown = false;
  bool m_buyEnabled = false, m_sellEnabled = false;
  std::string m_lastLog;
  // Ticks are 32-bit milliseconds and GetTickCount wraps after about 49.7 days, so elapsed time
  // must be an unsigned difference: from 0xFFFFFFFB to 5 is 10 ms.
  std::function<uint32_t()> m_tickSource;
};

// Adds no behaviour beyond its constructor; being a type of its own lets the window maker template
// create the silver variant for its own command.
class CFPTradeAGDlg : public CFPTradeDlg {
 public:
  CFPTradeAGDlg(CWnd* parent, bool hosted);
};
