/*
 * Shows chart settings as owner-drawn rows and edits them in place. InsertItem copies a record to
 * the heap and ties it to its row; DrawItem paints from that record and from the installed host. A
 * selection change runs OnCellClick, which edits options and fonts at once but only opens the
 * palette for colours, whose answer returns later as a message to OnPaletteMessage. Changes go to
 * the host, which is then asked to reapply the settings. A non-null m_pAlive turns the object into
 * a pop-up list that deletes itself with its window.
 */
#include "quotation/controls/dialogs/QVListBox.h"

#include <afxdlgs.h>

#include "quotation/controls/palette/ColorPalette.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
SettingsListHost* g_listHost = nullptr;
constexpr COLORREF kSelectionFrame = RGB(0, 125, 250);
constexpr WPARAM kDragChoice = 4102;
}  // namespace

// The flags are one static value, shared by all hosts that do not override this.
uint64_t& SettingsListHost::OptionFlags() {
  static uint64_t flags = 0;
  return flags;
}

// Callers need no null check, because a host that finds no settings answers until one is
// installed. The installed pointer is not owned, so it must stay valid or be reset with null.
SettingsListHost& GetSettingsListHost() {
  static SettingsListHost standIn;
  return g_listHost ? *g_listHost : standIn;
}
void SetSettingsListHost(SettingsListHost* host) { g_listHost = host; }

IMPLEMENT_DYNAMIC(CQVListBox, CListBox)

CQVListBox::CQVListBox() { m_images.Create(311, 16, 0, RGB(255, 0, 0)); }

CQVListBox::~CQVListBox() {
  RemoveAllItems();
  delete m_pPalette;
}

CQVListBox::ListData* CQVListBox::Record(int index) const {
  // The range check lets callers pass GetCurSel() straight in, since its -1 for no selection gives
  // null.
  if (!m_hWnd || index < 0 || index >= GetCount()) return nullptr;
  auto* record = static_cast<ListData*>(GetItemDataPtr(index));
  // The list box reports failure as LB_ERR cast to a pointer, which must become null before anyone
  // follows it.
  return record == reinterpret_cast<ListData*>(LB_ERR) ? nullptr : record;
}

int CQVListBox::InsertItem(int index, const ListData& item) {
  auto* record = new ListData(item);
  const int at = InsertString(index, record->text);
  // Both LB_ERR and LB_ERRSPACE are negative; no row exists then, so the copy is freed at once.
  if (at < 0) {
    delete record;
    return at;
  }
  SetItemDataPtr(at, record);
  // The row's item data only borrows the record; m_items owns it and frees it.
  m_items.Add(record);
  return at;
}

void CQVListBox::RemoveItem(int index) {
  // The record has to be fetched before the row goes, because afterwards the same index names the
  // next row. An index out of range gives null, for which the delete at the end does nothing.
  ListData* record = Record(index);
  DeleteString(index);
  for (INT_PTR i = 0; i < m_items.GetSize(); i++)
    if (m_items[i] == record) {
      m_items.RemoveAt(i);
      break;
    }
  delete record;
}

void CQVListBox::RemoveAllItems() {
  // The rows go with their records, so that no row points at a freed one.
  if (m_hWnd) ResetContent();
  // Freeing through m_items works without a window too, as when a pop-up deletes itself after its
  // window is gone.
  for (INT_PTR i = 0; i < m_items.GetSize(); i++) delete m_items[i];
  m_items.RemoveAll();
}

int CQVListBox::CellWidth(const ListData& item, bool forClicks) {
  // The width of "A" is measured once, on the first call with a window, and then kept.
  if (!m_nAWidth && m_hWnd) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    m_nAWidth = dc.GetTextExtent("A").cx;
    dc.SelectObject(old);
  }
  switch (item.kind) {
    case Heading:
    case JumpHeading:
      // Headings draw no cell, yet their first six "A" widths react to clicks: 48 pixels when "A"
      // is 8 wide.
      return forClicks ? 6 * m_nAWidth : 0;
    case Font:
      return 10 * m_nAWidth;
    case Option:
      // A flag's 18 pixels become 16 after DrawItem's one-pixel deflation, the width of one image
      // in m_images.
      return item.subKind == 1 ? 18 : 10 * m_nAWidth;
    default:
      return 60;
  }
}

void CQVListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  TEXTMETRIC tm{};
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  item->itemHeight = tm.tmHeight + tm.tmExternalLeading;
}

int CQVListBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  auto* a = reinterpret_cast<ListData*>(item->itemData1);
  auto* b = reinterpret_cast<ListData*>(item->itemData2);
  if (!a || !b) return 0;
  // Rows are ordered by value alone. Comparing rather than subtracting avoids overflow when two
  // values lie far apart.
  return a->value < b->value ? -1 : a->value > b->value ? 1 : 0;
}

void CQVListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list box that gets the focus asks for item -1 to be drawn.
  if (int(item->itemID) < 0 || GetCount() == 0) return;
  auto* record = reinterpret_cast<ListData*>(item->itemData);
  if (!record || record == reinterpret_cast<ListData*>(LB_ERR)) return;
  SettingsListHost& host = GetSettingsListHost();
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect row(item->rcItem);
  dc->SetBkMode(TRANSPARENT);
  CRect cell(row.left, row.top, row.left + CellWidth(*record, false), row.bottom);
  cell.DeflateRect(1, 1);
  const BYTE kind = record->kind;
  const bool panelKind = kind == Font || kind == Option || kind == Heading || kind == JumpHeading;
  CString text = record->text;
  // Colour and Inert rows show their value as a swatch, while font and option cells take the
  // panel's background.
  if (kind != Heading && kind != JumpHeading && cell.Width() > 0)
    dc->FillSolidRect(&cell, panelKind ? host.PanelBackground() : COLORREF(record->value));
  if (kind == Option && record->subKind == 1) {
    uint64_t bit = 0;
    CString name;
    // The tick follows the host's live flags, not record->value, so it stays right when a flag is
    // changed elsewhere. Only the low word of itemId is used to look a setting up.
    const bool set = host.FindOption(record->itemId & 0xFFFF, bit, name) && (host.OptionFlags() & bit);
    if (m_images.GetSafeHandle() && m_images.GetImageCount() > 1)
      m_images.Draw(dc, set ? 1 : 0, cell.TopLeft(), ILD_TRANSPARENT);
  } else if (kind == Font || kind == Option) {
    dc->DrawFrameControl(&cell, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT);
    dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc->DrawText(kind == Font ? "字体设置" : "设置", &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    uint64_t bit = 0;
    CString name;
    // The option's name is added to the local copy of the text; adding it to the record would
    // lengthen it at every repaint.
    if (kind == Option && host.FindOption(record->itemId & 0xFFFF, bit, name)) text += ": " + name;
  } else if (!panelKind && kind != Inert) {
    dc->DrawEdge(&cell, EDGE_RAISED, BF_RECT);
    COLORREF colour = 0;
    int penStyle = -1, penWidth = 0;
    // A pen style left at -1 means the setting has no pen, so no sample line is drawn. In the
    // 58-pixel cell the line runs from 11 to 46.
    if (host.FindColor(record->itemId & 0xFFFF, colour, penStyle, penWidth) && penStyle >= 0 && penWidth > 0) {
      CPen pen(penStyle, penWidth, colour);
      CPen* old = dc->SelectObject(&pen);
      const int y = cell.top + cell.Height() / 2;
      dc->MoveTo(cell.left + cell.Width() / 5, y);
      dc->LineTo(cell.left + cell.Width() * 4 / 5, y);
      dc->SelectObject(old);
    }
  }
  CRect textRect(cell.right + 2, row.top, row.right, row.bottom);
  if (kind == Heading || kind == JumpHeading) textRect.left = row.left + 2;
  // A Heading with item id 0 is a plain label in black; one with an id leads somewhere and takes
  // the heading colour.
  const bool headingColour = kind == JumpHeading || (kind == Heading && record->itemId != 0);
  dc->SetTextColor(headingColour ? host.HeadingText() : RGB(0, 0, 0));
  CFont* old = dc->SelectObject(GetFont());
  dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(old);
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    // A row losing the selection is framed in its background colour, which wipes out the selection
    // frame left on it.
    COLORREF frame = (item->itemState & ODS_SELECTED)           ? kSelectionFrame
                     : (kind == Heading || kind == JumpHeading) ? host.PanelBackground()
                                                                : RGB(255, 255, 255);
    if ((item->itemState & ODS_SELECTED) || (item->itemAction & ODA_SELECT)) dc->Draw3dRect(&row, frame, frame);
  }
}

