#pragma once
// CDlgDrawObjList, the line-study list ("画线列表", template 241): the line
// studies of one chart figure in the figure's order, each row its name
// drawn with a sample of its pen, and the buttons that open the selected
// study's properties, delete it, or delete every study. The figure's view
// is the dialog's parent; both stay the caller's. Main thread only.
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class CQVMinuteFigure;
class CQVView;
class CViewCutPage;

// The rows: a pen sample and the study's name.
class CDrawObjListBox : public CListBox {
 public:
  struct Row {
    CString name;
    LOGPEN pen;
  };
  void AddRow(const Row& row);
  void DeleteRow(int index);
  void RemoveAllRows();
  const Row* RowAt(int index) const;
  int RowCount() const { return static_cast<int>(rows_.size()); }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

 private:
  std::vector<Row> rows_;
};

class CDlgDrawObjList : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 241;
  static constexpr UINT ListId = 1201, PropertiesId = 1200, DeleteId = 106, DeleteAllId = 3, CloseId = IDCANCEL;
  static const char* const Title;  // "画线列表"

  CDlgDrawObjList(CQVMinuteFigure* figure, CQVView* view, CWnd* parent);

  BOOL OnInitDialog() override;
  // The selected row's study: its properties (the figure's command 0).
  void OnProperties();
  // The selected row goes, then the study at its place (command 2).
  void OnDelete();
  // Every row goes and the figure deletes every study (command 3, forced).
  void OnDeleteAll();
  // The rows from the figure's studies.
  void FillList();
  CDrawObjListBox& List() { return list_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CDrawObjListBox list_;
  CQVMinuteFigure* figure_;
  CQVView* view_;
};

// Gives the pages the list: a page's notification 30114 with one of its
// figures runs the dialog over that figure (anything else opens nothing).
void InstallLineStudyList();
// The figure a page's notification names, when it is one of the page's.
CQVMinuteFigure* FindPageFigure(CViewCutPage* page, const void* record);
