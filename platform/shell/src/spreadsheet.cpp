/*
 * Holds a workbook in memory as sheets of cells, with rows and columns counted from 1, and writes
 * it as an xlsx file through libxlsxwriter. A Range works on a rectangle of one sheet: its style
 * setters go through Each, which fetches cells with Worksheet::At and so creates the missing ones.
 * Workbook::Save does all the work with the library: it shifts rows and columns to count from 0,
 * shares one format among equal styles and writes the merges after the cells. Names, texts and
 * number formats are turned from GBK to UTF-8 only there.
 */
#include "platform/spreadsheet.h"

#include <iconv.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <tuple>

#include <xlsxwriter.h>

namespace platform {
namespace sheet {

// Orders styles for the map in Workbook::Save that finds the format already made for a style. A
// field left out here would let two styles that differ only in it share one format.
bool CellStyle::operator<(const CellStyle& o) const {
  return std::tie(fontName, fontSize, bold, italic, underline, fontColor, fillColor, hAlign, vAlign, numFormat, borders,
                  borderLines, borderColors) < std::tie(o.fontName, o.fontSize, o.bold, o.italic, o.underline,
                                                        o.fontColor, o.fillColor, o.hAlign, o.vAlign, o.numFormat,
                                                        o.borders, o.borderLines, o.borderColors);
}

// Joins a line style and a weight into the one value that a cell style keeps. The weight counts
// for continuous lines and the three dash styles; dotted, double and slanted lines ignore it, and
// an unknown style becomes thin.
BorderLine BorderLineOf(int lineStyle, int weight) {
  constexpr int kContinuous = 1, kDash = -4115, kDot = -4118, kDouble = -4119, kDashDot = 4, kDashDotDot = 5,
                kSlantDashDot = 13;
  constexpr int kHairline = 1, kThinWeight = 2, kMediumWeight = 3, kMediumConstant = -4138, kThick = 4;
  // Thick counts as medium for the dash styles, which get two strengths here: kDash with kThick
  // gives kMediumDashed. A continuous line tests for kThick before it reads this flag.
  const bool medium = weight == kMediumWeight || weight == kMediumConstant || weight == kThick;
  switch (lineStyle) {
    case kContinuous:
      if (weight == kHairline) return BorderLine::kHair;
      if (weight == kThick) return BorderLine::kThick;
      if (weight == kThinWeight) return BorderLine::kThin;
      return medium ? BorderLine::kMedium : BorderLine::kThin;
    case kDash:
      return medium ? BorderLine::kMediumDashed : BorderLine::kDashed;
    case kDot:
      return BorderLine::kDotted;
    case kDouble:
      return BorderLine::kDouble;
    case kDashDot:
      return medium ? BorderLine::kMediumDashDot : BorderLine::kDashDot;
    case kDashDotDot:
      return medium ? BorderLine::kMediumDashDotDot : BorderLine::kDashDotDot;
    case kSlantDashDot:
      return BorderLine::kSlantDashDot;
    default:
      return BorderLine::kThin;
  }
}

// Returns the text unchanged when iconv has no such converter. Otherwise it converts in pieces of
// up to 256 bytes; E2BIG only says that the piece is full, and the next round goes on from where
// `in` stopped.
std::string GbkToUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == (iconv_t)-1) return gbk;
  std::string out;
  char buf[256];
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof(buf);
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, o - buf);
    if (r == (size_t)-1 && errno != E2BIG) {
      // An invalid or cut-off sequence: skip one byte.
      out.push_back('?');
      // iconv leaves `in` at the sequence it could not convert, so without this step the loop
      // would not end. A text cut after the first byte of a pair ends in one '?'.
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

// ---- Worksheet ----

Cell* Worksheet::At(int row, int col) {
  // Rows and columns count from 1. Asking for a cell creates it, so a mere look-up belongs to
  // Find, which leaves the map as it is.
  if (row < 1 || col < 1) return nullptr;
  return &m_cells[{row, col}];
}

const Cell* Worksheet::Find(int row, int col) const {
  auto it = m_cells.find({row, col});
  return it == m_cells.end() ? nullptr : &it->second;
}

void Worksheet::SetText(int row, int col, const std::string& text) {
  if (Cell* c = At(row, col)) {
    c->hasValue = true;
    c->isNumber = false;
    c->text = text;
  }
}

void Worksheet::SetNumber(int row, int col, double value) {
  if (Cell* c = At(row, col)) {
    c->hasValue = true;
    c->isNumber = true;
    c->number = value;
    c->text.clear();
  }
}

// The style stays, so a cleared cell with a format is still written as a blank. The walk goes over
// the cells that exist, so clearing a large empty area creates none.
void Worksheet::ClearContents(int row, int col, int rows, int cols) {
  for (auto& kv : m_cells) {
    int r = kv.first.first, c = kv.first.second;
    if (r >= row && r < row + rows && c >= col && c < col + cols) {
      kv.second.hasValue = false;
      kv.second.isNumber = false;
      kv.second.text.clear();
    }
  }
}

bool Worksheet::Merge(int row, int col, int rows, int cols) {
  if (row < 1 || col < 1 || rows < 1 || cols < 1 || (rows == 1 && cols == 1)) return false;
  // Two blocks overlap when each starts before the other ends, in rows and in columns alike. A
  // block from row 3 clears one of rows 1 to 2, as 3 < 1 + 2 is false.
  for (const MergeArea& m : m_merges)
    if (row < m.row + m.rows && m.row < row + rows && col < m.col + m.cols && m.col < col + cols) return false;
  m_merges.push_back(MergeArea{row, col, rows, cols});
  return true;
}

// Measures GBK bytes, not glyphs: a text of two Chinese characters counts 4 and the column becomes
// 6 wide. Numbers count a flat 12, whatever their format shows.
void Worksheet::AutoFitColumn(int col) {
  size_t widest = 0;
  for (const auto& kv : m_cells) {
    if (kv.first.second != col || !kv.second.hasValue) continue;
    size_t w = kv.second.isNumber ? 12 : kv.second.text.size();  // a GBK character is 2 wide
    widest = std::max(widest, w);
  }
  // An empty column keeps the default width.
  if (widest == 0) {
    m_colWidths.erase(col);
    return;
  }
  m_colWidths[col] = static_cast<double>(std::min<size_t>(widest, 250)) + 2;
}

// ---- Range ----

template <class F>
void Range::Each(F f) {
  // At creates missing cells, so styling an empty block stores a cell for each position. Positions
  // with a row or column below 1 give null and are passed over.
  if (!m_sheet) return;
  for (int r = m_row; r < m_row + m_rows; ++r)
    for (int c = m_col; c < m_col + m_cols; ++c)
      if (Cell* cell = m_sheet->At(r, c)) f(*cell, r, c);
}

// Ends at the last row that holds a cell in any column, since Each would create a cell for each
// row down to the sheet's limit. Rows added later do not take on a style set through this range.
Range Range::EntireColumn() const {
  int last = 1;
  if (m_sheet)
    for (const auto& kv : m_sheet->Cells()) last = std::max(last, kv.first.first);
  return Range(m_sheet, 1, m_col, last, m_cols);
}

void Range::SetFontName(const std::string& n) {
  Each([&](Cell& c, int, int) { c.style.fontName = n; });
}
void Range::SetFontSize(double s) {
  Each([&](Cell& c, int, int) { c.style.fontSize = s; });
}
void Range::SetBold(bool on) {
  Each([&](Cell& c, int, int) { c.style.bold = on; });
}
void Range::SetItalic(bool on) {
  Each([&](Cell& c, int, int) { c.style.italic = on; });
}
void Range::SetUnderline(bool on) {
  Each([&](Cell& c, int, int) { c.style.underline = on; });
}
// The mask leaves the three colour bytes and so a value of 0 or more, which MakeFormat takes as a
// colour that is set.
void Range::SetFontColor(long v) {
  Each([&](Cell& c, int, int) { c.style.fontColor = v & 0xFFFFFF; });
}
void Range::SetFillColor(long v) {
  Each([&](Cell& c, int, int) { c.style.fillColor = v & 0xFFFFFF; });
}
void Range::SetHorizontalAlignment(int a) {
  Each([&](Cell& c, int, int) { c.style.hAlign = a; });
}
void Range::SetVerticalAlignment(int a) {
  Each([&](Cell& c, int, int) { c.style.vAlign = a; });
}
void Range::SetNumberFormat(const std::string& f) {
  Each([&](Cell& c, int, int) { c.style.numFormat = f; });
}

void Range::SetRowHeight(double points) {
  if (!m_sheet) return;
  for (int r = m_row; r < m_row + m_rows; ++r) m_sheet->SetRowHeight(r, points);
}

void Range::SetColumnWidth(double chars) {
  if (!m_sheet) return;
  for (int c = m_col; c < m_col + m_cols; ++c) m_sheet->SetColumnWidth(c, chars);
}

void Range::AutoFit() {
  if (!m_sheet) return;
  for (int c = m_col; c < m_col + m_cols; ++c) m_sheet->AutoFitColumn(c);
}

// The edge code picks the cells that get a line: 7 to 10 mark the range's left, top, bottom and
// right side, 11 and 12 the lines between its columns and between its rows. Other codes set no
// border, though Each still creates the cells.
void Range::SetBorder(int edge, BorderLine line, long color) {
  const int lastRow = m_row + m_rows - 1, lastCol = m_col + m_cols - 1;
  Each([&](Cell& cell, int r, int c) {
    // The index must match the order of the edges table in MakeFormat: left 0, top 1, bottom 2,
    // right 3.
    auto mark = [&](unsigned bit, int index) {
      cell.style.borders |= bit;
      cell.style.borderLines[index] = line;
      cell.style.borderColors[index] = color;
    };
    switch (edge) {
      case 7:
        if (c == m_col) mark(kBorderLeft, 0);
        break;
      case 8:
        if (r == m_row) mark(kBorderTop, 1);
        break;
      case 9:
        if (r == lastRow) mark(kBorderBottom, 2);
        break;
      case 10:
        if (c == lastCol) mark(kBorderRight, 3);
        break;
      case 11:
        // Both cells beside an inner line get it. With columns 2 to 4, column 2 gets a right
        // border, 3 gets both and 4 a left one; a single column gets none.
        if (c > m_col) mark(kBorderLeft, 0);
        if (c < lastCol) mark(kBorderRight, 3);
        break;
      case 12:
        if (r > m_row) mark(kBorderTop, 1);
        if (r < lastRow) mark(kBorderBottom, 2);
        break;
      default:
        break;
    }
  });
}

// Reads AB12 as column 1 * 26 + 2 = 28 and row 12; lower case letters count alike. On false
// neither output is written.
bool ParseCellRef(const std::string& ref, int* row, int* col) {
  size_t i = 0;
  int c = 0, r = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    // The last xlsx column is XFD = 24 * 676 + 6 * 26 + 4 = 16384. Testing inside the loop also
    // keeps a long run of letters from overflowing the int; the row is bounded the same way.
    if (c > 16384) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(ref[i]))) return false;
    r = r * 10 + (ref[i] - '0');
    if (r > 1048576) return false;
  }
  if (r < 1) return false;
  *row = r;
  *col = c;
  return true;
}

