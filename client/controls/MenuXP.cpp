/*
 * Draws popup menus in the scheme's colours and turns a toolbar into a menu bar that opens them.
 * An item appended here carries a pointer to a CMenuXPItem as its item data; measuring, drawing
 * and key matching turn that data back into an object through a set of live items. The bar owns
 * the popups it tracks, so their messages arrive there and are answered or passed on to the bar's
 * own owner. While a popup is open, a message hook shows input to the bar first, which can close
 * that popup and post itself a message to open the next.
 */
#include "client/controls/MenuXP.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
// Raster operation that paints the pattern where the source is black and
// keeps the destination where it is white: the embossed icon.
constexpr DWORD kEmbossRop = 0x00B8074A;
constexpr COLORREF kCheckedFrameLift = 0x00020202;
constexpr int kIconTextGap = 2;
constexpr int kItemPadding = 12;
constexpr int kSideBarExtension = 3;
constexpr int kSideBarFontHeight = 16;
constexpr int kSideBarFontWeight = 700;
constexpr int kSideBarEscapement = 900;
constexpr int kMaxGradientSteps = 256;
constexpr UINT kMenuTextFormat = DT_VCENTER | DT_SINGLELINE;
constexpr UINT kMeasureFormat = DT_CALCRECT | DT_SINGLELINE | DT_VCENTER;

// The live items: data of a menu item is read only when it is one of them.
std::set<const CMenuXPItem*>& LiveItems() {
  // Built on the first call, so an item created during the static initialisation of another source
  // file finds the set ready.
  static std::set<const CMenuXPItem*> items;
  return items;
}

// Gives nullptr for a position that cannot be read, for an item that is not owner-drawn and for
// data that is not a live item. Callers can therefore walk mixed menus and just test the result.
CMenuXPItem* ItemAt(HMENU menu, int position) {
  MENUITEMINFO info = {sizeof(MENUITEMINFO), MIIM_DATA | MIIM_FTYPE | MIIM_STATE};
  if (!::GetMenuItemInfo(menu, UINT(position), TRUE, &info) || !(info.fType & MF_OWNERDRAW)) return nullptr;
  return CMenuXPItem::FromData(info.dwItemData);
}

// The character after the first "&" that is not doubled, upper-cased; 0 for
// none.
int Mnemonic(const std::string& text) {
  // Stopping one short of the end keeps text[i + 1] in range, so a lone "&" at the end is no
  // mnemonic. "A&&B&C" skips the doubled pair and yields 'C'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && i + 2 < text.size()) {
      ++i;  // the trail byte of a double-byte character
      continue;
    }
    if (c == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
  }
  return 0;
}

// number × numerator ÷ denominator through 64 bits, rounded half away from
// zero; -1 for a zero denominator.
int MultiplyDivide(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  // Half the divisor is added away from zero before the truncating division: 7 × 1 ÷ 2 becomes (7
  // + 1) / 2 = 4, and -7 × 1 ÷ 2 becomes (-7 - 1) / 2 = -4.
  const long long rounded = (product >= 0) == (denominator > 0) ? product + (denominator > 0 ? half : -half)
                                                                : product - (denominator > 0 ? half : -half);
  return int(rounded / denominator);
}

COLORREF Interpolate(COLORREF from, COLORREF to, int index, int steps) {
  // Dividing by steps - 1 makes the last index land exactly on the end colour: red from 0 to 255
  // in 256 steps is 128 at index 128 and 255 at index 255. The max avoids a zero divisor for a
  // single step.
  const int last = std::max(steps - 1, 1);
  const int red = GetRValue(from) + MultiplyDivide(int(GetRValue(to)) - GetRValue(from), index, last);
  const int green = GetGValue(from) + MultiplyDivide(int(GetGValue(to)) - GetGValue(from), index, last);
  const int blue = GetBValue(from) + MultiplyDivide(int(GetBValue(to)) - GetBValue(from), index, last);
  return COLORREF((red << 16) | (green << 8) | blue);  // 0x00RRGGBB, the pixel layout
}
}  // namespace

