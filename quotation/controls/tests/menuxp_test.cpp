// The owner-drawn menus: conversion and packed sizes, mnemonics, the text
// caches, icons from the main toolbar and the painted item.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "quotation/controls/menus/DrawUtils.h"
#include "quotation/controls/menus/MenuXP.h"
#include "support.h"

namespace {
// Checks the owner-drawn menus by converting small menus and then calling the measuring, mnemonic
// and drawing functions directly, without opening a menu. Expected sizes are computed from a
// memory DC with the stock GUI font, so they follow the system's font instead of fixed pixel
// counts. Each test starts with an owner window marked for this menu style. Conversion with
// SetOwnerDrawMenu has to come first, since measuring and drawing work from the data it attaches
// to the items.
struct Fonts {
  CDC dc;
  int height = 0;
  Fonts() {
    dc.CreateCompatibleDC(nullptr);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    height = tm.tmHeight;
  }
  int Width(const char* text) { return dc.GetTextExtent(text).cx; }
};

// Does what the system does for WM_MEASUREITEM: it takes the item's ID and data by position and
// hands them over with width and height still 0, so the sizes returned come from
// MeasureMenuItemXP.
MEASUREITEMSTRUCT MenuMeasure(HMENU menu, int position) {
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_ID;
  ::GetMenuItemInfo(menu, position, TRUE, &info);
  MEASUREITEMSTRUCT m{ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
  MeasureMenuItemXP(&m);
  return m;
}

class MenuXP : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    SetMenuXPStyle(&owner, true);
  }
  void TearDown() override { owner.DestroyWindow(); }
  CWnd owner;
  Fonts fonts;
};

TEST_F(MenuXP, APopupIsItsWidestLabelPlus42AndAShortcutWidensIt) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 33001, "连接主站(&C)...");
  menu.AppendMenu(MF_STRING, 33002, "断开连接(&D)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 33003, "系统设置(&S)...");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 33004, "退出(&X)...");
  ASSERT_TRUE(HasMenuXPStyle(&owner));
  SetOwnerDrawMenu(&owner, menu.m_hMenu, HasMenuXPStyle(&owner), false);
  EXPECT_TRUE(IsMenuOwnerDraw(menu.m_hMenu));
  int widest = fonts.Width("连接主站(C)...");  // the first ampersand is no width
  // With a font height of 12 this is max(14, 16) + 4 = 20; with 16 it is max(18, 16) + 4 = 22.
  int itemHeight = std::max(fonts.height + 2, 16) + 4;
  // Positions 2 and 4 are separators. The others all report the width of the widest label, however
  // short their own text is.
  for (int i : {0, 1, 3, 5}) {
    MEASUREITEMSTRUCT m = MenuMeasure(menu.m_hMenu, i);
    EXPECT_EQ(int(m.itemWidth), widest + 42) << i;
    EXPECT_EQ(int(m.itemHeight), itemHeight) << i;
  }
  EXPECT_EQ(int(MenuMeasure(menu.m_hMenu, 2).itemHeight), fonts.height / 2 + 2);
  // A shortcut widens every item by the widest shortcut; a converted menu converts again.
  menu.AppendMenu(MF_STRING, 33005, "分时走势\tF5");
  // Converting again takes in the item just appended; the ones already converted must keep their
  // text.
  SetOwnerDrawMenu(&owner, menu.m_hMenu, true, false);
  EXPECT_EQ(int(MenuMeasure(menu.m_hMenu, 0).itemWidth), widest + fonts.Width("F5") + 42);
  // A window without the property keeps the system drawing.
  CMenu plain;
  plain.CreatePopupMenu();
  plain.AppendMenu(MF_STRING, 33006, "普通");
  SetOwnerDrawMenu(&owner, plain.m_hMenu, false, false);
  EXPECT_FALSE(IsMenuOwnerDraw(plain.m_hMenu));
}

TEST_F(MenuXP, BarItemsAreTheirTextPlus4WithHeight0AndBitmapItemsStayAsTheyAre) {
  CMenu bar, sub;
  bar.CreateMenu();
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 33011, "连接");
  // Detach hands the popup to the bar, which destroys its submenus with itself; otherwise the
  // CMenu object would destroy the same handle too.
  bar.AppendMenu(MF_POPUP, UINT_PTR(sub.Detach()), "系统(&S)");
  bar.AppendMenu(MF_BITMAP, 33012, LPCSTR(HBITMAP(nullptr)));
  SetOwnerDrawMenu(&owner, bar.m_hMenu, true, true);
  MEASUREITEMSTRUCT m = MenuMeasure(bar.m_hMenu, 0);
  CRect r(0, 0, 1000, 0);
  ::DrawText(fonts.dc.m_hDC, "系统(&S)", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(int(m.itemHeight), 0);
  EXPECT_EQ(int(m.itemWidth), r.Width() + 4);
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  ::GetMenuItemInfo(bar.m_hMenu, 1, TRUE, &info);
  EXPECT_FALSE(info.fType & MFT_OWNERDRAW);
  EXPECT_STREQ(MenuXPSubmenuText(bar.GetSubMenu(0)->m_hMenu), "系统(&S)");
}

