// The price edit driven by the keyboard and the clipboard: typing inside the
// range, overwriting when the text is full, zero on Backspace, pasted values
// and the entered tail.
#include <gtest/gtest.h>

#include "client/controls/PriceEdit.h"
#include "client/controls/ScrollEditEx.h"
#include "support.h"

#include <commctrl.h>

namespace {
class PriceEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_AUTOHSCROLL,
                              CRect(10, 10, 160, 34), &parent, 71));
    edit.SetFocus();
  }
  void Start(const char* text, int caret) {
    edit.SetWindowText(text);
    edit.SetSel(caret, caret);
  }
  int Caret() {
    int s = 0, e = 0;
    edit.GetSel(s, e);
    return e;
  }
  ParentWindow parent;
  CPriceEdit edit;
};
}  // namespace

TEST(NumberForm, RangesFormatsAndPatternBounds) {
  EXPECT_DOUBLE_EQ(PatternBound(100000000, '9'), 199999999.999999);
  EXPECT_DOUBLE_EQ(PatternBound(0, '0'), 0);
  CPriceEdit edit;
  edit.SetDecimalFormat(kRangeBoth, 3, 0, 0, 10);
  EXPECT_DOUBLE_EQ(edit.GetStep(), 0.001);  // a step of 0 becomes one unit of the last decimal
  EXPECT_EQ(edit.FormatValue(2.5), "2.500");
  EXPECT_TRUE(edit.CheckFormat("0.125"));
  EXPECT_FALSE(edit.CheckFormat("0.1255"));
  EXPECT_FALSE(edit.CheckFormat("01"));
  EXPECT_FALSE(edit.IsAcceptableChar('-'));  // nothing below 0
  edit.SetIntegerFormat(kRangeUpperOnly, 1, 0, 500);
  EXPECT_EQ(edit.FormatValue(12.9), "12");
  EXPECT_TRUE(edit.InRange(-3));
  EXPECT_FALSE(edit.InRange(501));
  EXPECT_TRUE(edit.IsAcceptableChar('-'));
  EXPECT_FALSE(edit.IsAcceptableChar('.'));
  edit.SetPatternRange(true);
  edit.SetDecimalFormat(kRangeBoth, 2, 0.05, 0, 100000000);
  EXPECT_TRUE(edit.InRange(199999999.99));
  EXPECT_FALSE(edit.InRange(200000000));
}

TEST_F(PriceEditTest, TypingOverwritesWhenFullAndStaysInRange) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 100);
  struct Case {
    const char* before;
    int caret;
    const char* typed;
    const char* after;
    int caretAfter;
  } cases[] = {
      {"99.50", 3, "9", "99.90", 4},  // overwrite, the caret before the 0
      {"99.50", 5, "1", "99.50", 5},  // a third decimal with nothing to overwrite
      {"99.50", 0, "5", "59.50", 1}, {"", 0, "12.3", "12.3", 4}, {"12", 0, ".", "12", 0},  // no dot at the start
      {"12.3", 2, ".", "12.3", 2},                                                         // nor a second one
      {"5", 1, "-", "5", 1},                                                               // no minus inside 0..100
      {"", 0, "a", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
    Start(c.before, c.caret);
    TypeTranslated(parent.m_hWnd, c.typed);
    EXPECT_EQ(TextOf(edit.m_hWnd), c.after);
    EXPECT_EQ(Caret(), c.caretAfter);
  }
  // Each handled keystroke tells the parent.
  parent.messages.clear();
  Start("1", 1);
  TypeTranslated(parent.m_hWnd, "2");
  EXPECT_GE(std::count(parent.messages.begin(), parent.messages.end(), UINT(WM_CUT)), 1);
}

TEST_F(PriceEditTest, UpperBoundOnlyTakesNegativeValues) {
  edit.SetIntegerFormat(kRangeUpperOnly, 1, 0, 500);
  Start("", 0);
  TypeTranslated(parent.m_hWnd, "-30");
  EXPECT_EQ(TextOf(edit.m_hWnd), "-30");
  Start("50", 2);
  TypeTranslated(parent.m_hWnd, "1");  // 501: above the bound, overwrite impossible
  EXPECT_EQ(TextOf(edit.m_hWnd), "50");
}

TEST_F(PriceEditTest, ZeroOnBackspace) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 100);
  edit.SetZeroOnBackspace(true);
  Start("12.34", 5);
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "12.30");
  EXPECT_EQ(Caret(), 4);
  Start("12.34", 3);  // right after the dot
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "10.34");
  EXPECT_EQ(Caret(), 1);
  Start("12.34", 0);
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "12.34");
  edit.SetWindowText("12.34");
  edit.SetSel(0, 4);
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "00.04");
  // Without the flag Backspace deletes.
  edit.SetZeroOnBackspace(false);
  Start("12.34", 5);
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(TextOf(edit.m_hWnd), "12.3");
}

