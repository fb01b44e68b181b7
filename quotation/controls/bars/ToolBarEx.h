#pragma once
// The customizable toolbar: buttons the user adds, removes and reorders in
// the toolbar's customize dialog, text labels in three modes (one mode for
// the whole process, kept in the profile) and two icon sizes. The layout
// after every customization is written under the program's registry key and
// into the profile.
#include <afxcmn.h>
#include <afxext.h>
#include <afxtempl.h>

#include "quotation/controls/bars/ToolBarLayout.h"

struct CToolBarButtonInfo {
  TBBUTTON button{};
  CString text;
  BOOL shownByDefault = FALSE;
};

extern int g_toolbarLabelMode;
extern int g_toolbarIconSize;  // 0 small, 1 large
extern CSize g_smallButtonImage, g_largeButtonImage;
extern int g_toolbarCount;

extern const char* const ToolbarStateKey;

// The overflow arrows of the vertical bars (images 18 and 19 of bitmap
// 16129, 9 pixels wide, magenta as mask): made by the first toolbar, gone
// with the last; empty when the program has no such bitmap.
constexpr UINT ToolbarArrowBitmapId = 16129;
extern CImageList g_toolbarArrowImages;
// The height kept at the bottom of a vertical bar for the overflow arrows.
constexpr int ToolbarOverflowBand = 50;

// A toolbar bitmap resource whose colour-table entries black, grey 128,
// grey 192 and white become the system's button text, shadow, face and
// highlight colours, stretched into a bitmap of width x height; null when
// the resource or the bitmap cannot be had.
HBITMAP LoadMappedBitmap(HINSTANCE instance, UINT resource, int width, int height);

class CToolBarEx : public CToolBar {
  DECLARE_DYNAMIC(CToolBarEx)
 public:
  CToolBarEx();
  ~CToolBarEx() override;

  virtual BOOL HasButtonText(UINT command) { return TRUE; }
  void BuildButtonRecords(const CArray<CToolBarButtonInfo, const CToolBarButtonInfo&>* extra = nullptr);
  void ApplyLabelToButton(int record);
  void SetLabelMode(int mode, bool refresh);
  void SetIconSize(int size, bool refresh);
  // Writes the layout to the registry value "ToolBars-<bar id>" (icon size
  // and label mode first) and copies it into the profile.
  void SaveToolbarState();
  // Back to the buttons of the resource, no labels, small icons.
  void ResetButtons();
  // Loads the bar's bitmap into the image list the control draws from; 0
  // (the old images kept) when the bitmap is missing.
  BOOL ReloadButtonImages();

  // Layout: the right margin is 0 while aligned top or bottom and 60
  // otherwise (a vertical bar keeps it at its bottom for overflow arrows).
  void SetRightMarginForAlignment();
  virtual void AdjustInsideRect(CRect& rect, BOOL horizontal);
  // The bar's size for a layout mode and length; with LM_COMMIT the wrap
  // marks are written back and embedded controls placed, shown or hidden.
  CSize LayoutButtons(DWORD mode, int length);
  // One button as stored: the control's description with the enabled bit
  // turned into a disabled one. Writing it back replaces the button only
  // when it changed, and repaints only its place when its kind and, for a
  // separator, its width stayed.
  TBBUTTON GetButtonData(int index);
  void SetButtonData(int index, const TBBUTTON& button);
  void DrawBorders(CDC* dc, CRect& rect) override;
  void DrawGripper(CDC* dc, const CRect& rect) override;
  // The overflow menu of a vertical bar: the buttons that end below the
  // arrows' band, in bar order; false when none is cut off.
  BOOL BuildOverflowMenu(CMenu& menu);
  // Whether a press at `point` (client) opens the overflow menu.
  BOOL InOverflowBand(CPoint point);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;

  CMapStringToPtr* m_labelIndex = nullptr;
  BOOL m_hideControlsVertical = TRUE;
  int m_defaultButtonCount = 0;
  CString m_stateKey;
  CString m_stateValueName;
  CArray<CToolBarButtonInfo, const CToolBarButtonInfo&> m_buttons;
  COLORREF m_clrHilite, m_clrShadow, m_clrFace;
  int m_barId = -1;
  CImageList m_images;
  // The customize dialog's additions while the dialog runs.
  class CCustomizeDialog* m_pCustomize = nullptr;

 protected:
  void SetColours();
  void Refresh();
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL HandleNotify(NMHDR* header, LRESULT* result);
  void PaintNonClient();
  void PaintPlaceholderBands(CDC* dc);
};

class CQVCJToolBar : public CToolBarEx {
  DECLARE_DYNAMIC(CQVCJToolBar)
 public:
  virtual BOOL LoadBar(int barId);
};
