#pragma once
// The shell's small windows that are not pages: the splash window (off at
// start-up, so never shown), the about box, and the prompt hand-over that
// shows the texts the quote server sends in a modeless prompt dialog
// without blocking the caller.
//
// The prompt texts are queued under a lock and a posted message hands
// them to the user-interface thread, which owns every window: the first
// text makes the dialog (shown a second later), later ones replace its
// text, so two texts given in quick succession both reach it, in order.
// A text of only blanks changes nothing. After the user closes the dialog
// the next text makes a new one. ShowPrompt may be called from any thread.
#include <afxwin.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

namespace qshell {

// The prompt dialog as the hand-over uses it (the tool dialogs' prompt
// dialog, 10015); the shell has a plain stand-in until they are linked.
class PromptDialog {
 public:
  virtual ~PromptDialog() = default;
  // Creates the modeless dialog with its first text; false when it cannot.
  virtual bool Create(const CString& text) = 0;
  virtual void SetPromptText(const CString& text) = 0;
  // Shows the dialog (only when it has a text).
  virtual void ShowPrompt(int show) = 0;
  // Whether its window still exists (the user may have closed it).
  virtual bool Exists() = 0;
  virtual bool IsShown() = 0;
  // The dialog's window (null while there is none).
  virtual CWnd* Window() { return nullptr; }
};
using PromptDialogFactory = std::function<std::unique_ptr<PromptDialog>()>;
void SetPromptDialogFactory(PromptDialogFactory factory);
// A prompt dialog of the installed kind (the stand-in while none is).
std::unique_ptr<PromptDialog> MakePromptDialog();

class COpenPromptThread {
 public:
  // Trims the text and hands it to the dialog.
  static void ShowPrompt(const CString& text);
  // The dialog of the hand-over (null before the first text and after the
  // user closed it); for tests.
  static PromptDialog* Dialog();
  // The wait before a new dialog is shown (1000 ms; tests shorten it).
  static void SetShowDelay(UINT ms);
  // Destroys the dialog and the hand-over's window (at the close).
  static void Release();
};

// The shell's stand-in prompt dialog: a popup titled "提示" with the text,
// which keeps every text it was given.
class CPromptStandIn : public CWnd, public PromptDialog {
 public:
  bool Create(const CString& text) override;
  void SetPromptText(const CString& text) override;
  void ShowPrompt(int show) override;
  bool Exists() override { return ::IsWindow(m_hWnd) != FALSE; }
  bool IsShown() override { return Exists() && IsWindowVisible(); }
  CWnd* Window() override { return Exists() ? this : nullptr; }
  const std::vector<std::string>& Texts() const { return m_texts; }
  CString Text() const { return m_text; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnClose() { DestroyWindow(); }
  DECLARE_MESSAGE_MAP()

 private:
  CString m_text;
  std::vector<std::string> m_texts;
};

// ---- the splash window
class CSplashWnd : public CWnd {
 public:
  ~CSplashWnd() override;
  static void EnableSplashScreen(bool on);
  // Nothing while the switch is off or a splash exists; otherwise makes the
  // splash from "Splash.bmp" of the Setting folder (deleted again when it
  // cannot be made) and shows it for 750 ms.
  static void ShowSplashScreen(CWnd* parent);
  static void HideSplashScreen();
  static CSplashWnd* Current();

 protected:
  BOOL Create(CWnd* parent);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_bitmap = nullptr;
  SIZE m_size{0, 0};
};

// ---- the about box (template 10376, text 3020)
constexpr UINT AboutDialogTemplate = 10376;
constexpr UINT AboutTextControl = 3020;
// "Halden银行黄金交易行情软件" and "VERSION" of [Update] of `updateIni`.
CString AboutText(const char* updateIni);
// The version comes from the program folder's update.ini, the file the
// update check keeps (a bare file name would name the Windows folder's).
CString ProgramUpdateIni();
class CAboutDlg : public CQelBaseDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr) : CQelBaseDialog(AboutDialogTemplate, parent) {}
  BOOL OnInitDialog() override;
  CString m_updateIni = ProgramUpdateIni();
};

}  // namespace qshell
