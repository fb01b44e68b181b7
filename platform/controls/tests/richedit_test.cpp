// The rich edit: formats on ranges, positions and lines, RTF and text
// streams, links and the notifications the event mask asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "parent_window.h"
#include "platform/controls.h"
#include "platform/user_test.h"
#include "platform/winbase.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_record.h"
#include "platform/winuser.h"
#include "richedit.h"

using namespace platform::test;

namespace {

// One WM_NOTIFY copied flat, because the structure behind lParam belongs to the sender and need
// not outlive the call. For codes other than EN_LINK and EN_SELCHANGE just the code is filled in
// and the rest stays zero.
struct Notice {
  UINT code;
  UINT msg;  // EN_LINK: the mouse message
  CHARRANGE chrg;
  WORD seltyp;
};
// The recorders are globals because a window procedure is a plain function with no route to the
// fixture. SetUp empties them, and a test clears them again just before the step whose notices it
// wants to count.
std::vector<Notice> g_notify;
std::vector<int> g_commands;
// What parentProc answers to EN_LINK. Nonzero tells the control that the parent has dealt with the
// mouse message, so the control leaves out its own handling, such as moving the caret.
LRESULT g_linkAnswer = 0;

// Records what the control reports and answers for the parent. A nonzero lParam on WM_COMMAND is a
// control's handle, which keeps menu and accelerator commands out of g_commands; the notification
// code is in the high word of wParam.
LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && lp) g_commands.push_back(HIWORD(wp));
  if (m == WM_NOTIFY) {
    auto nm = (NMHDR*)lp;
    Notice n{nm->code, 0, {0, 0}, 0};
    if (nm->code == EN_LINK) {
      auto el = (ENLINK*)lp;
      n.msg = el->msg;
      n.chrg = el->chrg;
      g_notify.push_back(n);
      return g_linkAnswer;
    }
    if (nm->code == EN_SELCHANGE) {
      auto sc = (SELCHANGE*)lp;
      n.chrg = sc->chrg;
      n.seltyp = sc->seltyp;
    }
    g_notify.push_back(n);
    // Zero means "carry on" for EN_MSGFILTER, so a filtered key still reaches the control.
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

class RichEditTest : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  // The lists are cleared after Pump, so that messages left over from creating the parent are not
  // counted as notices of the test.
  void SetUp() override {
    parent = ctltest::makeParentWindow("ReParent", parentProc, 420, 300);
    Pump();
    g_notify.clear();
    g_commands.clear();
    g_linkAnswer = 0;
  }
  // Destroying the parent also destroys the child controls from make(), so the tests need no
  // cleanup of their own for them.
  void TearDown() override {
    DestroyWindow(parent);
    Pump();
  }
  // The style argument replaces the default rather than adding to it: make(0, ...) gives a
  // single-line control, and a caller that wants other flags must repeat ES_MULTILINE. For a child
  // window the menu argument carries the control id, here 77.
  HWND make(DWORD style = ES_MULTILINE, int cx = 300, int cy = 200, const char* text = "") {
    HWND h = CreateWindowEx(0, RICHEDIT_CLASS, text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent,
                            (HMENU)(INT_PTR)77, nullptr, nullptr);
    Pump();
    return h;
  }
  // Positions count characters, with one for a paragraph end, not bytes. {0, -1} selects
  // everything, a cpMin of -1 collapses the selection to its end, and a position past the text
  // ends up at the end.
  static void sel(HWND h, LONG a, LONG b) {
    CHARRANGE r{a, b};
    SendMessage(h, EM_EXSETSEL, 0, (LPARAM)&r);
  }
  // The control looks at just the members whose bit is in the mask. An effect is therefore
  // switched off by naming it in the mask and leaving it out of effects, while an effect missing
  // from the mask is left as it was.
  static CHARFORMAT2A fmt(DWORD mask, DWORD effects = 0) {
    CHARFORMAT2A c{};
    c.cbSize = sizeof c;
    c.dwMask = mask;
    c.dwEffects = effects;
    return c;
  }
  // The control fills in dwMask as well as the values. A bit is set when the attribute is the same
  // over the whole selection, so a test must look at the mask before it trusts a value from a
  // range of mixed text.
  static CHARFORMAT2A selFmt(HWND h) {
    CHARFORMAT2A c = fmt(0);
    SendMessage(h, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&c);
    return c;
  }
  // Moves the selection to [a, b) and leaves it there. A test that goes on to insert or paste must
  // set its caret again, and a format pending at the old caret is lost.
  static CHARFORMAT2A fmtAt(HWND h, LONG a, LONG b) {
    sel(h, a, b);
    return selFmt(h);
  }
  // Reads [a, b) as bytes, with -1 for b meaning up to the end. The buffer has 512 bytes and a
  // Chinese character takes two, so this is meant for short ranges. The returned count leaves out
  // the terminating zero, which the check against strlen confirms.
  static std::string range(HWND h, LONG a, LONG b) {
    char buf[512];
    TEXTRANGEA tr{{a, b}, buf};
    LRESULT n = SendMessage(h, EM_GETTEXTRANGE, 0, (LPARAM)&tr);
    EXPECT_EQ((size_t)n, strlen(buf));
    return buf;
  }
  // CFE_AUTOCOLOR belongs to the CFM_COLOR bit, so leaving it out of the effects is what makes
  // crTextColor count instead of the system's text colour.
  static void setColor(HWND h, COLORREF c) {
    CHARFORMAT2A f = fmt(CFM_COLOR);
    f.crTextColor = c;
    SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&f);
  }
};

// Programs pass these records by pointer and state their size in cbSize, so a different layout
// would make the control refuse them or read the wrong members.
TEST(RichEditRecords, SizesAreTheSystemOnes) {
  EXPECT_EQ(sizeof(CHARFORMATA), 60u);
  EXPECT_EQ(sizeof(CHARFORMAT2A), 84u);
  EXPECT_EQ(sizeof(PARAFORMAT), 156u);
  EXPECT_EQ(sizeof(PARAFORMAT2), 188u);
  EXPECT_EQ(sizeof(CHARRANGE), 8u);
  // Six 4-byte members and two single bytes come before the name: 24 + 2 = 26. With its 32 bytes
  // the record ends at 58, which alignment rounds up to the 60 above.
  EXPECT_EQ(offsetof(CHARFORMATA, szFaceName), 26u);
  CHARFORMAT2A c2{};
  EXPECT_EQ((char*)&c2.crBackColor - (char*)&c2, 64);
}

