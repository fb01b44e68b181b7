/*
 * Runs a customizable toolbar: it keeps a record per button, gives buttons labels and icons, lays
 * the bar out in its dock row, paints its borders and saves its state. LoadBar fills the control
 * and BuildButtonRecords copies its buttons into m_buttons; labels, reset and the customize dialog
 * then work from those records. Label mode and icon size are globals shared by the bars, while the
 * string pool index and image list belong to one bar. WindowProc and HandleNotify are the entry
 * points for messages, and the CalcLayout methods lead to LayoutButtons, which writes buttons back
 * only when asked to commit.
 */
#include "quotation/controls/bars/ToolBarEx.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quotation/controls/bars/CustomizeDialog.h"
#include "quotation/foundation/helpers/TextHelpers.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CToolBar)
IMPLEMENT_DYNAMIC(CQVCJToolBar, CToolBarEx)

int g_toolbarLabelMode = kLabelsNone;
// 0 picks g_smallButtonImage and 1 picks g_largeButtonImage; see SetIconSize.
int g_toolbarIconSize = 0;
CSize g_smallButtonImage(16, 15), g_largeButtonImage(24, 24);
// Number of live bars. The arrow images are made by the first one and deleted with the last.
int g_toolbarCount = 0;
CImageList g_toolbarArrowImages;

// Registry key below HKEY_CURRENT_USER where the control itself stores its state; the default for
// m_stateKey.
const char* const ToolbarStateKey = "Software\\Sandcove Corp\\Client Software\\Pelvane股票分析软件\\Toolbar Settings";

namespace {
// Section of the application profile that takes a text copy of the state along with the label and
// icon options.
const char* const StateSection = "Toolbar Setting";
}

CToolBarEx::CToolBarEx() {
  SetColours();
  ++g_toolbarCount;
  m_stateKey = ToolbarStateKey;
  // The globals are set again here, so making another bar puts the label mode back to the value
  // read and the icon size to 0 for the bars that already exist too.
  g_toolbarLabelMode = ReadToolbarLabelMode();
  g_toolbarIconSize = 0;
  if (!g_toolbarArrowImages.GetSafeHandle()) g_toolbarArrowImages.Create(ToolbarArrowBitmapId, 9, 0, RGB(255, 0, 255));
  SetRightMarginForAlignment();
}

// Deleting the image list clears its handle, so a bar made after the last one has gone creates the
// arrows again.
CToolBarEx::~CToolBarEx() {
  WriteToolbarLabelMode(g_toolbarLabelMode);
  delete m_labelIndex;
  m_labelIndex = nullptr;
  m_buttons.RemoveAll();
  if (--g_toolbarCount == 0 && g_toolbarArrowImages.GetSafeHandle()) g_toolbarArrowImages.DeleteImageList();
}

// All three colours end as the face colour, so the flat borders drawn with them blend into the
// bar. Runs again on WM_SYSCOLORCHANGE, since the values are copies.
void CToolBarEx::SetColours() {
  m_clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrHilite = m_clrShadow = m_clrFace = ::GetSysColor(COLOR_3DFACE);
}

// Rebuilds the records from the control's present buttons. Records from `extra` go behind them, so
// they have no button in the bar yet but can be offered by the customize dialog through
// TBN_GETBUTTONINFO.
void CToolBarEx::BuildButtonRecords(const CArray<CToolBarButtonInfo, const CToolBarButtonInfo&>* extra) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  m_buttons.RemoveAll();
  int count = ctrl.GetButtonCount();
  m_buttons.SetSize(count);
  bool list = g_toolbarLabelMode == kLabelsRightSelective;
  ctrl.ModifyStyle(list ? 0 : TBSTYLE_LIST, list ? TBSTYLE_LIST : 0);
  // With a mask of 0 the message replaces the whole extended style, so the current bits are read
  // first and only the mixed-buttons bit is changed.
  DWORD ex = DWORD(ctrl.SendMessage(TB_GETEXTENDEDSTYLE));
  ctrl.SendMessage(TB_SETEXTENDEDSTYLE, 0, list ? (ex | TBSTYLE_EX_MIXEDBUTTONS) : (ex & ~TBSTYLE_EX_MIXEDBUTTONS));
  for (int i = 0; i < count; ++i) {
    CToolBarButtonInfo info;
    ctrl.GetButton(i, &info.button);
    CString text;
    if (info.button.idCommand && text.LoadString(info.button.idCommand)) {
      // The label is the part after the last line break of the command's string: "Open file\nOpen"
      // gives "Open". A string without a break is used whole.
      int nl = text.ReverseFind('\n');
      info.text = nl < 0 ? text : text.Mid(nl + 1);
    }
    info.shownByDefault = TRUE;
    m_buttons[i] = info;
    ApplyLabelToButton(i);
  }
  // Counted before the extra records are appended, because ReloadButtonImages sizes the bitmap
  // strip by the bar's own buttons alone.
  m_defaultButtonCount = int(m_buttons.GetSize());
  if (extra) m_buttons.Append(*extra);
  m_buttons.FreeExtra();
  ctrl.ModifyStyle(0, CCS_ADJUSTABLE);
  ctrl.SendMessage(TB_SETMAXTEXTROWS, g_toolbarLabelMode == kLabelsNone ? 0 : 1);
}

