/*
 * Runs rows of radio buttons for choosing a side, an open/close kind or a trade type, and tells
 * the parent window about a click. The base control handles painting, colours, fonts and focus,
 * while the derived controls supply the widths and the mapping between buttons and values. A click
 * arrives in OnCommand, which first updates checks and fonts through the value setter and then
 * notifies the parent; the setters themselves send the parent nothing. The scheme-following forms
 * set themselves up in PreSubclassWindow, where the window handle already exists, and create the
 * buttons before giving them captions.
 */
#include "client/controls/Selectors.h"

#include "client/business/CodeTexts.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/LanguageMgr.h"

namespace {
constexpr DWORD kFirstButtonStyle = 0x50034009;  // child, visible, group, tab stop, notify, auto radio
constexpr DWORD kOtherButtonStyle = 0x50014009;  // the same without the group
// The side selector always divides by this, so its last third stays blank; the open/close selector
// does so only when it does not split by visible buttons.
constexpr int kRowThirds = 3;

// A language text, or its built-in default while the texts are not loaded.
CString TextOr(const std::string& text, const char* fallback) { return text.empty() ? fallback : text.c_str(); }
}  // namespace

BEGIN_MESSAGE_MAP(CChoiceCtrl, CWnd)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CChoiceCtrl::CChoiceCtrl(const char* className, std::vector<CButton*> buttons)
    : m_buttons(std::move(buttons)),
      m_backColor(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_textColor(::GetSysColor(COLOR_WINDOWTEXT)) {
  // The button pointers lead to members of the derived class, which are constructed after this
  // base class. Until then only their addresses may be kept, not used.
  RegisterClassOnce(className);
}

// A failed registration throws, so a constructor never finishes for a control whose window class
// is unusable.
void CChoiceCtrl::RegisterClassOnce(const char* className) {
  if (!RegisterControlClass(className)) AfxThrowResourceException();
}

// Needs a live window, because the handle itself is what joins the two groups. The flag makes
// OnDestroy leave them again; controls that never called this stay out of both.
void CChoiceCtrl::FollowScheme() {
  LoadSchemeColors();
  LoadSchemeFonts();
  m_followsScheme = true;
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
}

LRESULT CChoiceCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadSchemeColors();
  return 1;
}

LRESULT CChoiceCtrl::OnFontsChanged(WPARAM, LPARAM) {
  LoadSchemeFonts();
  return 1;
}

void CChoiceCtrl::OnDestroy() {
  CWnd::OnDestroy();
  // The handle is still valid during WM_DESTROY, so the groups can be left by the same value that
  // joined them.
  if (m_followsScheme) {
    LeaveGroup(kGroupColorScheme, m_hWnd);
    LeaveGroup(kGroupFonts, m_hWnd);
  }
}

void CChoiceCtrl::SetColors(COLORREF background, COLORREF text) {
  m_backColor = background;
  m_textColor = text;
  // The old brush has to go first, since a CBrush that still holds a handle cannot take a new one.
  m_backBrush.DeleteObject();
  m_backBrush.CreateSolidBrush(background);
  // The children are included because the radio buttons get their text colour and background
  // through OnCtlColor, which is asked again only when they repaint.
  if (::IsWindow(m_hWnd)) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Pairs texts and ids with the buttons in order and stops at the shorter list. The buttons start
// with an empty rectangle and get their real size from LayoutButtons.
void CChoiceCtrl::CreateButtons(const std::vector<std::pair<const char*, UINT>>& buttons) {
  for (size_t i = 0; i < buttons.size() && i < m_buttons.size(); ++i)
    m_buttons[i]->Create(buttons[i].first, i == 0 ? kFirstButtonStyle : kOtherButtonStyle, CRect(0, 0, 0, 0), this,
                         buttons[i].second);
  LayoutButtons();
}

// An index that matches no button, such as -1, gives every existing button the normal font.
void CChoiceCtrl::ApplyButtonFonts(int checkedIndex) {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (Exists(m_buttons[i]))
      m_buttons[i]->SendMessage(WM_SETFONT,
                                reinterpret_cast<WPARAM>(int(i) == checkedIndex ? m_checkedFont : m_normalFont), TRUE);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Button() yields null for an index out of range and Exists() rejects null, so a wrong index or a
// button not yet created is ignored.
void CChoiceCtrl::SetButtonText(int index, const char* text) {
  if (Exists(Button(index))) Button(index)->SetWindowText(text);
}

void CChoiceCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // OnEraseBkgnd erases nothing, so this fill is what paints the background. Before the first
  // SetColors there is no brush and the fill is left out.
  if (!::IsRectEmpty(&client) && m_backBrush.GetSafeHandle())
    ::FillRect(dc, &client, static_cast<HBRUSH>(m_backBrush.GetSafeHandle()));
  ::EndPaint(m_hWnd, &ps);
}

// Makes the captions show on the control's own brush by drawing them transparently. The base
// class's brush is returned only while no own brush exists.
HBRUSH CChoiceCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CWnd::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_textColor);
  return m_backBrush.GetSafeHandle() ? static_cast<HBRUSH>(m_backBrush.GetSafeHandle()) : brush;
}

void CChoiceCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutButtons();
}

// Passes the focus on to a button: the checked one of the first two, otherwise the first. If no
// button exists, the focus stays on the control.
void CChoiceCtrl::OnSetFocus(CWnd*) {
  CButton* first = Button(0);
  CButton* second = Button(1);
  if (Checked(first)) first->SetFocus();
  else if (Checked(second)) second->SetFocus();
  else if (Exists(first)) first->SetFocus();
}

// Left and Right move the focus between the first two buttons, judged by which is checked and not
// by which has the focus.
BOOL CChoiceCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    if (msg->wParam == VK_LEFT && Checked(Button(1))) Button(0)->SetFocus();
    else if (msg->wParam == VK_RIGHT && Checked(Button(0)) && Exists(Button(1))) Button(1)->SetFocus();
    // The arrow key is consumed even when no focus moved, so the dialog does not act on it as
    // well.
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(CBSCtrl, CChoiceCtrl)
ON_MESSAGE(kMsgBuySellChosen, OnOppositeSide)
END_MESSAGE_MAP()

CBSCtrl::CBSCtrl() : CChoiceCtrl("BSCtrl", {&m_buyButton, &m_sellButton}) {}

// Any value other than buy or sell unchecks both buttons. The side is stored even before the
// buttons exist, so GetBS does not depend on their state.
void CBSCtrl::SetBS(int side) {
  m_side = side;
  if (Exists(&m_buyButton)) {
    m_buyButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(side == kSideBuy ? m_checkedFont : m_normalFont));
    m_buyButton.SetCheck(side == kSideBuy ? BST_CHECKED : BST_UNCHECKED);
  }
  if (Exists(&m_sellButton)) {
    m_sellButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(side == kSideSell ? m_checkedFont : m_normalFont));
    m_sellButton.SetCheck(side == kSideSell ? BST_CHECKED : BST_UNCHECKED);
  }
  // This takes the keyboard focus even when called from code. It comes last because OnSetFocus
  // looks at the check marks to choose the button.
  if (::IsWindow(m_hWnd)) SetFocus();
}

// The side less one is the button index: buy 1 gives 0, sell 2 gives 1, and no side gives -1,
// which leaves both buttons in the normal font.
void CBSCtrl::SetFonts(HFONT normal, HFONT checked) {
  m_normalFont = normal;
  m_checkedFont = checked;
  ApplyButtonFonts(m_side - 1);
}

// In a client area 300 wide, buy takes 0 to 100 and sell 100 to 200, and the rest stays
// background.
void CBSCtrl::LayoutButtons() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right / kRowThirds;
  if (Exists(&m_buyButton)) m_buyButton.MoveWindow(0, 0, w, client.bottom);
  if (Exists(&m_sellButton)) m_sellButton.MoveWindow(w, 0, w, client.bottom);
}