TEST_F(RichEditTest, FormatsOnRangesReadBack) {
  HWND h = make();
  SetWindowText(h, "普通粗体红色大字");
  // bold on [2,4), red on [4,6), 20 pt "黑体" on [6,8)
  sel(h, 2, 4);
  CHARFORMAT2A b = fmt(CFM_BOLD, CFE_BOLD);
  EXPECT_TRUE(SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&b));
  sel(h, 4, 6);
  setColor(h, RGB(255, 0, 0));
  sel(h, 6, 8);
  CHARFORMAT2A big = fmt(CFM_SIZE | CFM_FACE);
  // Heights are in twips, twentieths of a point: 20 pt * 20 = 400. The 180 expected for untouched
  // text is 9 pt by the same rule.
  big.yHeight = 400;
  strcpy(big.szFaceName, "黑体");
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&big);

  // The first four rows cover evenly formatted text, where the mask bits must be set; the last
  // three straddle a border, where the bit of the attribute that differs must be clear. [3, 5)
  // holds one bold and one red character, so both bold and colour are undecided there.
  struct Case {
    LONG a, b;
    DWORD maskSet, maskClear;  // bits that must be set / clear in the mask
    DWORD effects;             // effects among CFE_BOLD | CFE_AUTOCOLOR
    LONG height;               // 0: not checked
  } cases[] = {
      {0, 2, CFM_BOLD | CFM_COLOR | CFM_SIZE, 0, CFE_AUTOCOLOR, 180},
      {2, 4, CFM_BOLD | CFM_COLOR, 0, CFE_BOLD | CFE_AUTOCOLOR, 180},
      {4, 6, CFM_COLOR | CFM_BOLD, 0, 0, 180},
      {6, 8, CFM_SIZE | CFM_FACE, 0, CFE_AUTOCOLOR, 400},
      {1, 3, CFM_COLOR | CFM_SIZE, CFM_BOLD, 0, 0},  // half bold
      {3, 5, CFM_SIZE, CFM_BOLD | CFM_COLOR, 0, 0},  // bold/red mixed
      {5, 7, CFM_BOLD, CFM_SIZE | CFM_FACE | CFM_COLOR, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.a);
    CHARFORMAT2A f = fmtAt(h, c.a, c.b);
    EXPECT_EQ(f.dwMask & c.maskSet, c.maskSet);
    EXPECT_EQ(f.dwMask & c.maskClear, 0u);
    // Effects are compared where bold is uniform. The row {5, 7} still mixes a red and an
    // automatic character and expects no CFE_AUTOCOLOR, so a mixed effect reads as clear in
    // dwEffects too.
    if (c.maskSet & CFM_BOLD) {
      EXPECT_EQ(f.dwEffects & (CFE_BOLD | CFE_AUTOCOLOR), c.effects);
    }
    if (c.height) {
      EXPECT_EQ(f.yHeight, c.height);
    }
  }
  EXPECT_EQ(fmtAt(h, 4, 6).crTextColor, RGB(255, 0, 0));
  EXPECT_STREQ(fmtAt(h, 6, 8).szFaceName, "黑体");

  // SCF_ALL makes everything italic and keeps the rest
  CHARFORMAT2A it = fmt(CFM_ITALIC, CFE_ITALIC);
  SendMessage(h, EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&it);
  CHARFORMAT2A all = fmtAt(h, 0, -1);
  EXPECT_TRUE(all.dwMask & CFM_ITALIC);
  EXPECT_TRUE(all.dwEffects & CFE_ITALIC);
  EXPECT_EQ(fmtAt(h, 4, 6).crTextColor, RGB(255, 0, 0));

  // a wrong size is refused
  CHARFORMAT2A bad = fmt(CFM_BOLD, CFE_BOLD);
  bad.cbSize = 10;
  EXPECT_EQ(SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&bad), 0);
  EXPECT_EQ(SendMessage(h, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&bad), 0);
  // the short record reports only its own mask
  CHARFORMATA small{};
  small.cbSize = sizeof small;
  sel(h, 0, 1);
  EXPECT_EQ(SendMessage(h, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&small) & ~(LRESULT)CFM_ALL, 0);
}

TEST_F(RichEditTest, AppendedTextTakesTheCaretFormat) {
  // the way coloured lines are appended: caret at the end, colour only,
  // then the text replaces the empty selection; earlier text keeps its own
  HWND h = make(ES_MULTILINE | ES_READONLY);
  const struct {
    const char* text;
    COLORREF color;
  } parts[] = {{"第一行\r\n", RGB(255, 0, 0)}, {"second\r\n", RGB(0, 128, 0)}, {"三", RGB(0, 0, 255)}};
  for (auto& p : parts) {
    // This length counts bytes and CR LF as two, so after the first part it is 8 although the text
    // has just 4 positions. The code relies on the control to pull a position past the end back to
    // the end.
    LONG n = GetWindowTextLength(h);
    sel(h, n, n);
    CHARFORMAT2A c = selFmt(h);
    // selFmt returned the whole format at the caret. Cutting the mask down to colour makes the
    // control ignore the other members, and CFE_AUTOCOLOR has to go because it would override
    // crTextColor.
    c.dwMask = CFM_COLOR;
    c.dwEffects &= ~CFE_AUTOCOLOR;
    c.crTextColor = p.color;
    SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&c);
    // With nothing selected, the colour just set waits at the caret and is taken by this
    // insertion. The FALSE makes the replacement one that cannot be undone, which the EM_CANUNDO
    // check further down relies on.
    SendMessage(h, EM_REPLACESEL, FALSE, (LPARAM)p.text);
  }
  EXPECT_EQ(Text(h), "第一行\r\nsecond\r\n三");
  // In bytes: 6 + 2 for the first part, 6 + 2 for the second and 2 for the last make 18. In
  // positions the same text is 4 + 7 + 1 = 12, which is what the ranges below use.
  EXPECT_EQ(GetWindowTextLength(h), 18);
  EXPECT_EQ(fmtAt(h, 0, 3).crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(fmtAt(h, 4, 10).crTextColor, RGB(0, 128, 0));
  EXPECT_EQ(fmtAt(h, 11, 12).crTextColor, RGB(0, 0, 255));
  EXPECT_FALSE(fmtAt(h, 0, 12).dwMask & CFM_COLOR);
  EXPECT_EQ(SendMessage(h, EM_CANUNDO, 0, 0), FALSE);
  // moving the caret forgets the pending format
  sel(h, 3, 3);
  // This bold waits at position 3 and is dropped by the move to 1. The "x" inserted there takes
  // the red of the characters around it.
  CHARFORMAT2A c = fmt(CFM_BOLD, CFE_BOLD);
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&c);
  sel(h, 1, 1);
  SendMessage(h, EM_REPLACESEL, FALSE, (LPARAM) "x");
  EXPECT_FALSE(fmtAt(h, 1, 2).dwEffects & CFE_BOLD);
  EXPECT_EQ(fmtAt(h, 1, 2).crTextColor, RGB(255, 0, 0));
}

TEST_F(RichEditTest, DefaultAndWordFormats) {
  HWND h = make();
  CHARFORMAT2A d = fmt(CFM_SIZE | CFM_FACE | CFM_COLOR);
  d.yHeight = 240;
  strcpy(d.szFaceName, "Arial");
  d.crTextColor = RGB(1, 2, 3);
  // The control is still empty, so this sets the format that text inserted later starts from; no
  // character is formatted by it directly.
  EXPECT_TRUE(SendMessage(h, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&d));
  SendMessage(h, EM_REPLACESEL, 0, (LPARAM) "alpha beta");
  CHARFORMAT2A got = fmtAt(h, 0, -1);
  EXPECT_EQ(got.yHeight, 240);
  EXPECT_STREQ(got.szFaceName, "Arial");
  EXPECT_EQ(got.crTextColor, RGB(1, 2, 3));
  CHARFORMAT2A def = fmt(0);
  SendMessage(h, EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&def);
  EXPECT_EQ(def.yHeight, 240);
  // SCF_WORD with an empty selection takes the word around the caret
  sel(h, 8, 8);
  CHARFORMAT2A u = fmt(CFM_UNDERLINE, CFE_UNDERLINE);
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, (LPARAM)&u);
  // "beta" occupies [6, 10) and the caret stood at 8, inside it. The first word and the space
  // after it must stay plain.
  EXPECT_FALSE(fmtAt(h, 0, 6).dwEffects & CFE_UNDERLINE);
  CHARFORMAT2A w = fmtAt(h, 6, 10);
  EXPECT_TRUE((w.dwMask & CFM_UNDERLINE) && (w.dwEffects & CFE_UNDERLINE));
}

