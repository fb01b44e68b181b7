// The right-hand view in a page frame: the answers the frame hands it
// reach its own objects, not the frame's pages a second time; the
// right-hand panel's commands reach it from the frame's pages.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Pane.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/views/ViewRight.h"
#include "quotation/views/tests/page_frame.h"

namespace {

class CountingPane : public CCutBase {
 public:
  CountingPane() : CCutBase(RECT{}) {}
  void OnAnswerData(const void*, CQVView*) override { ++answers; }
  int answers = 0;
};

TEST(RightView, TheFramesAnswerReachesTheRightViewsObjectsAndNotThePagesAgain) {
  pagetest::PageFrame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 300), 1));
  CountingPane onPage, onRight;
  page.AddObject(&onPage);
  page.activePane = &onPage;
  frame.state.pages.push_back(&page);
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  right->AddObject(&onRight);
  right->activePane = &onRight;

  unsigned char answer[28] = {0x01, 0x03};
  quotepackets::CommNotifyData note{};
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  note.total = sizeof answer;
  note.data = platform::IdOf(answer);
  right->SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(onRight.answers, 1);
  EXPECT_EQ(onPage.answers, 0) << "the frame's pages have it from the frame";
  page.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(onPage.answers, 1);

  right->RemoveAllObjects();
  right->activePane = nullptr;
  page.RemoveAllObjects();
  page.activePane = nullptr;
  frame.state.pages.clear();
  made->DestroyWindow();
  made.reset();
  page.DestroyWindow();
  platform::ReleaseId(answer);
}

// A wizard choice the frame hands the right-hand view: of the market it
// shows, the typed instrument goes to its panels (an index does not, a
// one- or two-character shortcut is not an instrument); of another market
// it is handed back.
TEST(RightView, AWizardChoiceOfItsMarketGoesToItsPanelsAndAnotherMarketIsHandedBack) {
  pagetest::PageFrame frame;
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  auto code = [](short type, const char* text) {
    StockUserInfo stock;
    stock.codeInfo.type = type;
    strncpy(stock.codeInfo.code, text, sizeof stock.codeInfo.code);
    return stock;
  };
  StockUserInfo share = code(0x1101, "600000"), other = code(0x1101, "600001"), gold = code(0x6100, "AUTD");
  StockUserInfo index = code(0x1100, "000001");
  right->currentStock = &share;
  CString typed;
  StockUserInfo* found = nullptr;
  CViewRight::SetWizardLookup([&] { return typed; }, [&](const CString&) { return found; });
  EXPECT_TRUE(right->TakesForwardedKeys());
  const struct {
    int code;
    const StockUserInfo* record;
    const char* typed;
    StockUserInfo* found;
    int answer;
    const char* shown;  // the code the view's request names after it
  } cases[] = {
      {4096, &gold, "AUTD", &gold, 4096, "600000"},   // another market
      {4097, &other, "600001", &other, 0, "600000"},  // not a wizard choice
      {4096, nullptr, "600001", &other, 0, "600000"},
      {4096, &other, "03", &other, 0, "600000"},  // a shortcut: the page view's key
      {4096, &index, "000001", &index, 1, "600000"},
      {4096, &other, "XXXX", nullptr, 1, "600000"},  // nothing found
      {4096, &other, "600001", &other, 1, "600001"},
  };
  for (const auto& c : cases) {
    typed = c.typed;
    found = c.found;
    right->displayRequest.code = share.codeInfo;
    EXPECT_EQ(c.answer, right->OnForwardedKey(c.code, c.record)) << c.typed;
    CString shown(right->displayRequest.code.code, 6);
    EXPECT_STREQ(c.shown, shown.Trim().GetString()) << c.typed;
  }
  CViewRight::SetWizardLookup(nullptr, nullptr);
  right->currentStock = nullptr;
  made->DestroyWindow();
}

}  // namespace

namespace right_view_tests {

// A page frame whose right information panel holds a right-hand view.
struct PanelFrameState : CPageFrameState {
  CViewCutPage* RightPanelPage() override { return right; }
  CViewCutPage* right = nullptr;
};

// The right-hand panel's commands (menu 26007) given to a page of the frame
// (as the frame routes them) choose the panel of the frame's right view;
// the cost distribution's only while the chart settings show it, and it is
// marked chosen either way. Given to the right view itself it chooses its
// own panel; a frame without a right panel takes none.
TEST(RightView, ThePanelCommandsOfAPageChooseTheFramesRightPanelAndTheCostDistributionMarksItsSetting) {
  PanelFrameState state;
  pagetest::PageFrame frame(&state);
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 300), 1));
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  state.right = right;
  CPublicData* settings = GetPublicData();
  const uint64_t kept = settings->chartFlags;
  const struct {
    CViewCutPage* to;
    UINT command;
    uint64_t hidesCost;
    int current;  // the right view's panel after it
    bool costChosen;
  } cases[] = {
      {&page, 40004, 0, 40004, false},       {&page, 40002, 0, 40002, false},  // the price ladder, which no strip has
      {&page, 40008, 0x200000, 40002, true},                                   // hidden: not chosen, but marked
      {&page, 40008, 0, 40008, true},        {right, 40003, 0, 40003, false}, {right, 40039, 0, 40039, false},
  };
  for (const auto& c : cases) {
    settings->chartFlags = (kept & ~uint64_t(0x600000)) | c.hidesCost;
    c.to->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(right->CurrentTab(), c.current) << c.command;
    EXPECT_EQ((settings->chartFlags & 0x400000) != 0, c.costChosen) << c.command;
  }
  // the strip marks a panel it has
  right->SendMessage(WM_COMMAND, 40001, 0);
  EXPECT_EQ(right->Strip().CurrentPanel(), 40001);

  // the menu's states on the page: enabled for the strip's tabs and the
  // ladder; nothing shown without the manager's pane
  for (const auto& [id, enabled] : {std::pair<UINT, bool>{40001, true}, {40002, true}, {40003, false}, {40034, true}}) {
    bool on = false, checked = true;
    ASSERT_TRUE(page.SidePanelState(id, on, checked)) << id;
    EXPECT_EQ(on, enabled) << id;
    EXPECT_FALSE(checked) << id;
  }

  // no right panel: the command goes nowhere, the page's state is untold
  state.right = nullptr;
  EXPECT_EQ(page.OnSidePanel(40004), 0);
  EXPECT_EQ(right->CurrentTab(), 40001);
  bool on = false, checked = false;
  EXPECT_FALSE(page.SidePanelState(40001, on, checked));

  settings->chartFlags = kept;
  made->DestroyWindow();
  page.DestroyWindow();
}

}  // namespace right_view_tests

