// The floating data box: the time row's date and month-day-time forms, the
// rows of a mode whose list is short, collapsing to the stub and back,
// updates with the box's own list or while the main window is minimised,
// and the keys it hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "support.h"

namespace t = platform::test;

namespace {
// Draws the rows of `box` over (0, 0, 100, 200) and returns the texts drawn.
std::vector<GdiRecord> DrawnTexts(CCutPageBox& box, int rows) {
  // The rows go to a memory DC that records its calls, so a test can check the place and colour of
  // a text as well as its wording. The bitmap is larger than the 100 by 200 area the rows fill.
  HDC screen = ::GetDC(nullptr);
  HDC dc = PlatformCreateRecordingDC(screen);
  ::ReleaseDC(nullptr, screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 120, 220);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  box.DrawRows(CDC::FromHandle(dc), 0, 0, 100, 200, 1, rows);
  // The records must be taken before the DC is deleted below.
  std::vector<GdiRecord> texts = PlatformRecordsOf(PlatformTakeRecords(dc), "TextOut");
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return texts;
}

std::vector<GdiRecord> AtRow(const std::vector<GdiRecord>& texts, int row, int rows) {
  // Mirrors the box's own row placement in the 200 pixel height used by DrawnTexts, and the match
  // is exact. With 20 rows each is 10 pixels high, so row 18 is found at y = 2 + 180 = 182.
  const int y = 2 + int(row * (200.0f / rows));
  std::vector<GdiRecord> out;
  for (const GdiRecord& r : texts)
    if (r.args.size() >= 2 && r.args[1] == y) out.push_back(r);
  return out;
}

TEST(DataBox, TheTimeRowShowsADateWholeAndSplitsAMonthDayTime) {
  struct Case {
    int mode;
    // The first character is a marker and is not part of the value: "+01051030" becomes "0105" and
    // "1030". A lone marker counts as zero and gives "0000" twice, while an empty entry draws
    // nothing.
    const char* entry;
    std::vector<std::string> drawn;
    bool split;
  } cases[] = {
      {BoxModeKLine, "+20240105", {"20240105"}, false},    {BoxModeKLine, "+01051030", {"0105", "1030"}, true},
      {BoxModeKLine, "+", {"0000", "0000"}, true},         {BoxModeKLine, "", {}, false},
      {BoxModeNetValue, "-12319999", {"12319999"}, false},  // a marker that reads as a sign
      {BoxModeTrend, "+01051030", {"01051030"}, false},     // outside the K-line modes: as it stands
  };
  for (const Case& c : cases) {
    CCutPageBox box;
    box.m_nMode = c.mode;
    box.m_values[0] = c.entry;
    const int rows = CCutPageBox::RowCount(c.mode);
    // Rows come in pairs: the label of entry i is in row 2i and its value in row 2i + 1, so the
    // time, entry 0, is in row 1.
    std::vector<GdiRecord> row = AtRow(DrawnTexts(box, rows), 1, rows);
    std::vector<std::string> drawn;
    for (const GdiRecord& r : row) drawn.push_back(r.text);
    EXPECT_EQ(drawn, c.drawn) << c.entry;
    // EXPECT_EQ does not stop the test, so the size is checked again before both texts are
    // indexed.
    if (c.split && row.size() == 2) {
      EXPECT_EQ(row[1].textColor, RGB(255, 255, 0)) << "the time in yellow";
      if (std::string(c.entry).size() < 2) continue;  // no width: both halves start at the edge
      EXPECT_LT(row[0].args[0], row[1].args[0]) << "the day first, the time from the middle";
      // The time starts halfway between the day's left edge and 102, rounded up. From 2, the 100
      // pixels left put it 50 further, at 52; from 3, the 99 left give 49 + 1 = 50, at 53.
      EXPECT_EQ(row[1].args[0] - row[0].args[0], (102 - row[0].args[0]) / 2 + (102 - row[0].args[0]) % 2);
    }
  }
}

TEST(DataBox, AShortListDrawsNothingForTheRowsItLacks) {
  CCutPageBox box;  // nine entries, as made
  box.m_nMode = BoxModeNetValue;
  for (int i = 0; i < 9; i++) box.m_values[i] = "+1.5";
  std::vector<GdiRecord> texts = DrawnTexts(box, 20);
  std::vector<GdiRecord> label = AtRow(texts, 18, 20);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].text, "净值");
  EXPECT_TRUE(AtRow(texts, 19, 20).empty()) << "the tenth entry is missing";
  // Row 17 is entry 8, which is drawn with its marker; row 3 further down is entry 1, which loses
  // it.
  EXPECT_EQ(AtRow(texts, 17, 20)[0].text, "+1.5") << "the turnover keeps its marker";

  // This becomes entry 9, so row 19, which was empty above, now has a value to draw.
  box.m_values.Add("+0.98");
  box.m_nMode = BoxModeInterest;
  texts = DrawnTexts(box, 20);
  EXPECT_EQ(AtRow(texts, 18, 20)[0].text, "利息");
  ASSERT_EQ(AtRow(texts, 19, 20).size(), 1u);
  EXPECT_EQ(AtRow(texts, 19, 20)[0].text, "+0.98");
  EXPECT_EQ(AtRow(texts, 3, 20)[0].text, "1.5") << "other values lose the marker";
}

