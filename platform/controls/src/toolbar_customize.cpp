// The customize dialog of the toolbar: the buttons the parent offers
// (TBN_GETBUTTONINFO) that are not on the bar, the bar's current buttons,
// and the commands that move buttons between and within the two lists, each
// asking the parent first (TBN_QUERYINSERT, TBN_QUERYDELETE) and telling it
// afterwards (TBN_TOOLBARCHANGE).
#include "toolbar_internal.h"
#include "platform/user_dlgtemplate.h"

namespace ctl {
namespace {

// Item data of both lists: the parent's record index in the high word and
// the image in the low word; separators and buttons the parent does not
// offer carry flags in the high word instead.
const WORD kSeparator = 0x2000;
// Stands beside a record index in the same high word. Indexes stay at or below 4095 (0x0FFF)
// because runToolbarCustomize stops after 4096 records, so they never touch this bit or
// kSeparator.
const WORD kDimmed = 0x4000;
// Combined with kDimmed, this gives 0x40FF for a bar button without a record. It occurs only in
// the current list, whose item data is used for drawing and never to look up a record.
const WORD kUnknown = 0x00FF;
const int kSeparatorId = 0;  // the command id of a separator

// Holds its own copy of the text, because the buffers the parent or the bar answered with do not
// outlast the call that filled them.
struct Record {
  TBBUTTON tb;
  std::string text;
};

// State of one dialog run, living on the stack of runToolbarCustomize. List items refer to entries
// of `records` by index, so that vector must not be reordered or shortened while the dialog is
// open.
struct Cust {
  HWND tb = nullptr;
  bool hideHelp = false;
  std::vector<Record> records;
  std::vector<Record> initial;  // the bar's buttons when the dialog opened, with their texts
};

using Template = platform::ui::DialogTemplateBuilder;

std::vector<BYTE> buildTemplate() {
  Template t;
  t.begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, 316, 136, "自定义工具栏",
          9, "宋体");
  // No LBS_SORT here: rows must keep the order in which fill adds them, since a row number in the
  // current list doubles as a button index on the bar. LBS_HASSTRINGS lets drawItem read the text
  // back with LB_GETTEXT.
  const DWORD list =
      WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  const DWORD push = WS_TABSTOP | BS_PUSHBUTTON;
  t.item(SS_LEFT, 4, 5, 100, 9, 0xFFFF, 0x82, "可用工具栏按钮(&V):");
  t.item(list, 4, 16, 100, 114, TBCUSTOM_AVAILABLE, 0x83, "");
  t.item(push, 108, 40, 44, 14, TBCUSTOM_ADD, 0x80, "添加(&A) ->");
  t.item(push, 108, 58, 44, 14, TBCUSTOM_REMOVE, 0x80, "<- 删除(&R)");
  t.item(SS_LEFT, 156, 5, 100, 9, 0xFFFF, 0x82, "当前工具栏按钮(&T):");
  t.item(list, 156, 16, 100, 114, TBCUSTOM_CURRENT, 0x83, "");
  t.item(push | BS_DEFPUSHBUTTON, 262, 16, 50, 14, TBCUSTOM_CLOSE, 0x80, "关闭(&L)");
  t.item(push, 262, 34, 50, 14, TBCUSTOM_RESET, 0x80, "重置(&E)");
  t.item(push, 262, 52, 50, 14, TBCUSTOM_HELP, 0x80, "帮助(&H)");
  t.item(push, 262, 76, 50, 14, TBCUSTOM_MOVEUP, 0x80, "上移(&U)");
  t.item(push, 262, 94, 50, 14, TBCUSTOM_MOVEDOWN, 0x80, "下移(&D)");
  return t.b;
}

// The dialog being built: its owner-drawn lists measure their items before
// WM_INITDIALOG hands the dialog its data.
thread_local Cust* t_building = nullptr;

// Before WM_INITDIALOG has stored the pointer in DWLP_USER this falls back to t_building, and it
// can still be null when neither is set.
Cust* custOf(HWND dlg) {
  Cust* c = (Cust*)GetWindowLongPtr(dlg, DWLP_USER);
  return c ? c : t_building;
}

int buttonCount(HWND tb) { return (int)SendMessage(tb, TB_BUTTONCOUNT, 0, 0); }
TBBUTTON buttonAt(HWND tb, int i) {
  TBBUTTON b{};
  SendMessage(tb, TB_GETBUTTON, i, (LPARAM)&b);
  return b;
}
bool isSep(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// Matches by command id alone and skips separators on both sides, since these share id 0 and would
// match each other. If the parent offers an id twice, the first record wins; -1 means the parent
// does not offer the button.
int recordOf(Cust* c, const TBBUTTON& b) {
  if (isSep(b)) return -1;
  for (size_t i = 0; i < c->records.size(); ++i)
    if (c->records[i].tb.idCommand == b.idCommand && !isSep(c->records[i].tb)) return (int)i;
  return -1;
}

// Prefers the parent's text over the bar's. The bar is first asked for the length only, and the
// text is fetched only if it fits with its terminator: 511 characters pass, 512 leave the result
// empty.
std::string textOf(Cust* c, const TBBUTTON& b) {
  int r = recordOf(c, b);
  if (r >= 0 && !c->records[r].text.empty()) return c->records[r].text;
  char buf[512] = "";
  if (!isSep(b) && SendMessage(c->tb, TB_GETBUTTONTEXT, b.idCommand, 0) < (LRESULT)sizeof buf)
    SendMessage(c->tb, TB_GETBUTTONTEXT, b.idCommand, (LPARAM)buf);
  return buf;
}

// A nonzero answer permits the deletion. Besides remove, fill asks this for each button on every
// rebuild, so the parent gets the query far more often than buttons are really deleted.
bool queryDelete(Cust* c, int index) {
  NMTOOLBARA nm{};
  nm.iItem = index;
  nm.tbButton = buttonAt(c->tb, index);
  return toolbarNotify(c->tb, TBN_QUERYDELETE, &nm.hdr) != 0;
}

void addItem(HWND list, const std::string& text, DWORD data) {
  int i = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)text.c_str());
  SendMessage(list, LB_SETITEMDATA, i, (LPARAM)data);
}

