#pragma once
// The source editor of the formula edit dialog: a rich edit in which formula
// text is typed and coloured as it is typed (comments, strings, numbers,
// keywords, constants), with operator insertion, formula bodies and function
// templates inserted by message 1127, the caret moved to a compile error,
// and the password gate the formula tree asks (message 1129) before a
// formula leaves it.
//
// After each change only the touched lines are coloured again, unless the
// text holds a "{" or "/*" there (then the whole text). The change type is
// taken from the message that makes the change, around the rich edit's own
// handling. While typing, a completion list under the caret offers the
// functions (or a formula's variables) that contain the word at the
// caret; the pointer resting on a function name shows its description; the
// right button opens the edit menu (130).
#include <afxcmn.h>

#include <memory>

#include "formulary/manager/FormulaColouring.h"

// The tip of a function the help file does not describe.
constexpr char NoHelpText[] = "没有帮助!";

class COnlineList;
class CQelMenu;
class CQVDataTip;
class CDlgEstopPeriod;
class CDlgFormulaEdit;
class CMapVariabile;

// The record of message 1127: a caret offset in the text and the text (or,
// with wParam kInsertFormulaBody, a formula).
struct InsertTextRecord {
  WORD caret;
  const void* pointer;
};
constexpr WPARAM kInsertFormulaBody = 0x800000;

// Commands of the editor.
constexpr UINT kCmdCompile = 1006;
constexpr UINT kCmdDisabledPeriods = 1007;
constexpr UINT kCmdFirstOperator = 1124;
constexpr UINT kCmdLastOperator = 1224;
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdCut = 57635;
constexpr UINT kCmdPaste = 57637;
constexpr UINT kCmdSelectAll = 57642;
constexpr UINT kCmdCompletion = 32774;
// The edit menu ("EDITMENU").
constexpr UINT kEditMenu = 130;

class CFormulaEditView : public CRichEditCtrl {
 public:
  enum ChangeType {
    CHANGE_NONE,
    CHANGE_OTHER,
    CHANGE_TYPING,
    CHANGE_DELETE,
    CHANGE_BACKSPACE,
    CHANGE_CUT,
    CHANGE_PASTE,
    CHANGE_MOVE
  };
  explicit CFormulaEditView(CDlgFormulaEdit* owner = nullptr);
  ~CFormulaEditView() override;

  BOOL CreateEditor(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetTables(CMapVariabile* formulas, CMapVariabile* variables, CMapVariabile* functions);
  // Every function name of a category as a keyword.
  void LoadKeywords();
  void AppendKeywordText(const CString& text) { m_keywords.Append(text); }
  void AppendConstantText(const CString& text) { m_constants.Append(text); }
  void ResetKeywordText() { m_keywords.Reset(); }
  void ResetConstantText() { m_constants.Reset(); }

  // The text with "\r\n" line ends.
  CString GetSourceText() const;
  // Replaces the whole text (undoable) and colours it.
  void ReplaceAll(const CString& text);
  // Moves the caret to a line and a byte column of that line (both from 0).
  void MoveCaretTo(int line, int column);
  // Colours [start, end) in characters; whole: the range is the whole text.
  void ColourRange(long start, long end, bool whole);

  // The description of a function name ("" for any other word).
  CString GetWordDescription(const CString& word) const;
  // The leading (or with backward the trailing) word of text.
  static CString ExtractWord(const CString& text, bool backward);
  // The word around a byte offset of a line, with its byte range.
  static CString GetWordAt(const CString& line, int offset, int& start, int& end);
  // The word at the caret and its character range.
  CString GetWordBeforeCaret(long& start, long& end);
  // The word (flags & 2) or the description of the function under a client
  // point, with the word's character range; "" when no character's cell
  // holds the point or the word names no function, NoHelpText for a
  // function without a description.
  CString GetTipText(CPoint point, int flags, long& start, long& end);

  // ---- the completion list
  // Fills the list for the word at the caret (or for word, when given) and
  // shows it under the caret; a list without entries is hidden.
  void ShowCompletionListAt(const CString* word);
  void HideCompletionList();
  bool IsCompletionVisible() const;
  COnlineList* GetCompletionList() const { return m_pCompletion.get(); }
  CQVDataTip* GetTip() const { return m_pTip.get(); }
  void HideTip();
  bool IsMenuShown() const { return m_bMenuShown; }
  // In a splitter (the display pane, mode 2): the lower row fits the text.
  void FitSplitterRows();

  CDlgEstopPeriod* GetPeriodDialog() const { return m_pPeriods; }
  // Opens the periods window; the first time since SetFormulaPeriods it
  // shows the periods given there.
  CDlgEstopPeriod* OpenPeriodDialog();
  // The periods of the formula the editor holds (a new one: none).
  void SetFormulaPeriods(WORD disabled, WORD defaultPeriod);
  // The periods to store: the window's when it was opened on this formula,
  // else those of SetFormulaPeriods.
  void GetChosenPeriods(WORD& disabled, WORD& defaultPeriod);
  void SetErrorList(CListCtrl* list) { m_pErrorList = list; }
  CListCtrl* GetErrorList() const { return m_pErrorList; }
  // 1: editable; 2: display pane (message 1127 replaces the whole text and
  // fits a splitter's rows to it).
  DWORD m_dwMode = 1;
  // Print (ID_FILE_PRINT, with the print dialog), direct print or print
  // preview of the text, in every mode, with margins of 720 twips.
  void PrintSource(UINT command);
  CFrameWnd* GetPrintFrame() const { return m_pPrintFrame; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnInsertText(WPARAM wParam, const InsertTextRecord* record);
  LRESULT OnFormulaLeaving(WPARAM wParam, LPARAM lParam);
  ChangeType TypeOfChange(UINT message, WPARAM wParam) const;
  void RecolourAfter(ChangeType type, const CHARRANGE& before);
  void ColourLines(long from, long to);
  void ApplyTokenFormat(long start, long end, bool bold, COLORREF colour);
  void InsertOperator(UINT command);
  void ShowEditMenu(CPoint point);
  void ShowHoverTip(CPoint point);
  // The line of a character and the character's byte offset in it.
  CString LineOfChar(long index, long& lineStart, int& byteOffset);
  int TextHeight();

  CDlgFormulaEdit* m_pOwner;
  CMapVariabile* m_pFormulas = nullptr;
  CMapVariabile* m_pVariables = nullptr;
  CMapVariabile* m_pFunctions = nullptr;
  FormulaWordList m_keywords;
  FormulaWordList m_constants;
  CDlgEstopPeriod* m_pPeriods = nullptr;
  WORD m_wFormulaDisabled = 0, m_wFormulaDefault = 0;
  bool m_bPeriodsChosen = false;
  CListCtrl* m_pErrorList = nullptr;
  bool m_bFormatting = false;
  ChangeType m_lastType = CHANGE_NONE;
  CHARRANGE m_oldSelection{0, 0};
  std::unique_ptr<COnlineList> m_pCompletion;
  std::unique_ptr<CQVDataTip> m_pTip;
  std::unique_ptr<CQelMenu> m_pMenu;
  bool m_bMenuShown = false;
  // Set by typing; the colouring after the change refreshes the list.
  bool m_bTyped = false;
  // The hidden frame of the printing view, made on the first print.
  CFrameWnd* m_pPrintFrame = nullptr;
};
