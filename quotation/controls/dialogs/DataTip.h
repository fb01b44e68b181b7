#pragma once
// The data tip: the market program's one floating help window. A borderless
// pop-up with a 15-pixel title strip, a pin and a close button and a
// multi-line body. It appears after the pointer rested (800 ms), placed
// beside the pointer or at a given point, keeps inside the visible area,
// and hides when the pointer leaves it, a button is pressed elsewhere or a
// key other than F1 or Shift is struck, unless it is pinned. Control tips of
// dialogs live in "DialogTip.cfg" (one section per dialog, one key per
// control id), which the tip seeds with the caption of each control the
// pointer rested on.
#include <afxwin.h>

#include <map>

class CQelButton;

constexpr DWORD DTF_LOCKED = 0x00010000;
constexpr DWORD DTF_CONFIGTEXT = 0x00040000;
constexpr DWORD DTF_PINNED = 0x01000000;
constexpr DWORD DTF_ATPOINT = 0x02000000;
constexpr DWORD DTF_LEFTALIGN = 0x04000000;
constexpr DWORD DTF_RIGHTALIGN = 0x08000000;
constexpr DWORD DTF_HCENTER = 0x10000000;
constexpr DWORD DTF_TOPALIGN = 0x20000000;
constexpr DWORD DTF_BOTTOMALIGN = 0x40000000;
constexpr DWORD DTF_VCENTER = 0x80000000;

// Button ids and pictures of the tip.
constexpr UINT DataTipPinId = 4097;
constexpr UINT DataTipCloseId = 4098;
constexpr UINT DataTipPinOpenBitmap = 28595;
constexpr UINT DataTipPinPushedBitmap = 28594;
constexpr UINT DataTipCloseBitmap = 140;
constexpr UINT DataTipBodyId = 10001;

// The record of a data tip: what "Open DataTip" carries to the tip window,
// and what panes and grids fill for their view's information window (view
// command 30021) or for the tip shown at a point.
struct DataTipInfo {
  int flags = 0;
  CString title, text, extra1, extra2;
  int value = 0;
};

// Tunables the main frame may set from its settings at start.
struct DataTipTunables {
  WORD hoverDelay = 800;
  WORD maxLines = 8;
  int gapX = 14, gapY = 14;
  WORD flipMarginX = 0, flipMarginY = 0;
  int lineHeight = 16;
};
DataTipTunables& DataTipSettings();

class CTipEdit : public CEdit {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CQVDataTip : public CWnd {
  DECLARE_DYNAMIC(CQVDataTip)
 public:
  CQVDataTip();
  ~CQVDataTip() override;

  virtual BOOL CreateTip(CWnd* parent, DWORD style);
  virtual void SetTipStyle(CFont* textFont, CFont* titleFont, const COLORREF* bk, const COLORREF* text,
                           const COLORREF* titleBk, const COLORREF* titleText);
  virtual void Layout(CPoint pt);
  virtual const COLORREF* GetBkColor();
  virtual const COLORREF* GetTextColor();
  virtual const COLORREF* GetTitleBkColor();
  virtual const COLORREF* GetTitleTextColor();
  virtual CQelButton* GetButton(UINT id);
  virtual void RemoveAllButtons();
  virtual void OnTipButton(UINT id);

  void ShowTip(int x, int y, const CString& title, const CString& text, CWnd* owner, DWORD flags);
  void SetTipText(CString text);
  void PopUp();
  void HideTip();
  CQelButton* FindButton(UINT id);
  BOOL DestroyWindow() override;

  // For tests and the gallery.
  DWORD Style() const { return m_style; }
  const CString& Title() const { return m_title; }
  const CString& Text() const { return m_text; }
  int BodyWidth() const { return m_width; }
  int BodyHeight() const { return m_height; }
  CPoint Offset() const { return CPoint(m_dx, m_dy); }
  CEdit* Body() { return (CEdit*)m_pEdit; }
  BOOL TimerPending() const { return m_showTimer != 0; }
  static CQVDataTip* VisibleTip();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  void OnPaint();
  void OnTimer(UINT_PTR id);

  int m_dx, m_dy;
  int m_x = 0, m_y = 0;
  BOOL m_created = FALSE;
  UINT_PTR m_showTimer = 0;
  CString m_title, m_text;
  CRect m_rcEdit;
  int m_width = 130, m_height = 0;
  CFont* m_titleFont = nullptr;
  CFont* m_textFont = nullptr;
  CTipEdit* m_pEdit = nullptr;
  DWORD m_style = 0;
  std::map<WORD, CQelButton*> m_buttons;
};

// The process-wide tip (made and created on first use).
CQVDataTip* GetDataTip();
void SetDataTipStyle(CFont* textFont, CFont* titleFont, const COLORREF* bk, const COLORREF* text,
                     const COLORREF* titleBk, const COLORREF* titleText);
// The entry point of every caller. `wnd` is the control whose caption and id
// are used under DTF_CONFIGTEXT, otherwise the owner for edge placement.
CQVDataTip* PopupDataTip(int x, int y, CString title, CString text, DWORD flags, CWnd* wnd, BOOL hide);
// The full path of "DialogTip.cfg".
CString DialogTipFilePath();
