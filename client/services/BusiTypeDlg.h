#pragma once
// The business types of one of the customer's seats (command 1120): which
// are open, a change of the set ("修改") and the binding of the seat
// ("绑定"), both transaction 1504. The window opens on the session's seat
// when it is one of the customer's. The business types are asked for the
// seat chosen (1011 with that seat) and kept per seat until a change
// refreshes them; a type is shown by its name in the code table. Before a change opens business types whose legal
// documents are not signed, the signing window runs in its business mode; a change that leaves nothing open is sent
// only after the customer confirms it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "tradeapi/NestedMsg.h"

constexpr int kBusiTypeCommand = 1120;

class CBusiTypeDlg : public CHostedDialog {
 public:
  static constexpr int kChange = 1;
  static constexpr int kBind = 2;

  // Runs the signing window modally for the seat and the rows; its result.
  using SignRunner = std::function<int(const std::string& seat, const ArrayListMsg& rows)>;
  static void SetSignRunner(SignRunner runner);

  CBusiTypeDlg(CWnd* parent, bool hosted);

  CDataComb& SeatCombo() { return m_seats; }
  CColCtrlList& BusiList() { return m_list; }
  bool IsSeatBound(const std::string& seat) const;

  bool LoadSeats();
  void OnSeatChange();
  void ToggleTick(int row, int column);
  void SubmitChange(int kind);
  // The request rows (busi_id, legal_id) of every open-to-be row; their
  // number.
  int CollectBusiRows(ArrayListMsg& out);
  bool CheckLegalDocs(const ArrayListMsg& requestRows);

 protected:
  BOOL OnInitDialog() override;
  void ApplyColors() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnSeatSelected() { OnSeatChange(); }
  afx_msg void OnBind() { SubmitChange(kBind); }
  afx_msg void OnModify() { SubmitChange(kChange); }
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  struct Seat {
    std::string memberId;
    bool bound = false;
  };
  bool QueryBusiList(const std::string& seat);
  void FillBusiList();
  void UpdateButtons();

  std::vector<Seat> m_seatTable;
  std::map<std::string, ArrayListMsg> m_busiLists;  // by seat
  CDataComb m_seats;
  CColCtrlList m_list;
};
