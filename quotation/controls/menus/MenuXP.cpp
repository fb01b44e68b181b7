/*
 * Turns ordinary menus into owner-drawn ones, then measures, paints and searches them.
 * SetOwnerDrawMenu saves the texts and icons of a menu's items in static maps and packs sizes into
 * the item data. MeasureMenuItemXP later unpacks those sizes, while DrawMenuItemXP and
 * OnMenuCharXP build a CXPMenuItemInfo, which joins the system's flags with the saved text and
 * icon. A menu therefore has to be converted before the other steps can work on it. The maps have
 * no locking, so the calls have to stay on one thread.
 */
#include "quotation/controls/menus/MenuXP.h"

#include <afxcmn.h>
#include <afxtempl.h>

#include <algorithm>
#include <map>
#include <utility>

#include "quotation/controls/menus/DrawUtils.h"

CWnd* g_pMainToolBar = nullptr;
const char* const MenuXPProperty = "XPWndProp_MenuXP";

namespace {
// The list handle is borrowed from the toolbar and is not destroyed here; index -1 means no icon.
struct ImageRef {
  HIMAGELIST list = nullptr;
  int index = -1;
};
// Kept for the process; the submenu ones are purged of dead handles at every
// conversion.
std::map<UINT, CString>& CommandTexts() {
  static std::map<UINT, CString> m;
  return m;
}
std::map<HMENU, CString>& SubmenuTexts() {
  static std::map<HMENU, CString> m;
  return m;
}
std::map<UINT, ImageRef>& CommandImages() {
  static std::map<UINT, ImageRef> m;
  return m;
}
std::map<HMENU, ImageRef>& SubmenuImages() {
  static std::map<HMENU, ImageRef> m;
  return m;
}

// Windows can give a destroyed menu's handle to a new menu, which would then inherit the old text
// or icon. Since erase returns the next iterator, the loop advances by itself only when the entry
// stays.
template <class Map>
void PurgeDeadMenus(Map& map) {
  for (auto it = map.begin(); it != map.end();) {
    if (!::IsMenu(it->first)) it = map.erase(it);
    else ++it;
  }
}

// False when there is no toolbar window, no button with this command ID, no image on it or no
// image list.
bool IconOf(UINT command, ImageRef& out) {
  if (!g_pMainToolBar || !g_pMainToolBar->m_hWnd) return false;
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE | TBIF_COMMAND;
  if (g_pMainToolBar->SendMessage(TB_GETBUTTONINFO, command, LPARAM(&info)) < 0) return false;
  if (UINT(info.idCommand) != command || info.iImage == -1) return false;
  out.list = HIMAGELIST(g_pMainToolBar->SendMessage(TB_GETIMAGELIST));
  out.index = info.iImage;
  return out.list != nullptr;
}

CWnd* MeasureWindow(CWnd* fallback) {
  CWnd* main = AfxGetMainWnd();
  return main && main->m_hWnd ? main : fallback;
}

CString WithoutFirstAmpersand(const CString& label) {
  CString s = label;
  int amp = s.Find('&');
  if (amp >= 0) s.Delete(amp);
  return s;
}

// Default items are painted in bold, so they have to be measured in bold too.
int TextWidth(CDC* dc, const CString& text, bool bold) {
  CSelectBoldFont font(dc->m_hDC, bold);
  return dc->GetTextExtent(text).cx;
}
}  // namespace

// Looks up with find, not operator[], so asking for an unknown command adds no empty entry.
CString MenuXPCommandText(UINT command) {
  auto it = CommandTexts().find(command);
  return it == CommandTexts().end() ? CString() : it->second;
}

CString MenuXPSubmenuText(HMENU submenu) {
  auto it = SubmenuTexts().find(submenu);
  return it == SubmenuTexts().end() ? CString() : it->second;
}

