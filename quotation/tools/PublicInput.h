#pragma once
// The one-line input "输入" (template 10096): the caller gives the caption,
// the prompt, the initial text, the names already in use (none: no check)
// and extra edit styles; OK refuses non-digits in a numeric edit
// (ES_NUMBER), an empty text and a name in use (exact comparison). Main
// thread only.
#include <afxwin.h>

#include <functional>

#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgPublicInput : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10096, PromptLabel = 10245, TextEdit = 10246;

  explicit CDlgPublicInput(CWnd* parent);

  // Copies each text given, keeps the list and the styles, runs the dialog;
  // IDOK when a text was accepted (then Text()).
  INT_PTR Run(const char* caption, const char* prompt, const char* initial, const CStringArray* names, DWORD styles);
  const CString& Text() const { return m_text; }

  BOOL OnInitDialog() override;
  void OnOK() override;

  // Runs once each dialog has opened, from its own modal loop; empty:
  // nothing.
  static void SetOpenedHook(std::function<void(CDlgPublicInput&)> hook);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CString m_caption, m_prompt, m_text;
  DWORD m_styles = 0;
  const CStringArray* m_names = nullptr;
};

namespace tools {
// Runs the input on `parent`; true after OK with `text` the accepted text.
bool AskText(CWnd* parent, const char* caption, const char* prompt, const char* initial, const CStringArray* names,
             DWORD styles, CString& text);
}  // namespace tools
