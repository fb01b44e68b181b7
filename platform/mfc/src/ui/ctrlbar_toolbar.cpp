// CToolBar: a control bar over the toolbar control. Buttons come from
// TOOLBAR resources (their size and command ids) and the bitmap of the same
// id; their states follow the owner's command update handlers at idle time.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "ctrlbar_impl.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

using namespace afxbar;

namespace {

// The texts given to buttons, by the index the control gave them.
std::map<const CToolBar*, std::map<std::string, INT_PTR>>& textIndex() {
  static std::map<const CToolBar*, std::map<std::string, INT_PTR>> m;
  return m;
}

// The structure is cleared first, so a failed read leaves zeros and not stale stack contents.
bool getButton(const CToolBar* bar, int i, TBBUTTON* b) {
  std::memset(b, 0, sizeof(*b));
  return ::SendMessage(bar->m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)b) != 0;
}

// Writes a button back: a change of state alone goes through TB_SETSTATE;
// anything else replaces the button.
void setButton(CToolBar* bar, int i, const TBBUTTON& b) {
  // The present button is read back for comparison, so writing an identical one sends no change to
  // the control. Callers can therefore set states at every idle time without causing repaints.
  TBBUTTON old;
  if (!getButton(bar, i, &old)) return;
  if (old.idCommand == b.idCommand && old.iBitmap == b.iBitmap && old.fsStyle == b.fsStyle && old.dwData == b.dwData &&
      old.iString == b.iString) {
    // TB_SETSTATE finds its button by command id, whereas the replacement below works by index.
    // Deleting and inserting at the same index keeps the other buttons' positions.
    if (old.fsState != b.fsState) ::SendMessage(bar->m_hWnd, TB_SETSTATE, (WPARAM)b.idCommand, MAKELONG(b.fsState, 0));
    return;
  }
  ::SendMessage(bar->m_hWnd, TB_DELETEBUTTON, (WPARAM)i, 0);
  ::SendMessage(bar->m_hWnd, TB_INSERTBUTTON, (WPARAM)i, (LPARAM)&b);
  bar->m_bDelayedButtonLayout = TRUE;
}

// The state of a toolbar button during the update of command states.
class CToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    // Tells CCmdUI::DoUpdate that a handler has decided the state, so it does not disable the
    // button for want of one.
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
    // a button disabled while pressed would stay pressed
    if (!bOn) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
    bar->SetButtonStyle((int)m_nIndex, style);
  }
  void SetCheck(int nCheck) override {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) style |= TBBS_CHECKED;
    else if (nCheck == 2) style |= TBBS_INDETERMINATE;
    // The checkbox style is added even when nCheck is 0. On a plain button the first call
    // therefore changes fsStyle and replaces the button; later calls touch only its state.
    bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
  }
  void SetText(LPCSTR) override {}  // toolbar buttons keep their texts
};

}  // namespace

CToolBar::CToolBar() {
  m_sizeImage = CSize(16, 15);
  // A button is its image plus 7 each way, here 23 by 22, the same margin LoadToolBar adds.
  m_sizeButton = CSize(16 + 7, 15 + 7);
  // a little more room above and below to grab the bar by
  m_cyTopBorder = m_cyBottomBorder = 3;
}

