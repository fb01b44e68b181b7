#pragma once
// The alarm manager "预警" (template 289): the one modeless window of the
// library that owns the whole alarm state, the conditions, one calculation
// entry per condition and the alarm records, and hands the array of entries
// to the market program, whose alarm thread evaluates the monitored
// conditions and reports each hit back ("Compile Data" 0 to this window,
// sent on from the host's main thread).
//
// The manager talks to the host window the library was opened with by
// "Compile Data": 25 starts the host's calculation over the entries, 26
// with 0 stops it (when the send returns the host no longer reads them),
// 26 with 1 notes that the window closed, 28 names this window as the
// receiver of hits, 29 stops the alarm sound, 19 finds a stock by its code.
// Every change of the entries happens between a 26 and a 25 while alarming
// runs, so the host's thread never reads an entry being rebuilt; the
// window's end stops the host's calculation before the entries go.
//
// Closing the window saves the conditions and hides it; the manager lives
// until the library closes, when its end saves the records and options.
// A file that cannot be read or written is said in a message box; what
// was read stays.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "formulary/analysis/AlarmRecords.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgAlarmSet;

// Requests the manager handles ("Compile Data" to its window, wParam).
namespace AlarmRequest {
constexpr WPARAM Hit = 0;
constexpr WPARAM AddStock = 1;
constexpr WPARAM NewWithStock = 2;
constexpr WPARAM SetCurrent = 3;
constexpr WPARAM FindName = 4;
constexpr WPARAM ShowNormal = 5;
constexpr WPARAM ActivateAndStart = 6;
constexpr WPARAM Analyse = 7;
constexpr WPARAM ActivateName = 8;
constexpr WPARAM DeactivateName = 9;
}  // namespace AlarmRequest

// Services of the host the manager asks for ("Compile Data" to the host).
namespace AlarmHostCode {
constexpr WPARAM StockOfCode = 19;
constexpr WPARAM StartAlarms = 25;
constexpr WPARAM StopAlarms = 26;
constexpr WPARAM ManagerWindow = 28;
constexpr WPARAM StopSound = 29;
constexpr WPARAM PageStocks = 32;
}  // namespace AlarmHostCode

// Whether alarming runs (0 at load).
extern int AlarmRunning;
bool IsAlarmRunning();

class CDlgAlarmMan : public CQelBaseDialog {
 public:
  explicit CDlgAlarmMan(CWnd* parent = nullptr);
  ~CDlgAlarmMan() override;

  // Creates the window hidden from its template under parent.
  BOOL CreateManager(CWnd* parent);

  // ---- alarming (all on the window's thread)
  void StartAlarm();
  void StopAlarm();
  // Index -1 is every condition; 0 for an index below -1 or beyond the
  // last condition, else 1.
  int SetAlarmActive(bool on, int index, bool keepActiveBit);
  void MarkMonitored();
  // Rebuilds every entry (only -1 does anything).
  void RebuildCalcData(int index);
  // Deletes one entry, or every entry with -1.
  void DeleteCalcData(int index);
  // The period and sound of one entry, or of every entry with -1.
  void ApplyParams(int index);
  // The first condition of that name (without regard to case), else -1.
  int FindCondition(LPCSTR name) const;
  // Appends stock unless an equal record (all its fields) is there; 1 when
  // appended.
  static int AddUniqueStock(AlarmStocks& stocks, StockUserInfo* stock);
  void NewCondition(StockUserInfo* stock);
  // Appends a condition made elsewhere and rebuilds the entries (between a
  // stop and a start of the host's calculation while alarming runs).
  void AppendCondition(std::unique_ptr<CAdvancedAlarmData> condition);
  void EditCondition();
  void DeleteCondition();
  // The numbered text of a combined condition; empty for null.
  static CString GetUnionText(const UnionSelCondition* condition);

  // ---- files (the Setting folder's AlarmCondition.dat and AlarmInfo.dat)
  void SaveConditions();
  void LoadConditions();
  void SaveAlarmRecords();
  void LoadAlarmRecords();

  // ---- the requests of other windows and of the host
  LRESULT OnCompileData(WPARAM code, LPARAM argument);

  // ---- the window
  void FillConditionList();
  // Refills the record list, or adds the rows of records not shown yet.
  void FillRecordList(bool append);
  // Deletes the current record, or every record.
  void DeleteRecords(bool all);
  void ShowConditionList(bool show);
  void ClearNewFlags();
  // "关闭窗口": saves the conditions, tells the host, hides the window.
  void CloseManager();
  // "设置...": the parameter dialog over the conditions.
  void OnParameters();
  // The condition menu ("Alarm1") as it shows: while alarming runs only
  // 关闭预警 and 关闭窗口 are enabled, otherwise all but 关闭预警.
  static void PrepareConditionMenu(HMENU popup);
  // "预警分析": the analysis over the records (of one condition when named).
  void OpenAnalysis(const CString& condition);

