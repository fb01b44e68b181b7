#pragma once
// Export of lists and statements to a spreadsheet workbook.
//
// `CExcelWriter` keeps the objects of one spreadsheet session (application,
// workbooks, workbook, sheets, sheet, current range) and offers the
// operations the exports need. The session is served by the platform's
// workbook model, which writes a real .xlsx file: when the session finishes
// "keeping the application open", the workbook is written to the export
// folder and handed to the desktop opener (when there is one), so the user
// sees it and decides where to keep it.
#include <memory>
#include <string>

#include <afx.h>

#include "platform/spreadsheet.h"

// A cell value: text or number (the automation model's variant, reduced to
// what the exports write).
struct ExcelValue {
  bool isNumber = false;
  double number = 0;
  std::string text;
  ExcelValue() = default;
  ExcelValue(const char* t) : text(t ? t : "") {}
  ExcelValue(const std::string& t) : text(t) {}
  ExcelValue(const CString& t) : text(t.GetString()) {}
  ExcelValue(double v) : isNumber(true), number(v) {}
  ExcelValue(int v) : isNumber(true), number(v) {}
};

struct CellFormat {
  CString fontName;
  int fontSize = 11;
  bool bold = false;
  int fontColor = 0;
  int fillColor = 0xFFFFFF;
  bool italic = false;
  bool underline = false;
};

class ExcelApplication;

class CExcelWriter {
 public:
  CExcelWriter();
  ~CExcelWriter();

  bool Start(bool visible);
  // A new workbook, or the existing .xlsx file read into the model (its
  // sheets, values, merged blocks, row heights and column widths). False,
  // with a message box, when the file cannot be read; the session then has
  // no workbook.
  bool OpenWorkbook(bool openExisting, const CString& file);
  // The 1-based sheet; sheets up to that index are added when missing.
  void SelectSheet(int index);
  // The sheet of that name; false (the current sheet stays) when none has it.
  bool SelectSheet(const CString& name);
  void SetSheetName(const CString& name);
  void SetCell(int row, int column, const ExcelValue& value);
  void SelectRange(const CString& cell, int rows, int columns);
  void SetFont(const CellFormat& fmt);
  void SetAlignment(const CString& cell, int rows, int columns, int horizontal, int vertical);
  void SetRowColumnSize(const CString& cell, int rows, int columns, double rowHeight, double columnWidth);
  void SetNumberFormat(const CString& cell, int rows, int columns, const CString& format);
  void AutoFitColumns(const CString& cell, int rows, int columns);
  void DrawGrid(const CString& cell, int rows, int columns);
  void Finish(bool keepOpen);

  static CString CellName(int row, int column);

  // Where finished workbooks go; by default a folder "Export" under the
  // configured report path, or the temporary folder when none is set.
  static void SetExportFolder(const std::string& folder);
  static std::string GetExportFolder();
  // The file written by the last Finish that kept the workbook, or empty.
  static std::string LastExportFile();
  // Whether the last Finish handed the file to the opener.
  static bool LastOpened();

  // The application object of the session, for the single-member wrappers.
  ExcelApplication Application();

  platform::sheet::Workbook* Workbook() { return m_workbook.get(); }
  platform::sheet::Worksheet* Worksheet() { return m_sheet; }

 private:
  friend class ExcelApplication;
  friend class ExcelWorkbooks;
  bool m_started = false;
  bool m_visible = false;
  std::unique_ptr<platform::sheet::Workbook> m_workbook;
  platform::sheet::Worksheet* m_sheet = nullptr;
  std::unique_ptr<platform::sheet::Range> m_range;
  int m_sheetCounter = 0;
  CString m_fileName;
};

// Thin wrappers over single members of the spreadsheet object model, for the
// statement renderer. Each call makes exactly one call on the session's
// workbook model; a wrapper that holds nothing (an object the model could not
// give) ignores puts and gives empty objects.
class ExcelFont {
 public:
  explicit ExcelFont(const platform::sheet::Range* range = nullptr);
  void SetSize(double size);
  void SetBold(bool bold);
  void SetColor(long color);

 private:
  std::unique_ptr<platform::sheet::Range> m_range;
};

class ExcelInterior {
 public:
  explicit ExcelInterior(const platform::sheet::Range* range = nullptr);
  void SetColor(long color);