TEST_F(RichEditTest, PositionsCountCharactersAndMarks) {
  HWND h = make();
  // Positions in this text: 中 0, 文 1, a 2, b 3, mark 4; 第 5, 二 6, 行 7, mark 8. The closing
  // paragraph end opens an empty third line at 9.
  SetWindowText(h, "中文ab\r\n第二行\r\n");
  // GBK characters count one, a paragraph end counts one
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 2, 0), 9);
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 3, 0), -1);
  // EM_LINELENGTH takes a character position, not a line number. Position 6 lies in the second
  // line, whose length of 3 leaves out the paragraph mark.
  EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 6, 0), 3);
  EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 9, 0), 0);
  EXPECT_EQ(SendMessage(h, EM_EXLINEFROMCHAR, 0, 7), 1);
  EXPECT_EQ(SendMessage(h, EM_LINEFROMCHAR, 4, 0), 0);
  // A text range gives a paragraph end as a lone CR, while reading the window text expands it to
  // CR LF.
  EXPECT_EQ(range(h, 1, 7), "文ab\r第二");
  EXPECT_EQ(range(h, 5, -1), "第二行\r");
  EXPECT_EQ(Text(h), "中文ab\r\n第二行\r\n");
  EXPECT_EQ(GetWindowTextLength(h), 16);
  GETTEXTLENGTHEX gl{GTL_NUMCHARS, 936};
  EXPECT_EQ(SendMessage(h, EM_GETTEXTLENGTHEX, (WPARAM)&gl, 0), 9);
  // Counted in bytes with CR LF for each mark: 4 + 2 + 2 + 6 + 2 = 16, the same as the window text
  // length. The count in characters above is 9.
  gl.flags = GTL_NUMBYTES | GTL_USECRLF;
  EXPECT_EQ(SendMessage(h, EM_GETTEXTLENGTHEX, (WPARAM)&gl, 0), 16);
  sel(h, 1, 3);
  char buf[32];
  // The result counts bytes: two characters are selected, but 文 takes two bytes and "a" one.
  EXPECT_EQ(SendMessage(h, EM_GETSELTEXT, 0, (LPARAM)buf), 3);
  EXPECT_STREQ(buf, "文a");
  EXPECT_EQ(SendMessage(h, EM_SELECTIONTYPE, 0, 0), SEL_TEXT | SEL_MULTICHAR);
  DWORD a = 0, b = 0;
  SendMessage(h, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  // EM_GETLINE copies the line with its paragraph end, without a zero
  char line[16];
  memset(line, 'z', sizeof line);
  *(WORD*)line = sizeof line;
  // The first WORD of the buffer tells the control how much it may write and is then overwritten
  // by the text. Three double-byte characters and the CR give 7; with no zero written, the string
  // below must be built from this count.
  EXPECT_EQ(SendMessage(h, EM_GETLINE, 1, (LPARAM)line), 7);
  EXPECT_EQ(std::string(line, 7), "第二行\r");
  // {0, -1} selects all, cpMin -1 collapses to the end of the selection
  sel(h, 0, -1);
  CHARRANGE r{};
  SendMessage(h, EM_EXGETSEL, 0, (LPARAM)&r);
  EXPECT_EQ(r.cpMin, 0);
  EXPECT_EQ(r.cpMax, 9);
  sel(h, -1, 0);
  SendMessage(h, EM_EXGETSEL, 0, (LPARAM)&r);
  EXPECT_EQ(r.cpMin, 9);
  EXPECT_EQ(r.cpMax, 9);
  // positions and points agree
  POINTL p{};
  // The rich edit form of the message: the point is written through wParam and the character index
  // goes in lParam.
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&p, 6);
  // A small step into the character keeps the hit test off the border between two characters,
  // where either could be the answer.
  POINTL q{p.x + 1, p.y + 2};
  EXPECT_EQ(SendMessage(h, EM_CHARFROMPOS, 0, (LPARAM)&q), 6);
  POINTL p2{};
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&p2, 5);
  EXPECT_LT(p2.x, p.x);
  EXPECT_EQ(p2.y, p.y);
}

TEST_F(RichEditTest, WrapsToTheWindowUnlessToldNot) {
  // A narrow window, so that the sixty characters below cannot fit on one line. The wrapped line
  // count is kept to compare with after wrapping has been switched off and on again.
  HWND h = make(ES_MULTILINE, 120, 200);
  std::string s;
  for (int i = 0; i < 12; ++i) s += "word ";
  SetWindowText(h, s.c_str());
  LRESULT wrapped = SendMessage(h, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(wrapped, 2);
  // lines break after a space: each wrapped line starts with a word
  for (int l = 1; l < wrapped; ++l) {
    LONG i = (LONG)SendMessage(h, EM_LINEINDEX, l, 0);
    EXPECT_EQ(range(h, i, i + 4), "word") << l;
  }
  // With no target device, a line width of 1 stops wrapping to the window and 0 brings it back.
  SendMessage(h, EM_SETTARGETDEVICE, 0, 1);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 1);
  SendMessage(h, EM_SETTARGETDEVICE, 0, 0);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), wrapped);
  // automatic horizontal scrolling turns wrapping off, and off again back on
  SendMessage(h, EM_SETOPTIONS, ECOOP_OR, ECO_AUTOHSCROLL);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 1);
  // ECOOP_AND keeps the options named in the value, so the complement removes just this one.
  SendMessage(h, EM_SETOPTIONS, ECOOP_AND, ~ECO_AUTOHSCROLL);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), wrapped);
  // Chinese text breaks between any two characters
  std::string cn;
  for (int i = 0; i < 30; ++i) cn += "汉";
  SetWindowText(h, cn.c_str());
  EXPECT_GT(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(RichEditTest, ParagraphFormats) {
  HWND h = make(ES_MULTILINE, 300, 200);
  // Paragraphs start at 0, 5 and 12: "left" and its mark take 5 positions, "centre" and its mark
  // 7. The formats below are set through a caret or a partial selection, yet apply to the whole
  // paragraph.
  SetWindowText(h, "left\r\ncentre\r\nright");
  PARAFORMAT2 pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT;
  sel(h, 6, 6);
  pf.wAlignment = PFA_CENTER;
  EXPECT_TRUE(SendMessage(h, EM_SETPARAFORMAT, 0, (LPARAM)&pf));
  sel(h, 13, 14);
  pf.wAlignment = PFA_RIGHT;
  SendMessage(h, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
  sel(h, 0, 2);
  // pf still carries PFA_RIGHT from the step before. Replacing the mask, rather than adding to it,
  // keeps that alignment away from the first paragraph.
  pf.dwMask = PFM_STARTINDENT;
  // Indents are in twips; at 96 dpi a pixel is 1440 / 96 = 15 of them, so 300 / 15 = 20.
  pf.dxStartIndent = 300;  // 20 pixels
  SendMessage(h, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
  POINTL l{}, c{}, r{};
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&l, 0);
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&c, 5);
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&r, 12);
  EXPECT_GE(l.x, 20);
  EXPECT_GT(c.x, 60);
  EXPECT_GT(r.x, c.x);
  // Reads the paragraph format of a range and leaves the selection there. As with characters, a
  // mask bit comes back clear when the paragraphs in the range differ.
  auto get = [&](LONG a, LONG b) {
    PARAFORMAT2 g{};
    g.cbSize = sizeof g;
    sel(h, a, b);
    SendMessage(h, EM_GETPARAFORMAT, 0, (LPARAM)&g);
    return g;
  };
  EXPECT_EQ(get(7, 7).wAlignment, PFA_CENTER);
  EXPECT_EQ(get(0, 0).dxStartIndent, 300);
  EXPECT_TRUE(get(7, 9).dwMask & PFM_ALIGNMENT);
  EXPECT_FALSE(get(3, 9).dwMask & PFM_ALIGNMENT);  // left and centre
  // a new paragraph typed in the centred one stays centred
  sel(h, 9, 9);
  // Splits "centre" after its fourth letter: the new mark sits at 9 and the second half starts at
  // 10, so 11 lies in the new paragraph and 6 in the old one.
  SendMessage(h, EM_REPLACESEL, 0, (LPARAM) "\r\n");
  EXPECT_EQ(get(11, 11).wAlignment, PFA_CENTER);
  EXPECT_EQ(get(6, 6).wAlignment, PFA_CENTER);
  pf.dwMask = PFM_ALIGNMENT;
  // No alignment has this value; the whole message must then fail.
  pf.wAlignment = 9;
  EXPECT_FALSE(SendMessage(h, EM_SETPARAFORMAT, 0, (LPARAM)&pf));
}