TEST_F(PriceEditTest, PastesOnlyPlainNumbersInsideTheRange) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 1000);
  struct Case {
    const char* clipboard;
    const char* after;
    bool refused;
  } cases[] = {
      {"12.5", "12.50", false}, {" 7 ", "7.00", false}, {"1,234.50", "88.00", true},  // never read as 1
      {"2000", "88.00", true},  // never turned into the lower bound
      {"abc", "88.00", true},   {"", "88.00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    edit.SetWindowText("88.00");
    edit.SendMessage(EM_HIDEBALLOONTIP);
    platform::test::Pump();
    SetClipboardText(c.clipboard);
    KeyTranslated(parent.m_hWnd, VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(TextOf(edit.m_hWnd), c.after);
    bool balloon = false;
    for (HWND h : platform::test::TopLevelWindows())
      balloon = balloon || (platform::test::ClassName(h) == "tooltips_class32" && ::IsWindowVisible(h));
    EXPECT_EQ(balloon, c.refused);
  }
  EXPECT_EQ(edit.RuleText(), "允许输入：浮点数\n≥ 0.00\n≤ 1000.00");
}

TEST_F(PriceEditTest, EnteringByClickSelectsTheTail) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 1000);
  edit.SetValue(395.2);
  EXPECT_EQ(TextOf(edit.m_hWnd), "395.20");
  edit.SetTailLength(4);
  parent.SetFocus();
  platform::test::Click(edit.m_hWnd);
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 6);
  // Only the first click after the focus arrives selects.
  platform::test::Click(edit.m_hWnd, 3, 3);
  edit.GetSel(s, e);
  EXPECT_EQ(s, e);
}

TEST(SpinEdit, StepsByTheTickInsideTheRangeByMouseAndKeys) {
  ParentWindow parent;
  CScrollEditEx spin;
  ASSERT_TRUE(spin.SubclassWindow(::CreateWindowEx(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24,
                                                   parent.m_hWnd, HMENU(91), AfxGetInstanceHandle(), nullptr)));
  spin.SetDecimalFormat(kRangeBoth, 2, 0.05, 3, 0, 1, false);
  EXPECT_EQ(spin.GetEdit().GetSafeHwnd() != nullptr, true);
  spin.SetValue(0.9);
  EXPECT_EQ(spin.GetText(), "0.90");

  // The upper half of the spin button steps up by the tick.
  RECT r;
  spin.GetSpin().GetWindowRect(&r);
  platform::test::MouseDown(r.left + 3, r.top + 2);
  PumpTranslated(parent.m_hWnd);
  platform::test::MouseUp(r.left + 3, r.top + 2);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(spin.GetText(), "0.95");
  EXPECT_EQ(::GetFocus(), spin.GetEdit().m_hWnd);
  // The tail of a decimal format takes the point in: the last 4 characters.
  int s = 0, e = 0;
  spin.GetEdit().GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 4);
  // Past the upper bound nothing changes.
  spin.SetValue(1);
  spin.SendMessage(WM_VSCROLL, MAKELONG(SB_LINEUP, 1), LPARAM(spin.GetSpin().m_hWnd));
  EXPECT_EQ(spin.GetText(), "1.00");
  // The lower half steps down; so does the Down key in the edit.
  platform::test::MouseDown(r.left + 3, r.bottom - 2);
  PumpTranslated(parent.m_hWnd);
  platform::test::MouseUp(r.left + 3, r.bottom - 2);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(spin.GetText(), "0.95");
  parent.messages.clear();
  KeyTranslated(parent.m_hWnd, VK_DOWN);
  EXPECT_EQ(spin.GetText(), "0.90");
  EXPECT_GE(std::count(parent.messages.begin(), parent.messages.end(), UINT(WM_CUT)), 1);
  spin.SetValue(0);
  KeyTranslated(parent.m_hWnd, VK_DOWN);
  EXPECT_EQ(spin.GetText(), "0.00");  // never below the range
  spin.DestroyWindow();
}

namespace {
// The height of the edit's font and whether its text shows whole in it.
struct EditFace {
  int height = 0;
  bool whole = false;
};
EditFace FaceOf(CScrollEditEx& spin) {
  HWND edit = spin.GetEdit().m_hWnd;
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(edit, WM_GETFONT, 0, 0));
  LOGFONT face{};
  ::GetObject(font, sizeof face, &face);
  RECT client;
  ::GetClientRect(edit, &client);
  const std::string text = TextOf(edit);
  HDC dc = ::GetDC(edit);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit, dc);
  return {int(std::abs(face.lfHeight)), size.cx <= client.right - client.left};
}
}  // namespace

// A narrow spin edit of its own font: the font fills its height while the
// figure fits, and lowers so that a longer one, set or typed, shows whole.
TEST(SpinEdit, ItsOwnFontLowersSoThatTheFigureShowsWhole) {
  ParentWindow parent;
  CScrollEditEx spin;
  ASSERT_TRUE(spin.SubclassWindow(::CreateWindowEx(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE, 10, 10, 75, 24,
                                                   parent.m_hWnd, HMENU(92), AfxGetInstanceHandle(), nullptr)));
  spin.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, 100000000, false);
  spin.SetValue(0);
  const EditFace zero = FaceOf(spin);
  EXPECT_EQ(zero.height, 22);
  EXPECT_TRUE(zero.whole);
  spin.SetValue(598.32);
  const EditFace price = FaceOf(spin);
  EXPECT_EQ(spin.GetText(), "598.32");
  EXPECT_TRUE(price.whole);
  EXPECT_LT(price.height, 22);
  EXPECT_GE(price.height, 10);
  spin.SetValue(1);
  EXPECT_EQ(FaceOf(spin).height, 22);
  // Typed: the text grows a digit at a time.
  spin.GetEdit().SetFocus();
  spin.GetEdit().SetSel(0, -1);
  TypeTranslated(parent.m_hWnd, "12345.6");
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(spin.GetText().substr(0, 7), "12345.6");
  EXPECT_TRUE(FaceOf(spin).whole);
  EXPECT_LT(FaceOf(spin).height, price.height);
  spin.DestroyWindow();
}
