// The program's start of the index strip: the status window shows the
// strip's current group, the user's picks of "指数条设置" that the first
// page frame reads from the strip's file, so that they are there after a
// restart too.
#include "quotation/reports/IndexStrip.h"
#include "quotation/shell/StatusTicker.h"

namespace {

qshell::StatusIndexSource StripSource() {
  qshell::StatusIndexSource source;
  source.load = [] { GetIndexStripSet().Load(); };
  source.current = [] {
    std::vector<StockUserInfo*> group;
    GetIndexStripSet().GetGroup(-1)->GetStocks(&group);
    std::vector<StockUserInfo> set;
    for (StockUserInfo* stock : group) set.push_back(*stock);
    return set;
  };
  return source;
}

const bool g_indexStripInstalled = (qshell::InstallStatusIndexSource(StripSource()), true);

}  // namespace