// Rebuilds both lists from the bar itself, which is the only record of the current order. The add,
// remove, move and reset commands change the bar first and then call this with the rows to select.
void fill(HWND dlg, Cust* c, int selAvail, int selCurrent) {
  HWND avail = GetDlgItem(dlg, TBCUSTOM_AVAILABLE), cur = GetDlgItem(dlg, TBCUSTOM_CURRENT);
  SendMessage(avail, WM_SETREDRAW, FALSE, 0);
  SendMessage(cur, WM_SETREDRAW, FALSE, 0);
  SendMessage(avail, LB_RESETCONTENT, 0, 0);
  SendMessage(cur, LB_RESETCONTENT, 0, 0);
  int n = buttonCount(c->tb);
  std::vector<bool> onBar(c->records.size());
  for (int i = 0; i < n; ++i) {
    TBBUTTON b = buttonAt(c->tb, i);
    int r = recordOf(c, b);
    if (r >= 0) onBar[r] = true;
    // Record 5 gives 0x0005, or 0x4005 when the parent refuses its deletion; a separator gives
    // 0x2000 or 0x6000.
    WORD high = isSep(b) ? kSeparator : r >= 0 ? (WORD)r : (WORD)(kDimmed | kUnknown);
    if (!queryDelete(c, i)) high |= kDimmed;
    // The low word of a separator becomes 0xFFFF, which drawItem reads back as -1, meaning no
    // image.
    addItem(cur, isSep(b) ? "分隔符" : textOf(c, b), MAKELONG((WORD)(isSep(b) ? -1 : b.iBitmap), high));
  }
  // One separator row is always offered, whatever is on the bar, so separators can be added
  // repeatedly and the available list is never empty. The selection below relies on that, as it
  // clamps to na - 1 without a check.
  addItem(avail, "分隔符", MAKELONG((WORD)-1, kSeparator));
  for (size_t r = 0; r < c->records.size(); ++r) {
    const TBBUTTON& b = c->records[r].tb;
    if (onBar[r] || isSep(b)) continue;
    addItem(avail, c->records[r].text, MAKELONG((WORD)b.iBitmap, (WORD)r));
  }
  SendMessage(avail, WM_SETREDRAW, TRUE, 0);
  SendMessage(cur, WM_SETREDRAW, TRUE, 0);
  int na = (int)SendMessage(avail, LB_GETCOUNT, 0, 0), nc = (int)SendMessage(cur, LB_GETCOUNT, 0, 0);
  // Clamping keeps a selection after the list shrank: when the last of five rows (4) was just
  // added to the bar, row 3 is selected.
  SendMessage(avail, LB_SETCURSEL, std::min(std::max(selAvail, 0), na - 1), 0);
  if (nc > 0) SendMessage(cur, LB_SETCURSEL, std::min(std::max(selCurrent, 0), nc - 1), 0);
  InvalidateRect(avail, nullptr, TRUE);
  InvalidateRect(cur, nullptr, TRUE);
}

