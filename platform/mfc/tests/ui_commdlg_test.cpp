// The common dialogs driven through the modal handler: what they list, what
// they answer and how they refuse.
#include <gtest/gtest.h>

#include <afxdlgs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/tests/temp_folder.h"
#include "platform/paths.h"
#include "ui_steps.h"

using namespace platform::test;

namespace {

// The files are made on the first call only, and every later test in the run lists the same ones.
// `folder` has to be initialised first, as the lambda builds inside its path.
std::string TempFolder() {
  static const suitepaths::TempFolder folder("commdlg");
  static const std::string dir = [] {
    const std::string& made = folder.path();
    for (const char* f : {"行情.txt", "b.TXT", "c.csv", ".hidden.txt"})
      std::ofstream(platform::NativePath((made + "/" + f).c_str())) << "x";
    mkdir((made + "/sub").c_str(), 0755);
    std::ofstream(made + "/sub/inner.txt") << "y";
    return made;
  }();
  return dir;
}
// The dialogs show and return paths in Windows form, so expected values go through this before
// they are compared.
std::string Win(const std::string& native) { return platform::WindowsPath(native); }

// Reads the rows in display order. LB_GETTEXT is given no buffer size, so a row has to fit the 512
// bytes with its null.
std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> v;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char b[512];
    SendMessage(list, LB_GETTEXT, i, (LPARAM)b);
    v.push_back(b);
  }
  return v;
}

// Types into the file name box and presses Enter as a user would. The dialog may be gone when this
// returns, so a caller that goes on has to check.
void Enter(HWND dlg, const char* name) {
  SetDlgItemText(dlg, edt1, name);
  Key(VK_RETURN);
}

class CommDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessageBoxes();
    // an unexpected question must not hang the test
    SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDCANCEL; });
  }
  void TearDown() override {
    // The handlers are global and would otherwise act in the next test. The temporary window
    // wrappers are dropped here because no application loop runs whose idle time would do it.
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    AfxDeleteTempMaps();
  }
};

}  // namespace