// Plays the far end of a stream in both directions. Output is appended to data; input is handed
// out from data starting at pos. A small chunk forces many callbacks, and a nonzero failWith makes
// the callback report that error.
struct Sink {
  std::string data;
  size_t pos = 0;
  size_t chunk = 1 << 20;
  DWORD failWith = 0;
};
DWORD CALLBACK outCb(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto s = (Sink*)cookie;
  // The error comes before any byte is accepted, so a failing output leaves data empty.
  if (s->failWith) return s->failWith;
  // May accept less than was offered. The control then has to offer the remainder again, or
  // streamOut with a small chunk would lose text.
  LONG n = (LONG)std::min<size_t>(cb, s->chunk);
  s->data.append((const char*)buf, n);
  *pcb = n;
  return 0;
}
DWORD CALLBACK inCb(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto s = (Sink*)cookie;
  // At the end of data this is 0 with no error, which is how a stream-in callback says that the
  // input is finished.
  size_t n = std::min({(size_t)cb, s->chunk, s->data.size() - s->pos});
  memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  *pcb = (LONG)n;
  // The error goes out together with the last bytes, so the control receives data and failure in
  // the same call.
  if (s->failWith && s->pos >= s->data.size()) return s->failWith;
  return 0;
}
// The sink can live on the stack because the control runs the callbacks before SendMessage
// returns. The message's result is the number of bytes written and must match what the sink
// collected.
std::string streamOut(HWND h, WPARAM flags, size_t chunk = 1 << 20) {
  Sink s;
  s.chunk = chunk;
  EDITSTREAM es{(DWORD_PTR)&s, 0, outCb};
  LRESULT n = SendMessage(h, EM_STREAMOUT, flags, (LPARAM)&es);
  EXPECT_EQ((size_t)n, s.data.size());
  return s.data;
}
// Without SFF_SELECTION the stream replaces the whole content. The result, as the tests expect it,
// counts characters with one for a paragraph end, not the bytes of the stream.
LRESULT streamIn(HWND h, WPARAM flags, const std::string& data, size_t chunk = 1 << 20) {
  Sink s;
  s.data = data;
  s.chunk = chunk;
  EDITSTREAM es{(DWORD_PTR)&s, 0, inCb};
  return SendMessage(h, EM_STREAMIN, flags, (LPARAM)&es);
}

TEST_F(RichEditTest, RtfOutThenInKeepsTextAndFormats) {
  HWND a = make();
  // The first line takes positions 0 to 7 and its mark 8; the red characters are 9 to 12,
  // "{brace}" 14 to 20 and the last mark 27, 28 positions in all. Braces and the backslash are RTF
  // syntax, so they test the escaping.
  SetWindowText(a, "行情 Quote\r\n红色粗体 {brace} \\back\r\n");
  sel(a, 0, 2);
  CHARFORMAT2A b = fmt(CFM_BOLD | CFM_SIZE, CFE_BOLD);
  b.yHeight = 280;
  SendMessage(a, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&b);
  sel(a, 9, 13);
  setColor(a, RGB(255, 0, 0));
  CHARFORMAT2A iu = fmt(CFM_ITALIC | CFM_UNDERLINE | CFM_FACE, CFE_ITALIC | CFE_UNDERLINE);
  strcpy(iu.szFaceName, "微软雅黑");
  sel(a, 14, 21);
  SendMessage(a, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&iu);
  sel(a, 10, 10);
  PARAFORMAT pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  SendMessage(a, EM_SETPARAFORMAT, 0, (LPARAM)&pf);

  std::string rtf = streamOut(a, SF_RTF, 100);  // in small pieces
  EXPECT_EQ(rtf.compare(0, 6, "{\\rtf1"), 0);
  EXPECT_NE(rtf.find("\\ansicpg936"), std::string::npos);
  EXPECT_NE(rtf.find("\\'d0\\'d0\\'c7\\'e9"), std::string::npos) << rtf;  // 行情
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos);
  EXPECT_NE(rtf.find("\\{brace\\}"), std::string::npos);
  EXPECT_NE(rtf.find("\\\\back"), std::string::npos);

  HWND c = make();
  // Seven bytes at a time cut through control words and the four-byte \'xx escapes, so the reader
  // must keep its state from one callback to the next.
  EXPECT_EQ(streamIn(c, SF_RTF, rtf, 7), 28);
  EXPECT_EQ(Text(c), Text(a));
  // Compares single characters, since a range with mixed formats would report clear mask bits
  // instead of values.
  for (LONG i = 0; i < 28; ++i) {
    CHARFORMAT2A x = fmtAt(a, i, i + 1), y = fmtAt(c, i, i + 1);
    SCOPED_TRACE(i);
    EXPECT_EQ(x.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR),
              y.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR));
    EXPECT_EQ(x.yHeight, y.yHeight);
    EXPECT_STREQ(x.szFaceName, y.szFaceName);
    // With automatic colour crTextColor carries no meaning, so it is compared for explicit colours
    // alone.
    if (!(x.dwEffects & CFE_AUTOCOLOR)) {
      EXPECT_EQ(x.crTextColor, y.crTextColor);
    }
  }
  PARAFORMAT g{};
  g.cbSize = sizeof g;
  sel(c, 12, 12);
  SendMessage(c, EM_GETPARAFORMAT, 0, (LPARAM)&g);
  EXPECT_EQ(g.wAlignment, PFA_CENTER);
  // Writing the imported text again must give the same bytes; a difference means that something
  // was lost or changed on the way in.
  EXPECT_EQ(streamOut(c, SF_RTF), rtf);

  // a selection streamed in goes in place of the selection
  sel(a, 0, 2);
  std::string part = streamOut(a, SF_RTF | SFF_SELECTION);
  // 28 is the end of the text, so the piece is added after the last mark. The expected result of 2
  // counts the inserted characters, not the whole content.
  sel(c, 28, 28);
  EXPECT_EQ(streamIn(c, SF_RTF | SFF_SELECTION, part), 2);
  EXPECT_EQ(range(c, 27, -1), "\r行情");
  EXPECT_EQ(fmtAt(c, 28, 30).yHeight, 280);
}

