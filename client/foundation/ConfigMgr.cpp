/*
 * Holds the client's settings: it works out the folders and ini files from the program's own
 * location, reads the options into members, and writes changed ones back. Init must come first,
 * since the path getters start from the install folder it sets; it then loads the options and last
 * tests whether the folder can be written. Two files feed the options, a user file that also
 * receives changes and a site file that is only read here. Panel, list and login data are read
 * from their own files on request. The window rectangle is saved on destruction.
 */
#include "client/foundation/ConfigMgr.h"

#include <io.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/foundation/TextSplit.h"
#include "client/foundation/MessageBoxSeam.h"

namespace {

const char kSep[] = "∧";
const char kNoWriteQuestion[] = "你当前不是用管理员账户登录系统，不能修改相关的配置，继续登录有风险！是否继续？";
const char kWarningCaption[] = "警告";

// Only the exact text "1" counts as on; "true", "2" or an empty value are off.
bool Flag(const std::string& v) { return v == "1"; }

// The folder comes back without its final separator, as "C:\app" for "C:\app\x.exe", and empty
// when the module name has none.
std::string ProgramFolderOfModule() {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path);
  // The module name may come with either separator.
  const std::string::size_type cut = file.find_last_of("\\/");
  if (cut == std::string::npos) return std::string();
  return file.substr(0, cut);
}

std::string WithTrailingBackslash(std::string folder) {
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

std::string Format(const char* fmt, int value) {
  char buf[32];
  snprintf(buf, sizeof(buf), fmt, value);
  return buf;
}

}  // namespace

CConfigMgr::CConfigMgr() = default;

CConfigMgr::~CConfigMgr() { SaveWindowRect(); }

CConfigMgr& CConfigMgr::Instance() {
  static CConfigMgr instance;
  return instance;
}

// The order matters: the options are read from paths that BuildPaths sets. False comes back only
// when the user declines to go on without write access.
bool CConfigMgr::Init() {
  BuildPaths();
  LoadUserOptions();
  return CheckWriteAccess(m_installDir + "testCreate.ini");
}

bool CConfigMgr::Init(const std::string& programFolder) {
  BuildPaths(programFolder);
  LoadUserOptions();
  return CheckWriteAccess(m_installDir + "testCreate.ini");
}

void CConfigMgr::BuildPaths() { BuildPaths(ProgramFolderOfModule()); }

void CConfigMgr::BuildPaths(const std::string& programFolder) {
  m_installDir = WithTrailingBackslash(programFolder);
  m_reportPath = m_installDir + "Report\\";
  if (!FileExists(m_reportPath)) CreateDirectoryA(m_reportPath.c_str(), nullptr);
  m_userIni = m_installDir + "config_user.ini";
  m_configIni = m_installDir + "config.ini";
  m_colorIni = m_installDir + "Setting\\Color.ini";
  m_fontIni = m_installDir + "Setting\\Font.ini";
}

