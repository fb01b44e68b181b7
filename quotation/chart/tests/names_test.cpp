// Display names of contracts, kinds and categories, and the cached system
// block names.
#include <gtest/gtest.h>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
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