TEST_F(RichEditTest, ReadsRtfOfOtherWriters) {
  HWND h = make();
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss "
      "Arial;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
      "{\\*\\generator Writer 1.0;}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1\\pard\\f0\\fs24 \\'d6\\'d0"
      "\\cf1\\b bold\\b0\\cf0  \\u27721?\\f1 x\\par\r\n\\i it\\i0\\par\r\n}";
  EXPECT_EQ(streamIn(h, SF_RTF, rtf), 11);
  EXPECT_EQ(Text(h), "中bold 汉x\r\nit");
  CHARFORMAT2A f = fmtAt(h, 0, 1);
  EXPECT_STREQ(f.szFaceName, "宋体");
  // \fs counts half points, ten twips each: 24 * 10 = 240.
  EXPECT_EQ(f.yHeight, 240);
  EXPECT_EQ(f.bCharSet, 134);
  f = fmtAt(h, 1, 5);
  EXPECT_TRUE(f.dwEffects & CFE_BOLD);
  EXPECT_EQ(f.crTextColor, RGB(0, 0, 255));
  EXPECT_FALSE(f.dwEffects & CFE_AUTOCOLOR);
  EXPECT_TRUE(fmtAt(h, 6, 7).dwEffects & CFE_AUTOCOLOR);
  EXPECT_STREQ(fmtAt(h, 7, 8).szFaceName, "Arial");
  EXPECT_TRUE(fmtAt(h, 9, 11).dwEffects & CFE_ITALIC);
  // a parameter far past 32 bits is clamped, not overflowed
  EXPECT_EQ(streamIn(h, SF_RTF, "{\\rtf1\\ansi\\fs99999999999999999999 a\\fs-99999999999999999999 b}"), 2);
  // The clamp is at 0xFFFFFF half points, and the factor 10 turns them into twips.
  EXPECT_EQ(fmtAt(h, 0, 1).yHeight, 0xFFFFFF * 10);
  // plain text given as RTF is read as text
  EXPECT_EQ(streamIn(h, SF_RTF, "just text"), 9);
  EXPECT_EQ(Text(h), "just text");
  // RTF through WM_SETTEXT
  SetWindowText(h, "{\\rtf1\\ansi {\\b B}x}");
  EXPECT_EQ(Text(h), "Bx");
  EXPECT_TRUE(fmtAt(h, 0, 1).dwEffects & CFE_BOLD);
  EXPECT_FALSE(fmtAt(h, 1, 2).dwEffects & CFE_BOLD);
}

TEST_F(RichEditTest, TextStreams) {
  HWND h = make();
  EXPECT_EQ(streamIn(h, SF_TEXT, "一\r\n二\nthree", 3), 9);
  // The stream came in three bytes at a time, which puts the CR of the first line end in one chunk
  // and its LF in the next; the two must still make one mark. The lone LF makes a mark as well,
  // hence three lines.
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(streamOut(h, SF_TEXT, 5), "一\r\n二\r\nthree");
  sel(h, 2, 5);
  EXPECT_EQ(streamOut(h, SF_TEXT | SFF_SELECTION), "二\r\nt");
  // UTF-16 both ways
  std::string u = streamOut(h, SF_TEXT | SF_UNICODE);
  // Without SFF_SELECTION the whole text is written, whatever is selected. In UTF-16 units that is
  // 1 + 2 + 1 + 2 + 5 = 11, each two bytes, low byte first and without a byte order mark.
  EXPECT_EQ(u.size(), 2u * 11);
  EXPECT_EQ((unsigned char)u[0], 0x00);
  EXPECT_EQ((unsigned char)u[1], 0x4E);  // U+4E00
  HWND c = make();
  EXPECT_EQ(streamIn(c, SF_TEXT | SF_UNICODE, u), 9);
  EXPECT_EQ(Text(c), Text(h));
  // a callback error stops the stream and is reported
  Sink s;
  s.failWith = 77;
  EDITSTREAM es{(DWORD_PTR)&s, 0, outCb};
  EXPECT_EQ(SendMessage(h, EM_STREAMOUT, SF_TEXT, (LPARAM)&es), 0);
  EXPECT_EQ(es.dwError, 77u);
  Sink in;
  in.data = "partial";
  in.failWith = 5;
  EDITSTREAM es2{(DWORD_PTR)&in, 0, inCb};
  SendMessage(c, EM_STREAMIN, SF_TEXT, (LPARAM)&es2);
  EXPECT_EQ(es2.dwError, 5u);
}

TEST_F(RichEditTest, LinkClickNotifiesTheParent) {
  HWND h = make();
  SendMessage(h, EM_AUTOURLDETECT, TRUE, 0);
  SetWindowText(h, "看 http://example.com/a?b=1. 或 www.abc.cn 与 mailto:x@y.cn");
  // the URL ends before the full stop; "www." and "mailto:" are links too
  struct {
    // A position inside the link to format and click; the range after it is what EN_LINK must
    // report. The first URL is 24 characters long and starts at 2, so it ends at 26, where the
    // full stop stands.
    LONG at;
    CHARRANGE want;
  } links[] = {{5, {2, 26}}, {32, {30, 40}}, {45, {43, 56}}};
  for (auto& l : links) {
    CHARFORMAT2A f = fmtAt(h, l.at, l.at + 1);
    EXPECT_TRUE(f.dwEffects & CFE_LINK) << l.at;
  }
  EXPECT_FALSE(fmtAt(h, 26, 27).dwEffects & CFE_LINK);
  EXPECT_FALSE(fmtAt(h, 0, 1).dwEffects & CFE_LINK);
  // Clicks on the character at cp and returns the button-down notices of links. g_notify itself
  // still holds everything from this click, including the button-up, until the next call clears
  // it.
  auto clickAt = [&](LONG cp) {
    POINTL p{};
    SendMessage(h, EM_POSFROMCHAR, (WPARAM)&p, cp);
    g_notify.clear();
    Click(h, p.x + 2, p.y + 4);  // a second click at the same place is a double click
    Pump();
    std::vector<Notice> downs;
    for (auto& n : g_notify)
      if (n.code == EN_LINK && (n.msg == WM_LBUTTONDOWN || n.msg == WM_LBUTTONDBLCLK)) downs.push_back(n);
    return downs;
  };
  // without ENM_LINK nothing is said
  EXPECT_TRUE(clickAt(5).empty());
  SendMessage(h, EM_SETEVENTMASK, 0, ENM_LINK);
  for (auto& l : links) {
    auto d = clickAt(l.at);
    ASSERT_EQ(d.size(), 1u) << l.at;
    EXPECT_EQ(d[0].chrg.cpMin, l.want.cpMin);
    EXPECT_EQ(d[0].chrg.cpMax, l.want.cpMax);
  }
  bool up = false;
  // Looks at what the last pass of the loop left in g_notify, so it must run before clickAt is
  // called again.
  for (auto& n : g_notify) up |= n.code == EN_LINK && n.msg == WM_LBUTTONUP;
  EXPECT_TRUE(up);
  EXPECT_TRUE(clickAt(0).empty());
  // a parent that takes the click keeps the caret where it was
  sel(h, 0, 0);
  g_linkAnswer = 1;
  EXPECT_EQ(clickAt(10).size(), 1u);
  CHARRANGE r{};
  SendMessage(h, EM_EXGETSEL, 0, (LPARAM)&r);
  EXPECT_EQ(r.cpMax, 0);
  // detection off: no links
  SendMessage(h, EM_AUTOURLDETECT, FALSE, 0);
  // Switching detection off also takes the effect away from links already found, not just from
  // text added later.
  EXPECT_FALSE(fmtAt(h, 5, 6).dwEffects & CFE_LINK);
  // an explicit link effect is a link as well
  sel(h, 0, 1);
  CHARFORMAT2A lf = fmt(CFM_LINK, CFE_LINK);
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&lf);
  // g_linkAnswer is still 1 here. That changes what the control does with the click, but not
  // whether the parent is told.
  auto d = clickAt(0);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].chrg.cpMin, 0);
  EXPECT_EQ(d[0].chrg.cpMax, 1);
}