void CConfigMgr::LoadUserOptions() {
  const std::string& user = m_userIni;
  const std::string& site = m_configIni;
  // `u` reads any section of the user file, `s` only [Info] of the site file; both fall back to
  // the given default when a key is absent.
  auto u = [&](const char* section, const char* key, const char* def) {
    return ReadIniString(section, key, user, def);
  };
  auto s = [&](const char* key, const char* def) { return ReadIniString("Info", key, site, def); };

  m_QtLoadAllInst = Flag(u("System", "QtLoadAllInst", "0"));
  m_ShowOffLine = Flag(s("ShowOffLine", "0"));
  m_language = Flag(u("Language", "Lang", "0")) ? 1 : 0;
  m_ActiveOrderCheckInterval = atoi(u("System", "ActiveOrderCheckInterval", "1").c_str());
  m_MatchBrisk = Flag(u("System", "MatchBrisk", "1"));
  m_MatchCheckInterval = atoi(u("System", "MatchCheckInterval", "1").c_str());
  m_PartMatchTime = atoi(u("System", "PartMatchTime", "2").c_str());
  m_AllMatchTime = atoi(u("System", "AllMatchTime", "2").c_str());
  m_ShowDeferMode = Flag(u("System", "ShowDeferMode", "0"));
  m_ShowOrderType = Flag(u("System", "ShowOrderType", "0"));
  m_AskConfirm = Flag(u("System", "AskConfirm", "1"));
  m_PosiOFConfirm = Flag(u("System", "PosiOFConfirm", "1"));
  m_CancelOrderConfirm = Flag(u("System", "CancelOrderConfirm", "1"));
  m_ModifyOrderConfirm = Flag(u("System", "ModifyOrderConfirm", "1"));
  m_ClickUpdateTrade = Flag(u("System", "ClickUpdateTrade", "1"));
  m_DbClickUpdateTrade = Flag(u("System", "DbClickUpdateTrade", "1"));
  m_CovPosiConfirm = Flag(u("System", "CovPosiConfirm", "1"));
  m_ClickUpdateOrder = Flag(u("System", "ClickUpdateOrder", "1"));
  m_DClickSendOrder = Flag(u("System", "DClickSendOrder", "1"));
  m_ActiveOrder = Flag(u("System", "ActiveOrder", "1"));
  m_OppCovConfirm = Flag(u("System", "OppCovConfirm", "1"));
  m_ShowFundInfo = Flag(u("System", "ShowFundInfo", "1"));
  m_DeliveryQtInMain = Flag(u("System", "DeliveryQtInMain", "0"));
  m_FundShowList = Flag(u("System", "FundShowList", "1"));
  // Unlike Flag, every nonzero number switches this on, so "2" loads as 1.
  m_MultiQtShowMode = atoi(u("System", "MultiQtShowMode", "0").c_str()) != 0 ? 1 : 0;
  m_ModifyOrderDelay = atoi(u("System", "ModifyOrderDelay", "0").c_str());
  // A missing, zero or non-numeric delay becomes 300, so zero cannot be chosen through the file.
  if (m_ModifyOrderDelay == 0) m_ModifyOrderDelay = 300;
  m_PreOrderConfirm = Flag(u("System", "PreOrderConfirm", "1"));
  m_checkAskCreatePreorder = Flag(u("System", "checkAskCreatePreorder", "1"));
  m_AutoRefresh = atoi(u("ServerPreOrder", "AutoRefresh", "0").c_str()) != 0;
  m_Interval = atoi(u("ServerPreOrder", "Interval", "0").c_str());
  m_RefreshFailMaxCount = atoi(u("ServerPreOrder", "RefreshFailMaxCount", "3").c_str());
  // Same floor as in SetServerPreOrderSetting; the default of 0 therefore loads as 30.
  if (m_Interval <= 30) m_Interval = 30;
  m_TipsAndFeedBackOrderSucceed = Flag(u("System", "TipsAndFeedBackOrderSucceed", "0"));
  m_TipsAndFeedBackOrderFail = Flag(u("System", "TipsAndFeedBackOrderFail", "0"));
  m_TipsAndFeedBackDealSucceed = Flag(u("System", "TipsAndFeedBackDealSucceed", "0"));
  m_TipsAndFeedBackCancelSucceed = Flag(u("System", "TipsAndFeedBackCancelSucceed", "0"));
  m_TipsAndFeedBackCancelFail = Flag(u("System", "TipsAndFeedBackCancelFail", "0"));
  m_TipsAndFeedBackOrderSucceedSoundFile = u("System", "TipsAndFeedBackOrderSucceedSoundFile", "");
  m_TipsAndFeedBackOrderFailSoundFile = u("System", "TipsAndFeedBackOrderFailSoundFile", "");
  m_TipsAndFeedBackDealSucceedSoundFile = u("System", "TipsAndFeedBackDealSucceedSoundFile", "");
  m_TipsAndFeedBackCancelSucceedSoundFile = u("System", "TipsAndFeedBackCancelSucceedSoundFile", "");
  m_TipsAndFeedBackCancelFailSoundFile = u("System", "TipsAndFeedBackCancelFailSoundFile", "");
  m_TipsAndFeedBackOpenCloseRestSoundFile = u("System", "TipsAndFeedBackOpenCloseRestSoundFile", "");
  m_TipsAndFeedBackBeforeDealSoundFile = u("System", "TipsAndFeedBackBeforeDealSoundFile", "");
  m_TipsAndFeedBackBeforeDealTime = u("System", "TipsAndFeedBackBeforeDealTime", "");
  m_AutoLockScreenFreeTime = atoi(u("System", "AutoLockScreenFreeTime", "0").c_str());
  // The risk settings the risk page writes, read back so that they hold
  // after a restart.
  m_RiskSimpleMaxHand = atoi(u("System", "RiskManagerSettingSimpleMaxHand", "0").c_str());
  m_RiskOffsetPrice = atoi(u("System", "RiskManagerSettingOffsetPrice", "0").c_str());
  m_RiskClearMode = atoi(u("System", "RiskManagerSettingClearMode", "0").c_str());

  std::vector<std::string> pieces;
  SplitString(u("System", "NormalPositionRect", "10,10,800,600"), ",", &pieces, true, true);
  // The numbers are edges in RECT order, as SaveWindowRect writes them: the default means right
  // 800 and bottom 600, not a width and height. Any other count gives an empty rectangle.
  if (pieces.size() == 4) {
    m_NormalPositionRect.left = atoi(pieces[0].c_str());
    m_NormalPositionRect.top = atoi(pieces[1].c_str());
    m_NormalPositionRect.right = atoi(pieces[2].c_str());
    m_NormalPositionRect.bottom = atoi(pieces[3].c_str());
  } else {
    m_NormalPositionRect = RECT{0, 0, 0, 0};
  }

  // Whole requests and answers (bit 1) are logged only when asked for.
  m_print = atol(s("print", "10").c_str());
  m_DebugWindow = Flag(s("DebugWindow", "0"));
  m_SetListcfg = Flag(s("SetListcfg", "0"));
  m_file_server_path = s("file_server_path", "");
  m_quotation_app_path = s("quotation_app_path", "");
  m_LocalMatchHis = Flag(s("LocalMatchHis", "0"));
  m_ListToExcel = Flag(s("ListToExcel", "0"));
  m_Timeout = atoi(s("Timeout", "5").c_str());
  m_StopPLDys = Flag(u("System", "StopPLDys", "0"));
  m_LayoutMode = Flag(u("System", "LayoutMode", "0")) ? 1 : 0;
  m_LastOrderInst = u("System", "LastOrderInst", "");
}

