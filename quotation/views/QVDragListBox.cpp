// The drag list box of the settings dialogs.
#include "quotation/views/QVDragListBox.h"

#include <commctrl.h>

#include "quotation/chart/ChartSettings.h"

IMPLEMENT_DYNAMIC(CQVDragListBox, CDragListBox)

BEGIN_MESSAGE_MAP(CQVDragListBox, CDragListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int DragListItemFromPt(HWND list, POINT screenPoint, BOOL autoScroll) {
  using HitTest = int (*)(HWND, POINT, BOOL);
  // The initialiser runs once; the library is not freed afterwards, because the kept pointer would
  // then lead into unloaded code.
  static HitTest found = [] {
    HMODULE library = LoadLibraryA("comctl32.dll");
    auto f = library ? reinterpret_cast<HitTest>(GetProcAddress(library, "LBItemFromPt")) : nullptr;
    return f ? f : static_cast<HitTest>(::LBItemFromPt);
  }();
  return found(list, screenPoint, autoScroll);
}

void CQVDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

void CQVDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  DrawInsert(-1);
  int target = DragListItemFromPt(m_hWnd, pt, TRUE);
  // Inserting before the entry that follows the source would leave the order as it is, so that
  // target is dropped too.
  if (nSrcIndex == -1 || target == -1 || target == nSrcIndex || target == nSrcIndex + 1) return;
  CString text;
  // Text and data are read first, since deleting the entry discards both.
  GetText(nSrcIndex, text);
  const DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString(nSrcIndex);
  // Deleting the source moves later entries up by one. In A B C D, dragging 0 onto 3 lowers the
  // target to 2 and gives B C A D.
  if (nSrcIndex < target) --target;
  target = InsertString(target, text);
  SetItemData(target, data);
  SetCurSel(target);
}

void CQVDragListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  // An empty list reports item -1, which is unsigned in the structure and shows as negative only
  // after the cast.
  if (!draw || static_cast<int>(draw->itemID) < 0 || !draw->itemData) return;
  const auto* record = reinterpret_cast<const DragListRecord*>(draw->itemData);
  CDC* dc = CDC::FromHandle(draw->hDC);
  CRect item(draw->rcItem);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect text = item;
  if (m_nListMode == 3) {
    text.left += 18;
    CImageList& images = GetPublicData()->GetImageList();
    // Image 12 needs at least 13 images; without them the text keeps its 18 pixel indent.
    if (images.GetSafeHandle() && images.GetImageCount() > 12)
      images.Draw(dc, 12, CPoint(item.left, item.top), ILD_TRANSPARENT);
  }
  if (record->text && *record->text) {
    CFont* oldFont = dc->SelectObject(GetFont());
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    text.left += 2;
    dc->DrawText(record->text, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColour);
    if (oldFont) dc->SelectObject(oldFont);
  }
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  // A change of focus alone touches neither frame. Losing the selection paints the old frame over
  // in white, as the background is not refilled here.
  if (selected && (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CBrush frame(SelectionFrame);
    dc->FrameRect(&item, &frame);
  } else if (!selected && (draw->itemAction & ODA_SELECT)) {
    CBrush frame(RGB(255, 255, 255));
    dc->FrameRect(&item, &frame);
  }
  dc->SetBkMode(oldMode);
}

void CQVDragListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  // The height is one line of the list's own font, which must be selected before measuring.
  if (!measure) return;
  CClientDC dc(this);
  CFont* oldFont = dc.SelectObject(GetFont());
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  if (oldFont) dc.SelectObject(oldFont);
  measure->itemHeight = metrics.tmHeight + metrics.tmExternalLeading;
}

void CQVDragListBox::OnLButtonDown(UINT flags, CPoint point) {
  if (m_nListMode == 2 && m_pOwner) {
    BOOL outside = TRUE;
    const int hit = static_cast<int>(ItemFromPoint(point, outside));
    const int selected = GetCurSel();
    // This must come before the base class handles the press, as that moves the selection. With
    // nothing selected the owner receives -1.
    if (!outside && hit != selected) m_pOwner->KeepEditsOf(selected);
  }
  CDragListBox::OnLButtonDown(flags, point);
}

void CQVDragListBox::OnLButtonDblClk(UINT flags, CPoint point) {
  CDragListBox::OnLButtonDblClk(flags, point);
  if ((m_nListMode == 1 || m_nListMode == 3) && m_pOwner) m_pOwner->MoveSelectedToOtherList(this);
}
