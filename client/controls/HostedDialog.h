#pragma once
// A command window that the main window hosts (or shows as a pop-up), made
// from one dialog template: `Create` makes it modeless under a parent,
// Enter in one of its fields closes nothing, and the result lists it names
// take the list style whenever the colours are applied.
#include <initializer_list>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/ListStyle.h"

class CHostedDialog : public CBaseDialog {
 public:
  CHostedDialog(UINT templateId, CWnd* parent, bool hosted)
      : CBaseDialog(templateId, parent, hosted), m_templateId(templateId) {}

  BOOL Create(CWnd* parent) { return CDialog::Create(m_templateId, parent); }

 protected:
  // The lists `ApplyColors` styles (those with a window), named by the
  // derived window's constructor.
  void StyleLists(std::initializer_list<CMulLanListCtl*> lists) { m_styledLists.assign(lists); }
  void ApplyColors() override {
    for (CMulLanListCtl* list : m_styledLists)
      if (list->GetSafeHwnd()) ApplyListStyle(list, 24);
  }
  void OnOK() override {}

 private:
  UINT m_templateId;
  std::vector<CMulLanListCtl*> m_styledLists;
};
