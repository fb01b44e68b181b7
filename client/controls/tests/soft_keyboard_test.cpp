// The soft keyboard dialog and the verification-code picture: the keyboard
// shows for a field of its parent only, with a new order of digits and
// letters each time, and its buttons type into the field (a password edit
// turns them into protected characters); the verification code has the
// characters its mode allows, is new on every refresh even within one
// second, and is compared without regard to case and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "client/controls/KeyBoard.h"
#include "client/controls/OskEdit.h"
#include "client/controls/VerCodeCtrl.h"
#include "support.h"

namespace {
// The field is created with this id, and the keyboard is asked to show for it by the same id.
constexpr int kFieldId = 51;

// Joins the captions in order of button id, so two showings can be compared as strings. The ids
// from first onwards must be consecutive.
std::string Captions(const CKeyBoard& keyboard, int first, int count) {
  std::string text;
  for (int id = first; id < first + count; ++id) text += TextOf(::GetDlgItem(keyboard.m_hWnd, id));
  return text;
}

// Sorting removes the shuffle: equality with the full row of digits or letters then means each one
// appears exactly once.
std::string SortedKeyBoardKeys(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

class SoftKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        field.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 200, 44), &parent, kFieldId));
    ASSERT_TRUE(keyboard.Create(CKeyBoard::kTemplate, &parent));
    PumpTranslated(parent.m_hWnd);
  }
  // The pump after the click lets queued messages through before the test reads the field.
  void Press(int id) {
    platform::test::Click(::GetDlgItem(keyboard.m_hWnd, id));
    PumpTranslated(parent.m_hWnd);
  }
  // Searches by the caption shown now, because every showing moves the characters. The match is
  // exact in case, so 'Q' is found only while the capitals are on; 0 means no button has it.
  int ButtonOf(char character) {
    for (int id = CKeyBoard::kFirstDigitButton; id <= CKeyBoard::kLastLetterButton; ++id)
      if (TextOf(::GetDlgItem(keyboard.m_hWnd, id)) == std::string(1, character)) return id;
    return 0;
  }
  // The window text of the field holds only asterisks, so the typed characters are read through
  // GetPassword.
  std::string Password() {
    CString password;
    field.GetPassword(password);
    return std::string(password.GetString());
  }
  // Declared first and so destroyed last: the field and the keyboard both have this window as
  // their parent.
  ParentWindow parent;
  COskEdit field;
  CKeyBoard keyboard{&parent};
};
}  // namespace

