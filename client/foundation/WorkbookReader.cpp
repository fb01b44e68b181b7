/*
 * Loads an .xlsx package, a zip of XML parts, into a Workbook. ReadWorkbookFile reads the sheet
 * list and its relationships first, then the shared strings and styles, and only then the sheets,
 * because cells refer to strings and styles by their position in those tables. ReadStyles builds
 * the style table; ReadSheet places widths, heights, cells and merged blocks, with ReadCellValue
 * deciding between text and number. Text is converted from UTF-8 to GBK on the way in. The result
 * grows in a local workbook that replaces the caller's only on full success.
 */
#include "WorkbookReader.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "platform/winstr.h"
#include "platform/ziparchive.h"

using platform::sheet::BorderLine;
using platform::sheet::Cell;
using platform::sheet::CellStyle;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// No part of a workbook the client reads comes near this; a larger one is a
// damaged or hostile file.
constexpr unsigned long kMaxPartBytes = 64ul * 1024 * 1024;
constexpr int kMaxSheets = 255;
// The first number format id a workbook defines itself.
constexpr int kFirstCustomNumberFormat = 164;

using platform::zip::Archive;

// One part of the package; false when it is missing, too large or damaged.
bool ReadPart(Archive& zip, const std::string& name, std::string& out, std::string& error) {
  out.clear();
  if (!zip.Locate(name)) {
    error = "缺少 " + name;
    return false;
  }
  if (zip.ReadAll(kMaxPartBytes, out) != platform::zip::ReadResult::Done) {
    error = "无法读取 " + name;
    return false;
  }
  return true;
}

bool ReadXml(Archive& zip, const std::string& name, pugi::xml_document& doc, std::string& error) {
  std::string text;
  if (!ReadPart(zip, name, text, error)) return false;
  // load_buffer copies the text, so the document stays valid after the local string is gone;
  // load_buffer_inplace would not allow that.
  if (!doc.load_buffer(text.data(), text.size())) {
    error = name + " 不是有效的XML";
    return false;
  }
  return true;
}

// Element names may carry a namespace prefix ("x:row"); they are matched by
// their local part.
const char* LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// Returns the first direct child of that local name, or a null node. pugixml lets a null node be
// queried and yields empty results, so calls can be chained, one Child inside another, without a
// test at each level.
pugi::xml_node Child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node child : node.children())
    if (std::strcmp(LocalName(child), name) == 0) return child;
  return pugi::xml_node();
}

// Visits matching direct children in document order, which is what gives the string, font, fill,
// border and style tables their indexes. f cannot end the walk early.
template <class F>
void EachChild(const pugi::xml_node& node, const char* name, F f) {
  for (pugi::xml_node child : node.children())
    if (std::strcmp(LocalName(child), name) == 0) f(child);
}

// The text of a string item: its own <t>, or the runs' <t> one after the
// other (phonetic runs left out).
std::string ItemText(const pugi::xml_node& item) {
  std::string text;
  EachChild(item, "t", [&](const pugi::xml_node& t) { text += t.text().get(); });
  EachChild(item, "r", [&](const pugi::xml_node& run) { text += Child(run, "t").text().get(); });
  return platform::Utf8ToGbk(text);
}

// "FFRRGGBB" (or "RRGGBB") to a colour reference; -1 when there is none.
long ColorOf(const pugi::xml_node& color) {
  // A colour given by theme or index has no rgb attribute and so yields -1. The top byte of the
  // eight-digit form is ignored: FF336699 gives red 0x33, green 0x66 and blue 0x99, packed with
  // red lowest as 0x996633.
  const std::string argb = color.attribute("rgb").value();
  if (argb.size() != 8 && argb.size() != 6) return -1;
  char* end = nullptr;
  const unsigned long value = std::strtoul(argb.c_str(), &end, 16);
  if (*end != '\0') return -1;
  const long red = static_cast<long>((value >> 16) & 0xFF), green = static_cast<long>((value >> 8) & 0xFF),
             blue = static_cast<long>(value & 0xFF);
  return red | (green << 8) | (blue << 16);
}

