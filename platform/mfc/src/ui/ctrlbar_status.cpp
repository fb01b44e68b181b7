// CStatusBar: a control bar over the status-bar control with panes made
// from indicator ids: texts from string resources, widths from the texts,
// the first empty pane stretching; the key indicators follow the keyboard.
#include <algorithm>

#include "ctrlbar_impl.h"
#include "platform/user_draw.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGING()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

namespace {

// Room around the text of a pane (its borders and a little air).
const int kPaneBorder = 6;

// The state of a pane during the update of command states: disabled panes
// show no text, checked ones are drawn raised.
class CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
    if (!bOn) style |= SBPS_DISABLED;
    bar->SetPaneStyle((int)m_nIndex, style);
  }
  void SetCheck(int nCheck) override {
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
    if (nCheck) style |= SBPS_POPOUT;
    bar->SetPaneStyle((int)m_nIndex, style);
  }
  void SetText(LPCSTR text) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, text); }
};

int keyOf(UINT id) {
  switch (id) {
    case ID_INDICATOR_CAPS:
      return VK_CAPITAL;
    case ID_INDICATOR_NUM:
      return VK_NUMLOCK;
    case ID_INDICATOR_SCRL:
      return VK_SCROLL;
    case ID_INDICATOR_KANA:
      return 0x15;  // VK_KANA
    default:
      return 0;
  }
}

// The font the control draws with: its own, else the controls' default.
HFONT fontOf(HWND h) {
  HFONT f = (HFONT)::SendMessage(h, WM_GETFONT, 0, 0);
  return f ? f : platform::ui::DefaultFont();
}

int textWidth(HWND h, const CString& s) {
  HDC dc = ::GetDC(h);
  HGDIOBJ old = ::SelectObject(dc, fontOf(h));
  SIZE sz{0, 0};
  ::GetTextExtentPoint32(dc, s, s.GetLength(), &sz);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(h, dc);
  return sz.cx;
}

}  // namespace

