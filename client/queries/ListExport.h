#pragma once
// The export of a query list to a new spreadsheet workbook, shared by the
// list model and both query families: the header row, the data rows, the
// text format on the columns that must keep their digits, the fonts, sizes,
// alignments and borders, and the workbook shown to the user unsaved.
#include <string>
#include <vector>

class CListControl;

struct ListExportSheet {
  std::string sheetName;
  std::vector<std::string> captions;           // C header items
  std::vector<bool> textColumns;               // per column: number format "@"
  std::vector<int> alignments;                 // per column: horizontal alignment code
  std::vector<std::vector<std::string>> rows;  // the data rows, from sheet row 2
  int textRows = -1;                           // rows of the "@" format; -1: rows.size() + 1
};

// The horizontal alignment code of a list-column alignment: 0 left, 1 right,
// any other value centre.
int GetExcelAlignment(short alignment);
// The alignment of each displayed column: the entry of `aligns` at the
// column's position (`userIndexes`), else the previous column's, centre for
// the first.
std::vector<int> DisplayedColumnAlignments(const std::vector<int>& aligns, const std::vector<int>& userIndexes,
                                           size_t columns);
// The captions and the cell texts of a list as it shows them.
void ReadListTexts(CListControl& list, std::vector<std::string>& captions, std::vector<std::vector<std::string>>& rows);
// Writes the sheet to a new workbook and hands it to the user. False when the
// spreadsheet service cannot be started (its message has then been shown).
bool WriteListWorkbook(const ListExportSheet& sheet);
