// The analysis units of a split page: their numbers, titles, menu, locks
// and the contents the unit menu puts into them.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/InsertContent.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewQuote.h"

namespace split_unit_tests {

// A pane that asks for its data as a trend pane does: one request through
// the trend panes' sender, with the flags of an ordinary batch.
class AskingPane : public CQVBase {
 public:
  void RequestData() override {
    RequestList requests{new uint8_t[24]()};
    LengthList lengths{24};
    if (GetTrendHost().postRequests) GetTrendHost().postRequests(1, requests, lengths, StockList(), 1);
    for (uint8_t* left : requests) delete[] left;
  }
};

// A chart page that counts what it is asked to show; registered under the
// chart page's name while a test needs it.
class ProbeQuote : public ::CViewQuote {
 public:
  static CRuntimeClass classProbeQuote;
  CRuntimeClass* GetRuntimeClass() const override { return &classProbeQuote; }
  static CObject* PASCAL CreateObject() { return new ProbeQuote; }
  int shown = 0;
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) override {
    ++shown;
    if (request) displayRequest = *request;
    activePane = &pane;
    return 1;
  }
  ~ProbeQuote() override { activePane = nullptr; }
  AskingPane pane;
  void ApplyRequest() override {}
  CString PageTitleText() override { return "探针页"; }
};
CRuntimeClass ProbeQuote::classProbeQuote = {"CViewQuote",
                                             static_cast<int>(sizeof(ProbeQuote)),
                                             0xFFFF,
                                             ProbeQuote::CreateObject,
                                             &::CViewQuote::classCViewQuote,
                                             nullptr};

class ProbePages {
 public:
  ProbePages() { RegisterViewClass(&ProbeQuote::classProbeQuote); }
  ~ProbePages() { RegisterViewClass(&::CViewQuote::classCViewQuote); }
};

class UnitFrame : public CWnd {
 public:
  UnitFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~UnitFrame() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  CPageFrameState state;
};

// The content items the unit menu offers.
constexpr UINT TrendContent = 40533, DayChartContent = 40536;

bool MenuHas(CMenu* menu, const char* text) {
  if (!menu) return false;
  for (int at = 0; at < menu->GetMenuItemCount(); ++at) {
    CString item;
    menu->GetMenuString(at, item, MF_BYPOSITION);
    if (item == text) return true;
    if (MenuHas(menu->GetSubMenu(at), text)) return true;
  }
  return false;
}

}  // namespace split_unit_tests

using namespace split_unit_tests;

TEST(SplitUnit, TakesTheNumberAboveEveryOtherUnitOfItsFrame) {
  const struct {
    int own;
    std::vector<int> others;
    int expected;
  } cases[] = {
      {1, {}, 2},
      {4, {1, 2, 5}, 6},
      {7, {1, 2, 5}, 8},
      {3, {3}, 4},
  };
  for (const auto& c : cases) {
    UnitFrame frame;
    std::vector<std::unique_ptr<CQVSplitViewBase>> others;
    for (int number : c.others) {
      others.push_back(std::make_unique<CQVSplitViewBase>());
      ASSERT_TRUE(others.back()->CreateView(&frame, CRect(0, 0, 100, 100), 1));
      others.back()->SetPageId(number);
      frame.state.pages.push_back(others.back().get());
    }
    // a page whose window is gone does not count
    CQVSplitViewBase gone;
    gone.SetPageId(100);
    frame.state.pages.push_back(&gone);
    CQVSplitViewBase unit;
    unit.SetPageId(c.own);
    ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 200, 200), 2));
    EXPECT_EQ(c.expected, unit.GetPageId()) << c.own;
    EXPECT_TRUE(unit.HasPageId(0x10000 | c.expected)) << "only the low 16 bits name a unit";
  }
}

TEST(SplitUnit, MenuOffersTheUnitOperationsAndTheContents) {
  BuildInsertContentMenu();
  CMenu* menu = GetUnitMenu();
  ASSERT_TRUE(menu && menu->GetSubMenu(0));
  for (const char* text : {"单元操作", "关联设置...", "锁定单元", "锁定宽度", "锁定高度", "插入内容", "走势图"})
    EXPECT_TRUE(MenuHas(menu->GetSubMenu(0), text)) << text;
}

