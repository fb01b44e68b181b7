/*
 * Turns a rich edit control into a source editor for formulas, with token colouring, word
 * completion, hover descriptions, an edit menu and the insertion of functions or formula bodies.
 * Messages enter through WindowProc, which compares the text before and after a change and hands a
 * real change to RecolourAfter, from where ColourLines and ColourRange repaint the lines
 * concerned. While the colouring itself edits the control, m_bFormatting keeps WindowProc from
 * reacting to those edits. The control counts positions in characters while the strings hold GBK
 * bytes, so CharsOf and BytesOf convert at each crossing. SetTables has to come before
 * LoadKeywords and the word lookups, which find nothing without the function table.
 */
#include "formulary/manager/FormulaEditView.h"

#include <afxext.h>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/ErrorListDlg.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPrint.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/InputPassDlg.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/OnlineList.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/dialogs/SheetBases.h"

namespace {
constexpr DWORD kEditorStyles =
    WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr int kTabStops = 32;
constexpr int kTwipsPerInch = 1440;
constexpr BYTE kGb2312Charset = 134;
// The operators of commands 1124 on.
const char* const kOperators[] = {"+", "-", "*", "/", "(", ")", "=", "!", ".", ":=", ":", "^"};

// The parameter is unsigned because a plain char may be signed and would then never reach 0x81;
// callers cast before the call.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsAsciiWordChar(unsigned char c, bool dot) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (dot && c == '.');
}
// A double-byte character that ends a word: the full-width blank and the
// full-width punctuation the compiler separates by.
bool IsDoubleByteSeparator(unsigned char lead, unsigned char trail) {
  // Row 0xA3 mirrors ASCII, and its digits and the span 0xC1 to 0xFA stay word characters. So 0xA3
  // 0xB1 (full-width 1) continues a word, while 0xA3 0xAC (full-width comma) ends it, as does
  // everything in row 0xA1.
  return lead == 0xA1 || (lead == 0xA3 && !((trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xFA)));
}
// Character count of the first bytes of a GBK text.
long CharsOf(const CString& text, int bytes) {
  // A lead byte takes the next byte with it and both count once. For "中A", 3 bytes give 2
  // characters; 1 byte gives 1, since a pair cut in the middle counts as whole. A lead byte at the
  // very end of the text counts as a character of its own.
  long chars = 0;
  for (int i = 0; i < bytes && i < text.GetLength(); ++i, ++chars)
    if (IsLead((unsigned char)text[i]) && i + 1 < text.GetLength()) ++i;
  return chars;
}
// Byte count of the first characters of a GBK text.
int BytesOf(const CString& text, long chars) {
  // The reverse of CharsOf: for "中A", 1 character gives 2 bytes. A count beyond the text stops at
  // its length, so the result can be used as a split point in the string.
  int i = 0;
  for (long c = 0; c < chars && i < text.GetLength(); ++c)
    i += IsLead((unsigned char)text[i]) && i + 1 < text.GetLength() ? 2 : 1;
  return i;
}
// The keys the completion list takes while it is shown.
bool IsListKey(WPARAM key) {
  // Left and Right are not among them, so they still move the caret in the text while the list is
  // open.
  return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP || key == VK_DOWN;
}
}  // namespace

CFormulaEditView::CFormulaEditView(CDlgFormulaEdit* owner) : m_pOwner(owner) {}

CFormulaEditView::~CFormulaEditView() {
  // The period dialog is held by a plain pointer, so its window is destroyed and the object
  // deleted here.
  if (m_pPeriods) {
    if (m_pPeriods->GetSafeHwnd()) m_pPeriods->DestroyWindow();
    delete m_pPeriods;
  }
  if (m_pCompletion && m_pCompletion->GetSafeHwnd()) m_pCompletion->DestroyWindow();
  if (m_pTip && m_pTip->GetSafeHwnd()) m_pTip->DestroyWindow();
  if (m_pPrintFrame && m_pPrintFrame->GetSafeHwnd()) {
    // The print view keeps a pointer to this editor; it is cleared before the frame is destroyed
    // so that nothing on the way down reaches an editor that is going away.
    if (CFormulaPrintView* view = FormulaPrintViewOf(m_pPrintFrame)) view->m_pSource = nullptr;
    m_pPrintFrame->DestroyWindow();  // the frame deletes itself
  }
}

