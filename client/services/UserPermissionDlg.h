#pragma once
// One operator's rights on one seat (modal, opened by the operator
// information dialog): the instruments, menus and exchange codes the client
// knows, ticked where 1013 oper_flag 5 grants them, and in edit mode saved
// with 1013 oper_flag 6. Granted codes the client does not know (an
// instrument it has not loaded, say) cannot be shown; they are kept and sent
// again with the next save, so that a save never withdraws a right the user
// could not see.
#include <string>
#include <vector>

#include "client/business/AcctQueryCache.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/CheckListTree.h"
#include "client/controls/DataCombos.h"
#include "client/messages/MsgSeat.h"

class CUserPermissionDlg : public CBaseDialog {
 public:
  static constexpr int kView = 0;
  static constexpr int kEdit = 1;

  CUserPermissionDlg();

  void SetOperatorId(const std::string& id) { m_operatorId = id; }
  void SetMode(int mode) { m_mode = mode; }
  CDataComb& SeatCombo() { return m_seats; }
  MyCheckListBox& ProductList() { return m_products; }
  MyCheckListBox& MenuList() { return m_menus; }
  MyCheckListBox& ExchangeList() { return m_exchanges; }

  void OnSeatChanged();
  void CollectCheckedRights(ReqQueryOperatorInfo& request);
  afx_msg void OnBnClickedSave();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override { OnBnClickedSave(); }
  afx_msg void OnSeatSelected() { OnSeatChanged(); }
  DECLARE_MESSAGE_MAP()

 private:
  // Granted codes of one kind that no entry shows.
  struct Hidden {
    std::vector<std::string> products, menus, exchanges;
  };
  void ApplyMode();
  void FillSeats();
  bool QueryRights(const std::string& seat);

  std::string m_operatorId;
  int m_mode = kView;
  OperatorRights m_rights;
  Hidden m_hidden;
  CDataComb m_seats;
  MyCheckListBox m_products, m_menus, m_exchanges;
};
