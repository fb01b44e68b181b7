#pragma once
// The indicator objects of the K-line figures: the price bars in one of
// their styles (CTechAnalysisKLine), an object of named lines that a formula
// fills (CTechAnalysisObj) and the MIKE lines computed in code
// (CTechAnalysisMIKE), with the factory that makes them by name.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/kline/KLineFigure.h"

// The bar styles are the framework's (BarStyle); the newest-price style is ours.
constexpr int NewPriceStyle = 28730;

constexpr double NoMax = -2147483648.0;
constexpr double NoMin = 2147483647.0;

class FormulaLineMarks;

// One line of an indicator: its values (no value: INT32_MAX) and style word.
struct IndicatorLine {
  std::string name;
  uint32_t style = 0x200000;  // 0x200000 drawn and measured; 0x40000000 never measured
  std::vector<int32_t> values;
  double unit = 1;  // values / unit is the formula's value
  // A formula line with drawing functions: its cells and their marks, drawn
  // by the chart's plot instead of as a line (null: a plain line).
  std::shared_ptr<FormulaLineMarks> marks;
  // The drawing: the colour (CLR_INVALID: the colour of the line's order),
  // the width index (0 to 5, the pen one pixel wider per step), the style
  // index (0 to 10) and draw attribute 4, from the formula's draw attributes.
  COLORREF colour = CLR_INVALID;
  int widthIndex = 0;
  int styleIndex = 0;
  int drawAttribute4 = 0;
};
// The drawing context in which a formula's lines are calculated for a
// figure: its plot, its cursor bar, its first shown bar and its draw end
// (one past the last shown bar). One record, loaded before each
// calculation of a figure's formula (main thread only).
struct FormulaDrawContext {
  RECT plot{};
  int cursor = -1;
  int firstShown = 0;
  int drawEnd = 0;
};
const FormulaDrawContext& CurrentFormulaDrawContext();
void LoadFormulaDrawContext(const CDrawTechKLine& figure);

// Applies an output's draw attributes (style bits, colour, width index,
// style index, draw attribute 4; -1 keeps a setting) to its line. A colour
// not given (-1, or fewer than two attributes) takes the next line style of
// the chart settings, counted by `styleCounter`; without one the line keeps
// the colour of its order. Widths above 5 and styles above 10 become 0.
void ApplyDrawAttributes(IndicatorLine& line, const std::vector<double>& attributes, int& styleCounter);