CToolBar::~CToolBar() {
  // The texts are keyed by the bar's address. A later bar at the same address must not find
  // indices that belong to another control.
  textIndex().erase(this);
  if (m_hWnd) DestroyWindow();
  // Deleted after the window, since the control draws from this bitmap while it lives.
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The rectangle carries four border widths, not a position.
  return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  if (!pParentWnd || m_hWnd) return FALSE;
  SetBorders(rcBorders);
  m_dwStyle = dwStyle & CBRS_ALL;
  if (m_dwStyle & CBRS_TOOLTIPS) dwCtrlStyle |= TBSTYLE_TOOLTIPS;
  // the bar does its own placing: the control must not align itself
  DWORD ws = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
  if (!CWnd::Create("ToolbarWindow32", nullptr, ws | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // The control has to know the size of TBBUTTON before the first button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SetSizes(m_sizeButton, m_sizeImage);
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // Without a window the sizes are only remembered; CreateEx sends them once the control exists.
  if (!m_hWnd) return;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
  Invalidate();
}

void CToolBar::SetHeight(int cyHeight) {
  const int cy = 2 * ::GetSystemMetrics(SM_CYBORDER);
  if (m_dwStyle & CBRS_BORDER_TOP) cyHeight -= cy;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) cyHeight -= cy;
  // Centres the buttons in the height left after the drawn borders, with an odd pixel going on
  // top. With no drawn borders, a height of 33 and buttons 22 high, the bottom gets 5 and the top
  // 6. A height below the button's gives 0 for both.
  m_cyBottomBorder = std::max(0, (cyHeight - (int)m_sizeButton.cy) / 2);
  m_cyTopBorder = std::max(0, cyHeight - (int)m_sizeButton.cy - m_cyBottomBorder);
  if (m_hWnd)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  if (!m_hWnd || !lpszResourceName) return FALSE;
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, lpszResourceName, RT_TOOLBAR);
  if (!res) return FALSE;
  const WORD* data = (const WORD*)::LockResource(::LoadResource(inst, res));
  // The resource is a run of words: version, which must be 1, then image width, image height, item
  // count and that many command ids, with 0 for a separator.
  if (!data || data[0] != 1) return FALSE;
  const int cx = data[1], cy = data[2], n = data[3];
  std::vector<UINT> ids(data + 4, data + 4 + n);
  if (!SetButtons(ids.empty() ? nullptr : ids.data(), n)) return FALSE;
  // The image size must be set before the bitmap is loaded, because AddReplaceBitmap divides the
  // bitmap's width by it to count the images.
  SetSizes(CSize(cx + 7, cy + 7), CSize(cx, cy));
  return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, lpszResourceName, RT_BITMAP);
  if (!res) return FALSE;
  HBITMAP bmp = ::LoadBitmap(inst, lpszResourceName);
  if (!bmp) return FALSE;
  m_hInstImageWell = inst;
  m_hRsrcImageWell = res;
  return AddReplaceBitmap(bmp);
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
  // This bitmap has no resource behind it, so the record of an earlier one is dropped.
  m_hInstImageWell = nullptr;
  m_hRsrcImageWell = nullptr;
  return AddReplaceBitmap(hbmImageWell);
}