// ---- CXPMenuItemInfo -----------------------------------------------------------
CXPMenuItemInfo::CXPMenuItemInfo(HMENU menu, UINT item, bool byPosition) {
  m_info.cbSize = sizeof m_info;
  m_info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_DATA;
  if (!::GetMenuItemInfo(menu, item, byPosition, &m_info)) return;
  if (IsSeparator()) return;
  ImageRef image;
  // A submenu is looked up by its handle and a command by its ID; this has to match the way
  // SetOwnerDrawMenu fills the maps.
  if (m_info.hSubMenu) {
    m_text = MenuXPSubmenuText(m_info.hSubMenu);
    auto it = SubmenuImages().find(m_info.hSubMenu);
    if (it != SubmenuImages().end()) image = it->second;
  } else {
    m_text = MenuXPCommandText(m_info.wID);
    auto it = CommandImages().find(m_info.wID);
    if (it != CommandImages().end()) image = it->second;
  }
  m_hImages = image.list;
  m_image = image.index;
}

// The tab divides the cached text: "Open\tCtrl+O" gives "Open" here and "Ctrl+O" from GetShortcut.
// Without a tab the whole text is the label.
CString CXPMenuItemInfo::GetLabel() const {
  int tab = m_text.Find('\t');
  return tab < 0 ? m_text : m_text.Left(tab);
}

CString CXPMenuItemInfo::GetShortcut() const {
  int tab = m_text.Find('\t');
  return tab < 0 ? CString() : m_text.Mid(tab + 1);
}

int CXPMenuItemInfo::GetLabelWidth(CDC* dc) const {
  CString label = GetLabel();
  if (IsSeparator() || label.IsEmpty()) return 0;
  return TextWidth(dc, WithoutFirstAmpersand(label), IsDefault());
}

int CXPMenuItemInfo::GetShortcutWidth(CDC* dc) const {
  CString shortcut = GetShortcut();
  if (IsSeparator() || shortcut.IsEmpty()) return 0;
  return TextWidth(dc, shortcut, IsDefault());
}

// ---- services ------------------------------------------------------------------
void SetMenuXPStyle(CWnd* window, bool on) {
  if (!window || !window->m_hWnd) return;
  // The value 1 is just a non-null mark, since GetProp answers null for a missing property.
  if (on) ::SetProp(window->m_hWnd, MenuXPProperty, HANDLE(1));
  else ::RemoveProp(window->m_hWnd, MenuXPProperty);
}

bool HasMenuXPStyle(CWnd* window) {
  return window && window->m_hWnd && ::GetProp(window->m_hWnd, MenuXPProperty) != nullptr;
}

void UpdateMenuBarXP(CWnd* window) {
  if (!HasMenuXPStyle(window)) return;
  if (HMENU bar = ::GetMenu(window->m_hWnd)) SetOwnerDrawMenu(window, bar, true, true);
}

