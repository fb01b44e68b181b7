// The child-frame base (the current frame, stock lists of a request, the
// stock lookups) and the print-aware device context.
#include <gtest/gtest.h>

#include <afxwin.h>
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

TEST(FrameBase, TheLastFrameMadeIsCurrentUntilAnyFrameGoes) {
  EXPECT_EQ(GetBaseMainFrame(nullptr), nullptr);
  CQVBaseMainFrame* first = new CQVBaseMainFrame;
  {
    CQVBaseMainFrame second;
    EXPECT_EQ(GetBaseMainFrame(nullptr), &second);
    EXPECT_EQ(second.frameSelf, &second);
    delete first;
    EXPECT_EQ(GetBaseMainFrame(nullptr), nullptr);
    CQVView view;
    SetBaseMainFrame(&view, &second);
    EXPECT_EQ(GetBaseMainFrame(&view), &second);
    EXPECT_EQ(GetDefaultStockHook(), &CopyActiveStock);
  }
}

CQVBaseMainFrame* answeredFrame = nullptr;
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::GetQelMain)) return reinterpret_cast<LRESULT>(answeredFrame);
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(FrameBase, TheMainWindowNamesTheFrameWhenItHasOne) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.lpszClassName = "ChartTestMain";
  RegisterClass(&windowClass);
  HWND main = CreateWindowEx(0, "ChartTestMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  CWnd wrapper;
  wrapper.Attach(main);
  CWinThread* thread = AfxGetThread();
  ASSERT_NE(thread, nullptr);
  thread->m_pMainWnd = &wrapper;
  CQVBaseMainFrame fallback;
  CQVBaseMainFrame offered;
  answeredFrame = &offered;
  EXPECT_EQ(GetBaseMainFrame(nullptr), &offered);
  answeredFrame = nullptr;
  EXPECT_EQ(GetBaseMainFrame(nullptr), &offered);  // the current frame: the last made
  thread->m_pMainWnd = nullptr;
  wrapper.Detach();
  DestroyWindow(main);
}

class StockListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddTestMarket(0x1100, {{0x1101, {"600000", "600001", "600002"}}, {0x1102, {"900901"}}});
    AddTestMarket(0x1200, {{0x1201, {"000001", "000002"}}, {0x1202, {"200011"}}, {0x1206, {"300001", "300002"}}});
  }
  static std::vector<std::string> Codes(const StockList& list) {
    std::vector<std::string> codes;
    for (StockUserInfo* stock : list) codes.push_back(stock ? stock->GetCode().GetString() : "-");
    return codes;
  }
  ChartTestFolder folder;
  CQVBaseMainFrame frame;
};

