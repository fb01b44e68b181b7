#pragma once
// The prompt window "提示：" (template 10015, modeless): a notice or a long
// message in a read-only rich edit sized to the text, whose web links open
// on a click. A text that begins with "http:" or "www" is a link with
// window settings ("link;width;height;caption"); one holding "html", "<"
// and ">" is a page, written to Setting\Notice.cfg; both hide the text pane
// and its buttons. With an owner's slot the window deletes itself when it
// is destroyed and clears the slot. Main thread only.
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"

class CDlgPrompt : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10015, TextId = 1309, SaveButton = 10060;
  enum TextKind { PlainText = 0, LinkText = 1, HtmlText = 2 };

  // Creates the window at once (hidden until shown).
  CDlgPrompt(CWnd* parent, const CString& text, CDlgPrompt** slot);

  static TextKind KindOf(const CString& text);
  int SetPromptText(const CString& text);
  // SW_SHOW shows only a window with a text; whether it was visible.
  BOOL ShowPrompt(int show);
  const CString& StoredText() const { return m_text; }
  CChatRichEd& TextPane() { return m_edit; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void Layout();
  void SaveAs();

  CChatRichEd m_edit;
  CString m_text;
  CDlgPrompt** m_slot;
};
