// The menu base's ids and texts, and the sheet base's help key and buttons.
#include <gtest/gtest.h>

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/controls/gallery/gallery_resource.h"
#include "support.h"

namespace {
// The insert at position 0 pushes the first item to position 1, so the two zero ids below belong
// to "也无" and "无编号", in that order. An id of -1 is stored as 0.
TEST(QelMenu, MinusOneMeansNoIdAndModifyNeedsAKnownId) {
  CQelMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, UINT_PTR(-1), "无编号"));
  EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, UINT_PTR(-1), "也无"));
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 32900, "行情"));
  EXPECT_EQ(menu.GetMenuItemID(0), 0u);
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_TRUE(menu.ModifyMenu("报价", 32900));
  CString text;
  menu.GetMenuString(32900, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "报价");
  EXPECT_FALSE(menu.ModifyMenu("无", 4711));
  EXPECT_TRUE(menu.SetItemTexts(0, "a", "b", "c"));
}

class Page : public CQelPropertyPage {
 public:
  Page() : CQelPropertyPage(IDD_QV_NESTED, 0) {
    // The page's caption becomes the second half of the sheet's help key: "系统设置" and "颜色" join as
    // "[系统设置-颜色]".
    m_strCaption = "颜色";
    m_psp.dwFlags |= PSP_USETITLE;
  }
};

TEST(PropertySheet, TheHelpKeyNamesSheetAndPageAndThePagesButtonsAreSkinned) {
  ProgramFolder folder;
  ::WritePrivateProfileString("其他", "1", "x", folder.SettingFile("HelpID.cfg").c_str());
  Page page;
  CQVPropertySheetBase sheet("系统设置");
  // The sheet keeps using the page after this call, so the page is declared first and outlives it.
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
  EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTEXTHELP);
  EXPECT_STREQ(sheet.HelpKey(), "[系统设置-颜色]");
  EXPECT_NE(page.ControlManager().Find(::GetDlgItem(page.m_hWnd, IDC_QV_INNER)), nullptr);
  CRect w;
  sheet.GetWindowRect(&w);
  // A non-client mouse message carries screen coordinates, so the window rectangle is used
  // unconverted. The point, 66 pixels in from the right edge and 5 down, must fall on the
  // caption's help button.
  sheet.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(w.right - 66, w.top + 5));
  EXPECT_NE(folder.ReadSettingFile("HelpID.cfg").find("[系统设置-颜色]"), std::string::npos);
  ASSERT_NE(CQVDataTip::VisibleTip(), nullptr);
  EXPECT_TRUE(CQVDataTip::VisibleTip()->Style() & DTF_PINNED);
  CQVDataTip::VisibleTip()->HideTip();
  // A modeless sheet shows none of its buttons.
  for (int id : {IDOK, IDCANCEL, 12321, IDHELP})
    if (CWnd* b = sheet.GetDlgItem(id)) {
      // An id with no control on the sheet is passed over; only buttons that exist must be hidden.
      EXPECT_FALSE(b->IsWindowVisible()) << id;
    }
  sheet.DestroyWindow();
}
}  // namespace
