// Stand-in for the client's list controls until the client's controls are
// built: the list keeps its colours, format and row height, repaints as the
// real one does, and draws as the platform's report list.
#include "client/controls/ListControl.h"

void CListControl::SetCellColor(int row, int column, COLORREF text, COLORREF bk)
{
    std::lock_guard<std::mutex> g(m_cellLock);
    m_cellColors[{row, column}] = {text, bk};
}

void CListControl::ClearCellColors()
{
    std::lock_guard<std::mutex> g(m_cellLock);
    m_cellColors.clear();
}

size_t CListControl::CellColorCount() const
{
    std::lock_guard<std::mutex> g(m_cellLock);
    return m_cellColors.size();
}

void CListControl::Repaint(bool frame)
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    if (frame)
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    else
        Invalidate();
}

void CListControl::SetItemHeight(int height)
{
    m_itemHeight = height;
    // A changed frame makes the list measure its rows again.
    if (::IsWindow(GetSafeHwnd()))
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CListControl::SetEvenRowColor(COLORREF c)
{
    m_even = c;
    Repaint(false);
}

void CListControl::SetOddRowColor(COLORREF c)
{
    m_odd = c;
    Repaint(false);
}

void CListControl::SetSelectedRowColor(COLORREF c)
{
    m_selected = c;
    Repaint(false);
}

void CListControl::SetSplitterColor(COLORREF c)
{
    m_splitter = c;
    Repaint(true);
}
