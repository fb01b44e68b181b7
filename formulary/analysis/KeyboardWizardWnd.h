#pragma once
// The keyboard wizard: the small pop-up tool window "键盘精灵" that the
// market program opens when the user types a letter or digit over a page.
// It holds the search list (KeyboardList.h) above an eight-character edit,
// a pin button ("总是显示") and a close button ("关闭"). Typing narrows the
// list; Enter or a double click delivers the chosen row to the window that
// opened the wizard (else the program's main window) with "Compile Drag
// Data" and the wizard's CompileDragData record:
//   instrument          wParam 0x1000, code 0x1000, its CodeInfo
//   indicator           wParam 0x1002, lParam the formula itself
//   KeyShortCut entry   wParam 0x1011, code 0x1011, its display request
//   page entry ($)      wParam 0x1008, code 0x1008, the text after "$"
//   other shortcut      wParam 0x1000, code 0x1001, the shortcut's code
//   period command      wParam 0x1012, code 0x1012, the typed text (D30)
// A period command row itself (D, M, S) and an indicator that has left the
// formula table send nothing. Unless pinned the wizard hides on a delivery,
// on Escape, on Backspace in the empty edit, when the focus leaves it and
// when the main window is minimised. Window thread only; the list searches
// on its own worker.
#include <afxwin.h>

#include "formulary/analysis/KeyboardEdit.h"
#include "formulary/analysis/KeyboardList.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/KeyboardWizard.h"
#include "quotation/controls/dialogs/QelButton.h"

// The mode flags.
constexpr DWORD kWizardLayout = 0x200;
constexpr DWORD kWizardPinned = kKeyboardFixedPosition;  // 0x400
constexpr DWORD kWizardHideOnLeave = 0x800;
constexpr DWORD kWizardFixed = 0x20;

// The codes of a delivery.
namespace KeyboardChoice {
constexpr int Instrument = 0x1000;
constexpr int Shortcut = 0x1001;
constexpr int Indicator = 0x1002;
constexpr int Page = 0x1008;
constexpr int Display = 0x1011;
constexpr int Period = 0x1012;
}  // namespace KeyboardChoice

class CWndKeyboard : public CWnd, public IKeyboardWizard, private CKeyboardEdit::Owner {
 public:
  static constexpr UINT kPinId = 103;
  static constexpr UINT kCloseId = 104;
  static constexpr int kBand = 15;
  static constexpr int kEditBand = 22;

  CWndKeyboard();
  ~CWndKeyboard() override;
  // Made hidden, owned by the program's main window, with the flags 0x220.
  BOOL CreateWizard(HWND host);

  // IKeyboardWizard
  HWND Window() const override { return m_hWnd; }
  DWORD Style() const override { return m_mode; }
  void* List() override { return m_list.m_hWnd; }
  void ClearTyped() override;
  void SetReportWindow(HWND window) override { m_target = window; }
  void Feed(intptr_t value, const ExpressRequest& request) override { m_list.UpdateData(value, request); }

  // SW_HIDE clears the edit and hides a visible wizard, SW_SHOW shows a
  // hidden one, any other command goes to ShowWindow; 0 when nothing was
  // done.
  BOOL Show(int command);
  bool Pinned() const { return (m_mode & kWizardPinned) != 0; }
  void SetPinned(bool pinned);
  CKeyboardDataList& DataList() { return m_list; }
  CKeyboardEdit& Edit() { return m_edit; }
  HWND Target() const { return m_target; }
  // The record of the last delivery.
  const CompileDragData& Record() const { return m_record; }
  // Delivers the selected row (or the period command `typed`).
  void Deliver(const CString& typed);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void BackOut() override;
  int OnCreate();
  LRESULT OnKeyRelay(UINT key, HWND from);
  void AddRelayedCharacter(UINT key);
  void OnEscape();
  void OnTimer();
  void OnPaint();
  void Layout();
  void OnCommand(UINT id, UINT code);
  HWND MainWindow() const;
  void FocusMain();
  void HideWizard();
  void Send(WPARAM wParam, LPARAM lParam);

  HBRUSH m_brush = nullptr;
  DWORD m_mode = kWizardHideOnLeave;
  CKeyboardDataList m_list;
  CKeyboardEdit m_edit;
  CQelButton m_pin;
  CQelButton m_close;
  HWND m_host = nullptr;
  HWND m_target = nullptr;
  CompileDragData m_record;
  // The first byte of a GBK character relayed from the list.
  BYTE m_pending[2] = {};
  int m_pendingCount = 0;
};

// The factory the manager makes its one wizard with.
IKeyboardWizard* MakeKeyboardWizard(HWND host);
