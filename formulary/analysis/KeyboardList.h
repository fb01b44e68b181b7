#pragma once
// The keyboard wizard's search list: an owner-drawn list box that holds the
// wizard's shortcut table and, as the typed text changes, searches three
// sources on a worker thread: the shortcuts whose code begins with the text,
// the technical indicators whose name begins with it, and the instruments
// of the ranges the market program hands over (first those whose code, name
// or abbreviation begins with the text, then those that contain it). The
// rows come in that fixed order; the first is selected.
//
// The worker reads snapshots only: the shortcut table, the instrument runs
// (copied from the program's ranges when they are handed over) and the
// indicators' names and descriptions, taken on the window thread whenever
// the text changes. It posts each pass's rows to the list, which fills
// itself on the window thread; nothing waits on the window thread for the
// worker but the destructor's join, and the worker never sends to a window.
// A text that finds nothing leaves the list showing the hits of the last
// text that had any.
//
// The shortcut table comes from KeyShortCut.ini (the section of the current
// page style of windowstyle.ini, values "name;kind;flags;code type") or,
// without a valid entry there, the built-in table with the period commands
// D, M and S. Window thread only, except the worker.
#include <afxwin.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

class CExpression;
class CMapVariabile;
struct QVStockPosition;

// The display request a KeyShortCut.ini entry carries, sent back unchanged
// (80 bytes; the kind at 0, the flags at 4, the code type at 14).
struct KeyboardDisplayRequest {
  uint8_t bytes[80] = {};
  int32_t Kind() const;
  int32_t Flags() const;
  int16_t CodeType() const;
  void Set(int32_t kind, int32_t flags, int16_t codeType);
};
static_assert(sizeof(KeyboardDisplayRequest) == 80, "a display request is 80 bytes");

// One shortcut entry.
struct QelDefaultKeyInfo {
  CString code;
  CString name;
  int kind = 0;  // 0 plain, 6 a period command (D, M, S)
  std::unique_ptr<KeyboardDisplayRequest> display;
};
constexpr int kShortcutPlain = 0;
constexpr int kShortcutPeriod = 6;

// Row kinds.
enum KeyboardRowKind : WORD {
  kRowShortcut = 0,
  kRowInstrument = 2,
  kRowIndicator = 3,
  kRowDisplay = 5,
  kRowPeriod = 6,
};

// One row of the list and what it stands for.
struct KeyboardRow {
  CString text;
  WORD kind = kRowShortcut;
  std::shared_ptr<const QelDefaultKeyInfo> entry;  // shortcut rows
  StockUserInfo* stock = nullptr;                  // instrument rows
  CodeInfo code{};                                 // the instrument's key when the row was made
  CExpression* formula = nullptr;                  // indicator rows
};

// What a pass searches.
struct KeyboardIndicator {
  CString upperName;
  CString description;
  CExpression* formula = nullptr;
};
struct KeyboardSources {
  std::vector<std::shared_ptr<const QelDefaultKeyInfo>> shortcuts;
  std::vector<KeyboardIndicator> indicators;
  std::vector<std::vector<StockUserInfo*>> runs;  // instruments of each range, in order
};

// The class mask: 0x10 searches all three sources (0x40 alone shortcuts,
// 0x80 indicators, 0x20 instruments).
constexpr WORD kSearchAll = 0x10;

// 0 when the text begins the instrument's code, name or abbreviation (a
// Shenzhen A share typed with "00" is matched on the rest of its code), a
// positive byte position when one of them contains it, -1 otherwise. The
// text is upper case.
int MatchStock(const StockUserInfo* stock, const CString& text);
// One search pass over the sources for an upper-case text; `abandon` is
// asked before each candidate, and a pass it stops gives no rows.
std::vector<KeyboardRow> SearchKeyboardRows(const CString& upperText, const KeyboardSources& sources, WORD mask,
                                            const std::function<bool()>& abandon);
// The text in upper case, GBK characters left as they are.
CString KeyboardUpper(const CString& text);
// Whether an edit text is a period command: more than one character, the
// first that of a prefix, the second a digit.
bool IsParamCommand(const CString& text, const CStringArray& prefixes);