// The notice is posted, so the parent handles it after this click is finished, with GetBS already
// returning the new side. The control is named by its window handle.
BOOL CBSCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kBuyButtonId || LOWORD(wParam) == kSellButtonId)) {
    const int side = LOWORD(wParam) == kBuyButtonId ? kSideBuy : kSideSell;
    SetBS(side);
    ::PostMessage(::GetParent(m_hWnd), kMsgBuySellChosen, reinterpret_cast<WPARAM>(m_hWnd), side);
    return TRUE;
  }
  return CChoiceCtrl::OnCommand(wParam, lParam);
}

// The code received is turned into its opposite before it is stored, and because this goes through
// SetBS the focus moves here too.
LRESULT CBSCtrl::OnOppositeSide(WPARAM, LPARAM code) {
  SetBS(GetOppositeBs(int(code)));
  return 0;
}

// The short captions only serve creation. SetCaptions replaces them at once with the language
// texts or the defaults, and it must follow CreateButtons because captions for missing buttons are
// dropped.
void CMyBSCtrl::PreSubclassWindow() {
  FollowScheme();
  CreateButtons({{"买", kBuyButtonId}, {"卖", kSellButtonId}});
  const CustomTexts& texts = CLanguageMgr::Instance().Custom;
  SetCaptions(TextOr(texts.BSFlagBuy, "买入"), TextOr(texts.BSFlagSell, "卖出"));
  CBSCtrl::PreSubclassWindow();
}

void CMyBSCtrl::SetCaptions(const CString& buy, const CString& sell) {
  SetButtonText(0, buy);
  SetButtonText(1, sell);
  Invalidate();
}

BEGIN_MESSAGE_MAP(CKPCtrl, CChoiceCtrl)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstrumentKindChanged)
END_MESSAGE_MAP()

CKPCtrl::CKPCtrl() : CChoiceCtrl("KPCtrl", {&m_openButton, &m_closeButton, &m_closeTodayButton}) {}

// The choice lives only in the check marks, so a value set before the buttons exist is lost. A
// kind matching none of the three, such as kKindNone, clears them all.
void CKPCtrl::SetKP(int kind) {
  const int kinds[] = {kKindOpen, kKindClose, kKindCloseToday};
  for (int i = 0; i < 3; ++i) {
    CButton* button = Button(i);
    if (!Exists(button)) continue;
    button->SetCheck(kind == kinds[i] ? BST_CHECKED : BST_UNCHECKED);
    button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(kind == kinds[i] ? m_checkedFont : m_normalFont));
  }
}

// Reads the buttons each time, so it returns kKindNone while they do not exist or none is checked.
int CKPCtrl::GetKP() {
  if (Checked(&m_openButton)) return kKindOpen;
  if (Checked(&m_closeButton)) return kKindClose;
  if (Checked(&m_closeTodayButton)) return kKindCloseToday;
  return kKindNone;
}

void CKPCtrl::EnableButtons(BOOL enable) {
  for (CButton* button : m_buttons)
    if (Exists(button)) button->EnableWindow(enable);
}

