#pragma once
// The customizable toolbar's additions to the toolbar control's customize
// dialog: a label-mode box under the dialog's own controls, the two button
// lists drawn by the toolbar (icon cell, label, drop-down mark, separator
// line) and the toolbar's name in the caption. The toolbar attaches it to
// the dialog as the dialog's window is made.
#include <afxwin.h>

class CToolBarEx;

constexpr UINT IDC_LABEL_MODE = 1000, IDC_ICON_SIZE = 1001;

class CCustomizeDialog : public CWnd {
  DECLARE_DYNAMIC(CCustomizeDialog)
 public:
  CCustomizeDialog(CToolBarEx* toolBar, int labelMode, int iconSize);

  CToolBarEx* m_pToolBar;
  CComboBox m_iconBox;
  CComboBox m_labelBox;
  CStatic m_iconCaption;
  CStatic m_labelCaption;
  int m_labelMode;
  int m_iconSize;
  COLORREF m_clrHighlightText, m_clrText, m_clrHighlight, m_clrFace, m_clrGrayText, m_clrShadow, m_clrHilite;

  void SetLabelMode(int mode);
  void SetIconSize(int size);
  CSize ImageSize() const;
  // The item data's parts: the toolbar record (-1 for none), the image, and
  // whether the item is a separator or dimmed.
  struct ItemData {
    int record;
    int image;
    bool separator, dimmed;
  };
  ItemData Decode(DWORD data) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  void ReadColours();
  void OnInitDialog();
  void DrawListItem(DRAWITEMSTRUCT* item);
};
