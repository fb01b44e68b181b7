// The chat log: time stamps, holding lines back, the length cap, and which
// links reach the shell.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "quotation/controls/dialogs/Edits.h"
#include "support.h"

namespace {
// Runs a real log control inside a host window and checks its text, its pending lines and its
// handling of link notifications. Log replaces OpenLink, so a link that passes the filter is
// recorded and never reaches the shell. Host creates the window before the log and destroys them
// in reverse. Time stamps are on at first, so tests that compare exact text, lengths or offsets
// turn them off before adding lines.
class Log : public CChatRichEd {
 public:
  std::vector<CString> opened;

 protected:
  void OpenLink(const CString& link) override { opened.push_back(link); }
};

struct Host {
  CWnd wnd;
  Log log;
  Host() {
    wnd.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    log.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 400, 300), &wnd, 9);
  }
  ~Host() {
    log.DestroyWindow();
    wnd.DestroyWindow();
  }
};

TEST(ChatLog, LinesCarryTheTimeOfDayUnlessTurnedOffAndCanBeHeldBack) {
  Host h;
  ASSERT_TRUE(h.log.m_hWnd);
  h.log.AppendLine("abc\r\n", RGB(200, 0, 0));
  EXPECT_TRUE(std::regex_match(std::string(h.log.Text()), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] abc\r?\n?")))
      << (LPCSTR)h.log.Text();
  h.log.Clear();
  h.log.SetTimeStamp(FALSE);
  h.log.AddLine("plain", 0);
  EXPECT_EQ(h.log.Text(), "plain");
  h.log.SetHold(TRUE);
  h.log.AddLine("later", 0);
  EXPECT_EQ(h.log.Text(), "plain");
  EXPECT_EQ(h.log.Pending().GetCount(), 1);
}

TEST(ChatLog, PastTheCapTheOldestCharactersGo) {
  Host h;
  h.log.SetTimeStamp(FALSE);
  CString block('a', 1000);
  // 126 blocks of 1000 reach 126000 characters with nothing cut. Two more then cause a single cut
  // of TrimCount, which leaves 126002 - TrimCount.
  for (int i = 0; i < 126; i++) h.log.AppendLine(block, 0);
  ASSERT_EQ(h.log.GetTextLength(), 126000);
  h.log.AppendLine("zz", 0);
  EXPECT_EQ(h.log.GetTextLength(), 126002 - CChatRichEd::TrimCount);
  EXPECT_EQ(h.log.Text().Right(2), "zz") << "the newest line stays";
}

TEST(ChatLog, OnlyWebLinksAreOpened) {
  struct Case {
    const char* text;
    // The scheme is matched in either case, but something must follow it, and a blank or a quote
    // anywhere refuses the link.
    bool open;
  } cases[] = {{"http://quote.example/a", true},
               {"HTTPS://Quote.example/b?c=1", true},
               {"file:///etc/passwd", false},
               {"calc.exe", false},
               {"javascript:alert(1)", false},
               {"http://", false},
               {"http://a b", false},
               {"https://x\"&rm", false}};
  for (const Case& c : cases) EXPECT_EQ(CChatRichEd::IsOpenableLink(c.text), c.open) << c.text;

  Host h;
  h.log.SetTimeStamp(FALSE);
  h.log.AppendLine("see https://quote.example/news and file:///etc/passwd", 0);
  auto click = [&](long from, long to) {
    ENLINK link{};
    link.nmhdr.hwndFrom = h.log.m_hWnd;
    link.nmhdr.idFrom = 9;
    link.nmhdr.code = EN_LINK;
    link.msg = WM_LBUTTONDOWN;
    link.chrg.cpMin = from;
    link.chrg.cpMax = to;
    // The notification goes to the parent, as a rich edit sends it, so the log sees it only if it
    // is handed back to the child.
    return h.wnd.SendMessage(WM_NOTIFY, 9, LPARAM(&link));
  };
  // A known selection is set first, so the check at the end shows whether fetching the link's text
  // disturbed it.
  h.log.SetSel(1, 2);
  // The address starts after the 4 characters of "see " and is 26 long, so its exclusive end is
  // 30; the result 1 marks the click as handled.
  EXPECT_EQ(click(4, 30), 1);
  click(35, 52);
  ASSERT_EQ(h.log.opened.size(), 1u);
  EXPECT_EQ(h.log.opened[0], "https://quote.example/news");
  long start, end;
  h.log.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2) << "the selection stays";
}
}  // namespace
