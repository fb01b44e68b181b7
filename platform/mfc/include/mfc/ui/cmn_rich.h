/*
 * Wraps the rich edit window in a class that turns method calls into EM_ and WM_ messages and
 * keeps no text or format of its own. The window must therefore exist before the methods are of
 * use, and its contents can be changed by the user between two calls. Text work mostly runs
 * through the selection: set it with SetSel, then read, replace or format it. Larger transfers go
 * through callbacks in StreamIn and StreamOut, and printing through repeated FormatRange calls.
 */
#pragma once
// The rich edit control wrapper, and (through checklist.h) the list boxes
// with check boxes and with dragging.
#include "mfc/ui/wnd.h"
#include "richedit.h"
#include "mfc/ui/checklist.h"

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)
 public:
  CRichEditCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::CreateEx;

  // lines and positions
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
  int GetLine(int nIndex, LPSTR lpszBuffer) const;
  int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const;
  // -1 asks for the line that holds the caret. The result is the index of the line's first
  // character, or -1 when there is no such line.
  int LineIndex(int nLine = -1) const { return (int)SendMessage(EM_LINEINDEX, nLine); }
  // The message takes the index of a character in the line, not a line number, in spite of the
  // parameter's name. For line n pass LineIndex(n).
  int LineLength(int nLine = -1) const { return (int)SendMessage(EM_LINELENGTH, nLine); }
  long LineFromChar(long nIndex) const { return (long)SendMessage(EM_EXLINEFROMCHAR, 0, nIndex); }
  // The message wants the horizontal amount in wParam and the vertical one in lParam, the reverse
  // of the parameter order.
  void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, nChars, nLines); }
  CPoint GetCharPos(long lChar) const;
  CPoint PosFromChar(UINT nChar) const { return GetCharPos((long)nChar); }
  int CharFromPos(CPoint pt) const;
  void GetRect(LPRECT r) const { SendMessage(EM_GETRECT, 0, (LPARAM)r); }
  void SetRect(LPCRECT r) { SendMessage(EM_SETRECT, 0, (LPARAM)r); }

  // selection and text
  void GetSel(long& nStartChar, long& nEndChar) const;
  void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, (LPARAM)&cr); }
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, (LPARAM)&cr); }
  // No size is passed, so the buffer must have room for the whole selection and a closing zero;
  // work that out from GetSel first.
  long GetSelText(LPSTR lpBuf) const { return (long)SendMessage(EM_GETSELTEXT, 0, (LPARAM)lpBuf); }
  CString GetSelText() const;
  WORD GetSelectionType() const { return (WORD)SendMessage(EM_SELECTIONTYPE); }
  long GetTextRange(int nFirst, int nLast, CString& refString) const;
  long GetTextLength() const { return (long)SendMessage(WM_GETTEXTLENGTH); }
  long GetTextLengthEx(DWORD dwFlags = GTL_DEFAULT, UINT uCodePage = (UINT)-1) const;
  // With bCanUndo left at FALSE the change cannot be undone by the user. An empty selection makes
  // this an insertion at the caret.
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText);
  }
  void HideSelection(BOOL bHide, BOOL bPerm) { SendMessage(EM_HIDESELECTION, bHide, bPerm); }
  // Returns the start of the match or -1, and puts the whole matched range into chrgText. The
  // FINDTEXT overload gives only the start.
  long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const {
    return (long)SendMessage(EM_FINDTEXTEX, dwFlags, (LPARAM)pFindText);
  }
  long FindText(DWORD dwFlags, FINDTEXT* pFindText) const {
    return (long)SendMessage(EM_FINDTEXT, dwFlags, (LPARAM)pFindText);
  }
  // 0 sets the control's default limit, not an unlimited size. Text already present is not cut.
  void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
  long GetLimitText() const { return (long)SendMessage(EM_GETLIMITTEXT); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, bReadOnly); }
  // wOp tells how dwFlags combines with the current options: ECOOP_SET replaces them, while
  // ECOOP_OR, ECOOP_AND and ECOOP_XOR alter them.
  void SetOptions(WORD wOp, DWORD dwFlags) { SendMessage(EM_SETOPTIONS, wOp, (LPARAM)dwFlags); }
  UINT GetOptions() const { return (UINT)SendMessage(EM_GETOPTIONS); }
  BOOL SetAutoURLDetect(BOOL bEnable = TRUE) { return (BOOL)SendMessage(EM_AUTOURLDETECT, bEnable); }
  BOOL GetAutoURLDetect() const { return (BOOL)SendMessage(EM_GETAUTOURLDETECT); }

  // formats
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  // The control tells the longer structure from the older one by its cbSize field, which is why
  // both have their own overloads, here and for paragraphs.
  DWORD GetDefaultCharFormat(CHARFORMAT2& cf) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  BOOL SetDefaultCharFormat(CHARFORMAT2& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
  BOOL SetWordCharFormat(CHARFORMAT& cf);
  BOOL SetWordCharFormat(CHARFORMAT2& cf);
  DWORD GetParaFormat(PARAFORMAT& pf) const;
  DWORD GetParaFormat(PARAFORMAT2& pf) const;
  BOOL SetParaFormat(PARAFORMAT& pf);
  BOOL SetParaFormat(PARAFORMAT2& pf);
  // When bSysColor is TRUE the system window colour is used and cr is ignored. Returns the
  // previous colour.
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return (COLORREF)SendMessage(EM_SETBKGNDCOLOR, bSysColor, (LPARAM)cr);
  }
  // The line width is in twips, 1440 to the inch. A NULL device with width 0 wraps lines to the
  // window.
  BOOL SetTargetDevice(HDC hDC, long lLineWidth) {
    return (BOOL)SendMessage(EM_SETTARGETDEVICE, (WPARAM)hDC, lLineWidth);
  }
  BOOL SetTargetDevice(CDC& dc, long lLineWidth) { return SetTargetDevice(dc.m_hDC, lLineWidth); }

  // events, streams, clipboard, undo
  DWORD SetEventMask(DWORD dwEventMask) { return (DWORD)SendMessage(EM_SETEVENTMASK, 0, (LPARAM)dwEventMask); }
  // A new control has an empty mask and so sends none of the notifications the mask governs. To
  // add one, combine its ENM_ flag with this value and pass the result to SetEventMask, which
  // replaces the mask.
  long GetEventMask() const { return (long)SendMessage(EM_GETEVENTMASK); }
  // The control calls the callback in es again and again until it delivers no more bytes or
  // reports an error, which is left in es.dwError. Without SFF_SELECTION in nFormat the entire
  // contents are replaced.
  long StreamIn(int nFormat, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMIN, nFormat, (LPARAM)&es); }
  long StreamOut(int nFormat, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMOUT, nFormat, (LPARAM)&es); }
  // 0 asks whether any format now on the clipboard would do.
  BOOL CanPaste(UINT nFormat = 0) const { return (BOOL)SendMessage(EM_CANPASTE, nFormat); }
  void PasteSpecial(UINT nClipFormat, DWORD dvAspect = 0, HANDLE hMF = nullptr);
  void RequestResize() { SendMessage(EM_REQUESTRESIZE); }
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
  BOOL CanRedo() const { return (BOOL)SendMessage(EM_CANREDO); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  BOOL Redo() { return (BOOL)SendMessage(EM_REDO); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  // Closes the current undo step, so that what is typed next is undone separately.
  void StopGroupTyping() { SendMessage(EM_STOPGROUPTYPING); }
  // 0 turns undo off. The result is the limit now in force, which may be lower than the one asked
  // for.
  UINT SetUndoLimit(UINT nLimit) { return (UINT)SendMessage(EM_SETUNDOLIMIT, nLimit); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  // Returns the index of the last character that fits plus one, which is the cpMin for the next
  // page. With bDisplay FALSE it only measures. Call it with NULL after the last page to free what
  // the control has cached for the device.
  long FormatRange(FORMATRANGE* pfr, BOOL bDisplay = TRUE) {
    return (long)SendMessage(EM_FORMATRANGE, bDisplay, (LPARAM)pfr);
  }
  // Draws what a preceding FormatRange call has laid out with bDisplay FALSE.
  BOOL DisplayBand(LPRECT pDisplayRect) { return (BOOL)SendMessage(EM_DISPLAYBAND, 0, (LPARAM)pDisplayRect); }
};

// The rich edit classes are registered with the controls; these only
// report success, as the libraries they load on Windows are always there.
BOOL AFXAPI AfxInitRichEdit();
BOOL AFXAPI AfxInitRichEdit2();
