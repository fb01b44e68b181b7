// The XP menu button: which commands open a menu, the 180-minute period for
// foreign exchange only, an indicator chosen as if dragged onto the chart,
// plain buttons clicking as usual, and the disabled look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "platform/wingdi_record.h"
#include "quotation/controls/menus/ButtonXP.h"
#include "quotation/controls/menus/DrawUtils.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Drives real CButtonXP windows with mouse messages and checks what arrives at the page that owns
// them. The fixture registers Host globally, and through it the button gets the active frame, the
// stock type, its menu items and the formula behind a name; the menu call returns a preset choice
// at once instead of waiting for a user. A choice or a plain click then lands in ButtonPage as a
// command, an indicator as a drag message. Host's fields steer the outcome, so they must be set
// before Press.
class ButtonPage : public CWnd {
 public:
  std::vector<UINT> commands;
  std::vector<std::pair<WPARAM, LPARAM>> dragged;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The whole wParam is kept, notification code included. BN_CLICKED is 0, so a click of 32101
    // is recorded as plain 32101 and only the id tells it from a menu choice.
    if (message == WM_COMMAND) commands.push_back(UINT(wParam));
    if (message == RegisteredMessage(MessageId::CompileDragData)) dragged.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Only the address matters: it is compared with the lParam of the drag message, and the value is
// never read.
int g_formula = 0;

class Host : public ButtonXPHost {
 public:
  CWnd* child = nullptr;
  short type = 0;
  bool hasStock = true;
  UINT choose = 0;
  std::vector<std::string> shown;  // the items of the last menu
  CWnd* ActiveChildFrame() override { return child; }
  bool CurrentStockType(CWnd*, short& t) override {
    t = type;
    return hasStock;
  }
  // The third item has the known name MA only after its tab, so a lookup that used the description
  // half would wrongly find a formula.
  void BuildIndicatorMenu(CMenu& menu, UINT) override {
    menu.AppendMenu(MF_STRING, 40001, "MA\t均线");
    menu.AppendMenu(MF_STRING, 40002, "无名");
    menu.AppendMenu(MF_STRING, 40003, "KDJ\tMA");
  }
  void BuildMarketKindMenu(CMenu& menu) override { menu.AppendMenu(MF_STRING, 27108, "黄金"); }
  void* FindIndicator(const CString& name) override { return name == "MA" ? &g_formula : nullptr; }
  UINT TrackMenu(CMenu& menu, UINT, CPoint, CWnd*) override {
    shown.clear();
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); i++) {
      CString t;
      menu.GetMenuString(i, t, MF_BYPOSITION);
      shown.push_back(std::string(t));
    }
    return choose;
  }
};

class ButtonXPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    host.child = &page;
    SetButtonXPHost(&host);
  }
  void TearDown() override {
    // The host is unregistered while the page still exists, so the global pointer never leads to a
    // destroyed window.
    SetButtonXPHost(nullptr);
    page.DestroyWindow();
  }
  // A button of `command` on the page; a click on it as the user makes it.
  void Press(CButtonXP& b) {
    b.Create("按钮", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 30), &page, b.Command());
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump();
  }
  ButtonPage page;
  Host host;
};

TEST_F(ButtonXPTest, ThePeriodMenuOffers180MinutesForForeignExchangeOnly) {
  struct Case {
    // 0x8100 does not fit a positive short, so the table needs the cast; braces would reject the
    // bare constant as narrowing.
    short type;
    bool hasStock;
    bool lists180;
  } cases[] = {{short(0x8100), true, true}, {short(0x1200), true, false}, {0, false, false}};
  for (const Case& c : cases) {
    host.type = c.type;
    host.hasStock = c.hasStock;
    // TrackMenu returns this id whether or not the menu lists it, so the command check does not
    // depend on the items found.
    host.choose = 29863;
    page.commands.clear();
    CButtonXP period(ID_ANALYSIS_PERIOD);
    Press(period);
    bool listed = false;
    for (const std::string& s : host.shown) listed = listed || s == "180分钟线";
    EXPECT_EQ(listed, c.lists180) << std::hex << c.type;
    EXPECT_EQ(page.commands, std::vector<UINT>{29863}) << "the choice goes to the page, no click";
    period.DestroyWindow();
  }
}

TEST_F(ButtonXPTest, AnIndicatorChosenReachesThePageAsADraggedFormula) {
  struct Case {
    UINT choose;
    size_t dragged;
  } cases[] = {// found by its name; no tab; a name of no formula (the description
               // after the tab is not a name); nothing chosen
               {40001, 1},
               {40002, 0},
               {40003, 0},
               {0, 0}};
  for (const Case& c : cases) {
    host.choose = c.choose;
    page.dragged.clear();
    page.commands.clear();
    CButtonXP trend(ID_TREND_INDICATORS);
    Press(trend);
    ASSERT_EQ(page.dragged.size(), c.dragged) << c.choose;
    if (c.dragged) {
      EXPECT_EQ(page.dragged[0], (std::pair<WPARAM, LPARAM>{4098, LPARAM(&g_formula)}));
    }
    EXPECT_TRUE(page.commands.empty()) << "no click notification";
    trend.DestroyWindow();
  }
  // without a page frame the indicator menus do not open
  host.child = nullptr;
  // TrackMenu clears this list first, so the entry survives only if no menu was tracked at all.
  host.shown = {"untouched"};
  CButtonXP trend(ID_OSCILLATORS);
  Press(trend);
  EXPECT_EQ(host.shown, std::vector<std::string>{"untouched"});
}

TEST_F(ButtonXPTest, OtherButtonsClickAsUsual) {
  CButtonXP plain(32101);
  Press(plain);
  EXPECT_EQ(std::count(page.commands.begin(), page.commands.end(), UINT(MAKEWPARAM(32101, BN_CLICKED))), 1);
  host.choose = 27108;
  page.commands.clear();
  CButtonXP kinds(ID_MARKET_KINDS);
  Press(kinds);
  // Comparing the whole list also proves that no click of ID_MARKET_KINDS came along with the
  // choice.
  EXPECT_EQ(page.commands, std::vector<UINT>{27108});
}

TEST_F(ButtonXPTest, ADisabledButtonShowsAGreyCaptionOnThePlainFaceEvenHovered) {
  CButtonXP b(32101);
  b.Create("禁用按钮", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 24), &page, 32101);
  b.Hover().m_bHover = 1;
  // The picture starts in a colour unlike the face, so the pixel check below proves that the
  // background was painted.
  Picture pic(80, 24, RGB(1, 2, 3));
  PlatformRecordThreadDCs(TRUE);
  DrawButtonItem(b, pic.dc(), 80, 24, ODS_DISABLED);
  std::vector<GdiRecord> texts = PlatformRecordsOf(PlatformTakeThreadRecords(), "DrawText");
  PlatformRecordThreadDCs(FALSE);
  const COLORREF face = ShadeColor(::GetSysColor(COLOR_BTNFACE), 20, 0);
  EXPECT_EQ(pic.At(2, 2), face);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].textColor, COLORREF(0xB4B4B4)) << "the hover shadow first";
  EXPECT_EQ(texts[1].textColor, ::GetSysColor(COLOR_GRAYTEXT));
  b.DestroyWindow();
}
}  // namespace
