/*
 * Supplies the constants and structures for talking to toolbar, status-bar and rebar windows
 * through SendMessage. Each of the three groups is compiled only while the matching control header
 * cannot be found, so names are not defined twice once that header exists. The values and field
 * orders are the binary contract with the controls and must not be changed or reordered.
 */
#pragma once
// The toolbar, status-bar and rebar messages the control bars send, for as
// long as the control families' own headers are not part of the build.
#include "platform/commctrl/common.h"

#if !__has_include("platform/commctrl/toolbar.h")
// State bits combine in fsState: a pressed-in, usable check button is TBSTATE_CHECKED |
// TBSTATE_ENABLED = 0x05.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20
// Zero, so it cannot be tested with &; a plain button is one with none of the other kind bits.
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800
// Message numbers count from WM_USER and repeat between the control families: TB_CHECKBUTTON and
// SB_GETTEXT are both WM_USER + 2. The receiving window's class decides the meaning.
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONS (WM_USER + 20)
#define TB_INSERTBUTTON (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_ADDSTRING (WM_USER + 28)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_REPLACEBITMAP (WM_USER + 46)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_SETMAXTEXTROWS (WM_USER + 60)
#define TB_GETBUTTONINFO (WM_USER + 65)
#define TB_SETBUTTONINFO (WM_USER + 66)
#define TB_HITTEST (WM_USER + 69)
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_COMMAND 0x00000020
#define TBIF_BYINDEX 0x80000000
typedef struct _TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  // The fields up to here fill 12 bytes; on a 64-bit build the compiler pads to 16 so that dwData
  // is aligned.
  BYTE bReserved[2];
  DWORD_PTR dwData;
  INT_PTR iString;
} TBBUTTON, *PTBBUTTON, *LPTBBUTTON;
typedef struct tagTBADDBITMAP {
  HINSTANCE hInst;
  // Pointer-sized because it can carry a bitmap handle as well as a resource id.
  UINT_PTR nID;
} TBADDBITMAP, *LPTBADDBITMAP;
typedef struct {
  HINSTANCE hInstOld;
  UINT_PTR nIDOld;
  HINSTANCE hInstNew;
  UINT_PTR nIDNew;
  int nButtons;
} TBREPLACEBITMAP, *LPTBREPLACEBITMAP;
typedef struct {
  // Must hold the structure's size before it is sent, and dwMask must name the fields in use with
  // TBIF_ bits.
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  int cchText;
} TBBUTTONINFO, *LPTBBUTTONINFO;
#endif

#if !__has_include("platform/commctrl/statusbar.h")
#define SBARS_SIZEGRIP 0x0100
#define SB_SETTEXT (WM_USER + 1)
#define SB_GETTEXT (WM_USER + 2)
#define SB_GETTEXTLENGTH (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_GETRECT (WM_USER + 10)
#define SBT_OWNERDRAW 0x1000
// Same value as SBARS_SIZEGRIP, but this one goes with a part's text in SB_SETTEXT while the other
// is a window style.
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#endif

#if !__has_include("platform/commctrl/rebar.h")
#define RBS_BANDBORDERS 0x0400
#define RB_INSERTBAND (WM_USER + 1)
#define RB_SETBARINFO (WM_USER + 4)
#define RB_GETBANDCOUNT (WM_USER + 12)
#define RB_GETBARHEIGHT (WM_USER + 27)
#define RB_GETRECT (WM_USER + 9)
#define RBBIM_STYLE 0x00000001
#define RBBIM_COLORS 0x00000002
#define RBBIM_TEXT 0x00000004
#define RBBIM_CHILD 0x00000010
#define RBBIM_CHILDSIZE 0x00000020
#define RBBIM_SIZE 0x00000040
#define RBBIM_BACKGROUND 0x00000080
#define RBBIM_ID 0x00000100
#define RBBIM_IDEALSIZE 0x00000200
#define RBBS_FIXEDBMP 0x00000020
#define RBBS_GRIPPERALWAYS 0x00000080
// Expanded where it is used, so RBN_FIRST has to be defined there.
#define RBN_HEIGHTCHANGE (RBN_FIRST - 0)
typedef struct tagREBARBANDINFOA {
  UINT cbSize;
  // RBBIM_ bits say which of the following fields count.
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
} REBARBANDINFO, *LPREBARBANDINFO;
#endif