TEST(SplitUnit, LockCommandsToggleTheirBitsAndASplitUnitReportsNoLock) {
  UnitFrame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  EXPECT_EQ(splitunit::InitialStyle, unit.m_dwViewStyle & 0xFFFF);
  EXPECT_FALSE(unit.IsSizeLocked());

  unit.SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  EXPECT_TRUE(unit.IsWidthLocked());
  EXPECT_FALSE(unit.IsHeightLocked());
  unit.SendMessage(WM_COMMAND, splitunit::LockHeightCommand);
  EXPECT_TRUE(unit.IsHeightLocked());
  unit.SendMessage(WM_COMMAND, splitunit::LockUnitCommand);
  EXPECT_TRUE(unit.m_dwViewStyle & splitunit::UnitLocked);
  unit.SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  EXPECT_FALSE(unit.IsWidthLocked()) << "the command toggles";
  EXPECT_TRUE(unit.IsSizeLocked());

  // a unit split into cells takes no unit commands and locks nothing
  unit.SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  ASSERT_TRUE(unit.IsWidthLocked());
  ASSERT_EQ(1, unit.SplitOwnerColumns(0));
  ASSERT_TRUE(unit.IsSplit());
  EXPECT_FALSE(unit.IsWidthLocked());
  EXPECT_TRUE(unit.IsSizeLocked());
  EXPECT_FALSE(unit.OnUnitCommand(splitunit::LockHeightCommand));
}

TEST(SplitUnit, ContentReplacesTheShownPageOrWithCtrlBecomesAnotherTab) {
  ProbePages probes;
  UnitFrame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  EXPECT_EQ(CString(), unit.UnitTitle()) << "an empty unit has no title";

  const int number = unit.GetPageId();
  ASSERT_TRUE(unit.OnUnitCommand(TrendContent));
  ASSERT_EQ(1u, unit.Tabs().size());
  auto* trend = dynamic_cast<ProbeQuote*>(unit.GetActivePage());
  ASSERT_TRUE(trend);
  // the page keeps the item it was made of; the unit keeps its number,
  // which the page's own page id is
  EXPECT_EQ(static_cast<int>(TrendContent), trend->m_nPageId);
  EXPECT_EQ(number, unit.GetPageId());
  EXPECT_EQ(number, trend->GetPageId());
  EXPECT_EQ(96, trend->displayRequest.kind);
  EXPECT_EQ(1, trend->shown);
  EXPECT_TRUE(trend->m_dwViewStyle & 2);
  EXPECT_EQ(CString("探针页"), unit.UnitTitle());

  ASSERT_TRUE(unit.OnUnitCommand(DayChartContent));
  ASSERT_EQ(1u, unit.Tabs().size()) << "the new content took the old one's place";
  auto* day = dynamic_cast<ProbeQuote*>(unit.GetActivePage());
  ASSERT_TRUE(day);
  EXPECT_EQ(105, day->displayRequest.kind);

  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  const bool added = unit.OnUnitCommand(TrendContent);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  ASSERT_TRUE(added);
  EXPECT_EQ(2u, unit.Tabs().size()) << "with Ctrl the content is a further tab";
  EXPECT_TRUE(unit.IsStripShown());

  EXPECT_FALSE(unit.OnUnitCommand(40530)) << "an id outside the contents is no unit command";
  EXPECT_EQ(2u, unit.Tabs().size());
}

// A chart content put into a unit before any page showed an instrument or
// one was chosen shows the first instrument the server listed (the blocks
// skipped), not the template's placeholder code, which no market holds; a
// market's table keeps its template.
TEST(SplitUnit, AContentWithNoInstrumentAroundShowsTheFirstListedOne) {
  quotetests::TestMarket blocks{0x1401, {"BK0001"}};
  quotetests::TestMarket gold{0x6101, {"AUTD", "AU9999"}};
  ProbePages probes;
  UnitFrame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  ASSERT_TRUE(unit.OnUnitCommand(DayChartContent));
  auto* day = dynamic_cast<ProbeQuote*>(unit.GetActivePage());
  ASSERT_TRUE(day);
  EXPECT_EQ(0x6101, static_cast<uint16_t>(day->displayRequest.code.type));
  EXPECT_EQ(0, strncmp(day->displayRequest.code.code, "AUTD", 4)) << day->displayRequest.code.code;
}