// ---- Workbook ----

Workbook::Workbook() { AddSheet(); }

Worksheet* Workbook::SheetAt(int index) {
  if (index < 1 || index > SheetCount()) return nullptr;
  return m_sheets[index - 1].get();
}

Worksheet* Workbook::AddSheet() {
  m_sheets.push_back(std::make_unique<Worksheet>("Sheet" + std::to_string(m_sheets.size() + 1)));
  return m_sheets.back().get();
}

namespace {

// The colour comes with red in the low byte and the writer wants it in the high one: 0x0000FF
// becomes 0xFF0000.
lxw_color_t ToLxw(long colorRef) {
  unsigned long v = static_cast<unsigned long>(colorRef) & 0xFFFFFF;
  const lxw_color_t rgb = static_cast<lxw_color_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  // The writer reads 0 as "no colour": black has a value of its own.
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// LXW_ALIGN_NONE is 0, so MakeFormat sets no alignment for an unknown code. kAlignCenter serves
// both directions, which is why vertical codes need a function of their own.
uint8_t HAlign(int code) {
  switch (code) {
    case kAlignCenter:
      return LXW_ALIGN_CENTER;
    case kAlignLeft:
      return LXW_ALIGN_LEFT;
    case kAlignRight:
      return LXW_ALIGN_RIGHT;
    default:
      return LXW_ALIGN_NONE;
  }
}

uint8_t VAlign(int code) {
  switch (code) {
    case kAlignCenter:
      return LXW_ALIGN_VERTICAL_CENTER;
    case kAlignTop:
      return LXW_ALIGN_VERTICAL_TOP;
    case kAlignBottom:
      return LXW_ALIGN_VERTICAL_BOTTOM;
    default:
      return LXW_ALIGN_NONE;
  }
}

uint8_t LxwBorder(BorderLine line) {
  switch (line) {
    case BorderLine::kHair:
      return LXW_BORDER_HAIR;
    case BorderLine::kMedium:
      return LXW_BORDER_MEDIUM;
    case BorderLine::kThick:
      return LXW_BORDER_THICK;
    case BorderLine::kDouble:
      return LXW_BORDER_DOUBLE;
    case BorderLine::kDashed:
      return LXW_BORDER_DASHED;
    case BorderLine::kMediumDashed:
      return LXW_BORDER_MEDIUM_DASHED;
    case BorderLine::kDotted:
      return LXW_BORDER_DOTTED;
    case BorderLine::kDashDot:
      return LXW_BORDER_DASH_DOT;
    case BorderLine::kMediumDashDot:
      return LXW_BORDER_MEDIUM_DASH_DOT;
    case BorderLine::kDashDotDot:
      return LXW_BORDER_DASH_DOT_DOT;
    case BorderLine::kMediumDashDotDot:
      return LXW_BORDER_MEDIUM_DASH_DOT_DOT;
    case BorderLine::kSlantDashDot:
      return LXW_BORDER_SLANT_DASH_DOT;
    case BorderLine::kThin:
    default:
      return LXW_BORDER_THIN;
  }
}

// Sets only what the style asks for, which leaves the writer's default for an empty name, a size
// of 0 or a negative colour. The workbook owns the format and frees it in workbook_close.
lxw_format* MakeFormat(lxw_workbook* wb, const CellStyle& s) {
  lxw_format* f = workbook_add_format(wb);
  if (!s.fontName.empty()) format_set_font_name(f, GbkToUtf8(s.fontName).c_str());
  if (s.fontSize > 0) format_set_font_size(f, s.fontSize);
  if (s.bold) format_set_bold(f);
  if (s.italic) format_set_italic(f);
  if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
  if (s.fontColor >= 0) format_set_font_color(f, ToLxw(s.fontColor));
  if (s.fillColor >= 0) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, ToLxw(s.fillColor));
  }
  if (uint8_t a = HAlign(s.hAlign)) format_set_align(f, a);
  if (uint8_t a = VAlign(s.vAlign)) format_set_align(f, a);
  if (!s.numFormat.empty()) format_set_num_format(f, GbkToUtf8(s.numFormat).c_str());
  using SetEdge = void (*)(lxw_format*, uint8_t);
  using SetEdgeColor = void (*)(lxw_format*, lxw_color_t);
  const struct {
    unsigned bit;
    SetEdge line;
    SetEdgeColor color;
  } edges[4] = {{kBorderLeft, format_set_left, format_set_left_color},
                {kBorderTop, format_set_top, format_set_top_color},
                {kBorderBottom, format_set_bottom, format_set_bottom_color},
                {kBorderRight, format_set_right, format_set_right_color}};
  for (int e = 0; e < 4; ++e) {
    if (!(s.borders & edges[e].bit)) continue;
    edges[e].line(f, LxwBorder(s.borderLines[e]));
    if (s.borderColors[e] >= 0) edges[e].color(f, ToLxw(s.borderColors[e]));
  }
  return f;
}

}  // namespace

