// The numeric edits, their spin button and the numeric spin edit: what the
// user can type, how values are written and read back, stepping, layout and
// the binding to a formula parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulary/analysis/ExchStepStrip.h"
#include "formulary/analysis/NumEdits.h"
#include "formulary/analysis/NumSpinEdit.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace exch_controls_tests {

// A top-level window that counts the "Compile Update Data" it gets.
class Host : public CWnd {
 public:
  // Drives the numeric edit controls and the step strip as real windows, by messages and direct
  // calls, and checks the texts, values and rectangles that result. Host is the parent window and
  // counts the update messages reaching it. SpinEditFixture puts a spin edit on such a host, Type
  // feeds it characters through WM_CHAR, and TextOf reads back what it shows. Separate tests cover
  // the static text functions, the edit bound to a parameter, and the strip whose callback accepts
  // or refuses a click.
  Host() { CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 400, 200), nullptr, 0); }
  // The window is destroyed while the object is still a Host. In the base destructor the
  // WindowProc override would no longer be reached.
  ~Host() override { DestroyWindow(); }
  int updates = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Registered message numbers are only known at run time, so they are compared with if and
    // cannot be case labels.
    if (message == RegisteredMessage(MessageId::CompileUpdateData)) {
      ++updates;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

std::string TextOf(CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return std::string(text);
}

// Types characters at the end of the edit's text.
void Type(CEdit& edit, const char* keys) {
  // The caret goes to the end before each character because the edit may have rewritten its text
  // after the last one, as it does when a value leaves the range. The unsigned cast keeps bytes
  // above 127 from turning negative.
  for (const char* key = keys; *key; ++key) {
    const int end = edit.GetWindowTextLength();
    edit.SetSel(end, end);
    edit.SendMessage(WM_CHAR, (WPARAM)(unsigned char)*key, 1);
  }
}

class SpinEditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(spin_.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &host_, 5));
    spin_.SetDecimals();
    // The range is wide enough that the values typed in the filter test, up to 123, are not
    // clamped, so that test sees the filter alone.
    spin_.SetRange(-1000, 1000, 0, FALSE);
  }
  CQelNumRangeEdit& Edit() { return *spin_.GetEdit(); }
  // Declared before the spin edit so that it is destroyed after it: the child goes before its
  // parent window.
  Host host_;
  CQelNumSpinEdit spin_;
};

TEST_F(SpinEditFixture, TypingKeepsOnlyNumberTexts) {
  struct Case {
    const char* start;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"", "12a3", "123"},      // letters are dropped
      {"1.5", ".", "1.5"},      // a second point
      {"5", "-", "5"},          // a sign after the first character
      {"", "-", "-"},           // a sign alone stays
      {"", ".5.", ".5"},        // a leading point counts as the one point
      {"", "+7", "+7"},         // a leading plus
      {"1.25", "9", "1.259"},   // the third decimal
      {"1.259", "9", "1.259"},  // no fourth decimal with three
      {"", "\x03", ""},         // control characters (copy) do nothing
  };
  for (const Case& c : cases) {
    // The start text is set directly and does not pass the key filter. Only the typed characters
    // do.
    Edit().SetWindowText(c.start);
    Type(Edit(), c.typed);
    EXPECT_EQ(c.shown, TextOf(Edit())) << "typing " << c.typed << " into " << c.start;
  }
  Edit().SetWindowText("12");
  Edit().SetSel(2, 2);
  // Backspace also arrives as a control character, but unlike the copy code in the table it has to
  // take effect.
  Edit().SendMessage(WM_CHAR, VK_BACK, 1);
  EXPECT_EQ("1", TextOf(Edit())) << "backspace";
}

// Half-typed texts such as "-" and "." must count as valid, or "-1.5" could not be entered one key
// at a time. A sign is accepted only in front.
TEST(NumberText, ValidTexts) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"", true},    {"-", true},    {".", true},      {"-1.5", true}, {"1-", false},
               {"..", false}, {".5.", false}, {"1.2.3", false}, {"a", false},   {"1+", false}};
  for (const Case& c : cases) EXPECT_EQ(c.valid, CQelNumEdit::IsNumberText(c.text)) << c.text;
}

