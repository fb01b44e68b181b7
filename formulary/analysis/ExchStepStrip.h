#pragma once
// The strip of step marks beside the evaluation wizard's buttons
// (`CTabCtrlExch`): items side by side over the full height, each as wide as
// its text and 2 pixels apart, drawn in the fixed system font, black when
// normal, red when selected and blue while the pointer is over it. A click
// asks the owner's callback, which accepts (0; the item becomes the
// selected one) or refuses (non-zero). A click beside every item counts for
// the selected item (else the first).
#include <afxwin.h>

#include <memory>
#include <vector>

class CTabCtrlExch : public CWnd {
 public:
  struct tabItem {
    RECT rc{};
    CString strText;
    BYTE nState = 0;  // 0 normal, 1 selected, 2 hot
    int nExtra = 0;
    int nData = 0;
  };
  enum : BYTE { kNormal = 0, kSelected = 1, kHot = 2 };
  // (user value, item index, item data) -> 0 accepts the click.
  using Callback = int (*)(LPARAM user, int index, int data);

  CTabCtrlExch();
  ~CTabCtrlExch() override;

  BOOL Create(CWnd* parent, UINT id, int count, const RECT& rect);
  BOOL SetItem(int index, LPCSTR text, int data, int extra);
  void SetCurSel(int index);
  void SetCurSelByData(int data);
  void SetCallback(Callback callback, LPARAM user) {
    m_pfnCallback = callback;
    m_nUserData = user;
  }
  // Lays the items out over rect (resizing the window to it and showing it),
  // or over the client area when rect is empty.
  void RecalcLayout(const RECT& rect);

  int GetItemCount() const { return (int)m_arItems.size(); }
  const tabItem* GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_arItems[(size_t)index].get() : nullptr;
  }
  // The selected item's index, or -1.
  int GetCurSel() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int HitTest(CPoint point) const;
  void OnPaint();
  void OnMouseMove(CPoint point);
  void OnLButtonUp(CPoint point);
  // Hot items become normal again; false when none was hot.
  bool ClearHot();

  std::vector<std::unique_ptr<tabItem>> m_arItems;
  COLORREF m_crBack;
  COLORREF m_crNormal = RGB(0, 0, 0);
  COLORREF m_crSelected = RGB(255, 0, 0);
  COLORREF m_crHot = RGB(0, 0, 255);
  Callback m_pfnCallback = nullptr;
  LPARAM m_nUserData = 0;
};