// Tries to create a probe file. Failure for a reason other than the file existing asks the user:
// Yes goes on with m_settingsWritable off, any other answer makes Init return false.
bool CConfigMgr::CheckWriteAccess(const std::string& path) {
  SetLastError(0);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD err = GetLastError();
  // A probe left by an earlier run gives ERROR_FILE_EXISTS; that passes, and the file is deleted
  // below.
  if (h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS) {
    const int answer = ShellMessageBox(nullptr, kNoWriteQuestion, kWarningCaption, MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES) return false;
    m_settingsWritable = false;
    return true;
  }
  // The handle was opened without delete sharing, so the file can only be deleted after it is
  // closed.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  DeleteFileA(path.c_str());
  return true;
}

// Builds the path anew from m_language on every call, so a language change takes effect at the
// next one; the member keeps the last result.
std::string CConfigMgr::GetLanguageFilePath() {
  m_languageFile = m_installDir + (m_language == 1 ? "English" : "Chinese") + "\\Common.ini";
  return m_languageFile;
}

std::string CConfigMgr::GetResPath() const { return m_installDir + "Res\\"; }

std::string CConfigMgr::GetQuotationAppPath() const { return m_installDir + m_quotation_app_path; }

std::string CConfigMgr::GetServerDataIniPath() const { return m_installDir + "ServerData.ini"; }

std::string CConfigMgr::GetLayoutIniPath() const { return m_installDir + "Setting\\Layout.ini"; }

std::string CConfigMgr::GetMenuXmlPath() const { return m_installDir + "Setting\\Menu.xml"; }

std::string CConfigMgr::GetSettingIniPath(const std::string& name) const {
  return m_installDir + "Setting\\" + name + ".ini";
}

std::string CConfigMgr::GetListIniPath(const std::string& name) const {
  return m_installDir + "List\\" + name + ".ini";
}

// The name must be a bare file name: separators, a colon or ".." could lead out of the Setting
// folder. On refusal the earlier path stays. "a.b" is accepted, "a..b" is not.
bool CConfigMgr::SetPreOrderIniName(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
    return false;
  m_preOrderIni = m_installDir + "Setting\\" + name + ".ini";
  return true;
}

std::string CConfigMgr::ReadIniString(const std::string& section, const std::string& key, const std::string& file,
                                      const std::string& def) const {
  std::vector<char> buf(6553, 0);
  GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(), static_cast<DWORD>(buf.size()),
                           file.c_str());
  return std::string(buf.data());
}

