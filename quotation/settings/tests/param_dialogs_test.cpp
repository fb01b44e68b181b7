// The small parameter dialogs driven as a user does: the length of the
// multi-period line and the frame's question before it switches, the
// big-order class and the strength report's day counts.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/settings/ParamDialogs.h"
#include "quotation/shell/FrameCommands.h"

namespace {

namespace t = platform::test;
using namespace paramdialogs;
using quotetests::RunModalInHandler;

std::string ControlText(HWND dialog, int id) { return t::Text(t::FindControl(dialog, id)); }
void Type(HWND dialog, int id, const char* text) { ::SetWindowText(t::FindControl(dialog, id), text); }
void Press(HWND dialog, int id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
void Tick(HWND dialog, int id) {
  HWND box = t::FindControl(dialog, id);
  ::SendMessage(box, BM_SETCHECK, ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                0);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

// Runs `dialog` modally; each step runs once, in order, on the dialog's
// window while its loop idles; a step may end the dialog. The boxes the
// dialog shows are recorded and answered with OK.
class Steps {
 public:
  explicit Steps(std::vector<std::function<void(HWND)>> steps) : steps_(std::move(steps)) {
    t::ClearMessageBoxes();
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT type) {
      boxes.push_back(caption + "|" + text);
      return IDOK;
    });
    t::SetModalHandler([this](HWND modal) {
      if (next_ < steps_.size()) steps_[next_++](modal);
    });
  }
  ~Steps() {
    t::SetModalHandler({});
    t::SetMessageBoxHandler(nullptr);
  }
  INT_PTR Run(CDialog& dialog) { return RunModalInHandler(dialog); }
  std::vector<std::string> boxes;

 private:
  std::vector<std::function<void(HWND)>> steps_;
  size_t next_ = 0;
};

class ParamDialogs : public ::testing::Test {
 protected:
  ParamDialogs() : app_("Quotation") {
    profile_ = folder_.Windows("Setting/Orionel.ini");
    app_.m_pszProfileName = profile_;
    WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "");
  }
  int Stored(const char* key, int fallback = -1) {
    return static_cast<int>(app_.GetProfileInt(MultiPeriodSection, key, fallback));
  }
  TempProgramFolder folder_;
  CWinApp app_;
  CString profile_;
};

}  // namespace

// With nothing stored the length is 10 days; ticking "多分钟线" shows the
// stored minutes (3), a typed length of the other state is dropped, and OK
// stores only the shown state's length and the state.
TEST_F(ParamDialogs, TheMultiPeriodLengthShowsTheStoredLengthOfEachStateAndStoresTheShownOne) {
  std::vector<std::string> seen;
  auto look = [&](HWND d) { seen.push_back(ControlText(d, LengthEdit) + ControlText(d, UnitLabel)); };
  {
    Steps steps({look, [](HWND d) { Type(d, LengthEdit, "25"); }, [](HWND d) { Tick(d, MinutesCheck); }, look,
                 [](HWND d) { Tick(d, MinutesCheck); }, look, [](HWND d) { Tick(d, MinutesCheck); },
                 [](HWND d) { Type(d, LengthEdit, "7"); }, [](HWND d) { Press(d, IDOK); }});
    CInputMultiPeriod dialog;
    EXPECT_EQ(IDOK, steps.Run(dialog));
    EXPECT_TRUE(steps.boxes.empty());
  }
  EXPECT_EQ((std::vector<std::string>{"10日", "3分", "10日"}), seen) << "the typed 25 days are not kept";
  EXPECT_EQ(1, Stored("多周期类型"));
  EXPECT_EQ(7, Stored("多分钟"));
  EXPECT_EQ(-1, Stored("多日线天数")) << "the days are left as they were";

  // The next time it opens on the minutes; a length that is no number
  // keeps it open with the layer's number message, and Cancel stores
  // nothing.
  seen.clear();
  Steps steps({look, [](HWND d) { Type(d, LengthEdit, "x"); }, [](HWND d) { Press(d, IDOK); },
               [](HWND d) { Press(d, IDCANCEL); }});
  CInputMultiPeriod dialog;
  EXPECT_EQ(IDCANCEL, steps.Run(dialog));
  EXPECT_EQ((std::vector<std::string>{"7分"}), seen);
  EXPECT_EQ(1u, steps.boxes.size());
  EXPECT_EQ(7, Stored("多分钟"));
}

