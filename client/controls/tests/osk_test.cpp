// The on-screen keyboard and the password edit: the keyboard's rows, its
// shuffles (always a permutation, only of the digits and letters), the
// Shift and Caps Lock states and what the keys type; the password edit's
// insertion at the caret, the length limit, the keys and clipboard ways it
// refuses, and the keyboard that opens from its button and types into it
// while the focus stays in the edit.
#include <gtest/gtest.h>
#include <imm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/controls/OskEdit.h"
#include "client/controls/OskWnd.h"
#include "client/foundation/RegisteredMsgs.h"
#include "support.h"

namespace {
// Drives a COskWnd on its own and a COskEdit through simulated mouse and keyboard input, then
// compares the keys' characters, the stored password and the shown text. The keyboard tests
// address keys by position in GetKeys(): 0 to 9 digits, 10 Backspace, 11 Shift, 12 to 22 symbols,
// 23 Caps Lock, 24 to 49 letters, 50 close. The edit tests share a fixture that builds the parent
// and both edits anew for each test. Its helpers send input and pump the parent's messages before
// a test reads the result.
std::string Characters(const COskWnd& keyboard, int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += char(keyboard.GetKeys()[size_t(i)]->Character());
  return text;
}

// Takes a copy, so the caller's order survives. Two sorted strings are equal when they hold the
// same characters equally often, which is how a permutation is recognised; "1234567890" sorts to
// "0123456789".
std::string SortedOskKeys(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

// The result is in the keyboard's client coordinates, as ClickKey needs; mouse moves need it
// converted to the screen first. The key {21, 4, 46, 28} gives (33, 16).
POINT CentreOf(const COskKey& key) {
  return POINT{(key.rect.left + key.rect.right) / 2, (key.rect.top + key.rect.bottom) / 2};
}

// Searches by the unshifted character and the kind, so a key is found wherever a shuffle put it.
// Ask for 'q' or '/' even while Shift makes them type Q or ?. Shift and Backspace are looked up
// with 0, and there the kind tells them apart. Callers dereference the result at once, so they
// must ask for a key that exists.
const COskKey* FindKey(const COskWnd& keyboard, unsigned char normal, unsigned char kind) {
  for (const COskKey* key : keyboard.GetKeys())
    if (key->kind == kind && key->normal == normal) return key;
  return nullptr;
}

class OskEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                              CRect(10, 10, 200, 34), &parent, 31));
    other.CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(10, 60, 200, 84), &parent, 32);
    // The limit test counts to this 16: changing it changes which typed characters get in.
    edit.SetMaxLength(16);
    edit.ShowButton(1);
    // With both shuffles on, a digit or letter has no fixed position, so the tests look keys up
    // with FindKey or rely just on which row a position belongs to.
    edit.EnableShuffleDigits();
    edit.EnableShuffleLetters();
    edit.SetKeyboardOffset(POINT{0, 4});
    edit.SetFocus();
    PumpTranslated(parent.m_hWnd);
  }
  // Reads the stored characters, since the window text holds nothing but asterisks.
  std::string Password() {
    CString password;
    edit.GetPassword(password);
    return std::string(password.GetString());
  }
  void Type(const char* text) { TypeTranslated(parent.m_hWnd, text); }
  void ClickKey(const COskKey& key) {
    const POINT centre = CentreOf(key);
    platform::test::Click(edit.Keyboard().m_hWnd, centre.x, centre.y);
    PumpTranslated(parent.m_hWnd);
  }
  void ClickButton() {
    // The button's rectangle counts from the corner of the whole window, border included, so it is
    // added to the window rectangle and not converted from client coordinates.
    const RECT button = edit.ButtonRect();
    RECT window;
    edit.GetWindowRect(&window);
    const int x = window.left + (button.left + button.right) / 2;
    const int y = window.top + (button.top + button.bottom) / 2;
    platform::test::MouseDown(x, y);
    platform::test::MouseUp(x, y);
    PumpTranslated(parent.m_hWnd);
  }
  // Declared before the edits so that it is destroyed after them, as members go in reverse order.
  ParentWindow parent;
  COskEdit edit;
  CEdit other;
};
}  // namespace

