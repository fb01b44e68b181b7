// The phase sort dialog: the dates' check, the range it shows and takes,
// and the sort types.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/tools/PhaseSort.h"
#include "quotation/tools/ToolSupport.h"
#include "support.h"

namespace phase_sort_tests {

class PhaseSort : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    CPhaseSortItem::ReleaseRanges();
  }
  static CString Text(CWnd& dialog, UINT id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
  }
  std::vector<std::string> told;
};

// An end before the start is refused and the dialog stays; without a page
// frame nothing is sent and it stays too; the range comes from code 1 and
// goes back with code 3; cancel releases it.
TEST_F(PhaseSort, DatesRangeAndCancel) {
  CPhaseSortItem dialog(nullptr);
  dialog.m_startDate = 20261202;
  dialog.m_endDate = 20261201;
  const INT_PTR result = tooltest::RunModal(
      [&] { return dialog.DoModal(); }, "阶段排序",
      [&](HWND box) {
        EXPECT_STREQ("目前空，请选择", Text(dialog, CPhaseSortItem::RangeText).GetString());
        EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(CPhaseSortItem::ExactBox));
        EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(1336));
        ::SendMessage(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(std::vector<std::string>{"起始时间设置错误"}, told);
        EXPECT_TRUE(::IsWindowVisible(box));

        StockAreaList chosen;
        for (const char* name : {"自选股", "热门板块"}) {
          auto area = std::make_unique<StockArea>();
          area->name = name;
          chosen.push_back(std::move(area));
        }
        dialog.SendMessage(tools::CompileDataMessage(), 1, reinterpret_cast<LPARAM>(&chosen));
        EXPECT_STREQ("自选股,热门板块", Text(dialog, CPhaseSortItem::RangeText).GetString());
        const auto* held =
            reinterpret_cast<const StockAreaList*>(dialog.SendMessage(tools::CompileDataMessage(), 3, 0));
        ASSERT_NE(nullptr, held);
        EXPECT_EQ(2u, held->size());
        EXPECT_NE(held, &chosen) << "copies of the given entries";

        // equal dates pass the check; without a page frame the dialog stays
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1877, BN_CLICKED), 0);
        EXPECT_EQ(1, dialog.SortType());
        told.clear();
        CPhaseSortItem::Ranges();
        ::SendMessage(::GetDlgItem(box, CPhaseSortItem::EndPicker), DTM_SETSYSTEMTIME, GDT_VALID, [] {
          static SYSTEMTIME time{};
          time.wYear = 2026, time.wMonth = 12, time.wDay = 2;
          return reinterpret_cast<LPARAM>(&time);
        }());
        ::SendMessage(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(::IsWindowVisible(box));
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_STREQ("目前空，请选择", dialog.RangeLine().GetString()) << "cancel released the range";
}

// Without a preset start the pickers show the 30 days up to the end (today
// without a preset end), so that OK at once ranks over stored bars.
TEST_F(PhaseSort, WithoutAPresetStartTheRangeIsTheThirtyDaysUpToTheEnd) {
  const CTime now = CTime::GetCurrentTime(), before = now - CTimeSpan(30, 0, 0, 0);
  const int32_t today = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
  const int32_t monthAgo = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
  struct Case {
    int32_t presetEnd, start, end;
  } cases[] = {{0, monthAgo, today}, {20260305, 20260203, 20260305}, {20260101, 20251202, 20260101}};
  for (const Case& c : cases) {
    CPhaseSortItem dialog(nullptr);
    dialog.m_endDate = c.presetEnd;
    int32_t shown[2] = {};
    tooltest::RunModal([&] { return dialog.DoModal(); }, "阶段排序",
                       [&](HWND box) {
                         const UINT pickers[2] = {CPhaseSortItem::StartPicker, CPhaseSortItem::EndPicker};
                         for (int i = 0; i < 2; ++i) {
                           SYSTEMTIME time{};
                           ::SendMessage(::GetDlgItem(box, pickers[i]), DTM_GETSYSTEMTIME, 0,
                                         reinterpret_cast<LPARAM>(&time));
                           shown[i] = time.wYear * 10000 + time.wMonth * 100 + time.wDay;
                         }
                         ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                       });
    EXPECT_EQ(c.start, shown[0]) << c.presetEnd;
    EXPECT_EQ(c.end, shown[1]) << c.presetEnd;
  }
}

// "用户自定义" without the formula library to pick from goes back to the
// type before.
TEST_F(PhaseSort, AnUnpickedIndicatorRestoresTheSortType) {
  CPhaseSortItem dialog(nullptr);
  tooltest::RunModal([&] { return dialog.DoModal(); }, "阶段排序",
                     [&](HWND box) {
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1370, BN_CLICKED), 0);
                       dialog.CheckDlgButton(1370, BST_UNCHECKED);
                       dialog.CheckDlgButton(1164, BST_CHECKED);
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1164, BN_CLICKED), 0);
                       EXPECT_EQ(3, dialog.SortType());
                       EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(1370));
                       EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(box, CPhaseSortItem::IndicatorText)));
                       ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                     });
}

// Both dates show whole, the day's "日" too, beside the picker's button.
TEST_F(PhaseSort, TheDatesShowWhole) {
  CPhaseSortItem dialog(nullptr);
  dialog.m_startDate = 20261128;
  dialog.m_endDate = 20261231;
  tooltest::RunModal(
      [&] { return dialog.DoModal(); }, "阶段排序",
      [&](HWND box) {
        for (UINT id : {CPhaseSortItem::StartPicker, CPhaseSortItem::EndPicker}) {
          HWND picker = ::GetDlgItem(box, id);
          ASSERT_TRUE(picker) << id;
          const CString shown = Text(dialog, id);
          EXPECT_EQ(14, shown.GetLength()) << shown.GetString();
          EXPECT_EQ("日", std::string(shown.Right(2))) << shown.GetString();
          HDC dc = ::GetDC(picker);
          HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(picker, WM_GETFONT, 0, 0)));
          SIZE size{};
          ::GetTextExtentPoint32(dc, shown, shown.GetLength(), &size);
          ::SelectObject(dc, old);
          ::ReleaseDC(picker, dc);
          RECT client{};
          ::GetClientRect(picker, &client);
          EXPECT_LE(2 + size.cx, client.right - ::GetSystemMetrics(SM_CXVSCROLL)) << id << " " << shown.GetString();
        }
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
}

// A default market the server does not list reads as the server names the
// other one, so that the range reads in one form; without a served name of
// the exchanges' wording the selections' own names.
TEST_F(PhaseSort, AnUnservedDefaultMarketIsNamedAsTheServerNamesTheOther) {
  struct Case {
    int32_t type;
    const char* servedOther;
    const char* name;
  } cases[] = {
      {0x1201, "上证A股", "深证A股"},  {0x1101, "深证A股", "上证A股"}, {0x1201, "上海Ａ股", "深圳Ａ股"},
      {0x1201, "", "深证Ａ股"},        {0x1101, "", "上证Ａ股"},       {0x1201, "沪市A股", "深证Ａ股"},
      {0x1201, "深证A股", "深证Ａ股"}, {0x6101, "上证A股", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.name, CPhaseSortItem::UnservedMarketName(c.type, c.servedOther).GetString())
        << std::hex << c.type << " " << c.servedOther;
}

}  // namespace phase_sort_tests
