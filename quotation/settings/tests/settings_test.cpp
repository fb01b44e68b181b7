// The settings' dialogs as the pages reach them once they are installed:
// the export file of a page, the one ex-rights window and the
// data-maintenance window a K-line pane's holder keeps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/DrawObject.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/DataDialogs.h"
#include "quotation/settings/ExRightsDialogs.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/tests/page_frame.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"

namespace {

using Frame = pagetest::PageFrame;

class Pane : public CQVDrawObj {
 public:
  Pane() : CQVDrawObj(RECT{0, 0, 100, 100}) { Show(1, nullptr); }
};

CString Caption(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return text;
}

class DataDialogs : public ::testing::Test {
 protected:
  void SetUp() override { InstallDataDialogs(); }
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    platform::test::SetMessageBoxHandler(nullptr);
    cutpage::SetExportDialog(nullptr);
    panedialogs::SetExRightsDialog(nullptr);
    panedialogs::SetDataMaintenanceMaker(nullptr);
  }
};

}  // namespace

// The offered types make the filters and the default name; the page's
// export asks for the file in the save dialog, and the bitmap type (the
// third) saves the page as a picture once the user confirms.
TEST_F(DataDialogs, ThePagesExportAsksForTheFileAndItsTypeAndWritesThePicture) {
  TempProgramFolder folder;
  CDataOutput all(nullptr, datadialogs::TextFiles | datadialogs::ExcelFiles | datadialogs::BitmapFiles);
  EXPECT_EQ((std::vector<CString>{"txt", "xls", "bmp"}), all.Extensions());
  EXPECT_EQ(CString("Bitmap Files(*.bmp)|*.bmp|All Files(*.*)|*.*||"), all.FilterOf(2));
  EXPECT_EQ(GetProgramPath() + "QV.txt", all.DefaultPath());
  EXPECT_EQ(GetProgramPath() + "QV.bmp", CDataOutput(nullptr, datadialogs::BitmapFiles).DefaultPath());

  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 120, 80), 1));
  Pane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  const CString file = folder.Windows("page.bmp");
  std::string title;
  bool confirm = false;
  platform::test::SetModalHandler([&](HWND modal) {
    title = platform::test::Text(modal);
    if (confirm) {
      // the third tab, the bitmap, then the file typed
      HWND tab = ::GetDlgItem(modal, CDataOutput::TabId);
      ::SendMessage(tab, TCM_SETCURSEL, 2, 0);
      NMHDR change{tab, static_cast<UINT_PTR>(CDataOutput::TabId), static_cast<UINT>(TCN_SELCHANGE)};
      ::SendMessage(modal, WM_NOTIFY, CDataOutput::TabId, reinterpret_cast<LPARAM>(&change));
      ::SetDlgItemText(modal, CDataOutput::NameEdit, file);
    }
    ::SendMessage(modal, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  });
  std::string asked;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    asked = text;
    return IDYES;
  });
  quotetests::RunInHandler([&] {
    page.ExportData();
    return 0;
  });
  EXPECT_EQ(datadialogs::ExportTitle, title) << "the export dialog ran";
  EXPECT_TRUE(asked.empty()) << "cancelled: nothing asked";
  EXPECT_FALSE(FileExists(folder.Native("page.bmp")));
  confirm = true;
  quotetests::RunInHandler([&] {
    page.ExportData();
    return 0;
  });
  EXPECT_NE(std::string::npos, asked.find("确定输出文件到")) << asked;
  const std::string picture = ReadFileBytes(folder.Native("page.bmp"));
  ASSERT_GE(picture.size(), 2u);
  EXPECT_EQ("BM", picture.substr(0, 2));
  page.activePane = nullptr;
  page.RemoveAllObjects();
}

