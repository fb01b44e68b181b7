// The prompt window: the kinds of its texts, its size for a text, and the
// page text written to the notice file.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/user_test.h"
#include "quotation/tools/PromptDialog.h"
#include "support.h"

TEST(PromptDialog, TheKindsOfTexts) {
  EXPECT_EQ(CDlgPrompt::LinkText, CDlgPrompt::KindOf("  WWW.example.com"));
  EXPECT_EQ(CDlgPrompt::LinkText, CDlgPrompt::KindOf("HTTP://a;300;200;标题"));
  EXPECT_EQ(CDlgPrompt::HtmlText, CDlgPrompt::KindOf("<p>见 html 页</p>"));
  EXPECT_EQ(CDlgPrompt::PlainText, CDlgPrompt::KindOf("a <b> c"));
  EXPECT_EQ(CDlgPrompt::PlainText, CDlgPrompt::KindOf("行情服务器将于今晚维护"));
}

// A one-line text gives a window of at least 200 by 100; an empty window
// stays hidden; a page text goes to Notice.cfg; closing deletes the window
// and clears the owner's slot.
TEST(PromptDialog, SizesToTheTextAndKeepsItsOwnersSlot) {
  tooltest::ProgramFolder folder;
  tooltest::HostFrame host;
  CDlgPrompt* slot = nullptr;
  slot = new CDlgPrompt(&host, "短", &slot);
  ASSERT_NE(nullptr, slot);
  CRect window;
  slot->GetWindowRect(&window);
  EXPECT_GE(window.Width(), 200);
  EXPECT_GE(window.Height(), 100);
  EXPECT_EQ("信息提示", platform::test::Text(slot->GetSafeHwnd()));
  EXPECT_NE(std::string::npos, platform::test::Text(slot->TextPane().GetSafeHwnd()).find("短"));
  slot->ShowPrompt(SW_SHOW);
  EXPECT_TRUE(slot->IsWindowVisible());
  platform::test::SaveWindowPNG(slot->GetSafeHwnd(), "/tmp/qtools-prompt.png");
  slot->SetPromptText("<html>通知</html>");
  EXPECT_EQ("<html>通知</html>", tooltest::ReadBytes(folder.Setting("Notice.cfg")));
  EXPECT_FALSE(slot->TextPane().IsWindowVisible());
  slot->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(nullptr, slot);

  CDlgPrompt* empty = nullptr;
  empty = new CDlgPrompt(&host, "", &empty);
  empty->ShowPrompt(SW_SHOW);
  EXPECT_FALSE(empty->IsWindowVisible());
  empty->DestroyWindow();
  EXPECT_EQ(nullptr, empty);
}