// Brings one button in line with the current label mode. The button is looked up by command, not
// by record number, because customizing can move or remove buttons; a record whose button is not
// in the bar is left alone.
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
    // Remembers where each text went in the control's string pool. The pool can only grow, so
    // adding a text again on every mode change would fill it with duplicates.
    if (!m_labelIndex) m_labelIndex = new CMapStringToPtr(10);
    void* found = nullptr;
    // Test the result of Lookup and not the pointer: the first pool entry has index 0, which is
    // stored as a null pointer.
    if (m_labelIndex->Lookup(info.text, found)) {
      stringIndex = INT_PTR(found);
    } else {
      // The pool takes a list of texts ended by an empty one.
      std::string pool(LPCSTR(info.text), info.text.GetLength());
      // This zero and the one c_str() supplies make the double ending: "Open" is passed as its
      // four letters followed by two zeros.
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
      // In the mixed list style only buttons with BTNS_SHOWTEXT show their text, so the others can
      // keep their string and just lose the flag.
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
  // Stored before the early return below, since reset and the customize dialog hand out the button
  // from the record.
  info.button = button;
  // Replace the button only when its description changed.
  TBBUTTON current{};
  ctrl.GetButton(index, &current);
  if (current.iString == button.iString && current.fsStyle == button.fsStyle) return;
  // Deleting and inserting at the same index keeps the button order, so loops over the buttons,
  // such as the one in BuildButtonRecords, stay valid.
  ctrl.DeleteButton(index);
  ctrl.InsertButton(index, &button);
}

// Makes the frame lay out its bars again after button sizes changed. The command update at the end
// sets enabled and checked states anew, which replaced buttons would otherwise show as they were
// recorded.
void CToolBarEx::Refresh() {
  GetToolBarCtrl().AutoSize();
  m_bDelayedButtonLayout = TRUE;
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
  if (CWnd* owner = GetOwner()) OnUpdateCmdUITarget(owner, FALSE);
}

// The global has to be set before the loop, because ApplyLabelToButton reads the mode from there.
// Pass refresh as false when more changes follow and one Refresh at the end will do.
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
  // Another size is remembered but leaves the images as they are. m_sizeImage must be set before
  // ReloadButtonImages, which cuts the strip by it.
  if (size == 0 || size == 1) {
    m_sizeImage = size == 0 ? g_smallButtonImage : g_largeButtonImage;
    ReloadButtonImages();
    GetToolBarCtrl().SetBitmapSize(m_sizeImage);
  }
  if (refresh) Refresh();
}

void CToolBarEx::ResetButtons() {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  // Goes from the last button down, so a deletion does not shift the indexes still to be visited.
  for (int i = ctrl.GetButtonCount() - 1; i >= 0; --i) ctrl.DeleteButton(i);
  for (int i = 0; i < m_buttons.GetSize(); ++i) {
    // Records not shown by default stay available in the customize dialog but do not return to the
    // bar.
    if (!m_buttons[i].shownByDefault) continue;
    TBBUTTON b = m_buttons[i].button;
    ctrl.AddButtons(1, &b);
  }
  // Reset also returns to no labels and small icons. Both calls skip their own refresh, and the
  // one below covers them together.
  SetLabelMode(kLabelsNone, false);
  SetIconSize(0, false);
  Refresh();
}

// Saves in two places: the control writes its binary state to the registry, with our head added in
// TBN_SAVE, and that value is then copied as text into the application profile. Without a key
// nothing is saved at all.
void CToolBarEx::SaveToolbarState() {
  if (m_stateKey.IsEmpty()) return;
  if (m_barId == -1) m_stateValueName.Empty();
  else m_stateValueName.Format("ToolBars-%i", m_barId);
  GetToolBarCtrl().SaveState(HKEY_CURRENT_USER, m_stateKey, m_stateValueName);
  // The control has written the value when it answers: read it back at once.
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, m_stateKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    // A state larger than this buffer makes the query fail; the text copy is then not written,
    // while the two options below still are.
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

namespace {
// A hook procedure has no argument for user data, so the waiting object is passed through this
// variable. It is per thread, like the hook.
thread_local CCustomizeDialog* t_pendingCustomize = nullptr;
thread_local HHOOK t_customizeHook = nullptr;
// Attaches the waiting customize object to the first top-level window made
// (the dialog; its controls are children).
LRESULT CALLBACK CustomizeHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pendingCustomize) {
    auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lParam);
    if (cbt && cbt->lpcs && !(cbt->lpcs->style & WS_CHILD)) {
      // This code arrives before the window gets its first messages, so the object already sees
      // the dialog being created. Clearing the pointer afterwards keeps later top-level windows,
      // such as a message box, from being attached too.
      t_pendingCustomize->SubclassWindow(HWND(wParam));
      t_pendingCustomize = nullptr;
    }
  }
  return ::CallNextHookEx(t_customizeHook, code, wParam, lParam);
}
}  // namespace

