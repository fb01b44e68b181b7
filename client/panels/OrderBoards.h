#pragma once
// The order boards ("报价下单", panel kind 9): a configurable number of board
// positions in the boards' container, each holding a single-quote board
// (two large price buttons) and a depth-quote board (five levels a side)
// for one instrument, one of the two shown. A click on a price proposes an
// order to the order panels; a double click on a single-quote board's
// button sends it from the board. Main thread only.
#include <string>
#include <vector>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/Selectors.h"
#include "client/panels/ControlPanel.h"

constexpr int kBoardPanelKind = 9;
constexpr int kGroupBoardOptions = 13;
constexpr UINT kMsgBoardOptionsSaved = 3104;
// A board asks its panel to switch its position (wParam the board, lParam
// an OrderParam).
constexpr UINT kMsgSwitchBoard = 2026;
// The quote-driven market's prices (group 6, 3168), deals (group 19, 3169)
// and instrument states (group 29, 3171); wParam the record, valid during
// the sent message.
constexpr int kGroupQuotedPrices = 6;
constexpr int kGroupQuotedDeals = 19;
constexpr int kGroupQuotedStates = 29;
constexpr UINT kMsgQuotedPrice = 3168;
constexpr UINT kMsgQuotedDeal = 3169;
constexpr UINT kMsgQuotedState = 3171;

// The quoted prices of an instrument of the quote-driven market: the
// customer buys at bidPrice ("最新买价") and sells at askPrice ("最新卖价").
struct QuotePriceRecord {
  InstKey key;
  double askPrice = 0;
  double askLot = 0;
  double bidPrice = 0;
  double bidLot = 0;
  std::string marketNo;
  std::string quoteDate;
  std::string quoteTime;
  std::string naturalDate;
  std::string seqNo;
};

// The deals of an instrument of the quote-driven market.
struct QuotedDealRecord {
  InstKey key;
  double lastPrice = 0;
  double upDown = 0;
  double lowPrice = 0;
  double highPrice = 0;
  double tradeVolume = 0;
  double Posi = 0;
  int seqNo = 0;
  int quoteDate = 0;  // the decimal digits of the date
  int quoteTime = 0;  // the decimal digits of the time
  int naturalDate = 0;
  std::string marketNo;
  double lastClosePrice = 0;
  double lastSettlePrice = 0;
  double settlePrice = 0;
  double openPrice = 0;
  double closePrice = 0;
  double averagePrice = 0;
  double highLimitPrice = 0;
  double lowLimitPrice = 0;
  double tradeWeight = 0;
  double turnOver = 0;
  double upDownRate = 0;
};

// An instrument state of the quote-driven market.
struct QuotedStateRecord {
  std::string instId;
  std::string state;
};

// The publishers of the quote-driven market's records (the receiver of the
// main window's feed, QuoteDrivenInstall.h, calls them): the prices are filed
// in the quote cache (as its quoted prices, types 24 and 25) and sent to
// group 6; deals go to group 19, instrument states to group 29.
void PublishQuotedPrice(const QuotePriceRecord& record);
void PublishQuotedDeal(const QuotedDealRecord& record);
void PublishQuotedState(const QuotedStateRecord& record);
// The lots last published for an instrument (0 when none).
QuotePriceRecord FindQuotedPrice(const InstKey& key);

// A price button's two parts: below a tick of 1 the price text cut before
// its last decimals ("285." "63"), else hundreds and the rest ("41" "23").
void SplitBoardPrice(double price, const std::string& instId, std::string& front, std::string& last);

// The settings of the board positions, as read from "Panel" [Trade].
struct BoardPosition {
  InstKey key;
  int type = 0;  // 0 single-quote board, 1 depth board
};
struct BoardSettings {
  int width = 250;
  int height = 176;
  bool lock = false;
  int gapX = 3;
  int gapY = 10;
  std::vector<BoardPosition> positions;
};
// Reads the settings: at most 10 positions; a position whose list entries
// are missing repeats the one before; a width over 230 widens both gaps to
// 10 and one below 220 becomes 220.
BoardSettings ReadBoardSettings();
// Writes the three lists and "num" only when they differ from the saved ones;
// true when it wrote.
bool SaveBoardPositions(const std::vector<BoardPosition>& positions);