void CQVListBox::RedrawRow(int index) {
  CRect r;
  if (GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

void CQVListBox::Changed() { GetSettingsListHost().ReapplySettings(); }

void CQVListBox::OnCellClick() {
  const int index = GetCurSel();
  ListData* record = Record(index);
  if (!record) return;
  CRect row;
  GetItemRect(index, &row);
  CRect cell(row.left, row.top, row.left + CellWidth(*record, true), row.bottom);
  // The parent hears of each selected row, even when the click missed the cell. It must not remove
  // the row while handling this, because the record is used again below.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_LIST_CELLCLICK, 0, LPARAM(record));
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  // Selection changes made with the arrow keys come here too; the cursor position decides whether
  // an editor opens.
  if (!cell.PtInRect(pt)) return;
  SettingsListHost& host = GetSettingsListHost();
  const int id = record->itemId & 0xFFFF;
  bool changed = false;
  switch (record->kind) {
    case JumpHeading:
      host.RunViewCommand(CommandActiveIndicator);
      return;
    case Heading:
    case Inert:
      return;
    case Option: {
      if (record->subKind == 1) {
        uint64_t bit = 0;
        CString name;
        if (!host.FindOption(id, bit, name)) return;
        // The flag is toggled: with flags 5 and bit 4 the first click leaves 1 and value 0, the
        // next gives 5 and value 4.
        host.OptionFlags() ^= bit;
        record->value = (host.OptionFlags() & bit) ? int(bit) : 0;
        changed = true;
      } else if (record->subKind == 2) {
        changed = host.RunParameterPage(this);
      }
      break;
    }
    case Font: {
      CString name;
      LOGFONT lf{};
      if (!host.FindFont(id, name, lf)) return;
      CFontDialog dialog(&lf, CF_SCREENFONTS, nullptr, this);
      if (dialog.DoModal() != IDOK) return;
      LOGFONT chosen{};
      dialog.GetCurrentFont(&chosen);
      host.SetFont(id, chosen);
      // The row is drawn from the record's text, so rewriting it is enough to show the new font,
      // for example " Title ( Arial,-12. ) ".
      record->text.Format(" %s ( %s,%i. ) ", (LPCSTR)name, chosen.lfFaceName, int(chosen.lfHeight));
      changed = true;
      break;
    }
    default: {
      COLORREF colour = 0;
      int penStyle = -1, penWidth = 0;
      if (!host.FindColor(id, colour, penStyle, penWidth)) return;
      // One palette exists at a time: the previous one lives until the next is opened or the list
      // is destroyed. Since the answer comes later by message, changed stays false here.
      delete m_pPalette;
      m_pPalette = new CFOPopupColorPaletteWnd;
      CRect anchor = cell;
      ClientToScreen(&anchor);
      m_pPalette->Create(WS_POPUP | WS_VISIBLE | 1, &anchor, this, colour, 300, 200);
      m_pPalette->SetSplit(penStyle >= 0, TRUE);
      break;
    }
  }
  RedrawRow(index);
  if (changed) Changed();
}

LRESULT CQVListBox::OnPaletteMessage(UINT message, WPARAM wParam) {
  // The answer is applied to the row selected when it arrives, so a row of another kind selected
  // meanwhile ignores it.
  const int index = GetCurSel();
  ListData* record = Record(index);
  if (!record || record->kind != Colour) return message == WM_LIST_REMOVEALL ? 0 : 1;
  SettingsListHost& host = GetSettingsListHost();
  const int id = record->itemId & 0xFFFF;
  COLORREF colour = 0;
  int penStyle = -1, penWidth = 0;
  const bool known = host.FindColor(id, colour, penStyle, penWidth);
  auto store = [&](COLORREF c) {
    record->value = int(c);
    // A colour unknown to the host changes only in the row's record.
    if (known) host.SetColor(id, c);
    RedrawRow(index);
  };
  switch (message) {
    case WM_PALETTE_CHOSEN:
    case WM_LIST_CELLCLICK:
    case WM_LIST_SETCOLOR2:
    case WM_LIST_SETCOLOR3:
      store(COLORREF(wParam));
      break;
    // Cancelling stores nothing, but the settings are still reapplied below.
    case WM_PALETTE_CANCELLED:
      break;
    case WM_PALETTE_MORE: {
      CColorDialog dialog(colour, CC_FULLOPEN, this);
      if (known && dialog.DoModal() == IDOK) store(dialog.GetColor());
      break;
    }
    case WM_PALETTE_LINESTYLE:
      if (known && host.RunPenStyleDialog(id, this)) RedrawRow(index);
      break;
  }
  Changed();
  return 1;
}

void CQVListBox::OnDoubleClick() {
  // On a settings page a double click acts as Enter, while in a pop-up Enter acts as a double
  // click. The m_pAlive tests on both sides keep the two methods from calling each other
  // endlessly.
  if (!m_pAlive) {
    OnKeyDown(VK_RETURN);
    return;
  }
  ListData* record = Record(GetCurSel());
  if (!record) return;
  // The text pointer belongs to the record, so a receiver that needs it after this call must copy
  // it.
  if (CWnd* view = GetSettingsListHost().ActiveView())
    view->SendMessage(RegisteredMessage(MessageId::CompileDragData), kDragChoice, LPARAM((LPCSTR)record->text));
}

// True means the key is used up, and WindowProc then keeps it from the list box.
bool CQVListBox::OnKeyDown(UINT key) {
  ListData* record = Record(GetCurSel());
  if (!record) return false;
  if (m_pAlive) {
    if (key == VK_RETURN) OnDoubleClick();
    return key == VK_RETURN || key == VK_ESCAPE;
  }
  if (record->kind != Heading && record->kind != JumpHeading) return false;
  SettingsListHost& host = GetSettingsListHost();
  if (key == VK_RETURN) {
    if (record->kind == JumpHeading) {
      host.RunViewCommand(CommandActiveIndicator);
    } else if (record->itemId != 0) {
      if (CWnd* parent = GetParent())
        parent->SendMessage(RegisteredMessage(MessageId::CommData), WPARAM(this), LPARAM(record->itemId));
    }
    return true;
  }
  // Up and Down stay with the list box so that the selection can move off a heading; other keys go
  // to the active page.
  if (key == VK_UP || key == VK_DOWN) return false;
  if (CWnd* page = host.ActivatePage()) page->SendMessage(WM_KEYDOWN, key, LPARAM(0xFFFF0000));
  return true;
}

// Takes the notifications MFC reflects from the parent. Returning TRUE ends them here, so the
// parent's own command handlers do not see them and rely on WM_LIST_CELLCLICK.
BOOL CQVListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    OnCellClick();
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
    OnDoubleClick();
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CQVListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PALETTE_CHOSEN:
    case WM_PALETTE_CANCELLED:
    case WM_PALETTE_MORE:
    case WM_PALETTE_LINESTYLE:
    case WM_LIST_CELLCLICK:
    case WM_LIST_SETCOLOR2:
    case WM_LIST_SETCOLOR3:
      return OnPaletteMessage(message, wParam);
    case WM_LIST_REMOVEALL:
      RemoveAllItems();
      return 0;
    case WM_LBUTTONDOWN: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (CWnd* parent = GetParent()) {
        CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
        // The point is passed on in the list's client coordinates, not converted to the parent's.
        parent->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
      }
      return r;
    }
    case WM_KEYDOWN:
      if (OnKeyDown(UINT(wParam))) return 0;
      break;
    case WM_KILLFOCUS:
      if (m_pAlive) {
        LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // PostNcDestroy deletes this object during the call, so nothing after it may touch a
        // member; the result is kept in a local.
        DestroyWindow();
        return r;
      }
      break;
    case WM_ERASEBKGND:
      // With no rows DrawItem paints nothing, so an empty panel list fills its whole area here and
      // in WM_PAINT.
      if (GetDlgCtrlID() == PanelListId && GetCount() == 0) {
        CRect r;
        GetClientRect(&r);
        ::SetBkColor(HDC(wParam), GetSettingsListHost().PanelBackground());
        ::ExtTextOut(HDC(wParam), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        return TRUE;
      }
      break;
    case WM_PAINT:
      if (GetDlgCtrlID() == PanelListId && GetCount() == 0) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        CDC* dc = BeginPaint(&ps);
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, GetSettingsListHost().PanelBackground());
        EndPaint(&ps);
        return 0;
      }
      break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