// TRUE means the notification is answered and *result goes back to the control; FALSE leaves it to
// the base class.
BOOL CToolBarEx::HandleNotify(NMHDR* header, LRESULT* result) {
  switch (header->code) {
    case TBN_INITCUSTOMIZE:
      *result = TBNRF_HIDEHELP;
      return TRUE;
    case TBN_QUERYINSERT:
      *result = TRUE;
      return TRUE;
    // A hidden button with a command may not be removed. LayoutButtons hides the placeholders of
    // child controls this way on a vertical bar, and the control would lose its place. Separators
    // with command 0 can go.
    case TBN_QUERYDELETE: {
      auto* nm = reinterpret_cast<NMTOOLBAR*>(header);
      *result = !(nm->tbButton.idCommand && (nm->tbButton.fsState & TBSTATE_HIDDEN));
      return TRUE;
    }
    case TBN_GETBUTTONINFOA: {
      auto* nm = reinterpret_cast<NMTOOLBARA*>(header);
      // The control asks for items 0, 1, 2 and so on until it is told FALSE, so the end of
      // m_buttons ends the list of available buttons.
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
      // Buttons the user has just added come in without regard to the current label mode; applying
      // it again labels them like the rest.
      SetLabelMode(g_toolbarLabelMode, false);
      Refresh();
      *result = 0;
      return TRUE;
    case TBN_RESET:
      ResetButtons();
      // ResetButtons has put mode and size back to their defaults, so the open dialog has to show
      // those choices.
      if (m_pCustomize) {
        m_pCustomize->SetLabelMode(g_toolbarLabelMode);
        m_pCustomize->SetIconSize(g_toolbarIconSize);
      }
      *result = TRUE;
      return TRUE;
    case TBN_SAVE: {
      auto* nm = reinterpret_cast<NMTBSAVE*>(header);
      // Item -1 comes once, before the buttons, with cbData holding the size the control needs.
      // The block is enlarged by our head, and pCurrent is moved behind it so that the control's
      // own data follows. pData counts in DWORDs, hence the division by 4.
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

// The parent's WM_NOTIFY is reflected here, so the bar answers its own notifications and the frame
// needs no handlers for them. The caller may pass no result pointer.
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
    case WM_NCPAINT:
      if (!(GetToolBarCtrl().GetStyle() & TBSTYLE_FLAT)) break;
      PaintNonClient();
      return 0;
    case WM_ERASEBKGND: {
      CRect r;
      GetWindowRect(&r);
      ScreenToClient(&r);
      // FillRect leaves out the right edge, so the rectangle is widened by one pixel.
      r.right += 1;
      ::FillRect(HDC(wParam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      return TRUE;
    }
    case WM_PAINT: {
      // The base class paints first; the bands then go over its separators. They need a client DC
      // of their own, because the update region is already validated by then.
      const LRESULT r = CToolBar::WindowProc(message, wParam, lParam);
      CClientDC dc(this);
      PaintPlaceholderBands(&dc);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      // the arrows' band of a vertical bar lies outside its client area
      CPoint at(short(LOWORD(lParam)), short(HIWORD(lParam)));
      // Non-client clicks carry screen coordinates and client clicks client ones. The short casts
      // keep negative positions: 0xFFF6 becomes -10 and not 65526, as happens on a monitor left of
      // the main one.
      if (message == WM_NCLBUTTONDOWN) ScreenToClient(&at);
      if (!InOverflowBand(at)) break;
      CMenu menu;
      // With nothing to list no menu opens, but a click in the band is still consumed.
      if (BuildOverflowMenu(menu)) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CWnd* owner = AfxGetMainWnd();
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner ? owner : this);
      }
      return 0;
    }
    case WM_SYSCOLORCHANGE:
      SetColours();
      // Loading the images again maps their standard greys to the new system colours.
      SetIconSize(g_toolbarIconSize, true);
      break;
    case TB_CUSTOMIZE: {
      // The customize dialog gets our additions as its window is made.
      CCustomizeDialog dialog(this, g_toolbarLabelMode, g_toolbarIconSize);
      // The message returns only after the dialog closes, so an object on the stack lives long
      // enough. The previous hook is kept in `outer` and put back for the case of nested calls.
      m_pCustomize = &dialog;
      t_pendingCustomize = &dialog;
      HHOOK outer = t_customizeHook;
      t_customizeHook = ::SetWindowsHookEx(WH_CBT, CustomizeHook, nullptr, ::GetCurrentThreadId());
      LRESULT r = CToolBar::WindowProc(message, wParam, lParam);
      ::UnhookWindowsHookEx(t_customizeHook);
      t_customizeHook = outer;
      t_pendingCustomize = nullptr;
      // If the window is still attached, it is released here, so that the destructor of `dialog`
      // does not act on a window it did not create.
      if (dialog.m_hWnd) dialog.Detach();
      m_pCustomize = nullptr;
      SaveToolbarState();
      return r;
    }
  }
  return CToolBar::WindowProc(message, wParam, lParam);
}

// Loads a bitmap resource, replaces four standard palette colours with the system's and stretches
// the result to width by height. The caller owns the returned bitmap; null means a bad size, a
// missing resource or a format that is not accepted.
HBITMAP LoadMappedBitmap(HINSTANCE instance, UINT resource, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HRSRC found = ::FindResource(instance, MAKEINTRESOURCE(resource), RT_BITMAP);
  if (!found) return nullptr;
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, found)));
  const DWORD size = ::SizeofResource(instance, found);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  // a resource may keep the file's header in front of the bitmap's
  DWORD bitsAt = 0;
  if (size >= sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) && data[0] == 'B' && data[1] == 'M') {
    BITMAPFILEHEADER file;
    // Headers are copied out and not read in place, since behind the 14 bytes of a file header
    // they are not aligned.
    std::memcpy(&file, data, sizeof file);
    data += sizeof file;
    // The offset counts from the start of the file, but `data` now points behind the file header:
    // 118 becomes 104.
    bitsAt = file.bfOffBits - DWORD(sizeof file);
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  // The old 12-byte core header is refused. A negative height is allowed and means the rows run
  // from the top down.
  if (header.biSize < sizeof header || header.biWidth <= 0 || header.biHeight == 0) return nullptr;
  // biClrUsed of 0 stands for a full table: 16 colours at 4 bits, 256 at 8. Deeper bitmaps count
  // no table here, so their pixels keep their colours.
  const DWORD colours = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount) : 0;
  const DWORD tableEnd = header.biSize + colours * DWORD(sizeof(RGBQUAD));
  if (!bitsAt) bitsAt = tableEnd;
  if (colours > 256 || tableEnd > size || bitsAt > size) return nullptr;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
  std::memcpy(info.data(), &header, sizeof header);
  // The copied table directly follows a plain header, so a longer header's size must not be kept,
  // or GDI would look for the colours too far on.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  std::memcpy(table, data + header.biSize, colours * sizeof(RGBQUAD));
  const struct {
    COLORREF standard;
    int system;
  } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
             {RGB(128, 128, 128), COLOR_BTNSHADOW},
             {RGB(192, 192, 192), COLOR_BTNFACE},
             {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  for (DWORD i = 0; i < colours; i++) {
    RGBQUAD& q = table[i];
    for (const auto& m : map) {
      if (q.rgbRed != GetRValue(m.standard) || q.rgbGreen != GetGValue(m.standard) ||
          q.rgbBlue != GetBValue(m.standard))
        continue;
      const COLORREF now = ::GetSysColor(m.system);
      q.rgbRed = GetRValue(now);
      q.rgbGreen = GetGValue(now);
      q.rgbBlue = GetBValue(now);
      // Stop after the first match. If black has just become white under a dark scheme, going on
      // would match the white row and change it a second time.
      break;
    }
  }
  HDC screen = ::GetDC(nullptr);
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  if (!bitmap) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // StretchDIBits takes the row count as positive here; the sign left in the header tells it the
  // direction.
  const int rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  ::StretchDIBits(dc, 0, 0, width, height, 0, 0, header.biWidth, rows, data + bitsAt,
                  reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bitmap;
}

BOOL CToolBarEx::ReloadButtonImages() {
  if (m_barId < 0) return 0;
  // one image of the current size for every button of the resource
  int count = 0;
  // Separators have command 0 and no image. With 10 buttons of which 2 are separators, count is 8,
  // and large icons ask for a strip of 192 by 24 pixels.
  for (int i = 0; i < m_defaultButtonCount && i < m_buttons.GetSize(); i++)
    if (m_buttons[i].button.idCommand != 0) count++;
  CBitmap bitmap;
  if (count > 0) {
    HBITMAP mapped = LoadMappedBitmap(AfxGetResourceHandle(), UINT(m_barId), m_sizeImage.cx * count, m_sizeImage.cy);
    if (!mapped) return 0;
    bitmap.Attach(mapped);
  } else if (!bitmap.LoadBitmap(UINT(m_barId))) {
    return 0;
  }
  CImageList images;
  if (!images.Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, 8, 0)) return 0;
  // Magenta pixels become the transparent part of the images.
  images.Add(&bitmap, RGB(255, 0, 255));
  // The control gets the new list before the old one is deleted, so it is not left holding a dead
  // handle. Detach then moves ownership to m_images; otherwise the local object would delete the
  // list on return.
  GetToolBarCtrl().SendMessage(TB_SETIMAGELIST, 0, LPARAM(images.m_hImageList));
  if (m_images.m_hImageList) m_images.DeleteImageList();
  m_images.Attach(images.Detach());
  return 1;
}

