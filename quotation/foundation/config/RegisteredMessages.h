#pragma once
// The window messages that the market program, its formula library and its
// quote communication library exchange by name.
//
// Each module carries this table and registers every name once, when it is
// loaded (and at the latest on first use), before any of its windows
// exists; the layer gives a name one number for the whole process, so a
// message sent by one library reaches the handlers of another. Message maps
// refer to the numbers by address:
//   ON_REGISTERED_MESSAGE(RegisteredMessageNumbers[int(MessageId::CompileData)], onCompileData)
// Data passed by pointer in lParam stays owned by the sender and is valid
// only while a sent message is handled.
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

enum class MessageId {
  CommData,            // "QEL Comm Data"
  VpkHqjyData,         // "QEL VPK HqjyData"
  WindowDataExchange,  // "QEL WINDOW DATA EXCHANGE"
  AllMsgData,          // "QEL_ALL_MSG_DATA"
  PrintOnPrint,        // "QEL PRINT ONPRINT"
  ParentMsg,           // "QEL_PARENT_MSG"
  DownloadQv,          // "DOWNLOAD_QV_MESSAGE"
  UserSix,             // "WM_USER+6"
  MenuSelect,          // "QV_MENU_SELECT_MSG"
  FloatToolBar,        // "FloatToolBarRegMessage"
  ShowToolBar,         // "ShowToolBarRegMessage"
  GetQelMain,          // "QEL_GET_QELMAIN"
  OpenDetailReport,    // "QEL_OPEN_DETAIL_REPORT"
  OpenDataTip,         // "Open DataTip"
  ChangeActiveTab,     // "BCGM_ONCHANGE_ACTIVE_TAB"
  RightButtonUpTab,    // "BCGM_ONRBUP_ACTIVE_TAB"
  CompileData,         // "Compile Data"
  CompileUpdateData,   // "Compile Update Data"
  CompileDragData,     // "Compile Drag Data"
  InformationRequest,  // "QEL_ZiXun_Data_Request"
  DownloadData,        // "QEL_DOWNLOADDATA_MSG"
  DownloadDataOther,   // "QEL_DOWNLOADDATA_Other_MSG"
  NumEditUpdate,       // "QEL NumEdit EditUpdate"
  DllNotify,           // "DLL MSG NOTIFY"
  Count
};

// The numbers of this module, indexed by MessageId; filled when the module
// is loaded.
extern UINT RegisteredMessageNumbers[(int)MessageId::Count];

const char* RegisteredMessageName(MessageId id);
UINT RegisteredMessage(MessageId id);

// The key record that "QEL_PARENT_MSG" carries in lParam when a window
// hands a key up to the window that holds it (a quote table or a page view
// to its splitter, the splitter on to its page, a table to its panel): a
// message record of 32-bit fields, the same bytes for every sender and
// every reader. The reader may change the key; a nonzero answer ends the
// key's handling.
struct ParentKeyRecord {
  uint32_t window;   // 0 (the sender is wParam)
  uint32_t kind;     // WM_KEYDOWN
  uint32_t key;      // the virtual key
  uint32_t keyData;  // the key message's lParam
  uint32_t time;
  int32_t x, y;
};
static_assert(sizeof(ParentKeyRecord) == 28, "the key record is 28 bytes");
static_assert(offsetof(ParentKeyRecord, kind) == 4 && offsetof(ParentKeyRecord, key) == 8 &&
                  offsetof(ParentKeyRecord, keyData) == 12 && offsetof(ParentKeyRecord, y) == 24,
              "the key record's fields are 32 bits each");
// The record of a key down.
inline ParentKeyRecord KeyDownRecord(UINT key, LPARAM keyData = 0) {
  ParentKeyRecord record{};
  record.kind = 0x0100;  // WM_KEYDOWN
  record.key = key;
  record.keyData = static_cast<uint32_t>(keyData);
  return record;
}

// The largest download step that "DOWNLOAD_QV_MESSAGE" carries.
constexpr WPARAM LastDownloadStep = 1000;
// The instrument code that "WM_USER+6" carries in its first parameter: its
// hexadecimal digits, padded with "0" on the left to six characters.
void CodeOfUserSixParameter(WPARAM wParam, char code[7]);