class Frames : public CutPageBoxHost {
 public:
  CWnd* main = nullptr;
  std::vector<UINT> wizard;
  // Registers itself for as long as it lives, so only one Frames object can usefully exist at a
  // time.
  Frames() { SetCutPageBoxHost(this); }
  ~Frames() override { SetCutPageBoxHost(nullptr); }
  CWnd* TopLevelMainWnd() override { return main; }
  bool OpenKeyboardWizard(UINT ch) override {
    wizard.push_back(ch);
    return true;
  }
};

class KeyTarget : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The member order matters: frames registers the host before the box is built and unregisters it
// after the box is gone, and view must precede box, which takes its address.
struct Chart {
  Frames frames;
  KeyTarget view;
  CCutPageBox box{&view, TRUE};
  CStringArray values;
  Chart() {
    view.CreateEx(0, AfxRegisterWndClass(0), "chart", WS_POPUP | WS_VISIBLE, 10, 10, 500, 400, nullptr, nullptr);
    // A constructor cannot use ASSERT_TRUE, which returns a value-less result from the function,
    // so a failed creation is reported and the test goes on.
    EXPECT_TRUE(box.CreateBox(&view, &view));
    for (const char* v : {"+20240105", "+600.10", "+601.00", "-598.20", "+600.50", "1200", "72000", "+0.12", "1.5%"})
      values.Add(v);
  }
  ~Chart() {
    box.DestroyWindow();
    view.DestroyWindow();
    Pump();
  }
  CRect Placed() {
    CRect r;
    box.GetWindowRect(&r);
    view.ScreenToClient(&r);
    return r;
  }
};

TEST(DataBox, TheCornerCollapsesTheBoxToAStubAndBack) {
  Chart c;
  c.box.SetData(&c.values, nullptr, BoxModeKLine, &c.view);
  ASSERT_TRUE(c.box.IsWindowVisible());
  c.box.MoveWindow(40, 50, 100, 240);
  t::Click(c.box.m_hWnd, 100 - 8, 8);
  Pump();
  // The stub keeps the top left corner and measures 30 by 20; the earlier 100 by 240 has to be
  // remembered, since the second click restores it.
  EXPECT_EQ(c.Placed(), CRect(40, 50, 70, 70));
  EXPECT_TRUE(c.box.m_nMode & BoxCollapsed);
  // The corner is counted from the right edge, so on the 30 pixel stub it has moved to x = 22.
  t::Click(c.box.m_hWnd, 30 - 8, 8);
  Pump();
  EXPECT_EQ(c.Placed(), CRect(40, 50, 140, 290));
  EXPECT_FALSE(c.box.m_nMode & BoxCollapsed);
  EXPECT_TRUE(c.box.m_nMode & BoxFixed) << "the state bits survive";
}

