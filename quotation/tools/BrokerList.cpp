/*
 * Shows the order queue of a Hong Kong broker's seats in a modeless dialog, with buy entries in
 * one list and sell entries in the other. A seat typed, picked in the seat list or passed to
 * ShowSeat settles the broker and the seat. SendRequest then sends a binary packet through the
 * active frame, and the reply comes back as a window message that WindowProc passes to TakeAnswer.
 * RefreshLists rebuilds both lists from that stored reply, filtered by the seat choice shared by
 * all these steps.
 */
#include "quotation/tools/BrokerList.h"

#include <string.h>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/tools/ToolSupport.h"

namespace {

// Packet sizes in bytes. The 20-byte head serves requests as well as answers; a block head is a
// 4-byte seat code plus a 4-byte entry count.
constexpr int EntrySize = 12, BlockHeadSize = 8, AnswerHeadSize = 20;

void AddColumns(CListCtrl& list) {
  list.InsertColumn(0, "代码", LVCFMT_LEFT, 60);
  list.InsertColumn(1, "名称", LVCFMT_LEFT, 120);
  list.InsertColumn(2, "档数", LVCFMT_LEFT, 40);
  list.InsertColumn(3, "个数", LVCFMT_LEFT, 40);
}

}  // namespace

// A seat code fills up to four bytes and may lack a terminator, so the length is capped at 4. Null
// gives an empty string.
CString SeatCodeText(const char* seat) { return seat ? CString(seat, static_cast<int>(strnlen(seat, 4))) : CString(); }

// Create runs OnInitDialog before the constructor returns, so the controls are ready for the
// caller at once. The slot must outlive the window, as PostNcDestroy writes to it.
CDlgBrokerList::CDlgBrokerList(CWnd* parent, CDlgBrokerList** slot) : CQelBaseDialog(TemplateId, parent), m_slot(slot) {
  Create(TemplateId, parent);
}

CDlgBrokerList::~CDlgBrokerList() { platform::ReleaseId(this); }

void CDlgBrokerList::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, BuyList, m_buys);
  DDX_Control(dx, SellList, m_sells);
  DDX_Control(dx, SeatList, m_seats);
}

BOOL CDlgBrokerList::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  AddColumns(m_buys);
  AddColumns(m_sells);
  Layout();
  return TRUE;
}

// Set m_seat before calling, because the last step selects its row. Null empties the whole
// display. The broker is kept by pointer, not copied.
void CDlgBrokerList::MakeCurrent(QVHKBroker* broker) {
  m_buys.DeleteAllItems();
  m_sells.DeleteAllItems();
  m_broker = broker;
  SetDlgItemText(ChineseName, broker ? CString(broker->nameC, static_cast<int>(strnlen(broker->nameC, 36))) : "");
  SetDlgItemText(EnglishName, broker ? CString(broker->nameE, static_cast<int>(strnlen(broker->nameE, 36))) : "");
  m_seats.ResetContent();
  if (!broker) return;
  m_seats.AddString("All");
  for (const auto& seat : broker->seats) m_seats.AddString(SeatCodeText(seat.data()));
  m_seats.SelectString(-1, SeatCodeText(m_seat));
}