void CFormulaEditView::PrintSource(UINT command) { PrintFormulaSource(this, command, m_pPrintFrame); }

BOOL CFormulaEditView::CreateEditor(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style | kEditorStyles, rect, parent, id)) return FALSE;
  PARAFORMAT paragraph{};
  paragraph.cbSize = sizeof paragraph;
  paragraph.dwMask = PFM_TABSTOPS;
  paragraph.cTabCount = kTabStops;
  // Stops are a fifth of an inch apart: 288 twips for the first, 576 for the second, 9216 for the
  // last. kTabStops equals the capacity of rgxTabs, so it cannot be raised.
  for (int i = 0; i < kTabStops; ++i) paragraph.rgxTabs[i] = (i + 1) * kTwipsPerInch / 5;
  SetParaFormat(paragraph);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_FACE | CFM_CHARSET;
  // Text is protected by default, and with ENM_PROTECTED in the event mask below the parent
  // receives EN_PROTECTED before such text is changed and can refuse the change.
  format.dwEffects = CFE_BOLD | CFE_PROTECTED;
  format.bCharSet = kGb2312Charset;
  strcpy(format.szFaceName, "宋体");
  SetDefaultCharFormat(format);
  SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
  return TRUE;
}

// Keeps the pointers without taking ownership: the destructor does not free the tables, so they
// must outlive their use here. Null is allowed and switches off the lookups that depend on the
// table.
void CFormulaEditView::SetTables(CMapVariabile* formulas, CMapVariabile* variables, CMapVariabile* functions) {
  m_pFormulas = formulas;
  m_pVariables = variables;
  m_pFunctions = functions;
}

void CFormulaEditView::LoadKeywords() {
  if (!m_pFunctions) return;
  CString text;
  for (int i = 0; i < m_pFunctions->GetOrderCount(); ++i) {
    CValue* value = m_pFunctions->GetOrderAt(i);
    if (!value || !value->IsStyle(VALUE_FUNCTION)) continue;
    CFunExpresion* function = static_cast<CFunExpresion*>(value);
    if (function->m_nCategory == 0) continue;
    // The blanks on both sides keep neighbouring names apart in the joined text. Functions of
    // category 0 were skipped above and add no keyword.
    text.AppendFormat(" %s ", function->GetName());
  }
  AppendKeywordText(text);
}

CString CFormulaEditView::GetSourceText() const {
  CString text;
  GetWindowText(text);
  return text;
}

void CFormulaEditView::ReplaceAll(const CString& text) {
  SetSel(0, -1);
  // ReplaceSel comes back through WindowProc as EM_REPLACESEL. With the flag set it is passed
  // straight on, and the whole text is coloured once, below.
  m_bFormatting = true;
  ReplaceSel(text, TRUE);
  m_bFormatting = false;
  ColourRange(0, GetTextLength(), true);
}

void CFormulaEditView::MoveCaretTo(int line, int column) {
  // The line counts from 0 and the column is in bytes, so the line's text is needed to find the
  // character: column 4 in "中国A" is 2 characters in. A line that does not exist leaves the caret
  // alone, and a column past the text read stops at its end.
  int start = LineIndex(line);
  if (start < 0) return;
  char buffer[1024] = {};
  int length = GetLine(line, buffer, sizeof buffer - 1);
  CString text(buffer, length > 0 ? length : 0);
  long at = start + CharsOf(text, column);
  SetSel(at, at);
}

// ---- colouring

void CFormulaEditView::ApplyTokenFormat(long start, long end, bool bold, COLORREF colour) {
  if (start >= end) return;
  SetSel(start, end);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  // The current format is read first so that a range already looking right is not written again.
  // The control sets a mask bit only when the attribute is the same over the whole selection, so a
  // range of mixed colour or weight fails the test and is rewritten. The selection is left on the
  // range; ColourRange puts the user's back.
  SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
  bool sameColour = (format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR) && format.crTextColor == colour;
  bool sameBold = (format.dwMask & CFM_BOLD) && ((format.dwEffects & CFE_BOLD) != 0) == bold;
  if (sameColour && sameBold) return;
  CHARFORMAT wanted{};
  wanted.cbSize = sizeof wanted;
  wanted.dwMask = CFM_COLOR | CFM_BOLD;
  wanted.dwEffects = bold ? CFE_BOLD : 0;
  wanted.crTextColor = colour;
  SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&wanted);
}

