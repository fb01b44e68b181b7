// Stand-in of the column caption dialog: shows nothing and answers what its
// test control holds (Cancel, unless a test set an answer).
#include "client/shell/ListColumnDlg.h"

#include "client/foundation/MessageBoxSeam.h"

#include "client/shell/tests/ListColumnDlgControl.h"

namespace {
struct Answer {
  int result = IDCANCEL;
  std::string caption;
  int calls = 0;
  std::string shown;
};
Answer& TheAnswer() {
  static Answer answer;
  return answer;
}
}  // namespace

CTestListColSetDlg::CTestListColSetDlg(CString& caption, CWnd* parent) : m_caption(caption), m_parent(parent) {}

int CTestListColSetDlg::DoModal() {
  Answer& answer = TheAnswer();
  ++answer.calls;
  answer.shown = m_caption.GetString();
  if (answer.result == IDOK) m_caption = answer.caption.c_str();
  return answer.result;
}

void ListColumnDlgControl::SetAnswer(int result, const std::string& caption) {
  TheAnswer().result = result;
  TheAnswer().caption = caption;
}

int ListColumnDlgControl::Calls() { return TheAnswer().calls; }

std::string ListColumnDlgControl::LastShownCaption() { return TheAnswer().shown; }

void ListColumnDlgControl::Reset() { TheAnswer() = Answer(); }
