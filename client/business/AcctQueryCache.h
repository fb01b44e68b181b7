#pragma once
// What the account-service dialogs ask of the server and keep: the outside
// institutions the customer can bind, the customer's fund account, the seat
// list, and the rights of an operator (which instruments, menus and exchanges
// an operator may use). Each helper runs one query; a failed query shows the
// trade handler's failure tip and leaves the holder unchanged.
// User-interface thread only.
#include <map>
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

struct ThirdPartyInst {
  std::string instId;
  std::string instName;
};

struct RightEntry {
  std::string id;
  std::string name;
  int granted = 0;
};

struct OperatorRights {
  std::string memberId;
  std::vector<RightEntry> instruments;
  std::vector<RightEntry> menus;
  std::vector<RightEntry> exchanges;
};

// One seat of the seat list.
struct SeatInfo {
  std::string seatId;
  std::string seatName;
};

class CAcctQueryCache {
 public:
  static CAcctQueryCache& GetInstance();

  // Fills the seat list from the rows of `list` (seat id, seat name); with
  // no such row, from the seat the login answer named (by its member's
  // name), else from the customer's own seat (the member id the customer
  // query answers). False, with the list unchanged, when none gives one.
  bool QuerySeats(const ArrayListMsg& list);
  // Transaction 2203: refills the institutions; the first row is also the
  // default institution. Each of the two queries first drops what another
  // login learned (KeepToLogin), so a failure under a new login leaves
  // nothing of the login before.
  bool QueryThirdPartyInsts();
  // Transaction 2031: the fund account of the first row.
  bool QueryFundAccount();
  // Appends every candidate menu, instrument and exchange with granted 0;
  // always true.
  bool FillOperatorRightsLists(OperatorRights& out);
  // The candidates, then transaction 1013, whose lists mark what the
  // operator holds.
  bool QueryOperatorRights(const std::string& memberId, const std::string& operatorId, OperatorRights& out);

  // Empties the seats, institutions and fund account learned under another
  // login than the context's now (another customer, or a login naming
  // another seat), so that the lists that fill themselves when empty learn
  // them again for this one.
  void KeepToLogin();

  const std::vector<SeatInfo>& GetSeatList() const { return m_seatList; }
  // What else learns the seats keeps them here.
  void SetSeatList(std::vector<SeatInfo> seats) {
    m_seatList = std::move(seats);
    NoteLearned();
  }
  const std::map<std::string, ThirdPartyInst>& GetInstitutions() const { return m_institutions; }
  const ThirdPartyInst& GetDefaultInst() const { return m_defaultInst; }
  const std::string& GetFundAccount() const { return m_fundAccount; }

 private:
  // Remembers the login the values are learned under.
  void NoteLearned();
  // The customer and the login's seat the values were learned under.
  bool m_learned = false;
  std::string m_learnedUser, m_learnedSeat;
  std::vector<SeatInfo> m_seatList;
  std::map<std::string, ThirdPartyInst> m_institutions;
  ThirdPartyInst m_defaultInst;
  std::string m_fundAccount;
};
