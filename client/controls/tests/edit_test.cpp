// Filter edits: the rules of each mode as a table, and the same rules on a
// real edit typed and pasted into through the keyboard and the clipboard;
// the refused characters of CMyFilterEdit; the value-changed notification.
#include <gtest/gtest.h>

#include "client/controls/BaseEdit.h"
#include "support.h"

namespace {
FilterRules Rules(int mode, int first = 100, int second = 100, int maxTotal = FilterRules::kNoLimit) {
  FilterRules r;
  r.mode = mode;
  r.firstLength = first;
  r.secondLength = second;
  r.maxTotalLength = maxTotal;
  return r;
}

class FilterEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                              CRect(10, 10, 200, 34), &parent, 21));
    edit.SetFocus();
    PumpTranslated(parent.m_hWnd);
  }
  void Reset(const char* text) {
    edit.SetWindowText(text);
    edit.SetSel(int(std::strlen(text)), int(std::strlen(text)));
    PumpTranslated(parent.m_hWnd);
  }
  ParentWindow parent;
  CMyFilterEdit edit;
};
}  // namespace

TEST(FilterRules, WhatEachModeAccepts) {
  using R = FilterRules;
  struct Case {
    FilterRules rules;
    const char* text;
    int selStart, selEnd;
    char ch;
    bool accepted;
  } cases[] = {
      {Rules(R::kDigits), "", 0, 0, '7', true},
      {Rules(R::kDigits), "", 0, 0, 'a', false},
      {Rules(R::kDigits), "", 0, 0, '-', false},
      // integer, length 6
      {Rules(R::kInteger, 6), "12345", 5, 5, '6', true},
      {Rules(R::kInteger, 6), "123456", 6, 6, '7', false},
      {Rules(R::kInteger, 6), "123456", 2, 4, '7', true},  // typing over a selection
      {Rules(R::kInteger, 6), "0", 1, 1, '5', false},      // after a leading zero
      {Rules(R::kInteger, 6), "0", 0, 0, '5', true},
      {Rules(R::kInteger, 6), "12", 2, 2, '.', false},
      // decimal, 4 integer digits and 2 decimals
      {Rules(R::kDecimal, 4, 2), "12.34", 5, 5, '5', false},  // a third decimal
      {Rules(R::kDecimal, 4, 2), "12.3", 4, 4, '4', true},
      {Rules(R::kDecimal, 4, 2), "", 0, 0, '.', false},       // at position 0
      {Rules(R::kDecimal, 4, 2), "12.3", 2, 2, '.', false},   // a second dot
      {Rules(R::kDecimal, 4, 2), "12345", 2, 2, '.', false},  // 3 characters would follow
      {Rules(R::kDecimal, 4, 2), "1234", 2, 2, '.', true},
      {Rules(R::kDecimal, 4, 2), "1234", 4, 4, '5', false},  // integer part full
      {Rules(R::kDecimal, 4, 2), "1234", 0, 4, '5', true},
      {Rules(R::kDecimal, 4, 2), "0", 1, 1, '5', false},
      {Rules(R::kDecimal, 4, 2), "12", 0, 0, '-', true},
      {Rules(R::kDecimal, 4, 2), "12", 1, 1, '-', false},
      {Rules(R::kDecimal, 4, 2), "1.2", 0, 0, '-', false},
      {Rules(R::kDecimal, 4, 2), "12", 2, 2, 'e', false},
      {Rules(R::kAnyText), "", 0, 0, '#', true},
      {Rules(R::kDigitsAndLetters), "", 0, 0, 'Z', true},
      {Rules(R::kDigitsAndLetters), "", 0, 0, '_', false},
      {Rules(9), "", 0, 0, '1', false},
      // the total length, 8
      {Rules(R::kAnyText, 100, 100, 8), "abcdefgh", 8, 8, 'i', false},
      {Rules(R::kAnyText, 100, 100, 8), "abcdefgh", 0, 1, 'i', true},
      {Rules(R::kAnyText, 100, 100, 8), "abcdefg", 7, 7, 'h', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.rules.mode) + " text '" + c.text + "' char " + c.ch);
    EXPECT_EQ(FilterAcceptsChar(c.rules, c.text, c.selStart, c.selEnd, static_cast<unsigned char>(c.ch)), c.accepted);
  }
}

