#pragma once
// A window that stands for a page frame in the tests of pages: registered
// with a plain frame state (or a derived one the test passes) for its life.
#include <afxwin.h>

#include "quotation/views/PageFrame.h"

namespace pagetest {

class PageFrame : public CWnd {
 public:
  explicit PageFrame(CPageFrameState* own = nullptr, int width = 600, int height = 400)
      : registered_(own ? own : &state) {
    CreateEx(0, AfxRegisterWndClass(0), "页面", WS_POPUP, 0, 0, width, height, nullptr, 0);
    RegisterPageFrame(this, registered_);
  }
  ~PageFrame() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  CPageFrameState state;

 private:
  CPageFrameState* registered_;
};

}  // namespace pagetest