BorderLine LineOf(const std::string& style) {
  static const std::map<std::string, BorderLine> kLines = {
      {"thin", BorderLine::kThin},
      {"hair", BorderLine::kHair},
      {"medium", BorderLine::kMedium},
      {"thick", BorderLine::kThick},
      {"double", BorderLine::kDouble},
      {"dashed", BorderLine::kDashed},
      {"mediumDashed", BorderLine::kMediumDashed},
      {"dotted", BorderLine::kDotted},
      {"dashDot", BorderLine::kDashDot},
      {"mediumDashDot", BorderLine::kMediumDashDot},
      {"dashDotDot", BorderLine::kDashDotDot},
      {"mediumDashDotDot", BorderLine::kMediumDashDotDot},
      {"slantDashDot", BorderLine::kSlantDashDot},
  };
  const auto it = kLines.find(style);
  return it == kLines.end() ? BorderLine::kThin : it->second;
}

// Horizontal and vertical names share one table, so "center" gives the same code for both. A
// missing attribute or a name not listed, such as "justify", gives 0.
int AlignmentOf(const std::string& name) {
  using namespace platform::sheet;
  static const std::map<std::string, int> kCodes = {{"general", kAlignGeneral}, {"center", kAlignCenter},
                                                    {"left", kAlignLeft},       {"right", kAlignRight},
                                                    {"top", kAlignTop},         {"bottom", kAlignBottom}};
  const auto it = kCodes.find(name);
  return it == kCodes.end() ? 0 : it->second;
}

template <class T>
const T* At(const std::vector<T>& items, const pugi::xml_attribute& index) {
  if (!index) return nullptr;
  const unsigned long i = index.as_uint(~0u);
  return i < items.size() ? &items[i] : nullptr;
}

// The cell formats of styles.xml as the model's styles; a workbook without
// styles gives none, and its cells keep the default style.
std::vector<CellStyle> ReadStyles(const pugi::xml_node& sheetStyles) {
  // Keyed by id, unlike fonts, fills and borders, which are found by position. Lower ids are not
  // stored, so a cell format with numFmtId 14 keeps the default numFormat.
  std::map<int, std::string> numberFormats;
  EachChild(Child(sheetStyles, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
    const int id = f.attribute("numFmtId").as_int(-1);
    if (id >= kFirstCustomNumberFormat) numberFormats[id] = platform::Utf8ToGbk(f.attribute("formatCode").value());
  });
  std::vector<CellStyle> fonts;
  EachChild(Child(sheetStyles, "fonts"), "font", [&](const pugi::xml_node& f) {
    CellStyle s;
    s.fontName = platform::Utf8ToGbk(Child(f, "name").attribute("val").value());
    s.fontSize = Child(f, "sz").attribute("val").as_double(0);
    // The element alone switches bold on, since val defaults to true; val="0" switches it off. The
    // first test is needed because a missing element would otherwise also read as true.
    s.bold = Child(f, "b") && Child(f, "b").attribute("val").as_bool(true);
    s.italic = Child(f, "i") && Child(f, "i").attribute("val").as_bool(true);
    s.underline = static_cast<bool>(Child(f, "u"));
    s.fontColor = ColorOf(Child(f, "color"));
    fonts.push_back(s);
  });
  std::vector<long> fills;
  EachChild(Child(sheetStyles, "fills"), "fill", [&](const pugi::xml_node& f) {
    const pugi::xml_node pattern = Child(f, "patternFill");
    // A fill without a colour still gets an entry, because skipping it would shift the fillId of
    // those after it. In a solid pattern the foreground colour is the one that fills the cell.
    fills.push_back(
        std::string(pattern.attribute("patternType").value()) == "solid" ? ColorOf(Child(pattern, "fgColor")) : -1);
  });
  struct Borders {
    unsigned bits = 0;
    std::array<BorderLine, 4> lines{};
    std::array<long, 4> colors{{-1, -1, -1, -1}};
  };
  std::vector<Borders> borders;
  EachChild(Child(sheetStyles, "borders"), "border", [&](const pugi::xml_node& b) {
    // Both arrays and the slots of lines and colors use this one order: left, top, bottom, right.
    // The slots are copied unchanged into CellStyle, so reordering one array alone would give an
    // edge another edge's line.
    static const char* const kEdges[4] = {"left", "top", "bottom", "right"};
    static const unsigned kBits[4] = {platform::sheet::kBorderLeft, platform::sheet::kBorderTop,
                                      platform::sheet::kBorderBottom, platform::sheet::kBorderRight};
    Borders out;
    for (int e = 0; e < 4; ++e) {
      const pugi::xml_node edge = Child(b, kEdges[e]);
      const std::string style = edge.attribute("style").value();
      if (style.empty() || style == "none") continue;
      out.bits |= kBits[e];
      out.lines[e] = LineOf(style);
      out.colors[e] = ColorOf(Child(edge, "color"));
    }
    borders.push_back(out);
  });
  std::vector<CellStyle> styles;
  EachChild(Child(sheetStyles, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
    CellStyle s;
    // Must come first: it assigns the whole style, so a fill or border set earlier would be
    // overwritten by the font entry's defaults.
    if (const CellStyle* font = At(fonts, xf.attribute("fontId"))) s = *font;
    if (const long* fill = At(fills, xf.attribute("fillId"))) s.fillColor = *fill;
    if (const Borders* b = At(borders, xf.attribute("borderId"))) {
      s.borders = b->bits;
      s.borderLines = b->lines;
      s.borderColors = b->colors;
    }
    const auto format = numberFormats.find(xf.attribute("numFmtId").as_int(0));
    if (format != numberFormats.end()) s.numFormat = format->second;
    const pugi::xml_node alignment = Child(xf, "alignment");
    s.hAlign = AlignmentOf(alignment.attribute("horizontal").value());
    s.vAlign = AlignmentOf(alignment.attribute("vertical").value());
    styles.push_back(s);
  });
  return styles;
}

