/*
 * Builds a workbook in an in-memory model, saves it as xlsx in the export folder and has the
 * platform open it. A CExcelWriter session runs in order: Start checks the folder, OpenWorkbook
 * creates or reads the model, SelectSheet and SelectRange set what the following calls act on, and
 * Finish(true) saves. The wrapper classes in the second half reach the same model through
 * Application, with ranges of their own instead of the session's selection. ExportListToExcel
 * shows one complete session. The export folder and the last result are shared by all sessions
 * under g_exportLock.
 */
#include "ExcelWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "ConfigMgr.h"
#include "FileUtils.h"
#include "LanguageMgr.h"
#include "WorkbookReader.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/opener.h"

using platform::sheet::Range;

namespace {
// The export's message boxes carry the client's title, as its others do.
void ShowExportMessage(const char* text) {
  ShellMessageBox(nullptr, text, CLanguageMgr::Instance().System.SystemTitle.c_str(), MB_OK);
}

std::mutex g_exportLock;
std::string g_exportFolder;
std::string g_lastFile;
bool g_lastOpened = false;

std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
  return p;
}

bool FolderWritable(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
}

}  // namespace

void CExcelWriter::SetExportFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(g_exportLock);
  g_exportFolder = folder;
}

// The folder set by SetExportFolder wins, then Export/ below the report path, then TMPDIR, then
// /tmp. The inner scope releases the lock before the configuration is asked.
std::string CExcelWriter::GetExportFolder() {
  {
    std::lock_guard<std::mutex> g(g_exportLock);
    if (!g_exportFolder.empty()) return WithSlash(g_exportFolder);
  }
  std::string report = CConfigMgr::Instance().GetReportPath();
  if (!report.empty()) return WithSlash(report) + "Export/";
  const char* tmp = std::getenv("TMPDIR");
  return WithSlash(tmp && *tmp ? tmp : "/tmp");
}

std::string CExcelWriter::LastExportFile() {
  std::lock_guard<std::mutex> g(g_exportLock);
  return g_lastFile;
}

bool CExcelWriter::LastOpened() {
  std::lock_guard<std::mutex> g(g_exportLock);
  return g_lastOpened;
}

CExcelWriter::CExcelWriter() = default;
CExcelWriter::~CExcelWriter() = default;

bool CExcelWriter::Start(bool visible) {
  // The session can only run where its workbook can be written.
  std::string folder = GetExportFolder();
  // Created first, since the test below fails for a folder that does not exist.
  CreateFolderPath(folder.c_str());
  if (!FolderWritable(folder)) {
    ShowExportMessage("创建Excel服务失败!");
    return false;
  }
  m_started = true;
  m_visible = visible;
  return true;
}

bool CExcelWriter::OpenWorkbook(bool openExisting, const CString& file) {
  // The sheet and range refer to the old workbook, so they are dropped before it is replaced.
  m_sheet = nullptr;
  m_range.reset();
  if (!openExisting) {
    m_workbook.reset(new platform::sheet::Workbook);
    return true;
  }
  // An existing workbook is read into the model with its sheets, values,
  // merged blocks and sizes; one that cannot be read leaves the session
  // without a workbook, and the user is told why.
  m_fileName = file;
  // Read into a separate model, so that m_workbook never holds a half-read file.
  std::unique_ptr<platform::sheet::Workbook> book(new platform::sheet::Workbook);
  std::string error;
  if (!ReadWorkbookFile(file.GetString(), *book, &error)) {
    m_workbook.reset();
    ShellMessageBox(nullptr, ("打开Excel文件失败: " + error).c_str(), "", MB_OK);
    return false;
  }
  m_workbook = std::move(book);
  return true;
}

void CExcelWriter::SelectSheet(int index) {
  // Sheets count from 1 and missing ones are added: index 3 in a one-sheet workbook adds two. A
  // range selected earlier stays on its own sheet until the next SelectRange.
  if (!m_workbook) return;
  while (m_workbook->SheetCount() < index) m_workbook->AddSheet();
  m_sheet = m_workbook->SheetAt(index);
}

