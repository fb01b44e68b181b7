#pragma once
// A calculated formula line as the plot draws it: the formula engine's
// cells (a double each, and the drawing record that DRAWICON, DRAWLINE,
// DRAWTEXT, POLYLINE and STICKLINE attach) become the values and the mark
// records of CQVLinear<float>::DrawFormulaLine.
//
// Kept free of the engine's headers: the cells are only read, their records
// stay the engine's.
#include <vector>

#include "quotation/chart/Linear.h"

struct DoubleValue;

class FormulaLineMarks {
 public:
  FormulaLineMarks() = default;
  FormulaLineMarks(const FormulaLineMarks&) = delete;
  FormulaLineMarks& operator=(const FormulaLineMarks&) = delete;

  // Reads `count` cells; 1 when a cell carries a drawing (the line then
  // draws with DrawStyle::Marks), 0 when none does or there are no cells.
  // A record of a kind the plot does not draw, a bare text and a line
  // without an end leave their cell without a mark.
  int Read(const DoubleValue* cells, int count);

  const double* Values() const { return values_.empty() ? nullptr : values_.data(); }
  int Count() const { return static_cast<int>(values_.size()); }
  // The marks for DrawFormulaLine; null when no cell carries a drawing.
  FormulaMarks* Marks() { return hasMarks_ ? &marks_ : nullptr; }
  const FormulaMarkRecord& RecordAt(int index) const { return records_[index]; }

 private:
  std::vector<double> values_;
  std::vector<FormulaMarkRecord> records_;
  FormulaMarks marks_;
  bool hasMarks_ = false;
};
