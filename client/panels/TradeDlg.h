#pragma once
// The order entry panel ("竞价下单"): the customer picks an instrument, a
// side, an open/close or delivery kind, a price, a quantity and an order
// instruction and sends the order through the panels' one set of order
// checks. It follows the chosen instrument's quote (best prices with their
// quantities, price limits), shows what the customer may close or sell and
// the largest orderable quantity, can keep its price following the market,
// and is filled (or filled and sent) by other windows through notification
// 54. Main thread only.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/Buttons.h"
#include "client/controls/DataCombos.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/Selectors.h"
#include "client/foundation/IniSection.h"
#include "client/shell/MainPanels.h"

// Notification ids and messages the panel takes part in.
constexpr int kGroupQuotes = 5;
constexpr int kGroupTradeOptions = 16;
constexpr int kGroupHoldings = 21;
constexpr int kGroupFundSummary = 23;
constexpr int kGroupInstrumentChosen = 55;
constexpr UINT kMsgQuoteUpdated = 3032;
constexpr UINT kMsgStorageUpdated = 3050;
constexpr UINT kMsgPositionsUpdated = 3051;
constexpr UINT kMsgTradeOptionsSaved = 3105;
constexpr UINT kMsgFundSummaryReplaced = 3123;
// The order-panel kind of this panel in the main window.
constexpr int kTradePanelKind = 1;

class CTradeDlg : public CDragBaseDlg {
  DECLARE_DYNAMIC(CTradeDlg)

 public:
  explicit CTradeDlg(CWnd* parent = nullptr);
  ~CTradeDlg() override;

  // The order as the controls hold it.
  OrderParam BuildOrderParam() const;
  const InstKey& GetCurrentInst() const { return m_currentInst; }
  int GetSide() const { return m_bs; }
  int GetTradeKind() const { return m_tradeKind; }
  int GetMaxAmount() const { return m_maxAmount; }
  bool IsFollowingMarket() const { return m_followMarketPrice; }
  // The help button's state image (four looks).
  HBITMAP GetHelpImage() const { return m_helpImage; }
  // Loads an instrument as a change of the combo does.
  void LoadInstrument(const InstKey& key);
  // Sends the order as the order button does.
  void SendOrder();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void LoadTexts() override;
  void ApplyColors() override;
  void ApplyFonts() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;

  afx_msg void OnOrderButton();
  afx_msg void OnPreOrderButton();
  afx_msg void OnPriceModeButton();
  afx_msg void OnAskButton();
  afx_msg void OnBidButton();
  afx_msg void OnHelpButton();
  afx_msg void OnSetSelfContract();
  afx_msg void OnOrderCommandChanged();
  afx_msg LRESULT OnInstrumentChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSideChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenCloseChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeTypeChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPriceEdited(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQuoteUpdated(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStorageUpdated(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionsUpdated(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFundSummaryReplaced(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderProposal(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeOptionsSaved(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // One row of controls that is shown, hidden and moved together.
  struct RowGroup {
    std::vector<HWND> windows;
  };

  int MarketKind() const;
  void ApplyMarketState();
  void FillOrderCommands(bool ordinaryOnly);
  void FillMarketPrice();
  void UpdateOrderButtonCaption();
  void UpdatePositionText();
  void UpdateMaxAmount();
  void UpdateQuote(const QuoteRecord& quote);
  void SetPriceText(double price);
  double DefaultPrice(int side) const;
  int ShownSide() const;
  void TogglePriceMode();
  void StopFollowing();
  void TakeBestPrice(int side);
  void ClearAfterOrder(int mode);
  void ApplyRowOptions();
  void ShowRow(int index, bool show);
  void MoveRow(int index, int dy);
  void UpdatePreferredSize();
  void ShowOrderCommandHelp();
  std::string HelpTitle() const;
  void ToggleTopMost();
  bool PriceEditEnabled() const;

  InstKey m_currentInst;
  QuoteRecord m_quote;
  bool m_followMarketPrice = true;
  int m_bs = 1;
  int m_tradeKind = 3;
  int m_maxAmount = 0;
  bool m_topMost = true;
  bool m_deferRowShown = true;
  bool m_orderTypeRowShown = true;
  bool m_showDeferMode = false;  // the option, switched on for one run by a fill
  RowGroup m_rows[4];
  // Section "Trade" of the language file.
  CIniSection m_texts;
  // The pictures of the price limits and the help button's looks; the
  // controls show them, the panel keeps them.
  HBITMAP m_upLimitImage = nullptr;
  HBITMAP m_downLimitImage = nullptr;
  HBITMAP m_helpImage = nullptr;

  CCmbProcode m_inst;
  CMyTradeTypeCtrl m_tradeType;
  CMyBSCtrl m_side;
  CMyKPCtrl m_openClose;
  CScrollEditEx m_amount;
  CScrollEditEx m_price;
  CGuiColorButton m_priceMode;
  CGuiColorButton m_askButton;
  CGuiColorButton m_bidButton;
  CDataComb m_orderCommand;
  CSkinButton m_help;
  CMyButton m_orderButton;
  CMyButton m_preOrderButton;
  // The handle registered for the notices; gone from m_hWnd by the last
  // message.
  HWND m_registered = nullptr;
};