// Rounding comes before trimming: 0.9999 becomes 1.000 and then "1". Trimming takes only zeros
// after the point, so 100.00 gives "100". Zero is empty with three decimals but "0" with none.
TEST(NumberText, ValueTextRoundsAndTrims) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{1.0, 3, "1"},   {0.25, 3, "0.25"},    {2.5, 3, "2.5"},   {0.0, 3, ""},    {0.0, 0, "0"},
               {12.0, 0, "12"}, {1.2345, 3, "1.235"}, {100.0, 2, "100"}, {0.9999, 3, "1"}};
  for (const Case& c : cases)
    EXPECT_EQ(c.text, std::string(CQelNumEdit::ValueText(c.value, c.decimals))) << c.value << " " << c.decimals;
}

TEST_F(SpinEditFixture, RangeClampsOrWrapsWritesAndClampsReads) {
  spin_.SetRange(1, 100, 50, FALSE);
  Edit().SetValue(150);
  EXPECT_EQ("100", TextOf(Edit()));
  Edit().SetValue(-3);
  EXPECT_EQ("1", TextOf(Edit()));
  spin_.SetRange(1, 100, 50, TRUE);
  // Wrapping jumps to the opposite end and does not carry the excess over: 150 in 1 to 100 gives
  // 1, not 50.
  Edit().SetValue(150);
  EXPECT_EQ("1", TextOf(Edit()));
  Edit().SetValue(0);
  EXPECT_EQ("100", TextOf(Edit()));
  // Reading does not follow the wrap setting: 150 reads as 100 in both modes, where writing it
  // with wrap would give 1.
  for (BOOL wrap : {FALSE, TRUE}) {
    spin_.SetRange(1, 100, 50, wrap);
    Edit().SetWindowText("150");
    EXPECT_DOUBLE_EQ(100.0, Edit().GetValue()) << "wrap " << wrap;
    Edit().SetWindowText("abc");
    EXPECT_DOUBLE_EQ(1.0, Edit().GetValue()) << "no number reads 0, held at the minimum";
  }
}

TEST_F(SpinEditFixture, TypingOutsideTheRangeWritesTheHeldValue) {
  spin_.SetRange(1, 100, 50, FALSE);
  Edit().SetWindowText("15");
  // The added digit makes 150, a valid number text, so the filter lets it through and the range
  // check replaces the text.
  Type(Edit(), "0");
  EXPECT_EQ("100", TextOf(Edit()));
}

TEST_F(SpinEditFixture, SetRangeShowsTheTrimmedValue) {
  spin_.SetRange(0, 100, 0, TRUE);
  EXPECT_EQ("", TextOf(Edit()));
  spin_.SetRange(0, 100, 12.5, TRUE);
  EXPECT_EQ("12.5", TextOf(Edit()));
  int low = 0, high = 0;
  spin_.GetSpin()->GetRange32(low, high);
  // The spin's own range is one wider at each end than the 0 to 100 given to SetRange.
  EXPECT_EQ(-1, low);
  EXPECT_EQ(101, high);
}