// The value of one <c> element, as text or number.
void ReadCellValue(const pugi::xml_node& c, const std::vector<std::string>& shared, Cell& cell) {
  // The t attribute selects the form: "s" is an index into the shared strings, "inlineStr" text
  // within the cell, "str" and "e" literal text. The rest goes by content: 12.5 becomes a number,
  // a boolean 1 becomes the number 1, and a value strtod cannot consume whole stays text. The
  // early returns leave hasValue false.
  const std::string type = c.attribute("t").value();
  const std::string value = Child(c, "v").text().get();
  if (type == "s") {
    char* end = nullptr;
    const unsigned long index = std::strtoul(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || index >= shared.size()) return;  // no such string: the cell stays empty
    cell.text = shared[index];
  } else if (type == "inlineStr") {
    cell.text = ItemText(Child(c, "is"));
  } else if (type == "str" || type == "e") {
    cell.text = platform::Utf8ToGbk(value);
  } else {
    if (value.empty()) return;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (*end != '\0') {
      cell.text = platform::Utf8ToGbk(value);
    } else {
      cell.isNumber = true;
      cell.number = number;
    }
  }
  cell.hasValue = true;
}

// "A1:C2" to its first cell and size; false for anything else.
bool ParseBlock(const std::string& ref, int* row, int* col, int* rows, int* cols) {
  // "B2:D5" gives row 2, column 2, 4 rows (5 - 2 + 1) and 3 columns (4 - 2 + 1). A reversed block
  // such as "D5:B2" is refused. On false the outputs may be partly written and mean nothing.
  const size_t colon = ref.find(':');
  if (colon == std::string::npos) return false;
  int lastRow = 0, lastCol = 0;
  if (!platform::sheet::ParseCellRef(ref.substr(0, colon), row, col) ||
      !platform::sheet::ParseCellRef(ref.substr(colon + 1), &lastRow, &lastCol) || lastRow < *row || lastCol < *col)
    return false;
  *rows = lastRow - *row + 1;
  *cols = lastCol - *col + 1;
  return true;
}

constexpr int kMaxColumn = 16384;

