// The detail panels' panes as the chart views make them: the basic
// information table of display kind 132 and the right-side manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/panels/BasicInfo.h"
#include "quotation/panels/CutRMainManager.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/tests/page_frame.h"
#include "quotation/views/ViewCutPage.h"

namespace {

bool Holds(const CQVView& view, const CQVBase* object) {
  return std::find(view.objects.begin(), view.objects.end(), object) != view.objects.end();
}

StockUserInfo Instrument(const char* code) {
  StockUserInfo stock;
  stock.codeInfo.type = 0x6101;
  memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
  memcpy(stock.codeInfo.code, code, strlen(code));
  return stock;
}

class PanelPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPanelPanes();
    RegisterRightManagerPane();
  }
  void TearDown() override {
    RegisterPaneFactory(PaneClass::BasicInfo, nullptr);
    RegisterPaneFactory(PaneClass::RightManager, nullptr);
  }
};

TEST_F(PanelPanes, TheBasicInformationTableJoinsAViewOnlyWhenThereIsOne) {
  CDrawRBasicInfo table;
  EXPECT_EQ(table.AttachToView(nullptr, 1), 0);
  CQVView view;
  EXPECT_EQ(table.AttachToView(&view, 1), 1);
  EXPECT_EQ(table.GetView(), &view);
  EXPECT_TRUE(Holds(view, &table));
  view.objects.clear();
  // creatable by its class name
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CDrawRBasicInfo)->CreateObject());
  EXPECT_NE(dynamic_cast<CDrawRBasicInfo*>(made.get()), nullptr);
}

TEST_F(PanelPanes, AViewShowsTheBasicInformationTableAndTheRightManagerFromTheirFactories) {
  StockUserInfo stock = Instrument("AUTD");
  CQVView view;
  ASSERT_EQ(view.ShowBasicInfo(&stock), 1);
  auto* pane = dynamic_cast<CCutRBasicInfo*>(view.GetBasicInfoPane());
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(Holds(view, pane));
  EXPECT_TRUE(Holds(view, pane->GetTable()));

  ASSERT_EQ(view.ShowRightManager(&stock), 1);
  auto* manager = dynamic_cast<CCutRMainManager*>(view.GetRightManager());
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetStock(), nullptr);
  EXPECT_EQ(manager->GetStock()->GetCode(), "AUTD");
  EXPECT_EQ(manager->GetView(), &view);
}

// The table of display kind 132 is a text table of its own with no cells:
// it lies over the whole pane, shows the pane's instrument and asks for its
// real-time quote; it is in the view's objects once however often the pane
// is shown, and goes with the pane, not with the view's other objects.
TEST_F(PanelPanes, TheBasicInformationPaneHoldsAnEmptyTableOfItsInstrument) {
  StockUserInfo stock = Instrument("AUTD"), other = Instrument("AGTD");
  CQVView view;
  ASSERT_EQ(view.ShowBasicInfo(&stock), 1);
  auto* pane = dynamic_cast<CCutRBasicInfo*>(view.GetBasicInfoPane());
  ASSERT_NE(pane, nullptr);
  CDrawRBasicInfo* table = pane->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->IsKindOf(RUNTIME_CLASS(CDrawRTable)));
  ASSERT_NE(table->GetStock(), nullptr);
  EXPECT_EQ(table->GetStock()->GetCode(), "AUTD");
  EXPECT_EQ(pane->AttachToView(&view, 1), 1);
  EXPECT_EQ(std::count(view.objects.begin(), view.objects.end(), table), 1);
  EXPECT_EQ(table->GetView(), &view);
  const RECT area{10, 20, 310, 220};
  pane->SetRect(area, &view);
  RECT placed{};
  EXPECT_TRUE(::EqualRect(&table->GetObjectRect(placed), &area));
  EXPECT_EQ(table->CellCount(), 0);
  pane->ChangeStock(&other);
  ASSERT_NE(table->GetStock(), nullptr);
  EXPECT_EQ(table->GetStock()->GetCode(), "AGTD");
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> ask(static_cast<uint8_t*>(table->MakeAskData(nullptr, 7, 0, &length, 0, 0, 0)));
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask[0] | ask[1] << 8, 0x0201);
  // the view lets go of its own objects: the table stays the pane's
  view.ReleasePanes(false);
  EXPECT_EQ(view.GetBasicInfoPane(), pane);
  ASSERT_NE(table->GetStock(), nullptr);
  EXPECT_EQ(table->GetStock()->GetCode(), "AGTD");

  // a pane that goes takes its table out of the view
  CQVView second;
  auto* own = new CCutRBasicInfo(&stock);
  own->AttachToView(&second, 1);
  CDrawRBasicInfo* ownTable = own->GetTable();
  EXPECT_TRUE(Holds(second, ownTable));
  second.RemoveObject(own);
  delete own;
  EXPECT_FALSE(Holds(second, ownTable));
}