void changed(Cust* c) {
  NMHDR hdr{};
  toolbarNotify(c->tb, TBN_TOOLBARCHANGE, &hdr);
}

// Inserts the selected available button in front of the selected current one. The parent is asked
// with the position and the button before the bar is touched, and a zero answer refuses with a
// beep.
void add(HWND dlg, Cust* c) {
  HWND avail = GetDlgItem(dlg, TBCUSTOM_AVAILABLE), cur = GetDlgItem(dlg, TBCUSTOM_CURRENT);
  int a = (int)SendMessage(avail, LB_GETCURSEL, 0, 0);
  if (a < 0) return;
  DWORD data = (DWORD)SendMessage(avail, LB_GETITEMDATA, a, 0);
  TBBUTTON b{};
  if (HIWORD(data) & kSeparator) {
    b.fsStyle = TBSTYLE_SEP;
    b.idCommand = kSeparatorId;
    b.iString = -1;
  } else {
    b = c->records[HIWORD(data)].tb;
  }
  int at = (int)SendMessage(cur, LB_GETCURSEL, 0, 0);
  int n = buttonCount(c->tb);
  // Without a selection, as on an empty bar, the button is appended.
  if (at < 0 || at > n) at = n;
  NMTOOLBARA nm{};
  nm.iItem = at;
  nm.tbButton = b;
  if (!toolbarNotify(c->tb, TBN_QUERYINSERT, &nm.hdr)) {
    MessageBeep(0);
    return;
  }
  SendMessage(c->tb, TB_INSERTBUTTON, at, (LPARAM)&b);
  // Selecting at + 1 stays on the button that was selected before. Inserting at 2 pushes that
  // button to 3, so a second add lands behind the first and the buttons keep the order in which
  // they were added.
  fill(dlg, c, (HIWORD(data) & kSeparator) ? a : a, at + 1);
  changed(c);
}

// Asks again at the moment of deletion instead of trusting the dimmed flag in the item data,
// because the parent's answer may have changed since the lists were filled.
void remove(HWND dlg, Cust* c) {
  HWND cur = GetDlgItem(dlg, TBCUSTOM_CURRENT);
  int i = (int)SendMessage(cur, LB_GETCURSEL, 0, 0);
  if (i < 0 || i >= buttonCount(c->tb)) return;
  if (!queryDelete(c, i)) {
    MessageBeep(0);
    return;
  }
  SendMessage(c->tb, TB_DELETEBUTTON, i, 0);
  // Has to be read before fill, which empties the list and its selection with it.
  int a = (int)SendMessage(GetDlgItem(dlg, TBCUSTOM_AVAILABLE), LB_GETCURSEL, 0, 0);
  fill(dlg, c, a, i);
  changed(c);
}

