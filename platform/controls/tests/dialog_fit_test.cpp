// The check of dialog templates: which texts it finds cut, to the pixel of
// the room each kind of control leaves its text, and how it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_fit_test.h"
#include "platform/user_dlgtemplate.h"
#include "platform/user_resources.h"

namespace {

using platform::test::CutTexts;

constexpr WORD ButtonAtom = 0x80, StaticAtom = 0x82;

INT_PTR CALLBACK Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A control of a class named in the template rather than by atom.
void NamedItem(platform::ui::DialogTemplateBuilder& t, DWORD style, int cx, int cy, WORD id, const char* cls,
               const std::string& text) {
  t.align();
  t.d(style | WS_CHILD | WS_VISIBLE);
  t.d(0);
  t.w(0), t.w(0), t.w(cx), t.w(cy);
  t.w(id);
  t.s(cls);
  t.s(text);
  t.w(0);
  ++t.count;
  t.b[t.countAt] = t.count & 0xFF;
  t.b[t.countAt + 1] = t.count >> 8;
}

platform::ui::DialogTemplateBuilder Dialog() {
  platform::ui::DialogTemplateBuilder t;
  t.begin(DS_SETFONT | WS_POPUP | WS_CAPTION, 0, 0, 300, 100, "fit", 9, "宋体");
  return t;
}

SIZE Extent(HWND control, const std::string& text) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return size;
}

// Each kind of control leaves its text the control's width less a margin
// of its own: the text fits at exactly that width and is cut one pixel
// narrower.
TEST(DialogFit, EachKindOfControlCutsItsTextOnePixelShortOfItsRoom) {
  struct Case {
    const char* what;
    DWORD style;
    WORD atom;  // 0: the date picker, by class name
    const char* text;
    const char* drawn;  // the text as drawn, mnemonic marks taken out
    int margin;         // pixels of the width the text does not get
  } cases[] = {
      {"left static", SS_LEFT, StaticAtom, "配股价格(元)：", "配股价格(元)：", 0},
      {"right static", SS_RIGHT, StaticAtom, "配股价", "配股价", 0},
      {"unwrapped static", SS_LEFTNOWORDWRAP, StaticAtom, "Application of Take-delivery",
       "Application of Take-delivery", 0},
      {"centred one-line static", SS_CENTER | SS_CENTERIMAGE, StaticAtom, "自动刷新(秒)", "自动刷新(秒)", 0},
      {"static without mnemonics", SS_LEFT | SS_NOPREFIX, StaticAtom, "买&&卖", "买&&卖", 0},
      {"push button", BS_PUSHBUTTON, ButtonAtom, "浏览(&B)...", "浏览(B)...", 8},
      {"default push button", BS_DEFPUSHBUTTON, ButtonAtom, "另存为(&S)...", "另存为(S)...", 8},
      {"check box", BS_AUTOCHECKBOX, ButtonAtom, "精确除权", "精确除权", 13 + 4},
      {"radio button", BS_AUTORADIOBUTTON, ButtonAtom, "三角形分布", "三角形分布", 13 + 4},
      {"push-like check box", BS_AUTOCHECKBOX | BS_PUSHLIKE, ButtonAtom, "全部添加", "全部添加", 8},
      {"group box", BS_GROUPBOX, ButtonAtom, "当日成本算法", "当日成本算法", 16},
      {"date picker", 0, 0, "", "2028-12-28", 2 + ::GetSystemMetrics(SM_CXVSCROLL)},
      {"date picker with a check box", DTS_SHOWNONE, 0, "", "2028-12-28", 2 + 18 + ::GetSystemMetrics(SM_CXVSCROLL)},
      {"long date picker", DTS_LONGDATEFORMAT, 0, "", "2028年12月28日", 2 + ::GetSystemMetrics(SM_CXVSCROLL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Dialog();
    if (c.atom) t.item(c.style, 10, 10, 200, 12, 100, c.atom, c.text);
    else NamedItem(t, c.style, 200, 12, 100, DATETIMEPICK_CLASS, c.text);
    HWND dialog =
        ::CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.b.data()), nullptr, &Plain, 0);
    ASSERT_TRUE(dialog);
    HWND control = ::GetDlgItem(dialog, 100);
    RECT window{}, client{};
    ::GetWindowRect(control, &window);
    ::GetClientRect(control, &client);
    const int frame = (window.right - window.left) - client.right;
    const SIZE text = Extent(control, c.drawn);
    for (int less : {0, 1}) {
      ::SetWindowPos(control, nullptr, 0, 0, frame + text.cx + c.margin - less, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
      const auto cuts = CutTexts(dialog);
      if (less == 0) {
        EXPECT_TRUE(cuts.empty()) << (cuts.empty() ? "" : cuts[0].shortfall);
      } else {
        ASSERT_EQ(1u, cuts.size());
        EXPECT_EQ(100, cuts[0].control);
      }
    }
    ::DestroyWindow(dialog);
  }
}

// A static that wraps may take the lines its height holds, and no more; a
// hidden control counts, as the program may show it; controls that show no
// text of their own do not.
TEST(DialogFit, WrappingStaticsMayUseTheirHeightAndTextlessControlsAreLeftOut) {
  auto t = Dialog();
  t.item(SS_LEFT, 0, 0, 40, 40, 100, StaticAtom, "一二三四五六七八九十");
  t.item(BS_PUSHBUTTON, 0, 50, 100, 14, 101, ButtonAtom, "不在视图中的按钮");
  t.item(BS_OWNERDRAW, 0, 70, 4, 4, 102, ButtonAtom, "自己画的按钮");
  t.item(SS_ETCHEDHORZ, 0, 80, 4, 4, 103, StaticAtom, "分隔线");
  t.item(SS_LEFT, 0, 90, 4, 4, 104, StaticAtom, "");
  HWND dialog = ::CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.b.data()), nullptr, &Plain, 0);
  ASSERT_TRUE(dialog);
  HWND wrapping = ::GetDlgItem(dialog, 100);
  const SIZE text = Extent(wrapping, "一二三四五六七八九十");
  const int half = Extent(wrapping, "一二三四五").cx;
  HWND hidden = ::GetDlgItem(dialog, 101);
  ::ShowWindow(hidden, SW_HIDE);
  ::SetWindowPos(hidden, nullptr, 0, 0, Extent(hidden, "不在视图中的按钮").cx, 30, SWP_NOMOVE | SWP_NOZORDER);
  struct {
    int width, height;
    bool cut;
  } sizes[] = {
      {half, 2 * text.cy, false},     // two lines in two lines' height
      {half, 2 * text.cy - 1, true},  // the second line out of sight
      {half - 1, 2 * text.cy, true},  // three lines where two show
      {half, text.cy / 2, true},      // shorter than its line: the one line shows, the other is lost
      {text.cx, text.cy / 2, false},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ::SetWindowPos(wrapping, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
    std::vector<int> ids;
    for (const auto& cut : CutTexts(dialog)) ids.push_back(cut.control);
    EXPECT_EQ(size.cut ? std::vector<int>({100, 101}) : std::vector<int>({101}), ids);
  }
  ::DestroyWindow(dialog);
}

