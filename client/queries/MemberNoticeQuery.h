#pragma once
// The member bulletins query: bulletins by number, title and date range
// (8031), each row's text decoded; "公告详情" or a double click shows one
// in the detail view.
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/messages/MsgReference.h"
#include "client/queries/UnPageQuery.h"

class CQueryMemberNoticeDlg : public CUnPageQuery {
 public:
  static constexpr UINT kTemplateId = 134;
  static constexpr int kIdNumber = 1540, kIdTitle = 1501, kIdBegin = 1502, kIdEnd = 1503, kIdDetails = 1535;

  CQueryMemberNoticeDlg(CWnd* parent, bool hosted);

  void LoadTexts() override;
  void ApplyColors() override;
  void ApplyFonts() override;
  void RegisterFilters() override;
  void Query() override;
  BOOL OnInitDialog() override;

  // The request a query would send now.
  ReqQueryBulletins BuildRequest();
  // Shows the bulletin of `row` modally; "当前没有选中项！" for none.
  void ShowDetails(int row);

 protected:
  afx_msg void OnDetails();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListRightClickSwallowed(NMHDR*, LRESULT* result) { *result = 1; }
  DECLARE_MESSAGE_MAP()

 private:
  CStatic m_numberLabel, m_titleLabel, m_beginLabel, m_endLabel;
  CEdit m_number, m_title;
  CBaseDateTimeCtrl m_begin, m_end;
  CMyButton m_details;
};
