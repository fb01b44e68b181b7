/*
 * Extends a toolbar's customize dialog from inside its window procedure. On WM_INITDIALOG it adds
 * a label-mode box below the existing controls and makes the window taller to fit; later choices
 * in the box go to the toolbar. The two button lists are measured and drawn here, each row's
 * packed item data being decoded into a record index, an image and flags before drawing. Messages
 * not answered here go on to the base window.
 */
#include "quotation/controls/bars/CustomizeDialog.h"

#include "quotation/controls/bars/ToolBarEx.h"

namespace {
// A row's position is the label mode itself: the box's selection index is stored and passed on
// unchanged, so reordering the rows changes their meaning.
const char* const kLabelRows[] = {"显示文字标签", "选择性地将文字置于右侧", "无文字标签"};
bool IsButtonList(UINT id) { return id == TBCUSTOM_AVAILABLE || id == TBCUSTOM_CURRENT; }
}  // namespace

IMPLEMENT_DYNAMIC(CCustomizeDialog, CWnd)

CCustomizeDialog::CCustomizeDialog(CToolBarEx* toolBar, int labelMode, int iconSize)
    : m_pToolBar(toolBar), m_labelMode(labelMode), m_iconSize(iconSize) {
  ReadColours();
}

void CCustomizeDialog::ReadColours() {
  m_clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_clrText = ::GetSysColor(COLOR_BTNTEXT);
  m_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_clrFace = ::GetSysColor(COLOR_BTNFACE);
  m_clrGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  m_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

// Zero selects the small button image, any other size the large one.
CSize CCustomizeDialog::ImageSize() const { return m_iconSize ? g_largeButtonImage : g_smallButtonImage; }

void CCustomizeDialog::SetLabelMode(int mode) {
  m_labelMode = mode;
  // Before the dialog is initialised the box has no window; the stored mode is then selected when
  // OnInitDialog creates it.
  if (m_labelBox.m_hWnd) m_labelBox.SetCurSel(mode);
}

void CCustomizeDialog::SetIconSize(int size) {
  m_iconSize = size;
  if (!m_iconBox.m_hWnd) return;
  m_iconBox.SetCurSel(size);
  for (UINT id : {UINT(TBCUSTOM_AVAILABLE), UINT(TBCUSTOM_CURRENT)}) {
    if (CWnd* list = GetDlgItem(id)) {
      list->SendMessage(LB_SETITEMHEIGHT, 0, ImageSize().cy + 6);
      list->Invalidate();
    }
  }
}

// Unpacks two layouts of the high word. If it is a valid record index it is taken as such:
// 0x00030005 with ten records is record 3, image 5. Otherwise it holds flags with the record in
// its low byte: 0x4002 is a dimmed record 2.
CCustomizeDialog::ItemData CCustomizeDialog::Decode(DWORD data) const {
  ItemData d{};
  const short high = short(HIWORD(data));
  // The cast to short keeps the sign, so a low word of 0xFFFF becomes image -1 and no image is
  // drawn.
  d.image = short(LOWORD(data));
  const int records = m_pToolBar ? int(m_pToolBar->m_buttons.GetSize()) : 0;
  if (high >= 0 && high < records) {
    d.record = high;
    return d;
  }
  const WORD flags = HIWORD(data);
  d.separator = (flags & 0x2000) != 0;
  // Dimmed is either the 0x4000 bit or 0x8000 and 0x2000 together; the latter pair therefore marks
  // a dimmed separator.
  d.dimmed = (flags & 0x4000) != 0 || (flags & 0xA000) == 0xA000;
  d.record = flags & 0xFF;
  // Drawing indexes the toolbar's buttons with this value, so a record beyond the end becomes -1.
  if (d.record >= records) d.record = -1;
  return d;
}

void CCustomizeDialog::OnInitDialog() {
  CRect client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  CFont* font = GetFont();
  // dialog units from the left edge and the bottom of the client area
  auto at = [&](int x, int y, int cx, int cy) {
    CRect r(x, y, x + cx, y + cy);
    ::MapDialogRect(m_hWnd, &r);
    // The client rectangle was read before the window grows, so its bottom is the lower edge of
    // the dialog's own controls, and the new ones start there.
    r.OffsetRect(client.left, client.bottom);
    return r;
  };
  m_labelCaption.Create("文字选项:", WS_CHILD | WS_VISIBLE, at(4, 2, 49, 8), this, 0xFFFF);
  // A control made in code does not take over the dialog's font by itself.
  m_labelCaption.SetFont(font);
  m_labelBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, at(52, 0, 123, 50), this,
                    IDC_LABEL_MODE);
  m_labelBox.SetFont(font);
  for (const char* row : kLabelRows) m_labelBox.AddString(row);
  m_labelBox.SetCurSel(m_labelMode);
  CRect grow(0, 0, 0, 24);
  ::MapDialogRect(m_hWnd, &grow);
  // The extra height is 24 dialog units turned into pixels, plus 3 pixels; without it the new row
  // would lie outside the visible client area.
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow.bottom + 3, SWP_NOMOVE | SWP_NOZORDER);
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    CString name, caption;
    m_pToolBar->GetWindowText(name);
    if (!name.IsEmpty()) {
      GetWindowText(caption);
      SetWindowText(caption + " - " + name);
    }
  }
}