// `by` is -1 or 1. Moving past either end does nothing, and the parent gets no query for a move,
// only the change notification afterwards. The selection follows the button to j, so repeated
// clicks carry it along.
void move(HWND dlg, Cust* c, int by) {
  HWND cur = GetDlgItem(dlg, TBCUSTOM_CURRENT);
  int i = (int)SendMessage(cur, LB_GETCURSEL, 0, 0);
  int j = i + by;
  if (i < 0 || j < 0 || j >= buttonCount(c->tb)) return;
  SendMessage(c->tb, TB_MOVEBUTTON, i, j);
  int a = (int)SendMessage(GetDlgItem(dlg, TBCUSTOM_AVAILABLE), LB_GETCURSEL, 0, 0);
  fill(dlg, c, a, j);
  changed(c);
}

void reset(HWND dlg, Cust* c) {
  // back to the buttons the bar had when the dialog opened, then the parent
  // may set its own
  for (int i = buttonCount(c->tb) - 1; i >= 0; --i) SendMessage(c->tb, TB_DELETEBUTTON, i, 0);
  // Works on a copy of each button, so `initial` keeps its original values and reset can be used
  // more than once. String values below 0x10000 are indexes into the bar's own strings and go back
  // unchanged.
  for (auto& rec : c->initial) {
    TBBUTTON b = rec.tb;
    // a text the bar kept itself goes back in as a copy
    if (b.iString >= 0x10000) b.iString = (INT_PTR)rec.text.c_str();
    SendMessage(c->tb, TB_ADDBUTTONS, 1, (LPARAM)&b);
  }
  NMHDR hdr{};
  // Sent before fill, so that whatever the parent puts on the bar in response already shows in the
  // lists.
  toolbarNotify(c->tb, TBN_RESET, &hdr);
  fill(dlg, c, 0, 0);
  changed(c);
}