TEST_F(StockListTest, ListKindsOfCodeTypesAndCombinedKinds) {
  struct Case {
    const char* name;
    uint16_t type;
    std::vector<int16_t> types;
    const char* own;
    std::vector<std::string> codes;
    int position;
  } cases[] = {
      {"two listed types", 0, {0x1101, 0x1201, 0, 0x1202}, "", {"600000", "600001", "600002", "000001", "000002"}, -1},
      {"combined A shares",
       0x1141,
       {},
       "000002",
       {"600000", "600001", "600002", "000001", "000002", "300001", "300002"},
       5},
      {"combined B shares", 0x1142, {}, "200011", {"900901", "200011"}, 2},
      {"one kind", 0x1201, {}, "000002", {"000001", "000002"}, 2},
  };
  for (const Case& c : cases) {
    DisplayRequest request;
    request.flags = ListKind::CodeTypes;
    request.code = MakeCode(c.type, c.own);
    for (size_t i = 0; i < c.types.size(); ++i) request.values[i] = c.types[i];
    StockList list;
    int count = -7, position = -1;
    EXPECT_EQ(frame.GetStockList(&request, &count, &list, &position), nullptr) << c.name;
    EXPECT_EQ(Codes(list), c.codes) << c.name;
    EXPECT_EQ(count, static_cast<int>(c.codes.size())) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

TEST_F(StockListTest, OneKindWithoutAListAndOddRequests) {
  DisplayRequest request;
  request.code = MakeCode(0x1201, "");
  int count = 0;
  StockUserInfo* first = frame.GetStockList(&request, &count, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetCode(), "000001");
  EXPECT_EQ(count, 2);
  request.code.type = static_cast<short>(0xFFFF);
  EXPECT_EQ(frame.GetStockList(&request, &count, nullptr, nullptr), nullptr);
  request.code.type = 0x1701;  // no such bourse
  StockList list;
  EXPECT_EQ(frame.GetStockList(&request, &count, &list, nullptr), nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(count, 0);
  request.flags = ListKind::Nothing;
  EXPECT_EQ(frame.GetStockList(&request, &count, &list, nullptr), nullptr);
  EXPECT_EQ(frame.GetStockList(nullptr, &count, &list, nullptr), nullptr);
  request.flags = ListKind::Block;  // a block without a name
  EXPECT_EQ(frame.GetStockList(&request, &count, &list, nullptr), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(StockListTest, TheWholeForeignBourseFromTheKindsFirstPosition) {
  AddTestMarket(0x5100, {{0x5100, {"A1"}}, {0x5101, {"B1", "B2"}}});
  DisplayRequest request;
  request.code = MakeCode(0x5101, "B2");
  StockList list;
  int count = 0, position = -1;
  frame.GetStockList(&request, &count, &list, &position);
  // From position 1 for the bourse's three stocks: the third runs past the end.
  EXPECT_EQ(Codes(list), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(position, 2);
}

TEST_F(StockListTest, LookupsByCodeAndByDragData) {
  CopyDragData(nullptr);
  EXPECT_EQ(FindStockInfo(nullptr, true), nullptr);
  CodeInfo code = MakeCode(0x1101, "600001");
  CopyDragData(&code);
  StockUserInfo* dragged = FindStockInfo(nullptr, false);
  ASSERT_NE(dragged, nullptr);
  EXPECT_STREQ(dragged->GetCode(), "600001");
  CodeInfo unknown = MakeCode(0x1101, "123456");
  EXPECT_EQ(FindStockInfo(&unknown, false), nullptr);
  EXPECT_NE(FindStockInfo(&unknown, true), nullptr);
  CopyDragData(nullptr);
}

TEST_F(StockListTest, TheHookCopiesTheActiveViewsStock) {
  CQVView view;
  view.currentStock = GetStockByCodeInfo(&(*GetBourseInfo(0x1200)->stocks)[1]->codeInfo, 0);
  frame.SetActiveView(&view);
  StockUserInfo target;
  CopyActiveStock(&target);
  EXPECT_STREQ(target.GetCode(), "000002");
  frame.SetActiveView(nullptr);
  StockUserInfo untouched;
  untouched.codeInfo = MakeCode(0x1101, "X");
  CopyActiveStock(&untouched);
  EXPECT_STREQ(untouched.GetCode(), "X");
}

class PrintDCTest : public ::testing::Test {
 protected:
  void SetUp() override { CreatePrintObjects(); }
  MemorySurface surface{20, 20, RGB(10, 20, 30)};
};

TEST_F(PrintDCTest, PrintingSwapsExactlyWhiteAndBlack) {
  surface.dc().m_bPrinting = TRUE;
  CQVBaseDC dc(&surface.dc());
  dc.SetTextColor(0x123456);
  EXPECT_EQ(dc.SetTextColor(0xFFFFFF), 0x123456u);
  EXPECT_EQ(dc.GetTextColor(), 0x000000u);
  dc.SetTextColor(0xFFFFFE);
  EXPECT_EQ(dc.GetTextColor(), 0xFFFFFEu);
  dc.SetBkColor(0x000000);
  EXPECT_EQ(dc.GetBkColor(), 0x000000u);

  RECT a{0, 0, 5, 5}, b{5, 0, 10, 5};
  dc.FillSolidRect(&a, 0x000000);
  dc.FillSolidRect(&b, 0x010101);
  EXPECT_EQ(surface.Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(surface.Pixel(6, 1), 0x010101u);
  CBrush black(0x000000);
  RECT c{10, 0, 15, 5};
  dc.FillRect(&c, &black);
  EXPECT_EQ(surface.Pixel(11, 1), 0xFFFFFFu);

  CPen white(PS_SOLID, 1, 0xFFFFFF);
  CPen grey(PS_SOLID, 1, 0x808080);
  CPen* before = dc.SelectObject(&grey);
  CPen* previous = dc.SelectObject(&white);
  EXPECT_EQ(previous->GetSafeHandle(), grey.GetSafeHandle());
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), GetPrintPen()->GetSafeHandle());
  dc.SelectObject(&black);
  EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_BRUSH), GetPrintBrush()->GetSafeHandle());
  dc.SelectObject(before);
  CRgn region;
  region.CreateRectRgn(0, 10, 5, 15);
  dc.FillRgn(&region, &black);
  EXPECT_EQ(surface.Pixel(1, 11), 0x000000u);
}

TEST_F(PrintDCTest, OnTheScreenNothingIsSwappedAndTheSharedDCStays) {
  {
    CQVBaseDC dc(&surface.dc());
    EXPECT_FALSE(dc.OwnsHandles());
    dc.SetTextColor(0xFFFFFF);
    EXPECT_EQ(dc.GetTextColor(), 0xFFFFFFu);
    RECT a{0, 0, 5, 5};
    dc.FillSolidRect(&a, 0x000000);
    CPen white(PS_SOLID, 1, 0xFFFFFF);
    CPen* previous = dc.SelectObject(&white);
    EXPECT_EQ(::GetCurrentObject(dc.m_hDC, OBJ_PEN), white.GetSafeHandle());
    dc.SelectObject(previous);
  }
  EXPECT_EQ(surface.Pixel(1, 1), 0x000000u);
  surface.dc().SetPixel(3, 3, 0x00FF00);  // still usable
  EXPECT_EQ(surface.Pixel(3, 3), 0x00FF00u);
  CQVBaseDC own;
  EXPECT_TRUE(own.OwnsHandles());
  EXPECT_TRUE(own.CreateCompatibleDC(nullptr));
}

}  // namespace

namespace {

TEST(FrameBase, TheLocalStoreObjectIsMadeOnceAndFreedWithTheSharedTables) {
  CQVDisk* first = GetDiskInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetDiskInstance(), first);
  CPublicData settings;
  settings.ReleaseSharedTables();
  CQVDisk* second = GetDiskInstance();
  ASSERT_NE(second, nullptr);
  ReleaseDiskInstance();
}

}  // namespace
