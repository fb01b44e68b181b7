// The detail tables of the "插入内容" menu open the kind the detail window
// shows for its F1 and F2 keys.
#include <gtest/gtest.h>

#include "quotation/reports/DetailRequests.h"
#include "quotation/views/InsertContent.h"

namespace {

TEST(DetailRequests, TheMenusDetailTablesAskForTheTradeDetailAndThePriceTable) {
  // The menu and the adjuster are reached through free functions and shared between tests, so a
  // menu left by an earlier test is dropped first, and both are cleared at the end.
  DestroyInsertContentMenu();
  InstallDetailRequestAdjuster();
  BuildInsertContentMenu();
  const InsertContentItem* trades = FindInsertContent(40584);
  const InsertContentItem* prices = FindInsertContent(40585);
  ASSERT_NE(nullptr, trades);
  ASSERT_NE(nullptr, prices);
  EXPECT_EQ(97, trades->request.kind);
  EXPECT_EQ(98, prices->request.kind);
  EXPECT_EQ(96u, trades->request.flags);
  EXPECT_EQ(0x1101, static_cast<uint16_t>(prices->request.code.type));
  SetDetailRequestAdjuster(nullptr);
  DestroyInsertContentMenu();
}

TEST(DetailRequests, TheKindFitsTheInstrumentAndTheDetailType) {
  // With detail type 112 or 113, kind 80 becomes 97 or 98 for code type 0x1101, but 102 or 103 for
  // 0x1100. Kinds 101 and 144 stay as they are. With detail type 0 the kind itself decides: 98 on
  // 0x1100 gives 103.
  struct Case {
    uint16_t codeType;
    int32_t kind;
    int detailType;
    int32_t adjusted;
  } cases[] = {
      {0x1101, 80, 112, 97},   {0x1101, 80, 113, 98},   {0x1100, 80, 112, 102}, {0x1100, 80, 113, 103},
      {0x1101, 101, 112, 101}, {0x1101, 144, 113, 144}, {0x1101, 80, 0, 97},    {0x1100, 98, 0, 103},
  };
  for (const Case& c : cases) {
    DisplayRequest request;
    request.code.type = static_cast<short>(c.codeType);
    request.kind = c.kind;
    AdjustDetailRequest(request, c.detailType);
    // std::hex sticks to the stream, so std::dec must follow before the kinds are printed.
    EXPECT_EQ(c.adjusted, request.kind) << std::hex << c.codeType << std::dec << " " << c.kind << " " << c.detailType;
  }
}

}  // namespace