// m_barId comes first because ReloadButtonImages loads by it. On a first load there are no records
// yet, so that call finds count 0 and uses the bitmap at its own size. Records are rebuilt even
// when loading failed.
BOOL CQVCJToolBar::LoadBar(int barId) {
  m_barId = barId;
  BOOL loaded = LoadToolBar(UINT(barId));
  if (loaded) ReloadButtonImages();
  BuildButtonRecords();
  m_bDelayedButtonLayout = TRUE;
  return loaded;
}

// ---- layout ------------------------------------------------------------------
void CToolBarEx::SetRightMarginForAlignment() {
  // A bar at the top or bottom has no end margin; otherwise 60 pixels are kept for the overflow
  // arrows. Painting and hit testing take a margin other than 0 as the sign that the arrows exist.
  m_cxRightBorder = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) ? 0 : 60;
}

// Shrinks the rectangle by borders and gripper. For a vertical bar the margins turn with it, so
// the right margin lies at the bottom. Given an empty rectangle it yields negative sizes: margins
// of 8 and 2 give a width of -10, which LayoutButtons subtracts to add 10.
void CToolBarEx::AdjustInsideRect(CRect& rect, BOOL horizontal) {
  SetRightMarginForAlignment();
  int border = 2 * ::GetSystemMetrics(SM_CXBORDER);
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += border;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += border;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= border;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= border;
  if (horizontal) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
  if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
    if (horizontal) rect.left += 7;
    else rect.top += 7;
  }
}

