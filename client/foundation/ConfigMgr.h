#pragma once
// The trading client's configuration: its folders and settings files, the
// user options loaded once at start, single-key reads and writes, and the
// start-up test whether the settings can be written at all.
//
// Every file is a profile (ini) file read and written with the Windows profile
// functions, so section and key names match without regard to case and a
// missing file or key gives the default. Paths are built from the program
// folder, which always ends with a backslash.
#include <string>
#include <vector>

#include "client/foundation/WinRecords.h"

class CConfigMgr {
 public:
  CConfigMgr();
  ~CConfigMgr();
  CConfigMgr(const CConfigMgr&) = delete;
  CConfigMgr& operator=(const CConfigMgr&) = delete;

  // The process-wide configuration object.
  static CConfigMgr& Instance();

  // BuildPaths, LoadUserOptions, then the write test on "testCreate.ini" in
  // the program folder; returns the result of the write test. The overload
  // takes the program folder instead of the folder of the running program.
  bool Init();
  bool Init(const std::string& programFolder);
  void BuildPaths();
  void BuildPaths(const std::string& programFolder);
  void LoadUserOptions();
  // Creates the file exclusively and deletes it again. When it cannot be
  // created (other than because it exists), asks whether to go on without
  // writing the settings: No gives false, Yes clears CanSaveSettings and
  // gives true.
  bool CheckWriteAccess(const std::string& path);

  std::string GetInstallDir() const { return m_installDir; }
  std::string GetConfigIniPath() const { return m_configIni; }
  std::string GetUserIniPath() const { return m_userIni; }
  std::string GetReportPath() const { return m_reportPath; }
  std::string GetColorIniPath() const { return m_colorIni; }
  std::string GetFontIniPath() const { return m_fontIni; }
  std::string GetPreOrderIniPath() const { return m_preOrderIni; }
  std::string GetLanguageFilePath();
  std::string GetResPath() const;
  std::string GetQuotationAppPath() const;
  std::string GetServerDataIniPath() const;
  std::string GetLayoutIniPath() const;
  std::string GetMenuXmlPath() const;
  std::string GetSettingIniPath(const std::string& name) const;
  std::string GetListIniPath(const std::string& name) const;
  std::string GetFileServerPath() const { return m_file_server_path; }
  // The per-user pre-order file "Setting\<name>.ini". A name that could
  // leave the Setting folder (a path separator, a drive colon or "..") is
  // refused and the earlier path kept; returns whether it was taken.
  bool SetPreOrderIniName(const std::string& name);

  // One profile read with a zeroed buffer of 6553 bytes (a value is cut
  // after 6552 characters), and one profile write.
  std::string ReadIniString(const std::string& section, const std::string& key, const std::string& file,
                            const std::string& def) const;
  bool WriteIniString(const std::string& section, const std::string& key, const std::string& file,
                      const std::string& value) const;

  int GetLanguage() const { return m_language; }
  void SetLanguage(int language) { m_language = language; }
  void WriteLanguage() const;
  bool IsSimulationMode() const { return m_simulationMode; }
  void SetSimulationMode(bool on) { m_simulationMode = on; }
  bool CanSaveSettings() const { return m_settingsWritable; }
  long GetTraceMask() const { return m_print; }
  // Bit 0 is true only for a mask of 0; any other bit when it is set.
  bool HasTraceFlag(int bit) const;
  std::string GetLastOrderInst() const { return m_LastOrderInst; }
  void SetLastOrderInst(const std::string& inst);
  int GetLayoutMode() const { return m_LayoutMode; }
  void SetLayoutMode(int mode) { m_LayoutMode = mode; }
  int GetMultiQtShowMode() const { return m_MultiQtShowMode; }
  void SetMultiQtShowMode(int mode);
  void GetServerPreOrderSetting(bool& autoRefresh, int& interval) const;
  int GetRefreshFailMaxCount() const { return m_RefreshFailMaxCount; }
  // Raises the interval to at least 30, writes what changed and returns the
  // interval kept.
  int SetServerPreOrderSetting(bool autoRefresh, int interval);
  int GetMenuBarWidth() const;

