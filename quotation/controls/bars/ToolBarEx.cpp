#include "quotation/controls/bars/ToolBarEx.h"

#include <string>

#include "quotation/foundation/helpers/TextHelpers.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CToolBar)
IMPLEMENT_DYNAMIC(CQVCJToolBar, CToolBarEx)

int g_toolbarLabelMode = kLabelsNone;
int g_toolbarIconSize = 0;
CSize g_smallButtonImage(16, 15), g_largeButtonImage(24, 24);
int g_toolbarCount = 0;

const char* const ToolbarStateKey = "Software\\Sandcove Corp\\Client Software\\Pelvane股票分析软件\\Toolbar Settings";

namespace {
const char* const StateSection = "Toolbar Setting";
}

CToolBarEx::CToolBarEx() {
  SetColours();
  ++g_toolbarCount;
  m_stateKey = ToolbarStateKey;
  g_toolbarLabelMode = ReadToolbarLabelMode();
  g_toolbarIconSize = 0;
}

CToolBarEx::~CToolBarEx() {
  WriteToolbarLabelMode(g_toolbarLabelMode);
  delete m_labelIndex;
  m_labelIndex = nullptr;
  m_buttons.RemoveAll();
  --g_toolbarCount;
}

void CToolBarEx::SetColours() {
  m_clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrHilite = m_clrShadow = m_clrFace = ::GetSysColor(COLOR_3DFACE);
}

void CToolBarEx::BuildButtonRecords(const CArray<CToolBarButtonInfo, const CToolBarButtonInfo&>* extra) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  m_buttons.RemoveAll();
  int count = ctrl.GetButtonCount();
  m_buttons.SetSize(count);
  bool list = g_toolbarLabelMode == kLabelsRightSelective;
  ctrl.ModifyStyle(list ? 0 : TBSTYLE_LIST, list ? TBSTYLE_LIST : 0);
  DWORD ex = DWORD(ctrl.SendMessage(TB_GETEXTENDEDSTYLE));
  ctrl.SendMessage(TB_SETEXTENDEDSTYLE, 0, list ? (ex | TBSTYLE_EX_MIXEDBUTTONS) : (ex & ~TBSTYLE_EX_MIXEDBUTTONS));
  for (int i = 0; i < count; ++i) {
    CToolBarButtonInfo info;
    ctrl.GetButton(i, &info.button);
    CString text;
    if (info.button.idCommand && text.LoadString(info.button.idCommand)) {
      int nl = text.ReverseFind('\n');
      info.text = nl < 0 ? text : text.Mid(nl + 1);
    }
    info.shownByDefault = TRUE;
    m_buttons[i] = info;
    ApplyLabelToButton(i);
  }
  m_defaultButtonCount = int(m_buttons.GetSize());
  if (extra) m_buttons.Append(*extra);
  m_buttons.FreeExtra();
  ctrl.ModifyStyle(0, CCS_ADJUSTABLE);
  ctrl.SendMessage(TB_SETMAXTEXTROWS, g_toolbarLabelMode == kLabelsNone ? 0 : 1);
}