int CDlgBrokerList::ShowSeat(const char* seat, bool message) {
  memset(m_seat, 0, sizeof m_seat);
  if (seat) memcpy(m_seat, seat, strnlen(seat, 4));
  QVHKBroker* broker = FindHKBroker(SeatCodeText(m_seat));
  if (!broker) {
    if (message) MessageBox("无此经纪席位号，请校对后重新输入!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  if (broker != m_broker) MakeCurrent(broker);
  else m_seats.SelectString(-1, SeatCodeText(m_seat));
  // SelectString raises no LBN_SELCHANGE, so the request has to be sent here.
  SendRequest();
  return 1;
}

// Builds the head (type at 0, counter at 2, this window's id at 4, seat count at 16) followed by 4
// bytes per seat. All seats of a three-seat broker give 20 + 4 * 3 = 32 bytes. Without a broker
// the result is empty and SendRequest stops.
std::vector<uint8_t> CDlgBrokerList::BuildRequest() {
  std::vector<uint8_t> request;
  if (!m_broker) return request;
  ++m_counter;
  const uint16_t count = m_allSeats ? static_cast<uint16_t>(m_broker->seats.size()) : 1;
  request.assign(AnswerHeadSize + 4 * static_cast<size_t>(count), 0);
  const uint16_t type = QueueType;
  memcpy(request.data(), &type, 2);
  request[2] = m_counter;
  const uint32_t key = platform::IdOf(this);
  memcpy(request.data() + 4, &key, 4);
  memcpy(request.data() + 16, &count, 2);
  if (m_allSeats) {
    for (size_t i = 0; i < m_broker->seats.size(); ++i)
      memcpy(request.data() + AnswerHeadSize + 4 * i, m_broker->seats[i].data(), 4);
  } else {
    memcpy(request.data() + AnswerHeadSize, m_seat, 4);
  }
  return request;
}

void CDlgBrokerList::SendRequest() {
  const std::vector<uint8_t> request = BuildRequest();
  if (request.empty()) return;
  ++m_sent;
  if (CQVChildFrame* frame = tools::ActiveFrame())
    frame->SendRequestPacket(request.data(), static_cast<int>(request.size()), 2, 5);
}

// Copies the bytes, so the caller's buffer need not outlive the call.
void CDlgBrokerList::TakeAnswer(const uint8_t* data, size_t length) {
  m_answer.assign(data, data + length);
  RefreshLists();
}

void CDlgBrokerList::RefreshLists() {
  m_buys.DeleteAllItems();
  m_sells.DeleteAllItems();
  if (m_answer.size() < AnswerHeadSize || !m_broker) return;
  int32_t blocks = 0;
  memcpy(&blocks, m_answer.data() + 16, 4);
  size_t at = AnswerHeadSize;
  for (int32_t b = 0; b < blocks && at + BlockHeadSize <= m_answer.size(); ++b) {
    const char* seat = reinterpret_cast<const char*>(m_answer.data() + at);
    int32_t entries = 0;
    memcpy(&entries, m_answer.data() + at + 4, 4);
    // Refuses a count the remaining bytes can't hold. With 52 bytes and a block at 20, 24 bytes
    // follow its head: 2 entries pass, 3 end the loop. The loop condition keeps the subtraction
    // from wrapping.
    if (entries < 0 || static_cast<size_t>(entries) > (m_answer.size() - at - BlockHeadSize) / EntrySize) break;
    const bool shown = m_allSeats || memcmp(seat, m_seat, 4) == 0;
    const uint8_t* entry = m_answer.data() + at + BlockHeadSize;
    for (int32_t e = 0; shown && e < entries; ++e, entry += EntrySize) {
      const auto orders = static_cast<int8_t>(entry[10]);
      if (orders == 0) continue;
      CodeInfo code;
      memcpy(&code, entry, sizeof code);
      CListCtrl& list = entry[8] ? m_buys : m_sells;
      const int row = list.InsertItem(list.GetItemCount(), code.GetCode());
      StockUserInfo* stock = GetStockByCodeInfo(&code, 1);
      list.SetItemText(row, 1, stock ? stock->GetName() : CString());
      CString text;
      text.Format("%d", static_cast<int8_t>(entry[9]));
      list.SetItemText(row, 2, text);
      text.Format("%d", orders);
      list.SetItemText(row, 3, text);
    }
    // Advances by the full block even when its seat is filtered out, otherwise the next head would
    // be read from the wrong place.
    at += BlockHeadSize + static_cast<size_t>(entries) * EntrySize;
  }
}

void CDlgBrokerList::OnOK() {
  // Enter in the seat edit
  CString typed;
  GetDlgItemText(SeatEdit, typed);
  QVHKBroker* broker = FindHKBroker(typed);
  if (!broker) {
    MessageBox("无此经纪席位号，请校对后重新输入!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Written only after the lookup succeeds, so a refused entry leaves the current seat alone.
  memset(m_seat, 0, sizeof m_seat);
  memcpy(m_seat, typed.GetString(), std::min(4, typed.GetLength()));
  if (broker != m_broker) MakeCurrent(broker);
  SendRequest();
}

BOOL CDlgBrokerList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == SeatList && HIWORD(wParam) == LBN_SELCHANGE) {
    const int index = m_seats.GetCurSel();
    // Row 0 is "All" and row i is seat i - 1, so an index equal to the seat count is still valid.
    // This relies on the list box keeping insertion order.
    if (!m_broker || index < 0 || index > static_cast<int>(m_broker->seats.size())) return TRUE;
    if (index == 0) {
      m_allSeats = true;
    } else {
      m_allSeats = false;
      memcpy(m_seat, m_broker->seats[static_cast<size_t>(index - 1)].data(), 4);
    }
    m_buys.DeleteAllItems();
    m_sells.DeleteAllItems();
    SendRequest();
    return TRUE;
  }
  // the hidden default button: Enter's click (its drawn press is no command)
  if (LOWORD(wParam) == EnterButton && (!lParam || HIWORD(wParam) == BN_CLICKED)) {
    OnOK();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgBrokerList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CommData)) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // At least two bytes are needed to read the type below.
    if (!note || note->status != 4 || note->total < 2) return 0;
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (!data) return 0;
    uint16_t type = 0;
    memcpy(&type, data, 2);
    if (type == AcknowledgeType) return 1;
    if (type != QueueType) return 0;
    TakeAnswer(data, static_cast<size_t>(note->total));
    return 1;
  }
  if (message == WM_CLOSE) {
    // the window goes, and with it the one instance
    CQelBaseDialog::WindowProc(message, wParam, lParam);
    if (::IsWindow(GetSafeHwnd())) DestroyWindow();
    return 0;
  }
  const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) Layout();
  return result;
}

void CDlgBrokerList::Layout() {
  // WM_SIZE can arrive before the controls are attached.
  if (!::IsWindow(m_buys.GetSafeHwnd())) return;
  CRect client, seats, buys;
  GetClientRect(&client);
  m_seats.GetWindowRect(&seats);
  m_buys.GetWindowRect(&buys);
  ScreenToClient(&seats);
  ScreenToClient(&buys);
  m_seats.MoveWindow(seats.left, seats.top, seats.Width(), client.bottom - 10 - seats.top);
  const int left = seats.right + 15;
  // Splits what is left of the seat list evenly. With client.right 600 and left 100, (600 - 100 -
  // 28 - 15) / 2 gives 228, so the sell list starts at 343.
  const int width = std::max(20, (client.right - left - 28 - 15) / 2);
  m_buys.MoveWindow(left, buys.top, width, client.bottom - 10 - buys.top);
  m_sells.MoveWindow(left + width + 15, buys.top, width, client.bottom - 10 - buys.top);
  if (CWnd* label = GetDlgItem(10320)) {
    CRect text;
    label->GetWindowRect(&text);
    ScreenToClient(&text);
    label->MoveWindow(left + width + 15, text.top, text.Width(), text.Height());
  }
}

// The dialog deletes itself here, so it must be created with new. The slot is cleared only if it
// still points to this object, sparing a successor.
void CDlgBrokerList::PostNcDestroy() {
  platform::ReleaseId(this);
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  delete this;
}
