#pragma once
// The side and open/close selectors of the order panels: CBSCtrl (buy "买",
// sell "卖") and CKPCtrl (open, close, close today: the values 3, 4, 5), each
// a row of radio buttons in a window of its own class ("BSCtrl", "KPCtrl")
// that dialog templates place as custom controls. A user's choice goes to
// the parent as a message; the scheme-following forms CMyBSCtrl and
// CMyKPCtrl create their buttons when subclassed and follow the colour
// scheme and the fonts.
#include <vector>

#include <afxwin.h>

#include "client/controls/SchemeLink.h"

// Posted to the parent (wParam the control, lParam the side 1 or 2); received
// with a side code, the control selects the opposite side.
constexpr UINT kMsgBuySellChosen = 3039;
// Sent to the parent (wParam the control, lParam 3, 4 or 5).
constexpr UINT kMsgOpenCloseChosen = 3031;
// Posted by the instrument combo: wParam the market kind, lParam the
// instrument kind.
constexpr UINT kMsgInstrumentKindChanged = 3025;

constexpr int kSideNone = 0;
constexpr int kSideBuy = 1;
constexpr int kSideSell = 2;
constexpr int kKindNone = 0;
constexpr int kKindOpen = 3;
constexpr int kKindClose = 4;
constexpr int kKindCloseToday = 5;

// Sent to the parent (wParam the control, lParam 3, 8 or 9).
constexpr UINT kMsgTradeTypeChosen = 3132;
constexpr int kTradeTypeNone = 0;
constexpr int kTradeTypeDeferred = 3;
constexpr int kTradeTypeDelivery = 8;
constexpr int kTradeTypeNeutral = 9;
constexpr UINT kDeferredButtonId = 1365;
constexpr UINT kDeliveryButtonId = 1366;
constexpr UINT kNeutralButtonId = 1367;

constexpr UINT kBuyButtonId = 1419;
constexpr UINT kSellButtonId = 1420;
constexpr UINT kOpenButtonId = 1421;
constexpr UINT kCloseButtonId = 1422;
constexpr UINT kCloseTodayButtonId = 1423;

// What both selectors share: the buttons in a row, their colours and fonts,
// the painting, the focus and the arrow keys.
class CChoiceCtrl : public CWnd {
 public:
  virtual void SetColors(COLORREF background, COLORREF text);
  virtual void SetFonts(HFONT normal, HFONT checked) = 0;
  COLORREF GetBkColor() const { return m_backColor; }
  CButton* Button(int index) { return index >= 0 && index < int(m_buttons.size()) ? m_buttons[index] : nullptr; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  CChoiceCtrl(const char* className, std::vector<CButton*> buttons);
  static void RegisterClassOnce(const char* className);
  static bool Exists(CButton* button) { return button && ::IsWindow(button->GetSafeHwnd()); }
  static bool Checked(CButton* button) { return Exists(button) && button->GetCheck() == BST_CHECKED; }
  // Creates the buttons (the first starts a group), empty, then lays out.
  void CreateButtons(const std::vector<std::pair<const char*, UINT>>& buttons);
  virtual void LayoutButtons() = 0;
  // Each button the font of its state.
  void ApplyButtonFonts(int checkedIndex);
  void SetButtonText(int index, const char* text);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  // Colours and fonts from the schemes, now and at every scheme change.
  void FollowScheme();
  void LoadSchemeColors() { SetColors(SchemeColor("clrbk"), SchemeColor("clrText")); }
  void LoadSchemeFonts() { SetFonts(SchemeFont("System"), SchemeFont("System")); }
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnFontsChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_followsScheme = false;
  std::vector<CButton*> m_buttons;
  COLORREF m_backColor;
  COLORREF m_textColor;
  CBrush m_backBrush;
  HFONT m_normalFont = nullptr;
  HFONT m_checkedFont = nullptr;
};

class CBSCtrl : public CChoiceCtrl {
 public:
  CBSCtrl();
  void SetBS(int side);
  int GetBS() const { return m_side; }
  void SetFonts(HFONT normal, HFONT checked) override;

  CButton m_buyButton;
  CButton m_sellButton;

 protected:
  void LayoutButtons() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnOppositeSide(WPARAM, LPARAM code);
  DECLARE_MESSAGE_MAP()

 protected:
  int m_side = kSideNone;
};

class CMyBSCtrl : public CBSCtrl {
 public:
  void SetCaptions(const CString& buy, const CString& sell);

 protected:
  void PreSubclassWindow() override;
};

class CKPCtrl : public CChoiceCtrl {
 public:
  CKPCtrl();
  void SetKP(int kind);
  int GetKP();
  void EnableButtons(BOOL enable);
  void ShowCloseToday(bool show);
  bool IsCloseTodayShown() const { return m_closeTodayShown; }
  void SetSplitByVisible(bool split);
  void SetFonts(HFONT normal, HFONT checked) override;

  CButton m_openButton;
  CButton m_closeButton;
  CButton m_closeTodayButton;

 protected:
  void LayoutButtons() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnInstrumentKindChanged(WPARAM marketKind, LPARAM instrumentKind);
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_splitByVisible = true;
  bool m_closeTodayShown = true;
};

class CMyKPCtrl : public CKPCtrl {
 public:
  CMyKPCtrl() { m_splitByVisible = false; }
  void SetCaptions(const CString& open, const CString& close, const CString& closeToday);

 protected:
  void PreSubclassWindow() override;
};

// The trade type of an order: deferred ("延期", 3), delivery ("交收", 8) or
// neutral position ("中立仓", 9), in the window class "TradeTypeCtrl".
class CTradeTypeCtrl : public CChoiceCtrl {
 public:
  CTradeTypeCtrl();
  void CreateButtons();
  int GetTradeType();
  void SetTradeType(int type);
  void SetFonts(HFONT normal, HFONT checked) override;
  // Stores the colours; they show at the next repaint.
  void SetColors(COLORREF background, COLORREF text) override;
  void SetTexts(const char* first, const char* second, const char* third);
  BOOL PreTranslateMessage(MSG* msg) override;

  CButton m_deferredButton;
  CButton m_deliveryButton;
  CButton m_neutralButton;

 protected:
  void LayoutButtons() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()
};

class CMyTradeTypeCtrl : public CTradeTypeCtrl {
 public:
  void LoadColors();
  void LoadFonts();

 protected:
  void PreSubclassWindow() override;
};
