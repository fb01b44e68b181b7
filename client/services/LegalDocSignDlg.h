#pragma once
// The legal documents of the customer's business types on one seat, which
// the customer ticks and signs. Mode 0 (command 1121) and mode 2 (command
// 1141, the signing reminder, which ends itself at start when nothing is
// unsigned) list the documents of the opened business types from 1011 and
// sign the ticked ones with 1505. Mode 3 (run modally by the business types
// window) lists the documents handed over and ends with OK once every one
// is ticked, sending nothing.
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/TextCtrl.h"
#include "tradeapi/NestedMsg.h"

constexpr int kLegalDocSignCommand = 1121;
constexpr int kLegalDocRemindCommand = 1141;

class CLegalDocSignDlg : public CHostedDialog {
 public:
  static constexpr int kLatest = 0;
  static constexpr int kReminder = 2;
  static constexpr int kBusiness = 3;

  CLegalDocSignDlg(CWnd* parent, bool hosted);

  void SetMode(int mode) { m_mode = mode; }
  void SetSeat(const std::string& seat) { m_seat = seat; }
  void SetPresetRows(const ArrayListMsg& rows) { m_presetRows = rows; }
  int GetMode() const { return m_mode; }
  CColCtrlList& DocList() { return m_list; }

  void QueryDocList();
  void FillDocList(const ArrayListMsg& rows);
  // One sign row (busi_id, legal_id, version) per ticked document; their
  // number.
  int CollectTicked(ArrayListMsg& out);
  void MarkSigned(const ArrayListMsg& signRows);
  bool HasUnsigned();
  // A click on the tick cell of a row: "1" and "2" swap.
  void ToggleTick(int row, int column);

  afx_msg void OnSign();
  afx_msg void OnDetail();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyColors() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void InitList();

  int m_mode = -1;
  std::string m_seat;
  ArrayListMsg m_presetRows;
  CColCtrlList m_list;
  CTextCtrl m_tips;
};

// The signing window constructed in one mode, for the main window's makers.
template <int Mode>
class CLegalDocSignModeDlg : public CLegalDocSignDlg {
 public:
  CLegalDocSignModeDlg(CWnd* parent, bool hosted) : CLegalDocSignDlg(parent, hosted) { SetMode(Mode); }
};
