#pragma once
// Reading an .xlsx workbook file into the spreadsheet model, so that an
// export can start from a template: the sheets in their order with their
// names; the cells with their values (shared, inline and formula-result
// texts, numbers, truth values as 0 and 1) and their styles (font, fill,
// alignment, custom number format, border lines and colours); merged blocks;
// row heights and column widths. Texts become GBK, as everywhere in the
// model. Formulas, pictures, charts and other parts are not read.
//
// The file comes from outside the program: every part is read within a size
// bound, and references to strings, styles and cells outside the file's own
// tables are refused, so a damaged file gives an error, never a crash.
#include <string>

#include "platform/spreadsheet.h"

// Replaces the workbook's sheets with those of the file. False, with the
// reason in `error` (when given), when the file cannot be read as a
// workbook; `book` is then left as it was.
bool ReadWorkbookFile(const std::string& path, platform::sheet::Workbook& book, std::string* error);
