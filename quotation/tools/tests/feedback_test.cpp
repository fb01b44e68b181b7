// The feedback request and the dialog's submission.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "quotation/tools/Feedback.h"
#include "support.h"

TEST(Feedback, TheRequestCarriesTheTextInWholeUnits) {
  // The size is a 20-byte head plus 8-byte units that must also hold the terminating zero: seven
  // characters and the zero fill one unit, while eight need nine bytes and so take two.
  for (const auto& [text, units] : {std::pair<const char*, int>{"123456", 1}, {"1234567", 1}, {"12345678", 2}}) {
    const std::vector<uint8_t> request = CAdvance::BuildRequest(text);
    ASSERT_EQ(20u + 8u * units, request.size()) << text;
    EXPECT_EQ(0x14, request[0]);
    EXPECT_EQ(0x0C, request[1]);
    EXPECT_EQ(strlen(text) + 1, request[4]);
    EXPECT_EQ(units, request[16]);
    // Reading stops at the first zero byte, so this also shows that the text is terminated inside
    // the request.
    EXPECT_EQ(std::string(text), std::string(reinterpret_cast<const char*>(request.data() + 20)));
  }
}

// An empty content sends nothing; a content goes with the header, the kind
// and the time, and the edit is emptied for the next one.
TEST(Feedback, SubmittingSendsTheHeaderKindTimeAndContent) {
  CAdvance dialog;
  dialog.m_strHeader = "Quotation 1.0";
  // The "x" values make the checks for empty strings fail if the steps in the dialog never run.
  std::string sent, empty = "x", left = "x";
  tooltest::RunModal([&] { return dialog.DoModal(); }, "用户反馈",
                     [&](HWND) {
                       dialog.SendMessage(WM_COMMAND, IDOK, 0);
                       empty = std::string(dialog.LastText());
                       // CheckDlgButton changes only the button it names, so the first kind has to
                       // be cleared by hand.
                       dialog.CheckDlgButton(CAdvance::FirstKind, BST_UNCHECKED);
                       dialog.CheckDlgButton(CAdvance::FirstKind + 2, BST_CHECKED);
                       dialog.SetDlgItemText(CAdvance::ContentEdit, "图表不刷新");
                       dialog.SendMessage(WM_COMMAND, IDOK, 0);
                       sent = std::string(dialog.LastText());
                       CString now;
                       // The edit is read before the cancel, while its window still exists.
                       dialog.GetDlgItemText(CAdvance::ContentEdit, now);
                       left = std::string(now);
                       dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                     });
  EXPECT_EQ("", empty);
  // Position 0 means that nothing precedes the header.
  EXPECT_EQ(0u, sent.find("Quotation 1.0\r\n报告BUG\r\n")) << sent;
  EXPECT_NE(std::string::npos, sent.find("\r\n图表不刷新\r\n\r\n\r\n\r\n")) << sent;
  EXPECT_EQ("", left);
}
