#pragma once
// The main frame a frame test runs in: made with the test's frame hooks,
// its message boxes recorded and answered as the test says, and taken down
// with everything the frames left behind (queued messages, the hooks, the
// active child frame, the open pages).
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"

namespace shelltest {

using namespace qshell;

inline CMainFrame* StartMainFrame(
    CWinApp& app, const FrameHooks& hooks, std::vector<std::string>& boxes,
    std::function<int()> answer = [] { return IDOK; }) {
  SetFrameHooks(hooks);
  g_frameClosing = false;
  auto* frame = new CMainFrame;
  if (!frame->CreateMainFrame("Quotation")) return nullptr;
  app.m_pMainWnd = frame;
  platform::test::SetMessageBoxHandler([&boxes, answer](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return answer();
  });
  return frame;
}

inline void StopMainFrame(CWinApp& app, CMainFrame* frame) {
  platform::test::SetMessageBoxHandler(nullptr);
  g_frameClosing = true;
  if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_frameClosing = false;
  SetFrameHooks(FrameHooks());
  RecordActiveChildFrame(nullptr);
  ClearOpenPages();
}

}  // namespace shelltest