void CToolBarEx::ApplyLabelToButton(int record) {
  if (g_toolbarLabelMode == -1 || record < 0 || record >= m_buttons.GetSize()) return;
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  CToolBarButtonInfo& info = m_buttons[record];
  int index = CommandToIndex(info.button.idCommand);
  if (index < 0) return;
  TBBUTTON button{};
  ctrl.GetButton(index, &button);
  if (button.fsStyle & BTNS_SEP) return;
  INT_PTR stringIndex = -1;
  if (g_toolbarLabelMode != kLabelsNone && !info.text.IsEmpty()) {
    if (!m_labelIndex) m_labelIndex = new CMapStringToPtr(10);
    void* found = nullptr;
    if (m_labelIndex->Lookup(info.text, found)) {
      stringIndex = INT_PTR(found);
    } else {
      // The pool takes a list of texts ended by an empty one.
      std::string pool(LPCSTR(info.text), info.text.GetLength());
      pool.push_back('\0');
      INT_PTR added = ctrl.SendMessage(TB_ADDSTRING, 0, LPARAM(pool.c_str()));
      if (added != -1) {
        m_labelIndex->SetAt(info.text, reinterpret_cast<void*>(added));
        stringIndex = added;
      }
    }
  }
  switch (g_toolbarLabelMode) {
    case kLabelsShown:
      button.iString = stringIndex;
      button.fsStyle = (button.fsStyle & ~BTNS_SHOWTEXT) | BTNS_AUTOSIZE;
      break;
    case kLabelsRightSelective:
      if (stringIndex != -1 && HasButtonText(button.idCommand)) {
        button.iString = stringIndex;
        button.fsStyle |= BTNS_SHOWTEXT | BTNS_AUTOSIZE;
      } else {
        button.fsStyle = (button.fsStyle & ~BTNS_SHOWTEXT) | BTNS_AUTOSIZE;
      }
      break;
    default:
      button.iString = -1;
      button.fsStyle = (button.fsStyle & ~BTNS_SHOWTEXT) | BTNS_AUTOSIZE;
      break;
  }
  info.button = button;
  // Replace the button only when its description changed.
  TBBUTTON current{};
  ctrl.GetButton(index, &current);
  if (current.iString == button.iString && current.fsStyle == button.fsStyle) return;
  ctrl.DeleteButton(index);
  ctrl.InsertButton(index, &button);
}

void CToolBarEx::Refresh() {
  GetToolBarCtrl().AutoSize();
  m_bDelayedButtonLayout = TRUE;
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
  if (CWnd* owner = GetOwner()) OnUpdateCmdUITarget(owner, FALSE);
}

void CToolBarEx::SetLabelMode(int mode, bool refresh) {
  g_toolbarLabelMode = mode;
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  bool list = mode == kLabelsRightSelective;
  ctrl.ModifyStyle(list ? 0 : TBSTYLE_LIST, list ? TBSTYLE_LIST : 0);
  DWORD ex = DWORD(ctrl.SendMessage(TB_GETEXTENDEDSTYLE));
  ctrl.SendMessage(TB_SETEXTENDEDSTYLE, 0, list ? (ex | TBSTYLE_EX_MIXEDBUTTONS) : (ex & ~TBSTYLE_EX_MIXEDBUTTONS));
  for (int i = 0; i < m_buttons.GetSize(); ++i) ApplyLabelToButton(i);
  ctrl.SendMessage(TB_SETMAXTEXTROWS, mode == kLabelsNone ? 0 : 1);
  if (refresh) Refresh();
}

void CToolBarEx::SetIconSize(int size, bool refresh) {
  if (!m_hWnd) return;
  g_toolbarIconSize = size;
  if (size == 0 || size == 1) {
    m_sizeImage = size == 0 ? g_smallButtonImage : g_largeButtonImage;
    ReloadButtonImages();
    GetToolBarCtrl().SetBitmapSize(m_sizeImage);
  }
  if (refresh) Refresh();
}

void CToolBarEx::ResetButtons() {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  for (int i = ctrl.GetButtonCount() - 1; i >= 0; --i) ctrl.DeleteButton(i);
  for (int i = 0; i < m_buttons.GetSize(); ++i) {
    if (!m_buttons[i].shownByDefault) continue;
    TBBUTTON b = m_buttons[i].button;
    ctrl.AddButtons(1, &b);
  }
  SetLabelMode(kLabelsNone, false);
  SetIconSize(0, false);
  Refresh();
}

void CToolBarEx::SaveToolbarState() {
  if (m_stateKey.IsEmpty()) return;
  if (m_barId == -1) m_stateValueName.Empty();
  else m_stateValueName.Format("ToolBars-%i", m_barId);
  GetToolBarCtrl().SaveState(HKEY_CURRENT_USER, m_stateKey, m_stateValueName);
  // The control has written the value when it answers: read it back at once.
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, m_stateKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    BYTE data[260];
    DWORD size = sizeof data, type = 0;
    if (::RegQueryValueEx(key, m_stateValueName, nullptr, &type, data, &size) == ERROR_SUCCESS && AfxGetApp())
      AfxGetApp()->WriteProfileString(StateSection, m_stateValueName, EncodeLetterPairs(data, int(size)));
  }
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(StateSection, "TextOptions", g_toolbarLabelMode);
    app->WriteProfileInt(StateSection, "IconOptions", g_toolbarIconSize);
  }
  if (key) ::RegCloseKey(key);
}

