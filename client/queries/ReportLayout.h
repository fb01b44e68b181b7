#pragma once
// The two layout pieces the printed reports are made of, drawn with GDI on
// any device context in the font the caller selected, into a rectangle in
// device units:
// - CReportGrid: rows of cells, each a label and a value side by side (the
//   customer and fund blocks of the statement, the take-delivery form);
//   the cells at the end of the last row may merge into one.
// - CReportTable: a header row and data rows whose heights grow with the
//   lines their widest text needs (the statement's tables).
// Cells, columns and counts outside the grid or table are ignored.
#include <afxwin.h>

#include <vector>

// Alignment codes of a grid part; any other value draws no text.
constexpr short kGridAlignLeft = 0, kGridAlignRight = 2, kGridAlignCentre = 6;

class CReportGrid {
 public:
  struct Part {
    short align = kGridAlignLeft;
    CString text;
    CRect rect;
  };
  struct Cell {
    Part label, value;
    bool mergedLeft = false;   // merged into its left neighbour
    bool mergedAbove = false;  // no line between it and the cell above
  };
  enum Which { kLabel, kValue };

  void SetSize(int columns, int rows);
  void SetLabelShare(double share);
  void SetRect(const CRect& rect) { m_rect = rect; }
  void SetMargin(int margin) { m_margin = margin; }
  void SetBorders(bool on) { m_borders = on; }
  // A label whose cell has no value text takes the value's room as well.
  void SetLabelsIntoEmptyValues(bool on) { m_labelsIntoEmptyValues = on; }
  void SetTexts(const CString* texts, int count, Which which);
  void SetAllAlignments(Which which, short align);
  void SetAlignment(int column, int row, Which which, short align);
  void MergeAbove(int column, int firstRow, int lastRow);
  void MergeLeft(int row, int firstColumn, int lastColumn);
  CString GetCellText(int column, int row, Which which) const;

  void Draw(CDC* dc);
  // As Draw; the values of the cells listed (ascending) in a bold face of
  // the selected face's height, and
  // the value of `lowered` one text line below its part's top, unclipped.
  void DrawEmphasised(CDC* dc, const int* boldCells, int count, int lowered);

  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  int CellCount() const { return m_cellCount; }
  const Cell& CellAt(int index) const { return m_cells[index]; }
  int LabelWidth() const { return m_labelWidth; }
  const CRect& Rect() const { return m_rect; }

 private:
  void Layout();
  void DrawBorders(CDC* dc, const Cell& cell);
  void DrawPart(CDC* dc, const Part& part);
  void DrawCells(CDC* dc, const int* boldCells, int count, int lowered, CFont* bold);

  int m_margin = 5;
  int m_labelWidth = 0;
  double m_labelShare = 0.5;
  int m_columns = 0;
  int m_rows = 0;
  CRect m_rect{0, 0, 0, 0};
  int m_cellCount = 0;
  std::vector<Cell> m_cells;
  bool m_borders = true;
  bool m_labelsIntoEmptyValues = false;
};

class CReportTable {
 public:
  struct Cell {
    int column = 0;
    int row = -1;  // -1: the header row
    CRect rect{0, 0, 0, 0};
    CString text;
  };
  struct Column {
    int width = 0;
    int weight = 0;
  };

  void SetSize(int columns, int rows);
  void SetHeaderTexts(const CString* texts, int count);
  bool SetCellText(int column, int row, const CString& text);
  // Table row 0 is the header, table row r + 1 data row r.
  CString GetCellText(int column, int tableRow) const;
  void SetWeights(const int* weights, int count);
  void SetHeaderHeight(int height) { m_headerHeight = height; }
  void SetRect(const CRect& rect);
  // Lays the rows out and draws; the bottom of the last data row.
  int Draw(CDC* dc);

  double m_scaleX = 1.0;  // multiplies the weights; set before SetRect

  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  int ColumnWidth(int column) const { return m_cols[column].width; }
  const Cell& CellAt(int column, int tableRow) const { return m_cells[tableRow * m_columns + column]; }
  const CRect& Rect() const { return m_rect; }
  // The height of the header and of `rows` data rows from `first` as Draw
  // would lay them out on `dc`.
  int RowsHeight(CDC* dc, int first, int rows);
  // Draws the header and the data rows [first, first + rows) from `top`;
  // the bottom of the last row drawn.
  int DrawRows(CDC* dc, int top, int first, int rows);

 private:
  int RowLines(CDC* dc, int tableRow);
  int ColumnWidthOrShare(int column) const;
  int DataRowHeight() const;
  int LayRow(CDC* dc, int tableRow, int top, int base);
  void DrawCell(CDC* dc, const Cell& cell, bool lastRow);

  int m_headerHeight = 0;
  int m_columns = 0;
  int m_rows = 0;
  int m_cellCount = 0;
  CRect m_rect{0, 0, 0, 0};
  std::vector<Cell> m_cells;
  std::vector<Column> m_cols;
};