TEST(OskKeyboard, RowsSitWhereTheLayoutPutsThem) {
  ParentWindow owner;
  COskWnd keyboard;
  ASSERT_TRUE(keyboard.CreateKeyboard(owner.m_hWnd));
  ASSERT_EQ(keyboard.GetKeys().size(), size_t(COskWnd::kKeyCount));
  RECT window;
  keyboard.GetWindowRect(&window);
  EXPECT_EQ(window.right - window.left, 408);
  EXPECT_EQ(window.bottom - window.top, 110);
  EXPECT_FALSE(keyboard.IsWindowVisible());
  // A window with this style does not become active when clicked, which lets the edit keep the
  // focus while keys are pressed.
  EXPECT_TRUE(keyboard.GetExStyle() & WS_EX_NOACTIVATE);
  struct Case {
    int position;
    RECT rect;
  } cases[] = {
      {0, {21, 4, 46, 28}},     {9, {264, 4, 289, 28}},    {10, {291, 4, 371, 28}},   // digits, Backspace
      {11, {3, 30, 38, 54}},    {12, {40, 30, 65, 54}},    {22, {310, 30, 335, 54}},  // Shift, symbols
      {23, {337, 30, 403, 54}},                                                       // Caps Lock
      {24, {21, 56, 46, 80}},   {36, {345, 56, 370, 80}},                             // a .. m
      {37, {21, 82, 46, 106}},  {49, {345, 82, 370, 106}},                            // n .. z
      {50, {395, 3, 405, 13}},                                                        // close
  };
  // Keys are 25 wide and start 27 apart, and rows start 26 apart. Digit position 9 therefore
  // starts at 21 + 9 * 27 = 264, and m, the 13th letter, at 21 + 12 * 27 = 345.
  for (const Case& c : cases) {
    const RECT& r = keyboard.GetKeys()[size_t(c.position)]->rect;
    EXPECT_TRUE(::EqualRect(&r, &c.rect))
        << "key " << c.position << ": " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  }
  EXPECT_EQ(Characters(keyboard, 0, 10), "1234567890");
  EXPECT_EQ(Characters(keyboard, 12, 11), "`-=[]\\;',./");
  EXPECT_EQ(Characters(keyboard, 24, 26), "abcdefghijklmnopqrstuvwxyz");
}

TEST(OskKeyboard, EachShuffleIsAPermutationOfTheDigitsAndLettersOnly) {
  ParentWindow owner;
  COskWnd keyboard;
  ASSERT_TRUE(keyboard.CreateKeyboard(owner.m_hWnd));
  // The rectangles are copied before any shuffle. Later the key at position i must still have
  // rectangle i, so GetKeys() stays in screen order while the characters move.
  std::vector<RECT> places;
  for (const COskKey* key : keyboard.GetKeys()) places.push_back(key->rect);
  keyboard.PrepareShow();  // no shuffle asked for
  EXPECT_EQ(Characters(keyboard, 0, 10), "1234567890");
  keyboard.EnableShuffleDigits(1);
  keyboard.EnableShuffleLetters(1);
  // Starting from the unshuffled rows makes the first round also prove that the shuffle changed
  // something.
  std::string lastDigits = "1234567890", lastLetters = "abcdefghijklmnopqrstuvwxyz";
  for (int showing = 0; showing < 3; ++showing) {
    keyboard.PrepareShow();
    const std::string digits = Characters(keyboard, 0, 10);
    const std::string letters = Characters(keyboard, 24, 26);
    EXPECT_EQ(SortedOskKeys(digits), "0123456789");
    EXPECT_EQ(SortedOskKeys(letters), "abcdefghijklmnopqrstuvwxyz");
    // A repeat has a chance of 1 in 10! (digits) and 1 in 26! (letters).
    EXPECT_NE(digits, lastDigits);
    EXPECT_NE(letters, lastLetters);
    lastDigits = digits;
    lastLetters = letters;
    EXPECT_EQ(Characters(keyboard, 12, 11), "`-=[]\\;',./");
    EXPECT_EQ(keyboard.GetKeys()[10]->kind, kOskBackspace);
    EXPECT_EQ(keyboard.GetKeys()[11]->kind, kOskShift);
    EXPECT_EQ(keyboard.GetKeys()[23]->kind, kOskCapsLock);
    for (size_t i = 0; i < places.size(); ++i)  // the shuffled keys take the old places
      EXPECT_TRUE(::EqualRect(&keyboard.GetKeys()[i]->rect, &places[i])) << "place " << i;
  }
}