TEST_F(RichEditTest, SelectionAndChangeNotificationsFollowTheMask) {
  HWND h = make();
  SetWindowText(h, "abcdef");
  g_notify.clear();
  g_commands.clear();
  sel(h, 1, 3);
  SendMessage(h, EM_REPLACESEL, 0, (LPARAM) "x");
  EXPECT_TRUE(g_notify.empty());
  EXPECT_TRUE(g_commands.empty());
  // The message returns the previous mask. The 0 confirms that the silence above was the default
  // state of the control.
  EXPECT_EQ(SendMessage(h, EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE), 0);
  EXPECT_EQ(SendMessage(h, EM_GETEVENTMASK, 0, 0), ENM_SELCHANGE | ENM_CHANGE);
  // The text is now "axdef", so this selects "xde". Typing "Z" over it leaves "aZf" with the caret
  // at 2.
  sel(h, 1, 4);
  sel(h, 1, 4);  // unchanged: no second notice
  ASSERT_EQ(g_notify.size(), 1u);
  EXPECT_EQ(g_notify[0].code, (UINT)EN_SELCHANGE);
  EXPECT_EQ(g_notify[0].chrg.cpMin, 1);
  EXPECT_EQ(g_notify[0].chrg.cpMax, 4);
  EXPECT_EQ(g_notify[0].seltyp, SEL_TEXT | SEL_MULTICHAR);
  g_notify.clear();
  SetFocus(h);
  Type("Z");
  ASSERT_EQ(g_notify.size(), 1u);
  EXPECT_EQ(g_notify[0].chrg.cpMin, 2);
  EXPECT_EQ(g_notify[0].seltyp, SEL_EMPTY);
  EXPECT_EQ(Text(h), "aZf");
  // g_commands collects the codes of all WM_COMMAND notices, so the two that matter are picked
  // out. EN_UPDATE must be missing because the mask did not ask for it.
  std::vector<int> changes;
  for (int c : g_commands)
    if (c == EN_CHANGE || c == EN_UPDATE) changes.push_back(c);
  EXPECT_EQ(changes, std::vector<int>{EN_CHANGE});
  g_commands.clear();
  SendMessage(h, EM_SETEVENTMASK, 0, ENM_UPDATE | ENM_CHANGE);
  SetWindowText(h, "new");
  // With both asked for, the update notice comes before the change notice.
  EXPECT_EQ(g_commands, (std::vector<int>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(RichEditTest, TypingUndoLimitAndReadOnly) {
  HWND h = make();
  SetFocus(h);
  Type("买入ab");
  EXPECT_EQ(Text(h), "买入ab");
  Key(VK_LEFT);
  Key(VK_BACK);
  EXPECT_EQ(Text(h), "买入b");
  EXPECT_TRUE(SendMessage(h, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(h), "买入ab");
  EXPECT_TRUE(SendMessage(h, EM_CANREDO, 0, 0));
  EXPECT_TRUE(SendMessage(h, EM_REDO, 0, 0));
  EXPECT_EQ(Text(h), "买入b");
  // typing keeps within the limit and says so
  SendMessage(h, EM_EXLIMITTEXT, 0, 4);
  g_commands.clear();
  sel(h, -1, -1);
  SendMessage(h, EM_SETSEL, 3, 3);
  Type("xyz");
  EXPECT_EQ(Text(h), "买入bx");
  EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), EN_MAXTEXT), g_commands.end());
  EXPECT_EQ(SendMessage(h, EM_GETLIMITTEXT, 0, 0), 4);
  // read-only ignores typing but not the program
  SendMessage(h, EM_SETREADONLY, TRUE, 0);
  Type("q");
  EXPECT_EQ(Text(h), "买入bx");
  // EM_REPLACESEL passes over both barriers: the control is read-only, and the result has 6
  // characters against a limit of 4.
  SendMessage(h, EM_REPLACESEL, 0, (LPARAM) "程序");
  EXPECT_EQ(Text(h), "买入bx程序");
  EXPECT_TRUE(SendMessage(h, EM_GETOPTIONS, 0, 0) & ECO_READONLY);
  SendMessage(h, EM_SETOPTIONS, ECOOP_AND, ~ECO_READONLY);
  // Clearing the option must also clear the window style bit, as programs may read either one.
  EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & ES_READONLY);
  // a single-line rich edit keeps only the first line
  HWND one = make(0, 200, 24);
  SendMessage(one, EM_REPLACESEL, 0, (LPARAM) "first\r\nsecond");
  EXPECT_EQ(Text(one), "first");
}