// The flag starts as true, so the first call that hides the button takes effect. It must be
// updated before LayoutButtons, which may derive the widths from it.
void CKPCtrl::ShowCloseToday(bool show) {
  if (show == m_closeTodayShown) return;
  m_closeTodayShown = show;
  if (Exists(&m_closeTodayButton)) m_closeTodayButton.ShowWindow(show ? SW_SHOW : SW_HIDE);
  LayoutButtons();
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CKPCtrl::SetSplitByVisible(bool split) {
  m_splitByVisible = split;
  LayoutButtons();
}

// Kinds 3, 4 and 5 less kKindOpen give the button indexes 0, 1 and 2; no kind becomes -1. Without
// a window the buttons are not asked.
void CKPCtrl::SetFonts(HFONT normal, HFONT checked) {
  m_normalFont = normal;
  m_checkedFont = checked;
  const int kind = ::IsWindow(m_hWnd) ? GetKP() : kKindNone;
  ApplyButtonFonts(kind == kKindNone ? -1 : kind - kKindOpen);
}

// The window check is needed because ShowCloseToday and SetSplitByVisible may run before creation.
// The third button takes the rounding remainder: 200 wide in three parts gives 66, 66 and 68.
// Split in two, the widths are 100 and 100, and the third button gets none.
void CKPCtrl::LayoutButtons() {
  if (!::IsWindow(m_hWnd)) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int parts = m_splitByVisible ? (m_closeTodayShown ? 3 : 2) : kRowThirds;
  const int w = client.right / parts;
  if (Exists(&m_openButton)) m_openButton.MoveWindow(0, 0, w, client.bottom);
  if (Exists(&m_closeButton)) m_closeButton.MoveWindow(w, 0, w, client.bottom);
  if (Exists(&m_closeTodayButton)) m_closeTodayButton.MoveWindow(2 * w, 0, client.right - 2 * w, client.bottom);
}

// Relies on the button ids and the kinds both being consecutive and in the same order: 1422 is one
// past the first id and gives kind 4. The notice is sent, so the parent has dealt with it before
// this returns.
BOOL CKPCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= kOpenButtonId && id <= kCloseTodayButtonId) {
    const int kind = kKindOpen + int(id - kOpenButtonId);
    SetKP(kind);
    ::SendMessage(::GetParent(m_hWnd), kMsgOpenCloseChosen, reinterpret_cast<WPARAM>(m_hWnd), kind);
    return TRUE;
  }
  return CChoiceCtrl::OnCommand(wParam, lParam);
}

// A market kind of 0 changes nothing. For instrument kind 1 the control appears with no kind
// chosen, so an earlier choice never carries over; other instrument kinds hide it.
LRESULT CKPCtrl::OnInstrumentKindChanged(WPARAM marketKind, LPARAM instrumentKind) {
  if (marketKind == 0) return 1;
  if (instrumentKind == 1) {
    ShowWindow(SW_SHOW);
    ShowCloseToday(marketKind != 1);
    SetKP(kKindNone);
  } else {
    ShowWindow(SW_HIDE);
  }
  return 1;
}

// The close-today button starts hidden and its third stays blank, because this form does not split
// by visible buttons. OnInstrumentKindChanged can bring it back.
void CMyKPCtrl::PreSubclassWindow() {
  FollowScheme();
  CreateButtons({{"开仓", kOpenButtonId}, {"平仓", kCloseButtonId}, {"平今", kCloseTodayButtonId}});
  const CustomTexts& texts = CLanguageMgr::Instance().Custom;
  SetCaptions(TextOr(texts.KPFKai, "开仓"), TextOr(texts.KPFPing, "平仓"), TextOr(texts.KPFPT, "平今"));
  ShowCloseToday(false);
  CKPCtrl::PreSubclassWindow();
}

void CMyKPCtrl::SetCaptions(const CString& open, const CString& close, const CString& closeToday) {
  SetButtonText(0, open);
  SetButtonText(1, close);
  SetButtonText(2, closeToday);
  Invalidate();
}

namespace {
// Indexed by button position and by the id's offset from kDeferredButtonId, so the order must
// match both. A table is needed because the values 3, 8 and 9 are not consecutive.
const int kTradeTypes[] = {kTradeTypeDeferred, kTradeTypeDelivery, kTradeTypeNeutral};
}  // namespace

BEGIN_MESSAGE_MAP(CTradeTypeCtrl, CChoiceCtrl)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CTradeTypeCtrl::CTradeTypeCtrl()
    : CChoiceCtrl("TradeTypeCtrl", {&m_deferredButton, &m_deliveryButton, &m_neutralButton}) {
  m_textColor = ::GetSysColor(COLOR_MENUTEXT);
}

// This hides the base method of the same name, which therefore has to be called by its qualified
// name.
void CTradeTypeCtrl::CreateButtons() {
  CChoiceCtrl::CreateButtons({{"延期", kDeferredButtonId}, {"交收", kDeliveryButtonId}, {"中立仓", kNeutralButtonId}});
}