// The frame asks for the length before it switches to the multi-period
// line and switches only after OK; a switch it makes itself is not asked.
TEST_F(ParamDialogs, TheFrameSwitchesToTheMultiPeriodLineOnlyAfterTheLengthIsConfirmed) {
  InstallParamDialogs();
  std::vector<UINT> forwarded;
  auto give = [&](UINT id) {
    quotetests::RunInHandler([&] {
      if (qshell::ConfirmFrameCommand(id, nullptr)) forwarded.push_back(id);
      return INT_PTR(0);
    });
  };
  {
    Steps steps({[](HWND d) { Press(d, IDCANCEL); }});
    give(29863);
  }
  EXPECT_TRUE(forwarded.empty()) << "cancelled, the period stays";
  {
    Steps steps({[](HWND d) { Type(d, LengthEdit, "12"); }, [](HWND d) { Press(d, IDOK); }});
    give(29863);
  }
  EXPECT_EQ((std::vector<UINT>{29863}), forwarded);
  EXPECT_EQ(12, Stored("多日线天数"));
  {
    bool asked = false;
    t::SetModalHandler([&](HWND d) {
      asked = true;
      Press(d, IDCANCEL);
    });
    qshell::MultiPeriodPromptOff off;
    EXPECT_FALSE(qshell::MultiPeriodPromptEnabled());
    give(29863);
    t::SetModalHandler({});
    EXPECT_FALSE(asked);
  }
  EXPECT_TRUE(qshell::MultiPeriodPromptEnabled());
  {
    Steps none({[](HWND d) { Press(d, IDCANCEL); }});
    give(29862);  // another period asks nothing
  }
  EXPECT_EQ((std::vector<UINT>{29863, 29863, 29862}), forwarded);
  qshell::SetMultiPeriodPrompt(nullptr);
}

// The class must be a range within 4 to 30000 hundreds of lots, the order
// checked first; a refusal keeps the dialog open with the typed values.
TEST_F(ParamDialogs, TheBigOrderClassTakesOnlyARangeWithinItsLimits) {
  const std::string order = "错误|您设置的区间不是有效区间，右区间必须大于左区间！";
  const std::string range = "错误|您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕";
  struct Case {
    const char *left, *right;
    std::string box;  // empty: accepted
  } cases[] = {{"4", "30000", ""},    {"3", "100", range},     {"10", "30001", range},
               {"500", "500", order}, {"40000", "100", order}, {"12", "abc", "*"}};
  for (const Case& c : cases) {
    int16_t pair[2] = {-1, -1};
    CDlgMassSetting dialog;
    dialog.m_pResult = pair;
    Steps steps({[&](HWND d) {
                   Type(d, LeftEdit, c.left);
                   Type(d, RightEdit, c.right);
                   Press(d, IDOK);
                 },
                 [](HWND d) { Press(d, IDCANCEL); }});
    const INT_PTR result = steps.Run(dialog);
    if (c.box.empty()) {
      EXPECT_EQ(IDOK, result) << c.left << "-" << c.right;
      EXPECT_TRUE(steps.boxes.empty());
      EXPECT_EQ(atoi(c.left), pair[0]);
      EXPECT_EQ(atoi(c.right), pair[1]);
      continue;
    }
    EXPECT_EQ(IDCANCEL, result) << c.left << "-" << c.right;
    ASSERT_EQ(1u, steps.boxes.size()) << c.left << "-" << c.right;
    if (c.box != "*") {
      EXPECT_EQ(c.box, steps.boxes[0]);
    }
    EXPECT_EQ(-1, pair[0]) << "nothing reaches the caller";
  }
  // Without a result pair it closes with OK and changes nothing.
  CDlgMassSetting bare;
  bare.m_nLeft = 10, bare.m_nRight = 20;
  Steps steps({[](HWND d) { Press(d, IDOK); }});
  EXPECT_EQ(IDOK, steps.Run(bare));
}

