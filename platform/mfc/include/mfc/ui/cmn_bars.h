/*
 * Thin classes over the tooltip, toolbar, status bar and rebar windows of the common controls
 * library. The inline methods pack their arguments into WPARAM and LPARAM, send one message and
 * cast the LRESULT back, so the state they read and change lives in the control's window and not
 * in the C++ object. An object therefore needs its window, through Create or CreateEx, before
 * those methods can have an effect. The image-list methods are compiled in where cmn_list.h
 * exists. Toolbars and rebars also hand out and accept a CToolTipCtrl, which ties the classes
 * together.
 */
#pragma once
// The wrappers of the bar family of common controls: tooltips, toolbar,
// status bar and rebar controls.
#include "mfc/ui/wnd.h"
#include <commctrl.h>
#if __has_include("mfc/ui/cmn_list.h")
#include "mfc/ui/cmn_list.h"
#endif

class CToolTipCtrl;

// A tool description with room for its text.
class CToolInfo : public tagTOOLINFOA {
 public:
  // Storage inside the object that the inherited lpszText can point to. A memberwise copy also
  // copies that pointer, so a copy of such an object still refers to the first object's buffer.
  // The control reads cbSize to tell which TOOLINFO layout it has been given, so that field
  // describes the base structure and not this larger class.
  char szText[256];
};

// A tool is identified by a window together with an id, and the same pair has to be given again to
// find, change or delete it. Tools come after Create, since the control itself keeps the list of
// them.
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl() = default;
  // A pop-up owned by `pParentWnd`; the style is added to WS_POPUP.
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);

  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
  // A tool of a window (nIDTool 0: the whole window, found by its handle)
  // with its text, the id of a string resource or LPSTR_TEXTCALLBACK.
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  // With the default LPSTR_TEXTCALLBACK the control stores no text and asks for it by a
  // notification each time the tip is about to show, which suits text that changes.
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL GetToolInfo(CToolInfo& toolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  // The control finds the tool by the hwnd and uId in the structure, so these and cbSize must be
  // filled in before the call.
  void SetToolInfo(LPTOOLINFO lpToolInfo) { SendMessage(TTM_SETTOOLINFO, 0, (LPARAM)lpToolInfo); }
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
  BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
  // Needed for tools whose window the control does not subclass: the tip sees the mouse only
  // through messages passed on here, normally from the message loop before they are dispatched.
  void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  // TTDT_AUTOMATIC sets all three delays from one initial time in milliseconds: 500 gives a reshow
  // time of 100 and a display time of 5000. The cast to int keeps a (UINT)-1 negative when it
  // widens to LPARAM, and a negative time restores the defaults.
  void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)(int)nDelay); }
  // Here dwDuration is the TTDT_ code that selects a delay, and iTime is the time in milliseconds.
  // The time travels in the low word alone, so 70000 would arrive as 4464.
  void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
  int GetDelayTime(DWORD dwDuration) const { return (int)SendMessage(TTM_GETDELAYTIME, dwDuration); }
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
  // Setting a width also lets the tip break its text into several lines; -1 removes the limit, and
  // the tip is then one line.
  int SetMaxTipWidth(int iWidth) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth); }
  int GetMaxTipWidth() const { return (int)SendMessage(TTM_GETMAXTIPWIDTH); }
  void SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
  void SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
  COLORREF GetTipBkColor() const { return (COLORREF)SendMessage(TTM_GETTIPBKCOLOR); }
  COLORREF GetTipTextColor() const { return (COLORREF)SendMessage(TTM_GETTIPTEXTCOLOR); }
  void SetMargin(LPRECT lprc) { SendMessage(TTM_SETMARGIN, 0, (LPARAM)lprc); }
  void GetMargin(LPRECT lprc) const { SendMessage(TTM_GETMARGIN, 0, (LPARAM)lprc); }
  BOOL SetTitle(UINT uIcon, LPCSTR lpstrTitle) { return (BOOL)SendMessage(TTM_SETTITLE, uIcon, (LPARAM)lpstrTitle); }
  void Pop() { SendMessage(TTM_POP); }
  void Popup() { SendMessage(TTM_POPUP); }
  void Update() { SendMessage(TTM_UPDATE); }
  // With bLarger TRUE a text rectangle becomes the window rectangle that surrounds it; with FALSE
  // a window rectangle becomes the text area inside. The result replaces the contents of lprc.
  BOOL AdjustRect(LPRECT lprc, BOOL bLarger = TRUE) { return (BOOL)SendMessage(TTM_ADJUSTRECT, bLarger, (LPARAM)lprc); }
  CSize GetBubbleSize(LPTOOLINFO lpToolInfo) const {
    // The size comes back packed in one DWORD, width in the low word and height in the high word:
    // 0x00140064 is 100 wide and 20 high.
    DWORD r = (DWORD)SendMessage(TTM_GETBUBBLESIZE, 0, (LPARAM)lpToolInfo);
    return CSize(LOWORD(r), HIWORD(r));
  }
  BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const {
    return (BOOL)SendMessage(TTM_GETCURRENTTOOL, 0, (LPARAM)lpToolInfo);
  }
  BOOL EnumTools(UINT_PTR iTool, LPTOOLINFO lpToolInfo) const {
    return (BOOL)SendMessage(TTM_ENUMTOOLS, iTool, (LPARAM)lpToolInfo);
  }
  // For tools added with TTF_TRACK, which the program shows, moves and hides itself. The structure
  // must name the tool, as for SetToolInfo.
  void TrackActivate(LPTOOLINFO ti, BOOL bActivate) { SendMessage(TTM_TRACKACTIVATE, bActivate, (LPARAM)ti); }
  // Screen coordinates, 16 bits each: an x of -10 travels as 0xFFF6.
  void TrackPosition(int x, int y) { SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(x, y)); }
};

