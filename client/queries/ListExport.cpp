/*
 * Copies a list control's captions and texts and writes them to a new workbook. ReadListTexts and
 * DisplayedColumnAlignments prepare the parts of a ListExportSheet, and WriteListWorkbook writes
 * them: the header in row 1, the data from row 2, then fonts, sizes, alignments and borders. The
 * text format must be on a column before its data is written, because a spreadsheet converts a
 * value when it is entered.
 */
#include "client/queries/ListExport.h"

#include <cstring>

#include "client/controls/ListControl.h"
#include "client/foundation/ExcelWriter.h"

namespace {
// Sheet names may not hold [ ] : * ? / \ and hold at most 31 characters; a
// window title such as "委托/申报查询" would make the workbook unwritable.
std::string SheetNameOf(const std::string& title) {
  std::string name;
  for (size_t i = 0; i < title.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    if (c >= 0x81 && i + 1 < title.size()) {  // a double-byte character stays whole
      name += title.substr(i, 2);
      ++i;
      continue;
    }
    // strchr also finds the terminating zero of its set, so the test of c keeps a zero byte from
    // turning into "_".
    name += std::strchr("[]:*?/\\", c) && c ? '_' : static_cast<char>(c);
  }
  // 31 characters: GBK characters count one each.
  std::string cut;
  int count = 0;
  for (size_t i = 0; i < name.size() && count < 31; ++count) {
    // A lead byte at the very end has no partner and counts as one single-byte character, so
    // substr never reaches past the name.
    const size_t width = static_cast<unsigned char>(name[i]) >= 0x81 && i + 1 < name.size() ? 2 : 1;
    cut += name.substr(i, width);
    i += width;
  }
  return cut.empty() ? "Sheet1" : cut;
}

CString RangeStart(int row, int column) { return CExcelWriter::CellName(row, column); }
}  // namespace

int GetExcelAlignment(short alignment) {
  if (alignment == 0) return platform::sheet::kAlignLeft;
  if (alignment == 1) return platform::sheet::kAlignRight;
  return platform::sheet::kAlignCenter;
}

// With aligns {0, 1}, userIndexes {1, 9, 0} and four columns the result is right, right, left,
// left: index 9 is out of range and the fourth column has no index, so both repeat their
// predecessor.
std::vector<int> DisplayedColumnAlignments(const std::vector<int>& aligns, const std::vector<int>& userIndexes,
                                           size_t columns) {
  std::vector<int> out;
  int previous = platform::sheet::kAlignCenter;
  for (size_t m = 0; m < columns; ++m) {
    if (m < userIndexes.size() && userIndexes[m] >= 0 && static_cast<size_t>(userIndexes[m]) < aligns.size())
      previous = GetExcelAlignment(static_cast<short>(aligns[userIndexes[m]]));
    out.push_back(previous);
  }
  return out;
}

void ReadListTexts(CListControl& list, std::vector<std::string>& captions,
                   std::vector<std::vector<std::string>>& rows) {
  captions.clear();
  rows.clear();
  const int columns = list.GetColumnCount();
  for (int j = 0; j < columns; ++j) {
    // One byte more than the length given to the control, so the text stays terminated even when a
    // caption is cut.
    char text[257] = {};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 256;
    list.GetColumn(j, &column);
    captions.push_back(text);
  }
  const int count = list.GetItemCount();
  for (int k = 0; k < count; ++k) {
    std::vector<std::string> row;
    for (int l = 0; l < columns; ++l) row.push_back(std::string(list.GetItemText(k, l).GetString()));
    rows.push_back(row);
  }
}

bool WriteListWorkbook(const ListExportSheet& sheet) {
  CExcelWriter xl;
  if (!xl.Start(false)) return false;
  xl.OpenWorkbook(false, CString());
  xl.SelectSheet(1);
  xl.SetSheetName(SheetNameOf(sheet.sheetName).c_str());
  const int c = static_cast<int>(sheet.captions.size());
  const int n = static_cast<int>(sheet.rows.size());
  // The default of n + 1 covers the header row as well as the n data rows.
  const int textRows = sheet.textRows >= 0 ? sheet.textRows : n + 1;
  for (int j = 0; j < c; ++j) {
    xl.SetCell(1, j + 1, sheet.captions[j].substr(0, 256));
    // RangeStart counts columns from 0 while SetCell counts them from 1, hence j here and j + 1
    // above. Without "@" a code such as "007" would be stored as the number 7.
    if (j < static_cast<int>(sheet.textColumns.size()) && sheet.textColumns[j])
      xl.SetNumberFormat(RangeStart(1, j), textRows, 1, "@");
  }
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < c && l < static_cast<int>(sheet.rows[k].size()); ++l)
      xl.SetCell(k + 2, l + 1, sheet.rows[k][l]);
  // Without columns there is no range to format, so the whole block is left out.
  if (c > 0) {
    CellFormat head;
    head.fontName = "宋体";
    head.fontSize = 14;
    head.bold = true;
    xl.SelectRange(RangeStart(1, 0), 1, c);
    xl.SetFont(head);
    xl.SetRowColumnSize(RangeStart(1, 0), 1, c, 30, 20);
    if (n > 0) {
      CellFormat body;
      body.fontName = "宋体";
      body.fontSize = 11;
      xl.SelectRange(RangeStart(2, 0), n, c);
      xl.SetFont(body);
      xl.SetRowColumnSize(RangeStart(2, 0), n, c, 18, 20);
    }
    xl.AutoFitColumns(RangeStart(1, 0), n + 1, c);
    for (int m = 0; m < c; ++m) {
      const int horizontal =
          m < static_cast<int>(sheet.alignments.size()) ? sheet.alignments[m] : platform::sheet::kAlignCenter;
      // Through the row after the last one written, as the list's own
      // alignment runs on.
      xl.SetAlignment(RangeStart(1, m), n + 2, 1, horizontal, platform::sheet::kAlignCenter);
    }
    xl.DrawGrid(RangeStart(1, 0), n + 1, c);
  }
  xl.Finish(true);
  return true;
}