class CTechAnalysisObj : public KLineIndicator {
 public:
  explicit CTechAnalysisObj(CDrawTechKLine* figure = nullptr) : figure_(figure) {}
  void SetFigure(CDrawTechKLine* figure) { figure_ = figure; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& GetName() const { return name_; }
  virtual void SetDataCount(int count);
  int DataCount() const { return dataCount_; }
  std::vector<IndicatorLine>& Lines() { return lines_; }
  // Whether a line follows the figure's cursor (bit 0 of its draw
  // attribute 4): such lines are calculated again whenever the cursor bar
  // changes.
  bool FollowsCursor() const;
  // Reference values of the figure's plot (REFLINE lines).
  std::vector<double>& ReferenceValues() { return references_; }
  std::vector<int32_t>& Params() { return params_; }
  const std::vector<int32_t>& Params() const { return params_; }
  // The line the user selected on the figure (-1: none); it is drawn with
  // small squares along it.
  int selectedLine = -1;
  // The text written after the name in the title (price bars: the
  // instrument's name, set by the figure's SetText), and its flags.
  CString titleText;
  uint32_t referenceFlags = 0;

  void CalcMaxMin(int first, int end) override { CalcRange(first, end, 1); }
  virtual void CalcRange(int first, int end, int reset);
  double GetMax() const override { return max_; }
  double GetMin() const override { return min_; }
  int GetMaxParam() const override;
  int LookBack(int below) const override;
  int DrawnLineCount() const { return drawn_; }
  // Lines in the colours of their order; "VOLUME" as bars in the colour of
  // each bar's direction, "MACD" as bars from zero. Selections, trading
  // systems and coloured bars draw none (the price bars show them).
  void DrawLines(CDC* dc, const CDrawTechKLine& figure, double hi, double lo) override;
  static COLORREF LineColour(int index);
  // The squares along the selected line over the page.
  static constexpr int SelectionMarkGap = 12;
  void DrawSelectionMarks(CDC* dc, const CDrawTechKLine& figure, const IndicatorLine& line, double hi, double lo) const;
  // The mouse over the figure's bars first .. first + count - 1: the index
  // (from the first shown bar) of the value near which a drawn line passes,
  // the first line in line order that passes there; `line` gets that line's
  // index. -1 for none, or when the range lies outside the data or the
  // range of values is empty.
  virtual int HitTest(const CDrawTechKLine& figure, int x, int y, int first, int count, uint32_t flags,
                      int* line = nullptr) const;

  // The export texts: per line the object's name and "." and the line's
  // name (the object's name alone for an unnamed line), and per line the
  // value at a bar as "%-.3f" (nothing for no value), each with the separator.
  // The indicator menu's commands: 28719 "复制数据" copies every bar; the
  // others go with the formula's name and kind to the main frame's
  // indicator commands. 0 without a main frame or its window.
  int OnCommand(UINT command, CQVView* view);
  // 28721 "调整指标参数" through OnCommand.
  int AdjustParams() { return OnCommand(AdjustParamsCommand, nullptr); }
  static constexpr UINT CopyDataCommand = 28719, AdjustParamsCommand = 28721;
  // Whether a command is one of the indicator menu's.
  static bool IsIndicatorCommand(UINT command) {
    return command == CopyDataCommand || (command >= 28720 && command <= 28723) || command == 28735;
  }

  // A formula's parameter values, each "%.3f" without trailing zeros (and
  // without a bare point), joined by ","; empty for none or a formula
  // without parameters.
  static std::string FormatParams(const CExpression* expression);
  // The integer parameters stored for a period: the values ("5;10;20") the
  // program's profile holds under the parameter section (the object's name,
  // at most 15 characters) and the key `text` (the period name) replace the
  // first parameters, and the text becomes the period text. 0 and nothing
  // changes when nothing is stored.
  virtual int LoadPeriodParams(const char* text);
  const std::string& PeriodText() const { return periodText_; }
  // The range shared by the figures of the pane on the price scale (price
  // bars and formulas drawn on it), in this object's unit: its own range
  // for a formula of its own scale; 0 without values.
  double GetOverlayMin() const { return OverlayRange(false); }
  double GetOverlayMax() const { return OverlayRange(true); }
  // On a percentage axis, the value `percent` percent above (below) the
  // figure's reference price; on a price axis, or without a reference, the
  // shared range.
  double PercentToValueMin(const CDrawTechKLine* figure, double percent) const {
    return PercentToValue(figure, percent, false);
  }
  double PercentToValueMax(const CDrawTechKLine* figure, double percent) const {
    return PercentToValue(figure, percent, true);
  }
  bool PercentRange(const CDrawTechKLine& figure, double low, double high, double& lo, double& hi) const override {
    lo = PercentToValueMin(&figure, low);
    hi = PercentToValueMax(&figure, high);
    return true;
  }
  // Whether the object's formula is drawn on the price scale (style 8).
  virtual bool OnPriceScale() const { return false; }
  // What one of the object's values is in prices: the lines' unit.
  virtual double ValueUnit() const { return lines_.empty() ? 1 : lines_.front().unit; }

  std::string FormatExportHeader(const char* separator) const;
  std::string FormatExportRow(int index, const char* separator) const;
  // The clipboard text of every bar: its date and every line's value (the
  // price fields for price bars). Answers 1 when the text is on the
  // clipboard (then "数据已复制到剪贴板上！" shows), 0 when it is not (the
  // clipboard is busy or refuses it, or there are no bars).
  int CopyAllToClipboard(const KLineBar* bars, int count) const;
  // The same text without the clipboard.
  std::string ClipboardText(const KLineBar* bars, int count) const;
  // The lines' values of bar i, each closed by a tab (a tab alone for none).
  void AppendLineValues(std::string& text, int i) const;
  // The bars of the figure's zoom selection with their price fields and
  // every line's value. Answers 1 when the text is on the clipboard (then
  // "已复制%d至%d数据到剪贴板上!" names the first and the last date), 0
  // for no figure, an empty selection, no bars or a busy clipboard.
  int CopyRangeToClipboard(const CDrawTechKLine* figure) const;
  // The selection's first bar and count: the zoom record's count of bars
  // ending at its last bar, within the shown bars (the bars a zoom into the
  // record shows); false when it is empty.
  static bool RangeOfSelection(const CDrawTechKLine* figure, int& first, int& count);
  std::string RangeClipboardText(const CDrawTechKLine* figure, int first, int count) const;

 protected:
  // The start of a range: none without data (false), false for a span
  // outside the data, the range cleared where reset asks.
  bool BeginRange(int first, int end, int reset);
  double OverlayRange(bool maximum) const;
  double PercentToValue(const CDrawTechKLine* figure, double percent, bool maximum) const;
  CDrawTechKLine* figure_;
  std::string name_;
  std::string periodText_;
  int dataCount_ = 0;
  int drawn_ = 0;
  double max_ = NoMax, min_ = NoMin;
  std::vector<IndicatorLine> lines_;
  std::vector<double> references_;
  std::vector<int32_t> params_;
};

class CTechAnalysisKLine : public CTechAnalysisObj {
 public:
  explicit CTechAnalysisKLine(CDrawTechKLine* figure = nullptr);
  void SetBarStyle(int style) { style_ = style; }
  int GetBarStyle() const { return style_; }
  int BarStyle() const override { return style_; }
  bool IsKLine() const override { return true; }
  // Price bars have no period parameters.
  int LoadPeriodParams(const char*) override { return 0; }
  // The bars' prices are in the pane's price unit.
  double ValueUnit() const override;
  // The bar under the point first (outside a single-figure pane), then the
  // lines; `line` gets -1 for a bar.
  int HitTest(const CDrawTechKLine& figure, int x, int y, int first, int count, uint32_t flags,
              int* line = nullptr) const override;
  void CalcRange(int first, int end, int reset) override;
  void CalcMarks(int first, int end) override;
  int LowIndex() const { return lowIndex_; }
  int HighIndex() const { return highIndex_; }
  double VolumeSum() const { return volumeSum_; }

 private:
  int style_ = -1;
  int lowIndex_ = -1, highIndex_ = -1;
  double lowValue_ = -1, highValue_ = -1, volumeSum_ = 0;
};

class CTechAnalysisMIKE : public CTechAnalysisObj {
 public:
  explicit CTechAnalysisMIKE(CDrawTechKLine* figure = nullptr);
  // The seven lines over bars first .. end - 1 of `bars`.
  void Calculate(const KLineBar* bars, int first, int end);
  void CalcRange(int, int, int) override {}
};

// By bar-style name (case ignored) a K-line object; otherwise an unbound
// formula object, or null when `strict`.
CTechAnalysisObj* CreateTechAnalysisObj(const char* name, bool strict);