// Buttons are addressed in two ways: parameters called nID or idButton take the command id, while
// nIndex and the move positions take the zero-based place in the bar. Places shift when buttons
// are inserted, moved or deleted, so an index should be looked up again with CommandToIndex after
// such a change.
class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The parameter order differs between the classes here: this one takes the parent first and the
  // control style before the window style, whereas CStatusBarCtrl takes the extended style after
  // the parent and CReBarCtrl takes the parent near the end.
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CCS_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                        UINT nID = 0xE800);

  // The flag goes into the low word, as in the other button setters below, so pass TRUE or FALSE
  // and not a masked value: 0x10000 is non-zero but would arrive as 0.
  BOOL EnableButton(int nID, BOOL bEnable = TRUE) {
    return (BOOL)SendMessage(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0));
  }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) {
    return (BOOL)SendMessage(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0));
  }
  BOOL PressButton(int nID, BOOL bPress = TRUE) {
    return (BOOL)SendMessage(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0));
  }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return (BOOL)SendMessage(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0)); }
  BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE) {
    return (BOOL)SendMessage(TB_INDETERMINATE, nID, MAKELPARAM(bIndeterminate, 0));
  }
  BOOL MarkButton(int nID, BOOL bHighlight = TRUE) {
    return (BOOL)SendMessage(TB_MARKBUTTON, nID, MAKELPARAM(bHighlight, 0));
  }
  BOOL IsButtonEnabled(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONENABLED, nID); }
  BOOL IsButtonChecked(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONCHECKED, nID); }
  BOOL IsButtonPressed(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONPRESSED, nID); }
  BOOL IsButtonHidden(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONHIDDEN, nID); }
  BOOL IsButtonIndeterminate(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONINDETERMINATE, nID); }
  BOOL IsButtonHighlighted(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONHIGHLIGHTED, nID); }
  // Replaces the whole set of state bits. TBSTATE_CHECKED alone (1) also disables the button;
  // checked and usable is TBSTATE_CHECKED | TBSTATE_ENABLED, 5. The single-state methods above
  // leave the other bits as they are.
  BOOL SetState(int nID, UINT nState) { return (BOOL)SendMessage(TB_SETSTATE, nID, MAKELPARAM(nState, 0)); }
  // -1 when no button has this id; that value has every bit set, so test for it before testing
  // single states.
  int GetState(int nID) const { return (int)SendMessage(TB_GETSTATE, nID); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
    return (BOOL)SendMessage(TB_GETBUTTON, nIndex, (LPARAM)lpButton);
  }
  int GetButtonCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
  // Takes an index, where GetRect takes a command id. It fails for a hidden button, so check the
  // result before using the rectangle.
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
    return (BOOL)SendMessage(TB_GETITEMRECT, nIndex, (LPARAM)lpRect);
  }
  BOOL GetRect(int nID, LPRECT lpRect) const { return (BOOL)SendMessage(TB_GETRECT, nID, (LPARAM)lpRect); }
  // Tells the control which TBBUTTON layout the program was built with, so it has to come before
  // the first AddButtons or InsertButton; nSize is sizeof(TBBUTTON).
  void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, nSize); }
  BOOL SetButtonSize(CSize size) { return (BOOL)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // Has to come before bitmaps are added, because the control cuts them into images of this size.
  BOOL SetBitmapSize(CSize size) { return (BOOL)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  // Width in the low word, height in the high word: 0x00160017 means 23 by 22.
  DWORD GetButtonSize() const { return (DWORD)SendMessage(TB_GETBUTTONSIZE); }
  BOOL SetButtonWidth(int cxMin, int cxMax) {
    return (BOOL)SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(cxMin, cxMax));
  }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  CToolTipCtrl* GetToolTips() const { return AfxWndFromHandle<CToolTipCtrl>((HWND)SendMessage(TB_GETTOOLTIPS)); }
  // Set the tip control before adding buttons: those already in the bar are not registered with
  // it.
  void SetToolTips(CToolTipCtrl* pTip) { SendMessage(TB_SETTOOLTIPS, (WPARAM)_AfxHwnd(pTip)); }
  // Changes which window receives the bar's notifications; the window's real parent stays the
  // same.
  void SetOwner(CWnd* pWnd) { SendMessage(TB_SETPARENT, (WPARAM)_AfxHwnd(pWnd)); }
  void SetRows(int nRows, BOOL bLarger, LPRECT lpRect) {
    SendMessage(TB_SETROWS, MAKEWPARAM(nRows, bLarger), (LPARAM)lpRect);
  }
  int GetRows() const { return (int)SendMessage(TB_GETROWS); }
  BOOL SetCmdID(int nIndex, UINT nID) { return (BOOL)SendMessage(TB_SETCMDID, nIndex, nID); }
  UINT GetBitmapFlags() const { return (UINT)SendMessage(TB_GETBITMAPFLAGS); }
  int GetBitmap(int nID) const { return (int)SendMessage(TB_GETBITMAP, nID); }
  BOOL ChangeBitmap(int idButton, int iBitmap) { return (BOOL)SendMessage(TB_CHANGEBITMAP, idButton, iBitmap); }
  // Images from a bitmap resource of the program, or from a bitmap object.
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  BOOL ReplaceBitmap(LPTBREPLACEBITMAP pReplaceBitmap) {
    return (BOOL)SendMessage(TB_REPLACEBITMAP, 0, (LPARAM)pReplaceBitmap);
  }
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    return (BOOL)SendMessage(TB_ADDBUTTONS, nNumButtons, (LPARAM)lpButtons);
  }
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) {
    return (BOOL)SendMessage(TB_INSERTBUTTON, nIndex, (LPARAM)lpButton);
  }
  BOOL DeleteButton(int nIndex) { return (BOOL)SendMessage(TB_DELETEBUTTON, nIndex); }
  BOOL MoveButton(UINT nOldPos, UINT nNewPos) { return (BOOL)SendMessage(TB_MOVEBUTTON, nOldPos, nNewPos); }
  // An unknown id gives -1, which is 0xFFFFFFFF in the UINT returned here. Compare with (UINT)-1,
  // as a test for less than zero can never succeed.
  UINT CommandToIndex(UINT nID) const { return (UINT)SendMessage(TB_COMMANDTOINDEX, nID); }
  void SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  void RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  void Customize() { SendMessage(TB_CUSTOMIZE); }
  int AddString(UINT nStringID);
  // Strings separated by NUL characters and ended by two.
  int AddStrings(LPCSTR lpszStrings) { return (int)SendMessage(TB_ADDSTRING, 0, (LPARAM)lpszStrings); }
  void SetMaxTextRows(int iMaxRows) { SendMessage(TB_SETMAXTEXTROWS, iMaxRows); }
  int GetTextRows() const { return (int)SendMessage(TB_GETTEXTROWS); }
  BOOL GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
    // The message answers with the button's index, or -1 on failure. The comparison turns that
    // into a BOOL; a plain cast would report index 0 as failure and -1 as success.
    return (BOOL)(SendMessage(TB_GETBUTTONINFO, nID, (LPARAM)ptbbi) >= 0);
  }
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) { return (BOOL)SendMessage(TB_SETBUTTONINFO, nID, (LPARAM)ptbbi); }
  // No buffer size is passed, so lpszText must have room for the whole text and its NUL. A null
  // pointer returns just the length, which allows a first call to measure; -1 means failure.
  int GetButtonText(UINT idButton, LPSTR lpszText) const {
    return (int)SendMessage(TB_GETBUTTONTEXT, idButton, (LPARAM)lpszText);
  }
  CString GetButtonText(UINT idButton) const;
  // The zero WPARAM means no mask, so the whole extended style is replaced. To add one bit,
  // combine it with GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD dwExStyle) { return (DWORD)SendMessage(TB_SETEXTENDEDSTYLE, 0, dwExStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(TB_GETEXTENDEDSTYLE); }
  void SetStyle(DWORD dwStyle) { SendMessage(TB_SETSTYLE, 0, dwStyle); }
  DWORD GetStyle() const { return (DWORD)SendMessage(TB_GETSTYLE); }
  // The point is in client coordinates. Zero or more is the index of the button hit; a negative
  // result means a separator or no button, so 0 must not be read as a miss.
  int HitTest(LPPOINT ppt) const { return (int)SendMessage(TB_HITTEST, 0, (LPARAM)ppt); }
  BOOL SetIndent(int iIndent) { return (BOOL)SendMessage(TB_SETINDENT, iIndent); }
  int GetHotItem() const { return (int)SendMessage(TB_GETHOTITEM); }
  int SetHotItem(int nHot) { return (int)SendMessage(TB_SETHOTITEM, nHot); }
  DWORD SetDrawTextFlags(DWORD dwMask, DWORD dwDTFlags) {
    return (DWORD)SendMessage(TB_SETDRAWTEXTFLAGS, dwMask, dwDTFlags);
  }
  BOOL GetMaxSize(LPSIZE pSize) const { return (BOOL)SendMessage(TB_GETMAXSIZE, 0, (LPARAM)pSize); }
  DWORD SetPadding(int cx, int cy) { return (DWORD)SendMessage(TB_SETPADDING, 0, MAKELPARAM(cx, cy)); }
  DWORD GetPadding() const { return (DWORD)SendMessage(TB_GETPADDING); }
  BOOL MapAccelerator(char chAccel, UINT* pIDBtn) {
    // The cast to BYTE stops a signed char from being sign-extended: 0xE9 stays 0xE9 instead of
    // becoming a huge WPARAM.
    return (BOOL)SendMessage(TB_MAPACCELERATOR, (WPARAM)(BYTE)chAccel, (LPARAM)pIDBtn);
  }
  void SetInsertMark(TBINSERTMARK* ptbim) { SendMessage(TB_SETINSERTMARK, 0, (LPARAM)ptbim); }
  void GetInsertMark(TBINSERTMARK* ptbim) const { SendMessage(TB_GETINSERTMARK, 0, (LPARAM)ptbim); }
  BOOL SetAnchorHighlight(BOOL fAnchor = TRUE) { return (BOOL)SendMessage(TB_SETANCHORHIGHLIGHT, fAnchor); }
  BOOL GetAnchorHighlight() const { return (BOOL)SendMessage(TB_GETANCHORHIGHLIGHT); }
  // Returns the previous list. The toolbar does not destroy its image lists, so the caller keeps
  // the new one alive while it is in use and disposes of the old one. Where the CImageList
  // overload exists too, a bare nullptr is ambiguous and needs a cast.
  HIMAGELIST SetImageList(HIMAGELIST h) { return (HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)h); }
  HIMAGELIST SetHotImageList(HIMAGELIST h) { return (HIMAGELIST)SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)h); }
  HIMAGELIST SetDisabledImageList(HIMAGELIST h) {
    return (HIMAGELIST)SendMessage(TB_SETDISABLEDIMAGELIST, 0, (LPARAM)h);
  }
