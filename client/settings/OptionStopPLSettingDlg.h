#pragma once
// The stop profit and loss page (page id 7): the common part of the
// client's automatic stop orders (trigger basis, order price, adjustment
// ticks) and the instruments with their own stop-loss, stop-profit and
// trailing-stop ticks, edited one at a time in the instrument editor. A save
// of a changed page writes "StopPLSetting" and "InstSetting" of section
// "PreOrder" and has the stop manager read them back. Without the right to
// write settings every save is refused with a message.
//
// The page offers only the match-price basis and no server trigger: a
// stored average-price basis or server trigger is saved as it was, so that
// a save never changes how the user's stop orders behave unasked.
#include "client/business/StopPLMgr.h"
#include "client/controls/BaseComboBox.h"
#include "client/controls/CustomLists.h"
#include "client/controls/ScrollEditEx.h"
#include "client/settings/OptionBaseDlg.h"

class COptionStopPLSettingDlg : public COptionBaseDlg {
 public:
  explicit COptionStopPLSettingDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;
  void ApplySkin() override;

  CMulLanListCtl& GetList() { return m_list; }
  void AddInstrument();
  void ModifySelected();
  void DeleteSelected();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnAdd() { AddInstrument(); }
  afx_msg void OnModify() { ModifySelected(); }
  afx_msg void OnDelete() { DeleteSelected(); }
  afx_msg void OnServerClicked();
  afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowRow(int row, const StopPLInstSetting& record);
  int SelectedRow() const;

  CBaseComboBox m_basis;
  CBaseComboBox m_priceKind;
  CScrollEditEx m_ticks;
  CMulLanListCtl m_list;
  std::string m_openedTicks;
};
