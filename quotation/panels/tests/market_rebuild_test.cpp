// A start-up answer that arrives while a tab of the right-hand panel shows
// a contract, as a reconnect brings one: the market's records of the
// contracts it drops are deleted, and the tab holds the listed record of
// its contract again, or none, before it asks for the contract's figures.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/tests/startup_answer.h"
#include "support.h"

namespace {

constexpr uint16_t GoldMarket = 0x6100, GoldKind = 0x6101;
const char* const Contracts[] = {"AU9999", "AG9999", "AUTD"};

// The start-up answer of one gold market of the contracts.
std::string GoldAnswer(const std::vector<const char*>& codes) { return GoldStartupAnswer(GoldMarket, GoldKind, codes); }

int32_t Apply(const std::string& answer) { return ApplyStartupAnswer(answer); }

StockUserInfo* Listed(const char* code) { return ListedStock(GoldKind, code); }

// The code of the listed record a pointer is, without reading it: "none"
// for null, "unlisted" for a record the market no longer holds.
std::string ListedCodeOf(const StockUserInfo* stock) {
  if (!stock) return "none";
  for (const char* code : Contracts)
    if (Listed(code) == stock) return code;
  return "unlisted";
}

// The contract the tab's data query asks the figures of ("none": no request).
std::string AskedCode(CDefRightBase* panel) {
  BYTE serial = 1;
  short length = 0;
  PanelQuery query{RightTab::ChartValue, 0, &serial, &length, nullptr};
  auto* requests = reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&query)));
  if (!requests) return "none";
  std::unique_ptr<std::vector<RequestPacket>> owned(requests);
  for (const char* code : Contracts) {
    const CodeInfo key = MakeKey(GoldKind, code);
    if (!requests->empty() && requests->front().size() >= 16 && memcmp(requests->front().data() + 8, &key, 8) == 0)
      return code;
  }
  return "other";
}

TEST(RightPanelRebuild, ATabHoldsTheListedRecordOfItsContractAgainOrNone) {
  struct Case {
    const char* what;
    int tab;
    std::vector<const char*> after;
    const char* shown;  // the tab's contract after the answer
    const char* asked;  // what its data query asks for then
  } cases[] = {
      {"chart values, the answer keeps every contract",
       RightTab::ChartValue,
       {"AU9999", "AG9999", "AUTD"},
       "AU9999",
       "AU9999"},
      {"chart values, the answer drops others", RightTab::ChartValue, {"AUTD", "AU9999"}, "AU9999", "AU9999"},
      {"chart values, the answer drops the tab's contract", RightTab::ChartValue, {"AG9999", "AUTD"}, "none", "none"},
      {"placing, the answer keeps the tab's contract", RightTab::Placing, {"AU9999"}, "AU9999", "none"},
      {"placing, the answer drops it", RightTab::Placing, {"AG9999"}, "none", "none"},
      {"finance, the answer drops the tab's contract", RightTab::Finance, {"AUTD"}, "none", "none"},
  };
  TempProgramFolder folder;  // empties the market table at the end
  HostWindow host;
  qshell::InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  qshell::SetInitDataServices(services);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, c.tab));
    ASSERT_NE(nullptr, panel);
    panel->OnTabSelected(c.tab, Listed("AU9999"));
    ASSERT_EQ("AU9999", ListedCodeOf(panel->GetStock()));

    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer(c.after)));
    EXPECT_EQ(c.shown, ListedCodeOf(panel->GetStock()));
    EXPECT_EQ(c.asked, AskedCode(panel.get()));
  }
  qshell::SetInitDataServices(qshell::InitDataServices());
}

}  // namespace
