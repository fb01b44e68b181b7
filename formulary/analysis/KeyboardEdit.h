#pragma once
// The keyboard wizard's edit field: a skinned edit in the wizard's keyboard
// mode. End, Home, Left, Right and Delete edit the text as usual; Backspace
// in an empty field closes the wizard (the owner's BackOut); every other
// key goes to the wizard as a key relay (WM_USER + 10, lParam = the edit),
// and the character an Enter leaves in the queue is dropped. Characters
// type themselves (upper case, by the style); the owner reads every change
// (EN_CHANGE). The text at the last Enter stays as the saved text.
#include "quotation/controls/dialogs/Edits.h"

class CKeyboardEdit : public CQelEdit {
 public:
  static constexpr UINT kEditId = 102;
  static constexpr int kTypedLimit = 8;
  // What the edit asks of the wizard it sits in.
  class Owner {
   public:
    virtual ~Owner() = default;
    // Backspace in the empty field.
    virtual void BackOut() = 0;
  };

  BOOL Create(const RECT& rect, CWnd* parent, Owner* owner);
  CString Text() const;
  void SetText(const CString& text);
  // The caret after the last character.
  void CaretToEnd();
  const CString& SavedText() const { return m_saved; }
  void SetSavedText(const CString& text) { m_saved = text; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool OnKeyDown(UINT key);
  Owner* m_owner = nullptr;
  CString m_saved;
};
