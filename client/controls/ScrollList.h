#pragma once
// The list with drawn scroll bars, and the list whose columns come from a
// column configuration file.
//
// CScrollBarEx is a scroll bar the client draws in the scheme colours (two
// arrow buttons, a track and a thumb) that scrolls its owner list directly:
// an arrow held repeats every 50 ms, a click in the track jumps there, a
// dragged thumb follows every 40 ms. CScrollListCtrl carries one horizontal
// and one vertical such bar, shows each exactly while the list has the
// matching native bar, and can push the native bars out of sight.
// CListCtlEx builds its columns from the list's configuration file (ini,
// section "Info": every known column's key, caption, width and alignment,
// and the user's choice and order of columns, each value a list whose items
// end with "∧") and writes the edited captions, widths and alignments back.
// A user's column index that names no configured column is skipped and
// logged. Everything runs on the user-interface thread.
#include <vector>

#include <afxwin.h>

#include "client/controls/ListCore.h"

// Where the parts of a drawn scroll bar lie, in its client coordinates.
struct ScrollBarGeometry {
  RECT firstArrow{0, 0, 0, 0};
  RECT secondArrow{0, 0, 0, 0};
  RECT track{0, 0, 0, 0};
  RECT thumb{0, 0, 0, 0};
};

class CScrollBarEx : public CStatic {
 public:
  static constexpr int kHorizontal = 0;
  static constexpr int kVertical = 1;

  CScrollBarEx() = default;
  ~CScrollBarEx() override;

  // The parts of a bar with this client rectangle for the owner's scroll
  // state (vertical: the range counts max - min + 1 units; horizontal:
  // max - min).
  static ScrollBarGeometry ComputeGeometry(RECT client, int orientation, const SCROLLINFO& info);

  void SetOwner(CWnd* owner) { m_owner = owner; }
  void SetOrientation(int orientation) { m_orientation = orientation; }
  int GetOrientation() const { return m_orientation; }
  // Thumb and background colours; the thumb brush follows at once.
  void SetColors(COLORREF thumb, COLORREF background);
  COLORREF GetThumbColor() const { return m_thumbColor; }
  COLORREF GetBackgroundColor() const { return m_backgroundColor; }
  const ScrollBarGeometry& GetGeometry() const { return m_geometry; }

  void ScrollLineUp();
  void ScrollLineDown();
  void ScrollLineLeft();
  void ScrollLineRight();
  void Refresh();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  bool IsVertical() const { return m_orientation == kVertical; }
  bool ReadOwnerScrollInfo(SCROLLINFO& info) const;
  void UpdateGeometry();
  void JumpTo(CPoint point);
  void ApplyDrag(CPoint point);
  // Scrolls the owner by whole units of its range.
  void ScrollOwnerBy(int units);
  void DrawArrow(CDC& dc, const RECT& button, int direction) const;
  void OutlineRect(CDC& dc, const RECT& rect) const;
  void FreeDrawingObjects();

  CWnd* m_owner = nullptr;
  int m_orientation = kVertical;
  ScrollBarGeometry m_geometry;
  HBRUSH m_thumbBrush = nullptr;
  HBRUSH m_arrowBrush = nullptr;
  COLORREF m_thumbColor = RGB(240, 240, 240);
  COLORREF m_arrowColor = RGB(165, 165, 165);
  COLORREF m_frameColor = RGB(180, 180, 180);
  COLORREF m_backgroundColor = RGB(0, 255, 255);
  HPEN m_framePen = nullptr;
  bool m_dragging = false;
  bool m_firstArrowHeld = false;
  bool m_secondArrowHeld = false;
  bool m_dragPending = false;
  int m_rowStep = 24;
  CPoint m_dragAnchor{0, 0};
  CPoint m_pendingDrag{0, 0};
};

class CScrollListCtrl : public CListControl {
 public:
  static constexpr int kBarWidth = 18;

  // Creates the bars that do not exist yet and lays them out.
  virtual void InitScrollBars();
  virtual void UpdateScrollLayout();
  virtual void PlaceScrollBars();

  void SetScrollBarColors(COLORREF thumb, COLORREF background);
  COLORREF GetScrollThumbColor() const { return m_verticalBar.GetThumbColor(); }
  COLORREF GetScrollBkColor() const { return m_verticalBar.GetBackgroundColor(); }
  // From the next frame calculation on, the client area covers the native
  // scroll bars.
  void SetOwnScrollBars() { m_ownBars = true; }
  bool HasOwnScrollBars() const { return m_ownBars; }
  CScrollBarEx& GetHorizontalBar() { return m_horizontalBar; }
  CScrollBarEx& GetVerticalBar() { return m_verticalBar; }

 protected:
  void PreSubclassWindow() override;
  void InvalidateBars();
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int width, int height);
  DECLARE_MESSAGE_MAP()

 protected:
  CScrollBarEx m_horizontalBar;
  CScrollBarEx m_verticalBar;
  int m_barWidth = kBarWidth;
  bool m_ownBars = false;
};

// What a column configuration file says, list by list.
struct ColumnConfig {
  std::vector<int> userIndexes;
  std::vector<CString> ids;
  std::vector<CString> names;
  std::vector<int> widths;
  std::vector<int> aligns;
  // Whether the user's index names an entry of every list.
  bool IsUsable(int index) const;
};

class CListCtlEx : public CScrollListCtrl {
 public:
  // Builds the columns the file's user indexes name; FALSE when the file
  // gives no captions. Columns already there stay.
  BOOL LoadColumns(const CString& file);
  virtual bool ReadColumnConfig(const CString& file, ColumnConfig& config);
  // Writes the captions, widths (of unlocked columns) and alignments of
  // the columns back to the file's entries the user indexes name; the
  // English keys while the client runs in English.
  void SaveColumns(const CString& file);
  // The width of a column at least `least` wide whose heading shows the
  // whole caption in the list font.
  static int CaptionWidth(const CString& caption, int least);
  // The width the default configuration gives a column of this caption.
  static int DefaultWidth(const CString& caption);
  // A default configuration: every key shown in order, captions as given
  // (the English ones the keys in words), widths 100 or as wide as the
  // caption needs (120 in English), and at least least[i] where given,
  // left-aligned. 0 when a list is empty or the two differ in length.
  static CString EnglishCaptionOfKey(const CString& key, const CString& caption);
  static int WriteDefaultColumns(const CString& file, const std::vector<CString>& ids,
                                 const std::vector<CString>& names, const std::vector<int>& least = {});

  void SetColumnKeys(const std::vector<CString>& keys);
  // Every row (owned data freed) and every column.
  void ResetList();
  // Sets the cell of the keyed column; 0 when the key has no column.
  BOOL SetItemTextByKey(int row, const CString& key, const char* text);
  const CString& GetConfigPath() const { return m_configPath; }

  // One "∧"-list of the file's section "Info" (read with a 2,000-byte
  // buffer; empty items dropped), as texts or as numbers.
  static std::vector<CString> ReadConfigTexts(const CString& file, const char* key);
  static std::vector<int> ReadConfigNumbers(const CString& file, const char* key);

 protected:
  CString m_configPath;
};