// OK's rules for the typed name, and the tabs and default names of the
// offered types; a refused name keeps the dialog open with its message.
TEST_F(DataDialogs, TheExportDialogMakesTheTypedNameAFileOfTheProgramFolderOrRefusesIt) {
  TempProgramFolder folder;
  CDataOutput all(nullptr, datadialogs::TextFiles | datadialogs::ExcelFiles | datadialogs::BitmapFiles);
  const CString program = GetProgramPath();
  const struct {
    const char* typed;
    int tab;
    CDataOutput::NameCheck check;
    CString path;
  } cases[] = {
      {"report", 0, CDataOutput::NameAccepted, program + "QV.txt"},
      {"report", 1, CDataOutput::NameAccepted, program + "QV.xls"},
      {"C:\\out\\Sheet.XLS", 0, CDataOutput::NameAccepted, "C:\\out\\Sheet.XLS"},
      {"a.txt", 2, CDataOutput::NameAccepted, program + "a.txt"},
      {"a.doc", 0, CDataOutput::NameWrongType, ""},
      {"  ", 0, CDataOutput::NameEmpty, ""},
      {"report", 5, CDataOutput::NameWithoutTab, ""},
  };
  for (const auto& c : cases) {
    CString path;
    EXPECT_EQ(c.check, all.CheckName(c.typed, c.tab, path)) << c.typed;
    EXPECT_EQ(c.path, path) << c.typed;
  }
  EXPECT_EQ(program + "QV.bmp", CDataOutput(nullptr, datadialogs::BitmapFiles).DefaultPathOf(0));
  EXPECT_TRUE(CDataOutput(nullptr, datadialogs::BitmapFiles).DefaultPathOf(1).IsEmpty());

  // in the dialog: the bitmap alone gives one tab; "a.doc" is refused, the
  // dialog stays and "a.txt" ends it
  CDataOutput bitmaps(nullptr, datadialogs::BitmapFiles);
  std::vector<std::string> boxes;
  int tabs = 0;
  std::string shownName;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    boxes.push_back(caption + "|" + text);
    return IDOK;
  });
  platform::test::SetModalHandler([&](HWND modal) {
    if (::GetDlgItem(modal, CDataOutput::NameEdit) == nullptr) return;
    tabs = static_cast<int>(::SendDlgItemMessage(modal, CDataOutput::TabId, TCM_GETITEMCOUNT, 0, 0));
    shownName = platform::test::Text(::GetDlgItem(modal, CDataOutput::NameEdit));
    ::SetDlgItemText(modal, CDataOutput::NameEdit, "a.doc");
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    ::SetDlgItemText(modal, CDataOutput::NameEdit, "a.txt");
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(bitmaps));
  EXPECT_EQ(1, tabs);
  EXPECT_EQ(std::string(program + "QV.bmp"), shownName);
  EXPECT_EQ((std::vector<std::string>{"提示|请输入合法文件名"}), boxes);
  EXPECT_EQ(program + "a.txt", bitmaps.GetFileName());
  EXPECT_EQ(0, bitmaps.GetFileKind());
}

// One modeless ex-rights window for the program, shown again for the next
// instrument and hidden by its close box; mode 1 is modal. The
// data-maintenance window goes into the record's holder and leaves it
// empty when it goes.
TEST_F(DataDialogs, TheExRightsWindowIsOneAndTheMaintenanceWindowKeepsItsHolder) {
  Frame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 120, 80), 1));
  StockUserInfo gold;
  SetFixedText(gold.codeInfo.code, sizeof gold.codeInfo.code, "AUTD");
  gold.codeInfo.type = 0x6100;
  page.currentStock = &gold;
  EXPECT_EQ(1, page.OnObjectCommand(cutpage::ExRightsNotify, nullptr));
  CDlgFinanceData* window = CDlgFinanceData::Shown();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(CString(exrights::WindowTitle), Caption(window));
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(0, memcmp(&gold.codeInfo, &window->Code(), sizeof gold.codeInfo));
  EXPECT_EQ(1, page.OpenAdvancedExRights(0, &gold));
  EXPECT_EQ(window, CDlgFinanceData::Shown()) << "one for the program";
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(nullptr, CDlgFinanceData::Shown()) << "closed, the window goes";
  EXPECT_EQ(1, page.OpenAdvancedExRights(0, &gold));
  ASSERT_NE(nullptr, CDlgFinanceData::Shown());
  EXPECT_TRUE(CDlgFinanceData::Shown()->IsWindowVisible());
  std::string shown;
  platform::test::SetModalHandler([&](HWND modal) {
    shown = platform::test::Text(modal);
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, quotetests::RunInHandler([&] { return INT_PTR(page.OpenAdvancedExRights(1, &gold)); }));
  EXPECT_EQ("财务/除权数据", shown) << "mode 1 is the modal dialog";
  CDlgFinanceData::Shown()->DestroyWindow();
  EXPECT_EQ(nullptr, CDlgFinanceData::Shown());

  CWnd* holder = nullptr;
  panedialogs::DataEditRecord edit;
  edit.holder = &holder;
  EXPECT_EQ(1, page.OnObjectCommand(cutpage::DataEditNotify, &edit));
  ASSERT_NE(nullptr, holder);
  EXPECT_EQ(CString(datadialogs::MaintenanceTitle), Caption(holder));
  EXPECT_TRUE(holder->IsWindowVisible());
  holder->DestroyWindow();
  EXPECT_EQ(nullptr, holder) << "the window leaves its holder empty as it goes";
  page.currentStock = nullptr;
}