// A chart page activated beside its right-hand panel page, whose role pane
// is the manager the view services make: the manager takes the market of
// a new instrument, switches to the panel type (beside the frame's right
// bar only) and shows the trend page's instrument.
TEST_F(PanelPanes, TheRightManagerFollowsTheActivatedChartPage) {
  struct State : CPageFrameState {
    bool HasRightPanel() override { return true; }
  } state;
  pagetest::PageFrame frame(&state);
  CViewCutPage chart, panelPage;
  ASSERT_TRUE(chart.CreateView(&frame, CRect(0, 0, 200, 200), 1));
  ASSERT_TRUE(panelPage.CreateView(&frame, CRect(200, 0, 400, 200), 2));
  StockUserInfo share = Instrument("600000"), gold = Instrument("AUTD"), silver = Instrument("AGTD");
  share.codeInfo.type = 0x1101;
  ASSERT_EQ(panelPage.ShowRightManager(&share), 1);
  auto* manager = dynamic_cast<CCutRMainManager*>(panelPage.GetRightManager());
  ASSERT_NE(manager, nullptr);
  panelPage.SetRolePane(manager);
  EXPECT_EQ(manager->PanelCodeType(), 0x1101);
  EXPECT_EQ(manager->PanelType(), 3) << "an instrument that is no index gets the right-bottom pane";
  chart.LinkPages(&panelPage);
  chart.pageKind = 3;

  EXPECT_EQ(chart.ActivatePage(3, &gold, 0, &chart), 1);
  EXPECT_EQ(manager->PanelCodeType(), 0x6101);
  EXPECT_EQ(manager->PanelType(), 3);
  ASSERT_NE(manager->PanelStock(), nullptr);
  EXPECT_EQ(manager->PanelStock()->codeInfo.GetCode(), "AUTD");
  EXPECT_EQ(state.currentPage, &chart);
  EXPECT_EQ(chart.ActivatePage(3, &gold, 0, &chart), 0) << "nothing new";
  EXPECT_EQ(chart.ActivatePage(3, &silver, 0, &chart), 1);
  EXPECT_EQ(manager->PanelStock()->codeInfo.GetCode(), "AGTD");
  panelPage.SetRolePane(nullptr);
  chart.LinkPages(nullptr);
  chart.DestroyWindow();
  panelPage.DestroyWindow();
}

// A page asked for the basic information of an instrument shows the table
// of that instrument, and of the next one when it is asked for another; a
// code the lists do not know leaves the table without an instrument (not
// the default one).
TEST_F(PanelPanes, TheBasicInformationPageShowsTheInstrumentItWasAskedFor) {
  quotetests::TestMarket market(0x1101, {"600000", "600001"});
  pagetest::PageFrame window;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&window, CRect(0, 0, 300, 200), 1));
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&page, &frame);
  auto shown = [&](const char* code) -> std::string {
    DisplayRequest request;
    request.kind = 132;
    request.code.type = 0x1101;
    memcpy(request.code.code, code, strlen(code));
    page.ShowRequest(&request, true, false, 0, false);
    EXPECT_EQ(page.GetDisplayRequest()->kind, 132) << code;
    auto* pane = dynamic_cast<CCutRBasicInfo*>(page.GetActivePane());
    if (!pane) return "no pane";
    EXPECT_TRUE(Holds(page, pane->GetTable())) << code;
    const StockUserInfo* stock = pane->GetTable()->GetStock();
    return stock ? std::string(stock->codeInfo.GetCode()) : "nothing";
  };
  EXPECT_EQ(shown("600000"), "600000");
  EXPECT_EQ(shown("600001"), "600001");
  EXPECT_EQ(shown("699999"), "nothing");
  EXPECT_EQ(shown("600000"), "600000");
  SetBaseMainFrame(&page, nullptr);
  page.DestroyWindow();
}

}  // namespace