int CTradeTypeCtrl::GetTradeType() {
  for (int i = 0; i < 3; ++i)
    if (Checked(Button(i))) return kTradeTypes[i];
  return kTradeTypeNone;
}

void CTradeTypeCtrl::SetTradeType(int type) {
  for (int i = 0; i < 3; ++i) {
    CButton* button = Button(i);
    if (!Exists(button)) continue;
    button->SetCheck(type == kTradeTypes[i] ? BST_CHECKED : BST_UNCHECKED);
    button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(type == kTradeTypes[i] ? m_checkedFont : m_normalFont),
                        TRUE);
  }
}

void CTradeTypeCtrl::SetFonts(HFONT normal, HFONT checked) {
  m_normalFont = normal;
  m_checkedFont = checked;
  const int type = ::IsWindow(m_hWnd) ? GetTradeType() : kTradeTypeNone;
  int checkedIndex = -1;
  for (int i = 0; i < 3; ++i)
    if (kTradeTypes[i] == type) checkedIndex = i;
  ApplyButtonFonts(checkedIndex);
}

void CTradeTypeCtrl::SetColors(COLORREF background, COLORREF text) {
  m_backColor = background;
  m_textColor = text;
  m_backBrush.DeleteObject();
  m_backBrush.CreateSolidBrush(background);
}

void CTradeTypeCtrl::SetTexts(const char* first, const char* second, const char* third) {
  SetButtonText(0, first);
  SetButtonText(1, second);
  SetButtonText(2, third);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Only the size of the window rectangle is used, not its screen position. The first two buttons
// get a third each and the last gets what is left; a missing button takes no space, since x moves
// on only past existing ones.
void CTradeTypeCtrl::LayoutButtons() {
  if (!::IsWindow(m_hWnd)) return;
  RECT window;
  GetWindowRect(&window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const int w = width / kRowThirds;
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    CButton* button = Button(i);
    if (!Exists(button)) continue;
    const int buttonWidth = i < 2 ? w : width - x;
    button->MoveWindow(x, 0, buttonWidth, height, TRUE);
    if (i < 2) x += w;
  }
}

// Id 1366 has offset 1 and gives type 8. Unlike the other two selectors, the message carries the
// object's pointer and not its window handle.
BOOL CTradeTypeCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= kDeferredButtonId && id <= kNeutralButtonId) {
    const int type = kTradeTypes[id - kDeferredButtonId];
    SetTradeType(type);
    ::SendMessage(::GetParent(m_hWnd), kMsgTradeTypeChosen, reinterpret_cast<WPARAM>(this), type);
    return TRUE;
  }
  return CChoiceCtrl::OnCommand(wParam, lParam);
}

// Replaces the base handler, which looks at two buttons only, so that a checked third button also
// receives the focus.
void CTradeTypeCtrl::OnSetFocus(CWnd*) {
  Default();
  for (int i = 0; i < 3; ++i)
    if (Checked(Button(i))) {
      Button(i)->SetFocus();
      return;
    }
  if (Exists(Button(0))) Button(0)->SetFocus();
}

// Moves one step from the checked button without wrapping at the ends. With nothing checked no
// focus moves, yet the key is still consumed.
BOOL CTradeTypeCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    if (msg->wParam == VK_LEFT) {
      if (Checked(Button(2))) Button(1)->SetFocus();
      else if (Checked(Button(1))) Button(0)->SetFocus();
    } else {
      if (Checked(Button(0))) Button(1)->SetFocus();
      else if (Checked(Button(1))) Button(2)->SetFocus();
    }
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CMyTradeTypeCtrl::PreSubclassWindow() {
  FollowScheme();
  // The buttons keep the texts they are created with.
  CreateButtons();
  CTradeTypeCtrl::PreSubclassWindow();
}

// Reads the scheme once and joins no group, so it can be called again at any time.
void CMyTradeTypeCtrl::LoadColors() { LoadSchemeColors(); }

void CMyTradeTypeCtrl::LoadFonts() { LoadSchemeFonts(); }