bool CExcelWriter::SelectSheet(const CString& name) {
  if (!m_workbook) return false;
  for (int index = 1; index <= m_workbook->SheetCount(); ++index) {
    if (m_workbook->SheetAt(index)->Name() == name.GetString()) {
      m_sheet = m_workbook->SheetAt(index);
      return true;
    }
  }
  return false;
}

void CExcelWriter::SetSheetName(const CString& name) {
  if (!m_sheet) return;
  CString n = name;
  // Keeps names distinct within one writer: at counter 0 "Orders" is used as given, at 1 it
  // becomes "Orders_1". Neither OpenWorkbook nor Finish resets the counter.
  if (m_sheetCounter > 0) n.AppendFormat("_%d", m_sheetCounter);
  m_sheet->SetName(n.GetString());
  ++m_sheetCounter;
}

void CExcelWriter::SetCell(int row, int column, const ExcelValue& value) {
  if (!m_sheet) return;
  if (value.isNumber) m_sheet->SetNumber(row, column, value.number);
  else m_sheet->SetText(row, column, value.text);
}

void CExcelWriter::SelectRange(const CString& cell, int rows, int columns) {
  // SelectRange("A2:B2", 10, 4) covers A2 to D11, whatever follows the colon. A reference that
  // does not parse leaves the earlier selection in place.
  if (!m_sheet) return;
  int r = 1, c = 1;
  std::string ref(cell.GetString());
  // "A1:B1" names a block by its first cell; the size comes from the resize.
  ref = ref.substr(0, ref.find(':'));
  if (!platform::sheet::ParseCellRef(ref, &r, &c)) return;
  m_range.reset(new Range(m_sheet, r, c, rows, columns));
}

void CExcelWriter::SetFont(const CellFormat& f) {
  if (!m_range) return;
  m_range->SetFontName(f.fontName.GetString());
  m_range->SetFontSize(f.fontSize);
  m_range->SetBold(f.bold);
  m_range->SetFontColor(f.fontColor);
  m_range->SetFillColor(f.fillColor);
  m_range->SetItalic(f.italic);
  m_range->SetUnderline(f.underline);
}

void CExcelWriter::SetAlignment(const CString& cell, int rows, int columns, int h, int v) {
  // Replaces the session's selection, so a later SetFont acts on this block; the other methods
  // that take a cell reference do the same.
  SelectRange(cell, rows, columns);
  if (!m_range) return;
  m_range->SetHorizontalAlignment(h);
  m_range->SetVerticalAlignment(v);
}

void CExcelWriter::SetRowColumnSize(const CString& cell, int rows, int columns, double rowHeight, double columnWidth) {
  SelectRange(cell, rows, columns);
  if (!m_range) return;
  m_range->SetRowHeight(rowHeight);
  m_range->SetColumnWidth(columnWidth);
  // Centres the block as a side effect, so any other horizontal alignment has to be set after this
  // call.
  m_range->SetHorizontalAlignment(platform::sheet::kAlignCenter);
}

void CExcelWriter::SetNumberFormat(const CString& cell, int rows, int columns, const CString& format) {
  SelectRange(cell, rows, columns);
  if (m_range) m_range->SetNumberFormat(format.GetString());
}

void CExcelWriter::AutoFitColumns(const CString& cell, int rows, int columns) {
  SelectRange(cell, rows, columns);
  if (!m_range) return;
  // The new range is built from the old one before reset deletes it. The selection afterwards is
  // the whole columns, not just the rows passed in.
  m_range.reset(new Range(m_range->EntireColumn()));
  m_range->AutoFit();
}

