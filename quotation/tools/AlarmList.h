#pragma once
// The quote alarms:
// - HqAlarmStore: the alarm data (a price alarm entry per instrument and
//   the fired alarms). It stands in for the alarm store until the alarm
//   settings are built: it keeps its entries in memory, reads and writes no
//   file and its check of a real-time answer fires nothing;
// - CDlgHQAlarmList ("预警列表", template 10064, modeless, one at a time):
//   owns the alarm data, runs the check on the quote answers while the
//   alarms are on, and lists the fired alarms (new rows marked); the page
//   frames' "Compile Data" services 40 to 43 make and drive it;
// - CDlgHQAlarmParam ("修改绝对预警条件", template 10066, modal): the
//   break-up and break-down prices of one instrument.
// Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"

struct HqAlarmStockPriData {
  CodeInfo code{};
  double upPrice = 0;
  double downPrice = 0;
};

struct HqAlarmData {
  CodeInfo code{};
  int time = 0;  // HHMM
  double price = 0;
  int32_t volume = 0;
  CString reason;
};

class HqAlarmStore {
 public:
  std::vector<HqAlarmStockPriData> prices;
  std::vector<std::unique_ptr<HqAlarmData>> fired;
  // Appends the alarms an answer fires; nonzero when any fired.
  int Check(const void* answer, int length) { return 0; }
};

class CDlgHQAlarmList : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10064, ListId = 10158, NoteId = 10186, SettingsButton = 10167, ClearButton = 7;

  // Creates the window at once (hidden); `slot` is cleared when it goes.
  CDlgHQAlarmList(CWnd* parent, CDlgHQAlarmList** slot);

  // The program's one list: made hidden and centred when `create`.
  static CDlgHQAlarmList* Get(bool create);
  // 1 while the alarms run, -1 while they are stopped.
  static int AlarmState();

  HqAlarmStore& Alarms() { return m_alarms; }
  CListCtrl& List() { return m_list; }
  // Full (false) or append (true) fill of the fired alarms.
  void FillList(bool append);
  LRESULT OnCompileData(WPARAM code, LPARAM data);

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void Layout();
  void AddRow(const HqAlarmData& alarm, bool fresh);

  HqAlarmStore m_alarms;
  CListCtrl m_list;
  CImageList m_images;
  CDlgHQAlarmList** m_slot;
};

class CDlgHQAlarmParam : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10066, StockLabel = 10168, UpEdit = 10169, DownEdit = 10170;
  CDlgHQAlarmParam(CWnd* parent, HqAlarmStockPriData* alarm);
  // A price text: digits, at most one point, "-" only first.
  static bool IsPriceText(const CString& text);

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  HqAlarmStockPriData* m_alarm;
  double m_up = 0, m_down = 0;
};
