#pragma once
// Drawing resources that many windows of the client share (the list font,
// the code font and the main icon), created once at start, and small drawing
// helpers: a vertical colour gradient and the centre-image style of a static
// control.
#include <afxwin.h>
#include <windows.h>

#include <map>
#include <string>

class CGDIMgr {
 public:
  CGDIMgr();
  virtual ~CGDIMgr();
  CGDIMgr(const CGDIMgr&) = delete;
  CGDIMgr& operator=(const CGDIMgr&) = delete;

  // The process-wide resources.
  static CGDIMgr& Instance();

  // Creates the fonts, loads the five status images (PNG resources 2001 to
  // 2005), the main icon from "main_frame.ico" in the Res folder of the
  // program (the program's icon resource 2000 when the file gives none) and
  // the four bitmaps (PNG resources 218, 219, 217 and 230). A second call
  // keeps what is already there.
  void Init();
  // The same with the folder that holds "main_frame.ico" (ends with a
  // separator).
  void Init(const std::string& resFolder);

  CFont* GetListFont() { return &m_listFont; }
  CFont* GetCodeFont() { return &m_codeFont; }
  HICON GetMainIcon() const { return m_mainIcon; }
  // The status image of that resource number; null when it did not load or
  // the number is none of 2001 to 2005.
  HBITMAP GetStatusImage(int resource) const;
  // Bitmap 0 to 3 (resources 218, 219, 217, 230); null outside.
  HBITMAP GetBitmap(int index) const;
  // Whether the main icon came from the icon file (not the built-in one).
  bool IsMainIconFromFile() const { return m_iconFromFile; }

 private:
  CFont m_listFont;
  CFont m_codeFont;
  HICON m_mainIcon = nullptr;
  bool m_iconFromFile = false;
  std::map<int, HBITMAP> m_statusImages;
  HBITMAP m_bitmaps[4] = {nullptr, nullptr, nullptr, nullptr};
  bool m_bitmapsLoaded = false;
};

// Paints the rectangle from the top colour (first row) towards the bottom
// colour, one solid row at a time; a rectangle without width or height is
// left alone.
void FillVerticalGradient(CDC* dc, COLORREF top, COLORREF bottom, const RECT& rc);
void FillVerticalGradient(HDC dc, COLORREF top, COLORREF bottom, const RECT& rc);

// Adds the centre-image style of a static control to the dialog item, when
// the item exists.
void SetItemCenterImage(CWnd* dlg, int id);
void SetItemCenterImage(HWND dlg, int id);