bool CConfigMgr::WriteIniString(const std::string& section, const std::string& key, const std::string& file,
                                const std::string& value) const {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

void CConfigMgr::WriteLanguage() const { WriteIniString("Language", "Lang", m_userIni, m_language == 1 ? "1" : "0"); }

// With the default mask 10, which is 8 + 2, bits 2 and 8 are on and bit 1 is off. An argument of 0
// asks whether the mask is empty. A combined argument succeeds if one of its bits is set, so 3
// gives true for mask 10.
bool CConfigMgr::HasTraceFlag(int bit) const {
  if (bit == 0) return m_print == 0;
  return (m_print & bit) != 0;
}

void CConfigMgr::SetLastOrderInst(const std::string& inst) {
  m_LastOrderInst = inst;
  WriteIniString("System", "LastOrderInst", m_userIni, inst);
}

// Pass 0 or 1: the mode is kept as given, but LoadUserOptions turns every nonzero value into 1.
void CConfigMgr::SetMultiQtShowMode(int mode) {
  m_MultiQtShowMode = mode;
  WriteIniString("System", "MultiQtShowMode", m_userIni, Format("%d", mode));
}

void CConfigMgr::GetServerPreOrderSetting(bool& autoRefresh, int& interval) const {
  autoRefresh = m_AutoRefresh;
  interval = m_Interval;
}

// Raises the interval to at least 30 and returns the one in force, so the caller can show the
// corrected number. Only changed values are written: asking for 10 while 30 is in force writes no
// interval and returns 30.
int CConfigMgr::SetServerPreOrderSetting(bool autoRefresh, int interval) {
  if (interval < 30) interval = 30;
  if (interval != m_Interval) {
    m_Interval = interval;
    WriteIniString("ServerPreOrder", "Interval", m_userIni, Format("%d", interval));
  }
  if (autoRefresh != m_AutoRefresh) {
    m_AutoRefresh = autoRefresh;
    WriteIniString("ServerPreOrder", "AutoRefresh", m_userIni, autoRefresh ? "1" : "0");
  }
  return interval;
}

int CConfigMgr::GetMenuBarWidth() const {
  char buf[260] = {0};
  if (m_language == 1) GetPrivateProfileStringA("MenuBar", "EnglishWidth", "490", buf, sizeof(buf), m_userIni.c_str());
  else GetPrivateProfileStringA("MenuBar", "ChineseWidth", "360", buf, sizeof(buf), m_userIni.c_str());
  return atoi(buf);
}

void CConfigMgr::ReadTradePanelSize() {
  const std::string file = GetSettingIniPath("Panel");
  char buf[500];
  GetPrivateProfileStringA("Trade", "num", "2", buf, sizeof(buf), file.c_str());
  m_PanelCount = atoi(buf);
  // A stored count of 15 is read as 10; WritePanelTradeLists writes the count, WriteTradePanelSize
  // does not.
  if (m_PanelCount > 10) m_PanelCount = 10;
  GetPrivateProfileStringA("Trade", "width", "250", buf, sizeof(buf), file.c_str());
  m_PanelWidth = atoi(buf);
  GetPrivateProfileStringA("Trade", "height", "176", buf, sizeof(buf), file.c_str());
  m_PanelHeight = atoi(buf);
  GetPrivateProfileStringA("Trade", "lock", "0", buf, sizeof(buf), file.c_str());
  m_PanelLock = strcmp(buf, "1") == 0;
}

void CConfigMgr::WriteTradePanelSize() const {
  const std::string file = GetSettingIniPath("Panel");
  WriteIniString("Trade", "lock", file, Format("%d", m_PanelLock ? 1 : 0));
  WriteIniString("Trade", "width", file, Format("%d", m_PanelWidth));
  WriteIniString("Trade", "height", file, Format("%d", m_PanelHeight));
}

// The three lists run in parallel: position i in each describes the same entry. Ids and types are
// appended, so pass empty vectors.
void CConfigMgr::ReadPanelTradeLists(std::vector<int>& exchangeIds, std::vector<std::string>& insts,
                                     std::vector<int>& types) const {
  const std::string file = GetSettingIniPath("Panel");
  char buf[500];
  auto read = [&](const char* key) {
    buf[0] = '\0';
    GetPrivateProfileStringA("Trade", key, "", buf, sizeof(buf), file.c_str());
    return std::string(buf);
  };
  std::vector<std::string> pieces;
  SplitString(read("inst"), kSep, &insts, true, true);
  SplitString(read("ExchangeID"), kSep, &pieces, true, true);
  for (const std::string& p : pieces) exchangeIds.push_back(atoi(p.c_str()));
  pieces.clear();
  SplitString(read("type"), kSep, &pieces, true, true);
  for (const std::string& p : pieces) types.push_back(atoi(p.c_str()));
}

void CConfigMgr::WritePanelTradeLists(const std::vector<int>& exchangeIds, const std::vector<std::string>& insts,
                                      const std::vector<int>& types) const {
  const std::string file = GetSettingIniPath("Panel");
  // The number of instruments decides the count; ReadTradePanelSize picks it up on its next call,
  // as m_PanelCount is not changed here.
  WriteIniString("Trade", "num", file, Format("%d", static_cast<int>(insts.size())));
  std::string instText, exchText, typeText;
  for (size_t i = 0; i < insts.size(); ++i) {
    // A shorter id or type list writes fewer fields instead of reading past its end. Two entries A
    // and B with ids 1 and 2 give "A∧B∧" and "1∧2∧".
    if (i < exchangeIds.size()) exchText += Format("%d", exchangeIds[i]) + kSep;
    instText += insts[i] + kSep;
    if (i < types.size()) typeText += Format("%d", types[i]) + kSep;
  }
  WriteIniString("Trade", "inst", file, instText);
  WriteIniString("Trade", "ExchangeID", file, exchText);
  WriteIniString("Trade", "type", file, typeText);
}

// The file holds all columns once, as names and as ids, and `key` holds a list of zero-based
// positions into them. With columns a, b, c and positions "2∧0" the result is c, a; the order of
// the positions is kept.
void CConfigMgr::ReadColumnList(const std::string& file, const std::string& key, bool names,
                                std::vector<std::string>& out) const {
  char buf[2000];
  buf[0] = '\0';
  GetPrivateProfileStringA("Info", names ? "AllColumnNames" : "AllColumnIDs", "", buf, sizeof(buf), file.c_str());
  std::vector<std::string> items;
  SplitString(buf, kSep, &items, true, true);
  buf[0] = '\0';
  GetPrivateProfileStringA("Info", key.c_str(), "", buf, sizeof(buf), file.c_str());
  std::vector<std::string> positions;
  SplitString(buf, kSep, &positions, true, true);
  for (const std::string& p : positions) {
    const int index = atoi(p.c_str());
    if (index >= 0 && static_cast<size_t>(index) < items.size()) out.push_back(items[static_cast<size_t>(index)]);
  }
}

bool CConfigMgr::ReadLoginTypes(std::vector<std::string>& names, std::vector<std::string>& types) const {
  const std::string file = m_installDir + "Setting\\LoginType.ini";
  SplitString(ReadIniString("Info", m_language == 1 ? "AllNamesEn" : "AllNames", file, ""), kSep, &names, true, true);
  SplitString(ReadIniString("Info", "AllTypes", file, ""), kSep, &types, true, true);
  // The lists are filled even on false; names and types pair up by position, so unequal counts
  // make them unusable together.
  return names.size() == types.size();
}

void CConfigMgr::SaveWindowRect() const {
  // An empty path means BuildPaths never ran, so there is neither a file to write nor a rectangle
  // read from it.
  if (m_userIni.empty()) return;
  char buf[64];
  snprintf(buf, sizeof(buf), "%d,%d,%d,%d", static_cast<int>(m_NormalPositionRect.left),
           static_cast<int>(m_NormalPositionRect.top), static_cast<int>(m_NormalPositionRect.right),
           static_cast<int>(m_NormalPositionRect.bottom));
  WriteIniString("System", "NormalPositionRect", m_userIni, buf);
}

// Mode 0 tests existence only, so folders count too; BuildPaths relies on that for the report
// folder.
bool FileExists(const std::string& path) { return _access(path.c_str(), 0) == 0; }

std::string GetTempFilePath() {
  char buf[MAX_PATH] = {0};
  const DWORD n = GetTempPathA(MAX_PATH, buf);
  // Zero means failure and a result above MAX_PATH means the buffer was too small; both give an
  // empty path.
  if (n == 0 || n > MAX_PATH) return std::string();
  std::string folder = WithTrailingBackslash(buf);
  char own[48];
  // The user id in the folder name keeps accounts that share a temp folder apart. The folder is
  // not created here.
  snprintf(own, sizeof(own), "corvane-%u\\", static_cast<unsigned>(getuid()));
  return folder + own + "corvane.tmp";
}
