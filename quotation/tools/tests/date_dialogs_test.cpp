// The period dialog of the analysis reports: its checks and its answer of
// whether anything changed.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/tools/DateDialogs.h"
#include "support.h"

namespace {

AreaList Areas(std::initializer_list<const char*> names) {
  AreaList areas;
  for (const char* name : names) {
    auto area = std::make_unique<StockArea>();
    area->name = name;
    areas.push_back(std::move(area));
  }
  return areas;
}

// Runs the dialog over the settings and areas; `steps` on it, then OK.
INT_PTR RunPeriod(ReportPeriodSettings& settings, AreaList* areas, std::function<void(CDlgSelDatetime&)> steps) {
  CDlgSelDatetime dialog(nullptr, &settings, areas);
  return tooltest::RunModal([&] { return dialog.DoModal(); }, "设置更改",
                            [&](HWND) {
                              if (steps) steps(dialog);
                              dialog.SendMessage(WM_COMMAND, IDOK, 0);
                              if (dialog.StateFlags() & QelContinueModal) dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                            });
}

}  // namespace

// Unchanged dates and areas (the same names in another order) with exact
// ex-rights already set: nothing changed; without the flag OK sets it; a
// start date equal to the end is refused; a single date never is.
TEST(PeriodDialog, AnswersWhetherTheSettingsChanged) {
  tooltest::ProgramFolder folder;
  std::vector<std::string> told;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  ReportPeriodSettings exact{ExactExRightsFlag, 20240105, 20240101};
  AreaList areas = Areas({"甲", "乙"});
  EXPECT_EQ(IDCANCEL, RunPeriod(exact, &areas, [](CDlgSelDatetime& d) {
              AreaList reordered = Areas({"乙", "甲"});
              d.SendMessage(tooltest::CompileDataMessage(), 1, reinterpret_cast<LPARAM>(&reordered));
            }));
  ASSERT_EQ(2u, areas.size());
  EXPECT_EQ("乙", std::string(areas[0]->name)) << "the caller's list takes the dialog's";

  ReportPeriodSettings plain{0, 20240105, 20240101};
  EXPECT_EQ(IDOK, RunPeriod(plain, nullptr, nullptr));
  EXPECT_EQ(ExactExRightsFlag, plain.flags);

  ReportPeriodSettings same{ExactExRightsFlag, 20240105, 20240105};
  EXPECT_EQ(IDCANCEL, RunPeriod(same, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"起始时间设置错误。"}), told);

  ReportPeriodSettings single{ExactExRightsFlag, 20240105, 0};
  bool startShown = true;
  EXPECT_EQ(IDOK, RunPeriod(single, nullptr, [&](CDlgSelDatetime& d) {
              startShown = d.GetDlgItem(CDlgSelDatetime::StartPicker)->IsWindowVisible();
              CDlgSelDatetime::SetPickerDate(d.GetDlgItem(CDlgSelDatetime::EndPicker), 20240201);
            }));
  EXPECT_FALSE(startShown);
  EXPECT_EQ(20240201, single.endDate);
  EXPECT_EQ(1u, told.size());
  platform::test::SetMessageBoxHandler(nullptr);
}