// Colours the characters from start up to end; whole tells the scanner that this is the entire
// text. The user's selection is saved first and restored last, because each rewrite and each
// format has to select its own range.
void CFormulaEditView::ColourRange(long start, long end, bool whole) {
  if (start >= end) return;
  CHARRANGE kept;
  GetSel(kept);
  m_bFormatting = true;
  SetRedraw(FALSE);
  HideSelection(TRUE, FALSE);
  CString text;
  {
    // Room for two bytes per character and the terminator: a range of 5 characters gets 12 bytes.
    std::vector<char> buffer((size_t)(end - start) * 2 + 2);
    TEXTRANGEA range{{(LONG)start, (LONG)end}, buffer.data()};
    SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    text = buffer.data();
  }
  ColourScan scan = ScanFormulaColours(text, whole, m_keywords, m_constants);
  // The scanner cannot judge this part alone, so the work starts again over the entire text.
  // Redraw, selection display and the flag are put back first because the inner call sets and
  // clears them itself. It passes whole as true, so it cannot come here again.
  if (scan.needsWholeText && !whole) {
    HideSelection(FALSE, FALSE);
    SetRedraw(TRUE);
    m_bFormatting = false;
    ColourRange(0, GetTextLength(), true);
    return;
  }
  // Each rewrite replaces as many characters as the word has, so the positions of later rewrites
  // and of the runs stay valid. Formatting follows the rewriting and so lands on the final
  // letters.
  for (const CaseRewrite& rewrite : scan.rewrites) {
    long at = start + rewrite.start;
    SetSel(at, at + CharsOf(rewrite.word, rewrite.word.GetLength()));
    ReplaceSel(rewrite.word, TRUE);
  }
  for (const ColourRun& run : scan.runs) {
    TokenFormat format = FormatOfToken(run.kind);
    ApplyTokenFormat(start + run.start, start + run.end, format.bold, format.colour);
  }
  SetSel(kept);
  HideSelection(FALSE, FALSE);
  SetRedraw(TRUE);
  Invalidate();
  m_bFormatting = false;
}

// Widens a change to full lines, so that a token touched in the middle is scanned from its line's
// start. The range counts as the whole text only when it begins at 0 and reaches the text length.
void CFormulaEditView::ColourLines(long from, long to) {
  long first = LineIndex(LineFromChar(from));
  long lastLine = LineFromChar(to);
  long end = LineIndex(lastLine) + LineLength(LineIndex(lastLine));
  ColourRange(first, end, first == 0 && end >= GetTextLength());
}

CFormulaEditView::ChangeType CFormulaEditView::TypeOfChange(UINT message, WPARAM wParam) const {
  switch (message) {
    case WM_KEYDOWN:
      return wParam == VK_BACK ? CHANGE_BACKSPACE : wParam == VK_DELETE ? CHANGE_DELETE : CHANGE_OTHER;
    case WM_CHAR:
    case EM_REPLACESEL:
      return CHANGE_TYPING;
    case WM_CUT:
      return CHANGE_CUT;
    case WM_PASTE:
      // A paste straight after a cut is taken as moving the text, so that the place it left is
      // recoloured too.
      return m_lastType == CHANGE_CUT ? CHANGE_MOVE : CHANGE_PASTE;
    default:
      // Other keys, undo, redo, clearing and setting the text give no hint of where the change
      // lies; RecolourAfter answers them by colouring everything.
      return CHANGE_OTHER;
  }
}

