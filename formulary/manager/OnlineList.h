#pragma once
// The completion list of the formula editor: a pop-up report list under the
// caret with the functions whose names contain the word being typed, or,
// for a word NAME.PART, the variables of formula NAME that contain PART.
// Enter or a double click puts the chosen entry in place of the word
// (message 1127 to the editor). While the list has the focus, the paging
// and arrow keys move in it, Escape, Left and Right hide it, and every other
// key and character goes back to the editor; losing the focus hides it.
#include <afxcmn.h>

#include <vector>

class CMapVariabile;

struct CompletionEntry {
  CString label;  // what the row shows
  CString text;   // what replaces the word
  int caret = 0;  // the caret offset in text after the insertion
};

// The entries for a word: an empty word lists every function unless the
// word was given (then nothing); a word is compared without regard to case;
// hidden functions are left out.
std::vector<CompletionEntry> CompletionEntries(const CString& word, bool wordGiven, CMapVariabile* functions,
                                               CMapVariabile* formulas);

constexpr int kCompletionWidth = 200;
constexpr int kCompletionHeight = 170;

class COnlineList : public CListCtrl {
 public:
  // Creates the hidden pop-up list owned by editor.
  BOOL CreateList(CWnd* editor);
  void SetTables(CMapVariabile* functions, CMapVariabile* formulas) {
    m_pFunctions = functions;
    m_pFormulas = formulas;
  }
  // Empties the list and fills it for word, which stands at the editor's
  // characters [start, end); true when entries were listed.
  bool Fill(const CString& word, bool wordGiven, long start, long end);
  const std::vector<CompletionEntry>& Entries() const { return m_entries; }
  // Puts the selected entry in place of the word and hides the list.
  void InsertSelected();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool OnKeyDown(WPARAM key, LPARAM flags);
  void BackToEditor();
  void ResumeEditor();
  CWnd* m_pEditor = nullptr;
  CMapVariabile* m_pFunctions = nullptr;
  CMapVariabile* m_pFormulas = nullptr;
  std::vector<CompletionEntry> m_entries;  // by item data
  long m_nStart = 0, m_nEnd = 0;
};
