/*
 * Decodes a GIF into one bitmap per frame and plays the frames with a window timer. Load fills the
 * frame list and leaves the picture still; Draw then starts at frame 0. From there each timer tick
 * advances the frame, arms the timer with the new delay and invalidates, and painting blends the
 * current bitmap over the control. The bitmaps belong to the control and are freed by UnLoad,
 * which Load and the destructor also run.
 */
#include "quotation/controls/bars/PictureEx.h"

#include <stdio.h>

#include <string>

#include "platform/gif.h"
#include "platform/paths.h"

IMPLEMENT_DYNAMIC(CPictureEx, CStatic)

namespace {
constexpr UINT_PTR AnimationTimer = 1;

std::string ReadAll(LPCSTR path) {
  std::string bytes;
  FILE* file = path ? fopen(platform::NativePath(path).c_str(), "rb") : nullptr;
  if (!file) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  fclose(file);
  return bytes;
}
}  // namespace

CPictureEx::CPictureEx() = default;

CPictureEx::~CPictureEx() { UnLoad(); }

void CPictureEx::UnLoad() {
  Stop();
  for (Frame& frame : m_frames)
    if (frame.bitmap) ::DeleteObject(frame.bitmap);
  m_frames.clear();
  m_size = CSize(0, 0);
  m_current = 0;
}

BOOL CPictureEx::Load(LPCSTR path) {
  UnLoad();
  const std::string bytes = ReadAll(path);
  platform::GifImage image;
  if (bytes.empty() || !platform::DecodeGif(bytes.data(), bytes.size(), image)) return FALSE;
  m_size = CSize(image.width, image.height);
  for (const platform::GifFrame& source : image.frames) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    // The negative height makes the rows run top-down, so the decoded pixels can be copied in
    // plain order.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
      if (bitmap) ::DeleteObject(bitmap);
      UnLoad();
      return FALSE;
    }
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < source.pixels.size(); ++i) out[i] = source.pixels[i];  // alpha 0 or 255
    m_frames.push_back({bitmap, source.delayMs});
  }
  if (GetSafeHwnd()) Invalidate();
  return TRUE;
}

UINT CPictureEx::CurrentDelay() const {
  if (m_frames.empty()) return 0;
  const UINT delay = m_frames[size_t(m_current)].delay;
  return delay ? delay : DefaultDelay;
}

BOOL CPictureEx::Draw() {
  if (m_frames.empty() || !GetSafeHwnd()) return FALSE;
  m_current = 0;
  m_running = true;
  // A single frame stays without a timer; painting it once is enough.
  if (m_frames.size() > 1) SetTimer(AnimationTimer, CurrentDelay(), nullptr);
  Invalidate();
  return TRUE;
}

void CPictureEx::Stop() {
  // KillTimer needs the window, so WM_DESTROY calls this while the handle still exists.
  if (m_running && GetSafeHwnd()) KillTimer(AnimationTimer);
  m_running = false;
}

void CPictureEx::NextFrame() {
  if (m_frames.size() < 2) return;
  // The animation wraps round: with three frames, index 2 gives (2 + 1) % 3 = 0.
  m_current = (m_current + 1) % static_cast<int>(m_frames.size());
  // The timer is armed anew for every frame because delays differ: a 50 ms frame may be followed
  // by one of 200 ms.
  KillTimer(AnimationTimer);
  SetTimer(AnimationTimer, CurrentDelay(), nullptr);
  Invalidate(FALSE);
}

void CPictureEx::Paint(CDC& dc) {
  if (m_frames.empty()) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), m_frames[size_t(m_current)].bitmap);
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy, memory.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy, blend);
  ::SelectObject(memory.GetSafeHdc(), old);
}

LRESULT CPictureEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(dc);
      return 0;
    }
    case WM_TIMER:
      if (wParam == AnimationTimer) {
        if (m_running) NextFrame();
        return 0;
      }
      break;
    case WM_DESTROY:
      Stop();
      break;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