void CExcelWriter::DrawGrid(const CString& cell, int rows, int columns) {
  SelectRange(cell, rows, columns);
  if (!m_range) return;
  // In Excel's numbering 7 to 10 are the outer sides, 11 the inner vertical lines and 12 the inner
  // horizontal ones; a single column has no 11 and a single row no 12.
  for (int edge = 7; edge <= 12; ++edge) {
    if (edge == 12 && rows == 1) continue;
    if (edge == 11 && columns == 1) continue;
    m_range->SetBorder(edge);
  }
}

void CExcelWriter::Finish(bool keepOpen) {
  // Range and sheet refer to the workbook, so they go before it does. Without keepOpen the
  // workbook is dropped unsaved.
  m_range.reset();
  m_sheet = nullptr;
  std::string file;
  bool opened = false;
  if (keepOpen && m_started && m_workbook) {
    // The serial keeps names apart when one process exports twice in the same second; the process
    // id does so between processes.
    static std::atomic<int> serial{0};
    char name[96];
    std::snprintf(name, sizeof name, "export_%ld_%d_%d.xlsx", static_cast<long>(std::time(nullptr)),
                  static_cast<int>(getpid()), ++serial);
    // GetExportFolder takes g_exportLock itself, so the lock must not be held here.
    file = GetExportFolder() + name;
    std::string err;
    if (m_workbook->Save(file, &err)) {
      opened = platform::OpenDocument(file);
    } else {
      ShellMessageBox(nullptr, ("导出失败: " + err).c_str(), "", MB_OK);
      file.clear();
    }
  }
  {
    // Written on each Finish, so LastExportFile tells of the latest one: it is empty after a
    // failed save or a Finish without keepOpen.
    std::lock_guard<std::mutex> g(g_exportLock);
    g_lastFile = file;
    g_lastOpened = opened;
  }
  m_workbook.reset();
  m_started = false;
}

// The row counts from 1 but the column from 0: (1, 0) is "A1" and (1, 26) is "AA1". Two letters
// reach column 701, "ZZ".
CString CExcelWriter::CellName(int row, int column) {
  CString s;
  if (column < 26) s.Format("%c%d", 'A' + column, row);
  else s.Format("%c%c%d", 'A' + column / 26 - 1, 'A' + column % 26, row);
  return s;
}

// Counts from 1, unlike ColumnLetters: 26 is "Z", 27 is "AA" and 702, the last that fits two
// letters, is "ZZ".
CString ExcelColumnLetters(int column) {
  CString s;
  if (column <= 26) s.Format("%c", 'A' + column - 1);
  else s.Format("%c%c", 'A' + (column - 1) / 26 - 1, 'A' + (column - 1) % 26);
  return s;
}

// 64 is the code before 'A', so 'A' gives 1 and 'Z' 26; letters must be upper case.
int ExcelLetterValue(char c) { return c - 64; }

// The inverse of ExcelColumnLetters: "AB" is 1 * 26 + 2 = 28. An empty string or three letters and
// more show the message and give -1.
int ExcelColumnIndex(const CString& letters) {
  const char* p = letters.GetString();
  int n = letters.GetLength();
  if (n == 1) return ExcelLetterValue(p[0]);
  if (n == 2) return ExcelLetterValue(p[0]) * 26 + ExcelLetterValue(p[1]);
  ShowExportMessage("暂时不支持，如果需要，则改进算法！");
  return -1;
}

CString ExcelCellRef(const CString& letters, int row) {
  CString s;
  s.Format("%s%d", letters.GetString(), row);
  return s;
}

CString ExcelPrevColumn(const CString& letters) {
  std::string s(letters.GetString());
  int i = static_cast<int>(s.size()) - 1;
  // Borrows as in subtraction: "BA" turns its 'A' into 'Z' and lowers 'B', giving "AZ". "AA" runs
  // out of letters to lower, becomes "ZZ" and loses the first, giving "Z".
  while (i >= 0 && s[i] == 'A') {
    s[i] = 'Z';
    --i;
  }
  if (i >= 0) --s[i];
  else if (!s.empty()) s.erase(0, 1);  // "A" borrows from nothing: the first letter goes
  return CString(s.c_str());
}

