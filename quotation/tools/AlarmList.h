#pragma once
// The quote alarms:
// - CDlgHQAlarmList ("预警列表", template 10064, modeless, one at a time):
//   owns the alarm calculator (HqAlarmCalc.h, which loads its settings file
//   with the window and saves it when the window goes), evaluates the
//   quote answers while the alarms are on, and lists the fired alarms (new
//   rows marked); when an alarm fires it shows itself (pop-up flag set) or
//   has the page frame blink the status bar's alarm sign; the page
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
#include "quotation/tools/HqAlarmCalc.h"

class CDlgHQAlarmList : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10064, ListId = 10158, NoteId = 10186, SettingsButton = 10167, ClearButton = 7;

  // Creates the window at once (hidden); `slot` is cleared when it goes.
  CDlgHQAlarmList(CWnd* parent, CDlgHQAlarmList** slot);

  // The program's one list: made hidden and centred when `create`.
  static CDlgHQAlarmList* Get(bool create);
  // 1 while the alarms run, -1 while they are stopped.
  static int AlarmState();

  CHqAlarmCalc& Alarms() { return m_alarms; }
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

  CHqAlarmCalc m_alarms;
  CListCtrl m_list;
  CImageList m_images;
  CDlgHQAlarmList** m_slot;
};

class CDlgHQAlarmParam : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10066, StockLabel = 10168, UpEdit = 10169, DownEdit = 10170;
  CDlgHQAlarmParam(CWnd* parent, HqAlarmStockPriData* alarm);
  // A price text: digits, at most one point, "-" only first.
  static bool IsPriceText(const CString& text) { return IsNumberText(text); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  HqAlarmStockPriData* m_alarm;
  double m_up = 0, m_down = 0;
  // The texts shown first: a price left as shown keeps its whole value.
  CString m_shown[2];
};