// Works on a copy of the buttons: FitButtons decides where rows wrap, MeasureButtons gives the
// size, and only LM_COMMIT writes the copy back and moves the child controls. Without it the call
// is a query.
CSize CToolBarEx::LayoutButtons(DWORD mode, int length) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  int count = ctrl.GetButtonCount();
  std::vector<TBBUTTON> buttons(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) buttons[size_t(i)] = GetButtonData(i);
  int buttonHeight = HIWORD(ctrl.GetButtonSize());
  bool vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
  MeasureButtonFn measure = [&](const TBBUTTON* all, int i) {
    CRect r;
    ctrl.GetItemRect(i, &r);
    CSize size(r.Width(), r.Height());
    const TBBUTTON& b = all[i];
    if (IsSeparator(b)) size.cy = std::min<int>(size.cy, buttonHeight);
    CWnd* child = IsControlPlaceholder(b) ? GetDlgItem(b.idCommand) : nullptr;
    // On bars that hide their controls when vertical, a placeholder takes no room there. Back in a
    // horizontal layout a hidden one is measured by its child window, as the control has no useful
    // rectangle for it.
    if (IsControlPlaceholder(b) && m_hideControlsVertical) {
      if (!(mode & (LM_HORZ | LM_STRETCH))) return CSize(0, 0);
      if (IsHiddenButton(b) && child) {
        CRect w;
        child->GetWindowRect(&w);
        size = CSize(w.Width(), w.Height());
      }
    }
    // A separator that ends a row becomes the gap between rows: 8 wide and 22 high turns into no
    // width and 8 high.
    if (IsSeparator(b) && (b.fsState & TBSTATE_WRAP) && !child) size = CSize(0, size.cx);
    return size;
  };
  TBBUTTON* data = buttons.data();
  if (!(m_dwStyle & CBRS_SIZE_FIXED)) {
    bool dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
    CRect inside(0, 0, 0, 0);
    AdjustInsideRect(inside, (mode & LM_LENGTHY) ? FALSE : TRUE);
    // The first matching case wins. 32767 is wide enough to keep the buttons in one row, while 0
    // leaves no width and wraps them into a column.
    if (dynamic && (mode & LM_MRUWIDTH)) FitButtons(data, count, int(m_nMRUWidth), false, buttonHeight, measure);
    else if (dynamic && (mode & LM_HORZDOCK)) FitButtons(data, count, 32767, false, buttonHeight, measure);
    else if (dynamic && (mode & LM_VERTDOCK)) FitButtons(data, count, 0, false, buttonHeight, measure);
    else if (dynamic && length != -1)
      FitButtons(data, count, length + ((mode & LM_LENGTHY) ? -inside.Height() : -inside.Width()),
                 (mode & LM_LENGTHY) != 0, buttonHeight, measure);
    else if (dynamic && (m_dwStyle & CBRS_FLOATING))
      FitButtons(data, count, int(m_nMRUWidth), false, buttonHeight, measure);
    else FitButtons(data, count, (mode & LM_HORZ) ? 32767 : 0, false, buttonHeight, measure);
  }
  CSize size = MeasureButtons(data, count, buttonHeight, measure);
  if (mode & LM_COMMIT) {
    // Cleared while the buttons are written, so the changes do not set off another layout, and put
    // back at the end.
    BOOL delayed = m_bDelayedButtonLayout;
    m_bDelayedButtonLayout = FALSE;
    bool hideControls = vertical && m_hideControlsVertical;
    for (int i = 0; i < count; ++i) {
      TBBUTTON& b = buttons[size_t(i)];
      if (IsControlPlaceholder(b)) {
        if (CWnd* child = GetDlgItem(b.idCommand)) {
          CRect w;
          child->GetWindowRect(&w);
          // For a separator iBitmap is its width, so a combo box 120 pixels wide reserves 120
          // pixels.
          b.iBitmap = w.Width();
        }
        if (hideControls) b.fsState |= TBSTATE_HIDDEN;
        else b.fsState &= ~TBSTATE_HIDDEN;
      }
      // Kept before margins are added, the same measure that FitButtons gets when this width is
      // used again.
      if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC)) m_nMRUWidth = UINT(size.cx);
    }
    for (int i = 0; i < count; ++i) SetButtonData(i, buttons[size_t(i)]);
    // Runs after the buttons are written, because the item rectangles depend on the new wraps and
    // widths. A child whose button was removed from the bar is hidden.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      int index = CommandToIndex(UINT(child->GetDlgCtrlID()));
      if (index < 0) {
        child->ShowWindow(SW_HIDE);
        continue;
      }
      CRect r, w;
      ctrl.GetItemRect(index, &r);
      child->GetWindowRect(&w);
      // Centres the child: 20 high in a row of 22 starts 1 pixel down. A child taller than the row
      // starts at its top.
      int dy = (r.Height() - w.Height()) / 2;
      child->SetWindowPos(nullptr, r.left, r.top + std::max(dy, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      child->ShowWindow(hideControls ? SW_HIDE : SW_SHOWNA);
    }
    m_bDelayedButtonLayout = delayed;
  }
  CRect inside(0, 0, 0, 0);
  AdjustInsideRect(inside, (mode & LM_HORZ) != 0);
  size.cx -= inside.Width();
  size.cy -= inside.Height();
  CSize fixed = CControlBar::CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
  return CSize(std::max<int>(size.cx, fixed.cx), std::max<int>(size.cy, fixed.cy));
}