// Counts from 0 like CellName, but without the row: 25 is "Z" and 27 is "AB".
CString ColumnLetters(int index) {
  CString s;
  if (index < 26) s.Format("%c", 'A' + index);
  else s.Format("%c%c", 'A' + index / 26 - 1, 'A' + index % 26);
  return s;
}

void ExportListToExcel(const IListSource& list, const CString& /*columnFile*/, const CString& sheetName) {
  CExcelWriter xl;
  // Start has already told the user why it failed.
  if (!xl.Start(false)) return;
  xl.OpenWorkbook(false, CString());
  xl.SelectSheet(1);
  xl.SetSheetName(sheetName);
  const int c = list.GetColumnCount();
  const int n = list.GetRowCount();
  // Captions fill row 1, cut to 255 bytes. "@" is Excel's text format, set over the caption and
  // the n list rows.
  for (int j = 0; j < c; ++j) {
    std::string caption = list.GetColumnText(j).substr(0, 255);
    xl.SetCell(1, j + 1, caption);
    CString first = ColumnLetters(j);
    first += "1";
    xl.SetNumberFormat(first, n + 1, 1, "@");
  }
  // List row 0 goes to sheet row 2, below the captions.
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < c; ++l) xl.SetCell(k + 2, l + 1, list.GetItemText(k, l));
  if (c > 0) {
    CellFormat head;
    head.fontName = "宋体";
    head.fontSize = 14;
    head.bold = true;
    xl.SelectRange("A1:B1", 1, c);
    xl.SetFont(head);
    xl.SetRowColumnSize("A1:B1", 1, c, 30, 20);
    if (n > 0) {
      CellFormat body;
      body.fontName = "宋体";
      body.fontSize = 11;
      xl.SelectRange("A2:B2", n, c);
      xl.SetFont(body);
      xl.SetRowColumnSize("A2:B2", n, c, 18, 20);
    }
    xl.AutoFitColumns("A1:B1", n + 1, c);
    // Must follow the SetRowColumnSize calls, which centre the cells and would undo the left
    // alignment.
    for (int m = 0; m < c; ++m)
      // The block ends with the last list row; a row beyond it would
      // only hold empty formatted cells.
      xl.SetAlignment(CExcelWriter::CellName(1, m), n + 1, 1, platform::sheet::kAlignLeft,
                      platform::sheet::kAlignCenter);
    xl.DrawGrid("A1", n + 1, c);
  }
  xl.Finish(true);
}

// ---- single-member wrappers ----

namespace {

// The full size of an xlsx sheet, which GetCells hands out as one range.
const int kSheetRows = 1048576;
const int kSheetCols = 16384;
// 1048576 cells, so one complete column still passes Touchable uncut, while two are cut.
const long long kMaxTouchedCells = 1 << 20;

// A copy of the range to format. The model keeps a record per formatted
// cell, so a huge block (a whole sheet) is cut to the cells the sheet uses.
std::unique_ptr<Range> Touchable(const Range& r) {
  // The product is taken in 64 bits, because a whole sheet has 2^34 cells, too many for an int.
  if (static_cast<long long>(r.Rows()) * r.Cols() <= kMaxTouchedCells) return std::unique_ptr<Range>(new Range(r));
  int lastRow = 0, lastCol = 0;
  for (const auto& kv : r.Sheet()->Cells()) {
    lastRow = std::max(lastRow, kv.first.first);
    lastCol = std::max(lastCol, kv.first.second);
  }
  // With cells in use down to row 10 and column 5, a whole sheet shrinks to 10 by 5. A block that
  // starts beyond the used cells, or an empty sheet, gives null and no formatting, so large blocks
  // are to be formatted after they are filled.
  const int rows = std::min(r.Rows(), lastRow - r.Row() + 1);
  const int cols = std::min(r.Cols(), lastCol - r.Col() + 1);
  if (rows < 1 || cols < 1) return nullptr;
  return std::unique_ptr<Range>(new Range(r.Sheet(), r.Row(), r.Col(), rows, cols));
}

std::unique_ptr<Range> CopyOf(const Range* r) { return r ? std::unique_ptr<Range>(new Range(*r)) : nullptr; }

}  // namespace

