#pragma once
// The first links of the client's list chain and the header they share.
//
// CSortListCtrl sorts its rows by a column when a header item is clicked
// (numerically when every cell of the column reads as a number, else as
// text, without regard to case), keeps a direction per column in the header
// items and follows the colour scheme for its frame. CListControl draws
// every row itself in report view: alternating row colours, the selection
// colour, one-pixel row separators, text colours per cell or per row, a row
// height of its own, column keys with hidden columns, optional ownership of
// the rows' item data, a double-buffered paint and a frame around the list.
// CListHeaderCtrl paints the header in its own colours at a fixed height,
// with a triangle on the sorted column.
//
// Every operation runs on the user-interface thread; only clearing the cell
// colours takes the list's lock.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <afxcmn.h>

#include "client/controls/CustomBorder.h"
#include "client/controls/DrawHelpers.h"

class CSortListCtrl;

// The state of a sort, handed to the list-view sort as its parameter.
struct SortParam {
  CSortListCtrl* owner = nullptr;
  int column = -1;
  int ascending = 1;
  // Set by the sort when every cell of the column reads as a number.
  int numeric = 1;
};

// Sort directions of SortColumn and of the header items.
constexpr int kSortAscending = 0;
constexpr int kSortDescending = 1;
constexpr int kSortToggle = -1;
// The answer of SetHeaderSortState when the header item cannot be read.
constexpr int kSortStateUnreadable = -2;

// A focused row of an unfocused list is drawn this much below the selection
// colour's value.
constexpr COLORREF kFocusedRowShift = 100;

// Cell drawing formats by column alignment.
// The pixels a cell's and a header item's text keeps from each edge of its
// column: a text is shown whole in a column this much wider on each side.
constexpr int kListCellTextInset = 5;
constexpr int kListHeaderTextInset = 5;
constexpr UINT kCellLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kCellRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kCellCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Selects a pen, brush or font into a device context for its lifetime and
// puts the previous one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (m_old) ::SelectObject(m_dc, m_old);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// A memory bitmap a window keeps from one paint to the next while its
// client size stays.
class KeptBitmap {
 public:
  // The bitmap of that size; a bitmap of another size goes first, so that
  // two never exist at once.
  CMDC* For(HWND window, CSize size);
  void Reset() { m_bitmap.reset(); }

 private:
  std::unique_ptr<CMDC> m_bitmap;
  CSize m_size;
};

// One paint of a window into a memory bitmap of its client size (its kept
// one when given), filled with a background colour; nothing to draw when
// the client area is empty. The caller copies the bitmap to the screen
// (Present copies all of it).
class BufferedPaint {
 public:
  BufferedPaint(CWnd* window, COLORREF background, KeptBitmap* kept = nullptr);
  bool IsEmpty() const { return !m_memory; }
  CDC* Memory() const { return CDC::FromHandle(m_memory->GetSafeHdc()); }
  HDC Screen() const { return m_paint.GetSafeHdc(); }
  const CRect& Client() const { return m_client; }
  void Present() const;

 private:
  CPaintDC m_paint;
  CRect m_client;
  std::unique_ptr<CMDC> m_own;
  CMDC* m_memory = nullptr;
};

class CListHeaderCtrl : public CHeaderCtrl {
 public:
  CListHeaderCtrl() = default;

  // Each value is kept for the next paint; none repaints.
  void SetBkColor(COLORREF color) { m_bk = color; }
  void SetSplitterColor(COLORREF color) { m_splitter = color; }
  void SetTextColor(COLORREF color) { m_text = color; }
  void SetHeaderFont(CFont* font) { m_font = font; }
  COLORREF GetBkColor() const { return m_bk; }
  COLORREF GetSplitterColor() const { return m_splitter; }
  COLORREF GetTextColor() const { return m_text; }
  CFont* GetHeaderFont() const { return m_font; }
  int GetHeight() const { return m_height; }

  // The column and direction of the triangle (column -1: none).
  void SetSortMark(const SortParam& mark) { m_sortMark = mark; }
  const SortParam& GetSortMark() const { return m_sortMark; }
  void ClearSortMark() { m_sortMark.column = -1; }

  // Double clicks on the header are dropped (no sizing of a column to
  // its contents).
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawSortTriangle(CDC& dc, CRect itemRect) const;

  SortParam m_sortMark;
  KeptBitmap m_paintBuffer;
  int m_height = 23;
  COLORREF m_splitter = RGB(182, 211, 229);
  COLORREF m_text = RGB(0, 0, 0);
  COLORREF m_bk = RGB(0, 0, 0);
  CFont* m_font = nullptr;
};

class CSortListCtrl : public CListCtrl, public CCustomBorder {
 public:
  CSortListCtrl();

