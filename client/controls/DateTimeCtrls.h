#pragma once
// Three common controls in the client's look: the date-time picker with the
// skinned edit frame (CBaseDateTimeCtrl), the up-down control with flat
// buttons in colours its owner sets (CBaseSpinButtonCtrl), and the group box
// drawn as two nested one-pixel frames with its caption over them
// (CGroupBox), which a dialog makes for its template's group boxes through a
// group-box list (CGroupBoxList).
#include <vector>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/controls/CustomBorder.h"

class CBaseDateTimeCtrl : public CDateTimeCtrl, public CCustomBorder {
 public:
  void Attach(HWND hwnd) override;
  void LoadColors();

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

constexpr COLORREF kSpinArrowDefault = 0x00FFFFFF;
constexpr COLORREF kSpinButtonDefault = 0x00B16000;

class CBaseSpinButtonCtrl : public CSpinButtonCtrl {
 public:
  static constexpr int kNoButton = -1;
  CBaseSpinButtonCtrl();
  ~CBaseSpinButtonCtrl() override;

  virtual void DrawButtons();
  void SetButtonColor(COLORREF color);
  void SetArrowColor(COLORREF color);
  void SetBkColor(COLORREF color) { m_backColor = color; }
  // The first (up or left) and second (down or right) button.
  void GetButtonRects(RECT& first, RECT& second) const;
  int GetPressedButton() const { return m_pressed; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  HBRUSH m_arrowBrush;
  HBRUSH m_buttonBrush;
  COLORREF m_backColor;
  int m_pressed = kNoButton;
};

class CGroupBox : public CStatic {
 public:
  CGroupBox();
  ~CGroupBox() override;
  virtual void DrawFrame(HDC dc, const RECT* client);
  virtual void DrawCaption(HDC dc, const RECT* client);
  void LoadColors();
  void DeleteBrushes();

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg LRESULT OnUpdateUiState(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  HBRUSH m_outerBrush;
  HBRUSH m_innerBrush;
  COLORREF m_captionBack;
  COLORREF m_captionColor = 0;
};

// The group boxes a dialog made for its template; it owns them.
class CGroupBoxList {
 public:
  ~CGroupBoxList() { ReleaseGroupBoxes(); }
  // Releases the list, then makes a CGroupBox of every direct child that
  // is a group-box button without a permanent window object.
  void SkinGroupBoxes(HWND dialog);
  BOOL SkinGroupBox(HWND child);
  void ReleaseGroupBoxes();
  int Count() const { return int(m_boxes.size()); }

 private:
  std::vector<CGroupBox*> m_boxes;
};
