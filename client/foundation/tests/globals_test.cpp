// The process-wide objects: their construction order and the slots that
// later libraries fill.
#include <gtest/gtest.h>

#include "../GlobalObjects.h"

namespace {

// Position matters here: index i is compared with the slot numbered i + 1, so "CCorvaneApp" is
// slot 1 and "CConnectStateMgr" slot 41. An object inserted in the middle shifts every later
// number.
const char* const kOrder[] = {
    "CCorvaneApp",
    "CDragDashWnd",
    "CDragMgr",
    "BCMenu shared data",
    "tip-combo shared data",
    "CWndProcDataMgr",
    "CMsgNotifyMgr",
    "CGDIMgr",
    "CLanguageMgr",
    "CConfigMgr",
    "CHotKeyMgr",
    "last-hotkey time",
    "CSystemParamMgr",
    "CPriceWarningMgr",
    "broadcast command table",
    "CBroadcastHandler",
    "CBroadcastReciver",
    "CCodeTableMgr",
    "CCustPosiCache",
    "CDelayReqHandler",
    "CSGEFareMgr",
    "CAppContext",
    "CInstMgr",
    "CInstListMgr",
    "COrderHandler",
    "COrderHandlerSim",
    "CPreOrderMgr",
    "CQuoteCache",
    "CStopPLMgr",
    "CTipsStore",
    "CTradeHandler",
    "substitute-variety list",
    "CWorkThreadHandler",
    "CMyLog",
    "open-account data",
    "CRYJDReport",
    "CTakeGoodsReport",
    "CSimBrcProvider",
    "CSimulator",
    "CCommHandler",
    "CConnectStateMgr",
};

// One list serves both loops of the construction test, so that every slot filled with an empty
// constructor is also emptied again at the end.
const char* const kInstalledAbove[] = {"CSystemParamMgr", "CInstMgr", "CInstListMgr", "COrderHandlerSim",
                                       "CQuoteCache"};

TEST(GlobalObjects, SlotsFollowTheConstructionOrder) {
  int n = 0;
  const GlobalObjectSlot* slots = GlobalObjectSlots(&n);
  // An assertion rather than an expectation: with a larger count the loop would read past the end
  // of kOrder.
  ASSERT_EQ(n, 41);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(slots[i].number, i + 1);
    EXPECT_STREQ(slots[i].name, kOrder[i]);
  }
}

TEST(GlobalObjects, ConstructionRunsInSlotOrderAndTakesLaterConstructors) {
  // Static storage lets the captureless lambdas below reach the vector. It also outlives the test
  // body, hence the clear before use when the test is repeated in one process.
  static std::vector<std::string> calls;
  calls.clear();
  EXPECT_FALSE(SetGlobalObjectConstructor("CNoSuchObject", [] {}));
  ASSERT_TRUE(SetGlobalObjectConstructor("CCorvaneApp", [] { calls.push_back("app"); }));
  ASSERT_TRUE(SetGlobalObjectConstructor("CCommHandler", [] { calls.push_back("comm"); }));
  // The objects of the business data and trade folders, which those folders
  // install at start.
  for (const char* above : kInstalledAbove) ASSERT_TRUE(SetGlobalObjectConstructor(above, [] {}));
  // The returned names follow the table and leave out slots such as "CDragDashWnd": 19 of the 41
  // come back. Only two of the installed constructors record a call, and "app" precedes "comm"
  // because slot 1 comes before slot 40, whatever the order of installation.
  const std::vector<std::string> done = ConstructGlobalObjects();
  EXPECT_EQ(calls, (std::vector<std::string>{"app", "comm"}));
  // Every object of this build, in the order of the table.
  const std::vector<std::string> want = {"CCorvaneApp", "CMsgNotifyMgr", "CGDIMgr",         "CLanguageMgr",
                                         "CConfigMgr",  "CHotKeyMgr",    "CSystemParamMgr", "broadcast command table",
                                         "CAppContext", "CInstMgr",      "CInstListMgr",    "COrderHandlerSim",
                                         "CQuoteCache", "CTipsStore",    "CMyLog",          "CSimBrcProvider",
                                         "CSimulator",  "CCommHandler",  "CConnectStateMgr"};
  EXPECT_EQ(done, want);
  // The table is process-wide, so the lambdas are taken out again and cannot run in a later test's
  // construction.
  SetGlobalObjectConstructor("CCorvaneApp", nullptr);
  SetGlobalObjectConstructor("CCommHandler", nullptr);
  for (const char* above : kInstalledAbove) SetGlobalObjectConstructor(above, nullptr);
}

}  // namespace
