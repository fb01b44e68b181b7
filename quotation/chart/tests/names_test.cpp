// Display names of contracts, kinds and categories, the cached system
// block names and the former names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "platform/paths.h"

namespace {

TEST(Names, ContractCodesMapExactly) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"AU9999", "Au99.99"},
               {"AU9995", "Au99.95"},
               {"AGTD", "Ag(T+D)"},
               {"au9999", "au9999"},
               {"AU99999", "AU99999"},
               {"AU999", "AU999"},
               {"", ""}};
  for (const Case& c : cases) {
    CString text = c.code;
    CPublicData::MapContractName(text);
    EXPECT_EQ(text, c.name) << c.code;
  }
  CodeInfo code = MakeCode(0x1101, "AUTN1");
  EXPECT_EQ(CPublicData::GetContractName(&code), "Au(T+N1)");
  code = MakeCode(0x1101, "AG9999");  // six characters, no terminator
  EXPECT_EQ(CPublicData::GetContractName(&code), "Ag99.99");
  EXPECT_EQ(CPublicData::GetContractName(nullptr), "");
}

TEST(Names, CategoriesAndKindsOfAMarket) {
  ChartTestFolder folder;
  CQVBourseInfo* market = AddTestMarket(0x1100, {{0x1101, {"600000"}}, {0x1102, {"900901"}}});
  strncpy(market->kinds[1].name, "  上证A股  ", sizeof market->kinds[1].name);
  CPublicData* settings = GetPublicData();
  DisplayRequest request{};
  EXPECT_EQ(settings->GetCategoryName(nullptr, 0), "");
  EXPECT_EQ(settings->GetKindName(0x1100, 1, 0), "");  // no frame: no name
  CQVBaseMainFrame frame;
  struct Case {
    uint16_t type;
    const char* name;
  } cases[] = {{0x1141, "所有A股"}, {0x1145, ""}, {0x114A, "所有权证"},
               {0x1101, "上证A股"}, {0x1109, ""}, {0x1301, ""}};
  for (const Case& c : cases) {
    request.code = MakeCode(c.type, "");
    EXPECT_EQ(settings->GetCategoryName(&request, 0), c.name) << std::hex << c.type;
  }
}

TEST(Names, SystemBlockNamesAreReadOnceAndKept) {
  ChartTestFolder folder;
  std::string def = platform::NativePath(GetSystemPath(FolderKind::Block) + "block.def");
  WriteFileBytes(def, "[行业]\r\n钢铁=\r\n[自定义板块]\r\nx=\r\n");
  CPublicData* settings = GetPublicData();
  EXPECT_EQ(settings->LoadSystemBlockNames(), 1);
  EXPECT_EQ(settings->GetSystemBlockName(0), "钢铁");
  EXPECT_EQ(settings->GetSystemBlockName(1), "");
  WriteFileBytes(def, "[行业]\r\n钢铁=\r\n煤炭=\r\n");
  EXPECT_EQ(settings->LoadSystemBlockNames(), 1);  // the cache stays
}

}  // namespace

