// The program's start of the index strip: the status window shows the
// strip's current group, read from its file at the first feed, so that the
// user's picks of "指数条设置" are there after a restart too.
#include "quotation/reports/IndexStrip.h"
#include "quotation/shell/StatusTicker.h"

namespace {

const bool g_indexStripInstalled = (qshell::InstallStatusIndexSource([]() {
                                      static bool loaded = false;
                                      IndexStripSet& strips = GetIndexStripSet();
                                      if (!loaded) {
                                        loaded = true;
                                        strips.Load();
                                      }
                                      std::vector<StockUserInfo*> group;
                                      strips.GetGroup(-1)->GetStocks(&group);
                                      std::vector<StockUserInfo> set;
                                      for (StockUserInfo* stock : group) set.push_back(*stock);
                                      return set;
                                    }),
                                    true);

}  // namespace