CStatusBar::CStatusBar() {
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = 2;
  m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (!pParentWnd || m_hWnd) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD ws = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
  // a frame the user can size gets a size grip
  if (pParentWnd->GetStyle() & WS_THICKFRAME) ws |= SBARS_SIZEGRIP;
  return CWnd::Create("msctls_statusbar32", nullptr, ws | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CStatusBar::AFX_STATUSPANE* CStatusBar::_GetPanePtr(int nIndex) const {
  if (nIndex < 0 || nIndex >= (int)m_panes.size()) return nullptr;
  return const_cast<AFX_STATUSPANE*>(&m_panes[nIndex]);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0 || !m_hWnd) return FALSE;
  m_panes.assign(nIDCount, AFX_STATUSPANE{0, SBPS_NORMAL, 0, CString()});
  m_nCount = nIDCount;
  BOOL ok = TRUE;
  for (int i = 0; i < nIDCount; ++i) {
    AFX_STATUSPANE& p = m_panes[i];
    p.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
    if (p.nID == ID_SEPARATOR) continue;
    if (!p.strText.LoadString(p.nID)) {
      ok = FALSE;  // the indicator has no text
      continue;
    }
    p.cxText = textWidth(m_hWnd, p.strText);
  }
  // a first pane without an indicator takes what the others leave
  if (nIDCount > 0 && m_panes[0].nID == ID_SEPARATOR) m_panes[0].nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
  UpdateAllPanes(TRUE, TRUE);
  return ok;
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  if (!m_hWnd) return;
  const int n = (int)m_panes.size();
  if (bUpdateRects) {
    CRect client;
    GetClientRect(&client);
    // the control keeps a gap between panes out of each pane's width
    int borders[3] = {0, 0, 0};
    DefWindowProc(SB_GETBORDERS, 0, (LPARAM)borders);
    const int pad = kPaneBorder + borders[2];
    int fixed = 0, stretch = 0;
    for (const auto& p : m_panes) {
      if (p.nStyle & SBPS_STRETCH) ++stretch;
      else fixed += p.cxText + pad;
    }
    // a size grip keeps the room of a scroll bar at the right
    int width = client.Width();
    if (GetStyle() & SBARS_SIZEGRIP) width -= ::GetSystemMetrics(SM_CXVSCROLL);
    int extra = stretch ? std::max(0, width - fixed) / stretch : 0;
    std::vector<int> edges(std::max(n, 1));
    int x = 0;
    for (int i = 0; i < n; ++i) {
      const auto& p = m_panes[i];
      x += (p.nStyle & SBPS_STRETCH) ? std::max(extra, p.cxText + pad) : p.cxText + pad;
      edges[i] = x;
    }
    if (n > 0 && !stretch) edges[n - 1] = -1;  // the last pane runs to the edge
    SendMessage(SB_SETPARTS, (WPARAM)n, (LPARAM)edges.data());
  }
  if (bUpdateText) {
    for (int i = 0; i < n; ++i) {
      const auto& p = m_panes[i];
      UINT flags = 0;
      if (p.nStyle & SBPS_NOBORDERS) flags |= SBT_NOBORDERS;
      if (p.nStyle & SBPS_POPOUT) flags |= SBT_POPOUT;
      if (p.nStyle & SBPS_OWNERDRAW) flags |= SBT_OWNERDRAW;
      LPCSTR text = (p.nStyle & SBPS_DISABLED) ? "" : (LPCSTR)p.strText;
      DefWindowProc(SB_SETTEXT, (WPARAM)(i | flags), (LPARAM)text);
    }
  }
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < (int)m_panes.size(); ++i)
    if (m_panes[i].nID == nIDFind) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  return p ? p->nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  if (m_hWnd && _GetPanePtr(nIndex)) ::SendMessage(m_hWnd, SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  rString = p ? p->strText : CString();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  CString s;
  GetPaneText(nIndex, s);
  return s;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p) return FALSE;
  CString text = lpszNewText ? lpszNewText : "";
  if (p->strText == text && !bUpdate) return TRUE;
  if (p->strText != text || bUpdate) {
    p->strText = text;
    if (bUpdate && m_hWnd) {
      UINT flags = 0;
      if (p->nStyle & SBPS_NOBORDERS) flags |= SBT_NOBORDERS;
      if (p->nStyle & SBPS_POPOUT) flags |= SBT_POPOUT;
      if (p->nStyle & SBPS_OWNERDRAW) flags |= SBT_OWNERDRAW;
      LPCSTR shown = (p->nStyle & SBPS_DISABLED) ? "" : (LPCSTR)p->strText;
      DefWindowProc(SB_SETTEXT, (WPARAM)(nIndex | flags), (LPARAM)shown);
    }
  }
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p) {
    nID = nStyle = 0;
    cxWidth = 0;
    return;
  }
  nID = p->nID;
  nStyle = p->nStyle;
  cxWidth = p->cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p) return;
  bool relayout = p->nStyle != nStyle || p->cxText != cxWidth;
  p->nID = nID;
  p->nStyle = nStyle;
  p->cxText = cxWidth;
  if (relayout) UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  return p ? p->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  AFX_STATUSPANE* p = _GetPanePtr(nIndex);
  if (!p || p->nStyle == nStyle) return;
  bool relayout = (p->nStyle ^ nStyle) & SBPS_STRETCH;
  p->nStyle = nStyle;
  if (relayout) UpdateAllPanes(TRUE, TRUE);
  else SetPaneText(nIndex, p->strText, TRUE);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  // as high as the font with the control's borders
  TEXTMETRIC tm{};
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, fontOf(m_hWnd));
  ::GetTextMetrics(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  int borders[3] = {0, 0, 0};
  ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  size.cy =
      tm.tmHeight - tm.tmInternalLeading - 1 + borders[1] * 2 + ::GetSystemMetrics(SM_CYBORDER) * 2 - inside.Height();
  if (size.cy < m_nMinHeight) size.cy = m_nMinHeight;
  return size;
}

void CStatusBar::OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_panes.size();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = m_panes[state.m_nIndex].nID;
    if (state.m_nID == ID_SEPARATOR) continue;
    if (state.DoUpdate(pTarget, FALSE)) continue;
    // the key indicators show while their lock is on, also where the
    // owner has no handler for them
    if (int vk = keyOf(state.m_nID)) state.Enable((::GetKeyState(vk) & 1) != 0);
  }
  (void)bDisableIfNoHndler;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  UpdateAllPanes(TRUE, FALSE);
}

void CStatusBar::OnPaint() { Default(); }

void CStatusBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) { CControlBar::OnWindowPosChanging(lpWndPos); }

// The bar's own text is the text of its first pane without an indicator,
// where frames put their prompts.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  int i = CommandToIndex(ID_SEPARATOR);
  if (i < 0) return FALSE;
  return SetPaneText(i, (LPCSTR)lParam, TRUE);
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  int i = CommandToIndex(ID_SEPARATOR);
  CString s = i >= 0 ? m_panes[i].strText : CString();
  int n = std::min((int)wParam - 1, s.GetLength());
  if (n < 0 || !lParam) return 0;
  memcpy((char*)lParam, (LPCSTR)s, n);
  ((char*)lParam)[n] = 0;
  return n;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  int i = CommandToIndex(ID_SEPARATOR);
  return i >= 0 ? m_panes[i].strText.GetLength() : 0;
}