  // Whether a click on a header item may sort (only while the flag is
  // set); default TRUE.
  virtual BOOL IsColumnSortable(int column);
  // After a sort: for every new row position, the row's position before.
  virtual void OnRowsReordered(const std::vector<int>& oldPositions);

  // Sorts by a column: kSortAscending, kSortDescending or kSortToggle
  // (the column's stored direction turned round).
  void SortColumn(int column, int direction);
  // Stores a direction in a header item (its lParam and sort image); a
  // direction outside -1..1 toggles the stored one. Returns the direction
  // stored, or kSortStateUnreadable.
  static int SetHeaderSortState(CHeaderCtrl* header, int column, int direction);
  // Empty, or a '-' or digit followed by digits, ',', '-' and '.'.
  static BOOL IsNumericText(const CString& text);
  // The comparison of the list-view sort; a and b are the rows' positions
  // before the sort.
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sortParam);
  // The number a numeric cell stands for: a leading '-' is its sign,
  // thousands separators and the separators of dates are left out.
  static double NumericValue(const CString& text);

  void SetSortable(bool sortable) { m_sortable = sortable; }
  bool IsSortable() const { return m_sortable; }
  const SortParam& GetSortParam() const { return m_sortParam; }

  // The frame in the scheme colours "clrbk", "clrFrameBorder", "clrbk"
  // and "clrEditDisable"; repaints without erasing.
  void LoadBorderColors();
  // Attaches the frame, joins the colour-scheme group, loads the colours.
  void Attach(HWND hwnd) override;

 protected:
  void PreSubclassWindow() override;
  // The frame's procedure lies right under the list's own: while the frame
  // is the list's, its work is done here, without the window lookups of
  // the procedure call.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  SortParam m_sortParam;
  bool m_sortable = true;

 private:
  // The texts of the sort column by pre-sort position, for CompareRows.
  std::vector<CString> m_sortTexts;
};

class CListControl : public CSortListCtrl {
 public:
  // A text colour (and a background colour) of one cell, or of a whole
  // row when column is -1.
  struct GridColor {
    int row;
    int column;
    COLORREF text;
    COLORREF background;
  };
  // What the list knows of a column; derived lists extend it.
  struct ColumnInfo {
    virtual ~ColumnInfo() = default;
    int index = 0;
    bool hidden = false;
  };

  CListControl();
  ~CListControl() override;

  // May change the drawing format of one cell from its text.
  virtual void AdjustCellFormat(UINT& format, const CString& text);
  virtual ColumnInfo* NewColumnInfo();
  // Draws one cell's content (the cell's text by default).
  virtual void DrawCellText(CDC* dc, CRect rect, int column, int row);
  // Whether DrawCellText draws only inside the rectangle it is given (a
  // text is clipped to it); a row's cells may then be filled at once.
  virtual bool CellTextStaysInside() const;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Notes when a row may have been given item data.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void SetOddRowColor(COLORREF color);
  void SetEvenRowColor(COLORREF color);
  void SetSelectedColor(COLORREF color);
  // Redraws the list's frame as well.
  void SetGridLineColor(COLORREF color);
  void SetBorderColor(COLORREF color) { m_border = color; }
  void SetTextFormat(UINT format) { m_textFormat = format; }
  // Sets the row height and has the list measure its rows again.
  void SetItemHeight(int height);
  // The font of the rows and of the header; null: the window's own font.
  void SetListFont(CFont* font);
  void SetOwnItemData(bool own) { m_ownItemData = own; }
  // How owned item data is freed: `delete` of a T.
  template <class T>
  void SetOwnedItemType() {
    m_freeItemData = [](void* data) { delete static_cast<T*>(data); };
  }
  void SetKeyNotify(bool enter, bool arrows) {
    m_notifyEnter = enter;
    m_notifyArrows = arrows;
  }
  COLORREF GetOddRowColor() const { return m_odd; }
  COLORREF GetEvenRowColor() const { return m_even; }
  COLORREF GetSelectedColor() const { return m_selected; }
  COLORREF GetGridLineColor() const { return m_gridLine; }
  COLORREF GetBorderColor() const { return m_border; }
  UINT GetTextFormat() const { return m_textFormat; }
  int GetItemHeight() const { return m_itemHeight; }
  CFont* GetListFont() const { return m_listFont; }
  bool OwnsItemData() const { return m_ownItemData; }
  CListHeaderCtrl& GetListHeader() { return m_header; }

