// The capital-amount text and its edit (what may be typed, the text sent
// after each change), and the shortcut edit (function keys become their
// names, other keys are let through or dropped).
#include <gtest/gtest.h>

#include <string>

#include "client/controls/RMBEdit.h"
#include "client/controls/ShortCutEdit.h"
#include "support.h"

namespace {
// Keeps the capital texts it is sent.
class AmountOwner : public ParentWindow {
 public:
  std::vector<std::string> texts;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgCapitalAmount) texts.emplace_back(reinterpret_cast<const char*>(wParam));
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

TEST(CapitalAmount, WritesAmountsOutInCapitalNumerals) {
  struct Case {
    const char* amount;
    const char* capital;
  } cases[] = {
      {"100", "壹佰元整"},
      {"1005", "壹仟零伍元整"},
      {"10.5", "壹拾元伍角"},
      {"0.05", "零元伍分"},
      {"100000000", "壹亿元整"},
      {"105000000", "壹亿零伍佰万元整"},
      {"0", "零元整"},
      {"10.00", "壹拾元整"},
      {"3.0", "叁元整"},
      {"7.25", "柒元贰角伍分"},
      {"10010", "壹万零壹拾元整"},
      {"200000", "贰拾万元整"},
      {"100001000", "壹亿零壹仟元整"},
      {"100000005", "壹亿零伍元整"},
      {"1000000000", "壹拾亿元整"},
      {"999999999999", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},  // twelve digits
      {"1000000000000", ""},                                                   // thirteen digits: no capital text
      {"", ""},
      {"12a", ""},
      {"1.2.3", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CapitalAmountText(c.amount), c.capital) << c.amount;
}

TEST(CapitalAmount, TypingRules) {
  struct Case {
    const char* text;
    int selStart;
    char ch;
    bool accepted;
  } cases[] = {
      {"", 0, '.', false},                            // a dot at position 0
      {"12.5", 2, '.', false},                        // a second dot
      {"12", 2, '.', true},    {"0", 1, '5', false},  // a digit after a leading zero
      {"0", 1, '.', true},     {"0.", 2, '5', true},    {"12", 1, 'a', false},
      {"12", 2, '-', false},   {"1234", 4, '5', false},  // four integer digits at most here
      {"1234", 2, '.', true},  {"1.23", 4, '4', false},  // two decimals at most
      {"1.2", 3, '3', true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountAcceptsChar(c.text, c.selStart, static_cast<unsigned char>(c.ch), 4, 2), c.accepted)
        << c.text << " + " << c.ch << " at " << c.selStart;
}

TEST(CapitalAmount, EditSendsTheCapitalTextAfterEveryChange) {
  AmountOwner owner;
  CRMBEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &owner, 71));
  edit.SetFocus();
  TypeTranslated(owner.m_hWnd, "10.5x");
  EXPECT_EQ(TextOf(edit.m_hWnd), "10.5");
  ASSERT_EQ(owner.texts.size(), 4u);  // the refused x sends nothing
  EXPECT_EQ(owner.texts[0], "壹元整");
  EXPECT_EQ(owner.texts[3], "壹拾元伍角");
  TypeTranslated(owner.m_hWnd, "\b");
  EXPECT_EQ(owner.texts.back(), "壹拾元整");
  // A paste goes in only when all of it could be typed.
  edit.SetWindowText("");
  SetClipboardText("1a");
  edit.SendMessage(WM_PASTE);
  EXPECT_EQ(TextOf(edit.m_hWnd), "");
  SetClipboardText("1005");
  edit.SendMessage(WM_PASTE);
  EXPECT_EQ(TextOf(edit.m_hWnd), "1005");
  EXPECT_EQ(owner.texts.back(), "壹仟零伍元整");
  // A target window gets the text instead of the parent.
  AmountOwner target;
  edit.SetTarget(&target);
  edit.SetFocus();
  TypeTranslated(owner.m_hWnd, "0");
  ASSERT_EQ(target.texts.size(), 1u);
  EXPECT_EQ(target.texts.back(), "壹万零伍拾元整");
}

TEST(ShortCutEdit, FunctionKeysBecomeTheirNamesAndOtherKeysAreFiltered) {
  ParentWindow parent;
  CShortCutEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &parent, 72));
  edit.SetFocus();
  PumpTranslated(parent.m_hWnd);
  KeyTranslated(parent.m_hWnd, VK_F5);
  EXPECT_EQ(TextOf(edit.m_hWnd), "F5");
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  KeyTranslated(parent.m_hWnd, VK_F2);
  EXPECT_EQ(TextOf(edit.m_hWnd), "F2");
  KeyTranslated(parent.m_hWnd, VK_F12);
  EXPECT_EQ(TextOf(edit.m_hWnd), "F12");
  KeyTranslated(parent.m_hWnd, VK_F10);  // a system key
  EXPECT_EQ(TextOf(edit.m_hWnd), "F10");

  edit.SetWindowText("");
  KeyTranslated(parent.m_hWnd, '1', {VK_SHIFT});  // Shift with a digit: refused
  KeyTranslated(parent.m_hWnd, 'A', {VK_SHIFT});
  KeyTranslated(parent.m_hWnd, '1');
  KeyTranslated(parent.m_hWnd, VK_NUMPAD2);
  KeyTranslated(parent.m_hWnd, VK_OEM_MINUS);  // not a letter or digit
  EXPECT_EQ(TextOf(edit.m_hWnd), "A12");
  SetClipboardText("zz");
  KeyTranslated(parent.m_hWnd, 'V', {VK_CONTROL});
  edit.SetSel(0, -1);
  KeyTranslated(parent.m_hWnd, 'X', {VK_CONTROL});
  EXPECT_EQ(TextOf(edit.m_hWnd), "A12");
}