// ---- items ----

CMenuXPItem::CMenuXPItem() { LiveItems().insert(this); }

CMenuXPItem::~CMenuXPItem() {
  // From here on FromData answers nullptr for this address, even if a menu still holds it as item
  // data.
  LiveItems().erase(this);
  if (m_icon) ::DestroyIcon(m_icon);
}

CMenuXPItem* CMenuXPItem::FromData(ULONG_PTR data) {
  CMenuXPItem* item = reinterpret_cast<CMenuXPItem*>(data);
  // The order matters: the set compares addresses only, so the signature is read just from an
  // object that is still registered, and a value not in the set is never dereferenced.
  if (!item || !LiveItems().count(item) || item->m_signature != kSignature) return nullptr;
  return item;
}

// Takes over the icon, which the item's destructor destroys; the caller must neither destroy it
// nor give the same handle to a second item. A null text becomes an empty string.
CMenuXPText::CMenuXPText(int id, const char* text, HICON icon) {
  m_id = id;
  m_text = text ? text : "";
  m_icon = icon;
}

// ---- menu ----

CMenuXP::CMenuXP(COLORREF background, COLORREF textColor, COLORREF selectedBackground)
    : m_background(background),
      m_selectedBackground(selectedBackground),
      m_textColor(textColor),
      m_selectedTextColor(SchemeColor("clrMenuSelText")),
      m_disabledTextColor(::GetSysColor(COLOR_GRAYTEXT)),
      m_iconBackground(background),
      m_font(SchemeFont("MenuFont")) {}

// Deletes the attached items and submenus, which must therefore come from new. They are found
// through the menu handle, so DestroyMenu has to come last. A submenu is deleted only if its
// handle belongs to a permanent CMenuXP object, whose destructor then does the same one level
// down.
CMenuXP::~CMenuXP() {
  if (m_hMenu) {
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int position = 0; position < count; ++position) {
      delete ItemAt(m_hMenu, position);
      if (HMENU sub = ::GetSubMenu(m_hMenu, position)) delete dynamic_cast<CMenuXP*>(CMenu::FromHandlePermanent(sub));
    }
  }
  DestroyMenu();
}

// Item and submenu belong to this menu only once AppendMenu has succeeded. After FALSE the
// destructor cannot find them, and they stay with the caller.
BOOL CMenuXP::AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item) {
  return ::AppendMenu(m_hMenu, flags | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->m_hMenu),
                      reinterpret_cast<LPCSTR>(item));
}

BOOL CMenuXP::AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* shortcut) {
  if (shortcut) {
    const std::string name = ShortcutText(*shortcut);
    // The tab is where DrawTextPart splits the text: "Save" with Ctrl+S is stored as
    // "Save\tCtrl+S".
    if (!name.empty()) item->m_text += "\t" + name;
  }
  return ::AppendMenu(m_hMenu, flags | MF_OWNERDRAW, UINT_PTR(item->m_id), reinterpret_cast<LPCSTR>(item));
}