  void ReadTradePanelSize();
  void WriteTradePanelSize() const;
  void ReadPanelTradeLists(std::vector<int>& exchangeIds, std::vector<std::string>& insts,
                           std::vector<int>& types) const;
  void WritePanelTradeLists(const std::vector<int>& exchangeIds, const std::vector<std::string>& insts,
                            const std::vector<int>& types) const;
  // The items of AllColumnNames (names) or AllColumnIDs at the positions
  // listed under `key` of the column file; positions without an item are
  // skipped.
  void ReadColumnList(const std::string& file, const std::string& key, bool names, std::vector<std::string>& out) const;
  bool ReadLoginTypes(std::vector<std::string>& names, std::vector<std::string>& types) const;
  void SaveWindowRect() const;

  // Option fields, read directly by their users.
  bool m_QtLoadAllInst = false;
  bool m_ShowOffLine = false;
  int m_ActiveOrderCheckInterval = 1;
  bool m_MatchBrisk = false;
  int m_MatchCheckInterval = 0;
  int m_PartMatchTime = 0;
  int m_AllMatchTime = 0;
  bool m_ShowDeferMode = false;
  bool m_ShowOrderType = false;
  bool m_AskConfirm = false;
  bool m_PosiOFConfirm = false;
  bool m_CancelOrderConfirm = false;
  bool m_ModifyOrderConfirm = false;
  bool m_ClickUpdateTrade = false;
  bool m_DbClickUpdateTrade = false;
  bool m_CovPosiConfirm = false;
  bool m_ClickUpdateOrder = false;
  bool m_DClickSendOrder = false;
  bool m_ActiveOrder = false;
  bool m_OppCovConfirm = false;
  bool m_ShowFundInfo = false;
  bool m_DeliveryQtInMain = false;
  bool m_FundShowList = false;
  int m_MultiQtShowMode = 0;
  int m_ModifyOrderDelay = 0;
  bool m_PreOrderConfirm = false;
  bool m_checkAskCreatePreorder = false;
  bool m_AutoRefresh = false;
  int m_Interval = 30;
  int m_RefreshFailMaxCount = 0;
  int m_TipsAndFeedBackOrderSucceed = 0;
  int m_TipsAndFeedBackOrderFail = 0;
  int m_TipsAndFeedBackDealSucceed = 0;
  int m_TipsAndFeedBackCancelSucceed = 0;
  int m_TipsAndFeedBackCancelFail = 0;
  std::string m_TipsAndFeedBackOrderSucceedSoundFile;
  std::string m_TipsAndFeedBackOrderFailSoundFile;
  std::string m_TipsAndFeedBackDealSucceedSoundFile;
  std::string m_TipsAndFeedBackCancelSucceedSoundFile;
  std::string m_TipsAndFeedBackCancelFailSoundFile;
  std::string m_TipsAndFeedBackOpenCloseRestSoundFile;
  std::string m_TipsAndFeedBackBeforeDealSoundFile;
  std::string m_TipsAndFeedBackBeforeDealTime;
  int m_AutoLockScreenFreeTime = 0;
  RECT m_NormalPositionRect = {10, 10, 800, 600};
  long m_print = 0;
  bool m_DebugWindow = false;
  bool m_SetListcfg = false;
  std::string m_file_server_path;
  std::string m_quotation_app_path;
  bool m_LocalMatchHis = false;
  bool m_ListToExcel = false;
  int m_Timeout = 5;
  bool m_StopPLDys = false;
  int m_LayoutMode = 0;
  std::string m_LastOrderInst;

  // Order panels (Setting\Panel.ini, section Trade).
  int m_PanelCount = 0;
  int m_PanelWidth = 0;
  int m_PanelHeight = 0;
  bool m_PanelLock = false;

  // Risk settings, written by the risk settings page.
  int m_RiskSimpleMaxHand = 0;
  int m_RiskOffsetPrice = 0;
  int m_RiskClearMode = 0;

 private:
  std::string m_installDir;
  std::string m_configIni;
  std::string m_userIni;
  std::string m_reportPath;
  std::string m_colorIni;
  std::string m_fontIni;
  std::string m_preOrderIni;
  std::string m_languageFile;
  int m_language = 0;
  bool m_simulationMode = false;
  bool m_settingsWritable = true;
};

// True when the path exists (file or folder).
bool FileExists(const std::string& path);

// "corvane.tmp" in a folder of the user's own below the system temporary
// folder; empty when the temporary folder cannot be read.
std::string GetTempFilePath();