void CFormulaEditView::RecolourAfter(ChangeType type, const CHARRANGE& before) {
  CHARRANGE now;
  GetSel(now);
  // An ordinary paste leaves a bare caret, with no selected text to mark the new place, so it is
  // handled from the old selection's start like any paste.
  if (type == CHANGE_MOVE && now.cpMin == now.cpMax) type = CHANGE_PASTE;
  switch (type) {
    case CHANGE_DELETE:
    case CHANGE_BACKSPACE:
    case CHANGE_CUT:
      ColourLines(now.cpMin, now.cpMax);
      break;
    case CHANGE_TYPING:
    case CHANGE_PASTE:
      // Covers all lines the new text spans: 30 characters pasted at 10 leave the caret at 40, and
      // the lines from 10 to 40 are coloured. The minimum keeps the range in order if the caret
      // ends ahead of the old start.
      ColourLines(std::min(before.cpMin, now.cpMax), now.cpMax);
      break;
    case CHANGE_MOVE: {
      ColourLines(now.cpMin, now.cpMax);
      // Finds where the text was taken from, in today's positions. Moving 3-8 further down leaves
      // the gap at 3. Moving 20-25 up to 3 pushes the gap from 20 to 25, which is the old cpMax.
      // The clamp below covers a text that has become shorter than that.
      long old = m_oldSelection.cpMin < now.cpMin ? m_oldSelection.cpMin : m_oldSelection.cpMax;
      old = std::min<long>(old, GetTextLength());
      ColourLines(old, old);
      break;
    }
    default:
      ColourRange(0, GetTextLength(), true);
      break;
  }
}

// ---- words

CString CFormulaEditView::GetWordDescription(const CString& word) const {
  CString upper = word;
  upper.MakeUpper();
  CValue* value = nullptr;
  // The lookup uses the upper-cased word, so "ma" finds MA. An unknown word, or an entry that is
  // no function, gives an empty string.
  if (!m_pFunctions || !m_pFunctions->Lookup(upper, value) || !value || !value->IsStyle(VALUE_FUNCTION))
    return CString();
  CString text;
  text.Format("%s", static_cast<CFunExpresion*>(value)->GetDescription().GetString());
  return text;
}

// Backward returns the word that ends the text, forward the word that begins it. The dot counts
// only when going forward: "MACD.DIF," yields "MACD.DIF" forward, while "MACD.DIF" yields "DIF"
// backward. GetWordBeforeCaret adds the part before the dot itself.
CString CFormulaEditView::ExtractWord(const CString& text, bool backward) {
  // Word characters in runs of whole characters, from the start.
  std::vector<std::pair<int, int>> chars;  // (byte, length)
  // Characters are cut from the start even for a backward search, since a GBK trail byte may have
  // the value of a letter or of a lead byte and cannot be recognised from the end.
  for (int i = 0; i < text.GetLength();) {
    int length = IsLead((unsigned char)text[i]) && i + 1 < text.GetLength() ? 2 : 1;
    chars.push_back({i, length});
    i += length;
  }
  auto isWord = [&](const std::pair<int, int>& c) {
    unsigned char first = (unsigned char)text[c.first];
    if (c.second == 2) return !IsDoubleByteSeparator(first, (unsigned char)text[c.first + 1]);
    return IsAsciiWordChar(first, !backward);
  };
  if (backward) {
    int i = (int)chars.size();
    while (i > 0 && isWord(chars[i - 1])) --i;
    return i == (int)chars.size() ? CString() : text.Mid(chars[i].first);
  }
  size_t i = 0;
  while (i < chars.size() && isWord(chars[i])) ++i;
  return i == chars.size() ? text : text.Left(chars[i].first);
}

// Splits the line at a byte offset and joins the word parts on both sides. In "X:=MA(C,5)" offset
// 4 gives "M" and "A", so the word is "MA" with start 3 and end 5. An offset outside the line
// gives an empty word and start equal to end.
CString CFormulaEditView::GetWordAt(const CString& line, int offset, int& start, int& end) {
  start = end = offset;
  if (line.IsEmpty() || offset < 0 || offset > line.GetLength()) return CString();
  CString before = ExtractWord(line.Left(offset), true);
  CString after = ExtractWord(line.Mid(offset), false);
  start = offset - before.GetLength();
  end = offset + after.GetLength();
  return before + after;
}

// Reads at most 1024 bytes of the line that holds the character. The line end is trimmed before
// the offset is worked out, so byteOffset never points past the returned text.
CString CFormulaEditView::LineOfChar(long index, long& lineStart, int& byteOffset) {
  int line = LineFromChar(index);
  lineStart = LineIndex(line);
  std::vector<char> buffer(1026, 0);
  int length = GetLine(line, buffer.data(), 1024);
  CString text(buffer.data(), length > 0 ? length : 0);
  text.TrimRight("\r\n");
  byteOffset = BytesOf(text, index - lineStart);
  return text;
}