// Takes ownership of hbm once the first check has passed: it is kept until replaced or the bar is
// destroyed, or deleted at once if the control refuses it. When that check fails the handle
// remains the caller's.
BOOL CToolBar::AddReplaceBitmap(HBITMAP hbm) {
  if (!m_hWnd || !hbm) return FALSE;
  BITMAP bm{};
  ::GetObject(hbm, sizeof(bm), &bm);
  // A strip 160 wide with images 16 wide holds 10; a partial image at the end is not counted. The
  // test guards against dividing by zero.
  int images = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
  BOOL ok;
  // Replacing keeps the image indices the buttons already use, where adding would append a second
  // set. The null instance marks the id as a bitmap handle.
  if (m_hbmImageWell) {
    TBREPLACEBITMAP rb{nullptr, (UINT_PTR)m_hbmImageWell, nullptr, (UINT_PTR)hbm, images};
    ok = (BOOL)SendMessage(TB_REPLACEBITMAP, 0, (LPARAM)&rb);
  } else {
    TBADDBITMAP ab{nullptr, (UINT_PTR)hbm};
    // Success is the index of the first new image, which may be 0, so only -1 means failure.
    ok = SendMessage(TB_ADDBITMAP, (WPARAM)images, (LPARAM)&ab) != -1;
  }
  if (!ok) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  // The old bitmap is freed only after the control has let go of it, and not when the same handle
  // was passed again.
  if (m_hbmImageWell && m_hbmImageWell != hbm) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = hbm;
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (!m_hWnd || nIDCount < 0) return FALSE;
  // Removing index 0 each time works because the remaining buttons move down.
  for (int n = (int)SendMessage(TB_BUTTONCOUNT); n > 0; --n) SendMessage(TB_DELETEBUTTON, 0);
  TBBUTTON b{};
  b.iString = -1;
  int image = 0;
  // Separators take no image: ids 100, 0, 101 give image 0, a separator, then image 1. A null
  // array makes nIDCount separators, to be filled in later through SetButtonInfo.
  for (int i = 0; i < nIDCount; ++i) {
    b.fsState = TBSTATE_ENABLED;
    b.idCommand = lpIDArray ? (int)lpIDArray[i] : 0;
    if (b.idCommand == 0) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = 6;  // separator width
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.iBitmap = image++;
    }
    if (!SendMessage(TB_ADDBUTTONS, 1, (LPARAM)&b)) return FALSE;
  }
  m_nCount = (int)SendMessage(TB_BUTTONCOUNT);
  // New buttons come without the wrap state, so an upright docked bar has to set it again.
  if ((m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_FLOATING)) WrapButtons(TRUE);
  m_bDelayedButtonLayout = TRUE;
  return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  return m_hWnd ? (int)::SendMessage(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0) : -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b;
  return getButton(this, nIndex, &b) ? (UINT)b.idCommand : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  if (m_hWnd) ::SendMessage(m_hWnd, TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

// Packs the control's style into the low word and its state into the high word, with the enabled
// bit inverted. An enabled button with state 4 thus reads as 0 there, and a disabled one with
// state 0 reads as 4, which is TBBS_DISABLED. An index without a button also gives 0.
UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b;
  if (!getButton(this, nIndex, &b)) return 0;
  return MAKELONG(b.fsStyle, b.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON b;
  if (!getButton(this, nIndex, &b)) return;
  b.fsStyle = (BYTE)LOWORD(nStyle);
  // The same exclusive-or undoes the inversion made by GetButtonStyle.
  b.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
  setButton(this, nIndex, b);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON b;
  if (!getButton(this, nIndex, &b)) {
    nID = nStyle = 0;
    iImage = 0;
    return;
  }
  nID = (UINT)b.idCommand;
  nStyle = MAKELONG(b.fsStyle, b.fsState ^ TBSTATE_ENABLED);
  iImage = b.iBitmap;
}

// Uses the same packing as GetButtonInfo, so values read there can be changed and passed back. A
// new id, image or style replaces the button; a new state alone does not.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON b;
  if (!getButton(this, nIndex, &b)) return;
  b.idCommand = (int)nID;
  b.iBitmap = iImage;  // for a separator: its width
  b.fsStyle = (BYTE)LOWORD(nStyle);
  b.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
  setButton(this, nIndex, b);
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  TBBUTTON b;
  if (!lpszText || !getButton(this, nIndex, &b)) return FALSE;
  // The control's string pool only grows, so a text this bar has already added is used again by
  // its index.
  auto& texts = textIndex()[this];
  auto it = texts.find(lpszText);
  INT_PTR index;
  if (it != texts.end()) {
    index = it->second;
  } else {
    // the control takes a list of texts, each ended by NUL, ended by NUL
    std::string list(lpszText);
    list.push_back('\0');
    list.push_back('\0');
    index = SendMessage(TB_ADDSTRING, 0, (LPARAM)list.data());
    if (index < 0) return FALSE;
    // Recorded only after the control has accepted the text, so a failed attempt can be repeated.
    texts[lpszText] = index;
  }
  b.iString = index;
  setButton(this, nIndex, b);
  return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const {
  TBBUTTON b;
  // A negative iString means no text. Otherwise it is either a pool index, small enough to pass as
  // a resource id, or a pointer to the text itself.
  if (!getButton(this, nIndex, &b) || b.iString < 0) return CString();
  if (!IS_INTRESOURCE(b.iString)) return CString((LPCSTR)b.iString);
  // Looked up with find, since indexing the map would create an entry for a bar that has no texts.
  auto found = textIndex().find(this);
  if (found != textIndex().end())
    for (const auto& t : found->second)
      if (t.second == b.iString) return CString(t.first.c_str());
  return CString();
}

// Adds up the buttons along the bar and takes the largest across it. Three buttons of 23 by 22 and
// a separator of 6 measure 75 by 22 lying down and 23 by 72 upright, before the borders. The
// length argument plays no part.
CSize CToolBar::CalcLayout(DWORD dwMode, int) {
  const bool horz = (dwMode & (LM_HORZ | LM_HORZDOCK)) != 0 && !(dwMode & LM_VERTDOCK);
  CSize size(0, 0);
  if (m_hWnd) {
    const int n = (int)SendMessage(TB_BUTTONCOUNT);
    // measured from the buttons as they are: a query changes nothing
    for (int i = 0; i < n; ++i) {
      TBBUTTON b;
      if (!getButton(this, i, &b) || (b.fsState & TBSTATE_HIDDEN)) continue;
      CRect r;
      GetItemRect(i, &r);
      const bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
      if (horz) {
        size.cx += sep ? b.iBitmap : r.Width();
        size.cy = std::max((int)size.cy, sep ? 0 : (int)r.Height());
      } else {
        size.cx = std::max((int)size.cx, sep ? 0 : (int)r.Width());
        size.cy += sep ? std::max(b.iBitmap, 2) : r.Height();
      }
    }
    // a bar already standing upright: the control's own layout says
    if (!horz && (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_FLOATING)) {
      // Here the extent comes from the furthest edges of the items and replaces the sums above.
      // Separators count towards the height but not the width.
      CRect all(0, 0, 0, 0);
      for (int i = 0; i < n; ++i) {
        TBBUTTON b;
        if (!getButton(this, i, &b) || (b.fsState & TBSTATE_HIDDEN)) continue;
        CRect r;
        GetItemRect(i, &r);
        if (!(b.fsStyle & TBSTYLE_SEP)) all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
      }
      size = all.Size();
    }
    // A bar with no visible buttons keeps the thickness of one button instead of collapsing to its
    // borders.
    if (horz && size.cy == 0) size.cy = m_sizeButton.cy;
    if (!horz && size.cx == 0) size.cx = m_sizeButton.cx;
  }
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, horz);
  // Starting from an empty rectangle, CalcInsideRect leaves negative extents, so subtracting them
  // adds the borders. With only margins of 3 above and below, the height is -6 and a row of 22
  // becomes 28.
  size.cx -= inside.Width();
  size.cy -= inside.Height();
  if (dwMode & LM_STRETCH) {
    if (horz) size.cx = 32767;
    else size.cy = 32767;
  }
  // Only a committed layout of a floating, resizable bar updates the remembered width; plain
  // measuring must leave it alone.
  if ((dwMode & LM_COMMIT) && (m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC)) m_nMRUWidth = size.cx;
  return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  DWORD mode = bStretch ? LM_STRETCH : 0;
  mode |= bHorz ? LM_HORZ : 0;
  return CalcLayout(mode);
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  // A plain docking query without a length gets the fixed layout. Requests that commit or ask for
  // the last used width keep their full mode, as CalcLayout needs the commit bit.
  if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & LM_HORZDOCK);
  return CalcLayout(dwMode, nLength);
}

