#pragma once
// The button strip that list panels (storage, funds, pre-orders) keep in the
// corner of their lists: it lines its buttons up from the left and passes
// their clicks (ids 3118 to 3135) on to its owner panel as messages of those
// numbers; Tab inside it gives the focus back to the owner.
//
// The buttons are made by the owner with the strip as their parent and
// handed to it with AddChild; the strip never destroys them.
#include <vector>

#include "client/controls/BaseDialog.h"

class CScrollPanelDlg : public CBaseDialog {
 public:
  explicit CScrollPanelDlg(CWnd* parent = nullptr);

  // Makes the strip (template 104) as a shown child of `parent`, with the
  // owner that hears its commands.
  BOOL CreateStrip(CWnd* parent, CWnd* owner);
  void SetOwnerWnd(CWnd* owner) { m_owner = owner; }
  CWnd* GetOwnerWnd() const { return m_owner; }
  void AddChild(CWnd* child) { m_children.push_back(child); }
  // Lines the children up from the left: x from 5, each moved 1 pixel
  // below the client top with the client height less that, its width
  // kept, 8 pixels apart.
  void LayoutChildren();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Enter and Esc inside the strip close nothing.
  void OnOK() override {}
  void OnCancel() override {}
  // The children take the scheme's "System" font.
  void ApplyFonts() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CWnd*> m_children;
  CWnd* m_owner = nullptr;
};
