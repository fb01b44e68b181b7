/*
 * Owns the shared fonts, icon and bitmaps, and paints gradients through an off-screen bitmap.
 * Constructing the manager loads nothing: the getters give null images and empty fonts until Init
 * has run. Init checks each resource before creating it, and the destructor releases them all, so
 * handles handed out are borrowed.
 */
#include "client/foundation/GDIMgr.h"

#include <cstring>

#include "client/foundation/PngResource.h"
#include "client/foundation/ConfigMgr.h"

namespace {
const char kFontFace[] = "微软雅黑";
const int kMainIconResource = 2000;
const int kIconSize = 64;
const int kStatusImages[] = {2001, 2002, 2003, 2004, 2005};
const int kBitmaps[] = {218, 219, 217, 230};

void MakeFont(CFont& font, int height, int weight) {
  LOGFONT lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = weight;
  // The structure was zeroed, so copying one byte less than the field holds leaves the name
  // terminated.
  strncpy(lf.lfFaceName, kFontFace, sizeof lf.lfFaceName - 1);
  font.CreateFontIndirect(&lf);
}
}  // namespace

CGDIMgr::CGDIMgr() = default;

CGDIMgr::~CGDIMgr() {
  m_listFont.DeleteObject();
  m_codeFont.DeleteObject();
  // Both LoadImage calls for the icon omit LR_SHARED, so the handle belongs to this object and has
  // to be destroyed here.
  if (m_mainIcon) DestroyIcon(m_mainIcon);
  m_mainIcon = nullptr;
  for (auto& kv : m_statusImages)
    if (kv.second) DeleteObject(kv.second);
  m_statusImages.clear();
  for (HBITMAP& b : m_bitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

// Uses find, not the index operator, so that asking for an unknown number adds no entry to the
// map.
HBITMAP CGDIMgr::GetStatusImage(int resource) const {
  auto it = m_statusImages.find(resource);
  return it == m_statusImages.end() ? nullptr : it->second;
}

HBITMAP CGDIMgr::GetBitmap(int index) const { return index >= 0 && index < 4 ? m_bitmaps[index] : nullptr; }

CGDIMgr& CGDIMgr::Instance() {
  static CGDIMgr mgr;
  return mgr;
}

void CGDIMgr::Init() { Init(CConfigMgr::Instance().GetResPath()); }

void CGDIMgr::Init(const std::string& resFolder) {
  if (!m_listFont.GetSafeHandle()) MakeFont(m_listFont, 18, 400);
  if (!m_codeFont.GetSafeHandle()) MakeFont(m_codeFont, 19, 700);
  HINSTANCE module = AfxGetInstanceHandle();
  for (int id : kStatusImages) {
    // Creates a null entry on first use. An image that failed to load stays null and is tried
    // again by the next Init.
    HBITMAP& image = m_statusImages[id];
    if (!image) image = LoadPngResource(id, module);
  }
  if (!m_mainIcon) {
    const std::string file = resFolder + "main_frame.ico";
    m_mainIcon =
        static_cast<HICON>(LoadImage(nullptr, file.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE));
    m_iconFromFile = m_mainIcon != nullptr;
    // The built-in icon, from the program's own resources also when no
    // application object names its module.
    if (!m_mainIcon)
      m_mainIcon = static_cast<HICON>(
          LoadImage(module, MAKEINTRESOURCE(kMainIconResource), IMAGE_ICON, kIconSize, kIconSize, 0));
  }
  // Unlike the status images, these are loaded once: the flag is set even if some failed, and a
  // later Init does not retry them.
  if (!m_bitmapsLoaded) {
    for (int i = 0; i < 4; ++i) m_bitmaps[i] = LoadPngResource(kBitmaps[i], module);
    m_bitmapsLoaded = true;
  }
}

void FillVerticalGradient(CDC* dc, COLORREF top, COLORREF bottom, const RECT& rc) {
  if (dc) FillVerticalGradient(dc->GetSafeHdc(), top, bottom, rc);
}

void FillVerticalGradient(HDC dc, COLORREF top, COLORREF bottom, const RECT& rc) {
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  if (!dc || w < 1 || h < 1) return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  // Made compatible with the target, because a new memory context holds a monochrome bitmap and
  // would yield a bitmap without colour.
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  if (!bmp) {
    DeleteDC(mem);
    return;
  }
  HGDIOBJ old = SelectObject(mem, bmp);
  int r = GetRValue(top), g = GetGValue(top), b = GetBValue(top);
  const int r1 = GetRValue(bottom), g1 = GetGValue(bottom), b1 = GetBValue(bottom);
  int y = 0;
  // Each row moves the colour by the rest of the way divided by the rows
  // still to paint, rounded to the nearest step.
  for (int d = h; d >= 1; --d, ++y) {
    RECT row = {0, y, w, y + 1};
    HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
    FillRect(mem, &row, brush);
    DeleteObject(brush);
    // Going from 0 to 100 over four rows paints 0, 25, 50 and 75; the bottom colour itself is
    // reached only after the last row.
    r += (r1 + d / 2 - r) / d;
    g += (g1 + d / 2 - g) / d;
    b += (b1 + d / 2 - b) / d;
  }
  BitBlt(dc, rc.left, rc.top, w, h, mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void SetItemCenterImage(CWnd* dlg, int id) {
  if (dlg) SetItemCenterImage(dlg->GetSafeHwnd(), id);
}

void SetItemCenterImage(HWND dlg, int id) {
  if (!dlg) return;
  HWND item = GetDlgItem(dlg, id);
  if (!item) return;
  // Adds the bit to the current style, so the control's other styles survive.
  SetWindowLong(item, GWL_STYLE, GetWindowLong(item, GWL_STYLE) | SS_CENTERIMAGE);
}
