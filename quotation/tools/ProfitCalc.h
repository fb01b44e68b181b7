#pragma once
// The floating profit-and-loss calculator "浮动盈亏计算器" (template 30860,
// modal): buys and sells recorded per instrument, their averages, the
// realised result after fees and the floating result of the open quantity
// at the latest price the quote server gives (real-time answers of index
// byte 0x67), a simple funds account, the fee rate in per mille (profile
// section "浮动盈亏计算器", key "税率"; CTaxDlg, template 129, changes it),
// and the calculation history files ".ykh":
//   funds (double), remaining funds (double), rate (float), row count (i32),
//   per row: the 6 code characters, the code type (u16), code text and
//   name (archive strings), buy average (float), buy quantity (i32), sell
//   average (float), sell quantity (i32), date text (string), realised and
//   floating results (floats), then the four entry lists (buys added,
//   buys taken back, sells added, sells taken back), each an i32 count and
//   per entry its quantity (i32) and price (float).
// Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"

struct tagPrice {
  float price = 0;
  int32_t quantity = 0;
};

class tagYkInfo : public CObject {
 public:
  tagYkInfo() = default;
  // A copy holds every field and all four lists.
  tagYkInfo(const tagYkInfo& other) : CObject() { *this = other; }
  tagYkInfo& operator=(const tagYkInfo& other);
  void Serialize(CArchive& archive) override;

  CodeInfo code{};
  CString codeText;
  CString name;
  std::vector<tagPrice> buys, buysBack, sells, sellsBack;
  float buyPrice = 0;
  int32_t buyQuantity = 0;
  float sellPrice = 0;
  int32_t sellQuantity = 0;
  float result = 0;    // realised
  float floating = 0;  // of the open quantity
  CString time;        // "2026/12/9"
};

class CTaxDlg : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 129, RateEdit = 1008;
  explicit CTaxDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}
  float m_fRate = 0;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CWmrYKCalcDlg : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 30860;
  enum : UINT {
    LoadButton = 1000,
    SaveButton = 1001,
    SaveAsButton = 1002,
    AddFundsEdit = 1003,
    AddFundsButton = 1004,
    TotalText = 1031,
    RemainText = 1032,
    RateButton = 10349,
    RateText = 1033,
    ListId = 10158,
    ChooseButton = 10003,
    StockCombo = 1020,
    PriceEdit = 1027,
    QuantityEdit = 1034,
    BuyRadio = 1028,
    SellRadio = 10324,
    TotalButton = 1012,
    ResultText = 1036,
    AddButton = 10009,
    TakeBackButton = 1017,
    ClearButton = 1018,
    ExitButton = 10081,
  };
  static constexpr uint8_t QuoteIndex = 0x67;

  explicit CWmrYKCalcDlg(CWnd* parent);

  // Records the inputs' entry ("加入" or, add false, "减出"), or with
  // `recalc` recomputes row `index` with the current rate.
  bool ApplyTrade(bool add, bool recalc, int index);
  void RequestQuotes(const CodeInfo* codes, int count);
  // The latest prices of a real-time answer into the floating results.
  void ApplyQuotes(const uint8_t* answer, int length);
  void AddInstrument(StockUserInfo* stock);
  void FillList();
  void UpdateRow(const tagYkInfo& row, int index);
  int FindRow(const CString& codeText) const;
  // The history file; false (after "打开文档有误!") for one that cannot be
  // read whole.
  bool LoadFile(const CString& path);
  bool SaveFile(const CString& path);
  void ChangeRate(float rate);
  void AddFunds();
  void TotalUp();
  void ClearRows();

  const std::vector<tagYkInfo>& Rows() const { return m_rows; }
  CListCtrl& List() { return m_list; }
  double TotalFunds() const { return m_dTotal; }
  double RemainingFunds() const { return m_dRemain; }
  float Rate() const { return m_fRate; }
  const CString& CurrentPath() const { return m_path; }
  // The requests sent, for the tests (without a page frame they go nowhere).
  static int RequestsSent();
  // For the program's demonstration: called once, from the message loop,
  // when the next calculator has opened.
  static void SetOpenedHook(std::function<void(CWmrYKCalcDlg&)> hook);

  void Serialize(CArchive& archive) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadValues();
  void ShowValues();
  void FitColumns();
  void ComputeFunds();
  void SetTitleFromCombo();
  void ChooseComboForRow(int row);
  CString AskPath(bool open);
  bool SaveAs(bool ask);

  std::vector<StockUserInfo*> m_stocks;
  std::vector<CodeInfo> m_codes;
  std::vector<tagYkInfo> m_rows;
  CListCtrl m_list;
  CComboBox m_combo;
  CString m_addText;
  double m_dTotal = 0, m_dRemain = 0;
  float m_fRate = 10.0f;
  float m_fPrice = 0;
  int m_nQuantity = 0;
  int m_nSide = 0;
  CString m_rateText;
  CString m_resultText;
  CString m_path;
  CodeInfo m_code{};
};