int CFormulaEditView::TextHeight() {
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  int height = dc.GetTextExtent("a").cy;
  if (old) dc.SelectObject(old);
  return height > 0 ? height : 12;
}

// The word reaches to both sides of the caret, or of the selection's end, so start and end frame
// all of it. They are returned as character positions in the whole text, not as bytes in the line.
CString CFormulaEditView::GetWordBeforeCaret(long& start, long& end) {
  CHARRANGE selection;
  GetSel(selection);
  long lineStart = 0;
  int offset = 0;
  CString line = LineOfChar(selection.cpMax, lineStart, offset);
  int first = offset, last = offset;
  CString word = GetWordAt(line, offset, first, last);
  // NAME.PART: the formula's name before the dot belongs to the word.
  if (first > 1 && line[first - 1] == '.') {
    CString name = ExtractWord(line.Left(first - 1), true);
    if (!name.IsEmpty()) {
      // The extra one is the dot. With the caret after "MACD.DIF", first is 5 and the name 4 bytes
      // long, so first becomes 0 and the word is the full "MACD.DIF".
      first -= name.GetLength() + 1;
      word = name + "." + word;
    }
  }
  start = lineStart + CharsOf(line, first);
  end = lineStart + CharsOf(line, last);
  return word;
}

// Looks up the word under a client point. With bit 2 of flags the word itself comes back,
// otherwise its description; start and end stay -1 when the point is on no word.
CString CFormulaEditView::GetTipText(CPoint point, int flags, long& start, long& end) {
  start = end = -1;
  if (GetTextLength() == 0) return CString();
  POINTL at{point.x, point.y};
  long index = (long)SendMessage(EM_CHARFROMPOS, 0, (LPARAM)&at);
  if (index < 0 || index >= GetTextLength()) return CString();
  // The character's cell (the size of "a") must hold the point.
  CPoint cell = PosFromChar(index);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  CSize size = dc.GetTextExtent("a");
  if (old) dc.SelectObject(old);
  // EM_CHARFROMPOS answers with the nearest character even for a point in the empty area beside or
  // below the text, so without this test the pointer would bring up a tip there.
  if (point.x < cell.x || point.x > cell.x + size.cx || point.y < cell.y || point.y > cell.y + size.cy)
    return CString();
  long lineStart = 0;
  int offset = 0;
  CString line = LineOfChar(index, lineStart, offset);
  int first = offset, last = offset;
  CString word = GetWordAt(line, offset, first, last);
  if (word.IsEmpty()) return CString();
  start = index;
  if (flags & 2) {
    end = index + word.GetLength();
    return word;
  }
  CString description = GetWordDescription(word);
  // A function the help file says nothing about still answers the pointer.
  CString upper = word;
  upper.MakeUpper();
  CValue* value = nullptr;
  if (description.IsEmpty() && m_pFunctions && m_pFunctions->Lookup(upper, value) && value &&
      value->IsStyle(VALUE_FUNCTION))
    return NoHelpText;
  return description;
}

void CFormulaEditView::FitSplitterRows() {
  CWnd* parent = GetParent();
  auto* splitter = parent ? dynamic_cast<CSplitterWnd*>(parent) : nullptr;
  if (!splitter || splitter->GetRowCount() < 2) return;
  // The lower row holds the text and one line more; the upper row the rest.
  CRect client;
  splitter->GetClientRect(&client);
  // With rows of 12 pixels, 10 lines need 132, and a client height of 300 leaves 168 above. With
  // 30 lines the lower row needs 372, the rest is negative, and the upper row is given the full
  // 300 instead.
  int lower = (GetLineCount() + 1) * TextHeight();
  int upper = client.Height() - lower;
  if (upper < 0) upper = client.Height();
  splitter->SetRowInfo(0, upper, 0);
  splitter->SetRowInfo(1, lower, 0);
  splitter->RecalcLayout();
}

// ---- the completion list, the tip and the edit menu

bool CFormulaEditView::IsCompletionVisible() const {
  return m_pCompletion && m_pCompletion->GetSafeHwnd() && m_pCompletion->IsWindowVisible();
}

void CFormulaEditView::HideCompletionList() {
  if (IsCompletionVisible()) m_pCompletion->ShowWindow(SW_HIDE);
}