std::string CMenuXP::ShortcutText(const ACCEL& shortcut) {
  std::string name;
  if (shortcut.fVirt & FCONTROL) name += "Ctrl+";
  if (shortcut.fVirt & FSHIFT) name += "Shift+";
  if (shortcut.fVirt & FALT) name += "Alt+";
  const WORD key = shortcut.key;
  // The function keys have consecutive codes, so the number is the distance from VK_F1 plus one:
  // VK_F5 gives 4 + 1 = 5.
  if (key >= VK_F1 && key <= VK_F12) return name + "F" + std::to_string(key - VK_F1 + 1);
  // The virtual-key codes of digits and letters equal their ASCII codes, upper case for letters,
  // so the code itself is the character.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return name + char(key);
  struct Named {
    WORD key;
    const char* text;
  };
  static const Named named[] = {
      {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"}, {VK_TAB, "Tab"}, {VK_BACK, "Backspace"},
      {VK_DELETE, "Del"},   {VK_INSERT, "Ins"}, {VK_HOME, "Home"},   {VK_END, "End"}, {VK_PRIOR, "PgUp"},
      {VK_NEXT, "PgDn"},    {VK_LEFT, "Left"},  {VK_RIGHT, "Right"}, {VK_UP, "Up"},   {VK_DOWN, "Down"},
  };
  for (const Named& entry : named)
    if (entry.key == key) return name + entry.text;
  // A key without a name gives an empty string even if modifiers were collected, so AppendItem
  // adds nothing instead of a bare "Ctrl+".
  return std::string();
}

void CMenuXP::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  const CMenuXPItem* item = CMenuXPItem::FromData(measure->itemData);
  if (!item) return;
  int width = 0, height = 0;
  if (item->m_sideBar) {
    width = item->m_size;
  } else if (item->m_separator) {
    height = ::GetSystemMetrics(SM_CYMENUCHECK) >> 1;
  } else {
    HDC screen = ::GetDC(nullptr);
    // Has to be the font DrawItemText draws with, or the measured width would not fit the text.
    HGDIOBJ old = m_font ? ::SelectObject(screen, m_font) : nullptr;
    RECT text = {0, 0, 0, 0};
    ::DrawText(screen, item->m_text.c_str(), -1, &text, kMeasureFormat);
    if (old) ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // With m_size 16 and a text of 80 by 13 the item becomes max(20, 13) = 20 high and 80 + 32 +
    // 12 = 124 wide. A button-only item is as wide as it is high.
    height = std::max<int>(item->m_size + 4, text.bottom - text.top);
    width = item->m_buttonOnly ? height : (text.right - text.left) + 2 * item->m_size + kItemPadding;
  }
  // Windows adds the width of a check mark to owner-drawn items, so it is taken off beforehand.
  // The lower limit of 0 matters for separators, whose width of 0 would otherwise go negative and
  // wrap to a huge UINT.
  measure->itemWidth = UINT(std::max(0, width + 1 - ::GetSystemMetrics(SM_CXMENUCHECK)));
  measure->itemHeight = UINT(height);
}

void CMenuXP::DrawItem(LPDRAWITEMSTRUCT draw) {
  const CMenuXPItem* item = CMenuXPItem::FromData(draw->itemData);
  if (!item) return;
  HDC dc = draw->hDC;
  RECT rect = draw->rcItem;
  // MeasureItem gives a side bar a width but no height, so its vertical extent is taken from the
  // clip box instead of from the item's rectangle.
  if (item->m_sideBar) {
    RECT clip;
    ::GetClipBox(dc, &clip);
    rect.top = clip.top;
    rect.bottom = clip.bottom;
    DrawSideBar(dc, rect, item->m_icon, item->m_text);
    return;
  }
  if (item->m_separator) {
    DrawBackground(dc, rect, false, false);
    RECT line = rect;
    line.top = (rect.top + rect.bottom) / 2;
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw->itemState & ODS_GRAYED) != 0;
  const bool checked = (draw->itemState & ODS_CHECKED) != 0;
  DrawBackground(dc, rect, selected, disabled);
  const int side = rect.bottom - rect.top;
  // The icon's square is as wide as the row is high: in a row of 20 the square ends at left + 20
  // and the text starts at left + 22.
  RECT square = item->m_buttonOnly ? rect : RECT{rect.left, rect.top, rect.left + side, rect.top + side};
  if (item->m_icon || checked) DrawIconFrame(dc, square, selected, disabled, checked);
  RECT inner = square;
  ::InflateRect(&inner, -2, -2);
  // The icon has precedence over the check mark, so a checked item with an icon shows its state
  // only through the frame around it.
  if (item->m_icon) DrawIcon(dc, inner, item->m_icon, disabled);
  else if (checked) DrawCheckMark(dc, inner, selected);
  if (!item->m_buttonOnly) {
    const RECT text = {square.right + kIconTextGap, rect.top, rect.right - item->m_size, rect.bottom};
    DrawItemText(dc, text, item->m_text, selected, disabled);
  }
}

