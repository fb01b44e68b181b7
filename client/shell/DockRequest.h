#pragma once
// What a window sends the main window (message 11024, wParam the record) to
// be docked as a new last tab of a tab panel: the window, the tab panel
// (null or gone: the layout's tab panel of the group id), a field the main
// window does not read, and the tab group id. The record belongs to the
// sender and lives only during the sent message.
class CWnd;
class CTabPanel;

constexpr unsigned kMsgDockWindow = 11024;

struct DockRequest {
  CWnd* window = nullptr;
  CTabPanel* tabPanel = nullptr;
  int reserved = 0;
  int groupId = 0;
};
