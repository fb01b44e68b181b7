// The rich edit control wrapper.
#include "mfc/ui/cmn_rich.h"

// Wraps the rich edit control by packing arguments into the structures its EM_* messages take and
// unpacking the replies. Positions travel as CHARRANGE or POINTL values, and text is read into
// CString buffers sized beforehand from the character range. The format methods share one rule:
// cbSize is set here from the structure type, while the caller fills in the mask and values before
// setting a format.
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL AFXAPI AfxInitRichEdit() { return TRUE; }
BOOL AFXAPI AfxInitRichEdit2() { return TRUE; }

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(0, RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(dwExStyle, RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

// The caller must already have stored the buffer size in the first WORD of lpszBuffer, because
// EM_GETLINE reads it from there. The overload with nMaxLength stores it itself. The copied line
// has no terminating null.
int CRichEditCtrl::GetLine(int nIndex, LPSTR lpszBuffer) const {
  return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

int CRichEditCtrl::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  *(WORD*)lpszBuffer = (WORD)nMaxLength;
  return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

CPoint CRichEditCtrl::GetCharPos(long lChar) const {
  POINTL pt{0, 0};
  // A rich edit writes the position through a POINTL in wParam, whereas a plain edit control packs
  // it into the return value.
  SendMessage(EM_POSFROMCHAR, (WPARAM)&pt, lChar);
  return CPoint(pt.x, pt.y);
}

int CRichEditCtrl::CharFromPos(CPoint pt) const {
  POINTL p{pt.x, pt.y};
  // The reply is the character index alone, not an index and line packed together as from a plain
  // edit control.
  return (int)SendMessage(EM_CHARFROMPOS, 0, (LPARAM)&p);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{0, 0};
  SendMessage(EM_EXGETSEL, 0, (LPARAM)&cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  // The pair 0 and -1 selects the whole text.
  CHARRANGE cr{(LONG)nStartChar, (LONG)nEndChar};
  SendMessage(EM_EXSETSEL, 0, (LPARAM)&cr);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  CString s;
  // EM_GETSELTEXT takes no buffer size, so the room must cover the worst case: two bytes per
  // character plus the terminator. A selection from 5 to 8 gives 3 * 2 + 1 = 7 bytes.
  int room = (cr.cpMax - cr.cpMin) * 2 + 1;
  SendMessage(EM_GETSELTEXT, 0, (LPARAM)s.GetBuffer(room));
  s.ReleaseBuffer();
  return s;
}

long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  // A negative nLast means "to the end", as in the pair 0 and -1, so the full text length sets the
  // room. Otherwise the room is two bytes per character plus the terminator.
  int room = (nLast < 0 ? (int)GetTextLength() : (nLast - nFirst) * 2) + 1;
  // A reversed range such as 10 to 4 would give -11, so at least the terminator's byte is kept.
  if (room < 1) room = 1;
  TEXTRANGEA tr{{nFirst, nLast}, refString.GetBuffer(room)};
  long n = (long)SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&tr);
  refString.ReleaseBuffer(n);
  return n;
}

long CRichEditCtrl::GetTextLengthEx(DWORD dwFlags, UINT uCodePage) const {
  // -1 stands for "no code page given" and becomes 936.
  GETTEXTLENGTHEX g{dwFlags, uCodePage == (UINT)-1 ? 936u : uCodePage};
  return (long)SendMessage(EM_GETTEXTLENGTHEX, (WPARAM)&g);
}

template <class F>
static DWORD getFmt(const CRichEditCtrl* c, WPARAM which, F& f) {
  // The control tells CHARFORMAT from CHARFORMAT2 by cbSize. F is deduced from the overload that
  // calls, so passing the larger structure as its smaller type would lose the extra fields.
  f.cbSize = sizeof(F);
  return (DWORD)c->SendMessage(EM_GETCHARFORMAT, which, (LPARAM)&f);
}
template <class F>
static BOOL setFmt(CRichEditCtrl* c, WPARAM which, F& f) {
  f.cbSize = sizeof(F);
  return (BOOL)c->SendMessage(EM_SETCHARFORMAT, which, (LPARAM)&f);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const { return getFmt(this, SCF_DEFAULT, cf); }
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const { return getFmt(this, SCF_DEFAULT, cf); }
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const { return getFmt(this, SCF_SELECTION, cf); }
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const { return getFmt(this, SCF_SELECTION, cf); }
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) { return setFmt(this, SCF_DEFAULT, cf); }
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf) { return setFmt(this, SCF_DEFAULT, cf); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) { return setFmt(this, SCF_SELECTION, cf); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf) { return setFmt(this, SCF_SELECTION, cf); }
// SCF_WORD only works together with SCF_SELECTION. With an empty selection inside a word, the
// format goes to that word.
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) { return setFmt(this, SCF_SELECTION | SCF_WORD, cf); }
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT2& cf) { return setFmt(this, SCF_SELECTION | SCF_WORD, cf); }

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const {
  // The two paragraph structures are likewise told apart by cbSize alone, so each overload must
  // name its own type here.
  pf.cbSize = sizeof(PARAFORMAT);
  return (DWORD)SendMessage(EM_GETPARAFORMAT, 0, (LPARAM)&pf);
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& pf) const {
  pf.cbSize = sizeof(PARAFORMAT2);
  return (DWORD)SendMessage(EM_GETPARAFORMAT, 0, (LPARAM)&pf);
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) {
  pf.cbSize = sizeof(PARAFORMAT);
  return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& pf) {
  pf.cbSize = sizeof(PARAFORMAT2);
  return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}

void CRichEditCtrl::PasteSpecial(UINT nClipFormat, DWORD dvAspect, HANDLE hMF) {
  // The handle matters only when dvAspect is DVASPECT_ICON, where it is the metafile holding the
  // icon view.
  REPASTESPECIAL reps{dvAspect, (DWORD_PTR)hMF};
  SendMessage(EM_PASTESPECIAL, nClipFormat, (LPARAM)&reps);
}