 private:
  std::unique_ptr<platform::sheet::Range> m_range;
};

class ExcelRange {
 public:
  ExcelRange() = default;
  ExcelRange(platform::sheet::Worksheet* sheet, int row, int col, int rows, int cols);
  ExcelRange(const ExcelRange& o);
  ExcelRange& operator=(const ExcelRange& o);

  bool IsValid() const { return m_range != nullptr; }
  int Row() const;
  int Col() const;
  int Rows() const;
  int Cols() const;

  // Item (row, column) relative to the range's first cell, 1-based.
  ExcelRange GetItem(int row, int column) const;
  void SetItem(int row, int column, const ExcelValue& value);
  // The value of the range's first cell.
  ExcelValue GetValue() const;
  void SetText(int row, int column, const CString& text) { SetItem(row, column, ExcelValue(text)); }
  // Across: each row of the range becomes one block; otherwise the whole
  // range does.
  void Merge(bool across);
  void ClearContents();
  // Lines around the range of the automation line style and weight, in the
  // colour reference `color` when it is not negative, else in the palette
  // colour `colorIndex` (1 black ... 8 cyan), else automatic. The style "no
  // line" (-4142) draws nothing.
  void BorderAround(int lineStyle, int weight, int colorIndex, long color);
  ExcelFont GetFont() const;
  ExcelInterior GetInterior() const;
  void SetHorizontalAlignment(int code);
  void SetRowHeight(double points);

 private:
  std::unique_ptr<platform::sheet::Range> m_range;
};

class ExcelWorksheet {
 public:
  explicit ExcelWorksheet(platform::sheet::Worksheet* sheet = nullptr) : m_sheet(sheet) {}
  bool IsValid() const { return m_sheet != nullptr; }
  void SetName(const CString& name);
  // Every cell of the sheet.
  ExcelRange GetCells() const;
  // The block from one cell reference to the other ("B2", "D7").
  ExcelRange GetRange(const CString& cell1, const CString& cell2) const;
  platform::sheet::Worksheet* Sheet() const { return m_sheet; }

 private:
  platform::sheet::Worksheet* m_sheet;
};

class ExcelSheets {
 public:
  explicit ExcelSheets(platform::sheet::Workbook* book = nullptr) : m_book(book) {}
  // The 1-based sheet; sheets up to that index are added when missing.
  ExcelWorksheet GetItem(int index) const;

 private:
  platform::sheet::Workbook* m_book;
};

class ExcelWorkbook {
 public:
  explicit ExcelWorkbook(platform::sheet::Workbook* book = nullptr) : m_book(book) {}
  bool IsValid() const { return m_book != nullptr; }
  ExcelSheets GetWorksheets() const { return ExcelSheets(m_book); }

 private:
  platform::sheet::Workbook* m_book;
};

class ExcelWorkbooks {
 public:
  explicit ExcelWorkbooks(CExcelWriter* session = nullptr) : m_session(session) {}
  // A new workbook of the session (the template is not used by the model).
  ExcelWorkbook Add(const ExcelValue& templ);

 private:
  CExcelWriter* m_session;
};

class ExcelApplication {
 public:
  explicit ExcelApplication(CExcelWriter* session = nullptr) : m_session(session) {}
  void SetVisible(bool visible);
  ExcelWorkbooks GetWorkbooks() const { return ExcelWorkbooks(m_session); }

 private:
  CExcelWriter* m_session;
};

// Column letters of the statement renderer: 1-based columns.
CString ExcelColumnLetters(int column);
int ExcelColumnIndex(const CString& letters);  // -1 (with a message) beyond two letters
CString ExcelCellRef(const CString& letters, int row);
CString ExcelPrevColumn(const CString& letters);
int ExcelLetterValue(char c);

// The source of a list export: a report-style list's captions and cells.
class IListSource {
 public:
  virtual ~IListSource() = default;
  virtual int GetColumnCount() const = 0;
  virtual std::string GetColumnText(int column) const = 0;
  virtual int GetRowCount() const = 0;
  virtual std::string GetItemText(int row, int column) const = 0;
};

// Letters of a 0-based column index (0 "A", 26 "AA", 701 "ZZ").
CString ColumnLetters(int index);
void ExportListToExcel(const IListSource& list, const CString& columnFile, const CString& sheetName);
