// Writes the program's indicator lists, "TechList.ini" of the Setting
// folder, to the file named by its argument (the build puts it into the
// program folder): one section per list of the technical menu's pop-ups
// 趋势指标, 摆动指标 and 量仓指标, one key per indicator of the formulas a
// fresh program folder's formula library starts with, its value the
// formula's own description. A pop-up item is the key and the value after a
// tab, and the key names the formula applied to the chart; a key without a
// value shows no item.
#include <stdio.h>
#include <string.h>

#include <string>

#include "formulary/manager/SystemFormulaSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::string text;
  for (const char* list : {systemset::Trend, systemset::Oscillator, systemset::Volume}) {
    text += std::string("[") + list + "]\r\n";
    for (const SystemFormula& formula : SystemFormulaSet)
      if (formula.kind == systemset::Technical && formula.list && strcmp(formula.list, list) == 0)
        text += std::string(formula.name) + "=" + formula.description + "\r\n";
  }
  FILE* out = fopen(argv[1], "wb");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
  if (fclose(out) != 0 || !written) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