// Measures the bar, then fits it in with the visible bars of the same dock row. Unlike a plain
// query this can dock a neighbour again, so calling it may move other bars.
CSize CToolBarEx::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CSize size = LayoutButtons((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0), -1);
  size.cy += 1;
  CRect me;
  GetWindowRect(&me);
  if (!horizontal) me.bottom = me.top + size.cy;
  if (!m_pDockBar) return size;
  // The bars sharing this bar's row of the dock bar.
  bool shared = false;
  // Collected first, since DockControlBar below changes m_arrBars and would upset a loop running
  // over it.
  std::vector<CControlBar*> others;
  for (void* entry : m_pDockBar->m_arrBars) {
    // null ends a row; small values hold the place of a hidden bar
    if (reinterpret_cast<UINT_PTR>(entry) < 0x10000) continue;
    auto* other = static_cast<CControlBar*>(entry);
    if (other != this && other->m_hWnd && other->IsVisible()) others.push_back(other);
  }
  for (CControlBar* other : others) {
    CRect o;
    other->GetWindowRect(&o);
    if (horizontal ? o.top != me.top : o.left != me.left) continue;
    shared = true;
    const int start = horizontal ? o.left : o.top, end = horizontal ? o.right : o.bottom;
    const int mine = horizontal ? me.left : me.top, mineEnd = horizontal ? me.right : me.bottom;
    // A bar from 0 to 300 with a neighbour starting at 200 gets 200 - 300, so it is made 100
    // narrower.
    if (start > mine && start < mineEnd) {
      // the neighbour starts inside this bar: this bar ends where it starts
      if (horizontal) size.cx += start - mineEnd;
      else size.cy += start - mineEnd;
    } else if (start <= mine && end > mine) {
      // a neighbour reaching over this bar's start gives way
      if (horizontal) o.right = me.left;
      else o.bottom = me.top;
      // The neighbour is docked again with its end cut back: one from 0 to 150 beside a bar
      // starting at 100 now ends at 100.
      m_pDockBar->DockControlBar(other, &o);
    }
  }
  if (shared) {
    CRect dock;
    m_pDockBar->GetWindowRect(&dock);
    if (horizontal) {
      // A bar reaching to 860 in a dock that ends at 800 loses 60, but a shared bar does not go
      // below 48.
      if (dock.right < me.right) size.cx -= me.right - dock.right;
      size.cx = std::max<int>(size.cx, 48);
    } else {
      if (dock.bottom < me.bottom) size.cy += dock.bottom - me.bottom + 20;
      size.cy = std::max<int>(size.cy, 48);
    }
  }
  return size;
}

// Hands out the state with the enabled bit inverted, so that a zeroed state means enabled.
// SetButtonData inverts it back; use the two as a pair and do not mix in buttons read directly
// from the control.
TBBUTTON CToolBarEx::GetButtonData(int index) {
  TBBUTTON b{};
  GetToolBarCtrl().GetButton(index, &b);
  b.fsState ^= TBSTATE_ENABLED;
  return b;
}

