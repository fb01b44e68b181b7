#pragma once
// An animated picture: a static control that shows a GIF file's frames in
// turn, each for its delay (100 ms when the file gives none), drawn at the
// control's top left over its background. Main thread only.
#include <afxwin.h>

#include <vector>

class CPictureEx : public CStatic {
  DECLARE_DYNAMIC(CPictureEx)
 public:
  CPictureEx();
  ~CPictureEx() override;
  // Reads the picture; false (and nothing shown) when the file is missing
  // or is not a GIF image.
  BOOL Load(LPCSTR path);
  // Starts the animation at the first frame; false without a picture.
  BOOL Draw();
  // Stops it where it is.
  void Stop();
  void UnLoad();

  int FrameCount() const { return static_cast<int>(m_frames.size()); }
  int CurrentFrame() const { return m_current; }
  CSize GetSize() const { return m_size; }
  // The delay of the current frame.
  UINT CurrentDelay() const;
  static constexpr UINT DefaultDelay = 100;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(CDC& dc);
  void NextFrame();

  struct Frame {
    HBITMAP bitmap = nullptr;  // 32-bit, top-down, premultiplied
    UINT delay = 0;
  };
  std::vector<Frame> m_frames;
  CSize m_size{0, 0};
  int m_current = 0;
  bool m_running = false;
};