  // Rows.
  int InsertItemWithData(int row, DWORD_PTR data);
  void* GetRowData(int row) const;
  // Deletes the row and, while the list owns item data, frees the row's.
  BOOL DeleteItem(int row);
  // Every row, last first; clears the header's triangle.
  BOOL DeleteAllItems();
  int GetSelectedCount() const;
  int GetColumnCount() const;
  // A column's caption (up to 255 bytes), format and width; false when
  // the column cannot be read.
  struct ColumnLook {
    CString caption;
    int format = 0;
    int width = 0;
  };
  bool ReadColumn(int column, ColumnLook& look) const;
  // kCellLeft, kCellRight or kCellCentre by the header item's alignment.
  UINT GetColumnFormat(int column) const;

  // Cell colours.
  GridColor* FindCellColor(int row, int column);
  void StoreCellColor(int row, int column, COLORREF text, COLORREF background);
  void SetCellColor(int row, int column, COLORREF text, COLORREF background);
  void SetCellColor(int row, const CString& key, COLORREF text, COLORREF background);
  void ClearCellColors();
  size_t CellColorCount() const;
  void ClearSortMark() { m_header.ClearSortMark(); }

  // Column keys.
  ColumnInfo* GetColumnInfo(int column) const;
  // Hidden, or without a column info.
  bool IsColumnLocked(int column) const;
  ColumnInfo* FindColumnInfo(const CString& key) const;
  CString GetColumnKey(int column) const;
  // The column index of the key, -1 when unknown.
  int FindColumnById(const CString& key) const;
  void HideColumn(const CString& key);
  void ClearColumnInfos();
  CString GetCellTextById(int row, const CString& key) const;
  // The first row from `startRow` whose keyed cell equals the text; -1.
  int FindRowByCellText(const CString& key, const CString& text, int startRow) const;

  void OnRowsReordered(const std::vector<int>& oldPositions) override;

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Report view with owner-drawn rows and full-row selection, header
  // subclassed once; a created list also gets check boxes.
  void SetUpList(bool created);
  void Repaint();
  // Enters one column info per key, in column order.
  void AddColumnInfo(const CString& key, int index);
  void SendRowNotify(int code, int row);

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnDestroy();
  afx_msg void MeasureItem(LPMEASUREITEMSTRUCT measure);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanging(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 protected:
  void RemeasureRows();
  // The list font when it has a handle, else the window's font.
  HFONT DrawingFont() const;
  // A one-pixel line of the grid-line colour along the row's last line.
  void DrawRowSeparator(CDC& dc, const CRect& rowRect) const;

  COLORREF m_odd = RGB(255, 255, 255);
  COLORREF m_even = RGB(239, 242, 248);
  COLORREF m_selected = RGB(206, 231, 250);
  COLORREF m_gridLine = RGB(147, 189, 226);
  COLORREF m_border = RGB(255, 255, 255);
  CListHeaderCtrl m_header;
  bool m_headerSubclassed = false;
  int m_itemHeight = 16;
  UINT m_textFormat = DT_SINGLELINE | DT_WORDBREAK | DT_VCENTER;
  std::map<CString, ColumnInfo*> m_columnsByKey;
  std::vector<ColumnInfo*> m_columns;
  std::vector<GridColor> m_cellColors;
  mutable std::mutex m_cellLock;
  CFont* m_listFont = nullptr;
  bool m_notifyEnter = false;
  bool m_notifyArrows = false;
  // While the list tells its parent of an Enter or arrow key, whose record
  // is shorter than a click's.
  bool m_sendingRowNotify = false;
  bool m_ownItemData = true;
  void (*m_freeItemData)(void*) = nullptr;
  // Whether an item-data value other than 0 has been given to a row since
  // the list was last emptied; when not, there is nothing to free.
  bool m_rowsMayHoldData = false;
  // Where each column's cells lie and how their text is aligned.
  struct PaintColumns {
    struct Cell {
      bool valid = false;
      int left = 0, right = 0, topOffset = 0, bottomOffset = 0;
      UINT format = 0;
    };
    std::vector<Cell> cells;
    CRect client;
    bool measured = false;
    // The cells on screen side by side, from runLeft to runRight, all
    // level with each other.
    bool oneRun = false;
    int runLeft = 0, runRight = 0, runTopOffset = 0, runBottomOffset = 0;
    // While painting: the colour the list view filled the rows with.
    COLORREF listBackground = CLR_NONE;
  };
  const PaintColumns& ColumnsForRow(int row, const CRect& rowRect);
  void FindCellRun(PaintColumns& columns, const CRect& rowRect);
  PaintColumns m_paintColumns;
  bool m_painting = false;
  // The bitmap the rows are painted into.
  KeptBitmap m_paintBuffer;
};

// The notification a list sends its parent for the Enter and arrow keys.
struct ListRowNotify {
  NMHDR header;
  int row;
};