// What the two boards share: the instrument and its market kind, the
// instrument combo, the open/close selector and the amount edit of the
// board's template, the mouse tracking and the window registered for the
// notifications.
class CBoardWnd : public CControlWnd {
 public:
  CBoardWnd(UINT templateId, const InstKey& key, CWnd* parent);
  const InstKey& GetInst() const { return m_inst; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The combo lists the instruments of the filter and shows the board's.
  void LoadCombo(int filter);
  // Places the board's parts in a client area of that size.
  virtual void Layout(int width, int height) = 0;
  // Shows which part the mouse is over ((-1, -1): none).
  virtual void UpdateHover(CPoint point) = 0;
  // A move asks once for the leave message of the stay and updates the
  // hover; a size lays out.
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  InstKey m_inst;
  int m_marketKind = 0;
  bool m_tracking = false;
  HWND m_registered = nullptr;
  CCmbProcode m_combo;
  CMyKPCtrl m_openClose;
  CScrollEditEx m_amount;
};

// The single-quote board.
class CTradeBlockDlg : public CBoardWnd {
 public:
  CTradeBlockDlg(const InstKey& key, CWnd* parent, bool quoteDriven);
  BOOL OnInitDialog() override;
  void LoadFromOrder(const OrderParam& order);
  // Proposes (fill only) or sends the order of a price button (side 1
  // buy, 2 sell).
  void ProposeOrder(int side, bool send);
  OrderParam BuildOrder(int side);

  int GetFreshState() const { return m_freshState; }
  // The prices and lots the buttons show: the prices their orders take.
  double ShownSellPrice() const;
  double ShownBuyPrice() const;
  CRect SellButtonRect() const { return m_sellRect; }
  CRect BuyButtonRect() const { return m_buyRect; }
  int GetSellState() const { return m_sellState; }
  int GetBuyState() const { return m_buyState; }
  void SetStaleMs(unsigned ms) { m_staleMs = ms; }

 protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnQuotedPrice(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnQuotedDeal(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnInstChanged(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadRecords();
  void Refresh();
  void Layout(int width, int height) override;
  void UpdateHover(CPoint point) override;
  void ShowOpenClose();
  int TradeKind();
  bool Confirm(const OrderParam& order);

  bool m_quoteDriven;
  QuoteRecord m_quote;
  QuotePriceRecord m_quotePrice;
  QuotedDealRecord m_deal;
  int m_sellState = 0;
  int m_buyState = 0;
  int m_freshState = 3;
  unsigned long m_lastUpdate = 0;
  unsigned m_staleMs = 1000;
  CRect m_comboRect, m_switchRect, m_priceLine, m_lowHighLine, m_sellRect, m_buyRect, m_amountRect, m_kpRect, m_volLine;
};

// The depth-quote board.
class CDepthQtBlockDlg : public CBoardWnd {
 public:
  static constexpr int kLevelCount = 10;
  static constexpr UINT kFirstLevelId = 3001;

  CDepthQtBlockDlg(const InstKey& key, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void LoadFromOrder(const OrderParam& order);
  // The order of a level control; the check of a fill-and-send.
  void SelectLevel(UINT controlId);
  bool CheckLevelOrder();
  const OrderParam& GetOrder() const { return m_order; }
  int GetHoverLevel() const { return m_hoverLevel; }
  // The tips of the level labels: "买1" to "卖5" (language section
  // "QtDlg"), the same for a level's price and its quantity.
  CToolTipCtrl& ToolTip() { return m_tip; }
  void ApplyColors() override;
  // The price type of a level control (26 for none) and its side.
  static int LevelPriceType(UINT controlId);
  static int LevelSide(UINT controlId);

 protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnInstChanged(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseLeave();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowQuote(const QuoteRecord& quote);
  void LoadQuote();
  void Layout(int width, int height) override;
  void UpdateHover(CPoint point) override;
  void ShowOpenClose(int kind);

  OrderParam m_order;
  int m_hoverLevel = -1;
  CRect m_priceRects[kLevelCount], m_lotRects[kLevelCount];
  CStatic m_prices[kLevelCount], m_lots[kLevelCount];
  CToolTipCtrl m_tip;
};

// The panel of the board positions.
class CTradeBlockPanelDlg : public CDragBaseDlg {
 public:
  explicit CTradeBlockPanelDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void CreateBoards();
  void DestroyBoards();
  void SaveBoardSettings();

  struct BoardEntry {
    CControlWnd* shown = nullptr;
    CTradeBlockDlg* single = nullptr;
    CDepthQtBlockDlg* depth = nullptr;
  };
  const std::vector<BoardEntry>& GetBoards() const { return m_boards; }
  CControlPanel& GetPanel() { return m_panel; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOptionsSaved(WPARAM, LPARAM);
  afx_msg LRESULT OnSwitchBoard(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CControlPanel m_panel;
  std::vector<BoardEntry> m_boards;
  HWND m_registered = nullptr;
};
