#pragma once
// A page frame for the frame tests: a CChildFrame (so the first frame's
// start-up, the query message, the page commands and the refresh timer are
// the real ones) that records the registered messages the main frame relays
// to it and the commands it receives. The relayed messages that are not the
// frame's own are answered with 0 ("Compile Data" goes to the service
// channel); the drag actions' records are shown to a hook. Its page reports
// the caption text "黄金报价".
#include <afxwin.h>

#include <functional>
#include <vector>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/FrameServices.h"

namespace shellrecording {

class CRecordingPage : public CChildFrame {
 public:
  struct Relayed {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const std::vector<Relayed>& RelayedMessages() const { return m_relayed; }
  const std::vector<UINT>& Commands() const { return m_commands; }
  // Sees the instrument code of each "Compile Drag Data" record of the
  // frame's drag actions while it is handled.
  void SetDragHook(std::function<void(const CodeInfo&)> hook) { m_drag = std::move(hook); }
  CString PageCaptionText() override { return "黄金报价"; }
  // Creates the page in the frame's MDI client, maximised.
  BOOL CreatePage(CMDIFrameWnd* frame, const CString& title) {
    qshell::FramePage record;
    record.name = title;
    return CreatePageFrame(frame, record);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    namespace DragAction = qshell::DragAction;
    if (message == WM_COMMAND) m_commands.push_back(LOWORD(wParam));
    if (message >= 0xC000 && message <= 0xFFFF) {
      for (int i = 0; i < int(MessageId::Count); ++i) {
        if (RegisteredMessageNumbers[i] != message) continue;
        // the frame's own start request is not a relayed message
        if (message == RegisteredMessage(MessageId::GetQelMain) && wParam == message) break;
        m_relayed.push_back({message, wParam, lParam});
        if (message == RegisteredMessage(MessageId::CompileDragData) && wParam >= WPARAM(DragAction::ShowCode) &&
            wParam <= WPARAM(DragAction::Period)) {
          if (m_drag && lParam) m_drag(qshell::DragRecordCode(*reinterpret_cast<const CompileDragData*>(lParam)));
          break;
        }
        if (message == RegisteredMessage(MessageId::CompileData))
          return ::GetCompileDataService()->OnCompileData(this, wParam, lParam);
        if (message == RegisteredMessage(MessageId::GetQelMain) ||
            message == RegisteredMessage(MessageId::CompileUpdateData) ||
            message == RegisteredMessage(MessageId::DownloadData) ||
            message == RegisteredMessage(MessageId::DownloadQv))
          break;
        return 0;
      }
    }
    return CChildFrame::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<Relayed> m_relayed;
  std::vector<UINT> m_commands;
  std::function<void(const CodeInfo&)> m_drag;
};

}  // namespace shellrecording