// The wrapper refers back to this writer, which must outlive it.
ExcelApplication CExcelWriter::Application() { return ExcelApplication(this); }

void ExcelApplication::SetVisible(bool visible) {
  if (m_session) m_session->m_visible = visible;
}

ExcelWorkbook ExcelWorkbooks::Add(const ExcelValue&) {
  // The argument is ignored. Without a started session the result is an empty wrapper; otherwise
  // the new workbook replaces the one the session had.
  if (!m_session || !m_session->m_started) return ExcelWorkbook();
  m_session->OpenWorkbook(false, CString());
  return ExcelWorkbook(m_session->Workbook());
}

ExcelWorksheet ExcelSheets::GetItem(int index) const {
  // Adds missing sheets as CExcelWriter::SelectSheet does, but leaves the session's current sheet
  // unchanged.
  if (!m_book || index < 1) return ExcelWorksheet();
  while (m_book->SheetCount() < index) m_book->AddSheet();
  return ExcelWorksheet(m_book->SheetAt(index));
}

void ExcelWorksheet::SetName(const CString& name) {
  if (m_sheet) m_sheet->SetName(name.GetString());
}

ExcelRange ExcelWorksheet::GetCells() const {
  return m_sheet ? ExcelRange(m_sheet, 1, 1, kSheetRows, kSheetCols) : ExcelRange();
}

ExcelRange ExcelWorksheet::GetRange(const CString& cell1, const CString& cell2) const {
  int r1, c1, r2, c2;
  if (!m_sheet || !platform::sheet::ParseCellRef(cell1.GetString(), &r1, &c1) ||
      !platform::sheet::ParseCellRef(cell2.GetString(), &r2, &c2))
    return ExcelRange();
  // The corners may come in either order: "C5" and "A2" give row 2, column 1, with 4 rows and 3
  // columns.
  return ExcelRange(m_sheet, std::min(r1, r2), std::min(c1, c2), std::abs(r2 - r1) + 1, std::abs(c2 - c1) + 1);
}

ExcelRange::ExcelRange(platform::sheet::Worksheet* sheet, int row, int col, int rows, int cols)
    : m_range(sheet ? new Range(sheet, row, col, rows, cols) : nullptr) {}
// Each copy owns its range object, but both refer to the same sheet, so a value set through one is
// seen through the other.
ExcelRange::ExcelRange(const ExcelRange& o) : m_range(CopyOf(o.m_range.get())) {}
ExcelRange& ExcelRange::operator=(const ExcelRange& o) {
  if (this != &o) m_range = CopyOf(o.m_range.get());
  return *this;
}
int ExcelRange::Row() const { return m_range ? m_range->Row() : 0; }
int ExcelRange::Col() const { return m_range ? m_range->Col() : 0; }
int ExcelRange::Rows() const { return m_range ? m_range->Rows() : 0; }
int ExcelRange::Cols() const { return m_range ? m_range->Cols() : 0; }

ExcelRange ExcelRange::GetItem(int row, int column) const {
  if (!m_range || row < 1 || column < 1) return ExcelRange();
  // Positions count from 1 relative to the range: item (2, 3) of a range at B5 is D6. They are not
  // limited to the range's size.
  return ExcelRange(m_range->Sheet(), m_range->Row() + row - 1, m_range->Col() + column - 1, 1, 1);
}