// Works on one menu level; submenus need a call of their own. With enabled false nothing is
// changed. The first pass converts the items and finds the widest texts, the second stores the
// sizes.
void SetOwnerDrawMenu(CWnd* window, HMENU menu, bool enabled, bool menuBarMode) {
  if (!enabled || !::IsMenu(menu)) return;
  PurgeDeadMenus(SubmenuTexts());
  PurgeDeadMenus(SubmenuImages());
  CWnd* measureWnd = MeasureWindow(window);
  HDC dc = ::GetDC(measureWnd ? measureWnd->m_hWnd : nullptr);
  CDC* cdc = CDC::FromHandle(dc);
  // Has to be the font DrawMenuItemXP selects, or the measured widths would not fit the painted
  // text.
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  // Leaves room for a 16-pixel icon. With a text height of 13 an item gets max(15, 16) + 4 = 20
  // pixels and a separator 13 / 2 + 2 = 8.
  int itemHeight = std::max<int>(tm.tmHeight + 2, 16) + 4;
  int separatorHeight = tm.tmHeight / 2 + 2;
  int widestLabel = 0, widestShortcut = 0;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_DATA;
    if (!::GetMenuItemInfo(menu, i, TRUE, &info)) continue;
    char buffer[256] = {};
    ::GetMenuString(menu, i, buffer, 255, MF_BYPOSITION);
    bool bitmapItem = (info.fType & MFT_BITMAP) != 0;
    // Items converted earlier skip this block, so their cached text is not overwritten by a new
    // read; they still take part in the measuring below. Bitmap items of a menu bar stay with the
    // system.
    if (!(info.fType & MFT_OWNERDRAW) && !(menuBarMode && bitmapItem)) {
      info.fType |= MFT_OWNERDRAW;
      info.fMask = MIIM_FTYPE | MIIM_DATA;
      if (menuBarMode) {
        CRect r(0, 0, 1000, 0);
        ::DrawText(dc, buffer, -1, &r, DT_CALCRECT | DT_SINGLELINE);
        // The low byte stays zero, which is how measuring and drawing recognise a bar item. A text
        // 37 pixels wide gives 0x00250000.
        info.dwItemData = DWORD(r.Width() & 0xFFFF) << 16;
      }
      ::SetMenuItemInfo(menu, i, TRUE, &info);
      if (!(info.fType & MFT_SEPARATOR)) {
        ImageRef image;
        bool hasImage = IconOf(info.wID, image);
        if (info.hSubMenu) {
          SubmenuTexts()[info.hSubMenu] = buffer;
          if (hasImage) SubmenuImages()[info.hSubMenu] = image;
        } else {
          CommandTexts()[info.wID] = buffer;  // the last conversion wins
          if (hasImage) CommandImages()[info.wID] = image;
        }
      }
    }
    if (!menuBarMode) {
      // Reads the text back from the maps, so it has to come after the block that fills them.
      CXPMenuItemInfo item(menu, i, true);
      widestLabel = std::max(widestLabel, item.GetLabelWidth(cdc));
      widestShortcut = std::max(widestShortcut, item.GetShortcutWidth(cdc));
    }
  }
  if (!menuBarMode) {
    // A second pass is needed because the widest label and shortcut are known only after the
    // first. Height 20, shortcut 40 and label 100 pack into 0x00642814. Separators keep a non-zero
    // height, so they are not taken for bar items.
    for (int i = 0; i < count; ++i) {
      MENUITEMINFO info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE;
      if (!::GetMenuItemInfo(menu, i, TRUE, &info)) continue;
      info.fMask = MIIM_DATA;
      if (info.fType & MFT_SEPARATOR) info.dwItemData = DWORD(separatorHeight & 0xFF);
      else
        info.dwItemData =
            DWORD(itemHeight & 0xFF) | (DWORD(widestShortcut & 0xFF) << 8) | (DWORD(widestLabel & 0xFFFF) << 16);
      ::SetMenuItemInfo(menu, i, TRUE, &info);
    }
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(measureWnd ? measureWnd->m_hWnd : nullptr, dc);
}

void MeasureMenuItemXP(MEASUREITEMSTRUCT* measure) {
  if (!measure || measure->CtlType != ODT_MENU) return;
  DWORD data = DWORD(measure->itemData);
  measure->itemHeight = data & 0xFF;
  // The 42 pixels are the 30 that the painter leaves before the label plus the 12 it leaves after
  // the shortcut: label 100 and shortcut 40 give 182.
  if (measure->itemHeight) measure->itemWidth = (data >> 16) + ((data >> 8) & 0xFF) + 42;
  else measure->itemWidth = (data >> 16) + 4;
}

// Judges the menu by its first item; an empty menu gives false.
bool IsMenuOwnerDraw(HMENU menu) {
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  return ::GetMenuItemInfo(menu, 0, TRUE, &info) && (info.fType & MFT_OWNERDRAW);
}

