// The page's indicator pop-ups of a K-line menu (moving-average groups,
// common indicators, indicator-chart sets), their commands, and the states
// of the chart commands the K-line pane carries out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

#include "platform/user_test.h"

using namespace cutpage;

namespace indicator_menus_tests {

CodeInfo Code(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  SetFixedText(code.code, sizeof code.code, text);
  return code;
}

// A page frame that keeps the drags it is given (the code and, for a
// formula, the formula; for a favourite, its name).
class MenuFrame : public CWnd {
 public:
  MenuFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "页面", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~MenuFrame() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData)) {
      codes.push_back(wParam);
      if (wParam == tabstrip::IndicatorCode) formulas.push_back(reinterpret_cast<CExpression*>(lParam));
      if (wParam == qshell::DragAction::Favourites)
        names.push_back(reinterpret_cast<const CompileDragData*>(lParam)->m_szName);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  CPageFrameState state;
  std::vector<WPARAM> codes;
  std::vector<CExpression*> formulas;
  std::vector<std::string> names;
};

// Formulas of kind 1 in the settings' table for the test's life.
class Formulas {
 public:
  explicit Formulas(std::vector<const char*> names) {
    if (!GetPublicData()->GetFormulaTable()) GetPublicData()->RegisterSharedObjects({});
    for (const char* name : names) {
      auto* formula = new CExpression;
      formula->SetName(name);
      formula->SetDescription("均线");
      formula->m_cKind = 1;
      values_.emplace_back(new CExpValue(formula));
      AddExpression(GetPublicData()->GetFormulaTable(), name, values_.back().get());
      names_.push_back(name);
    }
  }
  CExpValue* Value(size_t at) const { return values_[at].get(); }
  ~Formulas() {
    for (const char* name : names_) RemoveExpression(GetPublicData()->GetFormulaTable(), name, 1);
  }

 private:
  std::vector<std::unique_ptr<CExpValue>> values_;
  std::vector<const char*> names_;
};

struct Item {
  UINT id;
  std::string text;
  bool checked;
};

std::vector<Item> Items(CMenu& menu) {
  std::vector<Item> items;
  for (int at = 0; at < static_cast<int>(menu.GetMenuItemCount()); ++at) {
    CString text;
    menu.GetMenuString(static_cast<UINT>(at), text, MF_BYPOSITION);
    items.push_back({menu.GetMenuItemID(at), std::string(text),
                     (menu.GetMenuState(static_cast<UINT>(at), MF_BYPOSITION) & MF_CHECKED) != 0});
  }
  return items;
}

// Whether a figure of the pane shows the settings' formula of the name.
bool Shows(CCutTechAnalysis& kline, const char* name) {
  const CExpression* formula = GetPublicData()->GetExpression(name, 1);
  for (CDrawTechKLine* figure : kline.Figures())
    if (CTechAnalysisObj* indicator = kline.IndicatorOf(figure))
      if (formula && indicator->GetExpression() == formula) return true;
  return false;
}

class IndicatorMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page_.CreateView(&frame_, CRect(0, 0, 400, 300), 1));
    gold_.codeInfo = Code(0x6100, "AUTD");
    page_.pageKind = 4;
    SetActivePageFrame(&frame_);
  }
  void TearDown() override {
    SetActivePageFrame(nullptr);
    page_.activePane = nullptr;
    page_.RemoveAllObjects();
  }
  CWinApp app_{"Quotation"};
  MenuFrame frame_;
  CViewCutPage page_;
  StockUserInfo gold_;
};

// Only the groups whose formulas exist are listed, the one the K-line pane
// shows with the radio mark; without any the pop-up offers "无均线".
TEST_F(IndicatorMenusTest, TheMovingAverageGroupsAreTheFormulasThatExist) {
  CMenu none;
  ASSERT_TRUE(none.CreatePopupMenu());
  none.AppendMenu(MF_STRING, NoMaGroup, "无均线");
  EXPECT_EQ(0, page_.FillMaGroupMenu(&none));
  std::vector<Item> items = Items(none);
  ASSERT_EQ(1u, items.size()) << "the placeholder went";
  EXPECT_EQ(NoMaGroup, items[0].id);

  Formulas formulas({"MA", "MA3"});
  CCutTechAnalysis kline(&page_, &gold_, 2, 6, 0);  // its price region shows "MA"
  page_.AddObject(&kline);
  page_.activePane = &kline;
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, NoMaGroup, "无均线");
  EXPECT_EQ(2, page_.FillMaGroupMenu(&menu));
  items = Items(menu);
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(29233u, items[0].id);
  EXPECT_EQ("均线组", items[0].text);
  EXPECT_TRUE(items[0].checked) << "the pane shows MA";
  EXPECT_EQ(29236u, items[1].id);
  EXPECT_EQ("均线组3", items[1].text);
  EXPECT_FALSE(items[1].checked);

  // a group's command hands its formula to the page frame as a dragged
  // formula; a group without a formula and "无均线" send nothing
  EXPECT_TRUE(page_.OnPageCommand(29236));
  ASSERT_EQ(1u, frame_.formulas.size());
  EXPECT_EQ(GetPublicData()->GetExpression("MA3", 1), frame_.formulas[0]);
  EXPECT_TRUE(page_.OnPageCommand(29234));
  EXPECT_TRUE(page_.OnPageCommand(NoMaGroup));
  EXPECT_EQ(1u, frame_.codes.size());
}

