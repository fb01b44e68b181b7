#pragma once
// The print window of a view's preview and the print settings its bar
// edits, the dialog bar base of the docked bars, and the toolbar base that
// builds its buttons from a bitmap strip and a list of command ids and sends
// a pressed button's command to the main window.
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include "mfc/ui/print.h"

// Process-wide print settings: the margins (left, top, right, bottom) and
// the print title the printing code reads.
int* GetPrintOffset();
CString& PrintTitle();
// The preview bar's edits: 26101 the title, 26102 to 26105 the left, top,
// right and bottom margins. True when `id` is one of them.
bool ApplyPreviewEdit(UINT id, const CString& text);

class CQelPrintWnd : public CFrameWnd {
  DECLARE_DYNAMIC(CQelPrintWnd)
 public:
  CQelPrintWnd(CWnd* focusAfter, int* openFlag, CWnd* notify);
  ~CQelPrintWnd() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}
  CWnd* m_pFocusAfter;
  int* m_pOpenFlag;
  CWnd* m_pNotify;
};

// The preview view of the print window: its bar (template 26100) carries
// the page, zoom, print and close buttons and the margin and title edits.
#define IDD_PREVIEW_BAR 26100
class CQelNewsPreView : public CPreviewView {
  DECLARE_DYNCREATE(CQelNewsPreView)
 public:
  // Whether the bar's margin and title edits take input.
  BOOL m_bEditable = TRUE;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // Whether the two-page command is offered.
  BOOL CanShowTwoPages() const;
  // Closes the preview and the print window around it.
  void ClosePreviewWindows();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int CreateBar();
};

class CDialogBarBase : public CDialogBar {
  DECLARE_DYNAMIC(CDialogBarBase)
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Where the toolbar base keeps the layout saved when a customisation began.
extern const char* const QelToolBarStateKey;
extern const char* const QelToolBarStateValue;

class CQelToolBarBase : public CToolBarCtrl {
  DECLARE_DYNAMIC(CQelToolBarBase)
 public:
  CQelToolBarBase() = default;
  ~CQelToolBarBase() override;

  CUIntArray m_ids;  // filled by the subclass before creation

  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT bitmapId, int buttonCx, int buttonCy,
                      int imageCx, int imageCy);
  virtual void SetupButtons(UINT bitmapId, int buttonCx, int buttonCy, int imageCx, int imageCy);
  virtual int OnButtonAdded(UINT bitmapId, int index, TBBUTTON* button) { return 0; }
  virtual int CommandFromPoint(int x, int y);
  virtual LRESULT SendCommand(UINT command, LPARAM lParam);
  virtual void ReleaseButtons();
  // The first line of the command's string resource, at most 79 characters.
  static CString TooltipFor(UINT command);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CBitmap m_bitmap;
  TBBUTTON* m_pButtons = nullptr;
};
