#pragma once
// The parameter grid of the formula edit dialog: a report list of rows
// (number, name, minimum, maximum, current value, step) whose cells are
// edited in place. A click on a cell, F2 or Enter opens an edit over it;
// Enter, Tab and leaving the edit keep the text (Tab goes on to the next
// cell, from the last column to the next row's name); Esc drops it.
#include <afxcmn.h>

class CParamGrid;

// The edit over a cell; it hands its keys to the grid.
class CParamCellEdit : public CEdit {
 public:
  explicit CParamCellEdit(CParamGrid& grid) : m_grid(grid) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CParamGrid& m_grid;
};

class CParamGrid : public CListCtrl {
 public:
  CParamGrid() : m_edit(*this) {}
  ~CParamGrid() override;
  // The columns that can be edited: 1 (name) to the last.
  void SetEditableColumns(int first, int last) {
    m_nFirstColumn = first;
    m_nLastColumn = last;
  }
  // Opens the edit over a cell; false for a cell that cannot be edited.
  bool BeginEdit(int row, int column);
  // Closes the edit, keeping its text in the cell when commit is set.
  void EndEdit(bool commit);
  // Keeps the edit's text and opens the next cell.
  void EditNextCell();
  bool IsEditing() const { return m_nRow >= 0; }
  int EditRow() const { return m_nRow; }
  int EditColumn() const { return m_nColumn; }
  CEdit& CellEdit() { return m_edit; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int CurrentRow() const;

  CParamCellEdit m_edit;
  int m_nFirstColumn = 1;
  int m_nLastColumn = 5;
  int m_nRow = -1;         // the row being edited, -1 without an edit
  int m_nColumn = 1;       // the column being (or last) edited
  bool m_bEnding = false;  // while EndEdit runs (the edit loses the focus)
};