// Templates checked by id: a cut text the allowances do not name, a
// template that is not there and an allowance that no longer matches are
// each a line of the report; a control of a class nobody registered does not
// keep the dialog from opening.
TEST(DialogFit, TheReportNamesWhatIsCutMissingOrNeedlesslyAllowed) {
  auto narrow = Dialog();
  narrow.item(SS_LEFT, 0, 0, 10, 8, 100, StaticAtom, "由程序改写的文字");
  narrow.item(BS_PUSHBUTTON, 0, 20, 10, 14, 101, ButtonAtom, "确定");
  NamedItem(narrow, 0, 10, 10, 102, "NoSuchClassAnywhere", "");
  narrow.item(SS_LEFT, 0, 40, 10, 8, 0xFFFF, StaticAtom, "价格：");
  narrow.item(SS_LEFT, 0, 50, 10, 8, 0xFFFF, StaticAtom, "数量：");
  auto roomy = Dialog();
  roomy.item(BS_PUSHBUTTON, 0, 20, 100, 14, 101, ButtonAtom, "确定");
  const platform::ResourceEntry table[] = {
      {5 /* RT_DIALOG */, nullptr, 9901, nullptr, narrow.b.data(), narrow.b.size()},
      {5, nullptr, 9902, nullptr, roomy.b.data(), roomy.b.size()},
  };
  platform::RegisterResources(table, 2, &table);
  const std::string report = platform::test::CutTextsReport(
      {{9901, "窄的"}, {9902, "roomy"}, {9903, "gone"}}, {{9901, 100, "the program writes its own text there"},
                                                          {9901, -1, "the program writes its own text there", "价格："},
                                                          {9902, 101, "was cut once"},
                                                          {9902, -1, "was cut once", "价格："}});
  platform::UnregisterResources(table);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(report.substr(at, end - at));
  ASSERT_EQ(5u, lines.size()) << report;
  EXPECT_EQ(0u, lines[0].find(platform::GbkToUtf8("窄的: control 101 \"确定\" needs "))) << lines[0];
  EXPECT_EQ(0u, lines[1].find(platform::GbkToUtf8("窄的: control -1 \"数量：\" takes "))) << lines[1];
  EXPECT_EQ("gone: does not open", lines[2]);
  EXPECT_EQ("allowed cut of template 9902, control 101 matches no cut text", lines[3]);
  EXPECT_EQ(platform::GbkToUtf8("allowed cut of template 9902, control -1 \"价格：\" matches no cut text"), lines[4]);
}

// A date picker the program gives a format of its own is measured with that
// format: a picker roomy for the template's short date cuts the long date
// with its weekday; a format for a control that is no date picker of the
// template is a line of the report.
TEST(DialogFit, DatePickersAreMeasuredWithTheFormatTheProgramSets) {
  auto t = Dialog();
  NamedItem(t, 0, 80, 12, 100, DATETIMEPICK_CLASS, "");
  NamedItem(t, 0, 80, 12, 101, DATETIMEPICK_CLASS, "");
  t.item(SS_LEFT, 0, 40, 60, 8, 102, StaticAtom, "起始日期");
  const platform::ResourceEntry table[] = {{5 /* RT_DIALOG */, nullptr, 9911, nullptr, t.b.data(), t.b.size()}};
  platform::RegisterResources(table, 1, &table);
  const std::string plain = platform::test::CutTextsReport({{9911, "日期"}});
  const std::string set = platform::test::CutTextsReport(
      {{9911, "日期"}}, {},
      {{9911, 100, "yyyy年MM月dd日 dddd"}, {9911, 102, "yyyy-MM-dd"}, {9912, 101, "yyyy年MM月dd日 dddd"}});
  platform::UnregisterResources(table);
  EXPECT_EQ("", plain) << "the template's own format fits";
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = set.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(set.substr(at, end - at));
  ASSERT_EQ(3u, lines.size()) << set;
  EXPECT_EQ(0u, lines[0].find(platform::GbkToUtf8("日期: control 100 \"2028年12月28日 星期四\" needs "))) << lines[0];
  EXPECT_EQ("picker format of template 9911, control 102 matches no date picker", lines[1]);
  EXPECT_EQ("picker format of template 9912, control 101 matches no date picker", lines[2]);
}

}  // namespace