TEST_F(RichEditTest, CaretKeys) {
  HWND h = make(ES_MULTILINE, 300, 200);
  SetWindowText(h, "第一行 one\r\nsecond line\r\n三");
  SetFocus(h);
  // chars: 第一行 one = 0..6, mark 7; "second line" 8..18, mark 19; 三 20
  struct {
    UINT vk;
    // Keys held down while vk is pressed.
    std::initializer_list<UINT> mods;
    LONG from;
    // Equal values mean a bare caret.
    LONG selMin, selMax;
  } cases[] = {
      {VK_RIGHT, {}, 0, 1, 1},
      {VK_RIGHT, {}, 7, 8, 8},  // over the paragraph mark in one step
      {VK_LEFT, {}, 8, 7, 7},
      {VK_END, {}, 2, 7, 7},
      {VK_HOME, {}, 12, 8, 8},
      {VK_HOME, {VK_CONTROL}, 12, 0, 0},
      {VK_END, {VK_CONTROL}, 3, 21, 21},
      {VK_DOWN, {}, 1, 10, 10},  // "第" is as wide as "se"
      {VK_UP, {}, 20, 8, 8},
      {VK_DOWN, {}, 20, 20, 20},  // nothing below the last line
      {VK_RIGHT, {VK_SHIFT}, 4, 4, 5},
      {VK_END, {VK_SHIFT}, 10, 10, 19},
  };
  for (auto& c : cases) {
    SendMessage(h, EM_SETSEL, c.from, c.from);
    Key(c.vk, c.mods);
    CHARRANGE r{};
    SendMessage(h, EM_EXGETSEL, 0, (LPARAM)&r);
    EXPECT_EQ(r.cpMin, c.selMin) << c.vk << " from " << c.from;
    EXPECT_EQ(r.cpMax, c.selMax) << c.vk << " from " << c.from;
  }
  // Delete joins paragraphs; Ctrl+A then typing replaces everything
  SendMessage(h, EM_SETSEL, 7, 7);
  // The caret stands before the mark at 7, so Delete removes the paragraph end and three lines
  // become two.
  Key(VK_DELETE);
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
  Key('A', {VK_CONTROL});
  Type("新");
  EXPECT_EQ(Text(h), "新");
}

TEST_F(RichEditTest, MessageFilterAndResizeRequest) {
  HWND h = make(ES_MULTILINE, 200, 100);
  SetWindowText(h, "abc");
  SendMessage(h, EM_SETEVENTMASK, 0, ENM_KEYEVENTS | ENM_REQUESTRESIZE);
  SetFocus(h);
  g_notify.clear();
  // Selection changes are not in the mask, so this adds nothing to g_notify.
  SendMessage(h, EM_SETSEL, 3, 3);
  Type("d");
  // the parent sees the key first (and lets it through: it answers 0)
  bool filtered = false;
  for (auto& n : g_notify) filtered |= n.code == (UINT)EN_MSGFILTER;
  EXPECT_TRUE(filtered);
  EXPECT_EQ(Text(h), "abcd");
  g_notify.clear();
  // Asks for the notice outright, without any change of text or size.
  SendMessage(h, EM_REQUESTRESIZE, 0, 0);
  ASSERT_EQ(g_notify.size(), 1u);
  EXPECT_EQ(g_notify[0].code, (UINT)EN_REQUESTRESIZE);
}

TEST_F(RichEditTest, ClipboardKeepsFormats) {
  HWND h = make();
  SetWindowText(h, "粗体普通");
  sel(h, 0, 2);
  CHARFORMAT2A b = fmt(CFM_BOLD, CFE_BOLD);
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&b);
  SendMessage(h, WM_COPY, 0, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat(CF_RTF)));
  // A wParam of 0 asks whether anything on the clipboard can be pasted, a format number asks about
  // that one.
  EXPECT_TRUE(SendMessage(h, EM_CANPASTE, 0, 0));
  EXPECT_TRUE(SendMessage(h, EM_CANPASTE, CF_TEXT, 0));
  sel(h, 4, 4);
  SendMessage(h, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(h), "粗体普通粗体");
  EXPECT_TRUE(fmtAt(h, 4, 6).dwEffects & CFE_BOLD);
  // pasting as text takes the format at the caret
  sel(h, 3, 3);
  SendMessage(h, EM_PASTESPECIAL, CF_TEXT, 0);
  EXPECT_EQ(Text(h), "粗体普粗体通粗体");
  // The insertion point 3 lay between the two plain characters, so the text pasted at [3, 5) is
  // plain although it was copied from bold.
  EXPECT_FALSE(fmtAt(h, 3, 5).dwEffects & CFE_BOLD);
  SendMessage(h, EM_SETREADONLY, TRUE, 0);
  EXPECT_FALSE(SendMessage(h, EM_CANPASTE, 0, 0));
}

TEST_F(RichEditTest, FindText) {
  HWND h = make();
  // The words start at 0, 4, 10, 14 and 17, and the text is 20 characters long.
  SetWindowText(h, "Buy buyer BUY 买入 buy");
  struct Case {
    DWORD flags;
    // Without FR_DOWN the search runs backwards from cpMin towards cpMax, so cpMin is the higher
    // end and -1 stands for the end of the text. From 16 the "buy" at 17 is out of reach and the
    // match is the one at 10.
    LONG cpMin, cpMax;
    const char* what;
    LONG want;
  } cases[] = {
      {FR_DOWN, 0, -1, "buy", 0},
      {FR_DOWN | FR_MATCHCASE, 0, -1, "buy", 4},
      {FR_DOWN | FR_WHOLEWORD, 1, -1, "buy", 10},
      {FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD, 0, -1, "buy", 17},
      {FR_DOWN, 0, -1, "买入", 14},
      {FR_DOWN, 0, 12, "BUY", 0},
      {FR_DOWN, 11, 12, "BUY", -1},  // the match must end in the range
      {FR_DOWN, 0, -1, "sell", -1},
      {0, 20, 0, "buy", 17},  // up from 20
      {0, 16, 0, "buy", 10},
      {FR_MATCHCASE, -1, 0, "Buy", 0},
  };
  for (auto& c : cases) {
    FINDTEXTEXA ft{{c.cpMin, c.cpMax}, c.what, {0, 0}};
    EXPECT_EQ(SendMessage(h, EM_FINDTEXTEX, c.flags, (LPARAM)&ft), c.want)
        << c.what << " " << c.flags << " " << c.cpMin;
    if (c.want >= 0) {
      EXPECT_EQ(ft.chrgText.cpMin, c.want);
      // The found range is in characters: 2 for 买入 and 3 for the other words that are found.
      EXPECT_EQ(ft.chrgText.cpMax - ft.chrgText.cpMin, (LONG)(strcmp(c.what, "买入") ? 3 : 2));
    }
  }
}