// The page a content makes asks for its pane's data at once: its requests
// leave now instead of waiting in the batch behind the pushes, which would
// draw the chart alone; later requests are batched as before.
TEST(SplitUnit, AContentsPaneAsksForItsDataAtOnce) {
  ProbePages probes;
  UnitFrame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  std::vector<uint32_t> sent;
  auto saved = GetTrendHost().postRequests;
  GetTrendHost().postRequests = [&sent](int, RequestList&, LengthList&, const StockList&, uint32_t flags) {
    sent.push_back(flags);
  };
  const bool taken = unit.OnUnitCommand(TrendContent);
  auto* trend = dynamic_cast<ProbeQuote*>(unit.GetActivePage());
  if (trend) trend->pane.RequestData();  // a later request of the pane
  GetTrendHost().postRequests = saved;
  ASSERT_TRUE(taken);
  ASSERT_TRUE(trend);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(1u | BatchFlag::SendNow, sent[0]) << "the content's first request leaves at once";
  EXPECT_EQ(1u, sent[1]) << "the sender is the pane's own again";
}

TEST(SplitUnit, LinkSettingsNumberEveryUnitOnlyWhileTheyAreChosen) {
  ProbePages probes;
  UnitFrame frame;
  CQVSplitViewBase first, second;
  ASSERT_TRUE(first.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  ASSERT_TRUE(second.CreateView(&frame, CRect(0, 300, 400, 600), 2));
  frame.state.pages = {&first, &second};
  ASSERT_TRUE(first.OnUnitCommand(TrendContent));
  ASSERT_TRUE(second.OnUnitCommand(TrendContent));
  frame.state.pages = {&first, &second};
  EXPECT_NE(first.GetPageId(), second.GetPageId()) << "the units keep their own numbers under their contents";

  first.m_dwViewStyle |= splitunit::NumberTitle;
  CString numbered;
  numbered.Format("分析单元：%i", first.GetPageId());
  EXPECT_EQ(numbered, first.UnitTitle());
  first.m_dwViewStyle &= ~splitunit::NumberTitle;

  // while the dialog runs every unit shows its number, the linked one in
  // its own colours
  const qshell::MarketPageServices saved = qshell::GetMarketPageServices();
  qshell::MarketPageServices services = saved;
  std::vector<CString> titles;
  std::vector<bool> linking;
  int dialogTemplate = 0;
  services.runToolDialog = [&](const char* name, CWnd* parent, int argument) {
    EXPECT_STREQ("CDlgTableSetting", name);
    dialogTemplate = argument;
    for (CQVSplitViewBase* unit : {&first, &second}) {
      titles.push_back(unit->UnitTitle());
      linking.push_back((unit->m_dwViewStyle & splitunit::LinkingUnit) != 0);
    }
  };
  qshell::SetMarketPageServices(services);
  const bool taken = first.OnUnitCommand(splitunit::LinkSettingsCommand);
  qshell::SetMarketPageServices(saved);
  ASSERT_TRUE(taken);
  EXPECT_EQ(splitunit::LinkDialogTemplate, dialogTemplate);
  CString secondNumbered;
  secondNumbered.Format("分析单元：%i", second.GetPageId());
  EXPECT_EQ((std::vector<CString>{numbered, secondNumbered}), titles);
  EXPECT_EQ((std::vector<bool>{true, false}), linking);
  for (CQVSplitViewBase* unit : {&first, &second}) {
    EXPECT_FALSE(unit->m_dwViewStyle & (splitunit::NumberTitle | splitunit::LinkSettings | splitunit::LinkingUnit));
    EXPECT_EQ(CString("探针页"), unit->UnitTitle());
  }
}

namespace split_unit_tests {

// A unit whose tab menu answers with a chosen command, as the user picks it.
class PickingUnit : public CQVSplitViewBase {
 public:
  UINT TrackTabMenu(CMenu*) override { return picked; }
  UINT picked = 0;
};

}  // namespace split_unit_tests

// 插入内容 and 关闭当前页面 of the menu of the unit's tab strip act on the
// unit itself, as from the unit menu (the frame took them for nothing).
TEST(SplitUnit, TheTabStripsMenuInsertsAContentAndClosesThePageOfItsUnit) {
  ProbePages probes;
  UnitFrame frame;
  PickingUnit unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  unit.picked = TrendContent;
  EXPECT_EQ(1, unit.OnTabRButtonUp(tabs::OutsideTabsCode, tabs::OutsideTabsCode));
  ASSERT_EQ(1u, unit.Tabs().size());
  auto* trend = dynamic_cast<ProbeQuote*>(unit.GetActivePage());
  ASSERT_TRUE(trend);
  EXPECT_EQ(96, trend->displayRequest.kind);
  unit.picked = splitunit::ClosePageCommand;
  EXPECT_EQ(1, unit.OnTabRButtonUp(tabs::OutsideTabsCode, tabs::OutsideTabsCode));
  EXPECT_TRUE(unit.Tabs().empty());
}

// A unit locked in width keeps its width in the splitter of its page's two
// columns when the page grows or shrinks (the unit beside it takes the
// rest, also when the locked one is the second); the height lock of the
// unit beside it fixes no width, so that once unlocked the unit takes its
// share of the split again.
TEST(SplitUnit, AUnitLockedInWidthKeepsItsWidthWhenThePageGrows) {
  UnitFrame frame;
  CQVSplitViewBase page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 1));
  ASSERT_EQ(1, page.SplitOwnerColumns(0));
  auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
  auto* right = dynamic_cast<CQVSplitViewBase*>(page.m_pSecondPage);
  ASSERT_TRUE(left && right);
  auto width = [](CWnd* unit) {
    CRect rect;
    unit->GetWindowRect(&rect);
    return rect.Width();
  };
  auto resize = [&](int cx) {
    page.MoveWindow(0, 0, cx, 300);
    page.m_pSplitter->MoveWindow(0, 0, cx, 300);
  };
  const int before = width(right);
  ASSERT_GT(before, 200);
  left->SendMessage(WM_COMMAND, splitunit::LockHeightCommand);
  right->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  ASSERT_TRUE(right->IsWidthLocked());
  resize(1000);
  EXPECT_EQ(before, width(right)) << "the locked unit keeps its width";
  EXPECT_GT(width(left), 600);
  resize(500);
  EXPECT_EQ(before, width(right));
  right->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  ASSERT_FALSE(right->IsWidthLocked());
  resize(1000);
  EXPECT_GT(width(right), before + 150) << "unlocked, the unit takes its share again";
  EXPECT_NEAR(width(left), width(right), 10);
}

