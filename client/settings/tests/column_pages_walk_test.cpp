// The options' column pages of the lists whose windows write their own
// columns, walked inside the real main window of a client logged in to the
// simulated trading server before any of those windows was opened: each
// page offers its list's columns, and a column taken off there is missing
// from the window the menu then opens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "client/business/MenuMgr.h"
#include "client/controls/DragMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/PeerMessages.h"
#include "client/panels/ContractDetailsDlg.h"
#include "client/panels/PanelPagesInstall.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/settings/SetColumnDlg.h"
#include "client/settings/SettingsInstall.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/SettingsWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

namespace {

constexpr int kOptionsCommand = 1054;
constexpr int kContractDetailsCommand = 1033;
constexpr int kContractDetailsPage = 43;
constexpr int kExitCommand = 1029;

// The exit question answered Yes, every other box OK.
int AnswerYes(HWND, const char*, const char*, UINT type) { return (type & 0xF) == MB_YESNO ? IDYES : IDOK; }

class ColumnPagesWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(true));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    SetShellMessageBoxPresenter(&AnswerYes);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml"));
    InstallClientSettings();
    InstallPanelPages();
  }
  void TearDown() override {
    UninstallPanelPages();
    UninstallSettingsWindows();
    platform::test::SetModalHandler({});
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
    CMenuMgr::GetInstance().Clear();
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
  }
  // Runs `step` once in the real main window, which then ends as the user
  // quits it.
  void Run(const std::function<void(CCorvaneDlg&)>& step) {
    CCorvaneDlg main;
    bool done = false;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != main.GetSafeHwnd() || done) return;
      done = true;
      step(main);
      main.SendMessage(WM_COMMAND, kExitCommand, 0);
    });
    main.DoModal();
    platform::test::SetModalHandler({});
    EXPECT_TRUE(done);
  }
  // The captions of the column page `pageId` as the options show it, each
  // with "+" when checked.
  static std::string PageColumns(COptionSettingDlg& options, int pageId) {
    options.ShowPage(pageId);
    auto* page = dynamic_cast<CSetColumnDlg*>(options.GetCurrentPage());
    if (!page || page->GetPageId() != pageId) return "no page";
    std::string out;
    MyCheckListBox& list = page->GetList();
    for (int item = 0; item < list.GetCount(); ++item) {
      CString text;
      list.GetText(item, text);
      out += std::string(text.GetString()) + (list.GetCheck(item) == BST_CHECKED ? "+" : "") + " ";
    }
    return out;
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(ColumnPagesWalk, EachPageOffersItsListsColumnsAndTheWindowFollowsWhatOkSaved) {
  const struct {
    int page;
    std::string columns;
  } pages[] = {
      {42, "合约代码+ 合约名称+ 交收申报买量+ 交收申报卖量+ 中立仓申报买量+ 中立仓申报卖量+ "},
      {kContractDetailsPage, "合约代码+ 合约名称+ 品种类型+ 最小变动价位+ 涨停板+ 跌停板+ 交易单位+ 计量单位+ 市场+ "},
      {47, "交割品种+ 库存总量+ 可用库存+ 可提库存+ 今日存入+ 今日提出+ 交易冻结+ 提货冻结+ 库存成本+ 充抵冻结+ "},
  };
  std::string headings;
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kOptionsCommand, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    ASSERT_NE(options, nullptr);
    for (const auto& expected : pages)
      EXPECT_EQ(PageColumns(*options, expected.page), expected.columns) << expected.page;
    // The positions and the funds of the server: every column of each.
    for (int page : {46, 48}) {
      options->ShowPage(page);
      auto* columns = dynamic_cast<CSetColumnDlg*>(options->GetCurrentPage());
      ASSERT_NE(columns, nullptr) << page;
      EXPECT_EQ(columns->GetList().GetCount(), page == 46 ? 22 : 16) << page;
    }
    // The contract details without their exchange unit, saved by OK.
    options->ShowPage(kContractDetailsPage);
    auto* page = dynamic_cast<CSetColumnDlg*>(options->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    page->GetList().SetCheck(6, BST_UNCHECKED);
    platform::test::Click(::GetDlgItem(options->GetSafeHwnd(), IDOK));
    EXPECT_EQ(main.FindCmdWnd(kOptionsCommand), nullptr);

    main.SendMessage(WM_COMMAND, kContractDetailsCommand, 0);
    auto* details = dynamic_cast<CContractDetailsDlg*>(main.FindCmdWnd(kContractDetailsCommand));
    ASSERT_NE(details, nullptr);
    CHeaderCtrl* header = details->GetList().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    for (int column = 0; column < header->GetItemCount(); ++column) {
      char text[64] = "";
      HDITEM item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      header->GetItem(column, &item);
      headings += std::string(text) + " ";
    }
  });
  EXPECT_EQ(headings, "合约代码 合约名称 品种类型 最小变动价位 涨停板 跌停板 计量单位 市场 ");
}

}  // namespace
