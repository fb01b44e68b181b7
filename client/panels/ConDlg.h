#pragma once
// The conditional-order window ("条件下单", panel kind 13): two pages that
// hand local pre-orders to the pre-order manager without an order typed in
// the order panel. "止盈止损" (`CPreBuy`) protects a held position with a
// take-profit order, a stop-loss order or both (one pair key); "定时触发"
// (`CTimePreDlg`) sends an order at a local clock time. Both ask before
// adding and stay open afterwards. Main thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/trade/PreOrderInfo.h"
#include "client/controls/BaseComboBox.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/Selectors.h"
#include "client/controls/TabPanel.h"

constexpr int kConditionPanelKind = 13;

// What the take-profit / stop-loss page builds from: the position side,
// the two trigger prices (0 = not set), their order-price bases (0 the
// opposite price, 1 the last price) and their adjustment ticks.
struct StopPairInput {
  OrderParam base;  // instrument, quantity; trade kind and side are set
  bool positionLong = true;
  double profitPrice = 0;
  double lossPrice = 0;
  int profitBasis = 0;
  int lossBasis = 0;
  double profitTicks = 0;
  double lossTicks = 0;
  std::string pairKey;  // "HSPL00" and the seconds of the time
};

// The orders of the pair, take profit first; only those whose price is set.
std::vector<PreOrderInfo> BuildStopPair(const StopPairInput& input);
// "HSPL00" followed by the seconds since 1970.
std::string StopPairKey(std::time_t now);
// The confirmation text of the pair's orders.
std::string StopPairConfirmation(const std::vector<PreOrderInfo>& orders);
// The trigger time of a clock time today, moved to tomorrow (and `moved`
// set) when it has passed.
std::int64_t TimedTriggerTime(std::time_t now, int hour, int minute, int second, bool& moved);

// What the two pages share: the instrument combo whose choice the page's
// prices follow, the clock the page reads, and Enter placing its order.
class CConPageDlg : public CDragBaseDlg {
 public:
  CConPageDlg(UINT templateId, CWnd* parent);
  // The place button: checks, builds, asks and adds.
  virtual void Place() = 0;
  // Chooses the instrument as the combo does.
  void SelectInst(const InstKey& key);
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

 protected:
  // Shows the prices of the chosen instrument and remembers it as shown.
  virtual void RefreshPrices() = 0;
  void OnOK() override { Place(); }
  void OnCancel() override {}
  afx_msg LRESULT OnInstChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  CCmbProcode m_inst;
  InstKey m_shown;
  std::function<std::time_t()> m_clock;
};

class CPreBuy : public CConPageDlg {
 public:
  explicit CPreBuy(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void Place() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void RefreshPrices() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowComparisons();

  CScrollEditEx m_amount, m_profitPrice, m_profitTicks, m_lossPrice, m_lossTicks;
  CBaseComboBox m_profitBasis, m_lossBasis;
};

class CTimePreDlg : public CConPageDlg {
 public:
  explicit CTimePreDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void Place() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void RefreshPrices() override;

 private:
  // The scheme-following form, which makes its buy and sell buttons: the
  // plain selector has none, and no side could be chosen.
  CMyBSCtrl m_side;
  CMyKPCtrl m_openClose;
  CScrollEditEx m_amount, m_price, m_hour, m_minute, m_second;
};

class CConDlg : public CTabDlg {
 public:
  explicit CConDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  CPreBuy& GetStopPage() { return m_stop; }
  CTimePreDlg& GetTimedPage() { return m_timed; }

 private:
  CPreBuy m_stop;
  CTimePreDlg m_timed;
};
