#pragma once
// What the window tests of the folder share: the main window of a client
// logged in to the simulated trading server with the pledge windows
// installed, message boxes answered by their kind, steps run from the main
// window's modal loop and the modal dialogs they open handed to the test.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/CustomLists.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/pledge/ImpawnDlg.h"
#include "client/pledge/PledgeInstall.h"
#include "client/pledge/PledgeLists.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"

class CLendReturnDetailDlg;
using shelltest::RequestField;

namespace {

// Message boxes answered by their kind: Yes for Yes/No unless told No.
std::vector<std::string> g_boxes;
int g_yesNoAnswer = IDYES;
int AnswerByKind(HWND, const char* text, const char*, UINT type) {
  g_boxes.push_back(text);
  return (type & 0xF) == MB_YESNO ? g_yesNoAnswer : IDOK;
}

// The customer information the windows ask for (2012): ten-digit numbers,
// a six-digit seat, and the name of the queried customer.
const char kCustInfo[] =
    "@code=00000000\noper_flag=1\nrsp_msg=查询成功\nmember_no=000001\nmember_id=000001\nacct_no=1000000001\n"
    "cust_id=1000000001\ncust_abbr=客户${req.acct_no}\n";

std::string Today(int days = 0) {
  std::time_t t = std::time(nullptr) + days * 86400;
  std::tm tm;
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

class PledgeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Answer("2012", kCustInfo);
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_boxes.clear();
    g_yesNoAnswer = IDYES;
    SetShellMessageBoxPresenter(&AnswerByKind);
    shelltest::LogIn(m_server, &m_login);
    if (HasFatalFailure()) return;
    InstallTradeHandlingServices();
    CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml"));
    ArrayListMsg codes(
        std::string(
            "apply_stat｜1｜未申报｜∧apply_stat｜2｜已复核｜∧apply_stat｜3｜已申请｜∧"
            "impawn_flag｜1｜出质方｜∧impawn_flag｜2｜质权方｜∧check_stat｜0｜未复核｜∧"
            "lend_flag｜1｜借出方｜∧lend_flag｜2｜借入方｜∧b_variety_type｜1｜黄金｜∧b_variety_type｜2｜白银｜∧"),
        0);
    CCodeTableMgr::Instance().LoadFromList(codes);
    ArrayListMsg varieties(std::string("Au99.99｜黄金9999｜金｜1｜1000｜100｜g｜0｜∧"), 0);
    CVarietyMgr::GetInstance().Reset();
    CVarietyMgr::GetInstance().ParseList(varieties);
    CStorInfoMgr::GetInstance().LoadFromTable(
        HashtableMsg(std::string("stor_id｜stor_name｜∧S01ˇ上海一号库ˇ｜S02ˇ深圳库ˇ｜")));
    InstallClientPledge();
  }
  void TearDown() override {
    UninstallClientPledge();
    platform::test::SetModalHandler({});
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
    CMenuMgr::GetInstance().Clear();
    CVarietyMgr::GetInstance().Reset();
    CStorInfoMgr::GetInstance().Clear();
  }
  // Runs the step inside the main window's modal loop; a modal dialog the
  // step opens is handed to `m_onModal`.
  void Run(std::function<void(CCorvaneDlg&)> step) {
    EXPECT_TRUE(shelltest::RunFromMainLoop(step, &m_onModal, shelltest::MainEnd::kExitCommand));
  }
  CImpawnDlg* Open(CCorvaneDlg& main) {
    EXPECT_NE(CMenuMgr::GetInstance().GetMenuItem(kImpawnCommand), nullptr);
    main.SendMessage(WM_COMMAND, kImpawnCommand, 0);
    return dynamic_cast<CImpawnDlg*>(main.FindCmdWnd(kImpawnCommand));
  }
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  template <class Window>
  static void Select(Window* dialog, int row) {
    dialog->FlowListCtl().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  static void SelectCombo(CWnd* dialog, int id, int index) {
    CWnd* combo = dialog->GetDlgItem(id);
    combo->SendMessage(CB_SETCURSEL, index, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
  }
  // The detail editor as the user fills it: variety, warehouse, weight, OK.
  void NextDetail(int storIndex, const char* weight) {
    m_onModal = [=](HWND modal) {
      CWnd* editor = CWnd::FromHandle(modal);
      SelectCombo(editor, IDC_DETAIL_VARIETY, 0);
      SelectCombo(editor, IDC_DETAIL_STOR, storIndex);
      editor->SetDlgItemText(IDC_DETAIL_WEIGHT, weight);
      Click(editor, IDOK);
      // An editor that refused its input is cancelled, so the step goes on.
      if (::IsWindowVisible(modal)) {
        ADD_FAILURE() << "the detail editor stayed open: " << (g_boxes.empty() ? "" : g_boxes.back());
        Click(editor, IDCANCEL);
      }
    };
  }
  // Runs the action from the modal loop of the dialog just opened, so that
  // the dialogs it opens are handed to `m_onModal` too.
  void EnterNewReturn(CLendReturnDetailDlg& editor, CWnd* dialog);
  static void Later(std::function<void()> action) { shelltest::Later(std::move(action)); }
  bool Asked(const std::string& text) const {
    for (const std::string& box : g_boxes)
      if (box == text) return true;
    return false;
  }

  // Changes values of the login the windows read (account type, trading
  // date, take-delivery persons).
  void ChangeLogin(const std::function<void(RspLogin&)>& change) {
    change(m_login);
    CAppContext::Instance().SetLoginInfo(m_login);
  }

  shelltest::Server m_server;
  RspLogin m_login;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  std::function<void(HWND)> m_onModal;
};

// The simulated server's own answer of a code.
std::string ServerAnswer(const std::string& code) {
  std::ifstream file(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void SelectRowOf(CMulLanListCtl& list, int row) {
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

std::vector<std::string> WithOperFlag(const std::vector<std::string>& requests, const std::string& flag) {
  std::vector<std::string> out;
  for (const std::string& r : requests)
    if (RequestField(r, "oper_flag") == flag) out.push_back(r);
  return out;
}

}  // namespace
