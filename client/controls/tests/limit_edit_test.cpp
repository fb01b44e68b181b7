// The limit-input edit: which texts each rule accepts, the rule texts the
// user is told, and the telling itself when the edit is left through the
// keyboard and the mouse (message box or balloon), only in the foreground
// window; refused copy and paste.
#include <gtest/gtest.h>

#include "client/controls/LimitInputEdit.h"
#include "support.h"

namespace {
// A maxLength of -1 means no limit for the character rules and for any text, but the integer rule
// then refuses even "1".
LimitRules MakeLimitRules(int bits, int maxLength, int signMode = kSignAny, int decimals = 0) {
  LimitRules r;
  r.bits = bits;
  r.maxLength = maxLength;
  r.signMode = signMode;
  r.maxDecimals = decimals;
  return r;
}

// The fixture puts two edits in one parent, so that focus can leave the edit under test without
// leaving its window.
class LimitEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 34), &parent, 61));
    other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 50, 150, 74), &parent, 62);
    ::SetForegroundWindow(parent.m_hWnd);
    // The recorded boxes and the handler outlive a single test. Clearing the record lets each test
    // count from zero, and the handler answers OK at once so that no box waits for a user.
    platform::test::ClearMessageBoxes();
    platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  }
  // Without this the handler would stay installed for whatever test runs next.
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }
  // Types the text into the edit and leaves it with Tab to the next edit.
  void TypeAndLeave(const char* text) {
    // Clearing comes first because an earlier refused text stays in the edit, and the new one must
    // not be added to it.
    edit.SetWindowText("");
    edit.SetFocus();
    platform::test::Type(text);
    other.SetFocus();
    // The tests look at boxes, selection and focus right after this call, so whatever is still
    // queued has to run first.
    platform::test::Pump();
  }
  // Declared first and so destroyed last, after both edits that are its children.
  ParentWindow parent;
  CLimitInputEdit edit;
  CEdit other;
};
}  // namespace

// The sign does not count towards the length: "-12345" passes with 5. For decimals the length
// limits the integer digits only, so "12345678.12" passes with 8 and 2. A leading zero is accepted
// just when it is the whole integer part, as in "+0" and "0.5". Empty text passes the integer
// rule, and the positive mode still takes a plus sign.
TEST(LimitRules, WhichTextsEachRuleAccepts) {
  struct Case {
    LimitRules rules;
    const char* text;
    bool valid;
  } cases[] = {
      {MakeLimitRules(kLimitInteger, 5), "-12345", true},
      {MakeLimitRules(kLimitInteger, 5), "+0", true},
      {MakeLimitRules(kLimitInteger, 5), "012", false},
      {MakeLimitRules(kLimitInteger, 5), "-", false},
      {MakeLimitRules(kLimitInteger, 5), "123456", false},
      {MakeLimitRules(kLimitInteger, 5), "12-3", false},
      {MakeLimitRules(kLimitInteger, 5), "", true},
      {MakeLimitRules(kLimitInteger, -1), "1", false},  // the integer rule needs a length
      {MakeLimitRules(kLimitInteger, 5, kSignPositive), "+5", true},
      {MakeLimitRules(kLimitInteger, 5, kSignPositive), "-5", false},
      {MakeLimitRules(kLimitInteger, 5, kSignPositive), "+05", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "0.5", true},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "00.5", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), ".5", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "5.", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "1.234", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "12345678.12", true},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "123456789", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "1.2.3", false},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "-3.25", true},
      {MakeLimitRules(kLimitDecimal, 8, kSignPositive, 2), "-3.25", false},
      {MakeLimitRules(kLimitDigits, 4), "1234", true},
      {MakeLimitRules(kLimitDigits, 4), "12345", false},
      {MakeLimitRules(kLimitDigits, 4), "12a", false},
      {MakeLimitRules(kLimitDigits | kLimitUpper | kLimitLower, -1), "Au9999td", true},
      {MakeLimitRules(kLimitDigits | kLimitUpper, -1), "Au", false},
      {MakeLimitRules(kLimitDigits | kLimitUpper | kLimitLower, -1), "黄金", false},
      {MakeLimitRules(kLimitAnyText, -1), "任何 text!", true},
      {MakeLimitRules(kLimitAnyText, 3), "abcd", false},
  };
  // The text and the bits are printed on failure, since all cases share this one expectation.
  for (const Case& c : cases)
    EXPECT_EQ(IsLimitTextValid(c.rules, c.text), c.valid) << c.text << " bits " << c.rules.bits;
}

