#pragma once
// The K-line charts' side of the formula engine: compiling an indicator by
// name and calculating its drawn lines over 40-byte bars.
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

class FormulaLineMarks;
struct DoubleValue;

namespace formulabridge {

// The drawn lines of a formula; no value is NaN.
struct Line {
  std::string name;
  std::vector<double> values;
  double scalar = __builtin_nan("");  // the value of a constant output (NaN: a series)
  // The line's cells as the plot draws them with the drawing functions'
  // marks (DRAWTEXT, STICKLINE, ...); null when no cell carries a drawing.
  std::shared_ptr<FormulaLineMarks> marks;
  // The output's draw attributes after its value, in the order written
  // (style bits, colour, width index, style index, draw attribute 4).
  std::vector<double> attributes;
};

// `shared` (the chart settings' formula of the name) when there is one, else
// one compiled from `text`; null when neither is there or the text does not
// compile. `owned` tells whether the caller frees it with FreeFormula.
void* BindFormula(void* shared, const char* name, const char* text, bool& owned);
void FreeFormula(void* formula);
// Enters a technical formula of the name compiled from `text` into a
// formula table (a CMapVariabile), which owns it; false when the text does
// not compile or the table holds the name already.
bool AddTableFormula(void* table, const char* name, const char* text);
// The name and kind byte of an engine formula; false for none.
bool DescribeFormula(const void* formula, std::string& name, int& kind);
// DescribeFormula of `formula` when a formula table (a CMapVariabile) holds
// it; `formula` may be any pointer, read only once the table holds it.
bool DescribeTableFormula(void* table, const void* formula, std::string& name, int& kind);
// The formula's drawn lines over `count` 40-byte bars with prices in
// `priceUnit` (volumes as they are).
std::vector<Line> Calculate(void* formula, const void* bars, int count, int priceUnit);
// The marks of a line's cells; null when no cell carries a drawing. Made
// apart from the engine's headers (KLineFormulas.cpp), as the chart's are.
std::shared_ptr<FormulaLineMarks> ReadLineMarks(const DoubleValue* cells, int count);
// The program's shared formula data source: its style word after clearing
// `clear` and setting `set`; 0 without a source.
uint32_t ChangeSharedSourceStyle(uint32_t clear, uint32_t set);
// The shared source's bar count and the code text of its instrument (six
// characters); -1 without a source.
int SharedSourceBars(std::string* code);
// The formula's parameter values, each "%.3f" without trailing zeros,
// joined by ","; empty for none or a formula without parameters.
std::string FormatParams(const void* formula);
// The formula's largest parameter value below `below` (whole bars); 0 for
// none or a formula without parameters.
int LongestParam(const void* formula, int below);
// Whether the formula's style has all of `mask` (8: drawn on the price
// scale); false for none.
bool FormulaHasStyle(const void* formula, uint32_t mask);
// A function map when none is published and host hooks when none are set.
void EnsureEngine();
// The program's hooks that make and free the engine's blocks by kind (a
// count or the address of what is copied; the block and its kind).
void* HostAllocate(intptr_t source, int kind);
void* HostRelease(void* block, int kind);

}  // namespace formulabridge
