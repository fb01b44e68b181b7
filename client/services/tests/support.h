#pragma once
// Helpers of the account services' window tests: a recorder of the message
// boxes the windows show (answering with a chosen button), and clicks and
// texts of a window's controls.
#include <string>
#include <vector>

#include <afxwin.h>

namespace servicestest {

struct Box {
  std::string text, caption;
};

// Takes every box the client shows from now on, answering `Answer()`.
class BoxRecorder {
 public:
  BoxRecorder();
  ~BoxRecorder();
  static std::vector<Box>& Boxes();
  static int& Answer();
};

void Click(CWnd* dialog, int id);
std::string Text(CWnd* dialog, int id);

}  // namespace servicestest