void CMenuXP::DrawBackground(HDC dc, RECT rect, bool selected, bool disabled) {
  FillRectColor(dc, rect, selected ? m_selectedBackground : m_background);
}

void CMenuXP::DrawIconFrame(HDC dc, RECT rect, bool selected, bool disabled, bool checked) {
  // The square covers the highlight drawn before it, so a selected item with an icon has the plain
  // background there and stands out by its edge. A checked, unselected item on a background of
  // 0xF0F0F0 is filled with 0xF2F2F2.
  FillRectColor(dc, rect, checked && !selected ? m_background + kCheckedFrameLift : m_background);
  if (disabled || (!selected && !checked)) return;
  ::DrawEdge(dc, &rect, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

void CMenuXP::DrawIcon(HDC dc, RECT rect, HICON icon, bool disabled) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!disabled) {
    ::DrawIconEx(dc, rect.left, rect.top, icon, width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  // The embossed form: the icon as a monochrome mask, blitted once in the
  // highlight colour one pixel right and down, then in the shadow colour.
  HDC maskDc = ::CreateCompatibleDC(dc);
  HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldMask = ::SelectObject(maskDc, mask);
  // A bitmap created without bits has undefined contents. Painted white first, it stays white
  // wherever the icon is transparent, and the blits leave the destination alone there.
  const RECT whole = {0, 0, width, height};
  ::FillRect(maskDc, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(maskDc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  // A blit from a monochrome bitmap turns its 0 bits into the destination's text colour and its 1
  // bits into the background colour. With black and white set, the raster operation sees the mask
  // unchanged.
  const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  // System colour brushes belong to Windows and must not be deleted; only the previous brush has
  // to be selected back.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetSysColorBrush(COLOR_3DHILIGHT));
  ::BitBlt(dc, rect.left + 1, rect.top + 1, width, height, maskDc, 0, 0, kEmbossRop);
  ::SelectObject(dc, ::GetSysColorBrush(COLOR_3DSHADOW));
  ::BitBlt(dc, rect.left, rect.top, width, height, maskDc, 0, 0, kEmbossRop);
  ::SelectObject(dc, oldBrush);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SelectObject(maskDc, oldMask);
  ::DeleteObject(mask);
  ::DeleteDC(maskDc);
}

void CMenuXP::DrawCheckMark(HDC dc, RECT rect, bool selected) {
  ::DrawFrameControl(dc, &rect, DFC_MENU, DFCS_MENUCHECK);
}

void CMenuXP::DrawItemText(HDC dc, RECT rect, const std::string& text, bool selected, bool disabled) {
  HGDIOBJ oldFont = m_font ? ::SelectObject(dc, m_font) : nullptr;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // Disabled text outside the highlight is drawn twice, first one pixel right and down in the
  // selected-text colour, then in the disabled colour on top, which makes it look engraved.
  if (disabled && !selected) {
    RECT shadow = rect;
    ::OffsetRect(&shadow, 1, 1);
    ::SetTextColor(dc, m_selectedTextColor);
    DrawTextPart(dc, shadow, text);
  }
  ::SetTextColor(dc, disabled ? m_disabledTextColor : selected ? m_selectedTextColor : m_textColor);
  DrawTextPart(dc, rect, text);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
}

void CMenuXP::DrawTextPart(HDC dc, RECT rect, const std::string& text) {
  // Without a tab, substr takes the whole text and only the left part is drawn. With
  // "Save\tCtrl+S" both parts use the same rectangle, one from its left edge and one against its
  // right; further tabs stay in the right part.
  const size_t tab = text.find('\t');
  const std::string before = text.substr(0, tab);
  RECT area = rect;
  ::DrawText(dc, before.c_str(), -1, &area, kMenuTextFormat);
  if (tab != std::string::npos && tab > 0) {
    const std::string after = text.substr(tab + 1);
    area = rect;
    ::DrawText(dc, after.c_str(), -1, &area, DT_RIGHT | kMenuTextFormat);
  }
}

void CMenuXP::DrawSideBar(HDC dc, RECT rect, HICON icon, const std::string& text) {
  rect.right += kSideBarExtension;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Direction 0 puts m_sideBarStart at the bottom and runs upwards to m_sideBarEnd. For an empty
  // rectangle there is no bitmap and the gradient is skipped.
  if (HBITMAP gradient = CreateGradientBitmap(dc, m_sideBarStart, m_sideBarEnd, width, height, 0, kMaxGradientSteps)) {
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, gradient);
    ::BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(gradient);
  }
  LOGFONT description = {};
  description.lfHeight = kSideBarFontHeight;
  description.lfWeight = kSideBarFontWeight;
  // Escapement counts tenths of a degree, so 900 turns the line by 90 degrees and it reads
  // upwards. That is why TextOut below starts near the bottom edge.
  description.lfEscapement = kSideBarEscapement;
  description.lfOrientation = kSideBarEscapement;
  strcpy(description.lfFaceName, "Arial");
  HFONT font = ::CreateFontIndirect(&description);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(dc, RGB(255, 255, 255));
  ::TextOut(dc, rect.left + 2, rect.bottom - 4, text.c_str(), int(text.size()));
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
}

// The caller owns the returned bitmap and must delete it; an empty size gives nullptr. Direction 0
// runs vertically, 2 horizontally and the others diagonally, with 3 mirrored left to right.
HBITMAP CMenuXP::CreateGradientBitmap(HDC dc, COLORREF from, COLORREF to, int width, int height, int direction,
                                      int steps) {
  if (width <= 0 || height <= 0) return nullptr;
  // At least two steps, so that both end colours are in the table.
  steps = std::clamp(steps, 2, kMaxGradientSteps);
  std::vector<COLORREF> table(steps);
  for (int i = 0; i < steps; ++i) table[i] = Interpolate(from, to, i, steps);
  std::vector<DWORD> pixels(size_t(width) * height);
  const int half = std::max(steps / 2, 1);
  for (int row = 0; row < height; ++row) {  // row 0 is the bottom one
    for (int column = 0; column < width; ++column) {
      int index = 0;
      switch (direction) {
        case 0:
          index = MultiplyDivide(steps, row, height);
          break;
        case 2:
          index = MultiplyDivide(steps, column, width);
          break;
        default: {
          // One half of the table is spread over the rows, the other over the columns. With 256
          // steps, the pixel at row 50, column 50 of a 100 by 100 bitmap gets 64 + 64 = 128, or 64
          // + (127 - 64) = 127 for direction 3.
          const int start = MultiplyDivide(steps / 2, row, height);
          const int within = MultiplyDivide(half, column, width);
          index = start + (direction == 3 ? half - 1 - within : within);
          break;
        }
      }
      // Rounding can land just outside the table: 256 steps at row 999 of 1000 give 255.74,
      // rounded to 256, which the clamp brings back to 255. A mirrored diagonal can likewise reach
      // -1.
      pixels[size_t(row) * width + column] = table[std::clamp(index, 0, steps - 1)];
    }
  }
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  BITMAPINFO info = {};
  info.bmiHeader = header;
  return ::CreateDIBitmap(dc, &header, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS);
}

// The result follows WM_MENUCHAR: the item's position in the low word and the action in the high
// word. 0 means no item matched and leaves the key to the system's default.
LRESULT CMenuXP::OnMenuChar(UINT character, CMenu* menu) {
  if (!menu || !menu->m_hMenu) return 0;
  const int typed = std::toupper(int(character & 0xFF));
  std::vector<int> matches;
  int highlighted = -1;
  const int count = ::GetMenuItemCount(menu->m_hMenu);
  for (int position = 0; position < count; ++position) {
    if (::GetMenuState(menu->m_hMenu, UINT(position), MF_BYPOSITION) & MF_HILITE) highlighted = position;
    const CMenuXPItem* item = ItemAt(menu->m_hMenu, position);
    if (item && Mnemonic(item->m_text) == typed) matches.push_back(position);
  }
  if (matches.empty()) return 0;
  if (matches.size() == 1) return matches[0] | (MNC_EXECUTE << 16);
  // Positions were collected in ascending order, so the first one beyond the highlight is the next
  // match, wrapping to the start. With matches 1, 4 and 6, a highlight on 4 leads to 6, and one on
  // 6 or none at all leads to 1.
  const auto next = std::find_if(matches.begin(), matches.end(), [&](int position) { return position > highlighted; });
  return (next == matches.end() ? matches[0] : *next) | (MNC_SELECT << 16);
}

// ---- menu bar ----

namespace {
// A hook procedure gets no object pointer, so the bar being tracked is kept here. RunMenu sets
// both globals before tracking and clears them afterwards.
CMenuBarXP* g_activeBar = nullptr;
HHOOK g_menuHook = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CMenuBarXP, CToolBarXP)
ON_WM_LBUTTONDOWN()
ON_WM_MEASUREITEM()
ON_WM_DESTROY()
ON_MESSAGE(kMsgOpenMenu, OnOpenMenu)
ON_MESSAGE(WM_MENUCHAR, OnMenuCharMessage)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMessage)
ON_MESSAGE(WM_ENTERMENULOOP, OnEnterMenuLoopMessage)
ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoopMessage)
END_MESSAGE_MAP()

CMenuBarXP::~CMenuBarXP() {
  delete m_menu;
  if (m_images) ImageList_Destroy(m_images);
}

void CMenuBarXP::OnDestroy() {
  // Keeps the hook from calling into a bar whose window is gone.
  if (g_activeBar == this) g_activeBar = nullptr;
  CToolBarXP::OnDestroy();
}

// A child window has no owner, so a bar placed inside a frame falls back to its parent.
HWND CMenuBarXP::OwnerWindow() const {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner ? owner : ::GetParent(m_hWnd);
}

// Takes ownership of the menu and rebuilds the buttons; passing the current menu again rebuilds
// them without deleting it. Without a window or menu it returns false and takes nothing, but after
// a failed AddButtons the menu already belongs to the bar.
bool CMenuBarXP::SetMenu(CMenu* menu) {
  if (!m_hWnd || !menu) return false;
  if (menu != m_menu) delete m_menu;
  m_menu = menu;
  m_itemCount = int(m_menu->GetMenuItemCount());
  while (GetButtonCount() > 0) DeleteButton(0);
  SetBitmapSize(CSize(0, 0));
  if (m_images) ImageList_Destroy(m_images);
  m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1);
  // The toolbar control has to know the size of TBBUTTON before any button is added.
  SetButtonStructSize(sizeof(TBBUTTON));
  bool added = true;
  for (int position = 0; position < m_itemCount; ++position) {
    std::string text;
    int image = -1;
    if (const CMenuXPItem* item = ItemAt(m_menu->m_hMenu, position)) {
      text = item->m_text;
      // The image list stores its own copy of the picture, so the item goes on owning its icon.
      if (item->m_icon) image = ImageList_AddIcon(m_images, item->m_icon);
    } else {
      // Zeroed, so the caption is empty if GetMenuString fails; longer texts are cut to
      // kMaxItemText characters.
      char buffer[kMaxItemText + 1] = {};
      ::GetMenuString(m_menu->m_hMenu, UINT(position), buffer, sizeof(buffer), MF_BYPOSITION);
      text = buffer;
    }
    // The strings of a toolbar are separated by NUL and end with two.
    std::string strings = text;
    strings.push_back('\0');
    strings.push_back('\0');
    const int stringIndex = AddStrings(strings.c_str());
    TBBUTTON button = {};
    button.iBitmap = image;
    // The command id of a button equals its menu position. RunMenu and FilterMessage rely on this:
    // TB_PRESSBUTTON takes an id and TB_GETITEMRECT an index, and both are given m_current.
    button.idCommand = position;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_AUTOSIZE;
    button.iString = stringIndex;
    added = AddButtons(1, &button) != FALSE;
    if (!added) return false;
  }
  if (ImageList_GetImageCount(m_images) > 0) SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
  return added;
}

