#pragma once
// The client's list controls: a report list with per-cell colours, row
// colours, a default text format and row height (CListControl), its
// extended form with coloured scroll bars and column files (CListCtlEx), and
// the header that paints with the list's colours (CListHeaderCtrl).
#include <map>
#include <mutex>
#include <utility>

#include <afxcmn.h>

class CListHeaderCtrl : public CWnd {
public:
    // Each colour is kept for the header's next paint.
    void SetTextColor(COLORREF c) { m_text = c; }
    void SetBkColor(COLORREF c) { m_bk = c; }
    void SetSplitterColor(COLORREF c) { m_splitter = c; }
    COLORREF GetTextColor() const { return m_text; }
    COLORREF GetBkColor() const { return m_bk; }
    COLORREF GetSplitterColor() const { return m_splitter; }

private:
    COLORREF m_text = RGB(0, 0, 0);
    COLORREF m_bk = RGB(255, 255, 255);
    COLORREF m_splitter = RGB(192, 192, 192);
};

class CListControl : public CListCtrl {
public:
    void SetCellColor(int row, int column, COLORREF text, COLORREF bk);
    // Removes every per-cell colour, under the list's own lock.
    void ClearCellColors();
    size_t CellColorCount() const;
    // Default drawing flags of the cells (a cell's own alignment goes over it).
    void SetTextFormat(UINT flags) { m_textFormat = flags; }
    UINT GetTextFormat() const { return m_textFormat; }
    // Sets the row height and has the list measure its rows again.
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_itemHeight; }
    // Row colours: stored, and the list is repainted.
    void SetEvenRowColor(COLORREF c);
    void SetOddRowColor(COLORREF c);
    void SetSelectedRowColor(COLORREF c);
    void SetBorderColor(COLORREF c) { m_border = c; }
    // Grid lines: stored, and the list's frame is repainted.
    void SetSplitterColor(COLORREF c);
    COLORREF GetEvenRowColor() const { return m_even; }
    COLORREF GetOddRowColor() const { return m_odd; }
    COLORREF GetSelectedRowColor() const { return m_selected; }
    COLORREF GetBorderColor() const { return m_border; }
    COLORREF GetSplitterColor() const { return m_splitter; }
    CListHeaderCtrl& GetListHeader() { return m_header; }

private:
    void Repaint(bool frame);

    mutable std::mutex m_cellLock;
    std::map<std::pair<int, int>, std::pair<COLORREF, COLORREF>> m_cellColors;
    UINT m_textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    int m_itemHeight = 0;
    COLORREF m_even = RGB(255, 255, 255);
    COLORREF m_odd = RGB(255, 255, 255);
    COLORREF m_selected = RGB(0, 120, 215);
    COLORREF m_border = RGB(128, 128, 128);
    COLORREF m_splitter = RGB(192, 192, 192);
    CListHeaderCtrl m_header;
};

class CListCtlEx : public CListControl {
public:
    // Both scroll bars: thumb and arrows, and background.
    void SetScrollBarColors(COLORREF thumb, COLORREF bk)
    {
        m_thumb = thumb;
        m_scrollBk = bk;
    }
    COLORREF GetScrollThumbColor() const { return m_thumb; }
    COLORREF GetScrollBkColor() const { return m_scrollBk; }

private:
    COLORREF m_thumb = RGB(192, 192, 192);
    COLORREF m_scrollBk = RGB(240, 240, 240);
};