void ReadSheet(const pugi::xml_node& root, const std::vector<std::string>& shared, const std::vector<CellStyle>& styles,
               Worksheet& sheet) {
  EachChild(Child(root, "cols"), "col", [&](const pugi::xml_node& col) {
    const int first = col.attribute("min").as_int(0), last = col.attribute("max").as_int(0);
    const double width = col.attribute("width").as_double(0);
    // The upper limit also bounds the loop below, so a damaged max cannot make it run through a
    // huge range. A range reaching past the limit is dropped whole rather than cut short; min 2
    // and max 4 set columns 2, 3 and 4.
    if (first < 1 || last < first || last > kMaxColumn || width <= 0) return;
    for (int c = first; c <= last; ++c) sheet.SetColumnWidth(c, width);
  });
  EachChild(Child(root, "sheetData"), "row", [&](const pugi::xml_node& row) {
    const int rowNumber = row.attribute("r").as_int(0);
    const double height = row.attribute("ht").as_double(0);
    if (rowNumber >= 1 && height > 0 && row.attribute("customHeight").as_bool(false))
      sheet.SetRowHeight(rowNumber, height);
    EachChild(row, "c", [&](const pugi::xml_node& c) {
      int r = 0, col = 0;
      // A cell without its own reference is not placed: its place would
      // be a guess.
      if (!platform::sheet::ParseCellRef(c.attribute("r").value(), &r, &col)) return;
      Cell value;
      ReadCellValue(c, shared, value);
      const CellStyle* style = At(styles, c.attribute("s"));
      if (!value.hasValue && !style) return;
      Cell* cell = sheet.At(r, col);
      if (!cell) return;
      // Copied field by field so that a cell without a usable s index leaves the style already in
      // the sheet as it is.
      cell->hasValue = value.hasValue;
      cell->isNumber = value.isNumber;
      cell->number = value.number;
      cell->text = value.text;
      if (style) cell->style = *style;
    });
  });
  EachChild(Child(root, "mergeCells"), "mergeCell", [&](const pugi::xml_node& merge) {
    int row = 0, col = 0, rows = 0, cols = 0;
    if (ParseBlock(merge.attribute("ref").value(), &row, &col, &rows, &cols)) sheet.Merge(row, col, rows, cols);
  });
}

// Where a relationship target lies in the package: relative to xl/, or from
// the package root when it starts with "/".
std::string PartName(const std::string& target) {
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet1.xml"
  // loses only its slash, so both name the same part.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

bool ReadWorkbookFile(const std::string& path, Workbook& book, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  Archive zip(path);
  if (!zip.IsOpen()) return fail("无法打开文件 " + path);

  pugi::xml_document workbookXml, relations;
  if (!ReadXml(zip, "xl/workbook.xml", workbookXml, why)) return fail(why);
  if (!ReadXml(zip, "xl/_rels/workbook.xml.rels", relations, why)) return fail(why);
  std::map<std::string, std::string> targets;
  EachChild(Child(relations, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
    targets[r.attribute("Id").value()] = PartName(r.attribute("Target").value());
  });

  // Shared strings and styles are optional parts.
  std::vector<std::string> shared;
  pugi::xml_document sharedXml;
  std::string ignored;
  // A missing or unreadable part is not an error here: without shared strings, cells of type "s"
  // end up without a value.
  if (ReadXml(zip, "xl/sharedStrings.xml", sharedXml, ignored))
    EachChild(Child(sharedXml, "sst"), "si", [&](const pugi::xml_node& si) { shared.push_back(ItemText(si)); });
  std::vector<CellStyle> styles;
  pugi::xml_document stylesXml;
  if (ReadXml(zip, "xl/styles.xml", stylesXml, ignored)) styles = ReadStyles(Child(stylesXml, "styleSheet"));

  Workbook loaded;
  int count = 0;
  bool ok = true;
  EachChild(Child(Child(workbookXml, "workbook"), "sheets"), "sheet", [&](const pugi::xml_node& entry) {
    // EachChild cannot be stopped, so after a failure the remaining entries are passed over and
    // the first reason is kept in why.
    if (!ok) return;
    const char* id = nullptr;
    for (pugi::xml_attribute a : entry.attributes()) {
      const std::string name = a.name();
      // The namespace prefix is the workbook's choice, so "r:id" is matched by its ending;
      // "sheetId" has no colon and does not match.
      if (name.size() >= 3 && name.compare(name.size() - 3, 3, ":id") == 0) id = a.value();
    }
    const auto target = targets.find(id ? id : "");
    if (target == targets.end()) {
      ok = false;
      why = "工作表没有对应的部件";
      return;
    }
    if (++count > kMaxSheets) {
      ok = false;
      why = "工作表过多";
      return;
    }
    pugi::xml_document sheetXml;
    if (!ReadXml(zip, target->second, sheetXml, why)) {
      ok = false;
      return;
    }
    // The first entry takes the sheet that loaded already has and later ones are added, so count
    // must have been raised before this point to be 1 for the first.
    Worksheet* sheet = count == 1 ? loaded.SheetAt(1) : loaded.AddSheet();
    sheet->SetName(platform::Utf8ToGbk(entry.attribute("name").value()));
    ReadSheet(Child(sheetXml, "worksheet"), shared, styles, *sheet);
  });
  if (!ok) return fail(why);
  if (count == 0) return fail("文件中没有工作表");
  book = std::move(loaded);
  return true;
}
