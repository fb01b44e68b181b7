#pragma once
// The combo boxes of the client. CBaseComboBox gives a combo the client's
// skin: a two-line frame in the scheme colours, a flat drop button with its
// own triangle, a drop-down list widened to its longest entry, and reloading
// of its colours on a scheme change. CAutoComplete rebuilds its list from
// the typed text while the user types and restores the full list on the
// next click.
#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

#include "client/controls/CustomBorder.h"

constexpr COLORREF kComboArrowDefault = 0x00FFFFFF;
constexpr COLORREF kComboButtonDefault = 0x00B16000;

// The size of the down triangle of a drop button of that width and height:
// width 0.4 of the button made odd, height half of it rounded up.
SIZE ComboArrowSize(int buttonWidth);

class CBaseComboBox : public CComboBox, public CCustomBorder {
 public:
  CBaseComboBox();
  ~CBaseComboBox() override;

  virtual void FillItems() {}
  virtual void LoadColors();
  // Does not subclass: the frame is redrawn from the combo's own procedure.
  void Attach(HWND hwnd) override;
  void DrawBorder() override;

  // Inserts the text at the index (between 0 and the entry count) and
  // gives that index the data; the insertion's result.
  int InsertItemData(int index, const char* text, int data);
  // The comparison-operator text of the code, with the code as data.
  int InsertCodeItem(int index, int code);
  // The data of the selected entry, 0 when nothing is selected.
  int GetCurItemData() const;
  void SetArrowColor(COLORREF color);
  void SetButtonColor(COLORREF color);
  // Widens the list to its longest entry (as when it drops down).
  void AdjustDroppedWidth();

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawDropButton(HDC dc, const RECT& button, bool pressed);
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg BOOL OnSetFocusReflect();
  afx_msg BOOL OnDropDownReflect();
  DECLARE_MESSAGE_MAP()

 protected:
  HBRUSH m_arrowBrush = nullptr;
  HBRUSH m_buttonBrush = nullptr;
};

// One candidate entry of an auto-complete combo: display text and data.
using ComboCandidate = std::pair<std::string, int>;

class CAutoComplete : public CBaseComboBox {
 public:
  // Appends the entries that match the typed text; none here.
  virtual void CollectCandidates(std::vector<ComboCandidate>& candidates, const std::string& typed) {}
  // Rebuilds the full entry list; nothing here.
  virtual void ReloadItems(bool reselect) {}
  BOOL PreTranslateMessage(MSG* msg) override;
  bool IsListRebuilt() const { return m_listRebuilt != 0; }

 protected:
  afx_msg BOOL OnEditUpdateReflect();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  unsigned char m_armed = 0;
  int m_listRebuilt = 0;
  // Set while the combo changes its own list or text, which is no typing.
  bool m_rebuilding = false;
};