// The K-line pane menu's pop-ups are found by their texts at any depth and
// filled; the indicator-chart sets' commands name the favourite of their
// place; a common indicator's command reaches the pane.
TEST_F(IndicatorMenusTest, ThePaneMenusPopupsAreFilledAndTheirCommandsAct) {
  TempProgramFolder folder;
  ::CreateDirectoryA(folder.Windows("Setting"), nullptr);
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app_.m_pszProfileName = profile;
  WriteFavoriteEntry("短线", "KDJ;RSI");
  Formulas formulas({"MA2", "KDJ"});
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  CPublicData::CommonIndicatorCallback(formulas.Value(1), 0, 0, '+');

  CCutTechAnalysis kline(&page_, &gold_, 2, 6, 0);
  page_.AddObject(&kline);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(24400));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_TRUE(popup);
  EXPECT_EQ(0, page_.FillIndicatorMenus(popup, 1)) << "no active pane";
  page_.activePane = &kline;
  EXPECT_EQ(1, page_.FillIndicatorMenus(popup, 1));
  auto popupItems = [&](const char* text) {
    for (int at = 0; at < static_cast<int>(popup->GetMenuItemCount()); ++at) {
      CString name;
      popup->GetMenuString(static_cast<UINT>(at), name, MF_BYPOSITION);
      if (name == text && popup->GetSubMenu(at)) return Items(*popup->GetSubMenu(at));
    }
    return std::vector<Item>();
  };
  std::vector<Item> groups = popupItems("均线组切换");
  ASSERT_EQ(1u, groups.size());
  EXPECT_EQ(29235u, groups[0].id);
  std::vector<Item> common = popupItems("常用指标");
  ASSERT_EQ(2u, common.size());
  EXPECT_EQ(28826u, common[0].id);
  EXPECT_EQ("设置常用指标...", common[0].text) << "the item that opens the settings page of the list";
  EXPECT_EQ(28827u, common[1].id);
  EXPECT_EQ("KDJ 均线", common[1].text);
  std::vector<Item> charts = popupItems("指标图选择");
  ASSERT_GE(charts.size(), 3u) << "the set of the section and the default written";
  EXPECT_EQ(0u, charts[1].id) << "a separator before the sets";
  std::vector<std::string> sets;
  for (size_t at = 2; at < charts.size(); ++at) sets.push_back(charts[at].text);
  EXPECT_NE(sets.end(), std::find(sets.begin(), sets.end(), "短线"));
  EXPECT_NE(sets.end(), std::find(sets.begin(), sets.end(), "缺省"));

  // the set's command: its favourite to the page frame; a place beyond the
  // section sends nothing
  for (size_t at = 2; at < charts.size(); ++at) EXPECT_TRUE(page_.OnPageCommand(charts[at].id));
  EXPECT_EQ(sets, frame_.names);
  const size_t sent = frame_.codes.size();
  EXPECT_TRUE(page_.OnPageCommand(LastIndicatorChartItem));
  EXPECT_EQ(sent, frame_.codes.size());

  // a common indicator's command gives the formula to the K-line pane's
  // indicator region
  EXPECT_FALSE(Shows(kline, "KDJ"));
  EXPECT_TRUE(page_.OnPageCommand(28827));
  EXPECT_TRUE(Shows(kline, "KDJ"));
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  app_.m_pszProfileName = nullptr;
}

