#pragma once
// CDrawRStockTitle, the instrument title of the right-bottom pane: the
// contract's display name, the instrument's name and, for stock-market
// instruments, the four status letters of its real-time entry, blue and
// underlined; a click on them explains them (sections "第一位" to "第四位"
// of sjsxxn.ini in the Setting folder). On the cost-distribution page the
// four 16-pixel icons at its right end switch that page's display (command
// 29869 to the frame with 27, 59, 58 or 57).
#include "quotation/panels/QuoteTableBase.h"

// The right-bottom pane's cost-distribution page, given as the click code.
constexpr UINT CostDistributionPage = 40008;
constexpr UINT CostDistributionCommand = 29869;

class CDrawRStockTitle : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockTitle)
 public:
  CDrawRStockTitle();
  explicit CDrawRStockTitle(const RECT& rect);

  int DefineTitle(CQVView* view);
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  int OnLButtonDown(UINT code, int x, int y, CQVView* view) override;
  void OnAnswerData(const void* notification, CQVView* view) override;

  uint32_t GetStatusLetters() const { return statusLetters_; }
  const RECT& GetStatusBox() const { return statusBox_; }
  // The explanation of the letters, one "[X] text\r\n" line per letter.
  CString StatusExplanation() const;

 private:
  uint32_t statusLetters_ = 0;
  RECT statusBox_{};
};
