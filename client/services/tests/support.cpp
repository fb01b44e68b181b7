/*
 * Puts a recording presenter in place of the shell's message box presenter for as long as a
 * recorder lives. The boxes and the answer are static, because the presenter is a plain function.
 * Two recorders alive at once would share them, and the first one destroyed would end the
 * recording.
 */
#include "client/services/tests/support.h"

#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"

namespace servicestest {
namespace {
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  BoxRecorder::Boxes().push_back({text, caption});
  return BoxRecorder::Answer();
}
}  // namespace

BoxRecorder::BoxRecorder() {
  Boxes().clear();
  Answer() = IDOK;
  MessageBoxStandIn::Reset();
  SetShellMessageBoxPresenter(&RecordBox);
}

BoxRecorder::~BoxRecorder() {
  SetShellMessageBoxPresenter(nullptr);
  MessageBoxStandIn::Reset();
}

std::vector<Box>& BoxRecorder::Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

int& BoxRecorder::Answer() {
  static int answer = IDOK;
  return answer;
}

void Click(CWnd* dialog, int id) {
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
}

std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }

}  // namespace servicestest
