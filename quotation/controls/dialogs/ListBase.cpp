/*
 * Runs an owner-drawn report list whose kind number decides how user input reaches other windows.
 * WindowProc sends double clicks to Activate, the keys of kinds other than 20 to OnKeyDown, and
 * moves with the left button held to TrackDrag. These report to the parent or grandparent through
 * SendMessage, which returns only after the receiver is done, so pointers to local variables can
 * be passed. DrawItem paints a whole row itself, and OnChildNotify answers notifications reflected
 * by the parent. Image 1 marks a checked row, a rule that ToggleRow and CollectCheckedItems share.
 */
#include "quotation/controls/dialogs/ListBase.h"

#include <algorithm>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/MessagePump.h"

IMPLEMENT_DYNAMIC(CQelListCtrlBase, CListCtrl)

namespace {
UINT CompileDragData() { return RegisteredMessage(MessageId::CompileDragData); }
}  // namespace

// Tries prefixes from the full length down, so the first that fits is the longest. With characters
// 6 pixels wide and 50 pixels available, 8 of 12 characters fit, and the result is the first 4
// plus the dots. For n of 1 to 3 the result can be wider than the space, and DrawItem's clip
// rectangle then cuts it.
CString ShortenToFit(const CString& text, int available, const std::function<int(const CString&)>& width) {
  if (width(text) <= available) return text;
  for (int n = text.GetLength(); n >= 1; n--) {
    if (width(text.Left(n)) > available) continue;
    if (n >= 4) return text.Left(n - 4) + "...";
    return text.Left(1) + "...";
  }
  return text;
}

CQelListCtrlBase::~CQelListCtrlBase() {
  DeleteAllItemData();
  if (m_imageList.m_hImageList) m_imageList.DeleteImageList();
}

void CQelListCtrlBase::DeleteAllItemData() {
  // The array holds void pointers, so the cast is needed for each record's CString to be
  // destroyed. Emptying the array afterwards lets both WM_DESTROY and the destructor call this.
  for (INT_PTR i = 0; i < m_itemData.GetSize(); i++) delete static_cast<ItemData*>(m_itemData[i]);
  m_itemData.RemoveAll();
}

// Appends a new record for each row whose image is 1. The caller must free these records, since
// they do not enter m_itemData. The result also counts entries that were in the array before the
// call.
INT_PTR CQelListCtrlBase::CollectCheckedItems(CPtrArray& out) {
  const int rows = GetItemCount();
  for (int row = 0; row < rows; row++) {
    char text[256] = "";
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!CListCtrl::GetItem(&item) || item.iImage != 1) continue;
    auto* data = new ItemData;
    data->text.Format("%s", text);
    data->param = item.lParam;
    out.Add(data);
  }
  return out.GetSize();
}

// Works from the selection mark, not from a click position, and does nothing without a marked row.
// The kind picks the message, the receiver and what the LPARAM carries: a constant, the row's item
// data, or a pointer to a local that the receiver must not keep.
void CQelListCtrlBase::Activate() {
  CWnd* parent = GetParent();
  const int row = GetSelectionMark();
  if (!parent || row < 0) return;
  const DWORD_PTR data = GetItemData(row);
  switch (m_nListKind) {
    case 1:
    case 8:
      parent->SendMessage(QelListNotify, 515, 10);
      break;
    case 2:
      parent->SendMessage(QelListNotify, 2, LPARAM(data));
      break;
    case 4:
    case 16: {
      CString text = GetItemText(row, 0);
      parent->SendMessage(QelListNotify, 515, LPARAM(&text));
      break;
    }
    case 17:
      if (CWnd* grand = parent->GetParent()) grand->SendMessage(QelListNotify, 515, LPARAM(data));
      break;
    case 18:
    case 19: {
      LVITEM item{};
      item.mask = LVIF_IMAGE | LVIF_PARAM;
      item.iItem = row;
      if (CListCtrl::GetItem(&item)) parent->SendMessage(CompileDragData(), 515, LPARAM(&item));
      break;
    }
    case 21:
      parent->SendMessage(QelListNotify, 515, LPARAM(data));
      break;
    case 22:
      parent->SendMessage(QelListNotify, 22, LPARAM(data));
      break;
    case 23:
      parent->SendMessage(QelListNotify, 23, 0);
      break;
    default:
      break;
  }
}

void CQelListCtrlBase::SendCheckToggle(LVITEM& item) {
  if (CWnd* parent = GetParent()) parent->SendMessage(CompileDragData(), WPARAM(parent), LPARAM(&item));
}