// Typing passes the word to match; the menu command passes null and the word at the caret is used.
// The list is created on first use, and a failed creation drops the object so that the next call
// tries again.
void CFormulaEditView::ShowCompletionListAt(const CString* given) {
  if (!m_pCompletion) {
    m_pCompletion = std::make_unique<COnlineList>();
    if (!m_pCompletion->CreateList(this)) {
      m_pCompletion.reset();
      return;
    }
  }
  m_pCompletion->SetTables(m_pFunctions, m_pFormulas);
  long start = 0, end = 0;
  CString atCaret = GetWordBeforeCaret(start, end);
  CString word = given ? *given : atCaret;
  if (!m_pCompletion->Fill(word, given != nullptr, start, end)) {
    HideCompletionList();
    return;
  }
  CHARRANGE selection;
  GetSel(selection);
  CPoint place = PosFromChar(selection.cpMax);
  // The position after the last character may not be a visible one, so the character before it is
  // tried, then the corner of the window.
  if ((place.x < 0 || place.y < 0) && selection.cpMax > 0) place = PosFromChar(selection.cpMax - 1);
  if (place.x < 0 || place.y < 0) place = CPoint(0, 0);
  // One text height down keeps the caret's line readable. The list is then shown without
  // activation, so the keyboard stays with the editor.
  place.y += TextHeight();
  ClientToScreen(&place);
  ::SetWindowPos(m_pCompletion->GetSafeHwnd(), HWND_TOP, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CFormulaEditView::HideTip() {
  if (m_pTip && m_pTip->GetSafeHwnd()) m_pTip->HideTip();
}

void CFormulaEditView::ShowHoverTip(CPoint point) {
  if (!m_pTip) {
    m_pTip = std::make_unique<CQVDataTip>();
    if (!m_pTip->CreateTip(this, 0)) {
      m_pTip.reset();
      return;
    }
  }
  long start = 0, end = 0;
  CString text = GetTipText(point, 0, start, end);
  if (text.IsEmpty()) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  m_pTip->ShowTip(screen.x, screen.y, CString(), text, this, DTF_ATPOINT);
}

void CFormulaEditView::ShowEditMenu(CPoint point) {
  if (!m_pMenu) {
    auto menu = std::make_unique<CQelMenu>();
    if (!menu->Attach(LoadFormularyMenu(kEditMenu))) return;
    m_pMenu = std::move(menu);
  }
  CMenu* popup = m_pMenu->GetSubMenu(0);
  if (!popup) return;
  CHARRANGE selection;
  GetSel(selection);
  // Cut and copy need selected text; a bare caret has cpMin equal to cpMax and greys them.
  UINT state = selection.cpMin < selection.cpMax ? MF_ENABLED : MF_GRAYED;
  popup->EnableMenuItem(kCmdCut, MF_BYCOMMAND | state);
  popup->EnableMenuItem(kCmdCopy, MF_BYCOMMAND | state);
  // Gives the arrow pointer in WM_SETCURSOR until the next left click clears it.
  m_bMenuShown = true;
  CPoint screen = point;
  ClientToScreen(&screen);
  CQelMenu tracked;
  tracked.Attach(popup->GetSafeHmenu());
  tracked.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  // The popup belongs to m_pMenu. Without Detach the local wrapper would destroy its handle on
  // leaving, and the kept menu would fail the next time.
  tracked.Detach();
}

// ---- messages

CDlgEstopPeriod* CFormulaEditView::OpenPeriodDialog() {
  if (!m_pPeriods) m_pPeriods = new CDlgEstopPeriod(GetParent());
  // Filled from the formula only while the user has not had the window open for it; opening it
  // again keeps his ticks. From here on GetChosenPeriods reads the dialog instead of the stored
  // words.
  if (!m_bPeriodsChosen) m_pPeriods->SetPeriods(m_wFormulaDisabled, m_wFormulaDefault);
  m_bPeriodsChosen = true;
  m_pPeriods->ShowWindow(SW_SHOW);
  return m_pPeriods;
}

void CFormulaEditView::SetFormulaPeriods(WORD disabled, WORD defaultPeriod) {
  m_wFormulaDisabled = disabled;
  m_wFormulaDefault = defaultPeriod;
  if (m_pPeriods) m_pPeriods->SetPeriods(disabled, defaultPeriod);
  // a window left open shows this formula's periods now, and what the user
  // ticks there counts
  m_bPeriodsChosen = m_pPeriods && m_pPeriods->IsWindowVisible();
}

void CFormulaEditView::GetChosenPeriods(WORD& disabled, WORD& defaultPeriod) {
  if (m_bPeriodsChosen && m_pPeriods) {
    disabled = m_pPeriods->GetDisabledMask();
    defaultPeriod = m_pPeriods->GetDefaultPeriod();
  } else {
    disabled = m_wFormulaDisabled;
    defaultPeriod = m_wFormulaDefault;
  }
}

void CFormulaEditView::InsertOperator(UINT command) {
  // The subtraction is unsigned, so a command below the first wraps to a huge index and, like one
  // past the table, inserts two blanks. Index 9 inserts " := ".
  UINT index = command - kCmdFirstOperator;
  CString text = index < sizeof kOperators / sizeof kOperators[0] ? CString(" ") + kOperators[index] + " " : "  ";
  ReplaceSel(text, TRUE);
  SetFocus();
}

BOOL CFormulaEditView::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (id == kCmdCopy) {
    Copy();
    return TRUE;
  }
  if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW) {
    PrintSource(id);
    return TRUE;
  }
  // Bit 1 of m_dwMode admits the commands that edit or compile. Without it copying and printing
  // still work, and the rest goes to the base class.
  if (!(m_dwMode & 1)) return CRichEditCtrl::OnCommand(wParam, lParam);
  switch (id) {
    case kCmdCut:
      Cut();
      return TRUE;
    case kCmdPaste:
      Paste();
      return TRUE;
    case kCmdSelectAll:
      SetSel(0, -1);
      return TRUE;
    case kCmdCompletion:
      ShowCompletionListAt(nullptr);
      return TRUE;
    default:
      break;
  }
  if (id == kCmdCompile) {
    if (m_pOwner) m_pOwner->SaveFormula();
    return TRUE;
  }
  if (id == kCmdDisabledPeriods) {
    OpenPeriodDialog();
    return TRUE;
  }
  if (id >= kCmdFirstOperator && id <= kCmdLastOperator) {
    InsertOperator(id);
    return TRUE;
  }
  return CRichEditCtrl::OnCommand(wParam, lParam);
}

