#pragma once
// Drag list boxes: a single-selection list box whose items the user drags;
// the parent hears of the drag through the registered message
// DRAGLISTMSGSTRING (wParam: the list's id, lParam: DRAGLISTINFO*).
#include "platform/winuser.h"

#define DRAGLISTMSGSTRING "commctrl_DragListMsg"

#define DL_BEGINDRAG (WM_USER + 133)
#define DL_DRAGGING (WM_USER + 134)
#define DL_DROPPED (WM_USER + 135)
#define DL_CANCELDRAG (WM_USER + 136)

// What the parent answers to DL_DRAGGING: the cursor to show.
#define DL_CURSORSET 0
#define DL_STOPCURSOR 1
#define DL_COPYCURSOR 2
#define DL_MOVECURSOR 3

typedef struct tagDRAGLISTINFO {
  UINT uNotification;
  HWND hWnd;
  POINT ptCursor;  // screen coordinates
} DRAGLISTINFO, *LPDRAGLISTINFO;

BOOL MakeDragList(HWND hLB);
// Draws the insertion arrow beside item nItem in the parent; -1 removes it.
void DrawInsert(HWND handParent, HWND hLB, int nItem);
// The item under a screen point, or -1. With bAutoScroll, a point above or
// below the list scrolls it by one item.
int LBItemFromPt(HWND hLB, POINT pt, BOOL bAutoScroll);