// A page whose unit was locked in width, saved and opened again (the next
// start): the loaded unit tells its splitter the lock, so that it keeps
// the width it was saved with while the page grows and shrinks; the lock
// in height of the unit beside it fixes no width.
TEST(SplitUnit, AUnitLockedInWidthKeepsItsWidthAfterThePageIsOpenedAgain) {
  const std::string path = ::testing::TempDir() + "split_unit_tests_locked.qte";
  int saved = 0;
  {
    UnitFrame frame;
    CQVSplitViewBase page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 1));
    ASSERT_EQ(1, page.SplitOwnerColumns(0));
    auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
    auto* right = dynamic_cast<CQVSplitViewBase*>(page.m_pSecondPage);
    ASSERT_TRUE(left && right);
    // the user drags the bar: the left unit is narrower than half
    page.m_pSplitter->SetColumnInfo(0, 200, 0);
    page.m_pSplitter->SetColumnInfo(1, 400, 0);
    page.m_pSplitter->RecalcLayout();
    left->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
    right->SendMessage(WM_COMMAND, splitunit::LockHeightCommand);
    CRect rect;
    left->GetWindowRect(&rect);
    saved = rect.Width();
    ASSERT_TRUE(SavePageViews(path.c_str(), {&page}));
  }
  ASSERT_GT(saved, 100);
  UnitFrame frame;
  CQVSplitViewBase page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 2));
  ASSERT_TRUE(LoadPageViews(path.c_str(), {&page}));
  auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
  auto* right = dynamic_cast<CQVSplitViewBase*>(page.m_pSecondPage);
  ASSERT_TRUE(left && right && page.m_pSplitter);
  ASSERT_TRUE(left->IsWidthLocked());
  ASSERT_TRUE(right->IsHeightLocked());
  auto width = [](CWnd* unit) {
    CRect rect;
    unit->GetWindowRect(&rect);
    return rect.Width();
  };
  for (int cx : {1000, 450, 800}) {
    page.MoveWindow(0, 0, cx, 300);
    page.m_pSplitter->MoveWindow(0, 0, cx, 300);
    EXPECT_EQ(saved, width(left)) << cx << ": the locked unit keeps its width";
    EXPECT_EQ(cx - saved - page.m_pSplitter->GetGap(), width(right)) << cx;
  }
  left->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  page.MoveWindow(0, 0, 1000, 300);
  page.m_pSplitter->MoveWindow(0, 0, 1000, 300);
  EXPECT_GT(width(left), saved + 150) << "unlocked, the unit takes its share again";
}