void CToolBar::OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  // The count is read once; setButton replaces a button at its own index, so updates do not shift
  // the loop.
  state.m_nIndexMax = (UINT)SendMessage(TB_BUTTONCOUNT);
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    TBBUTTON b;
    if (!getButton(this, (int)state.m_nIndex, &b) || (b.fsStyle & TBSTYLE_SEP)) continue;
    state.m_nID = (UINT)b.idCommand;
    // the bar's own handlers come before the owner's
    if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
  // controls placed on the bar
  AfxUpdateDialogControls(this, pTarget, bDisableIfNoHndler);
}

// A vertical bar puts each button on a row of its own.
void CToolBar::WrapButtons(BOOL bVertical) {
  const int n = m_hWnd ? (int)SendMessage(TB_BUTTONCOUNT) : 0;
  for (int i = 0; i < n; ++i) {
    TBBUTTON b;
    if (!getButton(this, i, &b)) continue;
    BYTE state = bVertical ? (BYTE)(b.fsState | TBSTATE_WRAP) : (BYTE)(b.fsState & ~TBSTATE_WRAP);
    // Buttons already in the wanted state are skipped, so calling this again sends nothing.
    if (state == b.fsState) continue;
    b.fsState = state;
    setButton(this, i, b);
  }
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  if (!m_hWnd) return;
  // A floating bar counts as horizontal whatever its orientation bit says, so floating an upright
  // bar removes the wraps.
  const bool wasVert = (dwOldStyle & CBRS_ORIENT_VERT) && !(dwOldStyle & CBRS_FLOATING);
  const bool isVert = (dwNewStyle & CBRS_ORIENT_VERT) && !(dwNewStyle & CBRS_FLOATING);
  if (wasVert != isVert) WrapButtons(isVert);
  if ((dwOldStyle ^ dwNewStyle) & CBRS_TOOLTIPS)
    ModifyStyle(dwNewStyle & CBRS_TOOLTIPS ? 0 : TBSTYLE_TOOLTIPS, dwNewStyle & CBRS_TOOLTIPS ? TBSTYLE_TOOLTIPS : 0);
  // These styles decide the margins around the client area, so the frame must be computed again
  // even though the size stays the same.
  if ((dwOldStyle ^ dwNewStyle) & (CBRS_BORDER_ANY | CBRS_ALIGN_ANY | CBRS_GRIPPER | CBRS_FLOATING))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Gives the command id of the button under the point. Gaps, separators and buttons with id 0 give
// -1, so OnLButtonDown treats a press on them as one on the bar itself.
INT_PTR CToolBar::OnToolHitTest(CPoint point) const {
  if (!m_hWnd) return -1;
  POINT pt = point;
  int hit = (int)::SendMessage(m_hWnd, TB_HITTEST, 0, (LPARAM)&pt);
  if (hit < 0 || hit >= (int)::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0)) return -1;
  TBBUTTON b;
  if (!getButton(this, hit, &b) || (b.fsStyle & TBSTYLE_SEP) || b.idCommand == 0) return -1;
  return b.idCommand;
}

void CToolBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  // the borders, margins and gripper are outside the control's client area
  CRect inside(0, 0, 0, 0);
  // A bar with neither orientation bit is laid out as horizontal.
  CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT));
  lpncsp->rgrc[0].left += inside.left;
  lpncsp->rgrc[0].top += inside.top;
  // The right and bottom insets are negative, so adding them moves those edges inwards.
  lpncsp->rgrc[0].right += inside.right;
  lpncsp->rgrc[0].bottom += inside.bottom;
  // A window smaller than its margins ends with an empty client area instead of a reversed
  // rectangle.
  if (lpncsp->rgrc[0].right < lpncsp->rgrc[0].left) lpncsp->rgrc[0].right = lpncsp->rgrc[0].left;
  if (lpncsp->rgrc[0].bottom < lpncsp->rgrc[0].top) lpncsp->rgrc[0].bottom = lpncsp->rgrc[0].top;
}

void CToolBar::OnNcPaint() { EraseNonClient(); }

void CToolBar::OnLButtonDown(UINT nFlags, CPoint pt) {
  // a press on a button is the control's; elsewhere it may start a drag
  if (OnToolHitTest(pt) >= 0 || !m_pDockContext) {
    Default();
    return;
  }
  CControlBar::OnLButtonDown(nFlags, pt);
}

void CToolBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  CControlBar::OnWindowPosChanging(lpWndPos);
  // borders are drawn for the size: a new size repaints them
  if (!(lpWndPos->flags & SWP_NOSIZE)) lpWndPos->flags |= SWP_FRAMECHANGED;
}
