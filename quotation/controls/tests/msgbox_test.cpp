// Message boxes from in-memory templates: the layout rules, the keys that
// end them, what "again.ini" remembers, and the countdown box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/controls/dialogs/MessageBoxes.h"
#include "support.h"

namespace {
// Runs `step` on the box captioned `caption` once it is up, from a timer
// inside the box's own modal loop.
std::function<void(HWND)> g_step;
// The caption that Drive looks for. Only one step can wait at a time, as a new WhenShown
// overwrites both globals.
std::string g_caption;
// Fires every 10 ms until the box exists, then stops its timer. The step is copied and cleared
// before it runs, because it may pump messages or end the box, and must not run twice.
void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = platform::test::FindTopLevel(g_caption.c_str());
  if (!box || !g_step) return;
  ::KillTimer(nullptr, id);
  auto step = g_step;
  g_step = nullptr;
  step(box);
}
// Call this just before the blocking message box call: the step can only run from the box's own
// message loop.
void WhenShown(const char* caption, std::function<void(HWND)> step) {
  g_caption = caption;
  g_step = std::move(step);
  ::SetTimer(nullptr, 0, 10, Drive);
}

TEST(MessageBoxTemplate, ButtonsDefaultsAndWrapping) {
  // The default button counts Help as well: Retry, Cancel, Help with 0x200 makes Help, the third,
  // the default. Type 6 has no buttons at all and still reports 1 as its default.
  struct Case {
    UINT type;
    int buttons;
    WORD defaultId;
    bool cancel;
  } cases[] = {{MB_OK, 1, IDOK, false},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, 3, IDCANCEL, true},
               {MB_YESNOCANCEL | MB_DEFBUTTON2, 3, IDNO, true},
               {MB_YESNO | 0x300, 2, IDYES, false},  // fourth of two: the first
               {8, 2, QelMbContinue, false},
               {MB_RETRYCANCEL | QelMbHelp | 0x200, 3, WORD(QelMbHelpId), true},
               {6, 0, 1, false}};
  for (const Case& c : cases) {
    CQelDialogTemplate t("文字", c.type, 0);
    int buttons = 0;
    // 0x80 is the Button class in a dialog template. The check box belongs to that class too, so
    // it is left out by its ID.
    for (int i = 0; i < t.ItemCount(); i++)
      if (t.Item(i)->classAtom == 0x80 && t.Item(i)->id != QelMbCheckId) buttons++;
    EXPECT_EQ(buttons, c.buttons) << std::hex << c.type;
    EXPECT_EQ(t.DefaultId(), c.defaultId) << std::hex << c.type;
    EXPECT_EQ(t.HasCancel(), c.cancel) << std::hex << c.type;
  }
  CQelDialogTemplate icon("文字", MB_ICONQUESTION | QelMbAskAgain, 0);
  // The icon comes first among the items and the check box last.
  EXPECT_EQ(icon.Item(0)->id, QelMbIconId);
  EXPECT_EQ(std::string(icon.Item(icon.ItemCount() - 1)->caption), "下次不再询问!");
  EXPECT_GE(icon.DialogRect().Width(), 137);

  std::string words;
  for (int i = 0; i < 400; i++) words += "price ";
  CQelDialogTemplate wrapped(words.c_str(), MB_OK, 0);
  // On a screen 1024 pixels wide the limit is 512 + 50 + 12 = 574.
  EXPECT_LE(wrapped.TextRect().Width(), ::GetSystemMetrics(SM_CXSCREEN) / 2 + 50 + 12);
  EXPECT_GT(wrapped.TextRect().Height(), 30) << "a long message wraps";
  auto bytes = wrapped.Build("标题");
  // A dialog template starts with its style as a little-endian DWORD, put together here from
  // single bytes.
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24, 0x90C80880u);
}