// Works only for positions holding a CMenuXPItem; on false both outputs are left untouched.
bool CMenuBarXP::GetButtonText(int index, std::string& text, int& commandId) {
  if (!m_menu) return false;
  const CMenuXPItem* item = ItemAt(m_menu->m_hMenu, index);
  if (!item) return false;
  text = item->m_text;
  commandId = item->m_id;
  return true;
}

void CMenuBarXP::OpenMenu(int index) {
  m_current = index;
  OnOpenMenu(0, 0);
}

LRESULT CMenuBarXP::OnOpenMenu(WPARAM, LPARAM) {
  // The arrow keys may have moved m_current one past either end. With five items, -1 becomes 4 and
  // 5 becomes 0; in an empty menu RunMenu rejects the result.
  if (m_current < 0) m_current = m_itemCount - 1;
  else if (m_current >= m_itemCount) m_current = 0;
  RunMenu();
  return 0;
}

int CMenuBarXP::HitTestPoint(POINT screen) const {
  ::ScreenToClient(m_hWnd, &screen);
  const int index = int(::SendMessage(m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&screen)));
  // TB_HITTEST answers with a negative number when the point is on no button, so every such result
  // is reduced to -1.
  return index >= 0 && index < m_itemCount ? index : -1;
}

void CMenuBarXP::OnLButtonDown(UINT flags, CPoint point) {
  POINT screen = point;
  // HitTestPoint expects screen coordinates, because the menu messages it also serves carry them.
  ClientToScreen(&screen);
  const int index = HitTestPoint(screen);
  if (index < 0) return;
  m_current = index;
  RunMenu();
}

