#pragma once
// The quote session of a child frame: sends the requests of charts and
// tables on the connection that serves their market class (or to the
// local store when none does), and handles what the communication manager
// routes back: failures and logins, notices, containers split into their
// members, answers saved to the local store and broadcast to the views.
// Views receive answers synchronously while the notification's buffer is
// valid and copy what they keep. Main thread only.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StoreLink.h"

namespace commlink {

// Flags of SendToConnection.
constexpr int SendAskStoreToo = 0x0001;
constexpr int SendStoreOnly = 0x0008;
constexpr int SendOwnClassOnly = 0x0400;
// Offsets of the "QEL_GET_QELMAIN" message ids.
constexpr int LoginDoneOffset = 103;
constexpr uint16_t LoginRefusedFlag = 0x0040;

class QuoteSession {
 public:
  explicit QuoteSession(CCommDataManager& manager);

  // The local store session answers requests no connection takes; 0: none.
  void SetStore(CQVDiskCommunication* link, uint32_t session);
  // Whether answers of ordinary types are saved ("自动从本地盘读取数据").
  void SetAutoSave(bool on) { autoSave_ = on; }
  // The frame's own "QEL_GET_QELMAIN" messages: (parameter, value).
  std::function<void(int parameter, LPARAM value)> postToFrame;
  int messageId = 0;

  int SendToConnection(const void* packet, int length, int flags, int marketClass);
  // A notification routed by the manager; 0 for a parameter or no record.
  LRESULT OnQuoteData(WPARAM parameter, quotepackets::CommNotifyData* notify);

  void AddCommDataReceiver(HWND window);
  void RemoveCommDataReceiver(HWND window);

  int broadcasts = 0;
  int saves = 0;

 private:
  void Dispatch(quotepackets::CommNotifyData& notify);
  int HandleLogin(const quotepackets::CommNotifyData& notify, const uint8_t* answer, int length);
  void Save(uint32_t answerId, const uint8_t* answer, int length);
  void Broadcast(quotepackets::CommNotifyData& notify);

  CCommDataManager& manager_;
  CQVDiskCommunication* link_ = nullptr;
  uint32_t storeSession_ = 0;
  bool autoSave_ = true;
  std::vector<HWND> receivers_;
};

}  // namespace commlink