#if __has_include("mfc/ui/cmn_list.h")
  // Unwraps the handle, goes through the HIMAGELIST overload and wraps the previous list for
  // return; the hot and disabled variants do the same.
  CImageList* SetImageList(CImageList* p) { return CImageList::FromHandle(SetImageList(_AfxImageListHandle(p))); }
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_GETIMAGELIST)); }
  CImageList* SetHotImageList(CImageList* p) { return CImageList::FromHandle(SetHotImageList(_AfxImageListHandle(p))); }
  CImageList* GetHotImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_GETHOTIMAGELIST)); }
  CImageList* SetDisabledImageList(CImageList* p) {
    return CImageList::FromHandle(SetDisabledImageList(_AfxImageListHandle(p)));
  }
  CImageList* GetDisabledImageList() const {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_GETDISABLEDIMAGELIST));
  }
#endif
};

class CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)
 public:
  CStatusBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, const RECT& rect, UINT nID);

  BOOL SetText(LPCSTR lpszText, int nPane, int nType) {
    // Pane number and drawing type share one WPARAM, the pane in the low byte: pane 2 with
    // SBT_OWNERDRAW (0x1000) gives 0x1002.
    return (BOOL)SendMessage(SB_SETTEXT, (WPARAM)(nPane | nType), (LPARAM)lpszText);
  }
  CString GetText(int nPane, int* pType = nullptr) const;
  // The buffer's size is not a parameter, so it needs room for GetTextLength(nPane) characters and
  // a NUL.
  int GetText(LPSTR lpszText, int nPane, int* pType = nullptr) const;
  int GetTextLength(int nPane, int* pType = nullptr) const;
  // Despite its name, pWidths holds the right edge of each pane in client coordinates, with -1 for
  // the bar's own edge: {100, 180, -1} makes panes of about 100 and 80 and gives the rest to the
  // third.
  BOOL SetParts(int nParts, int* pWidths) { return (BOOL)SendMessage(SB_SETPARTS, nParts, (LPARAM)pWidths); }
  int GetParts(int nParts, int* pParts) const { return (int)SendMessage(SB_GETPARTS, nParts, (LPARAM)pParts); }
  // pBorders must have room for three ints: horizontal border, vertical border and the gap between
  // panes.
  BOOL GetBorders(int* pBorders) const { return (BOOL)SendMessage(SB_GETBORDERS, 0, (LPARAM)pBorders); }
  BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const;
  // The new height shows only once the bar has handled a WM_SIZE, so send it one afterwards.
  void SetMinHeight(int nMin) { SendMessage(SB_SETMINHEIGHT, nMin); }
  BOOL SetSimple(BOOL bSimple = TRUE) { return (BOOL)SendMessage(SB_SIMPLE, bSimple); }
  BOOL IsSimple() const { return (BOOL)SendMessage(SB_ISSIMPLE); }
  BOOL GetRect(int nPane, LPRECT lpRect) const { return (BOOL)SendMessage(SB_GETRECT, nPane, (LPARAM)lpRect); }
  BOOL SetIcon(int nPane, HICON hIcon) { return (BOOL)SendMessage(SB_SETICON, nPane, (LPARAM)hIcon); }
  HICON GetIcon(int nPane) const { return (HICON)SendMessage(SB_GETICON, nPane); }
  COLORREF SetBkColor(COLORREF cr) { return (COLORREF)SendMessage(SB_SETBKCOLOR, 0, cr); }
  void SetTipText(int nPane, LPCSTR pszTipText) { SendMessage(SB_SETTIPTEXT, nPane, (LPARAM)pszTipText); }
  CString GetTipText(int nPane) const;
  // Owner-drawn panes arrive here (the parent's WM_DRAWITEM, reflected).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Bands are addressed by zero-based index, which changes as bands are inserted, moved or deleted,