// The chart commands' states follow the K-line pane: the bar style's radio
// mark, the chart mode, the indicators' toggle text, the range statistics
// by the page's kind.
TEST_F(IndicatorMenusTest, TheChartCommandStatesFollowTheKLinePane) {
  EXPECT_FALSE(page_.GetChartCommandState(28716).setsEnable) << "no active pane, no states";
  CCutTechAnalysis kline(&page_, &gold_, 2, 6, 0);
  page_.AddObject(&kline);
  page_.activePane = &kline;
  auto* bars = dynamic_cast<CTechAnalysisKLine*>(kline.GetMainFigure()->GetIndicator());
  ASSERT_TRUE(bars);
  bars->SetBarStyle(BarStyle::Tower);
  for (UINT id = 28724; id <= 28728; ++id) {
    const CViewCutPage::ChartCommandState state = page_.GetChartCommandState(id);
    EXPECT_TRUE(state.setsCheck) << id;
    EXPECT_EQ(id == 28727, state.checked) << id;
  }
  EXPECT_TRUE(page_.GetChartCommandState(28748).checked);
  EXPECT_FALSE(page_.GetChartCommandState(28749).checked);
  EXPECT_FALSE(page_.GetChartCommandState(28731).enabled) << "圈叉线 only in the merged-trend mode";
  EXPECT_TRUE(page_.GetChartCommandState(28716).enabled);
  page_.pageKind = 8;
  EXPECT_FALSE(page_.GetChartCommandState(28716).enabled);
  EXPECT_FALSE(page_.GetChartCommandState(28750).enabled) << "no trading system or five-colour bars";

  // the toggle reads what it will do, and is off without indicators there
  Formulas formulas({"MA"});
  const CViewCutPage::ChartCommandState shown = page_.GetChartCommandState(28751);
  ASSERT_TRUE(shown.enabled);
  EXPECT_EQ(CString("隐藏指标"), shown.text);
  kline.OnCommand(28751, &page_);
  EXPECT_EQ(CString("显示指标"), page_.GetChartCommandState(28751).text);

  // applied to the pane's own menu, pop-ups included
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(24400));
  CMenu* popup = menu.GetSubMenu(0);
  page_.ApplyChartCommandStates(popup);
  CMenu* styles = nullptr;
  for (int at = 0; at < static_cast<int>(popup->GetMenuItemCount()); ++at) {
    CString name;
    popup->GetMenuString(static_cast<UINT>(at), name, MF_BYPOSITION);
    if (name == "主图") styles = popup->GetSubMenu(at);
  }
  ASSERT_TRUE(styles);
  EXPECT_TRUE(styles->GetMenuState(28727, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(styles->GetMenuState(28724, MF_BYCOMMAND) & MF_CHECKED);
  CString toggle;
  popup->GetMenuString(28751, toggle, MF_BYCOMMAND);
  EXPECT_EQ(CString("显示指标"), toggle);
}

}  // namespace indicator_menus_tests

