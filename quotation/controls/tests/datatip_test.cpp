// The data tip: sizing from the text, placement rules, hiding by keys, and
// the control tips of "DialogTip.cfg".
#include <gtest/gtest.h>

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Exercises the one shared tip that GetDataTip returns, through direct calls, PopupDataTip and the
// registered message. A request stores title, text and anchor and normally waits on a timer, while
// a pinned tip appears at once. Because the tip and its settings outlive each test, a test that
// shows it hides it again at the end, before its owner window is destroyed. Lines supplies
// numbered lines with breaks only between them, so n lines count as exactly n.
CString Lines(int n) {
  CString text;
  for (int i = 0; i < n; i++) {
    CString line;
    line.Format("第%d行", i + 1);
    text += (i ? "\r\n" : "") + line;
  }
  return text;
}

TEST(DataTip, TheTextSetsTheSizeWithinItsLimits) {
  CQVDataTip* tip = GetDataTip();
  ASSERT_TRUE(tip && tip->m_hWnd);
  const int line = DataTipSettings().lineHeight;
  tip->SetTipText(Lines(20));
  // The height counts at most 8 lines and adds 15 pixels, so 20 lines give 8 line heights + 15 and
  // 3 lines give 3 + 15.
  EXPECT_EQ(tip->BodyHeight(), 8 * DataTipSettings().lineHeight + 15);
  EXPECT_TRUE(tip->Body()->GetStyle() & WS_VSCROLL) << "20 lines show as 8 with a scroll bar";
  tip->SetTipText(Lines(3));
  EXPECT_EQ(tip->BodyHeight(), 3 * DataTipSettings().lineHeight + 15);
  EXPECT_FALSE(tip->Body()->GetStyle() & WS_VSCROLL);
  tip->SetTipText("价");
  EXPECT_EQ(tip->BodyWidth(), 130) << "the minimum width";
  tip->SetTipText(CString('x', 2000));
  EXPECT_EQ(tip->BodyWidth(), ::GetSystemMetrics(SM_CXSCREEN) / 2) << "at most half the desktop";
  (void)line;
}