namespace {
// Paints from back to front: background, text, check box, then icon or mark. Separators and bar
// items return early.
void PaintMenuItemXP(CDC& dc, const CRect& rect, const CXPMenuItemInfo& item, bool selected, bool barItem, bool hot,
                     bool inactive, bool noAccel) {
  // 1. background
  if (barItem) {
    if (selected) {
      dc.FillSolidRect(&rect, kMenuSelectedFill);
    } else if (hot && !inactive) {
      CBrush frame(kMenuHotFrame);
      dc.FrameRect(&rect, &frame);
    } else {
      dc.FillSolidRect(&rect, kMenuBackground);
    }
  } else if (selected) {
    dc.FillSolidRect(&rect, kMenuSelectedFill);
  } else {
    CRect strip(rect.left, rect.top, rect.left + 22, rect.bottom),
        rest(rect.left + 22, rect.top, rect.right, rect.bottom);
    dc.FillSolidRect(&strip, kMenuIconStrip);
    dc.FillSolidRect(&rest, kMenuBackground);
  }
  // 2. separator
  if (item.IsSeparator()) {
    int y = (rect.top + rect.bottom) / 2;
    CSelectPen pen(dc.m_hDC, ShadeColor(::GetSysColor(COLOR_BTNFACE), -18, 0));
    dc.MoveTo(rect.left + 30, y);
    dc.LineTo(rect.right - 1, y);
    return;
  }
  CString label = item.GetLabel();
  if (!label.IsEmpty()) {
    dc.SetTextColor(inactive || item.IsDisabled() ? kMenuDisabledText : kMenuText);
    dc.SetBkMode(TRANSPARENT);
    BOOL cues = FALSE;
    ::SystemParametersInfo(0x100A /* keyboard cues */, 0, &cues, 0);
    // Underlines are hidden only when the draw request asks for it and the system setting does not
    // force them on.
    UINT hide = noAccel && !cues ? DT_HIDEPREFIX : 0;
    if (barItem) {
      CRect r = rect;
      // Takes back the 4 pixels MeasureMenuItemXP added to the text width.
      r.right -= 4;
      dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | hide);
    } else {
      CRect r = rect;
      r.left += 30;
      {
        // The inner block ends the bold font's life before the shortcut is drawn.
        CSelectBoldFont bold(dc.m_hDC, item.IsDefault());
        dc.DrawText(label, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | hide);
      }
      CString shortcut = item.GetShortcut();
      if (!shortcut.IsEmpty()) {
        CRect s = rect;
        s.right -= 12;
        dc.DrawText(shortcut, &s, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
    }
  }
  if (barItem) return;
  COLORREF boxFill = item.IsDisabled() ? ShadeColor(::GetSysColor(COLOR_BTNFACE), 73, 0)
                     : selected        ? ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 50, -50)
                                       : ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 70, -57);
  // The box is painted before the icon, so a checked item with an icon shows the icon on top of
  // it.
  if (item.IsChecked()) {
    CSelectPen pen(dc.m_hDC, ::GetSysColor(COLOR_HIGHLIGHT));
    CSelectBrush brush(dc.m_hDC, boxFill);
    dc.Rectangle(rect.left + 1, rect.top + 1, rect.left + 20, rect.bottom - 1);
  }
  if (item.m_hImages && item.m_image != -1) {
    bool raised = selected && !item.IsDisabled();
    HICON icon = ImageList_GetIcon(item.m_hImages, item.m_image, ILD_TRANSPARENT);
    // A disabled item gets just this one-colour silhouette. A selected, unchecked one gets it as a
    // shadow at offset 4, with the icon itself drawn at offset 2, so it seems to lift.
    if (item.IsDisabled() || (selected && !item.IsChecked())) {
      int r = raised ? 1 : 0;
      COLORREF shade = raised ? ShadeColor(::GetSysColor(COLOR_HIGHLIGHT), 50, -66)
                              : ShadeColor(::GetSysColor(COLOR_BTNFACE), -27, 0);
      CBrush brush(shade);
      ::DrawState(dc.m_hDC, HBRUSH(brush.m_hObject), nullptr, LPARAM(icon), 0, rect.left + 3 + r, rect.top + 3 + r, 16,
                  16, DST_ICON | DSS_MONO);
    }
    if (!item.IsDisabled()) {
      int d = selected && !item.IsChecked() ? 2 : 3;
      ImageList_Draw(item.m_hImages, item.m_image, dc.m_hDC, rect.left + d, rect.top + d, ILD_TRANSPARENT);
    }
    // ImageList_GetIcon makes a new icon that the caller owns; without this each repaint would
    // leak one.
    if (icon) ::DestroyIcon(icon);
  } else if (item.IsChecked()) {
    if (item.IsRadio()) {
      int x = (rect.left + 5 + rect.left + 20) / 2, y = (rect.top + rect.bottom) / 2;
      COLORREF mark =
          item.IsDisabled() ? ShadeColor(::GetSysColor(COLOR_BTNFACE), -27, 0) : ::GetSysColor(COLOR_MENUTEXT);
      CSelectPen pen(dc.m_hDC, mark);
      CSelectBrush brush(dc.m_hDC, mark);
      dc.Ellipse(x - 4, y - 3, x + 3, y + 4);
      dc.SetPixel(x + 1, y + 2, boxFill);
    } else {
      // The check mark: two strokes in the box.
      CSelectPen pen(dc.m_hDC, ::GetSysColor(COLOR_MENUTEXT));
      int cy = (rect.top + rect.bottom) / 2;
      // The second stroke repeats the first one pixel lower to make the mark thicker.
      for (int k = 0; k < 2; ++k) {
        dc.MoveTo(rect.left + 6, cy - 1 + k);
        dc.LineTo(rect.left + 9, cy + 2 + k);
        dc.LineTo(rect.left + 15, cy - 4 + k);
      }
    }
  }
}
}  // namespace

