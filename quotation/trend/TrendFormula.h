#pragma once
// Formulas dropped on a trend pane. The trend figures know no formula
// engine: the K-line charts, which do, install the maker at start
// (`SetTrendIndicatorMaker`); without a maker a dropped formula is refused.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/Figure.h"

class CExpression;

// The record the page view hands a pane when something is dropped on it.
struct CutDropRecord {
  int32_t kind = 0;         // 13 an instrument, 14 a formula
  CWnd* sender = nullptr;   // the window that sent it
  void* payload = nullptr;  // kind 13: the StockUserInfo; kind 14: the CExpression
  int32_t spare = 0;
};
namespace DropKind {
constexpr int32_t Instrument = 13;
constexpr int32_t Formula = 14;
}  // namespace DropKind

// The calculation data kind of minute records (one record per trend point).
constexpr int MinuteCalcData = 2;

// An indicator formula a trend figure draws: calculated over the pane's
// minute records, one value per point and line.
class TrendIndicator {
 public:
  struct Line {
    std::string name;
    std::vector<double> values;  // NaN: no value
  };
  virtual ~TrendIndicator() = default;
  // The formula's kind: 1 technical, 2 selection, 4 trading system, 8
  // coloured bars.
  virtual int FormulaKind() const = 0;
  virtual std::string Name() const = 0;
  // Calculates the lines over `count` records of the data kind, prices in
  // `priceUnit`; answers the number of lines.
  virtual int Calculate(const StockDayRecord* records, int count, int kind, int priceUnit) = 0;
  const std::vector<Line>& Lines() const { return lines; }
  // The largest and smallest value of every line over points first .. end - 1;
  // false when none has a value there.
  bool Range(int first, int end, double& hi, double& lo) const;

 protected:
  std::vector<Line> lines;
};

using TrendIndicatorMaker = std::function<std::unique_ptr<TrendIndicator>(const CExpression* formula)>;
void SetTrendIndicatorMaker(TrendIndicatorMaker maker);
// The indicator of a dropped formula; null without a formula or a maker, or
// when the maker refuses it.
std::unique_ptr<TrendIndicator> MakeTrendIndicator(const CExpression* formula);
