/*
 * Turns the function map into chooser rows and a chosen entry into text for the editor. Both paths
 * go through AsFunction, so a null entry or one without VALUE_FUNCTION gives neither a row nor a
 * template. Rows only point at the map's functions, so the map must outlive them.
 */
#include "formulary/manager/FunctionChooser.h"

const char* const kFunctionCategoryNames[kFunctionCategoryCount] = {"所有", "行情", "时间", "引用", "逻辑", "算术",
                                                                    "数学", "统计", "指标", "大盘", "常数", "绘图"};

namespace {
CFunExpresion* AsFunction(CValue* value) {
  return value && value->IsStyle(VALUE_FUNCTION) ? static_cast<CFunExpresion*>(value) : nullptr;
}
}  // namespace

CString FunctionCategoryRow(int category) {
  if (category < 0 || category >= kFunctionCategoryCount) return CString();
  return CString(kFunctionCategoryNames[category]) + "函数";
}

std::vector<FunctionRow> FunctionRowsOfCategory(CMapVariabile* functions, int category) {
  std::vector<FunctionRow> rows;
  if (!functions || category < 0 || category >= kFunctionCategoryCount) return rows;
  for (int i = 0; i < functions->GetOrderCount(); ++i) {
    CFunExpresion* function = AsFunction(functions->GetOrderAt(i));
    if (!function || function->IsStyle(kHiddenFunctionFlag)) continue;
    if (category != 0 && function->m_nCategory != category) continue;
    CString text = function->GetName();
    CString description = function->GetDescription();
    // The description is added only when it says something new: name "MA" with description "MA"
    // stays "MA", not "MA-MA".
    if (!description.IsEmpty() && description != text) text += "-" + description;
    rows.push_back({text, function});
  }
  return rows;
}

bool FunctionInsertText(CValue* entry, CString& text, int& caret) {
  CFunExpresion* function = AsFunction(entry);
  if (!function) return false;
  caret = function->GetInsertText(text);
  return !text.IsEmpty();
}
