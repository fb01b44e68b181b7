// The cost distribution settings: the lists of day counts, their limit,
// the algorithm and what is stored.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/tools/CostSettings.h"
#include "support.h"

namespace cost_settings_tests {

// The cost settings, the chart flags and the application's profile name are shared by the whole
// process. SetUp keeps their values and points the profile at a file in the test's own folder;
// TearDown puts them back, so no test sees another's changes.
class CostSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AfxGetApp()) app = std::make_unique<CWinApp>("QuoteTest");
    // The application holds only a raw pointer to the name, so the text lives in this member.
    // TearDown restores the old pointer before the member is destroyed.
    profile = platform::WindowsPath(folder.Setting("Orionel.ini")).c_str();
    keptProfile = AfxGetApp()->m_pszProfileName;
    AfxGetApp()->m_pszProfileName = profile;
    saved = GetMoveCostSettings();
    flags = GetPublicData()->chartFlags;
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    AfxGetApp()->m_pszProfileName = keptProfile;
    GetMoveCostSettings() = saved;
    GetPublicData()->chartFlags = flags;
    platform::test::SetMessageBoxHandler(nullptr);
  }
  static std::vector<std::string> Items(CListBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }
  tooltest::ProgramFolder folder;
  std::unique_ptr<CWinApp> app;
  CString profile;
  LPCSTR keptProfile = nullptr;
  MoveCostSettings saved;
  uint64_t flags = 0;
  std::vector<std::string> told;
};

// A -1 marks a free slot. The used values 10, 3 and 5 are sorted to the front, the free slots go
// to the end, and the count is worked out anew from the 0 passed in.
TEST(MoveCostLists, CompactSortsAndCounts) {
  int32_t values[10] = {10, -1, 3, -1, -1, -1, -1, -1, -1, 5};
  int32_t count = 0;
  movecost::Compact(values, count);
  EXPECT_EQ(3, count);
  EXPECT_EQ((std::vector<int32_t>{3, 5, 10, -1, -1, -1, -1, -1, -1, -1}), std::vector<int32_t>(values, values + 10));
}

// Adding 5 to {3, 10} gives {3, 5, 10} and is stored; a value already
// listed and an eleventh one are refused; deleting stores too; the
// algorithm alone is not stored.
TEST_F(CostSettings, TheListsOfDayCounts) {
  // A reference, not a copy: the dialog's changes are read through it further down.
  MoveCostSettings& settings = GetMoveCostSettings();
  std::fill(std::begin(settings.recent), std::end(settings.recent), -1);
  settings.recent[0] = 3;
  settings.recent[1] = 10;
  settings.recentCount = 2;
  settings.mode = 1;
  GetPublicData()->chartFlags &= ~uint64_t(0x1000000 | 0x800000);
  CMoveCostDlg dialog(nullptr);
  tooltest::RunModal(
      [&] { return dialog.DoModal(); }, "成本分布设置",
      [&](HWND box) {
        EXPECT_EQ(1, dialog.Tab()) << "活跃度 unless the age view is on";
        EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(CMoveCostDlg::TriangleRadio));
        EXPECT_EQ((std::vector<std::string>{"3天内成本分布", "10天内成本分布"}), Items(dialog.List()));
        EXPECT_TRUE(dialog.AddDays(5));
        EXPECT_EQ((std::vector<std::string>{"3天内成本分布", "5天内成本分布", "10天内成本分布"}), Items(dialog.List()));
        // Read back into a separate struct, so the count checked is the stored one and not the
        // shared settings' own.
        MoveCostSettings stored;
        ASSERT_NE(0, LoadMoveCostData(stored));
        EXPECT_EQ(3, stored.recentCount);
        EXPECT_FALSE(dialog.AddDays(5));
        EXPECT_FALSE(dialog.AddDays(0));
        // Seven values, 20 to 26, join the three listed and fill all ten slots, so 99 is the
        // eleventh. Only that refusal gives a message; those of 5 and 0 are silent.
        for (int days = 20; days < 27; ++days) EXPECT_TRUE(dialog.AddDays(days));
        EXPECT_FALSE(dialog.AddDays(99));
        EXPECT_EQ(std::vector<std::string>{"现在最多只能设置10组数据"}, told);
        // The list now runs 3, 5, 10, 20 and up, so index 1 is the 5, and 10 moves into its place.
        dialog.List().SetCurSel(1);
        EXPECT_TRUE(dialog.DeleteSelected());
        EXPECT_EQ(9, settings.recentCount);
        EXPECT_EQ(10, settings.recent[1]);
        EXPECT_EQ(0, dialog.List().GetCurSel()) << "the item before the deleted one";
        ::SendMessage(box, WM_COMMAND, MAKEWPARAM(CMoveCostDlg::AverageRadio, BN_CLICKED), 0);
        EXPECT_EQ(2, settings.mode);
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
  // Loaded after the dialog has closed: the last store was the deletion, made while the mode was
  // still 1, and neither the radio button nor closing wrote the 2.
  MoveCostSettings stored;
  ASSERT_NE(0, LoadMoveCostData(stored));
  EXPECT_EQ(1, stored.mode) << "the algorithm goes with the next addition or deletion";
  EXPECT_EQ(9, stored.recentCount);
}

}  // namespace cost_settings_tests
