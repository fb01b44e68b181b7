// Registration of the message names of this module.
#include "quotation/foundation/config/RegisteredMessages.h"

#include <stdio.h>

#include "platform/winuser.h"

namespace {

// Indexed by MessageId, so the order must follow the enumeration. Too many names fail to compile,
// but too few would leave null pointers at the end.
const char* const Names[(int)MessageId::Count] = {
    "QEL Comm Data",
    "QEL VPK HqjyData",
    "QEL WINDOW DATA EXCHANGE",
    "QEL_ALL_MSG_DATA",
    "QEL PRINT ONPRINT",
    "QEL_PARENT_MSG",
    "DOWNLOAD_QV_MESSAGE",
    "WM_USER+6",
    "QV_MENU_SELECT_MSG",
    "FloatToolBarRegMessage",
    "ShowToolBarRegMessage",
    "QEL_GET_QELMAIN",
    "QEL_OPEN_DETAIL_REPORT",
    "Open DataTip",
    "BCGM_ONCHANGE_ACTIVE_TAB",
    "BCGM_ONRBUP_ACTIVE_TAB",
    "Compile Data",
    "Compile Update Data",
    "Compile Drag Data",
    "QEL_ZiXun_Data_Request",
    "QEL_DOWNLOADDATA_MSG",
    "QEL_DOWNLOADDATA_Other_MSG",
    "QEL NumEdit EditUpdate",
    "DLL MSG NOTIFY",
};

}  // namespace

// Message maps hold the addresses of these elements, which are zero until RegisterAll has run.
UINT RegisteredMessageNumbers[(int)MessageId::Count];

namespace {

// Registers every name on first use, whichever comes first: the module's
// load or a caller's static initialiser.
void RegisterAll() {
  static bool registered = false;
  if (registered) return;
  for (int i = 0; i < (int)MessageId::Count; ++i) RegisteredMessageNumbers[i] = RegisterWindowMessage(Names[i]);
  registered = true;
}

struct LoadTimeRegistration {
  LoadTimeRegistration() { RegisterAll(); }
};
// Exists for its constructor, which registers the names while the module's statics are
// initialised.
const LoadTimeRegistration g_registration;

}  // namespace

const char* RegisteredMessageName(MessageId id) {
  int index = (int)id;
  return index >= 0 && index < (int)MessageId::Count ? Names[index] : "";
}

UINT RegisteredMessage(MessageId id) {
  int index = (int)id;
  // The comma expression registers first, so a static initialiser running before g_registration
  // still gets a real number. Ids out of range, Count included, give 0.
  return index >= 0 && index < (int)MessageId::Count ? (RegisterAll(), RegisteredMessageNumbers[index]) : 0;
}

void CodeOfUserSixParameter(WPARAM wParam, char code[7]) {
  char digits[32];
  // Pads to at least six digits: 0x600 becomes "000600", while 0x1234567 gives seven digits and
  // ends as "234567".
  snprintf(digits, sizeof digits, "%06llX", (unsigned long long)wParam);
  int length = 0;
  while (digits[length]) ++length;
  // More than six digits keep the last six.
  const char* start = length > 6 ? digits + length - 6 : digits;
  // The seventh character copied is the closing NUL.
  for (int i = 0; i < 7; ++i) code[i] = start[i];
}
