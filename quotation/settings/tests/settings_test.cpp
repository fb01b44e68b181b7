// The settings' dialogs as the pages reach them once they are installed:
// the export file of a page, the one ex-rights window and the
// data-maintenance window a K-line pane's holder keeps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/user_test.h"
#include "quotation/chart/DrawObject.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/DataDialogs.h"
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
  EXPECT_EQ(CString("文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls|图形文件 (*.bmp)|*.bmp||"), all.Filter());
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
      ::SetDlgItemText(modal, edt1, file);
      ::SendDlgItemMessage(modal, cmb1, CB_SETCURSEL, 2, 0);
    }
    ::SendMessage(modal, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  });
  std::string asked;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    asked = text;
    return IDYES;
  });
  page.ExportData();
  EXPECT_EQ(datadialogs::ExportTitle, title) << "the save dialog ran";
  EXPECT_TRUE(asked.empty()) << "cancelled: nothing asked";
  EXPECT_FALSE(FileExists(folder.Native("page.bmp")));
  confirm = true;
  page.ExportData();
  EXPECT_NE(std::string::npos, asked.find("确定输出文件到")) << asked;
  const std::string picture = ReadFileBytes(folder.Native("page.bmp"));
  ASSERT_GE(picture.size(), 2u);
  EXPECT_EQ("BM", picture.substr(0, 2));
  page.activePane = nullptr;
  page.RemoveAllObjects();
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
  EXPECT_EQ(CString(datadialogs::ExRightsTitle), Caption(window));
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_NE(-1, window->Text().Find("AUTD"));
  window->SendMessage(WM_CLOSE);
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(1, page.OpenAdvancedExRights(0, &gold));
  EXPECT_EQ(window, CDlgFinanceData::Shown()) << "one for the program";
  EXPECT_TRUE(window->IsWindowVisible());
  std::string shown;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    shown = caption + "|" + text;
    return IDOK;
  });
  EXPECT_EQ(IDOK, page.OpenAdvancedExRights(1, &gold));
  EXPECT_EQ(0u, shown.find(std::string(datadialogs::ExRightsTitle) + "|AUTD")) << shown;
  window->DestroyWindow();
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