void CMenuBarXP::RunMenu() {
  if (!m_menu || m_current < 0 || m_current >= m_itemCount) return;
  HMENU popup = ::GetSubMenu(m_menu->m_hMenu, m_current);
  if (!popup) return;
  m_menuOpen = true;
  SendMessage(TB_PRESSBUTTON, WPARAM(m_current), MAKELPARAM(TRUE, 0));
  RECT button;
  SendMessage(TB_GETITEMRECT, WPARAM(m_current), reinterpret_cast<LPARAM>(&button));
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
  // The button's screen rectangle is the area the popup must not cover when it has to be moved to
  // fit on the screen.
  TPMPARAMS params = {sizeof(TPMPARAMS), button};
  g_activeBar = this;
  // Has to be installed before TrackPopupMenuEx, which returns only once the popup has closed.
  g_menuHook = ::SetWindowsHookEx(WH_MSGFILTER, &CMenuBarXP::MenuFilterHook, nullptr, ::GetCurrentThreadId());
  // FilterMessage can change m_current during tracking, so the button to release is remembered
  // here.
  const int opened = m_current;
  ::TrackPopupMenuEx(popup, TPM_VERTICAL | TPM_RIGHTBUTTON, button.left, button.bottom, m_hWnd, &params);
  // Handlers that run during tracking may destroy the window, hence the check.
  if (::IsWindow(m_hWnd)) SendMessage(TB_PRESSBUTTON, WPARAM(opened), MAKELPARAM(FALSE, 0));
  if (g_menuHook) ::UnhookWindowsHookEx(g_menuHook);
  g_menuHook = nullptr;
  g_activeBar = nullptr;
}

