#pragma once
// What both query families share: the window made from a template built in
// memory (a captioned, resizable pop-up; the controls are made in code), the
// language texts, and a transaction run off the window's thread while the
// window waits in a busy state, so the program keeps painting and hearing
// broadcasts during a long query.
#include <functional>
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/messages/Records.h"

// The text of a key of a section of the language file, or the default.
std::string QueryText(const char* section, const char* key, const char* def);

// The message of a start date after the end date: the language texts
// [Tips] "TimeError" and "Tips", or, where the language file has none, a text
// that says so (an empty box would tell the user nothing).
void ShowDateOrderMessage();

// The in-memory template of a query window: caption, size in dialog units.
std::vector<BYTE> QueryWindowTemplate(const std::string& caption, int cx, int cy);

// Runs `work` on a thread of its own and waits for it in a message loop of
// the calling (window) thread: `owner` is disabled meanwhile, messages keep
// being dispatched, and the call returns when `work` has returned. False
// when `owner`'s window was destroyed meanwhile (the main window closes its
// command windows at a logout, say): its object may be gone as well, so the
// caller returns at once and touches none of its members.
bool RunWhileBusy(CWnd* owner, const std::function<void()>& work);
// Whether a RunWhileBusy of this thread is waiting now.
bool IsBusyWaiting();
// One transaction of a query window run through `RunWhileBusy`: `call`
// gives its outcome, a failure the trade handler would tip about is tipped
// here, on the window's thread, under `operation`. False when the window
// went meanwhile.
bool RunQueryStep(CWnd* owner, const char* operation, const RspHeader& rsp, const std::function<int()>& call,
                  int& outcome);
// Whether a command's word is a click of the button `id`; `act` then runs.
bool HandleClick(WPARAM wParam, UINT id, const std::function<void()>& act);

// The notification group of saved list column settings.
constexpr int kGroupColumnSettings = 8;

// A query window's frame of a command window: the template's id, whether the
// main window hosts it, the template made in memory.
class CQueryWindow : public CBaseDialog {
 public:
  CQueryWindow(UINT templateId, CWnd* parent, bool hosted, const std::string& caption);
  // Creates the window modeless (owned by the parent given at construction).
  BOOL CreateWindowNow();
  UINT GetTemplateId() const { return m_templateId; }

 protected:
  // The window hears of saved column settings (`kGroupColumnSettings`)
  // from now until it is destroyed.
  void FollowColumnSettings();
  // A skinned group box framing `rect`, under the window's other controls;
  // its handle.
  HWND AddGroupBox(const char* caption, const CRect& rect);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  UINT m_templateId;
  CWnd* m_parentWnd;
  std::vector<BYTE> m_template;

 private:
  bool m_followsColumns = false;
};
