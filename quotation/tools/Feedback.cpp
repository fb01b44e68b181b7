/*
 * Collects a user's message, puts the program header, the chosen kind and the local time before
 * it, and sends the result as one binary request through the active frame. Submitting keeps the
 * composed text in m_last, builds the packet from it, then empties the edit for the next message.
 */
#include "quotation/tools/Feedback.h"

#include <string.h>
#include <time.h>

#include "quotation/shell/ChildFrame.h"
#include "quotation/tools/ToolSupport.h"

CAdvance::CAdvance(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

// The length counts the closing NUL. A text of 10 bytes gives length 11, (11 + 7) / 8 = 2 units
// and a request of 20 + 16 = 36 bytes.
std::vector<uint8_t> CAdvance::BuildRequest(const CString& text) {
  const uint32_t length = static_cast<uint32_t>(text.GetLength()) + 1;
  const uint16_t units = static_cast<uint16_t>((length + 7) / 8);
  std::vector<uint8_t> request(20 + 8 * static_cast<size_t>(units), 0);
  const uint16_t type = RequestType;
  memcpy(request.data(), &type, 2);
  memcpy(request.data() + 4, &length, 4);
  memcpy(request.data() + 16, &units, 2);
  // Only the characters are copied; the NUL and the padding come from the zero-filled vector.
  memcpy(request.data() + 20, text.GetString(), length - 1);
  return request;
}

CString CAdvance::ProgramHeader() {
  char module[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  CString header;
  header.Format("%s %s", AfxGetAppName() ? AfxGetAppName() : "Quotation", module);
  return header;
}

BOOL CAdvance::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CheckDlgButton(FirstKind, BST_CHECKED);
  return TRUE;
}

void CAdvance::OnOK() {
  static const char* const kinds[] = {"我要建议\r\n", "我的意见\r\n", "报告BUG\r\n", "报告不能连接服务器\r\n"};
  CString kind;
  // The button ids run on from FirstKind in the order of the kinds table, so both must change
  // together.
  for (UINT i = 0; i < 4 && kind.IsEmpty(); ++i)
    if (IsDlgButtonChecked(FirstKind + i)) kind = kinds[i];
  CString content;
  GetDlgItemText(ContentEdit, content);
  CWnd* edit = GetDlgItem(ContentEdit);
  // An empty message is not sent; the focus returns to the edit.
  if (content.IsEmpty()) {
    if (edit) edit->SetFocus();
    return;
  }
  char stamp[32] = {};
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y/%m/%d-%H:%M:%S", &local);
  m_last = m_strHeader + "\r\n" + kind + stamp + "\r\n" + content + "\r\n\r\n\r\n\r\n";
  const std::vector<uint8_t> request = BuildRequest(m_last);
  if (CQVChildFrame* frame = tools::ActiveFrame())
    frame->SendRequestPacket(request.data(), static_cast<int>(request.size()), 0, 1);
  SetDlgItemText(ContentEdit, "");
  if (edit) edit->SetFocus();
}

BOOL CAdvance::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ClearButton && HIWORD(wParam) == BN_CLICKED) {
    SetDlgItemText(ContentEdit, "");
    if (CWnd* edit = GetDlgItem(ContentEdit)) edit->SetFocus();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}
