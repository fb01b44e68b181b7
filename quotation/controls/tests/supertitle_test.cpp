// The view title: "name[code]-text", keys typed on it reaching the page view,
// commands offered to the parent view first, a caption's whole text in the
// data tip, and one active title at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "support.h"

namespace t = platform::test;

namespace {
// Keeps keys and title commands in the order they arrive. Keys go on to CWnd, while
// WM_TITLE_COMMAND is answered here: nonzero only when its id equals `handles`, which tells the
// title whether its parent took the command.
class Recorder : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> got;
  WPARAM handles = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_CHAR) got.push_back({message, wParam});
    if (message == WM_TITLE_COMMAND) {
      got.push_back({message, wParam});
      return wParam == handles;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Stands in as the titles' host for as long as it lives: the constructor registers it and the
// destructor clears the registration. A title must therefore be gone before its Frames, which the
// tests get by declaring the View first.
class Frames : public ViewTitleHost {
 public:
  StockUserInfo gold;
  CWnd* page = nullptr;
  int activated = 0;
  std::vector<std::string> tips;
  Frames() {
    gold.codeInfo.type = 0x6101;
    // Six characters and no terminator are copied, so FindStock compares six bytes with memcmp
    // instead of treating the code as a string.
    std::memcpy(gold.codeInfo.code, "AU9999", 6);
    SetFixedText(gold.name, 16, "黄金9999");
    SetViewTitleHost(this);
  }
  ~Frames() override { SetViewTitleHost(nullptr); }
  // Only the code bytes decide; the type is ignored. Any code other than AU9999 gives null, the
  // case of an instrument the host does not know.
  StockUserInfo* FindStock(const CodeInfo* code) override {
    return std::memcmp(code->code, gold.codeInfo.code, 6) == 0 ? &gold : nullptr;
  }
  CWnd* ActivatePageView() override {
    // Counted even when `page` is null, so a test sees the request apart from its outcome.
    activated++;
    return page;
  }
  void ShowDataTip(CPoint, const CString& title, CWnd*) override { tips.push_back(std::string(title)); }
};

// A message loop as the program's: each message walks the windows'
// pre-translation first.
void TitlePumpTranslating() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A message taken by the walk is neither translated nor dispatched, so a key-down that is
    // consumed here yields no WM_CHAR and never reaches the focused window's procedure.
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

struct View {
  // Declared before `view` so the host is registered before the window exists and is unregistered
  // only after ~View has destroyed the window and emptied the queue.
  Frames frames;
  Recorder view;
  View() {
    view.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, 30, 30, 600, 300, nullptr, nullptr);
  }
  ~View() {
    view.DestroyWindow();
    Pump();
  }
};

TEST(ViewTitle, TheTitleNamesTheInstrumentAndItsCode) {
  View v;
  CSuperTitle title(&v.view, IDD_DETAIL_TITLE, 1);
  ASSERT_TRUE(title.IsValid());
  CodeInfo code{0x6101, {'A', 'U', '9', '9', '9', '9'}};
  title.SetTitle("分时成交明细", &code);
  EXPECT_EQ(std::string(title.Title()), "黄金9999[AU9999]-分时成交明细");
  title.SetTitle("", &code);
  EXPECT_EQ(std::string(title.Title()), "黄金9999[AU9999]") << "no dash before an empty text";
  title.SetTitle("分时成交明细", nullptr);
  EXPECT_EQ(std::string(title.Title()), "分时成交明细");
  // FindStock returns null for this code, so name, brackets and dash all drop out and the text
  // stands alone.
  CodeInfo unknown{0x6101, {'X', 'X', 0, 0, 0, 0}};
  title.SetTitle("明细", &unknown);
  EXPECT_EQ(std::string(title.Title()), "明细");

  // The title strip is expected to be two text lines high, so the height of a letter is measured
  // with the host's caption font selected, not the DC's default one.
  CClientDC dc(&title);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, v.frames.CaptionFont());
  const int letter = dc.GetTextExtent("A").cy;
  ::SelectObject(dc.m_hDC, old);
  // `below` goes in as the whole area and comes back with its top moved down by the strip: the
  // strip's height and the new top must agree.
  CRect r, below(0, 0, 600, 300);
  title.GetTitleRect(r, &below);
  EXPECT_EQ(r.Height(), 2 * letter);
  EXPECT_EQ(below.top, 2 * letter);
  // Paints at once, so the pixel read next is the title's background.
  title.UpdateWindow();
  EXPECT_EQ(t::WindowPixel(title.m_hWnd, 1, 1), v.frames.TitleBackground());
}

TEST(ViewTitle, KeysTypedOnTheTitleReachThePageView) {
  View v;
  Recorder page;
  page.CreateEx(0, AfxRegisterWndClass(0), "chart", WS_CHILD | WS_VISIBLE, 0, 40, 600, 200, v.view.m_hWnd, nullptr);
  v.frames.page = &page;
  CSuperTitle title(&v.view, IDD_ANALYSIS_TITLE, 1);
  // The key messages go to the focused window, so the title has to hold the focus before the key
  // is pressed; it is set again for the second key because the page view took it.
  title.SetFocus();
  t::KeyDown('A');
  TitlePumpTranslating();
  t::KeyUp('A');
  TitlePumpTranslating();
  // An assert rather than an expect, since got[0] is read next.
  ASSERT_FALSE(page.got.empty());
  EXPECT_EQ(page.got[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, 'A'}));
  EXPECT_GE(v.frames.activated, 1);
  EXPECT_EQ(::GetFocus(), page.m_hWnd) << "the view takes the focus";

  v.frames.page = nullptr;
  page.got.clear();
  title.SetFocus();
  t::KeyDown('B');
  TitlePumpTranslating();
  t::KeyUp('B');
  TitlePumpTranslating();
  EXPECT_TRUE(page.got.empty()) << "without a page view the dialog keeps its keys";
}