TEST(DataBox, UpdatesWithTheOwnListOrAnEmptyOneAndWhileTheMainWindowIsMinimised) {
  Chart c;
  StockUserInfo stock;
  SetFixedText(stock.name, 16, "黄金");
  c.box.SetData(&c.values, &stock, BoxModeKLine, &c.view);
  const int kline = c.box.m_sizeText.cy * 18 + 2;
  CRect r;
  c.box.GetWindowRect(&r);
  // Nine entries with a label row and a value row each make 18 text heights, plus 2 pixels.
  EXPECT_EQ(r.Height(), kline);
  // Source and target are the same list here, so an update that emptied its own list before
  // copying would lose the texts. The null stock leaves the earlier one in place.
  c.box.SetData(&c.box.m_values, nullptr, BoxModeTrend, &c.view);
  c.box.GetWindowRect(&r);
  EXPECT_EQ(r.Height(), c.box.m_sizeText.cy * 10 + 2) << "resized";
  EXPECT_EQ(std::string(c.box.m_values[1]), "+600.10") << "the texts stay";
  EXPECT_EQ(std::string(c.box.m_pStock->GetName()), "黄金");

  CStringArray none;
  c.box.SetData(&none, nullptr, BoxModeTrend, &c.view);
  EXPECT_FALSE(c.box.IsWindowVisible());

  CWinApp app("qv-databox-test");
  CWnd main;
  main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
  app.m_pMainWnd = &main;
  main.ShowWindow(SW_MINIMIZE);
  CStringArray other;
  other.Add("+20240106");
  c.box.SetData(&other, nullptr, BoxModeKLine, &c.view);
  EXPECT_FALSE(c.box.IsWindowVisible()) << "only brought to the top";
  // The new data is taken over even though the box stays hidden.
  EXPECT_EQ(std::string(c.box.m_values[0]), "+20240105");
  // Cleared before the window goes, because MFC posts a quit message when the application's main
  // window is destroyed, and app would keep a stale pointer.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST(DataBox, KeysGoToTheMainWindowAndCharactersToTheWizard) {
  Chart c;
  KeyTarget main;
  main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
  c.frames.main = &main;
  c.box.SendMessage(WM_KEYDOWN, VK_F5, 0x1234);
  c.box.SendMessage(WM_SYSKEYDOWN, 'K', 0);
  c.box.SendMessage(WM_CHAR, '6', 0);
  // The key's own lParam, 0x1234, is not passed on: both keys arrive with the same fixed value,
  // and the system key arrives as an ordinary WM_KEYDOWN.
  EXPECT_EQ(main.keys,
            (std::vector<std::pair<WPARAM, LPARAM>>{{VK_F5, LPARAM(0xFFFF0000)}, {'K', LPARAM(0xFFFF0000)}}));
  EXPECT_EQ(c.frames.wizard, std::vector<UINT>{'6'});
  EXPECT_EQ(::GetFocus(), main.m_hWnd);
  main.DestroyWindow();
}

TEST(DataBox, ThePinButtonTogglesTheFixedDisplay) {
  Chart c;
  ASSERT_NE(c.box.m_pPinButton, nullptr);
  EXPECT_FALSE(c.box.m_pPinButton->IsWindowVisible());
  // The command is sent straight to the box, so it works although the button is hidden. The box
  // starts fixed, so the first press clears the bit.
  c.box.SendMessage(WM_COMMAND, BoxPinButtonId, 0);
  EXPECT_FALSE(c.box.m_nMode & BoxFixed);
  c.box.SendMessage(WM_COMMAND, BoxPinButtonId, 0);
  EXPECT_TRUE(c.box.m_nMode & BoxFixed);
}
}  // namespace