TEST_F(SpinEditFixture, ArrowsAndPagesStepByTheSpinsStep) {
  spin_.SetStep(1.0);
  Edit().SetWindowText("0.5");
  Edit().SendMessage(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ("1.5", TextOf(Edit()));
  Edit().SetWindowText("-1");
  Edit().SendMessage(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ("", TextOf(Edit())) << "exactly zero shows empty with three decimals";
  Edit().SetWindowText("3");
  // Page keys are handled in PreTranslateMessage, so the message is passed there directly. TRUE
  // means it was consumed, and a page moves the value by ten at step 1: 3 to 13.
  MSG page{Edit().GetSafeHwnd(), WM_KEYDOWN, VK_PRIOR, 0};
  EXPECT_TRUE(spin_.PreTranslateMessage(&page));
  EXPECT_EQ("13", TextOf(Edit()));
  page.wParam = VK_NEXT;
  EXPECT_TRUE(spin_.PreTranslateMessage(&page));
  EXPECT_EQ("3", TextOf(Edit()));
  MSG other{Edit().GetSafeHwnd(), WM_KEYDOWN, 'A', 0};
  EXPECT_FALSE(spin_.PreTranslateMessage(&other));
  spin_.SetStep(0.25);
  // Two steps of 0.25 on the 3 left by the page keys give 3.5.
  spin_.GetSpin()->StepBuddy(2);
  EXPECT_EQ("3.5", TextOf(Edit()));
}

// The buddy is an ordinary CEdit, so the spin must check what kind of edit it has before stepping
// it. The text staying at 4 shows that it does.
TEST(SpinButton, APlainBuddyIsNotStepped) {
  Host host;
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &host, 1));
  CQelSpin spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(50, 0, 65, 20), &host, 2));
  spin.SetBuddy(&plain);
  plain.SetWindowText("4");
  spin.StepBuddy(1);
  EXPECT_EQ("4", TextOf(plain));
}

TEST_F(SpinEditFixture, LayoutLeavesTheSpinOutWhenNarrow) {
  struct Case {
    int width;
    int editWidth, spinWidth;
  } cases[] = {{100, 85, 15}, {60, 45, 15}, {59, 59, 0}, {30, 30, 0}};
  // On a resize the arrows take 15 pixels from a width of 60 on. At 59 the edit gets the whole
  // width.
  for (const Case& c : cases) {
    spin_.SetWindowPos(nullptr, 0, 0, c.width, 20, SWP_NOZORDER);
    CRect edit, arrows;
    Edit().GetWindowRect(&edit);
    spin_.GetSpin()->GetWindowRect(&arrows);
    EXPECT_EQ(c.editWidth, edit.Width()) << c.width;
    EXPECT_EQ(c.spinWidth, arrows.Width()) << c.width;
  }
  // Moving lays out with its own threshold until a resize applies the other.
  spin_.MoveWindow(0, 0, 30, 20);
  // The width was already 30 from the last case, so no resize follows this move.
  CRect arrows;
  spin_.GetSpin()->GetWindowRect(&arrows);
  EXPECT_EQ(15, arrows.Width()) << "the size did not change: the move's threshold of 20 stands";
  // At 40 the move's threshold of 20 would show the arrows, but the width changes this time, and
  // the resize rule of 60 runs last and hides them.
  spin_.MoveWindow(0, 0, 40, 20);
  spin_.GetSpin()->GetWindowRect(&arrows);
  EXPECT_EQ(0, arrows.Width()) << "a resize after the move applies its own rule";
}

