/*
 * Runs a dialog of test buttons that imitate program events and start diagnostic actions.
 * OnInitDialog fills the query and function boxes, and OnCommand turns each button into a
 * notification or a call to one of the Run or Open methods. Template queries go through one runner
 * shared by all instances, which must be set through SetTemplateQueryRunner before the query
 * button has any effect.
 */
#include "client/panels/TestDlg.h"

#include <vector>

#include "client/business/FpSessionMgr.h"
#include "client/business/QueryModes.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/panels/BroadcastReplayDlg.h"
#include "client/panels/PanelsResource.h"

namespace {

constexpr int kGroupPriceAlert = 25, kGroupConnection = 30, kGroupColours = 58;
constexpr UINT kMsgPriceAlert = 3055, kMsgConnection = 3067;
// The data of the test functions' entries.
constexpr char kFunctionDumpGames[] = "0";

// Returns a reference so the setter can assign through it. The static is built on first use and
// stays empty, testing false, until a runner is set.
std::function<void(const std::string&, CWnd*)>& QueryRunner() {
  static std::function<void(const std::string&, CWnd*)> runner;
  return runner;
}

void Notify(int group, UINT message, WPARAM wParam) { CMsgNotifyMgr::Instance().Notify(group, message, wParam, 0); }

std::string ComboText(CWnd& dialog, int id, int index) {
  CComboBox* combo = static_cast<CComboBox*>(dialog.GetDlgItem(id));
  // GetCurSel gives -1 when nothing is selected; that yields an empty string instead of reaching
  // GetLBText with a bad index.
  if (!combo || index < 0) return std::string();
  CString text;
  combo->GetLBText(index, text);
  return text.GetString();
}

}  // namespace

CTestDlg::CTestDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_TEST, parent, hosted) {}

CTestDlg::~CTestDlg() {
  // The window is destroyed while its object still exists, before the member deletes it. The
  // window test covers a replay never opened or already destroyed.
  if (m_replay && ::IsWindow(m_replay->GetSafeHwnd())) m_replay->DestroyWindow();
}

void CTestDlg::SetTemplateQueryRunner(std::function<void(const std::string&, CWnd*)> runner) {
  QueryRunner() = std::move(runner);
}

BOOL CTestDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (auto* names = static_cast<CComboBox*>(GetDlgItem(IDC_TEST_QUERY_NAMES))) {
    std::vector<std::string> ids;
    CQueryModeMgr::GetInstance().GetQueryIds(ids);
    for (const std::string& id : ids) names->AddString(id.c_str());
  }
  if (auto* functions = static_cast<CComboBox*>(GetDlgItem(IDC_TEST_FUNCTIONS))) {
    const int at = functions->AddString("打印当前场次信息");
    // The entry stores a pointer to a constant that lives as long as the program, so nothing has
    // to be freed; the cast only satisfies the void pointer parameter.
    functions->SetItemDataPtr(at, const_cast<char*>(kFunctionDumpGames));
  }
  // This style gives the dialog its own taskbar button when it is a top-level window.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  return TRUE;
}

BOOL CTestDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CBaseDialog::OnCommand(wParam, lParam);
  // Commands with a zero lParam, such as menu picks, get here whatever their notification code.
  switch (LOWORD(wParam)) {
    case IDC_TEST_ALERT_ON:
      Notify(kGroupPriceAlert, kMsgPriceAlert, 1);
      return TRUE;
    case IDC_TEST_ALERT_OFF:
      Notify(kGroupPriceAlert, kMsgPriceAlert, 0);
      return TRUE;
    case IDC_TEST_LINK_LOST:
      // Only the notice is sent, with 0 for lost and 1 for back; the connection itself is not
      // touched.
      Notify(kGroupConnection, kMsgConnection, 0);
      return TRUE;
    case IDC_TEST_LINK_BACK:
      Notify(kGroupConnection, kMsgConnection, 1);
      return TRUE;
    case IDC_TEST_RELOAD_COLOURS: {
      ColorTable table;
      CColorMgr::Instance().LoadColorScheme(table, "curscheme");
      // The new table is installed before the notice goes out, so listeners that read the colours
      // on receiving it find the new ones.
      CColorMgr::Instance().SetColorMap(table);
      Notify(kGroupColours, kMsgColorSchemeChanged, 0);
      return TRUE;
    }
    case IDC_TEST_PRICE_COLOURS:
    case IDC_TEST_LIST_COLOURS:
      // Announces a change without loading anything, which makes listeners react to the colours
      // already in use.
      Notify(kGroupColours, kMsgColorSchemeChanged, 0);
      return TRUE;
    case IDC_TEST_FONTS:
    case IDC_TEST_BUTTONS:
    case IDC_TEST_LOG:
      return TRUE;
    case IDC_TEST_RUN_QUERY:
      RunTemplateQuery();
      return TRUE;
    case IDC_TEST_REPLAY:
      OpenReplay();
      return TRUE;
    case IDC_TEST_RUN_FUNCTION:
      RunFunction();
      return TRUE;
    default:
      return CBaseDialog::OnCommand(wParam, lParam);
  }
}

void CTestDlg::RunTemplateQuery() {
  auto* names = static_cast<CComboBox*>(GetDlgItem(IDC_TEST_QUERY_NAMES));
  const std::string name = names ? ComboText(*this, IDC_TEST_QUERY_NAMES, names->GetCurSel()) : std::string();
  // Without a selected name or a runner the button does nothing; calling an empty std::function
  // would throw.
  if (name.empty() || !QueryRunner()) return;
  QueryRunner()(name, this);
}

void CTestDlg::OpenReplay() {
  if (!m_replay) {
    m_replay.reset(new CBroadcastTestDlg(this));
    if (!m_replay->Create(IDD_BROADCAST_TEST, this)) {
      // Dropping the object after a failed Create lets the next click try again; after a success
      // the same window is shown each time.
      m_replay.reset();
      return;
    }
  }
  m_replay->ShowWindow(SW_SHOW);
}

void CTestDlg::RunFunction() {
  auto* functions = static_cast<CComboBox*>(GetDlgItem(IDC_TEST_FUNCTIONS));
  if (!functions || functions->GetCurSel() < 0) return;
  const auto* data = static_cast<const char*>(functions->GetItemDataPtr(functions->GetCurSel()));
  // The entry is recognised by the text its data points to, not by its position or caption, so
  // either may change freely.
  if (!data || std::string(data) != kFunctionDumpGames) return;
  std::string table;
  GetFpSessionMgr().GetGameListText(table);
  // The table is passed as an argument to "%s", so a percent sign in it is not taken as a format.
  CMyLog::Instance().Log("CTestDlg::OnBnClickedButtonRunFunc", __LINE__, 1, 0, "%s", table.c_str());
}
