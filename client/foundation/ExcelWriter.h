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

class CExcelWriter {
public:
    CExcelWriter();
    ~CExcelWriter();

    bool Start(bool visible);
    bool OpenWorkbook(bool openExisting, const CString& file);
    void SelectSheet(int index);
    void SetSheetName(const CString& name);
    void SetCell(int row, int column, const ExcelValue& value);
    void SelectRange(const CString& cell, int rows, int columns);
    void SetFont(const CellFormat& fmt);
    void SetAlignment(const CString& cell, int rows, int columns, int horizontal, int vertical);
    void SetRowColumnSize(const CString& cell, int rows, int columns, double rowHeight,
                          double columnWidth);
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

    platform::sheet::Workbook* Workbook() { return m_workbook.get(); }
    platform::sheet::Worksheet* Worksheet() { return m_sheet; }

private:
    bool m_started = false;
    bool m_visible = false;
    std::unique_ptr<platform::sheet::Workbook> m_workbook;
    platform::sheet::Worksheet* m_sheet = nullptr;
    std::unique_ptr<platform::sheet::Range> m_range;
    int m_sheetCounter = 0;
    CString m_fileName;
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