TEST(SpinEditEx, WritesEveryChangeIntoTheParameterAndTellsTheParent) {
  Host host;
  CSpinEditEx spin;
  ASSERT_TRUE(spin.Create(&host, CRect(0, 0, 80, 20), 7));
  EXPECT_FALSE(spin.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(RGB(255, 0, 0), spin.GetTextColor());
  spin.SetTextColor(10, 20, 30);
  EXPECT_EQ(RGB(10, 30, 20), spin.GetTextColor()) << "red, blue, green";

  CNumericValue value;
  value.AddStyle(VALUE_NUMERIC);
  value.SetMin(1);
  value.SetMax(50);
  value.SetValue(12);
  spin.SetValueObject(&value);
  EXPECT_EQ(&value, spin.GetValueObject());
  EXPECT_EQ("12", TextOf(*spin.GetEdit()));
  // Binding may itself have sent updates, so the count is taken afterwards and only the difference
  // is checked.
  const int before = host.updates;
  // The text is rounded to three decimals on its way into the parameter, and one change of text
  // sends one update.
  spin.GetEdit()->SetWindowText("20.12345");
  EXPECT_DOUBLE_EQ(20.123, value.GetValue(nullptr));
  EXPECT_EQ(before + 1, host.updates);
  // Only the parameter is held at 50. The edit keeps showing 80, as the check after unbinding
  // confirms.
  spin.GetEdit()->SetWindowText("80");
  EXPECT_DOUBLE_EQ(50.0, value.GetValue(nullptr)) << "held within the parameter's range";

  // An object without the numeric style is not bound, and the earlier binding is dropped as well,
  // so later typing reaches no parameter and sends no update.
  CNumericValue notNumeric;
  notNumeric.RemoveStyle(VALUE_NUMERIC);
  spin.SetValueObject(&notNumeric);
  EXPECT_EQ(nullptr, spin.GetValueObject());
  EXPECT_EQ("80", TextOf(*spin.GetEdit())) << "the text stays";
  const int unbound = host.updates;
  spin.GetEdit()->SetWindowText("3");
  EXPECT_EQ(unbound, host.updates);

  // Moving also shows the control, which was created hidden, and keeps its 80 by 20 size: 30 + 80
  // = 110 and 40 + 20 = 60.
  spin.MoveTo(30, 40);
  EXPECT_TRUE(spin.GetStyle() & WS_VISIBLE);
  CRect place;
  spin.GetWindowRect(&place);
  host.ScreenToClient(&place);
  EXPECT_EQ(CRect(30, 40, 110, 60), place);
}

// The step strip: items side by side, hover, and clicks the callback decides.
struct StripCalls {
  std::vector<int> clicked;
  int answer = 0;
};

int StripCallback(LPARAM user, int index, int data) {
  auto* calls = reinterpret_cast<StripCalls*>(user);
  // Packs index and data into one number, so item 0 with data 134 is logged as 134 and item 1 with
  // 135 would be 1135.
  calls->clicked.push_back(index * 1000 + data);
  return calls->answer;
}

TEST(StepStrip, LaysItsItemsOutAndSelectsWhatTheCallbackAccepts) {
  Host host;
  CTabCtrlExch strip;
  ASSERT_TRUE(strip.Create(&host, 40001, 3, CRect(0, 0, 200, 20)));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(strip.SetItem(i, i == 1 ? "②" : "①", 134 + i, 0));
  // The strip was created for three items, so index 3 is refused.
  EXPECT_FALSE(strip.SetItem(3, "x", 0, 0));
  const CRect first(strip.GetItem(0)->rc), second(strip.GetItem(1)->rc);
  EXPECT_EQ(2, first.left);
  EXPECT_EQ(first.right + 2, second.left);
  EXPECT_EQ(20, first.Height()) << "the full height";
  strip.SetCurSelByData(135);
  EXPECT_EQ(1, strip.GetCurSel());

  StripCalls calls;
  strip.SetCallback(StripCallback, (LPARAM)&calls);
  // Item widths are not fixed here, so the click point is taken from the item's own rectangle.
  const CPoint onFirst = first.CenterPoint();
  strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(onFirst.x, onFirst.y));
  EXPECT_EQ(CTabCtrlExch::kHot, strip.GetItem(0)->nState);
  // Any hover must be set before this click, since the test also checks that a refused click
  // clears it. An answer of 1 refuses and 0 accepts.
  calls.answer = 1;
  strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onFirst.x, onFirst.y));
  EXPECT_EQ(1, strip.GetCurSel()) << "refused";
  EXPECT_EQ(CTabCtrlExch::kNormal, strip.GetItem(0)->nState) << "the hover is cleared";
  calls.answer = 0;
  strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onFirst.x, onFirst.y));
  EXPECT_EQ(0, strip.GetCurSel());
  // A click at x = 190 hits no item, yet the callback still runs, with the selected item. That is
  // item 0 by now, hence the third 134.
  strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(190, 10));
  EXPECT_EQ((std::vector<int>{134, 134, 134}), calls.clicked) << "beside the items: the selected item";
}

}  // namespace exch_controls_tests
