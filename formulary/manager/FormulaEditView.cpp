#include "formulary/manager/FormulaEditView.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/ErrorListDlg.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/InputPassDlg.h"

namespace {
constexpr DWORD kEditorStyles =
    WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr int kTabStops = 32;
constexpr int kTwipsPerInch = 1440;
constexpr BYTE kGb2312Charset = 134;
// The operators of commands 1124 on.
const char* const kOperators[] = {"+", "-", "*", "/", "(", ")", "=", "!", ".", ":=", ":", "^"};

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsAsciiWordChar(unsigned char c, bool dot) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (dot && c == '.');
}
// A double-byte character that ends a word: the full-width blank and the
// full-width punctuation the compiler separates by.
bool IsDoubleByteSeparator(unsigned char lead, unsigned char trail) {
  return lead == 0xA1 || (lead == 0xA3 && !((trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xFA)));
}
// Character count of the first bytes of a GBK text.
long CharsOf(const CString& text, int bytes) {
  long chars = 0;
  for (int i = 0; i < bytes && i < text.GetLength(); ++i, ++chars)
    if (IsLead((unsigned char)text[i]) && i + 1 < text.GetLength()) ++i;
  return chars;
}
}  // namespace

CFormulaEditView::~CFormulaEditView() {
  if (m_pPeriods) {
    if (m_pPeriods->GetSafeHwnd()) m_pPeriods->DestroyWindow();
    delete m_pPeriods;
  }
}

BOOL CFormulaEditView::CreateEditor(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style | kEditorStyles, rect, parent, id)) return FALSE;
  PARAFORMAT paragraph{};
  paragraph.cbSize = sizeof paragraph;
  paragraph.dwMask = PFM_TABSTOPS;
  paragraph.cTabCount = kTabStops;
  for (int i = 0; i < kTabStops; ++i) paragraph.rgxTabs[i] = (i + 1) * kTwipsPerInch / 5;
  SetParaFormat(paragraph);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_FACE | CFM_CHARSET;
  format.dwEffects = CFE_BOLD | CFE_PROTECTED;
  format.bCharSet = kGb2312Charset;
  strcpy(format.szFaceName, "宋体");
  SetDefaultCharFormat(format);
  SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
  return TRUE;
}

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
  m_bFormatting = true;
  ReplaceSel(text, TRUE);
  m_bFormatting = false;
  ColourRange(0, GetTextLength(), true);
}

void CFormulaEditView::MoveCaretTo(int line, int column) {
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

void CFormulaEditView::ColourRange(long start, long end, bool whole) {
  if (start >= end) return;
  CHARRANGE kept;
  GetSel(kept);
  m_bFormatting = true;
  SetRedraw(FALSE);
  HideSelection(TRUE, FALSE);
  CString text;
  {
    std::vector<char> buffer((size_t)(end - start) * 2 + 2);
    TEXTRANGEA range{{start, end}, buffer.data()};
    SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    text = buffer.data();
  }
  ColourScan scan = ScanFormulaColours(text, whole, m_keywords, m_constants);
  if (scan.needsWholeText && !whole) {
    HideSelection(FALSE, FALSE);
    SetRedraw(TRUE);
    m_bFormatting = false;
    ColourRange(0, GetTextLength(), true);
    return;
  }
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
      return m_lastType == CHANGE_CUT ? CHANGE_MOVE : CHANGE_PASTE;
    default:
      return CHANGE_OTHER;
  }
}

void CFormulaEditView::RecolourAfter(ChangeType type, const CHARRANGE& before) {
  CHARRANGE now;
  GetSel(now);
  if (type == CHANGE_MOVE && now.cpMin == now.cpMax) type = CHANGE_PASTE;
  switch (type) {
    case CHANGE_DELETE:
    case CHANGE_BACKSPACE:
    case CHANGE_CUT:
      ColourLines(now.cpMin, now.cpMax);
      break;
    case CHANGE_TYPING:
    case CHANGE_PASTE:
      ColourLines(std::min(before.cpMin, now.cpMax), now.cpMax);
      break;
    case CHANGE_MOVE: {
      ColourLines(now.cpMin, now.cpMax);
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
  if (!m_pFunctions || !m_pFunctions->Lookup(upper, value) || !value || !value->IsStyle(VALUE_FUNCTION))
    return CString();
  CString text;
  text.Format("%s", static_cast<CFunExpresion*>(value)->GetDescription().GetString());
  return text;
}

CString CFormulaEditView::ExtractWord(const CString& text, bool backward) {
  // Word characters in runs of whole characters, from the start.
  std::vector<std::pair<int, int>> chars;  // (byte, length)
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

CString CFormulaEditView::GetWordAt(const CString& line, int offset, int& start, int& end) {
  start = end = offset;
  if (line.IsEmpty() || offset < 0 || offset > line.GetLength()) return CString();
  CString before = ExtractWord(line.Left(offset), true);
  CString after = ExtractWord(line.Mid(offset), false);
  start = offset - before.GetLength();
  end = offset + after.GetLength();
  return before + after;
}

// ---- messages

CDlgEstopPeriod* CFormulaEditView::OpenPeriodDialog() {
  if (!m_pPeriods) m_pPeriods = new CDlgEstopPeriod(GetParent());
  m_pPeriods->Reset();
  m_pPeriods->ShowWindow(SW_SHOW);
  return m_pPeriods;
}

void CFormulaEditView::InsertOperator(UINT command) {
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
  if (!(m_dwMode & 1)) return CRichEditCtrl::OnCommand(wParam, lParam);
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
  if (m_dwMode & 2) {
    SetWindowText(static_cast<const char*>(record->pointer));
    ColourRange(0, GetTextLength(), true);
    return 0;
  }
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
    GetSel(selection);
    ReplaceSel(static_cast<const char*>(record->pointer), FALSE);
    SetSel(selection.cpMin + record->caret, selection.cpMin + record->caret);
  }
  SetFocus();
  return 0;
}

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
    CString key = MakeFormulaKey(formula->m_cKind, formula->GetName());
    m_pFormulas->RemoveKey(key);
    m_pFormulas->RemoveFromOrder(found);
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
      break;
    case WM_KEYDOWN:
      if (!(m_dwMode & 1)) break;
      if (wParam == VK_F2 || wParam == VK_F3 || wParam == VK_F5) return 0;
      if (wParam == VK_F7) OnCommand(kCmdCompile, 0);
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
  if (!GetSafeHwnd() || GetSourceText() == old) return result;
  if (type != CHANGE_MOVE) m_oldSelection = before;
  RecolourAfter(type, before);
  m_lastType = type;
  return result;
}