TEST_F(MenuXP, MnemonicsSkipDoubledAmpersandsAndOnlyMenuBarsAndPopupsAsk) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 33021, "A&&B");        // a literal ampersand: no mnemonic
  menu.AppendMenu(MF_STRING, 33022, "&&C&c");       // the later single one counts
  menu.AppendMenu(MF_STRING, 33023, "&B报价");      // at the start
  menu.AppendMenu(MF_STRING, 33024, "x\tCtrl+&Q");  // shortcuts are not labels
  SetOwnerDrawMenu(&owner, menu.m_hMenu, true, false);
  // A match returns 2 (MNC_EXECUTE) in the high word and the item's position in the low word, so
  // 0x20002 picks the item at position 2. Letters match in either case. 'q' occurs only after the
  // tab, and system-menu or other flags get 0, which leaves the key to the default handling.
  struct Case {
    UINT ch, flags;
    LRESULT result;
  } cases[] = {{'b', MF_POPUP, 0x20002}, {'C', MF_POPUP, 0x20001},        {'c', 0, 0x20001},
               {'q', MF_POPUP, 0},       {'b', MF_SYSMENU | MF_POPUP, 0}, {'b', MF_GRAYED, 0}};
  for (const Case& c : cases) EXPECT_EQ(OnMenuCharXP(menu.m_hMenu, c.ch, c.flags), c.result) << char(c.ch);
}

TEST_F(MenuXP, TheLastConversionsTextWinsForACommandAndIconsComeFromTheMainToolbar) {
  CToolBarCtrl toolbar;
  ASSERT_TRUE(toolbar.Create(WS_CHILD, CRect(0, 0, 100, 30), &owner, 26151));
  CImageList images;
  images.Create(16, 16, ILC_COLOR32, 1, 1);
  CBitmap red;
  red.CreateBitmap(16, 16, 1, 32, nullptr);
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&red);
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 0));
    // A bitmap must not be selected into a DC when it is added to an image list.
    dc.SelectObject(old);
  }
  images.Add(&red, RGB(255, 0, 255));
  toolbar.SetImageList(&images);
  // The button has image 0 and the same command ID as the menu items below; that ID links a menu
  // item to its icon.
  TBBUTTON button{0, 33031, TBSTATE_ENABLED, BTNS_BUTTON};
  toolbar.AddButtons(1, &button);
  g_pMainToolBar = &toolbar;

  CMenu first, second;
  first.CreatePopupMenu();
  first.AppendMenu(MF_STRING, 33031, "打开");
  second.CreatePopupMenu();
  second.AppendMenu(MF_STRING, 33031, "打开文件");
  SetOwnerDrawMenu(&owner, first.m_hMenu, true, false);
  SetOwnerDrawMenu(&owner, second.m_hMenu, true, false);
  // Reads the first menu after the second was converted: the text is kept by command, so the later
  // conversion replaced it for both.
  CXPMenuItemInfo shown(first.m_hMenu, 0, true);
  EXPECT_STREQ(shown.m_text, "打开文件") << "both menus show the text converted last";
  EXPECT_EQ(shown.m_hImages, images.m_hImageList);
  EXPECT_EQ(shown.m_image, 0);

  // Painted: the icon strip and background, the red icon at (3,3); selected, the fill and the icon lifted.
  auto paint = [&](UINT state, Picture& picture) {
    MEASUREITEMSTRUCT m = MenuMeasure(first.m_hMenu, 0);
    DRAWITEMSTRUCT d{ODT_MENU,
                     0,
                     33031,
                     ODA_DRAWENTIRE,
                     state,
                     HWND(first.m_hMenu),
                     picture.dc(),
                     CRect(0, 0, int(m.itemWidth), int(m.itemHeight)),
                     0};
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ::GetMenuItemInfo(first.m_hMenu, 0, TRUE, &info);
    // The drawing function gets the item's data here, as in a real WM_DRAWITEM.
    d.itemData = info.dwItemData;
    return DrawMenuItemXP(&d, owner.m_hWnd);
  };
  Picture normal(120, 30), selected(120, 30);
  ASSERT_TRUE(paint(0, normal));
  // The strip covers x = 20 and has ended by x = 25, where the background shows.
  EXPECT_EQ(normal.At(20, 1), kMenuIconStrip);
  EXPECT_EQ(normal.At(25, 1), kMenuBackground);
  EXPECT_EQ(normal.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(normal.At(2, 2), kMenuIconStrip);
  ASSERT_TRUE(paint(ODS_SELECTED, selected));
  EXPECT_EQ(selected.At(25, 1), kMenuSelectedFill);
  EXPECT_EQ(selected.At(2, 2), RGB(255, 0, 0)) << "lifted by one pixel";
  // The 16-pixel icon lifted to (2, 2) ends at 17, so (19, 19) shows only the shadow.
  EXPECT_EQ(selected.At(19, 19), ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 50, -66)) << "its shadow below right";

  DRAWITEMSTRUCT notMenu{ODT_BUTTON};
  EXPECT_FALSE(DrawMenuItemXP(&notMenu, owner.m_hWnd));
  // The global points to this test's local toolbar and must not outlive it.
  g_pMainToolBar = nullptr;
}
}  // namespace
