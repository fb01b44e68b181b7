#pragma once
// Two small windows of the quote-driven market and the position
// statistics: `CQuoOrderDlg` places an order at a price taken from the
// quoted-price list ("报价买入" / "报价卖出"), the customer giving only the
// quantity; `CWindVaneDlg` shows one product's long, short and waiting
// shares ("多空风向标") from the position-statistics broadcast, and
// `CDlgWindVaneDetails` one side's details. Main thread only.
#include <string>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/ScrollEditEx.h"
#include "client/controls/TextCtrl.h"

class CQuoOrderDlg : public CBaseDialog {
 public:
  explicit CQuoOrderDlg(CWnd* parent = nullptr);
  // The price text as the list shows it, for a purchase or a sale.
  void SetPrice(const std::string& price, bool buy);
  void SetInstrument(const std::string& instId) { m_inst = InstKey(instId); }
  // The order of the typed quantity: side 1 when the buy price is set and
  // the sell price empty, else 2; the price rounded to two decimals.
  OrderParam BuildOrder(int amount) const;
  BOOL OnInitDialog() override;
  void ApplyColors() override;
  void ApplyFonts() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  bool Confirm(const OrderParam& order);

  std::string m_buyPrice;
  std::string m_sellPrice;
  InstKey m_inst;
  CScrollEditEx m_amount;
};

// The details of one side of a product's position statistics.
class CDlgWindVaneDetails : public CBaseDialog {
 public:
  explicit CDlgWindVaneDetails(CWnd* parent = nullptr);
  void SetProduct(const std::string& prodCode, bool longSide) {
    m_prodCode = prodCode;
    m_long = longSide;
  }
  BOOL OnInitDialog() override;

 protected:
  void PostNcDestroy() override;
  afx_msg LRESULT OnPosiStat(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Fill();
  std::string m_prodCode;
  bool m_long = true;
  HWND m_registered = nullptr;
};

// A share's bar of the wind vane: its caption in the panel's text font, in
// bold so that it reads on the bar's fill.
class CVaneBar : public CGradientProgressCtrl {
 public:
  void UseFont(HFONT font);
  HFONT TextFont() const { return static_cast<HFONT>(m_font.GetSafeHandle()); }
  COLORREF FillColor() const { return m_startColor; }
  COLORREF TextColor() const { return m_textColor; }
  COLORREF BackColor() const { return m_backColor; }
  const CString& Caption() const { return m_caption; }
};

class CWindVaneDlg : public CBaseDialog {
 public:
  explicit CWindVaneDlg(const std::string& prodCode, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void ApplyColors() override;
  const std::string& GetProduct() const { return m_prodCode; }
  CVaneBar& Bar(int index) { return m_bars[index]; }
  // The tips of the panel and of its row titles and detail buttons.
  CToolTipCtrl& ToolTip() { return m_tip; }
  // The least width at which every part shows whole in a box `cy` high.
  int LeastWidth(int cy);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnPosiStat(WPARAM wParam, LPARAM);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // Lays the parts out in the box's size (the main window's top strip gives
  // it 157 x 43 pixels, less than the template), measuring the texts in the
  // panel's text font.
  void Layout(int cx, int cy);
  // The widths of the columns' texts and the line height in the font
  // fitted to a box `cy` high.
  struct Widths {
    int line = 0, title = 0, button = 0, product = 0, barLeast = 0;
  };
  Widths Measure(int cy);
  // The panel's text font: the dialog font's face at the largest size, up
  // to the dialog font's own, whose line takes at most `line` pixels; given
  // to the product, the titles, the buttons and the bars.
  void FitTextFont(int line);

  std::string m_prodCode;
  CFont m_textFont;
  CVaneBar m_bars[3];
  CToolTipCtrl m_tip;
  HWND m_registered = nullptr;
};
