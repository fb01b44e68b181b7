#pragma once
// The windows that the main window's commands open. Most commands open one
// modeless window per command id; the classes of those windows belong to
// later parts of the client (queries, account services, fixing-price
// trading, ...). Until each is built, the command opens a plain command
// window with the command's caption that tells the user so: it is kept and
// closed exactly as the real window will be (message 3044 to the main
// window on close).
#include <string>

#include "client/controls/BaseDialog.h"

// The message with which a modeless command window asks the main window to
// destroy and forget it (wParam: the window object).
constexpr UINT kMsgCommandWindowClosing = 3044;

// How the dispatcher handles a command id.
enum class CommandKind {
  kNone,        // does nothing
  kOpen,        // standard opening of a modeless window
  kOpenIfMade,  // standard opening, kept only when the window was made
  kExit,        // WM_CLOSE with kind 0
  kLogout,      // WM_CLOSE with kind 2
  kHelp,        // help.chm with the verb "open"
  kLockScreen,  // the modal lock screen
  kSeatSwitch,  // the modal seat dialog
  kDeliveryQuotes,
  kCustomerInfo,
  kLegalDocs,
  kLegalDocsToSign,
  kDeliveryContacts,
};

struct CommandEntry {
  int id;
  CommandKind kind;
  int mode;  // the mode argument of the window's class, -1 none
  int templateId;
  const char* caption;  // the window's caption
};

// The entry of a command id; an entry of kind kNone for ids without one.
const CommandEntry& FindCommand(int id);
// Every entry of the command table, in id order, and their number.
const CommandEntry* CommandTable(size_t* count);

class CCommandWindow : public CBaseDialog {
 public:
  CCommandWindow(CWnd* mainWindow, const std::string& caption, int commandId);
  BOOL Create();
  int GetCommandId() const { return m_commandId; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_mainWindow;
  std::string m_caption;
  int m_commandId;
};
