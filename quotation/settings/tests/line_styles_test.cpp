// Line styles: the colour item's pen dialog, the line style page and the
// level page of a line study's properties, driven in their windows.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/settings/LineStyles.h"
#include "quotation/views/BaseView.h"

namespace line_styles_tests {

namespace t = platform::test;

// Runs a modal window; `step` runs once on it and ends it.
INT_PTR RunOnce(const std::function<INT_PTR()>& run, const std::function<void(HWND)>& step) {
  bool done = false;
  t::SetModalHandler([&](HWND modal) {
    if (done) return;
    done = true;
    step(modal);
  });
  const INT_PTR result = quotetests::RunInHandler(run);
  t::SetModalHandler(nullptr);
  return result;
}

int Selection(HWND window, int id) { return int(::SendDlgItemMessage(window, id, CB_GETCURSEL, 0, 0)); }

}  // namespace line_styles_tests

using namespace line_styles_tests;

// The item's width is selected and a pen style of -1 none; OK without a
// choice keeps -1, a chosen style replaces it.
TEST(LineStyleDialog, ReplacesOnlyWhatTheListsHaveSelected) {
  ColorProperty item(7, RGB(1, 2, 3), -1, 3, "均线");
  CDlgSetLineStyle dialog(&item, nullptr);
  int width = -2, style = -2;
  EXPECT_EQ(IDOK, RunOnce([&] { return dialog.DoModal(); },
                          [&](HWND modal) {
                            width = Selection(modal, linestyles::WidthList);
                            style = Selection(modal, linestyles::StyleList);
                            ::SendMessage(modal, WM_COMMAND, IDOK, 0);
                          }));
  EXPECT_EQ(2, width) << "the widths run from 1";
  EXPECT_EQ(-1, style);
  EXPECT_EQ(-1, item.penStyle);
  EXPECT_EQ(3, item.penWidth);

  CDlgSetLineStyle again(&item, nullptr);
  RunOnce([&] { return again.DoModal(); },
          [&](HWND modal) {
            ::SendDlgItemMessage(modal, linestyles::StyleList, CB_SETCURSEL, 2, 0);  // the third: dashed
            ::SendDlgItemMessage(modal, linestyles::WidthList, CB_SETCURSEL, 0, 0);
            ::SendMessage(modal, WM_COMMAND, IDOK, 0);
          });
  EXPECT_EQ(PS_DASH, item.penStyle);
  EXPECT_EQ(1, item.penWidth);
}

// The page shows its state in its lists; it refuses to apply while a list
// has no selection, and takes the chosen colour and the text otherwise.
TEST(LineStylePage, TakesTheChosenWidthColourStyleAndText) {
  CLineStylePage page;
  page.width = 2;
  page.colour = 0x00FF00;
  page.penStyle = PS_DOT;
  page.textAllowed = 1;
  page.text = "支撑";
  CPropertySheet sheet("属性");
  sheet.AddPage(&page);
  std::vector<int> shown;
  BOOL refused = TRUE, applied = FALSE;
  bool textEnabled = false;
  RunOnce([&] { return sheet.DoModal(); },
          [&](HWND modal) {
            HWND p = page.GetSafeHwnd();
            shown = {Selection(p, linestyles::WidthList), Selection(p, linestyles::ColourList),
                     Selection(p, linestyles::StyleList)};
            textEnabled = ::IsWindowEnabled(::GetDlgItem(p, linestyles::TextEdit)) != FALSE;
            ::SendDlgItemMessage(p, linestyles::ColourList, CB_SETCURSEL, -1, 0);
            refused = page.OnApply();
            ::SendDlgItemMessage(p, linestyles::ColourList, CB_SETCURSEL, 5, 0);  // red
            ::SetDlgItemText(p, linestyles::TextEdit, "压力");
            ::SendDlgItemMessage(p, linestyles::ExtendRight, BM_SETCHECK, BST_CHECKED, 0);
            applied = page.OnApply();
            ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
          });
  EXPECT_EQ((std::vector<int>{1, 3, 1}), shown);
  EXPECT_TRUE(textEnabled);
  EXPECT_FALSE(refused);
  EXPECT_TRUE(applied);
  EXPECT_EQ(COLORREF(0x0000FF), page.colour);
  EXPECT_EQ(2, page.width);
  EXPECT_EQ(PS_DOT, page.penStyle);
  EXPECT_EQ(CString("压力"), page.text);
  EXPECT_EQ(1, page.extendRight);
}

