// The memo browser: memos saved into their index and text files, read
// back, deleted with their folder, and the defaults of empty texts.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/tools/MemoBrowser.h"
#include "support.h"

namespace memo_browser_tests {

using Memo = CMemoInfoDataBrowseDlg;

class MemoBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return IDYES;
    });
  }
  void TearDown() override {
    if (Memo::Current()) Memo::Current()->DestroyWindow();
    platform::test::SetMessageBoxHandler(nullptr);
  }
  std::string Folder() const { return folder.native + "Memo/AU9999/"; }
  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999"}};
  std::vector<std::string> told;
};

// An empty memo is saved as "请输入"; a long subject is cut at 64 bytes;
// the index holds one 335-byte record per memo and a new window reads them
// back; deleting the last memo and closing removes the folder.
TEST_F(MemoBrowser, MemosAreSavedReadBackAndDeletedWithTheirFolder) {
  Memo* memo = Memo::Open(market.Stock("AU9999"));
  ASSERT_NE(nullptr, memo);
  CString title;
  memo->GetWindowText(title);
  EXPECT_STREQ("备忘录 [ AU9999 AU9999名 ] ", title.GetString());
  EXPECT_EQ(0, memo->List().GetItemCount());
  memo->SaveMemo(false);
  memo->SaveIndex();
  ASSERT_EQ(1, memo->List().GetItemCount());
  EXPECT_EQ("请输入", tooltest::ReadBytes(Folder() + "0.cnt"));
  EXPECT_STREQ("请输入", memo->List().GetItemText(0, 0).GetString());
  EXPECT_EQ(335u, tooltest::ReadBytes(Folder() + "AU9999.idx").size());

  memo->NewMemo();
  const std::string longSubject(70, 'x');
  memo->SetDlgItemText(Memo::SubjectEdit, longSubject.c_str());
  memo->SetDlgItemText(Memo::TextEdit, "第一行\r\n第二行");
  memo->SendMessage(WM_COMMAND, MAKEWPARAM(Memo::SaveButton, BN_CLICKED), 0);
  const std::string index = tooltest::ReadBytes(Folder() + "AU9999.idx");
  ASSERT_EQ(670u, index.size());
  EXPECT_EQ(std::string(64, 'x'), index.substr(335 + 5, 64));
  int32_t created = 0;
  memcpy(&created, index.data() + 335 + 199, 4);
  EXPECT_NE(0, created);
  EXPECT_EQ("第一行\r\n第二行", tooltest::ReadBytes(Folder() + std::to_string(created) + ".cnt"));
  memo->Close();
  EXPECT_EQ(nullptr, Memo::Current());

  // a longer index loads its whole records only
  tooltest::WriteBytes(Folder() + "AU9999.idx", index + std::string(100, '\0'));
  memo = Memo::Open(market.Stock("AU9999"));
  ASSERT_EQ(2, memo->List().GetItemCount());
  CString text;
  memo->GetDlgItemText(Memo::TextEdit, text);
  EXPECT_STREQ("请输入", text.GetString()) << "the first memo is shown";
  tooltest::SelectRow(memo->List(), 1);
  memo->GetDlgItemText(Memo::TextEdit, text);
  EXPECT_STREQ("第一行\r\n第二行", text.GetString());

  for (int i = 0; i < 2; ++i) {
    tooltest::SelectRow(memo->List(), 0);
    EXPECT_TRUE(memo->DeleteMemo());
  }
  EXPECT_EQ((std::vector<std::string>{"你确定要删除此项？", "你确定要删除此项？"}), told);
  memo->SetDlgItemText(Memo::SubjectEdit, "");
  memo->SetDlgItemText(Memo::TextEdit, "");
  memo->Close();
  EXPECT_FALSE(std::filesystem::exists(Folder())) << "no memos left: the folder goes";
}

// The editors are rich edits standing over their hidden stand-ins; what
// the user types into them (or into the hidden subject edit) marks a
// loaded memo changed, and a switch to another memo keeps it.
TEST_F(MemoBrowser, TheEditorsAreRichEditsOverTheirStandInsAndTypingMarksTheMemoChanged) {
  std::filesystem::create_directories(platform::NativePath(Folder().c_str()));
  tooltest::WriteBytes(Folder() + "1.cnt", "old text");
  std::string record(335, '\0');
  memcpy(&record[5], "old", 3);
  const int32_t date = 20240105, created = 1;
  memcpy(&record[195], &date, 4);
  memcpy(&record[199], &created, 4);
  std::string second = record;
  const int32_t otherCreated = 2;
  memcpy(&second[199], &otherCreated, 4);
  tooltest::WriteBytes(Folder() + "2.cnt", "other");
  tooltest::WriteBytes(Folder() + "AU9999.idx", record + second);
  Memo* memo = Memo::Open(market.Stock("AU9999"));
  ASSERT_NE(nullptr, memo);
  const struct {
    UINT editor, standIn;
  } pairs[] = {{Memo::TextEdit, Memo::TextFrame}, {Memo::SubjectEditor, Memo::SubjectEdit}};
  for (const auto& pair : pairs) {
    HWND editor = ::GetDlgItem(memo->GetSafeHwnd(), pair.editor);
    HWND standIn = ::GetDlgItem(memo->GetSafeHwnd(), pair.standIn);
    ASSERT_TRUE(editor && standIn) << pair.editor;
    EXPECT_EQ("RichEdit20A", platform::test::ClassName(editor));
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_FALSE(::IsWindowVisible(standIn));
    const RECT a = platform::test::ScreenRect(editor), b = platform::test::ScreenRect(standIn);
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) << pair.editor;
  }
  EXPECT_EQ("old text", platform::test::Text(memo->TextEditor().GetSafeHwnd()));
  EXPECT_EQ("old", platform::test::Text(memo->SubjectEditorCtrl().GetSafeHwnd()));
  ASSERT_NE(nullptr, memo->Selected());
  EXPECT_EQ(Memo::Saved, memo->Selected()->state);

  // typing into the text editor marks it changed
  const long end = memo->TextEditor().GetTextLength();
  memo->TextEditor().SetSel(end, end);
  memo->TextEditor().ReplaceSel("\r\nmore");
  EXPECT_EQ(Memo::Changed, memo->Selected()->state);
  // the hidden subject edit's text reaches the subject editor
  memo->SetDlgItemText(Memo::SubjectEdit, "new subject");
  EXPECT_EQ("new subject", platform::test::Text(memo->SubjectEditorCtrl().GetSafeHwnd()));
  // another row: the changed memo is saved first, with its own date
  tooltest::SelectRow(memo->List(), 1);
  EXPECT_EQ("old text\r\nmore", tooltest::ReadBytes(Folder() + "1.cnt"));
  EXPECT_STREQ("new subject", memo->List().GetItemText(0, 0).GetString());
  EXPECT_STREQ("2024/01/05", memo->List().GetItemText(0, 1).GetString());
  EXPECT_EQ("other", platform::test::Text(memo->TextEditor().GetSafeHwnd()));
  memo->Close();
  const std::string index = tooltest::ReadBytes(Folder() + "AU9999.idx");
  ASSERT_EQ(670u, index.size());
  EXPECT_EQ(std::string("new subject"), std::string(index.data() + 5));
}

}  // namespace memo_browser_tests
