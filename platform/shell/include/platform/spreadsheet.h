#pragma once
// An in-memory spreadsheet workbook that is written out as an .xlsx file.
//
// The model follows the automation object model a desktop spreadsheet offers
// (application, workbooks, sheets, ranges of cells with font, fill,
// alignment, number format, borders, row heights and column widths), so that
// code written against that model can be served by it. Rows and columns are
// 1-based. Texts are GBK bytes, as everywhere in the programs; they are
// converted to UTF-8 only when the file is written. Colours are colour
// references (red in the low byte, blue in the third).
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace sheet {

// Alignment codes of the automation model.
enum : int {
  kAlignGeneral = 1,
  kAlignCenter = -4108,
  kAlignLeft = -4131,
  kAlignRight = -4152,
  kAlignTop = -4160,
  kAlignBottom = -4107,
};

// Border bits of a cell.
enum : unsigned {
  kBorderLeft = 1,
  kBorderTop = 2,
  kBorderBottom = 4,
  kBorderRight = 8,
};

// The line of a border edge. Edges are numbered 0 left, 1 top, 2 bottom,
// 3 right (the order of the kBorder* bits).
enum class BorderLine : int {
  kThin = 0,  // the default: a thin continuous line
  kHair,
  kMedium,
  kThick,
  kDouble,
  kDashed,
  kMediumDashed,
  kDotted,
  kDashDot,
  kMediumDashDot,
  kDashDotDot,
  kMediumDashDotDot,
  kSlantDashDot,
};

// The line an automation line style and weight draw (1 continuous, -4115
// dash, -4118 dot, -4119 double, 4 dash-dot, 5 dash-dot-dot, 13 slanted
// dash-dot; weights 1 hairline, 2 thin, 3 and -4138 medium, 4 thick).
// Unknown codes draw a thin line.
BorderLine BorderLineOf(int lineStyle, int weight);

struct CellStyle {
  std::string fontName;  // empty: the workbook's default font
  double fontSize = 0;   // 0: default size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  long fontColor = -1;    // -1: automatic
  long fillColor = -1;    // -1: no fill
  int hAlign = 0;         // 0: general
  int vAlign = 0;         // 0: bottom (the default)
  std::string numFormat;  // empty: General
  unsigned borders = 0;   // kBorder* bits
  // Line and colour (-1: automatic) of each edge whose bit is set.
  std::array<BorderLine, 4> borderLines{};
  std::array<long, 4> borderColors{{-1, -1, -1, -1}};
  bool operator<(const CellStyle& o) const;
  bool operator==(const CellStyle& o) const { return !(*this < o) && !(o < *this); }
};

struct Cell {
  bool hasValue = false;
  bool isNumber = false;
  double number = 0;
  std::string text;  // GBK
  CellStyle style;
};

class Worksheet {
 public:
  explicit Worksheet(std::string name) : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }

  void SetText(int row, int col, const std::string& text);
  void SetNumber(int row, int col, double value);
  void ClearContents(int row, int col, int rows, int cols);
  // The cell, created (empty) when new. Rows and columns below 1 are refused
  // with nullptr.
  Cell* At(int row, int col);
  const Cell* Find(int row, int col) const;

  void SetRowHeight(int row, double points) { m_rowHeights[row] = points; }
  void SetColumnWidth(int col, double chars) { m_colWidths[col] = chars; }
  // Fits the width of the column to the longest text in it now.
  void AutoFitColumn(int col);

  // A block of cells shown as one; the first cell keeps the value. False
  // (nothing merged) for a single cell, a block outside the sheet or one
  // that overlaps a block merged before.
  struct MergeArea {
    int row, col, rows, cols;
  };
  bool Merge(int row, int col, int rows, int cols);
  const std::vector<MergeArea>& Merges() const { return m_merges; }

  const std::map<std::pair<int, int>, Cell>& Cells() const { return m_cells; }
  const std::map<int, double>& RowHeights() const { return m_rowHeights; }
  const std::map<int, double>& ColumnWidths() const { return m_colWidths; }

 private:
  std::string m_name;
  std::map<std::pair<int, int>, Cell> m_cells;  // (row, column)
  std::map<int, double> m_rowHeights;
  std::map<int, double> m_colWidths;
  std::vector<MergeArea> m_merges;
};

// A block of cells of one sheet; formatting a range touches each of its cells.
class Range {
 public:
  Range(Worksheet* sheet, int row, int col, int rows, int cols)
      : m_sheet(sheet), m_row(row), m_col(col), m_rows(rows), m_cols(cols) {}

  int Row() const { return m_row; }
  int Col() const { return m_col; }
  int Rows() const { return m_rows; }
  int Cols() const { return m_cols; }
  Worksheet* Sheet() const { return m_sheet; }

  Range Resize(int rows, int cols) const { return Range(m_sheet, m_row, m_col, rows, cols); }
  // The whole columns of the range, as far as the sheet holds cells.
  Range EntireColumn() const;

  void SetFontName(const std::string& name);
  void SetFontSize(double size);
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetFontColor(long color);
  void SetFillColor(long color);
  void SetHorizontalAlignment(int code);
  void SetVerticalAlignment(int code);
  void SetNumberFormat(const std::string& format);
  void SetRowHeight(double points);
  void SetColumnWidth(double chars);
  void AutoFit();
  // Border lines by the automation model's edge index: 7 left, 8 top,
  // 9 bottom, 10 right, 11 inside vertical, 12 inside horizontal; thin and
  // automatic unless a line and colour are given.
  void SetBorder(int edgeIndex, BorderLine line = BorderLine::kThin, long color = -1);

 private:
  template <class F>
  void Each(F f);
  Worksheet* m_sheet;
  int m_row, m_col, m_rows, m_cols;
};

// Parses an A1 reference ("B7", "aa12") into a 1-based row and column.
bool ParseCellRef(const std::string& ref, int* row, int* col);

class Workbook {
 public:
  // A new workbook holds one sheet named "Sheet1".
  Workbook();
  int SheetCount() const { return static_cast<int>(m_sheets.size()); }
  // 1-based; nullptr when out of range.
  Worksheet* SheetAt(int index);
  Worksheet* AddSheet();

  // Writes the workbook as an .xlsx file. False (and the reason in `error`)
  // when it cannot be written; an existing file is then left as it was.
  bool Save(const std::string& path, std::string* error = nullptr) const;

 private:
  std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

// GBK to UTF-8; bytes that do not convert become "?".
std::string GbkToUtf8(const std::string& gbk);

}  // namespace sheet
}  // namespace platform