  // ---- state the dialogs and tests read
  const std::vector<std::unique_ptr<CAdvancedAlarmData>>& Conditions() const { return m_conditions; }
  CAdvancedAlarmData* ConditionAt(int index) const;
  // The array the host receives.
  std::vector<indicators::AlarmItem*>& Entries() { return m_entries; }
  AlarmCalcData* EntryAt(int index) const;
  const std::vector<std::unique_ptr<AlarmDisplayData>>& Records() const { return m_records; }
  std::vector<std::unique_ptr<AlarmDisplayData>>& Records() { return m_records; }
  int GetCurrentCondition() const { return m_nCurrentCondition; }
  void SetCurrentCondition(int index) { m_nCurrentCondition = index; }
  int GetCurrentRecord() const { return m_nCurrentRecord; }
  void SetCurrentRecord(int index) { m_nCurrentRecord = index; }
  WORD GetOptions() const { return m_wOptions; }
  void SetOptions(WORD options) { m_wOptions = options; }
  const CString& ConditionFile() const { return m_strConditionFile; }
  const CString& RecordFile() const { return m_strRecordFile; }
  CListCtrl& ConditionList() { return m_conditionList; }
  CListCtrl& RecordList() { return m_recordList; }
  // The condition editor's run, modal: IDOK or IDCANCEL.
  virtual INT_PTR RunConditionEditor(CDlgAlarmSet& editor);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  LRESULT SendToHost(WPARAM code, LPARAM argument) const;
  // 26 with 0 before and 25 after a change of the entries while alarming
  // runs.
  void PauseHost();
  void ResumeHost();
  void ReplaceEntries();
  LRESULT OnHit(const indicators::AlarmHit* hit);
  LRESULT OnAddStock(StockUserInfo* stock);
  int SetActiveByName(LPCSTR name, bool on);
  void OnTimer();
  void OnShowWindow(bool show);
  void OnDestroyManager();
  void OnConditionListNotify(const NMHDR& header);
  void OnRecordListNotify(const NMHDR& header);
  void OnStartButton();
  void OnHideConditions();
  void ShowRecordOfRow(int row);
  void PopupMenu(int popup, bool conditionMenu);
  void SetConditionButtons(bool on);
  void SetRecordButton(bool on);
  void SetAllButtonsOff();
  void SelectConditionRow(int row);
  int SelectedRow(CListCtrl& list) const;
  void AddRecordRow(int index);
  void SetUpLists();
  // Runs a modal editor on a condition; true on OK.
  bool EditWith(CAdvancedAlarmData& condition, int mode, StockUserInfo* stock);

  std::vector<std::unique_ptr<CAdvancedAlarmData>> m_conditions;
  std::vector<indicators::AlarmItem*> m_entries;  // owned AlarmCalcData
  std::vector<std::unique_ptr<AlarmDisplayData>> m_records;
  int m_nCurrentCondition = -1;
  int m_nCurrentRecord = -1;
  CString m_strConditionFile;
  CString m_strRecordFile;
  WORD m_wOptions = kDefaultAlarmOptions;
  CListCtrl m_conditionList;
  CListCtrl m_recordList;
  CImageList m_images;
  UINT_PTR m_timer = 0;
  bool m_bDestroyed = false;
};

// A column of the alarm lists: its heading and width in pixels.
struct AlarmColumn {
  const char* heading;
  int width;
};
// The images of the alarm lists (bitmap 7107).
enum AlarmImage { kAlarmImageActive = 0, kAlarmImageInactive = 1, kAlarmImageSeen = 2, kAlarmImageNew = 3 };

// Texts of a condition's row, shared with the adding of stocks.
CString AlarmTypeText(const CAdvancedAlarmData& condition);
CString AlarmStocksText(const CAdvancedAlarmData& condition);
CString AlarmStateText(const CAdvancedAlarmData& condition);
// The list images (bitmap 7107) into images; false when missing.
bool LoadAlarmImages(CImageList& images);
// The library's alarm manager, or null before the first request made it.
CDlgAlarmMan* GetAlarmManager();
// Makes it (hidden) under parent when it does not exist; null when its
// window cannot be made.
CDlgAlarmMan* MakeAlarmManager(CWnd* parent);
