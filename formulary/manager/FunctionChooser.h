#pragma once
// What the function chooser ("函数管理") lists: the twelve categories, the
// functions of a category in the function map's order, and the call
// template a chosen function inserts into the editor.
#include <afx.h>

#include <vector>

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"

constexpr int kFunctionCategoryCount = 12;
// "所有" … "绘图", by category code.
extern const char* const kFunctionCategoryNames[kFunctionCategoryCount];
// A function with this value flag is not offered.
constexpr DWORD kHiddenFunctionFlag = 0x8000;

// The row text of a category ("所有函数" …), empty above 11.
CString FunctionCategoryRow(int category);

struct FunctionRow {
  CString text;  // "NAME-description", or the name alone without a description
  CFunExpresion* function;
};
// The functions of a category (every category for 0) that are not hidden;
// nothing for a code above 11.
std::vector<FunctionRow> FunctionRowsOfCategory(CMapVariabile* functions, int category);

// The call template of a function and the caret offset in it; false for an
// entry that is no function (nothing is inserted).
bool FunctionInsertText(CValue* entry, CString& text, int& caret);