LRESULT CFormulaEditView::OnInsertText(WPARAM wParam, const InsertTextRecord* record) {
  if (!record || !record->pointer) return 0;
  // With bit 2 set the record's pointer is read as text whatever wParam says, and that text
  // replaces the content instead of being inserted.
  if (m_dwMode & 2) {
    SetWindowText(static_cast<const char*>(record->pointer));
    ColourRange(0, GetTextLength(), true);
    FitSplitterRows();
    return 0;
  }
  // wParam decides what the pointer is: a formula object here, a character string otherwise. The
  // body goes to the end of the text between two brace comments, and the formula's parameters join
  // the owner's grid.
  if (wParam == kInsertFormulaBody) {
    const CExpression* formula = static_cast<const CExpression*>(record->pointer);
    CString name = formula->GetName();
    CString body;
    body.Format("\n\n{ 插入%s公式体开始 }\n\n %s \n\n{ 插入%s公式体结束 }\n", name.GetString(),
                formula->GetText().GetString(), name.GetString());
    long end = GetTextLength();
    SetSel(end, end);
    ReplaceSel(body, TRUE);
    if (m_pOwner) m_pOwner->AppendGridParams(formula);
  } else {
    CHARRANGE selection;
    // Taken before the replacement, which moves the selection. The caret is given relative to the
    // inserted text: "MA()" inserted at 10 with caret 3 puts it at 13, between the brackets.
    GetSel(selection);
    ReplaceSel(static_cast<const char*>(record->pointer), FALSE);
    SetSel(selection.cpMin + record->caret, selection.cpMin + record->caret);
  }
  SetFocus();
  return 0;
}