namespace {

void SetModified(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

TEST(Names, FormerNamesAreRebuiltOnlyWhenTheFileTimeChanges) {
  ChartTestFolder folder;
  CQVBourseInfo* shares = AddTestMarket(0x1100, {{0x1101, {"600000", "600001"}}});
  CQVBourseInfo* futures = AddTestMarket(0x4100, {{0x4101, {"CU0001"}}});
  EXPECT_EQ(GetPublicData()->LoadFormerNames(true), 0) << "no former-names market";
  CQVBourseInfo* former = new CQVBourseInfo(static_cast<short>(Bourse::Reserved));
  AddBourseInfo(former);
  EXPECT_EQ(GetPublicData()->LoadFormerNames(true), 0) << "no oldname.ini";

  const std::string path = platform::NativePath(GetSystemPath(FolderKind::Setting) + "oldname.ini");
  WriteFileBytes(path,
                 "[股票曾用名]\r\n600000=旧名一,旧名二\r\n999999=无此股\r\n[期货曾用名]\r\nCU0001=铜\r\n"
                 "600001=不在期货\r\n");
  const time_t when = 1700000000;
  SetModified(path, when);
  ASSERT_EQ(GetPublicData()->LoadFormerNames(false), 1);
  std::vector<std::string> names;
  for (int i = 0; i < former->stockCount; ++i) names.push_back(former->GetStock(i)->GetName().GetString());
  EXPECT_EQ(names, (std::vector<std::string>{"旧名一", "旧名二", "铜"}));
  EXPECT_EQ(former->GetStock(0)->GetCode(), "600000");
  EXPECT_EQ(former->GetStock(2)->GetCode(), "CU0001");
  // A former name's record is its instrument under another name, for the
  // keyboard search to offer: the lookups skip the former-names market, so
  // its code gives the instrument's own record and its name nothing.
  const StockUserInfo* owners[] = {shares->GetStock(0), shares->GetStock(0), futures->GetStock(0)};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetStockByCodeInfo(&former->GetStock(i)->codeInfo, 0), owners[i]) << i;
  EXPECT_EQ(FindStockAnyMarket("旧名一", 0, FindFlag::Name), nullptr);
  EXPECT_EQ(former->kindCount, 1);
  EXPECT_EQ(static_cast<uint16_t>(former->kinds[0].type), 0xF001);
  EXPECT_EQ(former->kinds[0].stockCount, 3);
  struct tm local {};
  localtime_r(&when, &local);
  const int stamped = former->date;  // the market record is packed: compare a copy
  EXPECT_EQ(stamped, (local.tm_mon + 1) * 1000000 + local.tm_mday * 10000 + local.tm_hour * 100 + local.tm_min);

  // The same time: the file is not read again, even though it changed.
  WriteFileBytes(path, "[股票曾用名]\r\n600001=新名\r\n");
  SetModified(path, when);
  EXPECT_EQ(GetPublicData()->LoadFormerNames(false), 1);
  EXPECT_EQ(former->stockCount, 3);
  EXPECT_EQ(GetPublicData()->LoadFormerNames(true), 1) << "forced";
  ASSERT_EQ(former->stockCount, 1);
  EXPECT_EQ(former->GetStock(0)->GetName(), "新名");

  // Only empty sections: the market is left empty.
  WriteFileBytes(path, "[股票曾用名]\r\n[港股曾用名]\r\n");
  SetModified(path, when + 120);
  EXPECT_EQ(GetPublicData()->LoadFormerNames(false), 0);
  EXPECT_EQ(former->stockCount, 0);
}

// A rebuild of the market lists that drops instruments (a reconnect's
// start-up answer) takes their former names along; the others keep their
// records, in their order, without the file being read again.
TEST(Names, ARebuildOfTheListsDropsTheFormerNamesOfTheInstrumentsItDrops) {
  struct Case {
    const char* what;
    std::vector<std::string> shares;  // the shares market after the rebuild
    bool futures;                     // whether the futures market stays
    std::vector<std::string> names;   // the former names then
  } cases[] = {
      {"every instrument stays", {"600000", "600001"}, true, {"旧名一", "旧名二", "新名", "铜"}},
      {"one share dropped", {"600001"}, true, {"新名", "铜"}},
      {"its market gone", {"600000", "600001"}, false, {"旧名一", "旧名二", "新名"}},
      {"every instrument dropped", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartTestFolder folder;  // removes the markets at the end
    AddTestMarket(0x1100, {{0x1101, {"600000", "600001"}}});
    AddTestMarket(0x4100, {{0x4101, {"CU0001"}}});
    CQVBourseInfo* former = new CQVBourseInfo(static_cast<short>(Bourse::Reserved));
    AddBourseInfo(former);
    const std::string path = platform::NativePath(GetSystemPath(FolderKind::Setting) + "oldname.ini");
    WriteFileBytes(path, "[股票曾用名]\r\n600000=旧名一,旧名二\r\n600001=新名\r\n[期货曾用名]\r\nCU0001=铜\r\n");
    ASSERT_EQ(GetPublicData()->LoadFormerNames(true), 1);
    ASSERT_EQ(former->stockCount, 4);
    std::vector<const StockUserInfo*> before;
    for (int i = 0; i < former->stockCount; ++i) before.push_back(former->GetStock(i));
    WriteFileBytes(path, "[股票曾用名]\r\n600001=不读\r\n");  // not read again by the rebuild

    {
      StockListRebuild rebuild;
      RemoveBourseInfo(0x1100);
      if (!c.shares.empty()) AddTestMarket(0x1100, {{0x1101, c.shares}});
      if (!c.futures) RemoveBourseInfo(0x4100);
    }
    std::vector<std::string> names;
    for (int i = 0; i < former->stockCount; ++i) names.push_back(former->GetStock(i)->GetName().GetString());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(former->kinds[0].stockCount, c.names.size());
    for (int i = 0; i < former->stockCount; ++i)
      EXPECT_NE(std::find(before.begin(), before.end(), former->GetStock(i)), before.end()) << "the kept record " << i;
    EXPECT_EQ(CPublicData::DropUnlistedFormerNames(), 0) << "nothing more to drop";
  }
}