void CToolBarEx::SetButtonData(int index, const TBBUTTON& button) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  TBBUTTON current{};
  ctrl.GetButton(index, &current);
  TBBUTTON wanted = button;
  wanted.fsState ^= TBSTATE_ENABLED;
  // Reserved bytes are cleared on both sides, so that stray values there do not count as a change.
  // Equal buttons return without any repaint.
  std::memset(current.bReserved, 0, sizeof current.bReserved);
  std::memset(wanted.bReserved, 0, sizeof wanted.bReserved);
  if (std::memcmp(&current, &wanted, sizeof wanted) == 0) return;
  // A separator with a new width shifts what follows it, so then the whole bar is redrawn and not
  // just the button's own place.
  const bool sameKind = ((current.fsStyle ^ wanted.fsStyle) & BTNS_SEP) == 0 &&
                        (!IsSeparator(wanted) || current.iBitmap == wanted.iBitmap);
  const bool visible = (GetStyle() & WS_VISIBLE) != 0;
  // Dropping the style bit, rather than hiding the window, keeps the delete and insert from
  // showing on screen.
  if (visible) ModifyStyle(WS_VISIBLE, 0);
  ctrl.DeleteButton(index);
  // the control measures its buttons again
  ctrl.SetRedraw(FALSE);
  const int rows = int(ctrl.SendMessage(TB_GETTEXTROWS));
  // Setting a different row count and then the old one forces the measuring and leaves the setting
  // unchanged.
  ctrl.SetMaxTextRows(rows + 1);
  ctrl.SetMaxTextRows(rows);
  ctrl.SetRedraw(TRUE);
  ctrl.InsertButton(index, &wanted);
  if (visible) ModifyStyle(0, WS_VISIBLE);
  if (sameKind) {
    CRect place;
    ctrl.GetItemRect(index, &place);
    InvalidateRect(&place);
  } else {
    Invalidate();
  }
}

// ---- borders, gripper and painting -----------------------------------------
void CToolBarEx::DrawBorders(CDC* dc, CRect& rect) {
  if (!(GetToolBarCtrl().GetStyle() & TBSTYLE_FLAT)) {
    CToolBar::DrawBorders(dc, rect);
    return;
  }
  const DWORD style = m_dwStyle;
  if (!(style & CBRS_BORDER_ANY)) return;
  const int w = rect.Width(), h = rect.Height();
  const COLORREF c = (style & CBRS_BORDER_3D) ? m_clrHilite : m_clrShadow;
  if (style & CBRS_BORDER_LEFT) dc->FillSolidRect(0, 0, 1, h - 1, c);
  if (style & CBRS_BORDER_TOP) dc->FillSolidRect(0, 0, w - 1, 1, c);
  if (style & CBRS_BORDER_RIGHT) dc->FillSolidRect(rect.right - 1, 1, 1, h - 1, m_clrShadow);
  if (style & CBRS_BORDER_BOTTOM) dc->FillSolidRect(0, rect.bottom - 1, w - 1, 1, m_clrShadow);
  if (!m_pDockContext) {
    // a bar that cannot be dragged: an etched line along its top
    dc->FillSolidRect(0, 0, w, 1, m_clrShadow);
    dc->FillSolidRect(0, 1, w, 1, m_clrHilite);
  }
  // The caller's rectangle shrinks by the edges drawn; PaintNonClient relies on this to keep its
  // erase off them.
  if (style & CBRS_BORDER_LEFT) ++rect.left;
  if (style & CBRS_BORDER_TOP) ++rect.top;
  if (style & CBRS_BORDER_RIGHT) --rect.right;
  if (style & CBRS_BORDER_BOTTOM) --rect.bottom;
}

void CToolBarEx::DrawGripper(CDC* dc, const CRect& rect) {
  if ((m_dwStyle & CBRS_FLOATING) || !(m_dwStyle & CBRS_GRIPPER)) return;
  const COLORREF c = ::GetSysColor(COLOR_BTNSHADOW);
  if (m_dwStyle & CBRS_ORIENT_HORZ) {
    // Dots fill every second row in columns 3 to 6, inside the 7 pixels AdjustInsideRect reserves.
    // A height of 26 gives 9 rows, from 4 to 20 below the top.
    for (int i = 0; i < rect.Height() - 8; i += 2)
      for (int x = 3; x <= 6; ++x) dc->SetPixel(rect.left + x, rect.top + 4 + i, c);
  } else {
    for (int i = 0; i < rect.Width() - 8; i += 2)
      for (int y = 3; y <= 6; ++y) dc->SetPixel(rect.left + 4 + i, rect.top + y, c);
  }
  ::GdiFlush();
}