// The day counts: unchanged they end as cancelled (no recalculation), the
// first count out of its range warns and leaves the later ones unread, the
// defaults button refills the edits, and a short array of the caller gets
// all five counts.
TEST_F(ParamDialogs, TheStrengthReportsDayCountsAreCheckedInOrderAndEndOkOnlyWhenChanged) {
  {
    std::vector<int32_t> days{3, 5, 10, 20, 60};
    CTableParamSetting dialog(nullptr, &days);
    Steps steps({[](HWND d) { Press(d, IDOK); }});
    EXPECT_EQ(IDCANCEL, steps.Run(dialog));
  }
  struct Case {
    std::vector<const char*> typed;  // the five edits
    std::string box;
    std::vector<int32_t> working;  // after the refused OK
  } cases[] = {
      {{"0", "99", "10", "20", "60"}, "提示|区间1设置错误，只能设置1~20之间的值!", {0, 5, 10, 20, 60}},
      {{"3", "41", "10", "20", "60"}, "提示|区间2设置错误，只能设置1~40之间的值!", {3, 41, 10, 20, 60}},
      {{"3", "5", "81", "20", "60"}, "提示|区间3设置错误，只能设置1~80之间的值!", {3, 5, 81, 20, 60}},
      {{"3", "5", "10", "181", "60"}, "提示|区间4设置错误，只能设置1~180之间的值!", {3, 5, 10, 181, 60}},
      {{"3", "5", "10", "20", "400"}, "提示|区间5设置错误，只能设置1~360之间的值!", {3, 5, 10, 20, 400}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> days{3, 5, 10, 20, 60};
    CTableParamSetting dialog(nullptr, &days);
    Steps steps({[&](HWND d) {
                   for (int i = 0; i < 5; ++i) Type(d, DayEdits[i], c.typed[i]);
                   Press(d, IDOK);
                 },
                 [](HWND d) { Press(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, steps.Run(dialog));
    EXPECT_EQ((std::vector<std::string>{c.box}), steps.boxes);
    EXPECT_EQ(c.working, dialog.Working()) << c.box;
    EXPECT_EQ((std::vector<int32_t>{3, 5, 10, 20, 60}), days);
  }
  std::vector<int32_t> shortDays{1, 2, 3};
  CTableParamSetting dialog(nullptr, &shortDays);
  std::vector<std::string> shown;
  Steps steps({[&](HWND d) {
    for (int id : DayEdits) shown.push_back(ControlText(d, id));
    Type(d, DayEdits[0], "9");
    Press(d, DefaultsButton);
    for (int id : DayEdits) shown.push_back(ControlText(d, id));
    Type(d, DayEdits[4], "90");
    Press(d, IDOK);
  }});
  EXPECT_EQ(IDOK, steps.Run(dialog));
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "0", "0", "3", "5", "10", "20", "60"}), shown);
  EXPECT_EQ((std::vector<int32_t>{3, 5, 10, 20, 90}), shortDays);
}

// The strength report's 29932 runs the day counts dialog over the report's
// counts: OK with a change gives the report the five counts, Cancel keeps
// them.
TEST_F(ParamDialogs, TheStrengthReportsDayCountsAreEditedInTheirDialog) {
  InstallParamDialogs();
  CGridIntensityReport report(0);
  report.Periods() = {3, 5, 10, 20, 60};
  {
    Steps steps({[](HWND d) {
      Type(d, DayEdits[4], "90");
      Press(d, IDOK);
    }});
    EXPECT_TRUE(quotetests::RunInHandler([&] { return INT_PTR(report.EditPeriods()); }));
  }
  EXPECT_EQ((std::vector<long>{3, 5, 10, 20, 90}), report.Periods());
  {
    Steps steps({[](HWND d) {
      Type(d, DayEdits[0], "7");
      Press(d, IDCANCEL);
    }});
    EXPECT_FALSE(quotetests::RunInHandler([&] { return INT_PTR(report.EditPeriods()); }));
  }
  EXPECT_EQ((std::vector<long>{3, 5, 10, 20, 90}), report.Periods());
  SetPeriodsEditor(nullptr);
}