TEST_F(CommDlgTest, OpenListsByFilterAndNavigates) {
  std::string dir = TempFolder();
  // The filter holds pairs of a label and its patterns, parted by bars and ended by two. Several
  // patterns for one label are parted by semicolons.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                  "文本文件 (*.txt)|*.txt|表格 (*.csv;*.xls)|*.csv;*.xls|所有文件 (*.*)|*.*||");
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  std::vector<std::string> first, csv, inSub;
  Steps({
      [&](HWND h) {
        EXPECT_EQ(Text(h), "打开");
        EXPECT_EQ(Text(FindControl(h, cmb2)), Win(dir));
        first = ListItems(FindControl(h, lst1));
        HWND types = FindControl(h, cmb1);
        SendMessage(types, CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL does not notify the parent, so the message a user's choice would send is
        // sent by hand; without it the list would keep the first filter.
        SendMessage(h, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), (LPARAM)types);
        csv = ListItems(FindControl(h, lst1));
        Enter(h, "sub");  // a folder typed in is opened
        inSub = ListItems(FindControl(h, lst1));
        // Resolved against the folder now shown, `sub`, so it leads back to the file in `dir`.
        Enter(h, "..\\行情.txt");
        PostMessage(h, WM_NULL, 0, 0);  // comes back to the next step when still open
      },
      [&](HWND h) {
        ADD_FAILURE() << "still open in " << Text(FindControl(h, cmb2)) << " with " << Text(FindControl(h, edt1))
                      << (MessageBoxes().empty() ? "" : MessageBoxes()[0].text);
        Key(VK_ESCAPE);
      },
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes()[0].text;
  // The pattern ignores case, as b.TXT matches *.txt, and folders are listed whatever the filter.
  EXPECT_EQ(first, (std::vector<std::string>{"[..]", "[sub]", "b.TXT", "行情.txt"}));  // no hidden files
  EXPECT_EQ(csv, (std::vector<std::string>{"[..]", "[sub]", "c.csv"}));
  EXPECT_EQ(inSub, (std::vector<std::string>{"[..]"}));  // the csv filter is still on
  EXPECT_STREQ(dlg.GetPathName(), Win(dir + "/行情.txt").c_str());
  EXPECT_STREQ(dlg.GetFileName(), "行情.txt");
  EXPECT_STREQ(dlg.GetFileExt(), "txt");
  EXPECT_STREQ(dlg.GetFileTitle(), "行情");
  EXPECT_STREQ(dlg.GetFolderPath(), Win(dir).c_str());
  // Filters are numbered from 1, so the second one, chosen in the first step, is 2.
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
  POSITION pos = dlg.GetStartPosition();
  EXPECT_STREQ(dlg.GetNextPathName(pos), Win(dir + "/行情.txt").c_str());
  // One file was chosen, so the first call already uses the position up.
  EXPECT_EQ(pos, nullptr);
}

TEST_F(CommDlgTest, ChecksKeepTheDialogOpenUntilTheNameIsAccepted) {
  std::string dir = TempFolder();
  // One row per check: `first` is typed and refused or asked about, then `second` is typed into
  // the same dialog and must be accepted.
  struct Case {
    BOOL open;
    DWORD flags;
    const char* first;   // refused (or asked about)
    // Above 0 it is the answer to the first question, and -1 means that no message is expected at
    // all.
    int answer;          // to the question, 0 for a plain refusal
    const char* second;  // then accepted
    // The %s stands for the full Windows path of `first`.
    const char* message;
    std::string path;
  } cases[] = {
      {TRUE, OFN_FILEMUSTEXIST, "missing.txt", 0, "b.TXT", "%s\n找不到文件。\n请检查文件名是否正确，然后重试。",
       dir + "/b.TXT"},
      {TRUE, OFN_PATHMUSTEXIST, "nowhere/x.txt", 0, "new.txt", "%s\n路径不存在。\n请检查路径是否正确。",
       dir + "/new.txt"},
      {FALSE, OFN_OVERWRITEPROMPT, "b.TXT", IDNO, "b.TXT", "%s 已存在。\n要替换它吗?", dir + "/b.TXT"},
      {TRUE, OFN_CREATEPROMPT, "fresh.txt", IDNO, "fresh.txt", "%s\n该文件不存在。\n要创建该文件吗?",
       dir + "/fresh.txt"},
      // the default extension goes on a name without one
      {FALSE, OFN_OVERWRITEPROMPT, "报表", -1, "报表", "", dir + "/报表.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ClearMessageBoxes();
    // Static so that the handler, which captures nothing, can read them; both are set anew for
    // each case.
    static int answer;
    static int asked;
    answer = c.answer;
    asked = 0;
    // With IDNO the first question is refused and the dialog stays, then the same name is asked
    // about again and gets IDYES. With 0 each message is just acknowledged with IDOK.
    SetMessageBoxHandler([](const std::string&, const std::string&, UINT) {
      // the first question gets the case's answer, a second one yes
      return asked++ == 0 && answer > 0 ? answer : answer == 0 ? IDOK : IDYES;
    });
    CFileDialog dlg(c.open, "txt", nullptr, c.flags | OFN_NOCHANGEDIR, "文本 (*.txt)|*.txt||");
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    bool stayed = false;
    Steps({[&](HWND h) {
      Enter(h, c.first);
      // An accepted name closes the dialog, so one that still exists and is visible has refused
      // it.
      stayed = IsWindow(h) && IsWindowVisible(h);
      if (stayed) Enter(h, c.second);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), Win(c.path).c_str());
    if (c.answer >= 0) {
      EXPECT_TRUE(stayed);
      // At least one, because a name that was declined and typed again brings its question up
      // twice. Only the first is compared.
      ASSERT_GE(MessageBoxes().size(), 1u);
      CString want;
      want.Format(c.message, Win(dir + "/" + c.first).c_str());
      EXPECT_STREQ(MessageBoxes()[0].text.c_str(), want);
      // The message carries the title of the dialog that asked, which differs between opening and
      // saving.
      EXPECT_EQ(MessageBoxes()[0].caption, c.open ? "打开" : "另存为");
    } else {
      // No file has the name with its extension added, so even OFN_OVERWRITEPROMPT asks nothing.
      EXPECT_TRUE(MessageBoxes().empty());
      EXPECT_STREQ(dlg.GetFileExt(), "txt");
    }
  }
}

TEST_F(CommDlgTest, MultipleSelectionAndTheWin32Form) {
  std::string dir = TempFolder();
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  Steps({[&](HWND h) {
    HWND list = FindControl(h, lst1);
    auto items = ListItems(list);
    // Rows are picked by their text, so the test does not depend on where folders and other files
    // are sorted.
    for (int i = 0; i < (int)items.size(); i++)
      if (items[i] == "b.TXT" || items[i] == "c.csv") SendMessage(list, LB_SETSEL, TRUE, i);
    // LB_SETSEL from code sends no notification either. The dialog writes the quoted names into
    // the edit box when it gets this one.
    SendMessage(h, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), (LPARAM)list);
    EXPECT_EQ(Text(FindControl(h, edt1)), "\"b.TXT\" \"c.csv\"");
    Key(VK_RETURN);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  std::vector<std::string> got;
  // GetNextPathName moves the position on and sets it to null after the last file, which ends the
  // loop.
  for (POSITION pos = dlg.GetStartPosition(); pos;) got.push_back(dlg.GetNextPathName(pos).GetString());
  EXPECT_EQ(got, (std::vector<std::string>{Win(dir + "/b.TXT"), Win(dir + "/c.csv")}));

  // GetSaveFileName with a caller's buffer that is too small for the answer
  char small[8] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_NOCHANGEDIR;
  Steps({[](HWND h) { Enter(h, "long-name.dat"); }});
  // The name itself is accepted, but the full path does not fit 8 bytes, so the call fails after
  // the dialog has closed.
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  // On this error the first two bytes of the buffer hold the size needed, here the path's length
  // plus 2.
  EXPECT_EQ(*(WORD*)small, Win(dir + "/long-name.dat").size() + 2);

  char buf[MAX_PATH] = "";
  ofn.lpstrFile = buf;
  // The same structure is used again, now with room for any answer, so that only the Escape can
  // make it fail.
  ofn.nMaxFile = sizeof buf;
  Steps({[](HWND h) { Key(VK_ESCAPE); }});
  EXPECT_FALSE(GetSaveFileName(&ofn));
  // The function returns FALSE for a cancel and for an error alike; only this code tells them
  // apart.
  EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled
}

TEST_F(CommDlgTest, ColourFontAndFolderAnswers) {
  // colour: a swatch, then one part typed over
  CColorDialog colour(RGB(1, 2, 3));
  Steps({[](HWND h) {
    EXPECT_EQ(Text(FindControl(h, IDC_COLOR_GREEN)), "2");  // starts at the initial colour
    // The swatches have consecutive ids, so a basic colour is reached by adding its index.
    Click(FindControl(h, IDC_COLOR_BASIC + 9));             // red
    EXPECT_EQ(Text(FindControl(h, IDC_COLOR_RED)), "255");
    SetDlgItemText(h, IDC_COLOR_BLUE, "64");
    Click(FindControl(h, IDOK));  // Enter would press the swatch that has the focus
  }});
  ASSERT_EQ(colour.DoModal(), IDOK);
  // Red and green come from the swatch and blue from the typed 64.
  EXPECT_EQ(colour.GetColor(), RGB(255, 0, 64));

  // font: face, style, size and effects into the LOGFONT
  LOGFONT lf{};
  strcpy(lf.lfFaceName, "宋体");
  lf.lfHeight = -16;  // 12 points at 96 dpi
  CFontDialog font(&lf);
  Steps({[](HWND h) {
    // The height is turned back into points: 16 * 72 / 96 is 12.
    EXPECT_EQ(Text(FindControl(h, IDC_FONT_SIZE)), "12");
    SetDlgItemText(h, IDC_FONT_FACE, "黑体");
    SendMessage(FindControl(h, IDC_FONT_STYLE), CB_SETCURSEL, 3, 0);  // bold italic
    SetDlgItemText(h, IDC_FONT_SIZE, "18");
    Click(FindControl(h, IDC_FONT_UNDERLINE));
    Click(FindControl(h, IDOK));
  }});
  ASSERT_EQ(font.DoModal(), IDOK);
  EXPECT_STREQ(font.GetFaceName(), "黑体");
  // In tenths of a point, so 18 points is 180.
  EXPECT_EQ(font.GetSize(), 180);
  EXPECT_TRUE(font.IsBold());
  EXPECT_TRUE(font.IsItalic());
  EXPECT_TRUE(font.IsUnderline());
  EXPECT_FALSE(font.IsStrikeOut());
  LOGFONT got;
  font.GetCurrentFont(&got);
  // 18 points at 96 dpi is 18 * 96 / 72 = 24 pixels, negative because it is a character height.
  EXPECT_EQ(got.lfHeight, -24);

  // folder: into a subfolder by double click, then OK
  std::string dir = TempFolder();
  char name[MAX_PATH] = "";
  BROWSEINFO bi{};
  bi.lpszTitle = "选择保存目录";
  bi.pszDisplayName = name;
  // Static because the callback captures nothing and is called later, from inside the dialog.
  static std::string start;
  start = Win(dir);
  bi.lpfn = [](HWND h, UINT msg, LPARAM, LPARAM) {
    // The folder can be set only once the dialog exists, which this message reports. TRUE says
    // that the selection is a path and not an item list.
    if (msg == BFFM_INITIALIZED) SendMessage(h, BFFM_SETSELECTION, TRUE, (LPARAM)start.c_str());
    return 0;
  };
  Steps({[](HWND h) {
    HWND list = FindControl(h, IDC_BROWSE_LIST);
    auto items = ListItems(list);
    int sub = (int)(std::find(items.begin(), items.end(), "sub") - items.begin());
    SendMessage(list, LB_SETCURSEL, sub, 0);
    // Selecting the row does not open it; this notification stands for the double click that goes
    // into the folder, and Enter then accepts the folder shown.
    SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_LIST, LBN_DBLCLK), (LPARAM)list);
    Key(VK_RETURN);
  }});
  LPITEMIDLIST item = SHBrowseForFolder(&bi);
  ASSERT_NE(item, nullptr);
  char path[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDList(item, path));
  EXPECT_EQ(std::string(path), Win(dir + "/sub"));
  EXPECT_STREQ(name, "sub");
  // The returned item list belongs to the caller and is freed with the COM allocator.
  CoTaskMemFree(item);
  Steps({[](HWND h) { Key(VK_ESCAPE); }});
  EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
}

// A colour added to the custom ones is kept at once, also when the dialog
// is cancelled, and the next dialog offers it; a click on a custom swatch
// takes its colour and makes it the one the next add replaces. A caller's
// own array takes the added colours instead.
TEST_F(CommDlgTest, AddedCustomColoursAreOfferedByTheNextDialog) {
  COLORREF* saved = CColorDialog::GetSavedCustomColors();
  // A copy of all 16 colours, since `saved` points at the live array that every such dialog shares
  // and the adds below change it.
  const std::vector<COLORREF> before(saved, saved + 16);
  CColorDialog first;
  EXPECT_EQ(first.m_cc.lpCustColors, saved);
  Steps({[](HWND h) {
    Click(FindControl(h, IDC_COLOR_BASIC + 9));  // red into the first
    Click(FindControl(h, IDC_COLOR_ADD));
    Click(FindControl(h, IDC_COLOR_BASIC + 12));  // blue into the second
    Click(FindControl(h, IDC_COLOR_ADD));
    Click(FindControl(h, IDC_COLOR_CUSTOM + 0));  // red again, and the first replaced next
    EXPECT_EQ(Text(FindControl(h, IDC_COLOR_RED)), "255");
    // Only green changes in the red just taken, so the next add puts (255, 128, 0) into the first
    // slot.
    SetDlgItemText(h, IDC_COLOR_GREEN, "128");
    Click(FindControl(h, IDC_COLOR_ADD));
    Click(FindControl(h, IDCANCEL));
  }});
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  EXPECT_EQ(saved[0], RGB(255, 128, 0));
  EXPECT_EQ(saved[1], RGB(0, 0, 255));
  // Three adds were made but the third went back to the first slot, so the third slot is
  // untouched.
  EXPECT_EQ(saved[2], before[2]);

  CColorDialog second;
  Steps({[](HWND h) {
    // The second slot, where the cancelled dialog left blue.
    Click(FindControl(h, IDC_COLOR_CUSTOM + 1));
    Click(FindControl(h, IDOK));
  }});
  ASSERT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(second.GetColor(), RGB(0, 0, 255));

  COLORREF own[16] = {};
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(1, 2, 3);
  // Starts the dialog at rgbResult, so adding at once stores (1, 2, 3).
  cc.Flags = CC_RGBINIT;
  cc.lpCustColors = own;
  Steps({[](HWND h) {
    Click(FindControl(h, IDC_COLOR_ADD));
    Click(FindControl(h, IDOK));
  }});
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(own[0], RGB(1, 2, 3));
  // Starts at the third slot because the first dialog changed the two before it. An add that went
  // to the shared array in place of `own` could show up here.
  EXPECT_EQ(std::vector<COLORREF>(saved + 2, saved + 16), std::vector<COLORREF>(before.begin() + 2, before.end()));
  // Puts the shared colours back so that later tests find them as they were.
  std::copy(before.begin(), before.end(), saved);
}