// also when the user drags them. Keep the band's id and turn it into an index with IDToIndex just
// before use.
class CReBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CReBarCtrl)
 public:
  CReBarCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetBandCount() const { return (UINT)SendMessage(RB_GETBANDCOUNT); }
  // The caller sets cbSize and, in fMask, the fields it wants; the control fills in no others.
  BOOL GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const {
    return (BOOL)SendMessage(RB_GETBANDINFO, uBand, (LPARAM)prbbi);
  }
  BOOL SetBandInfo(UINT uBand, REBARBANDINFO* prbbi) { return (BOOL)SendMessage(RB_SETBANDINFO, uBand, (LPARAM)prbbi); }
  BOOL GetBarInfo(REBARINFO* prbi) const { return (BOOL)SendMessage(RB_GETBARINFO, 0, (LPARAM)prbi); }
  BOOL SetBarInfo(REBARINFO* prbi) { return (BOOL)SendMessage(RB_SETBARINFO, 0, (LPARAM)prbi); }
  // An index of -1 appends the band at the end.
  BOOL InsertBand(UINT uIndex, REBARBANDINFO* prbbi) { return (BOOL)SendMessage(RB_INSERTBAND, uIndex, (LPARAM)prbbi); }
  BOOL DeleteBand(UINT uBand) { return (BOOL)SendMessage(RB_DELETEBAND, uBand); }
  UINT GetRowCount() const { return (UINT)SendMessage(RB_GETROWCOUNT); }
  UINT GetRowHeight(UINT uRow) const { return (UINT)SendMessage(RB_GETROWHEIGHT, uRow); }
  UINT GetBarHeight() const { return (UINT)SendMessage(RB_GETBARHEIGHT); }
  BOOL GetRect(UINT uBand, LPRECT prc) const { return (BOOL)SendMessage(RB_GETRECT, uBand, (LPARAM)prc); }
  void GetBandBorders(UINT uBand, LPRECT prc) const { SendMessage(RB_GETBANDBORDERS, uBand, (LPARAM)prc); }
  // -1 when no band has the id, so check it before passing it on as a UINT index.
  int IDToIndex(UINT uBandID) const { return (int)SendMessage(RB_IDTOINDEX, uBandID); }
  void MaximizeBand(UINT uBand) { SendMessage(RB_MAXIMIZEBAND, uBand, 0); }
  void MaximizeBand(UINT uBand, BOOL fIdeal) { SendMessage(RB_MAXIMIZEBAND, uBand, fIdeal); }
  void MinimizeBand(UINT uBand) { SendMessage(RB_MINIMIZEBAND, uBand); }
  BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return (BOOL)SendMessage(RB_SHOWBAND, uBand, fShow); }
  BOOL MoveBand(UINT uFrom, UINT uTo) { return (BOOL)SendMessage(RB_MOVEBAND, uFrom, uTo); }
  int HitTest(RBHITTESTINFO* prbht) { return (int)SendMessage(RB_HITTEST, 0, (LPARAM)prbht); }
  BOOL SizeToRect(CRect& rect) { return (BOOL)SendMessage(RB_SIZETORECT, 0, (LPARAM)(LPRECT)&rect); }
  // Starts a drag driven by the program: BeginDrag, then DragMove for each step, then EndDrag. The
  // position is packed with x in the low word and y in the high word; the default -1 makes the
  // control use the mouse position of the thread's last message.
  void BeginDrag(UINT uBand, DWORD dwPos = (DWORD)-1) { SendMessage(RB_BEGINDRAG, uBand, dwPos); }
  void DragMove(DWORD dwPos = (DWORD)-1) { SendMessage(RB_DRAGMOVE, 0, dwPos); }
  void EndDrag() { SendMessage(RB_ENDDRAG); }
  COLORREF SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(RB_SETBKCOLOR, 0, clr); }
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(RB_GETBKCOLOR); }
  COLORREF SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(RB_SETTEXTCOLOR, 0, clr); }
  COLORREF GetTextColor() const { return (COLORREF)SendMessage(RB_GETTEXTCOLOR); }
  CToolTipCtrl* GetToolTips() const { return AfxWndFromHandle<CToolTipCtrl>((HWND)SendMessage(RB_GETTOOLTIPS)); }
  void SetToolTips(CToolTipCtrl* pTip) { SendMessage(RB_SETTOOLTIPS, (WPARAM)_AfxHwnd(pTip)); }
  // Redirects the notifications like the toolbar's SetOwner, but also returns the window that
  // received them before.
  CWnd* SetOwner(CWnd* pWnd) { return CWnd::FromHandle((HWND)SendMessage(RB_SETPARENT, (WPARAM)_AfxHwnd(pWnd))); }
#if __has_include("mfc/ui/cmn_list.h")
  CImageList* GetImageList() const;
  BOOL SetImageList(CImageList* pImageList);
#endif
};