bool CQelListCtrlBase::ToggleRow(int row, int forceImage) {
  LVITEM item{};
  item.mask = LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  if (!CListCtrl::GetItem(&item)) return false;
  // A negative forceImage flips the row: 0 becomes 1, and every other image becomes 0. Otherwise
  // the given image is set even if the row already has it, and the parent is still told.
  item.iImage = forceImage >= 0 ? forceImage : (item.iImage == 0 ? 1 : 0);
  // Only the image is written back. The mask is widened again afterwards so that the parent also
  // finds the lParam that GetItem read.
  item.mask = LVIF_IMAGE;
  if (!SetItem(&item)) return false;
  item.mask = LVIF_IMAGE | LVIF_PARAM;
  SendCheckToggle(item);
  return true;
}

void CQelListCtrlBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_nListKind == 18 || m_nListKind == 19) {
    if (key == VK_SPACE) {
      const int row = GetSelectionMark();
      if (row < 0) return;
      ToggleRow(row, -1);
    } else if (key == 'A') {
      const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
      if (ctrl || shift) {
        // Ctrl+A checks every row and Shift+A unchecks them; with both held, Ctrl wins. The parent
        // gets one message per row.
        const int image = ctrl ? 1 : 0;
        for (int row = 0; row < GetItemCount(); row++) ToggleRow(row, image);
      }
    }
  } else if (m_nListKind == 21) {
    CWnd* parent = GetParent();
    // Keys 32 to 41, which include space, paging and the arrows, stay with the list; a parent view
    // receives the others as well as the list.
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CView)) && (key < 32 || key > 41))
      parent->SendMessage(WM_KEYDOWN, key, LPARAM((flags << 16) | repeat));
  }
  CListCtrl::DefWindowProc(WM_KEYDOWN, key, LPARAM((flags << 16) | repeat));
}

