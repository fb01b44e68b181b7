/*
 * Pairs one GDI+ startup with one shutdown; token 0 marks a failed start, which skips the
 * shutdown.
 */
#include "client/shell/GdiplusGuard.h"

#include <gdiplus.h>

GdiplusGuard::GdiplusGuard() {
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
}

GdiplusGuard::~GdiplusGuard() {
  if (m_token) Gdiplus::GdiplusShutdown(m_token);
}