TEST_F(SoftKeyboardTest, ShowsOnlyForAFieldOfItsParentWithANewOrderEachTime) {
  EXPECT_FALSE(keyboard.IsWindowVisible());
  // No child of the parent has the id 999, so the call returns 0 and the keyboard stays hidden.
  EXPECT_EQ(keyboard.ShowForCtrl(999), 0);
  EXPECT_FALSE(keyboard.IsWindowVisible());

  // The order from before the first showing, so that even the first pass has something to differ
  // from.
  std::string lastDigits = Captions(keyboard, CKeyBoard::kFirstDigitButton, 10);
  std::string lastLetters = Captions(keyboard, CKeyBoard::kFirstLetterButton, 26);
  for (int showing = 0; showing < 3; ++showing) {
    // Nothing hides the keyboard between passes, so showing it while it is already visible must
    // shuffle the keys too.
    keyboard.ShowForCtrl(kFieldId);
    ASSERT_TRUE(keyboard.IsWindowVisible());
    EXPECT_EQ(keyboard.GetTarget()->m_hWnd, field.m_hWnd);
    const std::string digits = Captions(keyboard, CKeyBoard::kFirstDigitButton, 10);
    const std::string letters = Captions(keyboard, CKeyBoard::kFirstLetterButton, 26);
    EXPECT_EQ(SortedKeyBoardKeys(digits), "0123456789");
    EXPECT_EQ(SortedKeyBoardKeys(letters), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_NE(digits, lastDigits);  // a repeat has a chance of 1 in 10!
    EXPECT_NE(letters, lastLetters);
    lastDigits = digits;
    lastLetters = letters;
  }
  RECT fieldRect, keyboardRect;
  field.GetWindowRect(&fieldRect);
  keyboard.GetWindowRect(&keyboardRect);
  EXPECT_EQ(keyboardRect.left, fieldRect.left);
  EXPECT_EQ(keyboardRect.top, fieldRect.bottom);
  EXPECT_TRUE(keyboard.GetExStyle() & WS_EX_TOPMOST);
}

TEST_F(SoftKeyboardTest, ButtonsTypeIntoTheFieldAndTheCaseToggleSwitchesTheLetters) {
  keyboard.ShowForCtrl(kFieldId);
  // The button is looked up after the showing; an id found earlier could carry another character
  // by now.
  Press(ButtonOf('7'));
  Press(ButtonOf('k'));
  EXPECT_EQ(Password(), "7k");
  Press(CKeyBoard::kCaseButton);
  EXPECT_EQ(SortedKeyBoardKeys(Captions(keyboard, CKeyBoard::kFirstLetterButton, 26)), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  Press(ButtonOf('Q'));
  EXPECT_EQ(Password(), "7kQ");
  Press(CKeyBoard::kCaseButton);
  EXPECT_NE(ButtonOf('q'), 0);
  // Backspace takes the last character only: "7kQ" becomes "7k", which the field shows as two
  // asterisks.
  Press(CKeyBoard::kBackspaceButton);
  EXPECT_EQ(Password(), "7k");
  EXPECT_EQ(TextOf(field.m_hWnd), "**");

  Press(CKeyBoard::kCloseButton);
  EXPECT_FALSE(keyboard.IsWindowVisible());
  keyboard.ShowForCtrl(kFieldId);
  Press(CKeyBoard::kConfirmButton);
  EXPECT_FALSE(keyboard.IsWindowVisible());
  keyboard.ShowForCtrl(kFieldId);
  // The third way to close, after the close and confirm buttons. Each of them only hides the
  // window, which still exists afterwards and can be shown again.
  keyboard.SendMessage(WM_COMMAND, IDCANCEL);  // Escape
  EXPECT_FALSE(keyboard.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(keyboard.m_hWnd));
}

class VerCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SS_NOTIFY is needed for the click test: a static control without it lets mouse clicks
    // through to the window below. The rectangle gives the 100 by 30 that the picture size is
    // checked against.
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 110, 40), &parent, 61));
    picture.Init(SW_SHOW, CVerCodeCtrl::kDigitsOnly, 4);
  }
  ParentWindow parent;
  CVerCodeCtrl picture;
};

TEST_F(VerCodeTest, CodesHoldTheCharactersOfTheirMode) {
  struct Case {
    int mode;
    int length;
    bool digits, letters;
  } cases[] = {
      {CVerCodeCtrl::kDigitsOnly, 4, true, false},
      {CVerCodeCtrl::kLettersOnly, 6, false, true},
      {CVerCodeCtrl::kDigitsAndLetters, 8, true, true},
  };
  for (const Case& c : cases) {
    picture.Init(SW_SHOW, c.mode, c.length);
    std::set<char> seen;
    // 200 refreshes give at least 800 characters a mode, so the chance that one of the 10 to 34
    // possible ones never turns up is negligible.
    for (int refresh = 0; refresh < 200; ++refresh) {
      picture.Refresh(false);
      ASSERT_EQ(picture.GetCode().size(), size_t(c.length)) << "mode " << c.mode;
      for (char ch : picture.GetCode()) {
        seen.insert(ch);
        // A digit needs the mode to allow digits; any other character needs it to allow letters.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) ? c.digits : c.letters) << "mode " << c.mode;
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || std::islower(static_cast<unsigned char>(ch)));
        EXPECT_NE(ch, 'l');
        EXPECT_NE(ch, 'o');
      }
    }
    // The exact count shows that each allowed character turns up and no other does. Without 'l'
    // and 'o' there are 24 letters, so the mixed mode has 10 + 24 = 34.
    EXPECT_EQ(seen.size(), size_t((c.digits ? 10 : 0) + (c.letters ? 24 : 0))) << "mode " << c.mode;
  }
}