void ExcelRange::SetItem(int row, int column, const ExcelValue& value) {
  if (!m_range || row < 1 || column < 1) return;
  const int r = m_range->Row() + row - 1, c = m_range->Col() + column - 1;
  if (value.isNumber) m_range->Sheet()->SetNumber(r, c, value.number);
  else m_range->Sheet()->SetText(r, c, value.text);
}

ExcelValue ExcelRange::GetValue() const {
  // Reads the top left cell only. A cell that has formatting but no value gives an empty
  // ExcelValue, as one without a record does.
  const platform::sheet::Cell* cell = m_range ? m_range->Sheet()->Find(m_range->Row(), m_range->Col()) : nullptr;
  if (!cell || !cell->hasValue) return ExcelValue();
  return cell->isNumber ? ExcelValue(cell->number) : ExcelValue(cell->text);
}

void ExcelRange::Merge(bool across) {
  if (!m_range) return;
  if (!across) {
    m_range->Sheet()->Merge(m_range->Row(), m_range->Col(), m_range->Rows(), m_range->Cols());
    return;
  }
  // Across merges each row by itself: 3 rows by 4 columns become three blocks of one row.
  for (int r = 0; r < m_range->Rows(); ++r)
    m_range->Sheet()->Merge(m_range->Row() + r, m_range->Col(), 1, m_range->Cols());
}

void ExcelRange::ClearContents() {
  if (m_range) m_range->Sheet()->ClearContents(m_range->Row(), m_range->Col(), m_range->Rows(), m_range->Cols());
}

namespace {
// The colour of a border: the colour reference when one is given, else the
// colour index of the default palette (1 black to 8 cyan), else automatic.
long BorderColor(int colorIndex, long color) {
  // 0 is black and counts as given; only a negative colour falls through to the index.
  if (color >= 0) return color;
  static const long kPalette[] = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                  RGB(0, 0, 255), RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255)};
  if (colorIndex >= 1 && colorIndex <= 8) return kPalette[colorIndex - 1];
  return -1;
}
}  // namespace

void ExcelRange::BorderAround(int lineStyle, int weight, int colorIndex, long color) {
  constexpr int kLineStyleNone = -4142;
  if (!m_range || lineStyle == kLineStyleNone) return;
  const platform::sheet::BorderLine line = platform::sheet::BorderLineOf(lineStyle, weight);
  const long edgeColor = BorderColor(colorIndex, color);
  // Only the four outer sides are drawn. When Touchable cuts the block, the outline runs round the
  // cut block.
  if (auto r = Touchable(*m_range))
    for (int edge = 7; edge <= 10; ++edge) r->SetBorder(edge, line, edgeColor);
}

// The font and interior wrappers take their own range, cut once when they are made; for a huge
// block, cells filled beyond that area later are not formatted through them.
ExcelFont ExcelRange::GetFont() const { return ExcelFont(m_range.get()); }
ExcelInterior ExcelRange::GetInterior() const { return ExcelInterior(m_range.get()); }

void ExcelRange::SetHorizontalAlignment(int code) {
  if (!m_range) return;
  if (auto r = Touchable(*m_range)) r->SetHorizontalAlignment(code);
}

void ExcelRange::SetRowHeight(double points) {
  if (!m_range) return;
  if (auto r = Touchable(*m_range)) r->SetRowHeight(points);
}

ExcelFont::ExcelFont(const Range* range) : m_range(range ? Touchable(*range) : nullptr) {}
void ExcelFont::SetSize(double size) {
  if (m_range) m_range->SetFontSize(size);
}
void ExcelFont::SetBold(bool bold) {
  if (m_range) m_range->SetBold(bold);
}
void ExcelFont::SetColor(long color) {
  if (m_range) m_range->SetFontColor(color);
}

ExcelInterior::ExcelInterior(const Range* range) : m_range(range ? Touchable(*range) : nullptr) {}
void ExcelInterior::SetColor(long color) {
  if (m_range) m_range->SetFillColor(color);
}