LRESULT CALLBACK CMenuBarXP::MenuFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  // A nonzero result keeps the message from the menu; whatever the bar declines goes on down the
  // hook chain.
  if (code == MSGF_MENU && g_activeBar && g_activeBar->FilterMessage(reinterpret_cast<MSG*>(lParam))) return TRUE;
  return ::CallNextHookEx(g_menuHook, code, wParam, lParam);
}

bool CMenuBarXP::FilterMessage(MSG* message) {
  switch (message->message) {
    case WM_MOUSEMOVE: {
      POINT point = message->pt;
      ::ScreenToClient(m_hWnd, &point);
      // Windows also sends mouse moves when the pointer has not moved. Without this test, a
      // pointer resting on one button would undo a switch made with the arrow keys.
      if (point.x == m_lastMouseX && point.y == m_lastMouseY) return true;
      m_lastMouseX = point.x;
      m_lastMouseY = point.y;
      const int index = HitTestPoint(message->pt);
      if (index < 0 || index == m_current) return false;
      SendMessage(TB_PRESSBUTTON, WPARAM(m_current), MAKELPARAM(FALSE, 0));
      // Ends the tracking of the open popup. The next one is opened by a posted message, so that
      // RunMenu is not entered again from inside the hook.
      SendMessage(WM_CANCELMODE, 0, 0);
      m_current = index;
      PostMessage(kMsgOpenMenu, 0, 0);
      return true;
    }
    case WM_LBUTTONDOWN: {
      const int index = HitTestPoint(message->pt);
      if (index < 0) {
        m_menuOpen = false;
        return false;
      }
      // A click on the button of the open popup closes it. The message is consumed, as it would
      // otherwise also reach the menu.
      if (index == m_current) {
        m_menuOpen = false;
        PostMessage(WM_CANCELMODE, 0, 0);
        return true;
      }
      return false;
    }
    case WM_KEYDOWN:
      if (message->wParam == VK_LEFT || message->wParam == VK_RIGHT) {
        SendMessage(TB_PRESSBUTTON, WPARAM(m_current), MAKELPARAM(FALSE, 0));
        // May leave the valid range by one, which OnOpenMenu wraps. The two messages are posted in
        // this order so that the old popup closes before the next one opens.
        m_current += message->wParam == VK_LEFT ? -1 : 1;
        PostMessage(WM_CANCELMODE, 0, 0);
        PostMessage(kMsgOpenMenu, 0, 0);
        return true;
      }
      if (message->wParam == VK_ESCAPE) {
        PostMessage(WM_CANCELMODE, 0, 0);
        m_menuOpen = false;
        return true;
      }
      return false;
    case WM_MENUSELECT:
      ::SendMessage(OwnerWindow(), WM_MENUSELECT, message->wParam, message->lParam);
      return true;
    default:
      return false;
  }
}