void CToolBarEx::PaintNonClient() {
  CWindowDC dc(this);
  CRect client, window;
  GetClientRect(&client);
  ClientToScreen(&client);
  GetWindowRect(&window);
  // A window DC starts at the window's corner, so both rectangles are moved from screen
  // coordinates to that origin.
  client.OffsetRect(-window.left, -window.top);
  // Keeps the buttons untouched: what follows can paint only outside the client area.
  dc.ExcludeClipRect(&client);
  window.OffsetRect(-window.left, -window.top);
  DrawBorders(&dc, window);
  dc.IntersectClipRect(&window);
  // WindowProc's erase handler fills the background through this DC. The gripper has to come after
  // it or would be wiped out.
  SendMessage(WM_ERASEBKGND, WPARAM(dc.m_hDC));
  DrawGripper(&dc, window);
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  if (client.Height() > 72) {
    dc.FillSolidRect(window.left, window.top, window.Width(), 9, face);
    // Starts at the client's bottom or the top of the arrows' band, whichever is higher, so no
    // strip between them is left unpainted.
    const int from = std::min<int>(client.bottom, window.bottom - ToolbarOverflowBand);
    dc.FillSolidRect(window.left, from, window.Width(), window.bottom - from, face);
  }
  // Images 18 and 19 are drawn, so the list must hold at least 20.
  if (!(m_dwStyle & CBRS_FLOATING) && m_cxRightBorder != 0 && g_toolbarArrowImages.GetSafeHandle() &&
      g_toolbarArrowImages.GetImageCount() > 19) {
    g_toolbarArrowImages.Draw(&dc, 19, CPoint(window.left, window.bottom - ToolbarOverflowBand), ILD_TRANSPARENT);
    g_toolbarArrowImages.Draw(&dc, 18, CPoint(window.right - 13, window.bottom - ToolbarOverflowBand), ILD_TRANSPARENT);
  }
}

void CToolBarEx::PaintPlaceholderBands(CDC* dc) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  for (int i = 0; i < ctrl.GetButtonCount(); ++i) {
    TBBUTTON b{};
    ctrl.GetButton(i, &b);
    if (!IsControlPlaceholder(b)) continue;
    CRect r;
    ctrl.GetItemRect(i, &r);
    // Covers the line a flat toolbar draws in the middle of a separator, which would show where a
    // child control belongs. From 100 to 220 the middle is 160, and columns 159 and 160 are
    // filled.
    const int middle = (r.left + r.right) / 2;
    dc->FillSolidRect(middle - 1, r.top, 2, r.Height(), m_clrFace);
  }
}

// ---- the overflow menu -------------------------------------------------------
BOOL CToolBarEx::InOverflowBand(CPoint point) {
  // Takes a point in client coordinates. Floating bars and bars without an end margin have no
  // arrows, so there is nothing to hit.
  if ((m_dwStyle & CBRS_FLOATING) || m_cxRightBorder == 0 || !GetParent() || !GetParentFrame()) return FALSE;
  CRect window;
  GetWindowRect(&window);
  CPoint at = point;
  ClientToScreen(&at);
  return at.y >= window.bottom - ToolbarOverflowBand && at.y < window.bottom && at.x >= window.left &&
         at.x < window.right;
}

// Lists the buttons that reach into or past the arrows' band. FALSE means that the menu could not
// be made or has no entries.
BOOL CToolBarEx::BuildOverflowMenu(CMenu& menu) {
  if (!menu.CreatePopupMenu()) return FALSE;
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  const int limit = window.bottom - ToolbarOverflowBand;
  int items = 0;
  // Walks back from the last button and inserts at position 0, so the menu ends up in bar order.
  // The first button that ends above the band stops the walk.
  for (int i = ctrl.GetButtonCount() - 1; i >= 0; --i) {
    CRect r;
    ctrl.GetItemRect(i, &r);
    if (r.bottom < limit) break;
    TBBUTTON b{};
    ctrl.GetButton(i, &b);
    CString text;
    if (b.idCommand != 0) {
      if (!text.LoadString(UINT(b.idCommand))) continue;
      // The menu shows the part before the first line break, "Open file" of "Open file\nOpen",
      // while the button label takes the last part.
      const int nl = text.Find('\n');
      if (nl >= 0) text = text.Left(nl);
    }
    if (b.fsStyle & BTNS_DROPDOWN) continue;
    if (IsSeparator(b)) menu.InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
    else menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, UINT_PTR(b.idCommand), text);
    ++items;
  }
  return items > 0;
}

CSize CToolBarEx::CalcDynamicLayout(int length, DWORD mode) {
  // Only a plain docking query goes to CalcFixedLayout with its handling of neighbours. A given
  // length, the last floating width or a commit needs LayoutButtons directly, as CalcFixedLayout
  // passes none of these on.
  if (length != -1 || (mode & (LM_MRUWIDTH | LM_COMMIT)) || !(mode & (LM_HORZDOCK | LM_VERTDOCK)))
    return LayoutButtons(mode, length);
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
}
