/*
 * Empties cached tables in the server data ini file and, once every write has succeeded, asks the
 * main window to close with the restart kind. OnInitDialog checks the boxes and goes straight into
 * ConfirmAndClear; the clear button reaches the same method through OnClear, which first insists
 * on a checked box. The check boxes themselves hold the selection. kTableBoxes ties each box to
 * its caption and to the ini keys it empties, so captions, select-all and clearing follow that one
 * table.
 */
#include "client/settings/CacheDataMgrDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/settings/OptionBaseDlg.h"
#include "client/settings/SettingsResource.h"

namespace {
const char kSection[] = "CacheDataMgrDlg";
// The exit kind of WM_CLOSE to the main window that restarts the client.
constexpr LPARAM kRestartKind = 1;

// One box and the ini keys it empties. `key` finds the caption in the language file, with
// `caption` as the fallback; an unused slot of cacheKeys is nullptr.
struct TableBox {
  int box;
  const char* key;
  const char* caption;
  const char* cacheKeys[2];
};
constexpr TableBox kTableBoxes[] = {
    {IDC_CACHE_CITY, "city", "城市代码", {"city_code", nullptr}},
    {IDC_CACHE_STORE, "store", "仓库信息", {"store_code", nullptr}},
    {IDC_CACHE_CODE, "code", "码表", {"code_table", nullptr}},
    {IDC_CACHE_INST, "inst", "合约信息", {"prod_code", nullptr}},
    {IDC_CACHE_VARIETY, "variaty", "交割品种信息", {"variety", "VARIETY_SUBSTITUE"}},
    {IDC_CACHE_BRANCH, "branch", "合作行信息", {"Branch", nullptr}},
};
struct CacheKey {
  const char* section;
  const char* key;
};
constexpr CacheKey kAlwaysCleared[] = {{"Info", "VARIETY_ETF"},
                                       {"Info", "VARIETY_OFFSET"},
                                       {"Info", "query_list_table"},
                                       {"FeeTemplate", "alm_b_fare_list"},
                                       {"FeeTemplate", "alm_m_fare_list"}};
}  // namespace

BEGIN_MESSAGE_MAP(CCacheDataMgrDlg, CBaseDialog)
ON_BN_CLICKED(IDC_CACHE_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_CACHE_CLEAR, OnClear)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CCacheDataMgrDlg::CCacheDataMgrDlg(CWnd* mainWindow) : CBaseDialog(IDD_CACHE_DATA, mainWindow, true) {}

// CDialog::Create sends WM_INITDIALOG before it returns, so the first confirmation is asked and
// answered inside this call.
BOOL CCacheDataMgrDlg::Create() { return CDialog::Create(IDD_CACHE_DATA, m_pParentWnd); }

CString CCacheDataMgrDlg::Text(const char* key, const char* def) const {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), kSection);
  return texts.GetText(key, def);
}

void CCacheDataMgrDlg::LoadTexts() {
  const std::string caption = CLanguageMgr::Instance().GetMenuText("ClearCacheData");
  SetWindowText(caption.empty() ? "清除缓存数据" : caption.c_str());
  for (const TableBox& box : kTableBoxes) SetDlgItemText(box.box, Text(box.key, box.caption));
  SetDlgItemText(IDC_CACHE_BOX, Text("box", "缓存信息"));
  SetDlgItemText(IDC_CACHE_SELECT_ALL, Text("SelectAll", "全部选中"));
  SetDlgItemText(IDC_CACHE_CLEAR, Text("BtnClear", "清除选中数据"));
}

void CCacheDataMgrDlg::ApplyFonts() {
  // Without a "System" font the children keep the font they have. EnumChildWindows also reaches
  // windows nested inside the children.
  if (CFontObj* font = CFontMgr::Instance().GetFont("System"))
    ::EnumChildWindows(m_hWnd, SetChildFontProc, reinterpret_cast<LPARAM>(font->GetSafeHandle()));
}

BOOL CCacheDataMgrDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  // The boxes are checked before ConfirmAndClear because ClearSelected reads them; this path
  // therefore needs no AnyTableChecked.
  for (const TableBox& box : kTableBoxes) ::CheckDlgButton(m_hWnd, box.box, BST_CHECKED);
  ::CheckDlgButton(m_hWnd, IDC_CACHE_SELECT_ALL, BST_CHECKED);
  ConfirmAndClear();
  return TRUE;
}

bool CCacheDataMgrDlg::AnyTableChecked() const {
  for (const TableBox& box : kTableBoxes)
    if (::IsDlgButtonChecked(m_hWnd, box.box) == BST_CHECKED) return true;
  return false;
}

bool CCacheDataMgrDlg::ClearSelected() {
  const std::string file = CConfigMgr::Instance().GetServerDataIniPath();
  bool written = true;
  for (const TableBox& box : kTableBoxes) {
    if (::IsDlgButtonChecked(m_hWnd, box.box) != BST_CHECKED) continue;
    // The write stands to the left of && so that it runs even after an earlier one failed: if
    // "variety" fails, "VARIETY_SUBSTITUE" is still written and `written` stays false.
    for (const char* key : box.cacheKeys)
      if (key) written = WriteSettingChecked("Info", key, file, "") && written;
  }
  for (const CacheKey& key : kAlwaysCleared) written = WriteSettingChecked(key.section, key.key, file, "") && written;
  return written;
}

void CCacheDataMgrDlg::ConfirmAndClear() {
  CAppContext& context = CAppContext::Instance();
  CIniSection system;
  system.LoadLanguageSection("System");
  const std::string title = system.GetString("SystemTitle", "黄金交易系统");
  if (context.ShowMessageBox(Text("DeleteAsk", "确认清除选中数据？").GetString(), title, this, MB_OKCANCEL) != IDOK)
    return;
  // Nothing is rolled back, so after a failure some tables may already be empty. The window stays
  // open and the user can try again.
  if (!ClearSelected()) {
    context.ShowMessage(Text("ClearCachedFailed", "清除缓存数据失败，请检查程序目录是否可写！").GetString(), this);
    return;
  }
  context.ShowMessage(Text("ClearCachedSucceed", "清除缓存数据成功！").GetString(), this);
  // The window's work is done; it goes once the restart request returns.
  PostMessage(WM_CLOSE);
  context.SendMainWndMsg(WM_CLOSE, 0, kRestartKind);
}

void CCacheDataMgrDlg::OnSelectAll() {
  // The state is copied both ways: clearing this box unchecks every table as well.
  const UINT state = ::IsDlgButtonChecked(m_hWnd, IDC_CACHE_SELECT_ALL);
  for (const TableBox& box : kTableBoxes) ::CheckDlgButton(m_hWnd, box.box, state);
}

void CCacheDataMgrDlg::OnClear() {
  // With no box checked nothing is written at all, not even the keys in kAlwaysCleared.
  if (!AnyTableChecked()) {
    CAppContext::Instance().ShowMessage(Text("SelNull", "当前没有选中项！").GetString(), this);
    return;
  }
  ConfirmAndClear();
}

void CCacheDataMgrDlg::OnClose() { OnCancel(); }