TEST(OskKeyboard, ShiftAndCapsLockDecideWhatTheKeysType) {
  ParentWindow owner;
  COskWnd keyboard;
  ASSERT_TRUE(keyboard.CreateKeyboard(owner.m_hWnd));
  // Caps Lock alone changes the letters and leaves the digits as they are.
  keyboard.SetCaps(1);
  EXPECT_EQ(Characters(keyboard, 24, 3), "ABC");
  EXPECT_EQ(Characters(keyboard, 0, 3), "123");
  keyboard.SetShift(1);  // Shift latched with Caps Lock on: lower-case letters, shifted digits
  EXPECT_EQ(Characters(keyboard, 24, 3), "abc");
  EXPECT_EQ(Characters(keyboard, 0, 3), "!@#");
  EXPECT_EQ(Characters(keyboard, 12, 2), "~_");
  EXPECT_EQ(keyboard.GetKeys()[11]->state, kOskShifted);
  EXPECT_EQ(keyboard.GetKeys()[23]->state, kOskShifted);
  // Shift is still latched, so the letters become upper case again: either state alone gives
  // capitals, both together cancel out.
  keyboard.SetCaps(0);
  EXPECT_EQ(Characters(keyboard, 24, 3), "ABC");
  keyboard.SetShift(0);
  EXPECT_EQ(Characters(keyboard, 24, 3), "abc");

  keyboard.SetSymbolsOff(1);  // symbols and Shift disabled, Shift refused
  EXPECT_EQ(keyboard.GetKeys()[12]->state, kOskDisabled);
  // A disabled key reports 0 as its character.
  EXPECT_EQ(keyboard.GetKeys()[12]->Character(), 0);
  EXPECT_EQ(keyboard.GetKeys()[11]->state, kOskDisabled);
  // Had Shift latched here, the digits would read "!@#".
  keyboard.SetShift(1);
  EXPECT_EQ(Characters(keyboard, 0, 3), "123");
  // Caps Lock is disabled along with the letters, as Shift is with the symbols.
  keyboard.SetLettersOff(1);
  EXPECT_EQ(keyboard.GetKeys()[24]->Character(), 0);
  EXPECT_EQ(keyboard.GetKeys()[23]->state, kOskDisabled);
  keyboard.SetLettersOff(0);
  keyboard.SetSymbolsOff(0);
  // The plain character, not "~", shows that the Shift refused earlier was not kept for when the
  // symbols came back.
  EXPECT_EQ(Characters(keyboard, 12, 1), "`");
  EXPECT_EQ(Characters(keyboard, 24, 1), "a");
}

TEST_F(OskEditTest, TypedCharactersGoInAtTheCaretAndShowAsAsterisks) {
  Type("123");
  EXPECT_EQ(TextOf(edit.m_hWnd), "***");
  // Move the caret between 1 and 2 with the mouse.
  const LRESULT position = edit.SendMessage(EM_POSFROMCHAR, 1, 0);
  // EM_POSFROMCHAR packs x into the low word and y into the high word. Index 1 gives the left edge
  // of the second asterisk, so a click there puts the caret at 1.
  platform::test::Click(edit.m_hWnd, GET_X_LPARAM(position), 5);
  PumpTranslated(parent.m_hWnd);
  // Neither value is a valid caret position, so a GetSel that wrote nothing would not pass.
  int start = -1, end = -1;
  edit.GetSel(start, end);
  ASSERT_EQ(start, 1);
  Type("x");
  EXPECT_EQ(TextOf(edit.m_hWnd), "****");
  EXPECT_EQ(Password(), "1x23");
  // The caret moves from 1 to 2, past the new x, so the next Backspace removes that x and not the
  // 1.
  edit.GetSel(start, end);
  EXPECT_EQ(start, 2);
  // Backspace takes the character before the caret, and nothing at 0.
  Type("\b");
  EXPECT_EQ(Password(), "123");
  edit.SetSel(0, 0);
  Type("\b");
  EXPECT_EQ(Password(), "123");
  edit.ClearText();
  EXPECT_EQ(Password(), "");
  EXPECT_EQ(TextOf(edit.m_hWnd), "");
}

