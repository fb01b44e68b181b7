// The Gann views' parameter dialogs driven as a user does: what they show
// of the record, what OK takes into it, the checks of the start price and
// the step, and the views' tool editor they are installed as.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/settings/GannParamDialogs.h"

namespace gann_params_tests {

namespace t = platform::test;
using namespace gannparams;

std::string ControlText(HWND dialog, int id) { return t::Text(t::FindControl(dialog, id)); }
int Selection(HWND dialog, int id) {
  return static_cast<int>(::SendMessage(t::FindControl(dialog, id), CB_GETCURSEL, 0, 0));
}
std::string SelectedText(HWND dialog, int id) {
  HWND list = t::FindControl(dialog, id);
  const int at = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
  if (at < 0) return "";
  char text[64] = {};
  ::SendMessage(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  return text;
}
void Type(HWND dialog, int id, const char* text) { ::SetWindowText(t::FindControl(dialog, id), text); }
void Choose(HWND dialog, int id, int index) { ::SendMessage(t::FindControl(dialog, id), CB_SETCURSEL, index, 0); }
void Press(HWND dialog, int id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
int PickerDate(HWND dialog) {
  SYSTEMTIME time{};
  if (::SendMessage(t::FindControl(dialog, DatePicker), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) !=
      GDT_VALID)
    return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}
void PickDate(HWND dialog, int date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  ::SendMessage(t::FindControl(dialog, DatePicker), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

// Runs the step of each showing of a modal dialog in order (a step may end
// it); the message boxes are recorded and answered with OK.
class DialogSteps {
 public:
  explicit DialogSteps(std::vector<std::function<void(HWND)>> steps) : steps_(std::move(steps)) {
    t::ClearMessageBoxes();
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return IDOK;
    });
    t::SetModalHandler([this](HWND modal) {
      if (next_ < steps_.size()) steps_[next_++](modal);
    });
  }
  ~DialogSteps() {
    t::SetModalHandler({});
    t::SetMessageBoxHandler(nullptr);
  }
  std::vector<std::string> boxes;

 private:
  std::vector<std::function<void(HWND)>> steps_;
  size_t next_ = 0;
};

// A view window over which the views' editor runs.
class EditorView : public CQVView {};

// The square shows the record (its step, grid size, algorithm and
// arrangement selected in their lists) and OK takes what the user chose.
TEST(GannParamDialogs, TheSquareShowsTheRecordAndOkTakesTheChoices) {
  GannSquareParams params;
  params.startPrice = 12.5;
  params.step = 0.1f;  // as the tool keeps it, in single precision
  params.gridSize = 9;
  params.arrangement = 0;
  params.algorithm = 0;
  params.showNumbers = 0;
  std::vector<std::string> seen;
  DialogSteps steps({[&](HWND d) {
    seen = {ControlText(d, SquarePriceEdit),  SelectedText(d, SquareStepList),
            SelectedText(d, GridList),        SelectedText(d, AlgorithmList),
            SelectedText(d, ArrangementList), std::to_string(::IsDlgButtonChecked(d, NumbersCheck))};
    Type(d, SquarePriceEdit, " 8.25 ");
    Choose(d, SquareStepList, 4);   // "10"
    Choose(d, GridList, 9);         // "25 *"
    Choose(d, AlgorithmList, 1);    // support
    Choose(d, ArrangementList, 1);  // column by column
    ::CheckDlgButton(d, NumbersCheck, BST_CHECKED);
    Press(d, IDOK);
  }});
  CGannSquareParamDlg dialog(nullptr, &params);
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  EXPECT_EQ(seen, (std::vector<std::string>{"12.5", "0.1", "9", "阻力位", "逆时针排列 *", "0"}));
  EXPECT_TRUE(steps.boxes.empty());
  EXPECT_DOUBLE_EQ(params.startPrice, 8.25);
  EXPECT_DOUBLE_EQ(params.step, 10);
  EXPECT_EQ(params.gridSize, 25);
  EXPECT_EQ(params.algorithm, 1);
  EXPECT_EQ(params.arrangement, 1);
  EXPECT_EQ(params.showNumbers, 1);
}

// A bad start price or step is named and the dialog stays with the record
// as it was; Cancel keeps the record too.
TEST(GannParamDialogs, BadPricesAreRefusedAndTheRecordKept) {
  struct Case {
    const char* price;
    const char* box;  // the message shown, empty for none
  } cases[] = {
      {"", "提示|起始价格必须是不小于0的数字！"},      {"abc", "提示|起始价格必须是不小于0的数字！"},
      {"12.5x", "提示|起始价格必须是不小于0的数字！"}, {"-1", "提示|起始价格必须是不小于0的数字！"},
      {"inf", "提示|起始价格必须是不小于0的数字！"},   {"0", ""},
  };
  for (const Case& c : cases) {
    GannSquareParams params;
    params.startPrice = 3;
    params.step = 1;
    params.gridSize = 11;
    DialogSteps* shown = nullptr;
    DialogSteps steps({[&](HWND d) {
      Type(d, SquarePriceEdit, c.price);
      Press(d, IDOK);
      // a refused OK leaves the dialog to the user's Cancel
      if (!shown->boxes.empty()) Press(d, IDCANCEL);
    }});
    shown = &steps;
    CGannSquareParamDlg dialog(nullptr, &params);
    const INT_PTR result = quotetests::RunModalInHandler(dialog);
    if (*c.box) {
      EXPECT_EQ(IDCANCEL, result) << c.price;
      EXPECT_EQ(steps.boxes, std::vector<std::string>{c.box}) << c.price;
      EXPECT_DOUBLE_EQ(params.startPrice, 3) << c.price;
    } else {
      EXPECT_EQ(IDOK, result) << c.price;
      EXPECT_TRUE(steps.boxes.empty()) << c.price;
      EXPECT_DOUBLE_EQ(params.startPrice, 0);
      EXPECT_EQ(params.gridSize, 11) << "the grid size shown is the record's";
    }
  }
  // the step's text checks
  double step = 0;
  EXPECT_FALSE(ParseStep("0", step));
  EXPECT_FALSE(ParseStep("-0.1", step));
  EXPECT_FALSE(ParseStep("nan", step));
  EXPECT_TRUE(ParseStep("0.001", step));
  EXPECT_DOUBLE_EQ(step, 0.001);
}

// The hexagon shows the record's date, price and step; a step not listed
// is added to the list; OK takes the date picked and the values typed.
TEST(GannParamDialogs, TheHexagonShowsItsDateAndTakesTheChoices) {
  GannHexagonParams params;
  params.startPrice = 25;
  params.step = 2;
  params.startDate = 20261220;
  std::vector<std::string> seen;
  int shownDate = 0, listed = 0;
  DialogSteps steps({[&](HWND d) {
    shownDate = PickerDate(d);
    seen = {ControlText(d, HexagonPriceEdit), SelectedText(d, HexagonStepList)};
    listed = static_cast<int>(::SendMessage(t::FindControl(d, HexagonStepList), CB_GETCOUNT, 0, 0));
    PickDate(d, 20260321);
    Type(d, HexagonPriceEdit, "12.5");
    Choose(d, HexagonStepList, 3);  // "1"
    Press(d, IDOK);
  }});
  CGannHexagonParamDlg dialog(nullptr, &params);
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  EXPECT_EQ(shownDate, 20261220);
  EXPECT_EQ(seen, (std::vector<std::string>{"25", "2"}));
  EXPECT_EQ(listed, 8) << "the seven steps and the record's own";
  EXPECT_EQ(params.startDate, 20260321);
  EXPECT_DOUBLE_EQ(params.startPrice, 12.5);
  EXPECT_DOUBLE_EQ(params.step, 1);
}

// Installed, the dialogs are the views' tool editor: the kind names the
// dialog, Cancel answers 0, another kind shows nothing.
TEST(GannParamDialogs, TheViewsEditToolParamsRunsTheDialogOfTheKind) {
  InstallGannParamDialogs();
  EditorView view;
  GannSquareParams square;
  square.step = 1;
  square.gridSize = 9;
  GannHexagonParams hexagon;
  hexagon.step = 1;
  hexagon.startDate = 20260101;
  std::vector<std::string> captions;
  int answers[3] = {};
  {
    DialogSteps steps({[&](HWND d) {
                         captions.push_back(t::Text(d));
                         Press(d, IDOK);
                       },
                       [&](HWND d) {
                         captions.push_back(t::Text(d));
                         Press(d, IDCANCEL);
                       }});
    quotetests::RunInHandler([&] {
      answers[0] = view.EditToolParams(gann::SquareKind, &square);
      answers[1] = view.EditToolParams(gann::HexagonKind, &hexagon);
      answers[2] = view.EditToolParams(114, &square);
      return 0;
    });
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"江恩正方参数设置", "江恩六角参数设置"}));
  EXPECT_EQ(answers[0], 1);
  EXPECT_EQ(answers[1], 0);
  EXPECT_EQ(answers[2], 0);
  SetToolParamsEditor(nullptr);
  EXPECT_EQ(0, view.EditToolParams(gann::SquareKind, &square)) << "without an editor";
}

}  // namespace gann_params_tests