// The object must come from new when alive is given, because it deletes itself. The BOOL must
// outlive the window, since it is cleared at the end.
BOOL CQVListBox::CreatePopupList(BOOL* alive, DWORD style, const RECT& rect, CWnd* owner) {
  m_pAlive = alive;
  const CRect r(rect);
  if (!CreateEx(WS_EX_TOPMOST, "LISTBOX", nullptr, (style | WS_CHILD) & ~WS_POPUP, r.left, r.top, r.Width(), r.Height(),
                owner ? owner->GetSafeHwnd() : nullptr, nullptr))
    return FALSE;
  int stop = 30;
  SendMessage(LB_SETTABSTOPS, 1, LPARAM(&stop));
  // The list is created as the owner's child and only then made a top-level pop-up, so it can
  // reach beyond the owner's edges.
  ModifyStyle(WS_CHILD, WS_POPUP);
  ::SetParent(m_hWnd, nullptr);
  if (m_pAlive) *m_pAlive = TRUE;
  return TRUE;
}

void CQVListBox::PostNcDestroy() {
  CListBox::PostNcDestroy();
  if (m_pAlive) {
    *m_pAlive = FALSE;
    // The flag is cleared first because m_pAlive is itself a member. Without it the object stays
    // with its owner.
    delete this;
  }
}