// The right-hand view hands its pane the client area below its tab strip,
// in the logical units its objects keep (a hundredth of an inch): turned
// back into pixels, the pane covers the view down to its last row, at a
// short panel and at a tall one, and what it paints there reaches the
// view's bottom edge and stays clear of the strip.
class FillingPane : public CCutBase {
 public:
  FillingPane() : CCutBase(RECT{}) {}
  int SetRect(const RECT& rect, CQVView* view) override {
    placed = rect;
    return CCutBase::SetRect(rect, view);
  }
  RECT placed{};
};

TEST(RightView, ItsPaneCoversTheClientAreaBelowTheStripToTheBottomRow) {
  pagetest::PageFrame frame;
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  FillingPane pane;
  right->AddObject(&pane);
  right->activePane = &pane;
  for (int height : {476, 500, 937}) {
    right->MoveWindow(0, 0, 225, height, FALSE);
    right->LayoutPanes(CRect(0, 0, 0, 0));
    CRect client;
    right->GetClientRect(&client);
    ASSERT_EQ(client.Height(), height);
    CRect draw;
    right->GetDrawRect(draw);
    EXPECT_EQ(draw, CRect(0, kRightStripHeight, 225, height)) << height;
    const CRect device = right->LogicalToDeviceRect(CRect(pane.placed));
    EXPECT_EQ(device, draw) << height << ": the pane's rectangle in pixels";

    // the pane's rectangle painted with the view's mapping
    HDC screen = ::GetDC(nullptr);
    CDC image;
    image.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap surface;
    surface.CreateCompatibleBitmap(CDC::FromHandle(screen), client.Width(), client.Height());
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = image.SelectObject(&surface);
    image.FillSolidRect(&client, RGB(1, 2, 3));
    right->OnPrepareDC(&image);
    image.FillSolidRect(&pane.placed, RGB(200, 0, 0));
    image.SetMapMode(MM_TEXT);
    EXPECT_EQ(image.GetPixel(100, height - 1), RGB(200, 0, 0)) << height << ": the last row is the pane's";
    EXPECT_EQ(image.GetPixel(100, kRightStripHeight), RGB(200, 0, 0)) << height;
    EXPECT_EQ(image.GetPixel(100, kRightStripHeight - 1), RGB(1, 2, 3)) << height << ": the strip stays clear";
    image.SelectObject(old);
  }
  right->RemoveAllObjects();
  right->activePane = nullptr;
  made->DestroyWindow();
  made.reset();
}

namespace right_view_asks {

// A panel manager that counts the times it is asked for its data.
class CountingManager : public CCutBase, public PanelRolePane {
 public:
  explicit CountingManager(int* asked) : CCutBase(RECT{}), asked_(asked) {}
  void RequestData() override { ++*asked_; }
  short PanelCodeType() const override { return 0; }
  void SetPanelCodeType(short) override {}
  int PanelType() const override { return type_; }
  void SetPanelType(int type) override { type_ = type; }
  const StockUserInfo* PanelStock() const override { return stock_; }
  void ShowPanelStock(StockUserInfo* stock) override { stock_ = stock; }

 private:
  int* asked_;
  int type_ = 0;
  StockUserInfo* stock_ = nullptr;
};

// Every page notification tells the right view its page's instrument and
// panel: its manager asks for data when it is made and when either
// changed, not for each notification of the same instrument and panel.
TEST(RightView, ItsManagerAsksForDataOnlyWhenTheInstrumentOrThePanelChanged) {
  int asked = 0;
  RegisterPaneFactory(PaneClass::RightManager, [&](const PaneRequest&) { return new CountingManager(&asked); });
  pagetest::PageFrame frame;
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  StockUserInfo share, other;
  share.codeInfo.type = 0x1101;
  strncpy(share.codeInfo.code, "600000", sizeof share.codeInfo.code);
  other.codeInfo = share.codeInfo;
  strncpy(other.codeInfo.code, "600001", sizeof other.codeInfo.code);
  const struct {
    const char* what;
    StockUserInfo* stock;
    int panel;
    int asked;  // requests so far
  } steps[] = {{"the manager made", &share, 3, 1},
               {"the same again", &share, 3, 1},
               {"and once more", &share, 3, 1},
               {"another instrument", &other, 3, 2},
               {"another panel", &other, 4, 3},
               {"the same again", &other, 4, 3},
               {"no panel kind: the one shown stays", &other, 1, 3},
               {"the first instrument back", &share, 4, 4}};
  for (const auto& step : steps) {
    EXPECT_EQ(1, right->ShowManagerFor(step.stock, step.panel)) << step.what;
    EXPECT_EQ(step.asked, asked) << step.what;
  }
  made->DestroyWindow();
  RegisterPaneFactory(PaneClass::RightManager, nullptr);
}

}  // namespace right_view_asks
