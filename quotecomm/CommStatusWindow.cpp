// The communication status window.
#include "quotecomm/Communication.h"

namespace quotecomm {

int ShowCommStatusWindow(CSession*, int, HWND) { return 0; }
void CloseStatusWindow() {}

}  // namespace quotecomm
