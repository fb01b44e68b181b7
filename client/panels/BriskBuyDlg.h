#pragma once
// The quick order panel ("闪电下单", panel kind 12): an order in two clicks.
// The instrument, the open/close kind and the price stand ready, the price
// can follow the market, the quantity can be a fraction of what may be
// closed or one of the limits the panel shows, and "买入" / "卖出" send the
// order at once through the order entry panel's checks. It shows the best
// bid and ask and, for the long and the short side, what may be opened and
// what closed (and of that what was opened today). Main thread only.
#include <string>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/Buttons.h"
#include "client/controls/DataCombos.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/GroupControl.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/Selectors.h"
#include "client/controls/TextCtrl.h"
#include "client/foundation/IniSection.h"

constexpr int kBriskBuyPanelKind = 12;

// The six figures of the limits text, in the order the text shows them:
// the long line's open limit, closable and closable today, then the short
// line's.
struct BriskLimits {
  int buyOpen = 0;
  int sellClose = 0;
  int longToday = 0;
  int sellOpen = 0;
  int buyClose = 0;
  int shortToday = 0;
};
// "可开<=%d 可平/今 %d/%d\n可开<=%d 可平/今 %d/%d" of the figures.
std::string BriskLimitsText(const BriskLimits& limits);
// The quantity a fraction button gives: c/4, c/3, c/2 or c (1001 to 1004),
// truncated; 0 for any other id.
int BriskFraction(int buttonId, int closable);
// The number of the limits text under a point of its client area (the
// upper half the first line, the lower half the second), each number's
// extent measured from its line's start with `measure` (the width of a
// line's first n bytes); -1 when the point is on no number or the line's
// separators are missing.
int PickBriskLimit(const std::string& text, POINT point, const RECT& client,
                   int (*measure)(const std::string& line, size_t bytes, void* context), void* context);

class CBriskBuyDlg : public CDragBaseDlg {
 public:
  explicit CBriskBuyDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyColors() override;
  void ApplyFonts() override;

  // The order the controls hold with the side given.
  OrderParam BuildOrder(int side) const;
  // Makes the instrument current and runs the full update.
  void LoadInstrument(const InstKey& key);
  // The full update ("复位").
  void FullUpdate();
  // Puts the limits number under the point (client coordinates of the
  // limits text) into the quantity; false when there is none.
  bool PickLimit(POINT point);

  const InstKey& GetCurrentInst() const { return m_currentInst; }
  int GetOpenCloseKind() const { return m_kind; }
  bool IsFollowingMarket() const { return m_follow; }
  const BriskLimits& GetLimits() const { return m_limits; }
  double GetBestBid() const { return m_bid; }
  double GetBestAsk() const { return m_ask; }
  CGroupRadio& GetFractions() { return m_fractions; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnBuy();
  afx_msg void OnSell();
  afx_msg void OnReset();
  afx_msg void OnFollowButton();
  afx_msg void OnLimitsClicked();
  afx_msg void OnHelp();
  afx_msg void OnSize(UINT type, int cx, int cy);
  // Makes the page scroll down to its limits line while it is too low for
  // it.
  void FitContent();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnPositions(WPARAM, LPARAM);
  afx_msg LRESULT OnOrderProposal(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenCloseChosen(WPARAM, LPARAM kind);
  afx_msg LRESULT OnInstrumentChanged(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnPriceEdited(WPARAM how, LPARAM edit);
  afx_msg LRESULT OnGroupControl(WPARAM, LPARAM notify);
  // Retitles its tab with its own name when the shortcut keys change.
  afx_msg LRESULT OnShortcutsChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ResetPrice();
  void UpdateLimits();
  void UpdateSelector();
  void UpdateBidAsk();
  void UpdateFractions();
  void ToggleFollow();
  void Send(int side);
  std::string HelpTitle() const;

  InstKey m_currentInst;
  int m_side = 0;
  // The height the page needs down to its limits line.
  int m_contentHeight = 0;
  int m_kind = 0;
  bool m_follow = true;
  double m_bid = 0;
  double m_ask = 0;
  BriskLimits m_limits;
  bool m_positionChosen = false;
  CIniSection m_tradeTexts;
  CIniSection m_texts;

  CCmbProcode m_inst;
  CMyKPCtrl m_openClose;
  CScrollEditEx m_price;
  CScrollEditEx m_amount;
  CGuiColorButton m_followButton;
  CDataComb m_orderCommand;
  CSkinButton m_help;
  CQuotaText m_askText;
  CQuotaText m_bidText;
  CGroupRadio m_fractions;
  CTextCtrl m_limitsText;
  CTextCtrl m_buyLabel;
  CTextCtrl m_sellLabel;
  HBITMAP m_helpImage = nullptr;
  HWND m_registered = nullptr;
};
