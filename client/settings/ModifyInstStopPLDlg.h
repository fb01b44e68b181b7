#pragma once
// The editor of one instrument's stop distances, run modally from the stop
// profit and loss page. In add mode it offers the instruments of market 1
// and kind 1 that the page does not list yet; in modify mode the record's
// instrument, fixed. Stop-loss, stop-profit and trailing-stop ticks lie in
// 0 to 100000 and may not all be 0; the trailing stop is offered only while
// "StopPLDys" is on (otherwise it is 0). Confirmed, it tells the user what
// was set.
#include <string>
#include <vector>

#include "client/business/StopPLMgr.h"
#include "client/controls/BaseComboBox.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/ScrollEditEx.h"

class CModifyInstStopPLDlg : public CBaseDialog {
 public:
  explicit CModifyInstStopPLDlg(CWnd* parent);

  void SetAddMode(const std::vector<std::string>& listedIds);
  void SetModifyMode(const StopPLInstSetting& record);
  const StopPLInstSetting& GetRecord() const { return m_record; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  bool m_add = true;
  std::vector<std::string> m_listed;
  StopPLInstSetting m_record;
  CBaseComboBox m_inst;
  CScrollEditEx m_loss, m_profit, m_trailing;
};