// A password edit takes its keys without the input method.
TEST_F(OskEditTest, HasNoInputContext) {
  EXPECT_EQ(ImmGetContext(edit.m_hWnd), nullptr);
  // The plain edit has a context, so the null above comes from the password edit and not from a
  // system without input methods.
  EXPECT_NE(ImmGetContext(other.m_hWnd), nullptr);
}

TEST_F(OskEditTest, RefusesWhatIsNotAPasswordCharacterOrPastTheLimit) {
  Type("a b\tC!~");  // the blank and the tab are never accepted
  EXPECT_EQ(Password(), "abC!~");
  // Five characters are already in, so 11 of these 12 fit and the final B is dropped.
  Type("0123456789AB");
  EXPECT_EQ(edit.GetCharCount(), 16);
  Type("Z");
  EXPECT_EQ(edit.GetCharCount(), 16);
  EXPECT_EQ(Password(), "abC!~0123456789A");
  EXPECT_EQ(TextOf(edit.m_hWnd), std::string(16, '*'));

  edit.ClearText();
  // With symbols and letters both refused, just the digit of "a1!" gets through.
  edit.SetSymbolsRefused(1);
  edit.SetLettersRefused(1);
  Type("a1!");
  EXPECT_EQ(Password(), "1");
}

TEST_F(OskEditTest, ClipboardEditingKeysAndCursorKeysChangeNothing) {
  Type("abc");
  SetClipboardText("zzz");
  KeyTranslated(parent.m_hWnd, 'V', {VK_CONTROL});
  KeyTranslated(parent.m_hWnd, VK_INSERT, {VK_SHIFT});
  KeyTranslated(parent.m_hWnd, VK_DELETE);
  // Sent straight to the window, these messages bypass the key handling above, so the edit has to
  // refuse them separately.
  edit.SendMessage(WM_PASTE);
  edit.SendMessage(WM_CUT);
  edit.SendMessage(WM_CLEAR);
  edit.SendMessage(WM_UNDO);
  EXPECT_EQ(Password(), "abc");
  EXPECT_EQ(TextOf(edit.m_hWnd), "***");
  // The cursor keys do not move the caret and Shift with them selects nothing.
  KeyTranslated(parent.m_hWnd, VK_LEFT);
  KeyTranslated(parent.m_hWnd, VK_HOME, {VK_SHIFT});
  int start = -1, end = -1;
  edit.GetSel(start, end);
  // Start and end both stay behind the third character: no movement and no selection.
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 3);
  // The context menu does not open.
  platform::test::Click(edit.m_hWnd, 5, 5, 1);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(Password(), "abc");
}

TEST_F(OskEditTest, KeyboardButtonOpensTheKeyboardWhoseKeysTypeAtTheCaretWithoutTakingTheFocus) {
  EXPECT_FALSE(edit.IsKeyboardVisible());
  ClickButton();
  ASSERT_TRUE(edit.IsKeyboardVisible());
  RECT window, keyboard;
  edit.GetWindowRect(&window);
  edit.Keyboard().GetWindowRect(&keyboard);
  EXPECT_EQ(keyboard.left, window.left);
  // The 4 is the vertical part of the offset given in SetUp.
  EXPECT_EQ(keyboard.top, window.bottom + 4);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);

  Type("13");
  // Puts the caret between 1 and 3, so the clicked 2 must land in the middle.
  edit.SetSel(1, 1);
  ClickKey(*FindKey(edit.Keyboard(), '2', kOskDigit));
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), parent.m_hWnd);
  EXPECT_EQ(Password(), "123");
  // Shift stays latched over the next two clicks, turning q into Q and / into ?. Both go in after
  // "12", ahead of the 3.
  ClickKey(*FindKey(edit.Keyboard(), 0, kOskShift));
  ClickKey(*FindKey(edit.Keyboard(), 'q', kOskLetter));
  ClickKey(*FindKey(edit.Keyboard(), '/', kOskSymbol));
  EXPECT_EQ(Password(), "12Q?3");
  ClickKey(*FindKey(edit.Keyboard(), 0, kOskBackspace));
  EXPECT_EQ(Password(), "12Q3");
  EXPECT_EQ(TextOf(edit.m_hWnd), "****");
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);

  // A second click on the button hides it; so do Escape and the close key.
  ClickButton();
  EXPECT_FALSE(edit.IsKeyboardVisible());
  ClickButton();
  ASSERT_TRUE(edit.IsKeyboardVisible());
  KeyTranslated(parent.m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(edit.IsKeyboardVisible());
  edit.ShowKeyboard(true);
  // The close key is the last one in GetKeys(), outside the shuffled rows.
  ClickKey(*edit.Keyboard().GetKeys().back());
  EXPECT_FALSE(edit.IsKeyboardVisible());
}

