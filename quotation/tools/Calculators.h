#pragma once
// The calculators of the "系统工具" menu:
// - the futures calculator "期货计算器" (template 10186, modal): margins,
//   fee, amounts, net profit and its rate, the break-even price and the
//   prices of a minimum profit and a largest stop-loss of one futures
//   trade, over the user's own list of contracts and their fee terms
//   (CFuturesCalcSettings, kept in "FuturesCalc.ini" of the Setting folder:
//   read when the calculator is made, written when it goes), edited in
//   "费率设置" (CDlgFuturesSetting, 10188) and "修改盈亏止损" (CDlg25, 10301);
// - the spot calculator "现货计算器" (CDlgInvestCalc, template 10090,
//   modeless, one at a time): fees, break-even price and result of buying
//   and selling a spot instrument, and the price after ex-rights; its fee
//   rate and minimum fee stay in the profile's "UserData".
// Nothing here fetches prices. Main thread only.
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"

// One contract's fee terms.
struct CFSItem {
  CString name;
  float marginRatio = 0;  // percent of the amount
  float tradeFee = 0;     // per mille, or yuan per lot with feePerLot
  float t0Fee = 0;        // kept, used by no computation
  float lotUnit = 0;      // quantity per lot
  signed char feePerLot = 0;
  signed char t0FeePerLot = 0;
};

// The contract list (owned) and the calculator's remembered values.
class CFuturesCalcSettings : public CArray<CFSItem*, CFSItem*> {
 public:
  CFuturesCalcSettings();   // reads the file
  ~CFuturesCalcSettings();  // writes it, frees the contracts
  CFuturesCalcSettings(const CFuturesCalcSettings&) = delete;
  CFuturesCalcSettings& operator=(const CFuturesCalcSettings&) = delete;

  // The number of contracts read.
  int Load();
  int Save();
  // The new contract's index; -1 for none.
  int Add(CFSItem* item);
  void RemoveAt(INT_PTR index);
  CFSItem* GetItem(INT_PTR index) const;
  void RemoveAll();

  float GetMinProfit() const { return m_minProfit; }
  float GetMaxLoss() const { return m_maxLoss; }
  int GetDirection() const { return m_direction; }
  int GetSelected() const { return m_selected; }
  void SetMinProfit(float value) { m_minProfit = value; }
  void SetMaxLoss(float value) { m_maxLoss = value; }
  void SetDirection(int value) { m_direction = value; }
  void SetSelected(int value) { m_selected = value; }
  const CString& Path() const { return m_path; }

 private:
  float m_minProfit = 0, m_maxLoss = 0;
  int m_direction = 0, m_selected = 0, m_t0 = 0;
  CString m_path;
};

// A value as the calculators show it: formatted, then trailing zeros and
// a trailing point taken away ("8.000" -> "8", "1.500" -> "1.5").
CString TrimmedNumber(double value, const char* format);
// A typed number: after trimming only digits and points (empty is 0).
bool IsPlainNumber(const CString& text);

class CDlgFuturesSetting : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10188, NameEdit = 10432, MarginEdit = 10036, FeeEdit = 10037, LotEdit = 10038,
                        T0Edit = 10041, FeeMille = 10307, FeePerLot = 10324, T0Mille = 10308, T0PerLot = 10325;
  CDlgFuturesSetting();

  CFuturesCalcSettings* m_pSettings = nullptr;
  bool m_bAdd = true;
  int m_nIndex = -1;
  CString m_strName;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CDlg25 : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10301, ProfitEdit = 10036, LossEdit = 10037;
  CDlg25();
  CString m_strMinProfit, m_strMaxLoss;

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class CDlgFuturesCalc : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10186, Contracts = 10340, Long = 10307, Short = 10324, OpenPrice = 10342,
                        ClosePrice = 10343, Quantity = 10344, AddContract = 10430, ChangeContract = 10323,
                        RemoveContract = 10431, ChangeLimits = 10433, Clear = 5;
  static constexpr UINT FirstResult = 10325;  // 10325 to 10334, then 10335 to 10339 hidden

  explicit CDlgFuturesCalc(CWnd* parent = nullptr);

  void Calculate();
  void FillContractList();
  CFuturesCalcSettings& Settings() { return m_settings; }

  // inputs and results, in the order of their labels
  float m_fOpenPrice = 0, m_fClosePrice = 0, m_fQuantity = 0;
  float m_fOpenMargin = 0, m_fCloseMargin = 0, m_fFee = 0, m_fOpenAmount = 0, m_fCloseAmount = 0, m_fNetProfit = 0,
        m_fNetRate = 0, m_fBreakEven = 0, m_fMinProfitPrice = 0, m_fMaxLossPrice = 0;
  float m_fAccumulated[5] = {0, 0, 0, 0, 0};

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRemoveContract();
  void OnChangeLimits();
  void RunSetting(bool add);

  CFuturesCalcSettings m_settings;
  CComboBox m_contracts;
};

class CDlgInvestCalc : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10090, CodeEdit = 10230, SharesEdit = 10231, RateCombo = 10232, BuyEdit = 10233,
                        SellEdit = 10234, BonusEdit = 10237, RightsEdit = 10239, DividendEdit = 10238,
                        RightsPriceEdit = 10240, BaseEdit = 10241, MinFeeEdit = 10243, ResetButton = 10301,
                        CalculatorButton = 10322;
  static constexpr UINT BreakEvenOut = 10235, CostOut = 10236, ReturnOut = 10043, FeeOut = 10044, ProfitOut = 10045,
                        RatioOut = 10046, ExRightsOut = 10242;

  // Creates the window at once, centred on `parent`.
  explicit CDlgInvestCalc(CWnd* parent);

  // The one calculator of the program (null when none); the command's
  // handling: made when missing, then shown centred on the main window.
  static CDlgInvestCalc* Instance();
  static void Open(CWnd* parent);

  void Calculate();
  static float GetFee(int shares, float price, float rate, float minimum);
  static float GetBreakEvenPrice(int shares, float buy, float rate, float minimum);

  CString m_strCode;
  int m_nShares = 0;
  CString m_strRate = "5.5";
  float m_fBuy = 0, m_fSell = 0, m_fBonus = 0, m_fRights = 0, m_fDividend = 0, m_fRightsPrice = 0, m_fBase = 0,
        m_fMinFee = 0;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CWnd* m_parent;
};
