#pragma once
// The dialog base of the market program and its libraries. On top of
// CDialog it gives every dialog:
//   - its own modal run, whose template comes from the current resource
//     module and whose loop ends cleanly when a handler throws;
//   - skinned push buttons (CQelCtrlManager), removed again on destruction;
//   - a modeless mode that owns itself: with the address of the owner's
//     pointer, closing destroys the window, deletes the object and clears
//     the owner's pointer;
//   - its own context help: F1 does nothing, and a click on the caption's
//     help button shows the "HelpID.cfg" text of the dialog's key
//     ("<module file>-<template id>") pinned in the data tip;
//   - hooks for derived dialogs, and ShowDialog, which turns a shown dialog
//     into a modal one from the message queue.
#include <afxcmn.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/CtrlManager.h"

// Bits of the window state flags word.
constexpr UINT QelModalLoop = 0x08;
constexpr UINT QelContinueModal = 0x10;
// Loop flags of RunModalLoop.
constexpr DWORD QelLoopNoIdleMsg = 1;
constexpr DWORD QelLoopNoKickIdle = 2;
constexpr DWORD QelLoopShowOnIdle = 4;
// Resources the base uses.
constexpr UINT QelHelpImagesBitmap = 28637;
constexpr UINT QelDialogIcon = 10111;

class CQelBaseDialog : public CDialog {
  DECLARE_DYNAMIC(CQelBaseDialog)
 public:
  CQelBaseDialog();
  CQelBaseDialog(UINT templateId, CWnd* parent);
  ~CQelBaseDialog() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  virtual BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  virtual void OnHelp() {}
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnNcLButtonDown(UINT hitCode, CPoint point);
  virtual void OnBeforeDelete() {}
  virtual void OnBeforeCancel() {}
  virtual int ShowDialog(int code);
  virtual void StopModal();

  int RunModalLoop(DWORD flags);
  void EndModalLoop(int result);
  // Centres the dialog on `owner` when its template and its initialisation
  // left it at the owner's top left corner (DoModal, before it shows).
  void CentreUnplaced(HWND owner);
  // Ends the dialog: the own modal loop when it runs, else as CDialog does.
  void EndDialog(int result);
  // "<module file name>-<help id>".
  CString DialogKey() const;
  // Whether a click at `point` (screen) lies in the drawn help image's strip.
  BOOL InHelpStrip(CPoint point) const;

  UINT StateFlags() const { return m_stateFlags; }
  CQelCtrlManager& ControlManager() { return m_ctrlManager; }
  void SetOwnerSlot(CQelBaseDialog** slot) { m_ppOwnerSlot = reinterpret_cast<INT_PTR*>(slot); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  LRESULT DispatchDialogMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void DrawHelpButton(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  LRESULT OnOpenDataTip(WPARAM wParam, LPARAM lParam);
  void OnDestroyDialog();

  HACCEL m_hAccel = nullptr;
  BYTE m_bClosing = 0;
  INT_PTR* m_ppOwnerSlot = nullptr;
  CQelCtrlManager m_ctrlManager;
  UINT m_stateFlags = 0;
};

// The file-name part of the module this code is built into.
const CString& QelModuleFileName();