TEST_F(FilterEditTest, TypedKeysGoThroughTheFilterBackspaceAlways) {
  edit.SetDecimalMode(4, 2, 0);
  TypeTranslated(parent.m_hWnd, "12a.3.45");
  EXPECT_EQ(TextOf(edit.m_hWnd), "12.34");
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "12.3");

  Reset("");
  edit.SetModeAndLength(FilterRules::kAnyText, 8);
  TypeTranslated(parent.m_hWnd, "abcdefghij");
  EXPECT_EQ(TextOf(edit.m_hWnd), "abcdefgh");
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "abcdefg");

  // A refused double-byte character goes whole: its trail byte, which may
  // be a letter, never slips in.
  Reset("");
  edit.SetModeAndLength(FilterRules::kDigitsAndLetters, FilterRules::kNoLimit);
  TypeTranslated(parent.m_hWnd,
                 "A\x81"
                 "B"
                 "1");  // lead 0x81 with the trail 'B'
  EXPECT_EQ(TextOf(edit.m_hWnd), "A1");
  TypeTranslated(parent.m_hWnd, "黄金b");
  EXPECT_EQ(TextOf(edit.m_hWnd), "A1b");

  Reset("");
  edit.SetModeAndLength(FilterRules::kAnyText, FilterRules::kNoLimit);
  TypeTranslated(parent.m_hWnd, "黄金");
  EXPECT_EQ(TextOf(edit.m_hWnd), "黄金");
}

TEST_F(FilterEditTest, PastesAreFilteredLikeTyping) {
  edit.SetDecimalMode(4, 2, 0);
  struct Case {
    const char* before;
    const char* clipboard;
    const char* after;
  } cases[] = {
      {"", "12.34", "12.34"}, {"", "1,234.50", ""},  // refused whole: the field stays as it was
      {"1", "2.345", "1"},                           // a third decimal
      {"12", "a", "12"},      {"", "-5", "-5"},     {"", "黄金", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    Reset(c.before);
    SetClipboardText(c.clipboard);
    // Through the edit's own paste (as a context menu sends it) and
    // Shift+Insert.
    edit.SendMessage(WM_PASTE);
    EXPECT_EQ(TextOf(edit.m_hWnd), c.after);
    Reset(c.before);
    KeyTranslated(parent.m_hWnd, VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(TextOf(edit.m_hWnd), c.after);
  }
  // Ctrl+V never reaches the control of a filter edit.
  Reset("");
  SetClipboardText("12");
  KeyTranslated(parent.m_hWnd, 'V', {VK_CONTROL});
  EXPECT_EQ(TextOf(edit.m_hWnd), "");
}

TEST_F(FilterEditTest, RefusedCharactersAndRightClick) {
  edit.SetModeAndLength(FilterRules::kAnyText, FilterRules::kNoLimit);
  edit.m_refused.insert('|');
  edit.m_refused.insert('^');
  TypeTranslated(parent.m_hWnd, "a|b^c");
  EXPECT_EQ(TextOf(edit.m_hWnd), "abc");
  SetClipboardText("x|y");
  edit.SendMessage(WM_PASTE);
  EXPECT_EQ(TextOf(edit.m_hWnd), "abc");

  // With the no-right-click flag the button press never reaches the edit.
  MSG press{edit.m_hWnd, WM_RBUTTONDOWN, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(edit.PreTranslateMessage(&press));
  edit.SetDecimalMode(4, 2, 1);
  EXPECT_TRUE(edit.PreTranslateMessage(&press));
}

TEST_F(FilterEditTest, ChangesPostTheValueChangedNotification) {
  edit.SetModeAndLength(FilterRules::kDigits, FilterRules::kNoLimit);
  parent.messages.clear();
  TypeTranslated(parent.m_hWnd, "5");
  EXPECT_EQ(std::count(parent.messages.begin(), parent.messages.end(), UINT(WM_CUT)), 1);
  TypeTranslated(parent.m_hWnd, "x");  // refused: no change
  EXPECT_EQ(std::count(parent.messages.begin(), parent.messages.end(), UINT(WM_CUT)), 1);
}