BOOL CToolBarEx::HandleNotify(NMHDR* header, LRESULT* result) {
  switch (header->code) {
    case TBN_INITCUSTOMIZE:
      *result = TBNRF_HIDEHELP;
      return TRUE;
    case TBN_QUERYINSERT:
      *result = TRUE;
      return TRUE;
    case TBN_QUERYDELETE: {
      auto* nm = reinterpret_cast<NMTOOLBAR*>(header);
      *result = !(nm->tbButton.idCommand && (nm->tbButton.fsState & TBSTATE_HIDDEN));
      return TRUE;
    }
    case TBN_GETBUTTONINFOA: {
      auto* nm = reinterpret_cast<NMTOOLBARA*>(header);
      if (nm->iItem < 0 || nm->iItem >= m_buttons.GetSize()) {
        *result = FALSE;
        return TRUE;
      }
      const CToolBarButtonInfo& info = m_buttons[nm->iItem];
      nm->tbButton = info.button;
      if (nm->pszText && nm->cchText > 0) {
        lstrcpyn(nm->pszText, info.text, nm->cchText);
      }
      *result = TRUE;
      return TRUE;
    }
    case TBN_TOOLBARCHANGE:
      SetLabelMode(g_toolbarLabelMode, false);
      Refresh();
      *result = 0;
      return TRUE;
    case TBN_RESET:
      ResetButtons();
      *result = TRUE;
      return TRUE;
    case TBN_SAVE: {
      auto* nm = reinterpret_cast<NMTBSAVE*>(header);
      if (nm->iItem == -1) {
        nm->cbData += kToolbarStateHeadSize;
        nm->pData = static_cast<DWORD*>(::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, nm->cbData));
        WriteToolbarStateHead(reinterpret_cast<BYTE*>(nm->pData), g_toolbarIconSize, g_toolbarLabelMode);
        nm->pCurrent = nm->pData + kToolbarStateHeadSize / 4;
      }
      *result = 0;
      return TRUE;
    }
    case TBN_DROPDOWN:
      *result = 0;
      return TRUE;
  }
  return FALSE;
}

BOOL CToolBarEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam) {
    LRESULT r = 0;
    if (HandleNotify(reinterpret_cast<NMHDR*>(lParam), &r)) {
      if (result) *result = r;
      return TRUE;
    }
  }
  return CToolBar::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CToolBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      return 0;
    case WM_SYSCOLORCHANGE:
      SetColours();
      SetIconSize(g_toolbarIconSize, true);
      break;
    case TB_CUSTOMIZE: {
      LRESULT r = CToolBar::WindowProc(message, wParam, lParam);
      SaveToolbarState();
      return r;
    }
  }
  return CToolBar::WindowProc(message, wParam, lParam);
}

BOOL CToolBarEx::ReloadButtonImages() {
  if (m_barId < 0) return 0;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(UINT(m_barId))) return 0;
  CImageList images;
  if (!images.Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, 8, 0)) return 0;
  images.Add(&bitmap, RGB(255, 0, 255));
  GetToolBarCtrl().SendMessage(TB_SETIMAGELIST, 0, LPARAM(images.m_hImageList));
  if (m_images.m_hImageList) m_images.DeleteImageList();
  m_images.Attach(images.Detach());
  return 1;
}

BOOL CQVCJToolBar::LoadBar(int barId) {
  m_barId = barId;
  BOOL loaded = LoadToolBar(UINT(barId));
  if (loaded) ReloadButtonImages();
  BuildButtonRecords();
  m_bDelayedButtonLayout = TRUE;
  return loaded;
}