void drawItem(HWND dlg, Cust* c, DRAWITEMSTRUCT* di) {
  // An empty list box sends item -1 when it only wants its focus drawn.
  if ((int)di->itemID < 0) return;
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool sel = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  DWORD data = (DWORD)di->itemData;
  WORD high = HIWORD(data);
  SIZE bmp = toolbarBitmapSize(c->tb);
  // Leaves 3 pixels on each side of the image: a 16 pixel bitmap gives a cell of 22, and the text
  // starts 26 pixels from the left edge.
  int cell = bmp.cx + 6;
  char text[512] = "";
  SendMessage(di->hwndItem, LB_GETTEXT, di->itemID, (LPARAM)text);
  RECT tr{r.left + cell + 4, r.top, r.right - 2, r.bottom};
  if (high & kSeparator) {
    RECT line{r.left + 3, (r.top + r.bottom) / 2 - 1, r.left + cell - 3, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  } else if ((short)LOWORD(data) >= 0) {
    drawToolbarImage(c->tb, dc, (short)LOWORD(data), r.left + 3, r.top + (r.bottom - r.top - bmp.cy) / 2, false);
  }
  SetBkMode(dc, TRANSPARENT);
  bool dim = (high & kDimmed) != 0;
  SetTextColor(dc, GetSysColor(dim ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, text, (int)strlen(text), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
  (void)dlg;
}

// Every command works on the bar at once, so closing by either route only ends the dialog; there
// is nothing to apply or roll back.
INT_PTR CALLBACK dlgProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp) {
  Cust* c = custOf(dlg);
  switch (m) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      c = (Cust*)lp;
      if (c->hideHelp) ShowWindow(GetDlgItem(dlg, TBCUSTOM_HELP), SW_HIDE);
      fill(dlg, c, 0, 0);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* mi = (MEASUREITEMSTRUCT*)lp;
      if (!c || (mi->CtlID != TBCUSTOM_AVAILABLE && mi->CtlID != TBCUSTOM_CURRENT)) return FALSE;
      // Rows get 3 pixels above and below the image but are at least 16 high: a 16 pixel bitmap
      // gives 22, an 8 pixel one 16 instead of 14.
      mi->itemHeight = std::max<UINT>(toolbarBitmapSize(c->tb).cy + 6, 16);
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DRAWITEM: {
      DRAWITEMSTRUCT* di = (DRAWITEMSTRUCT*)lp;
      if (!c || (di->CtlID != TBCUSTOM_AVAILABLE && di->CtlID != TBCUSTOM_CURRENT)) return FALSE;
      drawItem(dlg, c, di);
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!c) return FALSE;
      WORD id = LOWORD(wp), code = HIWORD(wp);
      if (id == TBCUSTOM_AVAILABLE && code == LBN_DBLCLK) add(dlg, c);
      else if (id == TBCUSTOM_CURRENT && code == LBN_DBLCLK) remove(dlg, c);
      else if (code == BN_CLICKED) switch (id) {
          case TBCUSTOM_ADD:
            add(dlg, c);
            break;
          case TBCUSTOM_REMOVE:
            remove(dlg, c);
            break;
          case TBCUSTOM_MOVEUP:
            move(dlg, c, -1);
            break;
          case TBCUSTOM_MOVEDOWN:
            move(dlg, c, 1);
            break;
          case TBCUSTOM_RESET:
            reset(dlg, c);
            break;
          case TBCUSTOM_HELP: {
            NMHDR hdr{};
            toolbarNotify(c->tb, TBN_CUSTHELP, &hdr);
            break;
          }
          case TBCUSTOM_CLOSE:
          case IDOK:
            EndDialog(dlg, IDOK);
            break;
        }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}
}  // namespace

// Runs the whole exchange with the parent: begin, the question whether to customize at all, the
// offered buttons, the modal dialog, end. TBN_ENDADJUST is sent on both ways out, so it always
// pairs with TBN_BEGINADJUST.
void runToolbarCustomize(HWND tb) {
  Cust c;
  c.tb = tb;
  NMHDR hdr{};
  toolbarNotify(tb, TBN_BEGINADJUST, &hdr);
  NMHDR init{};
  LRESULT r = toolbarNotify(tb, TBN_INITCUSTOMIZE, &init);
  if (r & TBNRF_ENDCUSTOMIZE) {
    NMHDR end{};
    toolbarNotify(tb, TBN_ENDADJUST, &end);
    return;
  }
  c.hideHelp = (r & TBNRF_HIDEHELP) != 0;
  // Ends at the first index the parent does not offer. The limit stops a parent that answers every
  // index and keeps record indexes clear of the flag bits.
  for (int i = 0; i < 4096; ++i) {
    OfferedButton offered;
    if (!askOfferedButton(tb, i, offered)) break;
    const NMTOOLBARA& q = offered.info;
    const char* text = offered.text;
    c.records.push_back(
        Record{q.tbButton, q.pszText && q.pszText != text ? std::string(q.pszText) : std::string(text)});
  }
  // Taken before the dialog can change anything, as reset deletes the bar's buttons and rebuilds
  // them from this copy.
  for (int i = 0, n = buttonCount(tb); i < n; ++i) {
    TBBUTTON b = buttonAt(tb, i);
    char text[512] = "";
    if (!isSep(b) && SendMessage(tb, TB_GETBUTTONTEXT, b.idCommand, 0) < (LRESULT)sizeof text)
      SendMessage(tb, TB_GETBUTTONTEXT, b.idCommand, (LPARAM)text);
    c.initial.push_back(Record{b, text});
  }
  std::vector<BYTE> tmpl = buildTemplate();
  HWND owner = GetAncestor(tb, GA_ROOT);
  // The previous pointer is put back afterwards, so a customize dialog opened on this thread while
  // another one is running does not leave the outer one without its fallback.
  Cust* outer = t_building;
  t_building = &c;
  DialogBoxIndirectParam(nullptr, (LPCDLGTEMPLATE)tmpl.data(), owner, dlgProc, (LPARAM)&c);
  t_building = outer;
  NMHDR end{};
  toolbarNotify(tb, TBN_ENDADJUST, &end);
}
}  // namespace ctl
