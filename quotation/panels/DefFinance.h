#pragma once
// The finance tab "财" (40030) of the right-hand panel: the finance grid
// filled from the instrument's history finance record, 37 rows of share
// capital, balance-sheet and profit figures, each with its unit ("万",
// "亿", "元", "％"), rebuilt at every instrument change. An instrument
// without a record shows empty values. Main thread only.
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/panels/DefRightBase.h"

class CGridFinance;

class CDefFinance : public CDefRightBase {
  DECLARE_DYNAMIC(CDefFinance)

 public:
  // The finance grid (0 rows, 2 columns); the existing one when there is
  // one.
  CQVGridTable* CreateGrid() override;
  // The base, then the finance rows of the instrument.
  void SetStock(StockUserInfo* stock) override;

  // Writes the row of a finance column id at `*row` and advances it; the
  // new row number, or -1 without a grid, for a negative row or an id
  // whose column title is empty.
  int AddFinanceRow(CGridFinance* grid, int columnId, int* row);
  // The unit text and divisor of a figure.
  static void GetFinanceUnit(int columnId, double value, CString* unit, double* divisor);
  // The value text of a figure: its quotient by the divisor without
  // trailing zeros, at most two decimals once it is above 0.01, a blank
  // before a negative value, the unit after; empty for 0.
  static CString FormatFinanceValue(int columnId, double value);
  const HisFinanceData& GetFinanceRecord() const { return m_Finance; }

 protected:
  // The base, and the record goes too.
  void ShowNoStock() override;

  HisFinanceData m_Finance;
};