int CQelListCtrlBase::TrackDrag(UINT, CPoint) {
  CRect window;
  GetWindowRect(&window);
  SetCapture();
  int dx = 0, dy = 0;
  MSG msg;
  // A private message loop runs until the button is released, the right button or Escape is
  // pressed, another window takes the capture, or NextMessage returns false. Other keys are
  // swallowed meanwhile.
  while (::GetCapture() == m_hWnd && messagepump::NextMessage(msg)) {
    if (msg.message == WM_KEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) break;
    if (msg.message == WM_MOUSEMOVE) {
      POINT cursor;
      ::GetCursorPos(&cursor);
      const bool inside = window.PtInRect(cursor);
      HCURSOR shape =
          ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(inside ? QelDragInsideCursor : QelDragOutsideCursor));
      if (shape) ::SetCursor(shape);
      // WPARAM 0 reports the position while dragging outside the list, and 1 below reports the
      // drop. Both carry screen coordinates, as does the window rectangle tested against them.
      if (!inside && m_nListKind == 8 && GetParent()) GetParent()->SendMessage(CompileDragData(), 0, LPARAM(&cursor));
      POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ::MapWindowPoints(msg.hwnd, m_hWnd, &client, 1);
      POINT local = cursor;
      ScreenToClient(&local);
      dx = client.x - cursor.x;
      dy = client.y - cursor.y;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The offsets stay 0 until a mouse move arrives, so a press and release without movement is not
  // a drop. Escape and the right button fail the last test.
  if (!window.PtInRect(cursor) && dx != 0 && dy != 0 && msg.message == WM_LBUTTONUP) {
    if (m_nListKind == 8 && GetParent()) GetParent()->SendMessage(CompileDragData(), 1, LPARAM(&cursor));
  } else {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
  return 0;
}

void CQelListCtrlBase::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const int saved = dc->SaveDC();
  const int row = int(item->itemID);
  CRect rect(item->rcItem);
  CRect icon;
  int iconEdge = 0;
  // If this row has no icon rectangle, row 0 supplies the icon edge, so that text still lines up.
  if (GetItemRect(row, &icon, LVIR_ICON) || GetItemRect(0, &icon, LVIR_ICON)) iconEdge = icon.right;
  dc->SetBkMode(TRANSPARENT);
  CBrush back(GetBkColor());
  dc->FillRect(&rect, &back);
  LVITEM lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = row;
  CListCtrl::GetItem(&lv);
  CImageList* small = GetImageList(LVSIL_SMALL);
  bool drawn = false;
  if (small) drawn = small->Draw(dc, lv.iImage, rect.TopLeft(), ILD_TRANSPARENT);
  auto width = [&](const CString& s) { return GetStringWidth(s); };
  if (item->itemState & ODS_SELECTED) {
    const CString first = GetItemText(row, 0);
    const int left = rect.left + (drawn ? 16 : 0);
    // The frame is as wide as the text plus one and a half icon edges, but no wider than the
    // column: text of 40 with an edge of 18 gives 67.
    const int right = left + std::min(int(width(first) + 1.5 * iconEdge), GetColumnWidth(0));
    CBrush grey(RGB(218, 218, 218));
    CRect frame(left, rect.top, right, rect.bottom);
    dc->FrameRect(&frame, &grey);
  } else {
    dc->FillRect(&rect, &back);
  }
  // The image is drawn again because the fill for unselected rows has just covered the first one.
  if (small) small->Draw(dc, lv.iImage, rect.TopLeft(), ILD_TRANSPARENT);
  const COLORREF previous = dc->SetTextColor(GetTextColor());
  int start = rect.left + iconEdge;
  for (int column = 0;; column++) {
    const CString text = GetItemText(row, column);
    // The first empty cell ends the row, so cells to the right of it are not painted.
    if (text.IsEmpty()) break;
    LVCOLUMN col{};
    col.mask = LVCF_WIDTH;
    if (!GetColumn(column, &col)) break;
    const int pad = column == 0 ? 4 : 6;
    int available = col.cx - pad;
    // With the row at 0, an icon edge of 18 and a first column of 100, 78 pixels remain, the text
    // starts at 22 and the next column at 100.
    if (start == rect.left + iconEdge && column == 0) available -= iconEdge;
    const CString shown = ShortenToFit(text, available, width);
    CRect clip(start, rect.top, start + std::max(available, 0), rect.bottom);
    dc->ExtTextOut(start + pad, rect.top + 2, ETO_CLIPPED, &clip, shown, nullptr);
    start += pad + available;
    // In the hot row only the first column keeps the list's text colour; the others use the colour
    // the DC came with.
    if (column == 0 && row == int(SendMessage(LVM_GETHOTITEM))) dc->SetTextColor(previous);
  }
  dc->RestoreDC(saved);
}

BOOL CQelListCtrlBase::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header) return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  if (header->code == NM_CUSTOMDRAW) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    LRESULT r = 0;
    // Without this answer to the first stage, the control would send no item stage, and the
    // colours below would not be applied.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) r = CDRF_NOTIFYITEMDRAW;
    else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && (m_nListKind == 21 || m_nListKind == 22)) {
      draw->clrText = GetTextColor();
      draw->clrTextBk = m_crItemBk;
    }
    if (result) *result = r;
    return TRUE;
  }
  if (header->code == LVN_ITEMCHANGED) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
    // Reports only a change that gives a row focus and selection together. A left button press
    // clears m_bSuppressSelect before the control handles the click, so clicks are reported.
    if (m_bNotifySelect && !m_bSuppressSelect && change->uNewState == (LVIS_FOCUSED | LVIS_SELECTED) &&
        change->iItem != -1 && m_nListKind == 21 && GetParent())
      GetParent()->SendMessage(QelListNotify, 515, LPARAM(GetItemData(change->iItem)));
    if (result) *result = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CQelListCtrlBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CListCtrl::WindowProc(message, wParam, lParam) == -1) return -1;
      if (!m_imageList.m_hImageList) m_imageList.Create(QelListImages, 16, 0, RGB(255, 0, 0));
      // A zero WPARAM means no mask, so this replaces all extended styles instead of adding one.
      SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_HEADERDRAGDROP);
      return 0;
    }
    case WM_DESTROY:
      DeleteAllItemData();
      break;
    case WM_LBUTTONDBLCLK: {
      LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
      Activate();
      return r;
    }
    case WM_KEYDOWN:
      if (m_nListKind == 20) {
        CWnd* parent = GetParent();
        CWnd* grand = parent ? parent->GetParent() : nullptr;
        if (grand) {
          // The LPARAM carries the grandparent's window object, not the usual key data, so the
          // receiver must not read a repeat count from it.
          grand->SendMessage(WM_KEYDOWN, wParam, LPARAM(grand));
          return 0;
        }
        break;
      }
      OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_CHAR:
      if (m_nListKind == 20) {
        if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CHAR, wParam, LPARAM(this));
        return 0;
      }
      if (m_nListKind == 21) {
        CWnd* main = AfxGetMainWnd();
        if (main && ::IsWindow(main->m_hWnd))
          if (auto* frame = dynamic_cast<CFrameWnd*>(main))
            if (CFrameWnd* active = frame->GetActiveFrame()) active->SendMessage(WM_CHAR, wParam, lParam);
      }
      break;
    case WM_LBUTTONDOWN:
      m_bSuppressSelect = FALSE;
      break;
    case WM_MOUSEMOVE: {
      const BYTE k = m_nListKind;
      // A drag starts only on a marked row that is selected. TrackDrag here returns 0; the
      // double-click path below serves an override that returns nonzero.
      if (m_bDragEnabled && (wParam & MK_LBUTTON) && k != 4 && k != 16 && k != 17 && k != 21) {
        const int row = GetSelectionMark();
        if (row >= 0 && (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) {
          if (TrackDrag(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) {
            CListCtrl::WindowProc(WM_LBUTTONDBLCLK, wParam, lParam);
            Activate();
          }
          return 0;
        }
      }
      break;
    }
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
