#pragma once
// "用户反馈" (CAdvance, template 1244, modal): a suggestion, an opinion, an
// error report or a report that the server cannot be reached, sent to the
// quote server as one request (type 3092, market class 1) through the
// active page frame: the header that describes the program, the kind, the
// local time and the content. The dialog stays open after each
// submission. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class CAdvance : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 1244, FirstKind = 1000, ContentEdit = 1004, ClearButton = 1008;
  static constexpr uint16_t RequestType = 3092;

  explicit CAdvance(CWnd* parent = nullptr);
  CString m_strHeader;

  // The request of a text: the 20-byte head and the text with its NUL,
  // padded to whole 8-byte units.
  static std::vector<uint8_t> BuildRequest(const CString& text);
  // The program's header: its file name and where it runs from.
  static CString ProgramHeader();
  // What the last submission sent (for the tests and the trace).
  const CString& LastText() const { return m_last; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CString m_last;
};
