#pragma once
// The formula files the program keeps: the formula manager's kind trees
// ("<tree>.exp" of the Setting folder), read into a formula table at start.
#include <string>

class CMapVariabile;

// The formulas of the four kind trees' files in `folder` (null: the Setting
// folder) entered into `table` (the chart settings' formula table); a
// formula the table holds keeps its value and takes the file's content. The
// number of values entered; 0 without a table.
int LoadFormulaFiles(CMapVariabile* table, const char* folder = nullptr);
// The same for one file image (a compressed formula blob or the plain
// archive); an image that ends early keeps what was read before.
int ReadFormulaFileImage(const std::string& image, CMapVariabile* table);
