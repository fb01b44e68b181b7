#pragma once
// The bank's marketing activities for the customer (7207): by activity id,
// seat, state and period. The request names the seat chosen in the window
// and asks for the first page of up to kActivityPageSize activities (the
// window has no paging of its own).
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgCustomer.h"
#include "client/queries/QueryWindowBase.h"

constexpr int kActivityPageSize = 1000;

class CActivityQueryDlg : public CQueryWindow {
 public:
  static constexpr int kIdActivity = 2490, kIdSeat = 2456, kIdState = 2458, kIdStart = 1430, kIdEnd = 1431;
  static constexpr int kIdQuery = 999, kIdList = 1231;
  CActivityQueryDlg(CWnd* parent, bool hosted);

  void ApplyColors() override;
  BOOL OnInitDialog() override;
  bool CheckDates();
  void OnQuery();
  ReqQueryActivities BuildRequest();

  CMulLanListCtl& GetList() { return m_list; }
  CDataComb& GetSeat() { return m_seat; }
  CCmbCodeTable& GetState() { return m_state; }
  CLimitInputEdit& GetActivity() { return m_activity; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CStatic m_labels[5];
  CLimitInputEdit m_activity;
  CDataComb m_seat;
  CCmbCodeTable m_state;
  CBaseDateTimeCtrl m_start, m_end;
  CMyButton m_query;
  CMulLanListCtl m_list;
};