void CMenuBarXP::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  // The item is identified by its data and not by the id, so the top-level menu measures the
  // entries of nested popups too, with its own font. A plain CMenu is left unmeasured here.
  if (CMenuXP* menu = dynamic_cast<CMenuXP*>(m_menu)) menu->MeasureItem(measure);
}

LRESULT CMenuBarXP::OnMenuCharMessage(WPARAM wParam, LPARAM lParam) {
  return CMenuXP::OnMenuChar(LOWORD(wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
}

LRESULT CMenuBarXP::OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam) {
  // Default handling runs first, so the owner sees the popup afterwards and its changes to the
  // items stand. The owner's own result is dropped.
  const LRESULT result = Default();
  ::SendMessage(OwnerWindow(), WM_INITMENUPOPUP, wParam, lParam);
  return result;
}

LRESULT CMenuBarXP::OnEnterMenuLoopMessage(WPARAM wParam, LPARAM lParam) {
  // Lets the owner follow the menu loop as if the menu were its own.
  return ::SendMessage(OwnerWindow(), WM_ENTERMENULOOP, wParam, lParam);
}

LRESULT CMenuBarXP::OnExitMenuLoopMessage(WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(OwnerWindow(), WM_EXITMENULOOP, wParam, lParam);
}

BOOL CMenuBarXP::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A command chosen from one of the popups (the popups' owner is the bar)
  // belongs to the bar's owner.
  if (lParam == 0) {
    ::SendMessage(OwnerWindow(), WM_COMMAND, wParam, 0);
    return TRUE;
  }
  // A nonzero lParam is the window handle of a control, so this is a control's notification and
  // not a menu choice.
  return CToolBarXP::OnCommand(wParam, lParam);
}