TEST(TimedMessageBox, TheTickedAnswerIsReturnedAndRememberedInAgainIni) {
  ProgramFolder folder;
  WhenShown("确认", [](HWND box) {
    ::CheckDlgButton(box, QelMbCheckId, BST_CHECKED);
    ::SendMessage(box, WM_COMMAND, IDYES, 0);
  });
  const UINT type = MB_YESNO | QelMbAskAgain;
  // The tick comes back as an extra bit on top of the answer; the later call that answers from the
  // file returns plain IDYES.
  EXPECT_EQ(TimedMessageBox(nullptr, "继续吗?", "确认", type, 0, 0, "行情"), int(IDYES | QelMbAskAgain));
  const std::string again = folder.ReadSettingFile("again.ini");
  EXPECT_NE(again.find("16777216=0"), std::string::npos) << again;
  // Next time it returns at once, with the answer given.
  EXPECT_EQ(TimedMessageBox(nullptr, "继续吗?", "确认", type, 0, 0, "行情"), IDYES);
  // An entry written before the answer was kept answers Cancel.
  ::WritePrivateProfileString("旧", "16777216", "0", folder.SettingFile("again.ini").c_str());
  // No step is armed here, so a box that did open would have nobody to close it; the answer must
  // come from the file.
  EXPECT_EQ(TimedMessageBox(nullptr, "继续吗?", "确认", type, 0, 0, "旧"), IDCANCEL);
  // Unticked, nothing is remembered.
  WhenShown("确认", [](HWND box) { ::SendMessage(box, WM_COMMAND, IDNO, 0); });
  EXPECT_EQ(TimedMessageBox(nullptr, "继续吗?", "确认", type, 0, 0, "别的"), IDNO);
  // The last argument names the ini section, so an unticked answer must leave no section of that
  // name.
  EXPECT_EQ(folder.ReadSettingFile("again.ini").find("[别的]"), std::string::npos);
}

TEST(TimedMessageBox, EscapeNeedsACancelButtonAndTheCaptionFallsBack) {
  // Waiting for "Error" is itself the check of the fallback caption: under another caption the
  // step would never run.
  WhenShown("Error", [](HWND box) {
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);  // Escape
    EXPECT_TRUE(::IsWindowVisible(box)) << "Escape in a Yes/No box does nothing";
    ::SendMessage(box, WM_COMMAND, IDNO, 0);
  });
  EXPECT_EQ(TimedMessageBox(nullptr, "问题", "", MB_YESNO, 0, 0, nullptr), IDNO) << "an empty caption: \"Error\"";
  WhenShown("三项", [](HWND box) { ::SendMessage(box, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(TimedMessageBox(nullptr, "问题", "三项", MB_YESNOCANCEL, 0, 0, nullptr), IDCANCEL);

  // Earlier boxes are cleared so that the count of one below belongs to this call.
  platform::test::ClearMessageBoxes();
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDRETRY; });
  EXPECT_EQ(TimedMessageBox(nullptr, "停止", "系统", MB_RETRYCANCEL | MB_ICONHAND | QelMbSysModal, 0, 0, nullptr),
            IDRETRY);
  platform::test::SetMessageBoxHandler(nullptr);
  ASSERT_EQ(platform::test::MessageBoxes().size(), 1u) << "stop and system modal: the system box";
}
// The texts the countdown box's message showed, in order.
std::vector<std::string> g_shown;
// Called for each child window of the box. It keeps texts that begin with the message and differ
// from the last one kept, so repeated looks at an unchanged text add nothing.
BOOL CALLBACK RecordText(HWND h, LPARAM) {
  std::string text = platform::test::Text(h);
  if (platform::test::ClassName(h) == "Static" && text.rfind("行情", 0) == 0 &&
      (g_shown.empty() || g_shown.back() != text))
    g_shown.push_back(text);
  return TRUE;
}

TEST(CountdownBox, CountsTheSecondsDownAndTellsWhoClosedIt) {
  struct Case {
    const char* name;
    const char* format;
    bool userCancels;
    // With 1200 ms the text first shows 1 second; at the first check 200 ms are left, shown as 0,
    // and the next check finds the time over.
    UINT timeoutMs;  // the box checks its time once a second
    int result, closedByUser;
    std::vector<std::string> shown;
  } cases[] = {
      {"time runs out", "，%d秒后关闭", false, 1200, IDOK, 0, {"行情断开，1秒后关闭", "行情断开，0秒后关闭"}},
      {"no counter", "", false, 500, IDOK, 0, {"行情断开"}},
      {"the user cancels", "，%d秒后关闭", true, 1200, IDCANCEL, 1, {"行情断开，1秒后关闭"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_shown.clear();
    platform::test::SetModalHandler([&](HWND modal) {
      ::EnumChildWindows(modal, RecordText, 0);
      // Posted, not sent, so the handler returns before the box handles the Cancel; the text has
      // been recorded by then.
      if (c.userCancels) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    // Starts at -1, a value the box never reports, so a box that fails to set it is noticed.
    int closed = -1;
    int r = CountdownMessageBox(MB_OKCANCEL, "行情断开", "提示", c.timeoutMs, IDOK, c.format, nullptr, &closed);
    platform::test::SetModalHandler(nullptr);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(closed, c.closedByUser);
    EXPECT_EQ(g_shown, c.shown);
  }
}
}  // namespace