TEST_F(OskEditTest, KeyboardHidesWhenTheEditLosesTheFocusOrTheDialogIsDragged) {
  edit.ShowKeyboard(true);
  ASSERT_TRUE(edit.IsKeyboardVisible());
  other.SetFocus();
  PumpTranslated(parent.m_hWnd);
  EXPECT_FALSE(edit.IsKeyboardVisible());
  edit.ShowKeyboard(true);
  // The other edit had the focus until now, so showing the keyboard also brings the focus back.
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  // The dialog's messages reach the edit through its message-pass handle.
  CWndMsgPassHandle::CreateHandleMap();
  CWndMsgPassHandle handle;
  ASSERT_TRUE(handle.SubclassWindow(parent.m_hWnd));
  edit.RegisterWith(&handle);
  // A resize leaves the keyboard open; the WM_MOVING below is what hides it.
  parent.SendMessage(WM_SIZE, 0, 0);
  EXPECT_TRUE(edit.IsKeyboardVisible());
  // WM_MOVING carries a pointer to the drag rectangle. SendMessage returns after the handling, so
  // a local is enough.
  RECT moving{0, 0, 400, 300};
  parent.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
  EXPECT_FALSE(edit.IsKeyboardVisible());
  // The parent gets its own procedure back before the handle map is destroyed.
  handle.UnsubclassWindow();
  CWndMsgPassHandle::DestroyHandleMap();
}

TEST_F(OskEditTest, KeyboardKeysShowHoverAndDisabledStates) {
  edit.ShowKeyboard(true);
  COskWnd& keyboard = edit.Keyboard();
  // Position 24 is the first letter place, so this is a letter key whatever the shuffle put there.
  const COskKey& key = *keyboard.GetKeys()[24];
  const POINT centre = CentreOf(key);
  POINT screen = centre;
  keyboard.ClientToScreen(&screen);
  platform::test::MouseMove(screen.x, screen.y);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(keyboard.GetHoverKey(), &key);
  // A COLORREF is laid out as 0x00BBGGRR, so this is a light blue.
  EXPECT_EQ(ClientPixelAt(keyboard.m_hWnd, key.rect.left + 2, key.rect.top + 2), COLORREF(0x00F0C23F));
  RECT edges;
  keyboard.GetWindowRect(&edges);
  // Well outside the window, so the hover has to end without another key taking it over.
  platform::test::MouseMove(edges.right + 30, edges.bottom + 30);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(keyboard.GetHoverKey(), nullptr);
  EXPECT_EQ(ClientPixelAt(keyboard.m_hWnd, key.rect.left + 2, key.rect.top + 2), COLORREF(0x00FFFFFF));

  keyboard.SetLettersOff(1);
  Type("1");
  ClickKey(key);
  EXPECT_EQ(Password(), "1");
  EXPECT_EQ(ClientPixelAt(keyboard.m_hWnd, key.rect.left + 2, key.rect.top + 2), COLORREF(0x00DDDDDD));
}

TEST_F(OskEditTest, RecordsFromAnotherSenderAreTakenOverOrDropped) {
  // The pointer travels in wParam and the edit takes the record over, so it is not deleted here.
  edit.SendMessage(RegisteredMsgs::PopWndMsgChar(), reinterpret_cast<WPARAM>(CProtectedCharStore::MakeRecord('k')));
  edit.SendMessage(RegisteredMsgs::PopWndMsgChar(), 0);
  EXPECT_EQ(Password(), "k");
  edit.SetMaxLength(1);
  // One character is stored and the limit is now 1, so this record is dropped and the k stays.
  edit.SendMessage(RegisteredMsgs::PopWndMsgChar(), reinterpret_cast<WPARAM>(CProtectedCharStore::MakeRecord('m')));
  EXPECT_EQ(Password(), "k");
  edit.SendMessage(RegisteredMsgs::PopWndBackspace());
  EXPECT_EQ(Password(), "");
}