TEST_F(RichEditTest, ScrollsByLines) {
  HWND h = make(ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL, 200, 60);
  std::string s;
  for (int i = 0; i < 30; ++i) s += "line " + std::to_string(i) + "\r\n";
  SetWindowText(h, s.c_str());
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(h, EM_LINESCROLL, 0, 5);
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  // Scrolling is relative and stops at the first line instead of going negative.
  SendMessage(h, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  LONG end = (LONG)SendMessage(h, EM_LINEINDEX, 25, 0);
  sel(h, end, end);
  SendMessage(h, EM_SCROLLCARET, 0, 0);
  LRESULT first = SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(first, 20);
  EXPECT_LE(first, 25);
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_GT(si.nPos, 0);
  // The range must exceed the page, or the bar would have nothing to scroll.
  EXPECT_GT(si.nMax, (int)si.nPage);
  SendMessage(h, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(RichEditTest, PaintsRunsInTheirColours) {
  HWND h = make(ES_MULTILINE, 380, 150);
  SendMessage(h, EM_AUTOURLDETECT, TRUE, 0);
  SendMessage(h, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 230));
  const struct {
    const char* text;
    DWORD effects;
    COLORREF color;
    LONG size;
  } runs[] = {{"行情提示：", CFE_BOLD, RGB(0, 0, 0), 280},
              {"上涨", 0, RGB(220, 0, 0), 240},
              {" 下跌\r\n", CFE_ITALIC, RGB(0, 150, 0), 240},
              {"详见 http://www.example.com/news 页面\r\n", CFE_UNDERLINE * 0, RGB(0, 0, 0), 180},
              {"居中的一行", CFE_UNDERLINE, RGB(128, 0, 128), 200}};
  for (auto& r : runs) {
    LONG n = (LONG)SendMessage(h, EM_GETTEXTLENGTHEX, 0, 0);
    sel(h, n, n);
    // All five attributes are in the mask, so the bold or italic of one run does not carry over to
    // the next.
    CHARFORMAT2A c = fmt(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE, r.effects);
    c.crTextColor = r.color;
    c.yHeight = r.size;
    SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&c);
    SendMessage(h, EM_REPLACESEL, 0, (LPARAM)r.text);
  }
  PARAFORMAT pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  // The caret is still behind the last run, so just the final paragraph is centred.
  SendMessage(h, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
  // Drops any selection and moves to the top before the window is captured and measured.
  sel(h, 0, 0);
  std::string png = suitepaths::BinaryDir() + "/richedit_text.png";
  EXPECT_TRUE(SaveWindowPNG(h, png.c_str()));
  // the background, and red pixels where "上涨" is
  EXPECT_EQ(WindowPixel(h, 376, 146), RGB(255, 255, 230));
  POINTL p{}, q{};
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&p, 5);
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&q, 7);
  // Positions 5 and 7 enclose the two red characters, after the five of the first run. The limits
  // accept pixels close to full red and pass over most of the blended edges, hence a count and not
  // an exact colour.
  int red = 0;
  for (int x = p.x; x < q.x; ++x)
    for (int y = p.y; y < p.y + 24; ++y) {
      COLORREF c = WindowPixel(h, x, y);
      if (GetRValue(c) > 150 && GetGValue(c) < 80) ++red;
    }
  EXPECT_GT(red, 20);
  // the link is drawn in the link colour
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&p, 14);
  SendMessage(h, EM_POSFROMCHAR, (WPARAM)&q, 20);
  // Positions 14 to 20 are the start of the URL. Its run was given black, so blue pixels can come
  // only from the link drawing.
  int blue = 0;
  for (int x = p.x; x < q.x; ++x)
    for (int y = p.y; y < p.y + 16; ++y) {
      COLORREF c = WindowPixel(h, x, y);
      if (GetBValue(c) > 150 && GetRValue(c) < 80) ++blue;
    }
  EXPECT_GT(blue, 10);
}

}  // namespace

namespace {
// Programs load the library by its Windows name before creating the control.
TEST(RichEditLibrary, LoadsByItsWindowsName) {
  HMODULE m = LoadLibrary("RICHED20.DLL");
  ASSERT_NE(m, nullptr);
  // Finding this export shows that the name led to the library meant here and not merely to some
  // module that could be loaded.
  EXPECT_NE(GetProcAddress(m, "platform_riched20_present"), nullptr);
  EXPECT_TRUE(FreeLibrary(m));
}
}  // namespace

namespace {

TEST_F(RichEditTest, FormatRangePrintsALongTextPageByPage) {
  std::string text;
  for (int i = 0; i < 150; ++i)
    text += "LINE" + std::to_string(1000 + i) + " := MA(CLOSE," + std::to_string(i) + ");\r";
  text += std::string(400, 'W');  // one word wider than the page: broken where it no longer fits
  HWND h = make(ES_MULTILINE | WS_VSCROLL);
  SetWindowText(h, text.c_str());
  sel(h, 0, -1);
  CHARRANGE all{};
  SendMessage(h, EM_EXGETSEL, 0, (LPARAM)&all);
  const LONG length = all.cpMax;
  // A line has 24 characters besides its running number, so the 150 lines take 3600 + 340, and the
  // long word adds 400: about 4340 positions, enough for several pages.
  ASSERT_GT(length, 3000);

  EXPECT_EQ(0, SendMessage(h, EM_FORMATRANGE, TRUE, 0)) << "a null range only frees the device";
  const std::string file = suitepaths::BinaryDir() + "/richedit_pages.pdf";
  // Removes the output of an earlier run, so that an old file cannot be taken for this one's.
  remove(file.c_str());
  HDC dc = CreateDC("PDF", nullptr, file.c_str(), nullptr);
  ASSERT_NE(nullptr, dc);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "rich edit";
  ASSERT_GT(StartDoc(dc, &di), 0);
  PlatformRecordDC(dc, TRUE);
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = dc;
  fr.rcPage = {0, 0, 11906, 16838};  // A4 in twips
  // A margin of 720 twips, half an inch, on all four sides.
  fr.rc = {720, 720, 11906 - 720, 16838 - 720};
  std::vector<LONG> starts;
  LONG cp = 0;
  // The limit of 20 pages ends the loop even if the position were to advance too slowly.
  while (cp < length && starts.size() < 20) {
    starts.push_back(cp);
    fr.chrg = {cp, -1};
    // FALSE measures without drawing and returns the position where the next page would start. The
    // same range is then drawn with TRUE, and both must agree, since programs count their pages by
    // measuring first.
    const LONG measured = (LONG)SendMessage(h, EM_FORMATRANGE, FALSE, (LPARAM)&fr);
    StartPage(dc);
    const LONG next = (LONG)SendMessage(h, EM_FORMATRANGE, TRUE, (LPARAM)&fr);
    EndPage(dc);
    EXPECT_EQ(measured, next) << "measuring and drawing place the same characters";
    ASSERT_GT(next, cp) << "every page takes characters";
    cp = next;
  }
  EXPECT_EQ(length, cp) << "the last page ends at the text's length";
  EXPECT_GE(starts.size(), 3u) << "150 lines do not fit on one page";
  EXPECT_EQ((int)starts.size(), PlatformPrinterPageCount(dc));
  // A null range releases what the control keeps for the device, done while the device context
  // still exists.
  SendMessage(h, EM_FORMATRANGE, FALSE, 0);
  std::string printed;
  int lines = 0;
  for (const GdiRecord& r : PlatformRecordsOf(PlatformTakeRecords(dc), "TextOut")) {
    printed += r.text + "\n";
    // Counts pieces of text that begin a line. The pieces of the long word start with "W" and are
    // not counted.
    lines += r.text.compare(0, 4, "LINE") == 0;
    EXPECT_GT(std::abs(r.fontHeight), 12) << "fonts are scaled to the printer's resolution: " << r.str();
  }
  EXPECT_EQ(150, lines);
  EndDoc(dc);
  DeleteDC(dc);

  for (const char* word : {"LINE1000", "LINE1075", "LINE1149"})
    EXPECT_NE(std::string::npos, printed.find(word)) << word;
  EXPECT_NE(std::string::npos, printed.find("WWWWWWWWWW")) << "the long word's pieces are printed";

  // A range that ends early stops there; a range from the end gives the end.
  fr.hdc = fr.hdcTarget = GetDC(nullptr);
  fr.chrg = {0, 10};
  EXPECT_EQ(10, SendMessage(h, EM_FORMATRANGE, FALSE, (LPARAM)&fr));
  fr.chrg = {length, -1};
  EXPECT_EQ(length, SendMessage(h, EM_FORMATRANGE, FALSE, (LPARAM)&fr));
  ReleaseDC(nullptr, fr.hdc);
  DestroyWindow(h);
}

}  // namespace
