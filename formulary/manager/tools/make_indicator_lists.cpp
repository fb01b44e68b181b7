// Writes the program's indicator lists, "TechList.ini" of the Setting
// folder, to the file named by its argument (the build puts it into the
// program folder): one section per list of the technical menu's pop-ups
// 趋势指标, 摆动指标 and 量仓指标, one key per indicator of the formulas a
// fresh program folder's formula library starts with, its value the
// formula's own description. A pop-up item is the key and the value after a
// tab, and the key names the formula applied to the chart; a key without a
// value shows no item.
#include <string.h>

#include <string>

#include "cmake/tools/GeneratedFile.h"
#include "formulary/manager/SystemFormulaSet.h"

int main(int argc, char** argv) {
  std::string text;
  for (const char* list : {systemset::Trend, systemset::Oscillator, systemset::Volume}) {
    text += std::string("[") + list + "]\r\n";
    for (const SystemFormula& formula : SystemFormulaSet)
      if (formula.kind == systemset::Technical && formula.list && strcmp(formula.list, list) == 0)
        text += std::string(formula.name) + "=" + formula.description + "\r\n";
  }
  return WriteGeneratedFile(argc, argv, text);
}
