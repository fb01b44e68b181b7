/*
 * Shows the line studies of one chart figure in a modal dialog and turns its buttons into commands
 * on that figure. The list box keeps its own rows beside the strings of the window control, and
 * drawing reads the rows by the control's item index. The dialog maps a selected row back to a
 * study by position in the figure's vector at the moment of the click. The installed callback
 * first checks that the notified record belongs to the page, then runs the dialog with the page as
 * both view and parent.
 */
#include "quotation/tools/DrawObjListDlg.h"

#include <algorithm>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Pane.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"

const char* const CDlgDrawObjList::Title = "画线列表";

namespace {
constexpr int RowHeight = 18;
constexpr int SampleWidth = 40;
}  // namespace

// ---- the rows

void CDrawObjListBox::AddRow(const Row& row) {
  // The row goes into the vector even when there is no window yet; the control gets its string
  // only once it exists.
  rows_.push_back(row);
  if (GetSafeHwnd()) AddString(row.name);
}

void CDrawObjListBox::DeleteRow(int index) {
  // GetCurSel gives -1 when nothing is selected, and the check turns that into a no-op. Row and
  // string go together, so later indexes still agree.
  if (index < 0 || index >= RowCount()) return;
  rows_.erase(rows_.begin() + index);
  if (GetSafeHwnd()) DeleteString(static_cast<UINT>(index));
}

void CDrawObjListBox::RemoveAllRows() {
  rows_.clear();
  if (GetSafeHwnd()) ResetContent();
}

// The pointer leads into the vector and holds only until rows are next added or removed.
const CDrawObjListBox::Row* CDrawObjListBox::RowAt(int index) const {
  return index >= 0 && index < RowCount() ? &rows_[static_cast<size_t>(index)] : nullptr;
}

void CDrawObjListBox::MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = RowHeight; }

void CDrawObjListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list can ask for item -1 to draw its focus; that gives no row, and only the
  // background is painted.
  const Row* row = RowAt(static_cast<int>(item->itemID));
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  CRect box(item->rcItem);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&box, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (!row) return;
  // the sample of the study's pen, then its name
  CPen pen(row->pen.lopnStyle, std::max<int>(1, row->pen.lopnWidth.x), row->pen.lopnColor);
  CPen* old = dc->SelectObject(&pen);
  const int y = box.top + box.Height() / 2;
  dc->MoveTo(box.left + 4, y);
  dc->LineTo(box.left + 4 + SampleWidth, y);
  // The old pen goes back before the local pen is destroyed, because a GDI pen must not be deleted
  // while selected.
  dc->SelectObject(old);
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF colour = dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  CRect text = box;
  // The sample ends 44 pixels from the left edge and the name starts at 52, which leaves a gap of
  // 8.
  text.left += SampleWidth + 12;
  dc->DrawText(row->name, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(colour);
  dc->SetBkMode(mode);
}

// ---- the dialog

CDlgDrawObjList::CDlgDrawObjList(CQVMinuteFigure* figure, CQVView* view, CWnd* parent)
    : CQelBaseDialog(TemplateId, parent), figure_(figure), view_(view) {}

BOOL CDlgDrawObjList::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The list is attached before it is filled, since AddRow passes strings on only when the box has
  // a window.
  list_.SubclassDlgItem(ListId, this);
  FillList();
  list_.Invalidate();
  CenterWindow();
  return TRUE;
}

void CDlgDrawObjList::FillList() {
  list_.RemoveAllRows();
  if (!figure_) return;
  for (CLineStudy* study : figure_->lineStudies)
    if (study) list_.AddRow(CDrawObjListBox::Row{study->GetName(), study->GetPen()});
}

namespace {
// A figure without studies, or index -1 for no selection, gives null, which the button handlers
// take as nothing to do.
CLineStudy* StudyAt(CQVMinuteFigure* figure, int index) {
  if (!figure || index < 0 || index >= static_cast<int>(figure->lineStudies.size())) return nullptr;
  return figure->lineStudies[static_cast<size_t>(index)];
}
}  // namespace

void CDlgDrawObjList::OnProperties() {
  if (!figure_ || !view_ || !list_.GetSafeHwnd()) return;
  CLineStudy* study = StudyAt(figure_, list_.GetCurSel());
  if (study) figure_->SetActiveLineStudy(study, view_, 0, 0);
}

void CDlgDrawObjList::OnDelete() {
  if (!figure_ || !view_ || !list_.GetSafeHwnd()) return;
  const int index = list_.GetCurSel();
  // The study is looked up while the row is still selected; afterwards the row goes, and the
  // figure gets the pointer with command 2.
  CLineStudy* study = StudyAt(figure_, index);
  if (!study) return;
  list_.DeleteRow(index);
  figure_->SetActiveLineStudy(study, view_, 2, 0);
}

void CDlgDrawObjList::OnDeleteAll() {
  if (!figure_ || !view_) return;
  list_.RemoveAllRows();
  figure_->LineStudyCommand(view_, 3, 1);
}

LRESULT CDlgDrawObjList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case PropertiesId:
          OnProperties();
          return 0;
        case ListId:
          if (HIWORD(wParam) == LBN_DBLCLK) OnProperties();
          break;
        case DeleteId:
          OnDelete();
          return 0;
        case DeleteAllId:
          OnDeleteAll();
          return 0;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
      // the whole surface drags the dialog, as its caption does
      SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return 0;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- what the pages open

CQVMinuteFigure* FindPageFigure(CViewCutPage* page, const void* record) {
  // The record is compared as a bare address with the active pane and the page's objects, and
  // panes are asked whether they hold it. A record that none of them knows is never dereferenced
  // here.
  if (!page || !record) return nullptr;
  auto holds = [record](CQVBase* object) {
    auto* pane = dynamic_cast<CCutBase*>(object);
    return object == record || (pane && pane->HoldsFigure(record));
  };
  bool held = holds(page->activePane);
  for (CQVBase* object : page->objects) held = held || holds(object);
  // the record is known to be a figure of the page before it is taken as one
  return held ? dynamic_cast<CQVMinuteFigure*>(static_cast<CQVBase*>(const_cast<void*>(record))) : nullptr;
}

void InstallLineStudyList() {
  panedialogs::SetLineStudyList([](const void* record, CViewCutPage* page) {
    // only a figure the page holds: the record is the notification's argument
    CQVMinuteFigure* figure = FindPageFigure(page, record);
    if (!figure) return;
    CDlgDrawObjList dialog(figure, page, page);
    dialog.DoModal();
  });
}