// A page saved while none of its units was locked and opened again (the
// next start) keeps the sizes its halves were saved with, and its units
// lock afterwards: the left column's unit in width, and the lower unit of
// the right column, split again into rows, in height.
TEST(SplitUnit, AUnitOfAPageOpenedWithoutLocksLocksAfterwards) {
  const std::string path = ::testing::TempDir() + "split_unit_tests_unlocked.qte";
  auto rect = [](CWnd* unit) {
    CRect rect;
    unit->GetWindowRect(&rect);
    return rect;
  };
  CRect savedLeft, savedLower;
  {
    UnitFrame frame;
    CQVSplitViewBase page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 1));
    ASSERT_EQ(1, page.SplitOwnerColumns(0));
    auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
    auto* right = dynamic_cast<CQVSplitViewBase*>(page.m_pSecondPage);
    ASSERT_TRUE(left && right);
    page.m_pSplitter->SetColumnInfo(0, 200, 0);
    page.m_pSplitter->SetColumnInfo(1, 400, 0);
    page.m_pSplitter->RecalcLayout();
    ASSERT_EQ(1, right->SplitOwnerRows(0));
    right->m_pSplitter->SetRowInfo(0, 190, 0);
    right->m_pSplitter->SetRowInfo(1, 100, 0);
    right->m_pSplitter->RecalcLayout();
    savedLeft = rect(left);
    savedLower = rect(right->m_pSecondPage);
    ASSERT_TRUE(SavePageViews(path.c_str(), {&page}));
  }
  ASSERT_EQ(200, savedLeft.Width());
  ASSERT_LT(savedLower.Height(), 120);
  UnitFrame frame;
  CQVSplitViewBase page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 2));
  ASSERT_TRUE(LoadPageViews(path.c_str(), {&page}));
  auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
  auto* right = dynamic_cast<CQVSplitViewBase*>(page.m_pSecondPage);
  ASSERT_TRUE(left && right && right->m_pSplitter);
  auto* lower = dynamic_cast<CQVSplitViewBase*>(right->m_pSecondPage);
  ASSERT_TRUE(lower);
  EXPECT_EQ(savedLeft.Width(), rect(left).Width()) << "the stored sizes";
  EXPECT_EQ(savedLower.Height(), rect(lower).Height());
  left->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
  lower->SendMessage(WM_COMMAND, splitunit::LockHeightCommand);
  ASSERT_TRUE(left->IsWidthLocked() && lower->IsHeightLocked());
  for (CSize size : {CSize(1000, 500), CSize(450, 260), CSize(800, 400)}) {
    page.MoveWindow(0, 0, size.cx, size.cy);
    page.m_pSplitter->MoveWindow(0, 0, size.cx, size.cy);
    EXPECT_EQ(savedLeft.Width(), rect(left).Width()) << size.cx << ": the unit locked in width";
    EXPECT_EQ(size.cx - savedLeft.Width() - page.m_pSplitter->GetGap(), rect(right).Width()) << size.cx;
    EXPECT_EQ(savedLower.Height(), rect(lower).Height()) << size.cy << ": the unit locked in height";
  }
}

// 放大/缩小单元 (29998) on a unit of a page opened from its file gives the
// unit the whole page, as on a page split by command.
TEST(SplitUnit, AUnitOfAPageOpenedFromItsFileTakesTheWholePage) {
  const std::string path = ::testing::TempDir() + "split_unit_tests_zoomed.qte";
  {
    UnitFrame frame;
    CQVSplitViewBase page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 1));
    ASSERT_EQ(1, page.SplitOwnerColumns(0));
    ASSERT_TRUE(SavePageViews(path.c_str(), {&page}));
  }
  UnitFrame frame;
  CQVSplitViewBase page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 300), 2));
  ASSERT_TRUE(LoadPageViews(path.c_str(), {&page}));
  auto* left = dynamic_cast<CQVSplitViewBase*>(page.m_pFirstPage);
  ASSERT_TRUE(left && page.m_pSplitter);
  EXPECT_EQ(0, left->SplitOwnerColumns(cutpage::ToggleHalvesCommand));
  int first = 0, minimum = 0;
  page.m_pSplitter->GetColumnInfo(0, first, minimum);
  EXPECT_EQ(1, page.m_pSplitter->GetColumnCount()) << "the other unit is hidden";
  EXPECT_EQ(1, page.m_pSecondPage->IsAtMinimumSize());
  EXPECT_GT(first, 550);
}
