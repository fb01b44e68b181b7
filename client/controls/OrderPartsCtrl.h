#pragma once
// The composite control of the order panel: one window over three child
// windows (its parts) that are enabled and disabled together.
#include <afxwin.h>

class COrderPartsCtrl : public CWnd {
 public:
  // The three child windows; any of them may be null.
  void SetParts(CWnd* first, CWnd* second, CWnd* third) {
    m_parts[0] = first;
    m_parts[1] = second;
    m_parts[2] = third;
  }
  CWnd* GetPart(int i) const { return i >= 0 && i < 3 ? m_parts[i] : nullptr; }
  // Enables or disables the three parts together (parts without a window
  // are left alone).
  void EnableParts(bool enable);

 private:
  CWnd* m_parts[3] = {nullptr, nullptr, nullptr};
};