bool Workbook::Save(const std::string& path, std::string* error) const {
  // Written next to the target first, so a failed write leaves an existing
  // file untouched.
  std::string tmp = path + ".part";
  lxw_workbook_options opts = {};
  // Constant memory mode needs the cells in row order and cannot go back to a row, which the
  // merges below do when they write the first cell again.
  opts.constant_memory = LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(tmp.c_str(), &opts);
  if (!wb) {
    if (error) *error = "cannot create workbook";
    return false;
  }
  std::map<CellStyle, lxw_format*> formats;
  auto formatOf = [&](const CellStyle& s) -> lxw_format* {
    // A plain cell gets no format, and if it has no value either it is not written at all.
    if (s == CellStyle()) return nullptr;
    auto it = formats.find(s);
    if (it != formats.end()) return it->second;
    return formats[s] = MakeFormat(wb, s);
  };
  for (const auto& sh : m_sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, GbkToUtf8(sh->Name()).c_str());
    if (!ws) {
      // workbook_close frees the workbook but also writes the file, so the unlink has to come
      // after it.
      workbook_close(wb);
      unlink(tmp.c_str());
      if (error) *error = "invalid or duplicate sheet name";
      return false;
    }
    for (const auto& kv : sh->ColumnWidths()) worksheet_set_column(ws, kv.first - 1, kv.first - 1, kv.second, nullptr);
    for (const auto& kv : sh->RowHeights()) worksheet_set_row(ws, kv.first - 1, kv.second, nullptr);
    for (const auto& kv : sh->Cells()) {
      lxw_row_t r = kv.first.first - 1;
      lxw_col_t c = kv.first.second - 1;
      const Cell& cell = kv.second;
      lxw_format* f = formatOf(cell.style);
      if (!cell.hasValue || (!cell.isNumber && cell.text.empty())) {
        if (f) worksheet_write_blank(ws, r, c, f);
      } else if (cell.isNumber) {
        worksheet_write_number(ws, r, c, cell.number, f);
      } else {
        worksheet_write_string(ws, r, c, GbkToUtf8(cell.text).c_str(), f);
      }
    }
    // A merged block takes the first cell's format; the first cell's value
    // is written again over the blank that the merge leaves.
    for (const Worksheet::MergeArea& m : sh->Merges()) {
      const Cell* first = sh->Find(m.row, m.col);
      lxw_format* f = first ? formatOf(first->style) : nullptr;
      lxw_row_t r = m.row - 1;
      lxw_col_t c = m.col - 1;
      worksheet_merge_range(ws, r, c, r + m.rows - 1, c + m.cols - 1, "", f);
      if (first && first->hasValue) {
        if (first->isNumber) worksheet_write_number(ws, r, c, first->number, f);
        else if (!first->text.empty()) worksheet_write_string(ws, r, c, GbkToUtf8(first->text).c_str(), f);
      }
    }
  }
  // The file is written only here, so a full disk or a bad path shows up now.
  lxw_error rc = workbook_close(wb);
  if (rc != LXW_NO_ERROR) {
    unlink(tmp.c_str());
    if (error) *error = lxw_strerror(rc);
    return false;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    if (error) *error = "cannot move the workbook into place";
    return false;
  }
  return true;
}

}  // namespace sheet
}  // namespace platform