// Asks for the formula's password and, when wParam is not zero, removes the formula as well. It
// returns 2 when the password was not given, which leaves everything in place, and 0 in the other
// cases, including nodes that hold no registered formula.
LRESULT CFormulaEditView::OnFormulaLeaving(WPARAM wParam, LPARAM lParam) {
  const TreeNodeRecord* node = reinterpret_cast<const TreeNodeRecord*>(lParam);
  if (!node || node->type != TREE_NODE_FORMULA || !m_pFormulas) return 0;
  CExpValue* held = AsFormulaValue(node->value);
  CExpression* formula = held && held->IsStyle(VALUE_FORMULA) ? held->GetExpression() : nullptr;
  if (!formula) return 0;
  CValue* found = nullptr;
  if (!LookupExpression(m_pFormulas, formula->GetName(), formula->m_cKind, found)) return 0;
  if (!AskFormulaPassword(this, formula)) return 2;
  if (wParam) {
    // The host keeps its frequently used formulas by their values: it lets
    // go of this one before the value is freed.
    if (formula->IsStyle(STYLE_FAVOURITE)) NotifyHostFormulaChange(formula, '-');
    CString key = MakeFormulaKey(formula->m_cKind, formula->GetName());
    // The table keeps the value under its key and in its order list. It must leave both before the
    // delete below, or one would still point at freed memory.
    m_pFormulas->RemoveKey(key);
    m_pFormulas->RemoveFromOrder(found);
    // out of the map, still whole: the charts drawing it let go of it
    TellHostFormulaChanged(formula);
    if (Library().manager) Library().manager->FormulaObjectGoing(formula, nullptr);
    delete found;
  }
  return 0;
}

LRESULT CFormulaEditView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInsertText) return OnInsertText(wParam, reinterpret_cast<const InsertTextRecord*>(lParam));
  if (message == kMsgFormulaLeaving) return OnFormulaLeaving(wParam, lParam);
  switch (message) {
    case WM_CHAR:
      if (m_pOwner) m_pOwner->ShowResultPage(0);
      // Backspace, Enter and Esc refresh a list that is shown only.
      m_bTyped = (wParam != VK_BACK && wParam != VK_RETURN && wParam != VK_ESCAPE) || IsCompletionVisible();
      break;
    case WM_KEYDOWN:
      if (!(m_dwMode & 1)) break;
      // The first such key moves the focus to the list and is passed on, so it already moves the
      // choice there; the editor's caret stays put.
      if (IsCompletionVisible() && IsListKey(wParam)) {
        m_pCompletion->SetFocus();
        m_pCompletion->SendMessage(WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if (wParam == VK_F2 || wParam == VK_F3 || wParam == VK_F5) return 0;
      if (wParam == VK_F7) OnCommand(kCmdCompile, 0);
      break;
    case WM_RBUTTONDOWN:
      HideCompletionList();
      if (m_dwMode & 1) ShowEditMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      // The base class does not see the right click, so the selection the menu commands work on is
      // kept.
      return 0;
    case WM_LBUTTONDOWN:
      HideCompletionList();
      m_bMenuShown = false;
      break;
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      HideCompletionList();
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(::LoadCursor(nullptr, m_bMenuShown ? IDC_ARROW : IDC_IBEAM));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
        ShowHoverTip(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    default:
      break;
  }
  bool changes = message == WM_CHAR || message == WM_KEYDOWN || message == WM_CUT || message == WM_PASTE ||
                 message == EM_REPLACESEL || message == WM_CLEAR || message == WM_UNDO || message == EM_UNDO ||
                 message == EM_REDO || message == WM_SETTEXT;
  if (!changes || m_bFormatting || !GetSafeHwnd()) return CRichEditCtrl::WindowProc(message, wParam, lParam);
  CHARRANGE before;
  GetSel(before);
  CString old = GetSourceText();
  ChangeType type = TypeOfChange(message, wParam);
  LRESULT result = CRichEditCtrl::WindowProc(message, wParam, lParam);
  // The message may have destroyed the window, so the handle is tested before the text is read.
  // Unchanged text, as after an arrow key, needs no colouring, and m_bTyped is cleared so that a
  // later change does not open the list.
  if (!GetSafeHwnd() || GetSourceText() == old) {
    m_bTyped = false;
    return result;
  }
  // A move keeps the selection stored at the cut, which RecolourAfter needs to find the place the
  // text came from.
  if (type != CHANGE_MOVE) m_oldSelection = before;
  RecolourAfter(type, before);
  m_lastType = type;
  if (m_bTyped) {
    // The list follows the word being typed; without one it goes.
    m_bTyped = false;
    long start = 0, end = 0;
    CString word = GetWordBeforeCaret(start, end);
    ShowCompletionListAt(&word);
  }
  return result;
}