// The owner-drawn list box: rows in the colour of their kind.
class CListBoxKeyboard : public CListBox {
 public:
  CListBoxKeyboard();
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
  void DeleteItem(LPDELETEITEMSTRUCT) override {}
  // The text colour of an unselected row of a kind.
  static COLORREF KindColour(WORD kind);

 protected:
  CFont m_font;  // "宋体", 14 pixels
};

// The keyboard wizard's message with a key or character (wParam) and the
// window it comes from (lParam), the same as the manager's.
constexpr UINT kMsgKeyRelay = WM_USER + 10;
// The list's own notice that a pass's rows are ready.
constexpr UINT kMsgRowsReady = WM_USER + 11;
// The list's own notice that what it searches changed (instruments or page
// entries handed over): the text typed is searched again.
constexpr UINT kMsgSourcesChanged = WM_USER + 12;

class CKeyboardDataList : public CListBoxKeyboard {
 public:
  static constexpr UINT kListId = 101;
  CKeyboardDataList();
  ~CKeyboardDataList() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Adds (or, with `remove`, removes) the entry of a code and name; both
  // are trimmed and upper-cased and compared without regard to case.
  int AddEntry(const CString& code, const CString& name, int remove, int kind);
  int FindEntry(const CString& code, const CString& name) const;
  // Request 0x500: replaces the instrument ranges; any other code adds or
  // removes one page entry ("$" + payload). Either way a text typed in the
  // open wizard is searched again once the window's messages are taken (so
  // an instrument of a market whose list comes while the wizard is open is
  // found by the text typed before); it may come from any thread.
  void UpdateData(intptr_t code, const struct ExpressRequest& request);
  // Hands a new text to the worker; 0 when it equals the current one
  // without regard to case.
  int SetSearchText(const CString& text);
  // The text typed (the one handed last, which the list searches again
  // when its sources change; the worker may be searching the last text that
  // had hits instead).
  const CString& TypedText() const { return m_typedText; }
  void ClearLastFound();
  CSize GetPreferredSize();

  const CStringArray& ParamPrefixes() const { return m_prefixes; }
  int EntryCount() const { return static_cast<int>(m_entries.size()); }
  const QelDefaultKeyInfo& Entry(int i) const { return *m_entries[size_t(i)]; }
  // The row behind a list row, or null.
  const KeyboardRow* RowAt(int index) const;
  // The formula table the indicators come from; the library's by default.
  void SetFormulaTable(CMapVariabile* formulas) {
    m_formulas = formulas;
    m_formulasSet = true;
  }
  // Whether an indicator row's formula is still in the formula table.
  bool HasFormula(const CExpression* formula);
  // The number of passes whose rows the list has shown.
  int ShownPasses() const { return m_shownPasses; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadShortcuts();
  void AddDefaultTable();
  void PublishShortcuts();
  CMapVariabile* FormulaTable();
  std::vector<KeyboardIndicator> IndicatorSnapshot();
  void StartWorker();
  void StopWorker();
  void WorkerLoop();
  void OnRowsReady();
  void SearchTypedAgain();
  void Relay(UINT key);

  std::vector<std::shared_ptr<QelDefaultKeyInfo>> m_entries;
  std::vector<std::vector<StockUserInfo*>> m_runs;
  CMapVariabile* m_formulas = nullptr;
  bool m_formulasSet = false;
  WORD m_mask = kSearchAll;
  CStringArray m_prefixes;

  // Shared with the worker, under m_lock.
  std::mutex m_lock;
  std::condition_variable m_wake;
  CString m_searchText;
  CString m_lastFound;
  unsigned m_generation = 0;  // counts the text changes
  bool m_stop = false;
  std::shared_ptr<const KeyboardSources> m_sources = std::make_shared<KeyboardSources>();
  std::vector<KeyboardRow> m_pending;
  bool m_hasPending = false;
  HWND m_window = nullptr;

  CString m_typedText;  // window thread
  std::thread m_worker;
  std::vector<KeyboardRow> m_rows;  // the rows shown
  int m_shownPasses = 0;
};