// Positive levels are ticked and shown; a negative one becomes 0; an
// unticked level is emptied; the study keeps the positive ones first.
TEST(LineStatPage, KeepsThePositiveLevelsFirst) {
  CLineStatPage page;
  page.levels[0] = 0.382;
  page.levels[2] = 0.618;
  page.levels[4] = 0.5;
  CPropertySheet sheet("属性");
  sheet.AddPage(&page);
  bool firstTicked = false, secondEnabled = true;
  std::string fifthAfterUntick = "?";
  RunOnce([&] { return sheet.DoModal(); },
          [&](HWND modal) {
            HWND p = page.GetSafeHwnd();
            firstTicked = ::IsDlgButtonChecked(p, linestyles::FirstLevelCheck) == BST_CHECKED;
            secondEnabled = ::IsWindowEnabled(::GetDlgItem(p, linestyles::FirstLevelEdit + 1)) != FALSE;
            ::CheckDlgButton(p, linestyles::FirstLevelCheck + 4, BST_UNCHECKED);
            ::SendMessage(p, WM_COMMAND, MAKEWPARAM(linestyles::FirstLevelCheck + 4, BN_CLICKED), 0);
            fifthAfterUntick = t::Text(::GetDlgItem(p, linestyles::FirstLevelEdit + 4));
            ::CheckDlgButton(p, linestyles::FirstLevelCheck + 7, BST_CHECKED);
            ::SendMessage(p, WM_COMMAND, MAKEWPARAM(linestyles::FirstLevelCheck + 7, BN_CLICKED), 0);
            ::SetDlgItemText(p, linestyles::FirstLevelEdit + 7, "-2");
            page.UpdateData(TRUE);
            ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
          });
  EXPECT_TRUE(firstTicked);
  EXPECT_FALSE(secondEnabled);
  EXPECT_EQ("", fifthAfterUntick);
  double packed[linestyles::LevelCount];
  page.PackedLevels(packed);
  EXPECT_DOUBLE_EQ(0.382, packed[0]);
  EXPECT_DOUBLE_EQ(0.618, packed[1]);
  for (int i = 2; i < linestyles::LevelCount; ++i) EXPECT_EQ(0, packed[i]) << i;
  EXPECT_EQ(0, page.levels[7]) << "a negative level becomes 0";
}

// The line's properties sheet: the style page shows the line's pen and the
// level page its levels (only when it has levels); OK hands back what the
// user chose on both pages, Cancel leaves the values as they were.
TEST(LinePropertySheet, OkHandsBackTheChosenPenAndLevelsCancelKeepsThem) {
  baseview::LinePropertyValues values;
  values.style = baseview::LineStyleRecord{PS_DASH, 2, 0, 0x00FF00};
  values.hasLevels = true;
  values.levels[0] = 0.5;
  std::string caption;
  std::vector<int> shown;
  bool secondPage = false, levelTicked = false;
  const INT_PTR ok =
      RunOnce([&] { return linestyles::RunLinePropertySheet(nullptr, values) ? IDOK : IDCANCEL; },
              [&](HWND sheet) {
                caption = t::Text(sheet);
                HWND p = (HWND)::SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
                shown = {Selection(p, linestyles::WidthList), Selection(p, linestyles::ColourList),
                         Selection(p, linestyles::StyleList)};
                ::SendDlgItemMessage(p, linestyles::ColourList, CB_SETCURSEL, 5, 0);  // red
                ::SendDlgItemMessage(p, linestyles::WidthList, CB_SETCURSEL, 3, 0);   // 4
                secondPage = ::SendMessage(sheet, PSM_SETCURSEL, 1, 0) != 0;
                HWND levels = (HWND)::SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
                levelTicked = ::IsDlgButtonChecked(levels, linestyles::FirstLevelCheck) == BST_CHECKED;
                ::CheckDlgButton(levels, linestyles::FirstLevelCheck + 3, BST_CHECKED);
                ::SendMessage(levels, WM_COMMAND, MAKEWPARAM(linestyles::FirstLevelCheck + 3, BN_CLICKED), 0);
                ::SetDlgItemText(levels, linestyles::FirstLevelEdit + 3, "1.25");
                ::SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
              });
  EXPECT_EQ(IDOK, ok);
  EXPECT_EQ("属性", caption);
  EXPECT_EQ((std::vector<int>{1, 3, 2}), shown) << "width 2, green, dashed";
  EXPECT_TRUE(secondPage);
  EXPECT_TRUE(levelTicked);
  EXPECT_EQ(PS_DASH, values.style.penStyle);
  EXPECT_EQ(4, values.style.width);
  EXPECT_EQ(0u, values.style.reserved);
  EXPECT_EQ(0x0000FFu, values.style.colour);
  EXPECT_DOUBLE_EQ(0.5, values.levels[0]);
  EXPECT_DOUBLE_EQ(1.25, values.levels[3]);

  // a line without levels has the style page only; Cancel changes nothing
  baseview::LinePropertyValues plain;
  plain.style = baseview::LineStyleRecord{PS_SOLID, 1, 0, 0xFF0000};
  bool levelPage = true;
  const INT_PTR cancelled = RunOnce([&] { return linestyles::RunLinePropertySheet(nullptr, plain) ? IDOK : IDCANCEL; },
                                    [&](HWND sheet) {
                                      HWND p = (HWND)::SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
                                      ::SendDlgItemMessage(p, linestyles::ColourList, CB_SETCURSEL, 5, 0);
                                      levelPage = ::SendMessage(sheet, PSM_SETCURSEL, 1, 0) != 0;
                                      ::SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                                    });
  EXPECT_EQ(IDCANCEL, cancelled);
  EXPECT_FALSE(levelPage);
  EXPECT_EQ(0xFF0000u, plain.style.colour);
  EXPECT_EQ(1, plain.style.width);
}
