// The detail panels' panes as the chart views make them: the basic
// information table of display kind 132 and the right-side manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/panels/BasicInfo.h"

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
  void SetUp() override { RegisterPanelPanes(); }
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
  EXPECT_NE(dynamic_cast<CDrawRBasicInfo*>(view.GetBasicInfoPane()), nullptr);
  EXPECT_TRUE(Holds(view, view.GetBasicInfoPane()));

  ASSERT_EQ(view.ShowRightManager(&stock), 1);
  auto* manager = dynamic_cast<CCutRMainManager*>(view.GetRightManager());
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetStock(), nullptr);
  EXPECT_EQ(manager->GetStock()->GetCode(), "AUTD");
  EXPECT_EQ(manager->GetView(), &view);
}

}  // namespace
