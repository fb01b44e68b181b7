#pragma once
// "经纪信息" (CDlgBrokerList, template 10162, modeless, one at a time):
// follows a broker of the Hong Kong market. A seat number typed (Enter) or
// handed over finds the broker of "broker.ini"; its seats are listed and
// the queue entries of one seat or of all its seats are asked of the quote
// server (type 0x0805, market class 5) and shown in a buy and a sell list.
// The answer is walked within its own length: a block that claims more
// entries than the answer holds ends the walk. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

struct QVHKBroker;

// The four characters of a seat-code field, which need not end with a NUL.
CString SeatCodeText(const char* seat);

class CDlgBrokerList : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10162, SeatEdit = 10036, SeatList = 10317, ChineseName = 10318,
                        EnglishName = 10319, BuyList = 10158, SellList = 16134, EnterButton = 10070;
  static constexpr uint16_t QueueType = answertype::BrokerQueue, AcknowledgeType = answertype::PushBroker;

  // Creates the window at once; `slot` is cleared when it is destroyed.
  CDlgBrokerList(CWnd* parent, CDlgBrokerList** slot);
  ~CDlgBrokerList() override;

  // 0 when no broker has the seat (with the message when asked), else 1.
  int ShowSeat(const char* seat, bool message);
  // The request of the current seat or of all seats; empty without a broker.
  std::vector<uint8_t> BuildRequest();
  // Takes a quote answer's bytes (a copy is kept) and shows it.
  void TakeAnswer(const uint8_t* data, size_t length);
  void RefreshLists();
  CListCtrl& Buys() { return m_buys; }
  CListCtrl& Sells() { return m_sells; }
  CListBox& Seats() { return m_seats; }
  // Every request sent (for the tests and the trace).
  int RequestsSent() const { return m_sent; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { DestroyWindow(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void MakeCurrent(QVHKBroker* broker);
  void SendRequest();
  void Layout();

  CListCtrl m_buys, m_sells;
  CListBox m_seats;
  QVHKBroker* m_broker = nullptr;
  char m_seat[4] = {};
  bool m_allSeats = false;
  uint8_t m_counter = 0;
  std::vector<uint8_t> m_answer;
  CDlgBrokerList** m_slot;
  int m_sent = 0;
};