void CCustomizeDialog::DrawListItem(DRAWITEMSTRUCT* item) {
  // An item number of -1 means that an empty list is asking for its focus to be drawn; there is no
  // item data to decode.
  if (int(item->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  // Font, text colour and background mode all change below; the single RestoreDC at the end undoes
  // them.
  const int saved = dc->SaveDC();
  if (m_pToolBar && m_pToolBar->m_hWnd) dc->SelectObject(m_pToolBar->GetFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_clrText);
  const CRect r(item->rcItem);
  // The cell leaves 3 pixels on each side of the image: a 16-pixel image gives a cell of 22, and
  // the label starts at 27.
  const int w = ImageSize().cx + 6;
  CRect cell(r.left, r.top, r.left + w, r.bottom);
  CRect text(r.left + w + 5, r.top, r.right - 2, r.bottom);
  CRect right(r.left + w + 1, r.top, r.right, r.bottom);
  dc->FillSolidRect(&r, RGB(255, 255, 255));
  CRect face = cell;
  face.DeflateRect(1, 1);
  dc->FillSolidRect(&face, m_clrFace);
  dc->Draw3dRect(&cell, m_clrHilite, m_clrShadow);
  dc->FillSolidRect(&right, RGB(255, 255, 255));
  if (item->itemState & ODS_FOCUS) {
    CRect focus = right;
    focus.DeflateRect(2, 2);
    dc->Draw3dRect(&focus, RGB(0, 128, 255), RGB(0, 128, 255));
  }
  const ItemData d = Decode(DWORD(item->itemData));
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  CString label = "分割符";
  // Decode gives a record of 0 or more only when there is a toolbar, so the pointer needs no test
  // of its own here.
  if (!d.separator && d.record >= 0) label = m_pToolBar->m_buttons[d.record].text;
  if (d.separator && !d.dimmed) {
    CRect band = r;
    band.DeflateRect(3, 3);
    // Centres a line two pixels high: in a row from 0 to 22 the band is first 3 to 19, then 10 to
    // 12.
    band.top = band.top + band.Height() / 2 - 1;
    band.bottom = band.top + 2;
    dc->Draw3dRect(&band, m_clrShadow, m_clrHilite);
  } else if (!d.separator) {
    if (d.image >= 0) {
      // The reversed edge colours redraw the raised cell as a pressed one.
      if (selected) dc->Draw3dRect(&cell, m_clrShadow, m_clrHilite);
      const CSize image = ImageSize();
      if (m_pToolBar && m_pToolBar->m_images.GetSafeHandle())
        m_pToolBar->m_images.Draw(
            dc, d.image, CPoint(cell.left + (cell.Width() - image.cx) / 2, cell.top + (cell.Height() - image.cy) / 2),
            ILD_TRANSPARENT);
    }
    if (d.record >= 0 && (m_pToolBar->m_buttons[d.record].button.fsStyle & TBSTYLE_DROPDOWN)) {
      const int mark = ::GetSystemMetrics(SM_CXMENUCHECK);
      CRect arrow(text.right - mark, text.top + (text.Height() - mark) / 2, text.right,
                  text.top + (text.Height() - mark) / 2 + mark);
      dc->DrawFrameControl(&arrow, DFC_MENU, DFCS_MENUARROW);
      // The label gives up the arrow's width, so its ellipsis ends before the mark.
      text.right -= mark;
    }
  }
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  if (!d.dimmed) {
    dc->SetTextColor(m_clrText);
    dc->DrawText(label, &text, format);
  } else if (selected) {
    dc->SetTextColor(m_clrFace);
    dc->DrawText(label, &text, format);
  } else {
    CRect embossed = text;
    // A light copy one pixel down and to the right, with the gray text over it, gives the embossed
    // look of a disabled label.
    embossed.OffsetRect(1, 1);
    dc->SetTextColor(m_clrHilite);
    dc->DrawText(label, &embossed, format);
    dc->SetTextColor(m_clrGrayText);
    dc->DrawText(label, &text, format);
  }
  dc->RestoreDC(saved);
}

LRESULT CCustomizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_LABEL_MODE && HIWORD(wParam) == CBN_SELENDOK) {
        m_labelMode = m_labelBox.GetCurSel();
        // The box already shows the choice; the stored mode and the toolbar are brought into line
        // with it.
        if (m_pToolBar) m_pToolBar->SetLabelMode(m_labelMode, true);
        return 0;
      }
      break;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item && item->CtlType == ODT_LISTBOX && IsButtonList(item->CtlID)) {
        // The same sum as in SetIconSize, so rows keep one height whether measured by the list or
        // set later: an image 16 high gives 22.
        item->itemHeight = ImageSize().cy + 6;
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item && item->CtlType == ODT_LISTBOX && IsButtonList(item->CtlID)) {
        DrawListItem(item);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORLISTBOX:
      // The list's empty area gets the same white that DrawListItem puts behind the rows.
      if (IsButtonList(UINT(::GetDlgCtrlID(HWND(lParam))))) return LRESULT(::GetStockObject(WHITE_BRUSH));
      break;
    case WM_SYSCOLORCHANGE:
      ReadColours();
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