TEST_F(VerCodeTest, EveryRefreshMakesANewCodeAndNoiseEvenWithinOneSecond) {
  picture.Init(SW_SHOW, CVerCodeCtrl::kDigitsAndLetters, 8);
  std::set<std::string> codes;
  // Whole pixel buffers are the elements, so five entries mean that no two pictures are alike.
  std::set<std::vector<DWORD>> pictures;
  for (int refresh = 0; refresh < 5; ++refresh) {
    picture.Refresh(true);
    codes.insert(picture.GetCode());
    pictures.insert(picture.GetPixels());
  }
  EXPECT_EQ(codes.size(), 5u);
  EXPECT_EQ(pictures.size(), 5u);
  // A click and the timer replace the code too.
  std::string before = picture.GetCode();
  platform::test::Click(picture.m_hWnd);
  EXPECT_NE(picture.GetCode(), before);
  before = picture.GetCode();
  // The timer message is sent by hand, so the test does not wait for the interval.
  picture.SendMessage(WM_TIMER, CVerCodeCtrl::kRefreshTimer);
  EXPECT_NE(picture.GetCode(), before);
}

TEST_F(VerCodeTest, NoiseIsBlueAndGreenWithATenthWhiteAndTheSizeOfInit) {
  const SIZE size = picture.GetPictureSize();
  EXPECT_EQ(size.cx, 100);
  EXPECT_EQ(size.cy, 30);
  // The window grows after Init, yet the picture must stay at 100 by 30, that is 3000 pixels.
  picture.SetWindowPos(nullptr, 0, 0, 300, 90, SWP_NOMOVE | SWP_NOZORDER);
  picture.Refresh(true);
  EXPECT_EQ(picture.GetPictureSize().cx, 100);
  const std::vector<DWORD>& pixels = picture.GetPixels();
  ASSERT_EQ(pixels.size(), 3000u);
  int white = 0;
  for (DWORD pixel : pixels) {
    // Pixels are stored as 0x00RRGGBB; one that is not white must have its red byte at zero.
    if (pixel == 0x00FFFFFF) ++white;
    else EXPECT_EQ(pixel & 0x00FF0000, 0u);
  }
  EXPECT_GT(white, 200);  // at most 299 draws, some on the same pixel
  EXPECT_LE(white, 299);
  // The picture is on the screen: a corner clear of the text shows its
  // noise (rows are stored bottom first).
  platform::test::Pump();
  const int x = 97, y = 28;
  // Row 28 from the top is row 30 - 1 - 28 = 1 from the bottom, so the index is 1 * 100 + 97 =
  // 197.
  const DWORD expected = pixels[size_t((30 - 1 - y) * 100 + x)];
  // A COLORREF keeps red in its low byte, the reverse of the stored pixel, so the channels are
  // taken apart and put together again.
  EXPECT_EQ(ClientPixelAt(picture.m_hWnd, x, y), RGB((expected >> 16) & 0xFF, (expected >> 8) & 0xFF, expected & 0xFF));
}

TEST_F(VerCodeTest, TypedTextMatchesIgnoringCaseAndNothingElse) {
  // With letters only, the upper-case copy is sure to differ from the code; a code of digits alone
  // would equal its copy and the case-sensitive check below would fail.
  picture.Init(SW_SHOW, CVerCodeCtrl::kLettersOnly, 4);
  const std::string code = picture.GetCode();
  std::string upper = code;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
  EXPECT_TRUE(picture.CheckCode(code.c_str()));
  EXPECT_TRUE(picture.CheckCode(upper.c_str()));
  // A prefix, an added space at either end, an empty string and null are all refused: the text is
  // not trimmed, and its whole length counts.
  EXPECT_FALSE(picture.CheckCode(code.substr(0, 3).c_str()));
  EXPECT_FALSE(picture.CheckCode((code + " ").c_str()));
  EXPECT_FALSE(picture.CheckCode((" " + code).c_str()));
  EXPECT_FALSE(picture.CheckCode(""));
  EXPECT_FALSE(picture.CheckCode(nullptr));
  // The setting applies to the code already shown, without a refresh.
  picture.SetCaseSensitive(true);
  EXPECT_FALSE(picture.CheckCode(upper.c_str()));
  EXPECT_TRUE(picture.CheckCode(code.c_str()));
  picture.Refresh(false);
  // A refresh may draw the same four letters again, once in 24^4 = 331776 times, so the check is
  // skipped in that case.
  if (picture.GetCode() != code) {
    EXPECT_FALSE(picture.CheckCode(code.c_str()));
  }  // an earlier code no longer matches
}
