// Writes the program's indicator lists, "TechList.ini" of the Setting
// folder, to the file named by its argument (the build puts it into the
// program folder): one section per category of the technical menu's
// pop-ups 趋势指标, 摆动指标 and 量仓指标, one key per indicator formula with
// its description as the value. A pop-up item is the key and the value
// after a tab, and the key names the formula applied to the chart; a key
// without a value shows no item. The indicators are those a fresh program
// folder's formula library starts with.
#include <string>

#include "quotation/foundation/tools/GeneratedFile.h"

namespace {

const struct {
  const char* category;
  const char* const indicators[3][2];
} Lists[] = {
    {"趋势指标", {{"MA", "均线"}, {"MACD", "平滑异同平均"}, {}}},
    {"摆动指标", {{"KDJ", "随机指标"}, {}, {}}},
    {"量仓指标", {{"VOL", "成交量"}, {"OPI", "持仓量"}, {}}},
};

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  for (const auto& list : Lists) {
    text += std::string("[") + list.category + "]\r\n";
    for (const auto& indicator : list.indicators)
      if (indicator[0]) text += std::string(indicator[0]) + "=" + indicator[1] + "\r\n";
  }
  return WriteGeneratedFile(argc, argv, text);
}