bool DrawMenuItemXP(DRAWITEMSTRUCT* draw, HWND) {
  if (!draw || draw->CtlType != ODT_MENU) return false;
  // For menus, hwndItem carries the menu handle instead of a window.
  HMENU menu = HMENU(draw->hwndItem);
  if (!::IsMenu(menu)) return false;
  CRect rect = draw->rcItem;
  CBufferDC buffer(draw->hDC, rect);
  CXPMenuItemInfo item(menu, draw->itemID, false);
  CSelectStockObject font(buffer.m_hDC, DEFAULT_GUI_FONT);
  UINT state = draw->itemState;
  // A zero low byte in the item data marks a menu-bar item, as packed by SetOwnerDrawMenu.
  PaintMenuItemXP(buffer, rect, item, (state & ODS_SELECTED) != 0, (DWORD(draw->itemData) & 0xFF) == 0,
                  (state & ODS_HOTLIGHT) != 0, (state & ODS_INACTIVE) != 0, (state & ODS_NOACCEL) != 0);
  return true;
}

// Finds the item for a typed letter, because the system cannot read mnemonics from owner-drawn
// items. The first matching item wins; 0 means no match.
LRESULT OnMenuCharXP(HMENU menu, UINT character, UINT flags) {
  // Accepts a menu bar or a popup, but not the system menu.
  if (!(flags == 0 || ((flags & MF_POPUP) && !(flags & MF_SYSMENU)))) return 0;
  char wanted = char(toupper(BYTE(character)));
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    CXPMenuItemInfo item(menu, i, true);
    CString label = item.GetLabel();
    label.MakeUpper();
    // Starts at the last but one character so that k + 1 stays inside the label; labels shorter
    // than two characters skip the loop. In "E&XIT" the letter X matches at k = 1, while in "R&&D"
    // the letter D is refused because the ampersand before it is doubled.
    for (int k = label.GetLength() - 2; k >= 0; --k) {
      if (label[k] != '&' || label[k + 1] != wanted) continue;
      if (k > 0 && label[k - 1] == '&') {
        --k;  // a doubled ampersand is a literal one
        continue;
      }
      // The high word 2 tells Windows to execute the item whose position is in the low word:
      // position 3 gives 0x20003.
      return LRESULT(i) | 0x20000;
    }
  }
  return 0;
}
