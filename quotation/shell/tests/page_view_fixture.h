#pragma once
// What the page frame tests put in a frame: a page view under a page
// view's class name that records what reaches it, and the frame hooks of a
// main frame that starts nothing.
#include <utility>
#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"

namespace shelltest {

// A class record under a page view's class name.
inline CRuntimeClass NamedViewClass(const char* name) {
  return CRuntimeClass{name, int(sizeof(CQVView)), 0xFFFF, nullptr, RUNTIME_CLASS(CWnd), nullptr};
}

// A page view of a given class name that records its requests, its drags
// (answered with `dragAnswer`), its keys and what it is told of dropped
// instruments.
class RecordingPageView : public CQVView {
 public:
  explicit RecordingPageView(CRuntimeClass* named) : named_(named) {}
  CRuntimeClass* GetRuntimeClass() const override { return named_; }
  int ShowRequest(DisplayRequest* request, bool, bool, int value, bool) override {
    shown.push_back(*request);
    showValues.push_back(value);
    return 1;
  }
  std::vector<std::pair<WPARAM, LPARAM>> drags, keys;
  std::vector<DisplayRequest> shown;
  std::vector<int> showValues;
  std::vector<qshell::ViewStockRecord> told;
  std::vector<WPARAM> toldFlags;
  LRESULT dragAnswer = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData)) {
      drags.emplace_back(wParam, lParam);
      return dragAnswer;
    }
    if (message == WM_KEYDOWN) {
      keys.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == qshell::ViewStockMessage) {
      told.push_back(*reinterpret_cast<const qshell::ViewStockRecord*>(lParam));
      toldFlags.push_back(wParam);
      return 0;
    }
    return CQVView::WindowProc(message, wParam, lParam);
  }

 private:
  CRuntimeClass* named_;
};

// Hooks under which a main frame's first page starts, opens and shows nothing.
inline qshell::FrameHooks QuietFrameHooks() {
  qshell::FrameHooks hooks;
  hooks.startup = [](HWND) {};
  hooks.openFormulary = [](HWND) { return false; };
  hooks.progressOpen = [] { return false; };
  return hooks;
}

}  // namespace shelltest