// The kinds of a combined character rule are joined in one line, and the length line is dropped
// when maxLength is -1. Any text has no line for the kind, so without a length nothing remains and
// the result is empty. Decimals put both lengths in one line.
TEST(LimitRules, RuleTexts) {
  struct Case {
    LimitRules rules;
    const char* text;
  } cases[] = {
      {MakeLimitRules(kLimitInteger, 5, kSignPositive), "允许输入：正整数\n最大长度：5"},
      {MakeLimitRules(kLimitInteger, 5), "允许输入：整数\n最大长度：5"},
      {MakeLimitRules(kLimitDecimal, 8, kSignAny, 2), "允许输入：浮点数\n整数位最大长度：8，小数位最大长度：2"},
      {MakeLimitRules(kLimitDigits | kLimitUpper | kLimitLower, -1), "允许输入：数字字符、英文大写、英文小写"},
      {MakeLimitRules(kLimitDigits, 6), "允许输入：数字字符\n最大长度：6"},
      {MakeLimitRules(kLimitAnyText, 20), "最大长度：20"},
      {MakeLimitRules(kLimitAnyText, -1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LimitRuleText(c.rules), c.text);
}

TEST_F(LimitEditTest, LeavingAnInvalidTextTellsAndSelectsIt) {
  edit.SetIntegerMode(5, kSignAny);
  TypeAndLeave("123456");
  // An assertion that stops the test, because the next lines index the first box.
  ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::test::MessageBoxes()[0].caption, "非法输入");
  EXPECT_EQ(platform::test::MessageBoxes()[0].text, "允许输入：整数\n最大长度：5");
  EXPECT_EQ(TextOf(edit.m_hWnd), "123456");  // kept as typed, selected
  // GetSel packs the start in the low word and the end in the high word: 0 and 6 cover all six
  // characters.
  EXPECT_EQ(edit.GetSel(), DWORD(MAKELONG(0, 6)));
  // The helper had moved the focus to the other edit, so the refusal has brought it back.
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);

  platform::test::ClearMessageBoxes();
  // Four digits and a sign fit the limit of 5, so the focus may leave without a word.
  TypeAndLeave("-1234");
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
  // The default edit never complains.
  CLimitInputEdit plain;
  // No mode is set on this edit, so it runs with its default rules.
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(10, 90, 150, 110), &parent, 63));
  plain.SetFocus();
  platform::test::Type("任何文字 123");
  other.SetFocus();
  platform::test::Pump();
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
}

TEST_F(LimitEditTest, NobodyIsToldInAnotherWindowBalloonWhenAsked) {
  edit.SetDigitMode(3);
  // The length fits the limit of 3 but the x is no digit. Setting the text directly is not
  // refused, as the rule is applied when the edit is left.
  edit.SetWindowText("12x");
  edit.SetFocus();
  CWnd elsewhere;
  // A popup without a parent is a top-level window of its own, so clicking it takes the foreground
  // away from the edit's window.
  elsewhere.CreateEx(0, AfxRegisterWndClass(0), "其他窗口", WS_POPUP | WS_VISIBLE, 500, 0, 100, 100, nullptr, nullptr);
  platform::test::Click(elsewhere.m_hWnd);  // another top-level window takes the focus
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
  elsewhere.DestroyWindow();

  // Coming back and leaving inside the window, now with a balloon.
  edit.SetCheckMode(true, false);
  ::SetForegroundWindow(parent.m_hWnd);
  platform::test::Click(edit.m_hWnd);
  // Both edits share a parent, so the foreground stays and this time the text "12x" is reported.
  // The false given as second argument to SetCheckMode chooses the balloon over the box.
  platform::test::Click(other.m_hWnd);
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
  // The balloon's owner is asked of the class and not of one edit, and it is null when no balloon
  // is up.
  EXPECT_EQ(CLimitInputEdit::BalloonWindow(), edit.m_hWnd);
  // Sending the timer message by hand ends the balloon without a real wait.
  edit.SendMessage(WM_TIMER, CLimitInputEdit::kBalloonTimer);  // two seconds later
  EXPECT_EQ(CLimitInputEdit::BalloonWindow(), nullptr);
}

TEST_F(LimitEditTest, RefusedCopyPasteAndContextMenu) {
  // The refusal is set before the check mode is switched off and on again, and it must survive
  // both calls. The last one leaves message boxes as the way of telling.
  edit.SetNoCopyPaste(true);
  edit.SetCheckMode(false, false);
  edit.SetCheckMode(true, true);
  SetClipboardText("987");
  edit.SetFocus();
  // Ctrl+V and Shift+Insert are the two keyboard ways to paste, and each brings its own box, hence
  // the count of two.
  platform::test::Key('V', {VK_CONTROL});
  platform::test::Key(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ(TextOf(edit.m_hWnd), "");
  ASSERT_EQ(platform::test::MessageBoxes().size(), 2u);
  EXPECT_EQ(platform::test::MessageBoxes()[0].caption, "操作提示");
  EXPECT_EQ(platform::test::MessageBoxes()[0].text, "不能复制、粘贴");
  // The context menu is refused by the same switch but with a text of its own.
  edit.SendMessage(WM_CONTEXTMENU, WPARAM(edit.m_hWnd), MAKELPARAM(20, 20));
  ASSERT_EQ(platform::test::MessageBoxes().size(), 3u);
  EXPECT_EQ(platform::test::MessageBoxes()[2].text, "不能使用右键菜单");
  edit.SetNoCopyPaste(false);
  // The same keys now paste, which shows that the clipboard held text all along and that the edit
  // stayed empty because of the refusal.
  platform::test::Key('V', {VK_CONTROL});
  EXPECT_EQ(TextOf(edit.m_hWnd), "987");
}