namespace indicator_menus_tests {

// What the page frame hands the page reaches the real K-line pane: a
// dragged formula becomes the indicator region's formula, one dragged out
// of the formula manager's tree joins that region, and formula
// groups (a favourite) become its regions under the price region.
TEST_F(IndicatorMenusTest, DraggedFormulasAndFavouritesReachTheKLinePane) {
  Formulas formulas({"RSI", "OBV"});
  CCutTechAnalysis kline(&page_, &gold_, 2, 6, 0);
  page_.AddObject(&kline);
  page_.activePane = &kline;
  frame_.state.currentPage = &page_;
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  CExpression* rsi = GetPublicData()->GetExpression("RSI", 1);
  page_.SendMessage(drag, tabstrip::IndicatorCode, reinterpret_cast<LPARAM>(rsi));
  EXPECT_EQ(2, kline.RegionCount());
  EXPECT_TRUE(Shows(kline, "RSI"));
  // one dragged out of the formula manager's tree goes beside it
  page_.SendMessage(drag, tabstrip::DraggedFormulaCode,
                    reinterpret_cast<LPARAM>(GetPublicData()->GetExpression("OBV", 1)));
  EXPECT_EQ(2, kline.RegionCount());
  EXPECT_TRUE(Shows(kline, "OBV"));
  EXPECT_TRUE(Shows(kline, "RSI"));

  FormulaGroupList groups(3);
  groups[0].name = "OBV";
  groups[2].name = "RSI";  // a group without a name is left out
  page_.SendMessage(drag, tabstrip::GroupsCode, reinterpret_cast<LPARAM>(&groups));
  ASSERT_EQ(3, kline.RegionCount());
  EXPECT_TRUE(kline.FindFigure(KLineFigureId::KLine)) << "the price region stays first";
  EXPECT_TRUE(Shows(kline, "OBV"));
  EXPECT_TRUE(Shows(kline, "RSI"));
  frame_.state.currentPage = nullptr;
}

// The frame's line-study commands (its line-study bar, its menus) reach the
// page as page commands: a tool becomes the page's mouse tool for the next
// press, and no command of the range falls through to the pane.
TEST_F(IndicatorMenusTest, TheFramesLineStudyCommandsGiveThePageItsTool) {
  EXPECT_TRUE(page_.OnPageCommand(30097));
  EXPECT_EQ(30097, page_.m_nDrawMode);
  EXPECT_TRUE(page_.OnPageCommand(30113));
  EXPECT_EQ(30113, page_.m_nDrawMode);
  EXPECT_TRUE(page_.OnPageCommand(30121)) << "taken, and nothing done";
  EXPECT_EQ(30113, page_.m_nDrawMode);
  page_.m_nDrawMode = 0;
}

// A page that records the frames it opens for the index displays and
// what it asks of its panes.
// A pane that counts the times it was asked to request its data.
class IndexAskingPane : public CQVDrawObj {
 public:
  IndexAskingPane() : CQVDrawObj(RECT{0, 0, 100, 100}) {}
  void RequestData() override { ++asked; }
  int asked = 0;
};

class IndexPage : public CViewCutPage {
 public:
  CWnd* OpenIndexDisplayPage() override {
    ++opened;
    // the opening brings the page it opens to the front, as the document
    // manager does
    if (target && bringsToFront) SetActivePageFrame(target);
    return target;
  }
  bool bringsToFront = false;
  void PrepareData() override { ++prepared; }
  CWnd* target = nullptr;
  int opened = 0, prepared = 0;
};

// A frame that keeps the commands it is sent.
class CommandFrame : public CWnd {
 public:
  CommandFrame() { CreateEx(0, AfxRegisterWndClass(0), "技术分析", WS_POPUP, 0, 0, 400, 300, nullptr, 0); }
  ~CommandFrame() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> commands;
};

// The index displays: a part of a page shows the kind of the command (16
// for 28465 up to 34 for 28483) and asks its data, the ids around them
// change nothing; a page of its own hands the command to the
// technical-analysis page in another frame (also when the opening brings
// that frame to the front), and shows it itself when that page is its own
// frame or does not open.
TEST_F(IndicatorMenusTest, TheIndexDisplaysShowTheirKindOrGoToTheTechnicalAnalysisPage) {
  IndexPage page;
  ASSERT_TRUE(page.CreateView(&frame_, CRect(0, 0, 400, 300), 2));
  page.options |= 0x1000000;
  IndexAskingPane pane;
  const struct {
    UINT id;
    int taken;
    int32_t kind;
  } cases[] = {{28465, 1, 16}, {28466, 1, 17}, {28476, 1, 27}, {28483, 1, 34},
               {28464, 0, 0},  {28484, 0, 0},  {28489, 0, 0}};
  for (const auto& one : cases) {
    page.displayRequest.kind = 0;
    page.activePane = &pane;  // the pane the shown request gave the page
    const int prepared = page.prepared, asked = pane.asked;
    EXPECT_EQ(one.taken, page.OnIndexDisplay(one.id)) << one.id;
    EXPECT_EQ(one.kind, page.displayRequest.kind) << one.id;
    EXPECT_EQ(one.taken, page.prepared - prepared) << one.id;
    EXPECT_EQ(one.taken, pane.asked - asked) << one.id << ": the pane asks the server for the index";
  }
  page.activePane = nullptr;
  EXPECT_EQ(0, page.opened) << "a part of a page shows the index itself";

  page.options &= ~0x1000000u;
  page.options &= ~0x2u;
  CommandFrame analysis;
  page.target = &analysis;
  page.displayRequest.kind = 0;
  EXPECT_EQ(1, page.OnIndexDisplay(28470));
  EXPECT_EQ(std::vector<UINT>{28470}, analysis.commands);
  EXPECT_EQ(0, page.displayRequest.kind) << "the other frame's page shows it";
  // the technical-analysis page is the page's own frame, or none opens
  for (CWnd* target : {static_cast<CWnd*>(&frame_), static_cast<CWnd*>(nullptr)}) {
    page.target = target;
    page.displayRequest.kind = 0;
    EXPECT_EQ(1, page.OnIndexDisplay(28470));
    EXPECT_EQ(21, page.displayRequest.kind);
  }
  EXPECT_EQ(1u, analysis.commands.size());
  EXPECT_EQ(3, page.opened);
  // the technical-analysis page opened in front of this page's frame shows
  // the display: this page, now behind it, does not
  SetActivePageFrame(&frame_);
  page.target = &analysis;
  page.bringsToFront = true;
  page.displayRequest.kind = 0;
  EXPECT_EQ(1, page.OnIndexDisplay(28466));
  EXPECT_EQ((std::vector<UINT>{28470, 28466}), analysis.commands);
  EXPECT_EQ(0, page.displayRequest.kind);
  SetActivePageFrame(nullptr);
  page.DestroyWindow();
}

}  // namespace indicator_menus_tests