TEST(DataTip, RequestsAtTheSamePointChangeNothingAndEdgesFlipTheOffset) {
  CQVDataTip* tip = GetDataTip();
  tip->HideTip();
  tip->ShowTip(300, 300, "", "一", nullptr, DTF_ATPOINT | 0);
  tip->ShowTip(300, 300, "", "二", nullptr, DTF_ATPOINT);
  // The second text is dropped, not queued: the tip still waits to show the first one.
  EXPECT_EQ(tip->Text(), "一") << "same anchor, not pinned: nothing changes";
  EXPECT_TRUE(tip->TimerPending());
  tip->HideTip();

  // Beside the pointer near the owner's right edge.
  CWnd owner;
  owner.CreateEx(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  platform::test::MouseMove(390, 100);
  tip->ShowTip(0, 0, "", "靠右", &owner, 0);
  const int right = 390 + tip->BodyWidth() + 14 + 4;
  // The tip would cross the owner's right edge at 400, so it moves left of the pointer. With a
  // body width of 130, right is 538 and the offset 400 - 538 - 12 = -150, which ends the tip 12
  // pixels inside the edge.
  EXPECT_EQ(tip->Offset().x, 400 - right - 12);
  EXPECT_EQ(DataTipSettings().flipMarginX, 10);
  EXPECT_EQ(tip->Offset().y, 14);
  platform::test::MouseMove(50, 50);
  tip->ShowTip(0, 0, "", "靠左", &owner, 0);
  EXPECT_EQ(tip->Offset().x, 14);
  // The margin lives in the shared settings, so a placement that does not flip has to reset it to
  // 0.
  EXPECT_EQ(DataTipSettings().flipMarginX, 0);
  tip->HideTip();
  owner.DestroyWindow();
}

TEST(DataTip, PinnedTipsShowAtOnceAndKeysOtherThanF1OrShiftHideThem) {
  CWnd typing;  // keys go to the focused window
  typing.CreateEx(0, "Edit", "", WS_POPUP | WS_VISIBLE, 600, 600, 100, 30, nullptr, nullptr);
  typing.SetFocus();
  CQVDataTip* tip = PopupDataTip(200, 200, "标题", "帮助文字", DTF_PINNED, nullptr, FALSE);
  ASSERT_TRUE(tip);
  // Checked without pumping messages or waiting, which a tip shown by the timer would not pass.
  EXPECT_TRUE(tip->IsWindowVisible());
  EXPECT_TRUE(tip->Style() & DTF_LOCKED);
  EXPECT_EQ(CQVDataTip::VisibleTip(), tip);
  platform::test::KeyDown(VK_F1);
  platform::test::KeyUp(VK_F1);
  platform::test::KeyDown(VK_SHIFT);
  platform::test::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_TRUE(tip->IsWindowVisible()) << "F1 and Shift leave the tip up";
  platform::test::KeyDown('A');
  platform::test::KeyUp('A');
  Pump();
  EXPECT_FALSE(tip->IsWindowVisible()) << "another key hides it, pinned or not";
  EXPECT_FALSE(tip->Style() & DTF_LOCKED) << "hiding ends the lock";
  tip->OnTipButton(DataTipPinId);
  EXPECT_TRUE(tip->Style() & DTF_LOCKED) << "one press of the pin pins it again";
  tip->HideTip();
  typing.DestroyWindow();
}

// Panes, grids and views hand the tip the same record they fill; its texts
// are the record's own strings.
TEST(DataTip, OpenDataTipShowsTheRecordsTitleAndTextAndRefusesAnEmptyText) {
  CQVDataTip* tip = GetDataTip();
  ASSERT_TRUE(tip && tip->m_hWnd);
  tip->HideTip();
  const UINT open = RegisteredMessage(MessageId::OpenDataTip);
  DataTipInfo empty;
  empty.title = "无文字";
  EXPECT_EQ(tip->SendMessage(open, 0, LPARAM(&empty)), 0);
  EXPECT_EQ(tip->SendMessage(open, 0, 0), 0) << "no record";
  // The title of the refused record must not have been stored, so the text is checked before
  // anything is taken over.
  EXPECT_NE(tip->Title(), "无文字");
  DataTipInfo info;
  info.flags = 0x1000000;
  info.title = "[个股-右小图盘]";
  info.text = "帮助文字";
  info.extra1 = "20261217";
  platform::test::MouseMove(250, 260);  // the tip opens beside the pointer
  EXPECT_EQ(tip->SendMessage(open, 0, LPARAM(&info)), 1);
  EXPECT_EQ(tip->Title(), "[个股-右小图盘]");
  EXPECT_EQ(tip->Text(), "帮助文字");
  tip->HideTip();
}

TEST(DataTip, AtAPointCentredAndBottomAlignedInsideTheMainWindow) {
  CQVDataTip* tip = GetDataTip();
  tip->HideTip();
  const DWORD flags = DTF_ATPOINT | DTF_HCENTER | DTF_BOTTOMALIGN;
  tip->ShowTip(500, 400, "", "居中", nullptr, flags);
  // Shows the tip directly instead of waiting for the timer, so the window rectangle can be read
  // at once.
  tip->PopUp();
  CRect r;
  tip->GetWindowRect(&r);
  // The body sits 4 pixels right of and 2 below the window's corner. For a width of 130 it starts
  // at 500 - 65 = 435, so the window starts at 431, with the body's bottom edge at 400.
  EXPECT_EQ(r.left + 4, 500 - tip->BodyWidth() / 2);
  EXPECT_EQ(r.top + 2, 400 - tip->BodyHeight());
  tip->HideTip();
}

// A dialog that names its DialogTip.cfg section.
class Named : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The same message also runs the other way: sent to a dialog, its lParam is a string to fill
    // with the section name, and the nonzero result says that it was filled.
    if (message == RegisteredMessage(MessageId::OpenDataTip) && lParam) {
      *reinterpret_cast<CString*>(lParam) = "qv-test-140";
      return lParam;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(DataTip, ControlTipsAreSeededWithTheCaptionAndShownOnceEdited) {
  ProgramFolder folder;
  Named dialog;
  dialog.CreateEx(0, "Static", "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
  CButton button;
  button.Create("查询", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &dialog, 1001);
  // The texts are empty because DTF_CONFIGTEXT takes them from the file, by the dialog's section
  // and the control's id. A missing entry is written with the caption as its value.
  PopupDataTip(5, 5, "", "", DTF_CONFIGTEXT, &button, FALSE);
  EXPECT_NE(folder.ReadSettingFile("DialogTip.cfg").find("1001=查询"), std::string::npos)
      << folder.ReadSettingFile("DialogTip.cfg");
  CQVDataTip* tip = GetDataTip();
  EXPECT_FALSE(tip->TimerPending()) << "a value equal to the caption means no tip";
  ::WritePrivateProfileString("qv-test-140", "1001", "按条件查询行情", DialogTipFilePath());
  platform::test::MouseMove(7, 7);
  // Another point than the first request, so the rule that ignores a repeat at the same anchor
  // cannot apply.
  PopupDataTip(7, 7, "", "", DTF_CONFIGTEXT, &button, FALSE);
  EXPECT_EQ(tip->Text(), "按条件查询行情");
  EXPECT_EQ(tip->Title(), "查询");
  EXPECT_TRUE(tip->TimerPending());
  tip->HideTip();
  dialog.DestroyWindow();
}
}  // namespace