TEST(ViewTitle, CommandsGoToTheParentViewFirst) {
  View v;
  CSuperTitle title(&v.view, IDD_ANALYSIS_TITLE, 1);
  // Only 10220 is taken by the parent, so the same call returns TRUE for it and FALSE for 10222,
  // yet both show up in `got`: each was offered to the parent.
  v.view.handles = 10220;
  EXPECT_TRUE(title.OnCmdMsg(10220, 0, nullptr, nullptr));
  EXPECT_FALSE(title.OnCmdMsg(10222, 0, nullptr, nullptr));
  EXPECT_EQ(v.view.got, (std::vector<std::pair<UINT, WPARAM>>{{WM_TITLE_COMMAND, 10220}, {WM_TITLE_COMMAND, 10222}}));
  // The result is the control's earlier visibility, as with ShowWindow: FALSE on the first call,
  // TRUE on the second. A missing control gives FALSE too, so FALSE alone does not tell the two
  // apart.
  EXPECT_FALSE(title.ShowItem(10220, SW_SHOW)) << "hidden in the template";
  EXPECT_TRUE(title.ShowItem(10220, SW_SHOW));
  EXPECT_FALSE(title.ShowItem(4711, SW_SHOW)) << "a control the template lacks";
  title.SetItemWidth(10220, 77);
  CRect r;
  title.GetDlgItem(10220)->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 77);
}

TEST(ViewTitle, ACaptionTextShowsWholeInTheTipWhereTheTemplateHasOne) {
  View v;
  CSuperTitle analysis(&v.view, IDD_ANALYSIS_TITLE, 1);
  analysis.SetItemText(10225, "沪深三百指数成分股一览");
  CRect r;
  analysis.GetDlgItem(10225)->GetWindowRect(&r);
  // WM_MOUSEMOVE carries client coordinates, so the control's screen rectangle is converted first;
  // the point then lies 2 pixels inside it.
  analysis.ScreenToClient(&r);
  analysis.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 2, r.top + 2));
  EXPECT_EQ(v.frames.tips, std::vector<std::string>{"沪深三百指数成分股一览"});

  CSuperTitle detail(&v.view, IDD_DETAIL_TITLE, 1);
  detail.SetItemText(10206, "明细");
  detail.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(v.frames.tips.size(), 1u) << "the detail title has no tip controls";
}

// The analysis caption's time text of two dates fits its field on one line
// (a static that wraps shows only its first line), and no caption or button
// covers another once the view shows them all.
TEST(ViewTitle, TheAnalysisCaptionHoldsTheTimeOfTwoDatesBesideItsButtons) {
  View v;
  CSuperTitle analysis(&v.view, IDD_ANALYSIS_TITLE, 1);
  const char* const time = "时间：从2026年11月20日 到 2026年12月18日";
  analysis.SetItemText(10223, time);
  CWnd* field = analysis.GetDlgItem(10223);
  ASSERT_TRUE(field);
  CClientDC dc(field);
  // The field's own font must be in the DC, or the width would be that of another font. The length
  // passed is in bytes, not characters.
  CFont* font = field->GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const CSize size = dc.GetTextExtent(time, static_cast<int>(strlen(time)));
  if (old) dc.SelectObject(old);
  CRect client;
  field->GetClientRect(&client);
  EXPECT_LE(size.cx, client.Width());
  const UINT ids[] = {10221, 10223, 10225, 10220, 10222, 10224, 10228, 10229, 10237, 10095};
  std::vector<CRect> places;
  for (UINT id : ids) {
    // Some controls start hidden, so each is shown before its place is taken.
    analysis.ShowItem(id, SW_SHOW);
    CRect r;
    ASSERT_TRUE(analysis.GetDlgItem(id)) << id;
    analysis.GetDlgItem(id)->GetWindowRect(&r);
    places.push_back(r);
  }
  for (size_t i = 0; i < places.size(); ++i)
    for (size_t j = i + 1; j < places.size(); ++j) {
      CRect both;
      // Ten rectangles give 45 pairs. IntersectRect is nonzero only for a real overlap, so
      // controls that merely share an edge pass.
      EXPECT_FALSE(both.IntersectRect(&places[i], &places[j])) << ids[i] << " and " << ids[j];
    }
}

TEST(ViewTitle, MakingASecondTitleActiveHidesTheFirst) {
  View v;
  {
    // The inner scope ends both titles while the host still lives. `second` is destroyed first,
    // then `first`, which is the active one, so it is the active title's own destruction that has
    // to clear ActiveTitle().
    CSuperTitle first(&v.view, IDD_DETAIL_TITLE, 1);
    CSuperTitle second(&v.view, IDD_ANALYSIS_TITLE, 1);
    first.MakeActive();
    EXPECT_EQ(ActiveTitle(), &first);
    second.MakeActive();
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_EQ(ActiveTitle(), &second);
    // back to the first view: its title shows again, the second's hides
    first.MakeActive();
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
    EXPECT_EQ(ActiveTitle(), &first);
  }
  EXPECT_EQ(ActiveTitle(), nullptr) << "the active title forgets itself";
}
}  // namespace
