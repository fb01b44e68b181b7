// Dialogs from templates in dialog units, the dialog manager (tab order,
// groups, default button, Enter and Esc), modal loops and message boxes.
#include "internal.h"
#include "platform/present.h"
#include "platform/user_dlgtemplate.h"

#include <algorithm>
#include <cstring>

namespace user {

// Counts modal handlers that are running right now. modalIdle returns false while this is nonzero,
// so a modal loop started from inside the handler does not call the handler again.
std::atomic<int> g_modalHandlerBusy{0};
static std::mutex g_modalMutex;
static std::function<void(HWND)> g_modalHandler;
static std::function<int(const std::string&, const std::string&, UINT)> g_mbHandler;
static std::vector<platform::test::MessageBoxRecord> g_mbRecords;

// Copies the handler under the mutex and calls the copy after releasing it. The handler may
// therefore open a message box or install another handler, both of which lock the same
// non-recursive mutex. Returns true if a handler ran.
bool modalIdle(HWND modal) {
  std::function<void(HWND)> h;
  {
    std::lock_guard<std::mutex> g(g_modalMutex);
    h = g_modalHandler;
  }
  if (!h || g_modalHandlerBusy.load()) return false;
  ++g_modalHandlerBusy;
  h(modal);
  --g_modalHandlerBusy;
  return true;
}

std::string wideToGbk(const WCHAR* s, size_t n) {
  std::u16string u(reinterpret_cast<const char16_t*>(s), n);
  return platform::Utf16ToGbk(u);
}

namespace {
// Per-dialog state kept beside the window. It is shared through shared_ptr because runModal still
// reads ended and result after WM_NCDESTROY has removed the map entry.
struct DlgInfo {
  HFONT font = nullptr;
  // True while the font is one that createDialog made and this record must delete. It turns false
  // when WM_SETFONT brings in another font, and stays false for the stock font.
  bool ownFont = false;
  int defId = IDOK;
  bool ended = false;
  bool modal = false;
  INT_PTR result = 0;
  int baseX = 6, baseY = 13;
  HWND owner = nullptr;
  // Set when runModal itself disabled the owner. An owner that was already disabled, for instance
  // by an outer modal dialog, is thus left disabled at the end.
  bool ownerWasEnabled = false;
};
std::mutex g_dlgMutex;
std::map<HWND, std::shared_ptr<DlgInfo>> g_dlgs;

// Returns null for a window that is not a registered dialog. The caller shares ownership, so the
// record outlives a destroy that happens while it is in use.
std::shared_ptr<DlgInfo> info(HWND h) {
  std::lock_guard<std::mutex> g(g_dlgMutex);
  auto it = g_dlgs.find(h);
  return it == g_dlgs.end() ? nullptr : it->second;
}

// A cursor over a template in memory.
struct Reader {
  const BYTE* p;
  const BYTE* base;
  // The value is copied with memcpy because the cursor carries no alignment promise for the type
  // being read.
  WORD word() {
    WORD v;
    memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  DWORD dword() {
    DWORD v;
    memcpy(&v, p, 4);
    p += 4;
    return v;
  }
  short sword() { return (short)word(); }
  std::string str() {
    std::u16string u;
    for (;;) {
      WORD c = word();
      if (!c) break;
      u.push_back((char16_t)c);
    }
    return platform::Utf16ToGbk(u);
  }
  // a string or 0xFFFF followed by an ordinal
  std::string strOrOrd(WORD* ord) {
    WORD first;
    memcpy(&first, p, 2);
    // The first word is peeked at without advancing, since for a plain string it is already the
    // first character. An empty string is a single zero word and comes back as empty text with
    // ordinal 0.
    if (first == 0xFFFF) {
      p += 2;
      *ord = word();
      return std::string();
    }
    *ord = 0;
    return str();
  }
  void align4() {
    // Alignment is measured from the start of the template, not from the memory address. Offset 6
    // skips 2 bytes to reach 8, while offset 8 skips none thanks to the outer modulo.
    size_t off = (size_t)(p - base);
    p += (4 - off % 4) % 4;
  }
};

// One control of the template, the same for both layouts. A nonzero textOrd means the text was
// given as a resource ordinal and text is empty.
struct ItemT {
  DWORD style, ex, helpId;
  short x, y, cx, cy;
  DWORD id;
  std::string cls;
  std::string text;
  WORD textOrd;
  std::vector<BYTE> extra;
};

struct DlgT {
  DWORD style, ex, helpId;
  short x, y, cx, cy;
  std::string menu, cls, title, face;
  WORD menuOrd = 0, clsOrd = 0;
  WORD pointSize = 0, weight = FW_NORMAL;
  BYTE italic = 0, charset = 1;
  std::vector<ItemT> items;
};

const char* atomClass(WORD ord) {
  switch (ord) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
  }
  return nullptr;
}

// Reads both the plain and the extended template layout into one structure. The fields have no
// offsets of their own after the first string, so each read must happen in exactly this order,
// including fields that are not used later.
DlgT parse(const void* tmpl) {
  DlgT d{};
  Reader r{(const BYTE*)tmpl, (const BYTE*)tmpl};
  WORD ver = r.word(), sig = r.word();
  bool ex = ver == 1 && sig == 0xFFFF;
  WORD n;
  if (ex) {
    d.helpId = r.dword();
    d.ex = r.dword();
    d.style = r.dword();
  } else {
    // In a plain template the two words just read were the two halves of the style, so the cursor
    // goes back to the start. The plain layout also stores style before extended style, the
    // reverse of the extended one.
    r.p = (const BYTE*)tmpl;
    d.style = r.dword();
    d.ex = r.dword();
  }
  n = r.word();
  d.x = r.sword(), d.y = r.sword(), d.cx = r.sword(), d.cy = r.sword();
  d.menu = r.strOrOrd(&d.menuOrd);
  d.cls = r.strOrOrd(&d.clsOrd);
  d.title = r.str();
  // The font fields exist in the template only when this style bit is set. Reading them without it
  // would swallow the start of the first control.
  if (d.style & DS_SETFONT) {
    d.pointSize = r.word();
    if (ex) {
      d.weight = r.word();
      d.italic = *r.p++;
      d.charset = *r.p++;
    }
    d.face = r.str();
  }
  for (WORD i = 0; i < n; ++i) {
    // Each control starts on a 4-byte boundary, and the variable-length strings or creation data
    // before it can end anywhere.
    r.align4();
    ItemT it{};
    if (ex) {
      it.helpId = r.dword();
      it.ex = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.ex = r.dword();
    }
    it.x = r.sword(), it.y = r.sword(), it.cx = r.sword(), it.cy = r.sword();
    it.id = ex ? r.dword() : r.word();
    WORD ord;
    it.cls = r.strOrOrd(&ord);
    // An unknown class ordinal falls back to a static control, so the dialog can still be built.
    if (ord) it.cls = atomClass(ord) ? atomClass(ord) : "Static";
    it.text = r.strOrOrd(&it.textOrd);
    WORD extra = r.word();
    if (extra) {
      it.extra.assign(r.p, r.p + extra);
      r.p += extra;
    }
    d.items.push_back(it);
  }
  return d;
}

LRESULT CALLBACK dialogClassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefDlgProc(h, m, wp, lp); }

// Registers the standard dialog class once per process. Its procedure forwards to DefDlgProc,
// which looks up the dialog's own procedure in the window's extra bytes.
void registerDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = dialogClassProc;
    // The extra bytes must hold three pointer-sized slots: the message result, the dialog
    // procedure and the user value. Taking the larger size keeps room for them if DLGWINDOWEXTRA
    // is smaller.
    wc.cbWndExtra = DLGWINDOWEXTRA > 3 * (int)sizeof(LONG_PTR) ? DLGWINDOWEXTRA : 3 * (int)sizeof(LONG_PTR);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterClassEx(&wc);
  });
}

// Looks at the control's own style bits, not at whether it is visible on screen. createDialog asks
// for the first tab stop while the dialog is still hidden, when an on-screen test would reject
// every control.
bool isTabStop(HWND h) {
  LONG s = GetWindowLong(h, GWL_STYLE);
  return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Controls of a dialog in tab order, descending into control parents.
void controls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LONG ex = GetWindowLong(c, GWL_EXSTYLE);
    // A visible control parent is replaced by its children and does not appear in the list itself.
    // A hidden one is listed as a plain entry, so its children stay out of tab order and isTabStop
    // rejects the entry.
    if ((ex & WS_EX_CONTROLPARENT) && (GetWindowLong(c, GWL_STYLE) & WS_VISIBLE)) controls(c, out);
    else out.push_back(c);
  }
}

// Keeps a single push button drawn as the default. With focus in an edit and defId 1, button 1 is
// marked; when focus moves to button 2, button 1 becomes plain and button 2 is marked. Only
// buttons whose state differs get a message, which avoids needless repaints.
void setDefButton(HWND dlg, HWND focus) {
  // the focused push button shows as the default; otherwise the default id
  auto di = info(dlg);
  if (!di) return;
  std::vector<HWND> v;
  controls(dlg, v);
  UINT focusCode = focus ? (UINT)SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
  bool focusIsButton = (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  for (HWND c : v) {
    UINT code = (UINT)SendMessage(c, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool def = focusIsButton ? c == focus : GetDlgCtrlID(c) == di->defId;
    bool isDef = (code & DLGC_DEFPUSHBUTTON) != 0;
    if (def != isDef) SendMessage(c, BM_SETSTYLE, def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// Moves focus the way the keyboard does: text in a control that reports DLGC_HASSETSEL is fully
// selected, and the default button is then redrawn for the new focus. A null control is ignored.
void focusControl(HWND dlg, HWND ctl) {
  if (!ctl) return;
  UINT code = (UINT)SendMessage(ctl, WM_GETDLGCODE, 0, 0);
  SetFocus(ctl);
  if (code & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  setDefButton(dlg, ctl);
}

}  // namespace

bool isDialog(HWND h) { return info(h) != nullptr; }

// Builds the dialog hidden, then its controls, then sends WM_INITDIALOG, and shows it last.
// Returns null if the template is null, a window cannot be created, or the dialog was destroyed
// during initialization. The modal flag is only recorded here; runModal does the waiting.
HWND createDialog(HINSTANCE inst, const void* tmpl, HWND parent, DLGPROC proc, LPARAM init, bool modal) {
  if (!tmpl) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  registerDialogClass();
  DlgT d = parse(tmpl);
  auto di = std::make_shared<DlgInfo>();
  di->modal = modal;
  // the font gives the dialog units
  if (d.style & DS_SETFONT) {
    LOGFONTA lf{};
    HDC sdc = GetDC(nullptr);
    // Points become pixels, and the negative sign asks for character height rather than cell
    // height. At 96 dpi, 9 points give -(9 * 96 / 72) = -12.
    lf.lfHeight = -mulDiv(d.pointSize, GetDeviceCaps(sdc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, sdc);
    lf.lfWeight = d.weight;
    lf.lfItalic = d.italic;
    lf.lfCharSet = d.charset;
    strncpy(lf.lfFaceName, d.face.c_str(), LF_FACESIZE - 1);
    di->font = CreateFontIndirect(&lf);
    di->ownFont = di->font != nullptr;
  }
  if (!di->font) di->font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, di->font);
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    SIZE sz;
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32(dc, abc, 52, &sz);
    // Average width of the 52 letters, rounded to the nearest pixel. An extent of 338 gives 338 /
    // 26 = 13, then (13 + 1) / 2 = 7 for a true average of 6.5.
    di->baseX = (sz.cx / 26 + 1) / 2;
    di->baseY = tm.tmHeight;
    if (di->baseX <= 0) di->baseX = 6;
    if (di->baseY <= 0) di->baseY = 13;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the base
  // height. With a base of 6 by 12, 100 units across are 150 pixels and 14 units down are 21.
  auto X = [&](int v) { return mulDiv(v, di->baseX, 4); };
  auto Y = [&](int v) { return mulDiv(v, di->baseY, 8); };
  DWORD style = d.style;
  bool child = (style & WS_CHILD) != 0;
  // A dialog used as a control becomes a child without caption, whatever the template says. The
  // control parent style lets controls() of the outer dialog descend into it, so tabbing runs
  // through both.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    style |= WS_CHILD;
    d.ex |= WS_EX_CONTROLPARENT;
    child = true;
  }
  if (style & DS_MODALFRAME) d.ex |= WS_EX_DLGMODALFRAME;
  // The template gives the size of the client area, so the frame is added around it before the
  // window is created.
  RECT rc{0, 0, X(d.cx), Y(d.cy)};
  AdjustWindowRectEx(&rc, style, FALSE, d.ex);
  int x = X(d.x), y = Y(d.y);
  HWND owner = parent;
  // Popup coordinates are relative to the client area of the owner. The owner is raised to its
  // top-level window first, so passing a control as parent still disables and positions against
  // the whole window.
  if (!child && owner) {
    owner = GetAncestor(owner, GA_ROOT);
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  // Modal popups at 0,0 are centred even without DS_CENTER. The reference is the visible owner,
  // otherwise the screen: an owner from 100 to 500 and a width of 200 give x = 100 + (400 - 200) /
  // 2 = 200. Negative results are moved to 0 so the top left corner stays on screen.
  if ((style & DS_CENTER) || (modal && !child && d.x == 0 && d.y == 0)) {
    RECT a{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &a);
    x = a.left + ((a.right - a.left) - cx) / 2;
    y = a.top + ((a.bottom - a.top) - cy) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }
  HMENU menu = nullptr;
  if (!child && (d.menuOrd || !d.menu.empty()))
    menu = LoadMenu(inst, d.menuOrd ? MAKEINTRESOURCE(d.menuOrd) : d.menu.c_str());
  const char* cls = "#32770";
  std::string clsName = d.cls;
  if (!clsName.empty()) cls = clsName.c_str();
  // The visible style is held back so that controls and WM_INITDIALOG are done before anything
  // shows. The dialog procedure is stored only after this call, so it does not see the creation
  // messages. For a child the menu argument would mean the control id, hence null.
  HWND dlg = CreateWindowEx(d.ex, cls, d.title.c_str(), style & ~WS_VISIBLE, x, y, cx, cy, child ? parent : owner,
                            child ? nullptr : menu, inst, (LPVOID)init);
  if (!dlg) {
    if (di->ownFont) DeleteObject(di->font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(g_dlgMutex);
    g_dlgs[dlg] = di;
  }
  di->owner = owner;
  SetWindowLongPtr(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
  // This passes the handle already in the record, so DefDlgProc leaves ownership of the font
  // unchanged.
  SendMessage(dlg, WM_SETFONT, (WPARAM)di->font, FALSE);
  for (auto& it : d.items) {
    std::string text = it.text;
    if (it.textOrd) text = "#" + std::to_string(it.textOrd);
    // bordered edits and lists take the sunken edge of current dialogs
    if ((strcasecmp(it.cls.c_str(), "Edit") == 0 || strcasecmp(it.cls.c_str(), "ListBox") == 0) &&
        (it.style & WS_BORDER)) {
      it.style &= ~WS_BORDER;
      it.ex |= WS_EX_CLIENTEDGE;
    }
    HWND c = CreateWindowEx(it.ex | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), text.c_str(), it.style | WS_CHILD, X(it.x),
                            Y(it.y), X(it.cx), Y(it.cy), dlg, (HMENU)(UINT_PTR)it.id, inst,
                            it.extra.empty() ? nullptr : (LPVOID)it.extra.data());
    if (!c) {
      // One failed control gives up the whole dialog unless the template has DS_NOFAILCREATE, in
      // which case that control is skipped. Destroying the dialog also releases its record and
      // font through WM_NCDESTROY.
      if (!(d.style & DS_NOFAILCREATE)) {
        DestroyWindow(dlg);
        return nullptr;
      }
      continue;
    }
    SendMessage(c, WM_SETFONT, (WPARAM)di->font, FALSE);
    if (it.textOrd && (GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      HICON ic = LoadIcon(inst, MAKEINTRESOURCE(it.textOrd));
      if (ic) SendMessage(c, STM_SETICON, (WPARAM)ic, 0);
    }
  }
  // a default push button from the template becomes the default id
  {
    std::vector<HWND> v;
    controls(dlg, v);
    // The first default push button in tab order wins. Without one, defId keeps its initial IDOK.
    for (HWND c : v)
      if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
        di->defId = GetDlgCtrlID(c);
        break;
      }
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer to WM_INITDIALOG asks for focus on the first tab stop; zero means the
  // procedure has placed the focus itself. The procedure may also have destroyed that control,
  // hence the IsWindow test.
  if (SendMessage(dlg, WM_INITDIALOG, (WPARAM)first, init) && first && IsWindow(first)) {
    auto w = get(dlg);
    if (w) {
      Lock l(lock());
      // Remembered even if the dialog is not active yet, so that WM_ACTIVATE can put the focus
      // there later.
      w->lastFocus = first;
    }
    if (GetActiveWindow() == dlg || child) focusControl(dlg, first);
  }
  if (!IsWindow(dlg)) return nullptr;
  // A procedure that called EndDialog during initialization must not make the dialog flash up.
  if ((d.style & WS_VISIBLE) && !di->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

// Modal dialogs running on this thread, innermost last. currentModalDialog drops destroyed windows
// from the end before it answers.
static thread_local std::vector<HWND> t_modal;
HWND currentModalDialog() {
  while (!t_modal.empty() && !IsWindow(t_modal.back())) t_modal.pop_back();
  return t_modal.empty() ? nullptr : t_modal.back();
}

// Runs the message loop until EndDialog sets ended, the window goes away, or WM_QUIT arrives, then
// destroys the dialog. Returns the recorded result, which is 0 if the dialog vanished without
// EndDialog, or -1 if the window is no dialog.
INT_PTR runModal(HWND dlg) {
  auto di = info(dlg);
  if (!di) return -1;
  t_modal.push_back(dlg);
  // Removes the dialog from the stack on leaving the function. It searches by handle instead of
  // popping the end, because currentModalDialog may already have dropped a destroyed window.
  struct Pop {
    HWND d;
    ~Pop() {
      auto it = std::find(t_modal.begin(), t_modal.end(), d);
      if (it != t_modal.end()) t_modal.erase(it);
    }
  } pop{dlg};
  HWND owner = di->owner;
  if (owner && IsWindowEnabled(owner)) {
    di->ownerWasEnabled = true;
    EnableWindow(owner, FALSE);
  }
  auto q = myQueue();
  q->modal++;
  // A modal dialog is shown even when its template lacks WS_VISIBLE, since the owner is now
  // disabled and the user needs something to answer.
  if (!di->ended && !IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
  MSG m;
  bool quit = false;
  int quitCode = 0;
  while (!di->ended && IsWindow(dlg)) {
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!(GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG) && owner)
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)dlg);
      modalIdle(dlg);
      // The idle message and the handler can both end or destroy the dialog, so this is checked
      // again before waiting. The queue is then looked at once more, because they may also have
      // posted messages.
      if (di->ended || !IsWindow(dlg)) break;
      if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) waitInOwnLoop();
      continue;
    }
    // WM_QUIT is meant for the outer loops too. It ends this dialog and is posted again after the
    // cleanup, with the same exit code.
    if (m.message == WM_QUIT) {
      quit = true;
      quitCode = (int)m.wParam;
      break;
    }
    if (!CallMsgFilter(&m, MSGF_DIALOGBOX) && !IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  q->modal--;
  // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
  // over the activation and another window could come to the front instead. If EndDialog already
  // did this, the flag is clear.
  if (owner && di->ownerWasEnabled) EnableWindow(owner, TRUE);
  if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
  INT_PTR r = di->result;
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (quit) PostQuitMessage(quitCode);
  return r;
}

}  // namespace user

using namespace user;

HWND CreateDialogIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  return createDialog(inst, tmpl, parent, proc, init, false);
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  HRSRC r = FindResource(inst, name, RT_DIALOG);
  if (!r) return nullptr;
  return createDialog(inst, LockResource(LoadResource(inst, r)), parent, proc, init, false);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  HWND dlg = createDialog(inst, tmpl, parent, proc, init, true);
  if (!dlg) return -1;
  return runModal(dlg);
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  HRSRC r = FindResource(inst, name, RT_DIALOG);
  if (!r) return -1;
  return DialogBoxIndirectParam(inst, (LPCDLGTEMPLATE)LockResource(LoadResource(inst, r)), parent, proc, init);
}

// Does not destroy the window. For a modal dialog it stores the result and hides the window, and
// runModal destroys it after its loop ends; a modeless dialog is only hidden and its creator must
// destroy it.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  auto di = info(dlg);
  if (!di) {
    setError(ERROR_WINDOW_NOT_DIALOG);
    return FALSE;
  }
  di->result = result;
  di->ended = true;
  if (di->modal) {
    if (di->owner && di->ownerWasEnabled) {
      EnableWindow(di->owner, TRUE);
      // Cleared so that runModal does not enable the owner a second time, after other code may
      // have disabled it again.
      di->ownerWasEnabled = false;
    }
    ShowWindow(dlg, SW_HIDE);
    PostMessage(dlg, WM_NULL, 0, 0);  // wakes the modal loop
  } else {
    ShowWindow(dlg, SW_HIDE);
  }
  return TRUE;
}

// Offers each message to the dialog procedure first and falls back to the default handling when
// that returns 0. The dialog's window procedure must lead here, or neither step takes place.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DLGPROC proc = (DLGPROC)GetWindowLongPtr(dlg, DWLP_DLGPROC);
  if (proc) {
    // Reset before every call, so an answer left from an earlier message is not returned for this
    // one.
    SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wp, lp);
    if (!IsWindow(dlg)) return r;
    if (r) {
      // For these messages the procedure's return value is itself the answer, such as a brush or a
      // comparison result. For others a nonzero return just means handled, and the answer is in
      // DWLP_MSGRESULT.
      switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
          return r;
      }
      return GetWindowLongPtr(dlg, DWLP_MSGRESULT);
    }
  }
  auto di = info(dlg);
  switch (msg) {
    case WM_INITDIALOG:
      return proc ? 0 : TRUE;
    case WM_ERASEBKGND: {
      // Sent back to the dialog so its procedure can choose the background brush; the button face
      // colour is used if it supplies none.
      HBRUSH br = (HBRUSH)SendMessage(dlg, WM_CTLCOLORDLG, wp, (LPARAM)dlg);
      if (!br) br = GetSysColorBrush(COLOR_BTNFACE);
      RECT c;
      GetClientRect(dlg, &c);
      FillRect((HDC)wp, &c, br);
      return TRUE;
    }
    case WM_ACTIVATE:
      // Losing activation stores the focused child and gaining it restores that child. If the
      // stored one is gone or no longer inside the dialog, focus goes to the first tab stop, or to
      // the dialog itself if there is none.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        auto w = get(dlg);
        if (w && f && IsChild(dlg, f)) {
          Lock l(lock());
          w->lastFocus = f;
        }
      } else {
        auto w = get(dlg);
        HWND f = w ? w->lastFocus : nullptr;
        if (!f || !IsWindow(f) || !IsChild(dlg, f)) f = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (f) focusControl(dlg, f);
        else SetFocus(dlg);
      }
      return 0;
    case WM_SETFOCUS: {
      auto w = get(dlg);
      HWND f = w ? w->lastFocus : nullptr;
      if (!f || !IsWindow(f) || !IsChild(dlg, f)) f = GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (f) focusControl(dlg, f);
      return 0;
    }
    case WM_CLOSE: {
      HWND c = GetDlgItem(dlg, IDCANCEL);
      // Closing acts like pressing Cancel and leaves the decision to the dialog procedure. With no
      // Cancel button the command is still posted, but a disabled Cancel button blocks closing.
      if (!c || IsWindowEnabled(c)) PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)c);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word in lp means wp is the handle of the target. Otherwise wp gives the
      // direction, nonzero for the previous tab stop.
      if (LOWORD(lp)) target = (HWND)wp;
      else target = GetNextDlgTabItem(dlg, GetFocus(), wp != 0);
      if (target) {
        focusControl(dlg, target);
        auto w = get(dlg);
        if (w) {
          Lock l(lock());
          w->lastFocus = target;
        }
      }
      return 0;
    }
    case DM_GETDEFID:
      return di && di->defId ? MAKELONG(di->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (di) {
        di->defId = (int)wp;
        setDefButton(dlg, GetFocus());
      }
      return TRUE;
    case DM_REPOSITION:
      return 0;
    case WM_GETFONT:
      return di ? (LRESULT)di->font : 0;
    case WM_SETFONT:
      if (di && (HFONT)wp != di->font) {
        // The dialog's own font is deleted once it is replaced. The new one belongs to the sender,
        // so it must not be deleted here.
        if (di->ownFont) DeleteObject(di->font);
        di->font = (HFONT)wp;
        di->ownFont = false;
      }
      return 0;
    // The record is dropped from the map here, so isDialog is false from now on. A modal loop
    // still holding the shared record can read its result.
    case WM_NCDESTROY:
      if (di) {
        if (di->ownFont) DeleteObject(di->font);
        di->ownFont = false;
        std::lock_guard<std::mutex> g(g_dlgMutex);
        g_dlgs.erase(dlg);
      }
      return DefWindowProc(dlg, msg, wp, lp);
    case WM_SHOWWINDOW:
      return DefWindowProc(dlg, msg, wp, lp);
  }
  return DefWindowProc(dlg, msg, wp, lp);
}

HWND GetDlgItem(HWND dlg, int id) {
  if (!IsWindow(dlg)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Searches direct children only and returns the first match, so with duplicate ids the earlier
  // window in the sibling order is found.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id) return c;
  setError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int cch) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    if (buf && cch > 0) buf[0] = 0;
    return 0;
  }
  return (UINT)GetWindowText(c, buf, cch);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  char b[32];
  if (isSigned) snprintf(b, sizeof b, "%d", (int)value);
  else snprintf(b, sizeof b, "%u", value);
  return SetDlgItemText(dlg, id, b);
}

// Accepts blanks around a decimal number and, when signed, one leading sign. Anything else, such
// as an empty text or "12a", returns 0 with *ok FALSE, so ok is the only way to tell a failure
// from a real 0. A signed "-12" returns the bits of -12 as UINT.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
  char b[64];
  if (ok) *ok = FALSE;
  if (!GetDlgItemText(dlg, id, b, sizeof b)) return 0;
  const char* p = b;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (isSigned && (*p == '-' || *p == '+')) neg = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. The
    // signed limit admits 2147483648 here, and the later test accepts it only with a minus sign.
    if (v > (isSigned ? 0x80000000ULL : 0xFFFFFFFFULL)) return 0;  // out of range
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (isSigned && !neg && v > 0x7FFFFFFFULL) return 0;
  if (ok) *ok = TRUE;
  return neg ? (UINT)(-(long long)v) : (UINT)v;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    HWND c = GetDlgItem(dlg, id);
    if (c) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wp, lp) : 0;
}

// A window inside a control (the edit of a combo box) stands for the control.
static HWND asControl(const std::vector<HWND>& v, HWND dlg, HWND ctl) {
  // Climbs from the window through its parents until one is in the list, stopping at the dialog.
  // If none is found the window comes back unchanged, and the callers then treat it as not in the
  // list.
  for (HWND c = ctl; c && c != dlg; c = GetParent(c))
    if (std::find(v.begin(), v.end(), c) != v.end()) return c;
  return ctl;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL prev) {
  std::vector<HWND> v;
  controls(dlg, v);
  if (v.empty()) return nullptr;
  ctl = asControl(v, dlg, ctl);
  int n = (int)v.size();
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (v[i] == ctl) start = i;
  // No current control, or one outside the dialog, starts the search at the first entry, or at the
  // last when going backwards.
  if (start < 0) {
    for (int k = 0; k < n; ++k) {
      HWND c = v[prev ? n - 1 - k : k];
      if (isTabStop(c)) return c;
    }
    return nullptr;
  }
  for (int k = 1; k <= n; ++k) {
    // The second modulo keeps the index positive when stepping back. With 5 controls, start 0 and
    // k 1 backwards, -1 % 5 is -1, and adding 5 gives 4, the last one. At k equal to n the search
    // has come back to the start.
    HWND c = v[((start + (prev ? -k : k)) % n + n) % n];
    if (isTabStop(c)) return c;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL prev) {
  std::vector<HWND> v;
  controls(dlg, v);
  ctl = asControl(v, dlg, ctl);
  int n = (int)v.size();
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (v[i] == ctl) at = i;
  // An unknown control gives the first entry, whatever its state, or null for an empty dialog.
  if (at < 0) return n ? v[0] : nullptr;
  // the group runs from a WS_GROUP control to the one before the next
  int first = at;
  while (first > 0 && !(GetWindowLong(v[first], GWL_STYLE) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(GetWindowLong(v[last], GWL_STYLE) & WS_GROUP)) ++last;
  --last;
  int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    // Wraps inside the group. With WS_GROUP on entries 2 and 5 the group is 2 to 4, so its size is
    // 3; stepping forward from 4 gives 2 + (2 + 1) % 3 = 2. Hidden and disabled entries are passed
    // over.
    int i = first + (((at - first) + (prev ? -k : k)) % size + size) % size;
    LONG s = GetWindowLong(v[i], GWL_STYLE);
    if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return v[i];
  }
  return ctl;
}

// Uses the same base and factors as createDialog, so a converted rectangle lines up with the
// controls from the template. The rectangle is changed in place.
BOOL MapDialogRect(HWND dlg, LPRECT rc) {
  auto di = info(dlg);
  if (!di || !rc) return FALSE;
  rc->left = mulDiv(rc->left, di->baseX, 4);
  rc->right = mulDiv(rc->right, di->baseX, 4);
  rc->top = mulDiv(rc->top, di->baseY, 8);
  rc->bottom = mulDiv(rc->bottom, di->baseY, 8);
  return TRUE;
}

// Measured once from the system font and kept. Width is in the low word and height in the high
// word; dialogs with another font have their own base, which MapDialogRect uses.
LONG GetDialogBaseUnits() {
  static LONG v = [] {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    SIZE sz;
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return MAKELONG((sz.cx / 26 + 1) / 2, tm.tmHeight);
  }();
  return v;
}

static bool mnemonicMatch(HWND c, unsigned char ch) {
  char buf[256];
  GetWindowText(c, buf, sizeof buf);
  for (char* p = buf; *p; ++p) {
    // Steps over both bytes of a double-byte GBK character, so the scan stays on character
    // boundaries.
    if ((unsigned char)*p >= 0x81 && p[1]) {
      ++p;
      continue;
    }
    if (*p == '&' && p[1]) {
      // A doubled ampersand is a literal one and not a mnemonic. In "Save && &Quit" the pair is
      // skipped and Q is compared, ignoring case. The first real mnemonic decides the result.
      if (p[1] == '&') {
        ++p;
        continue;
      }
      return tolower((unsigned char)p[1]) == tolower(ch);
    }
  }
  return false;
}

// The dialog that answers Esc and Enter: a dialog nested in other dialogs as
// a child window passes them to the outermost of those, whose loop runs.
static HWND keyDialog(HWND dlg) {
  // Climbs while the window is a child and remembers the last dialog seen on the way. A top-level
  // dialog is returned as it is.
  HWND answering = dlg;
  for (HWND h = dlg; GetWindowLong(h, GWL_STYLE) & WS_CHILD;) {
    HWND parent = GetParent(h);
    if (!parent) break;
    if (isDialog(parent)) answering = parent;
    h = parent;
  }
  return answering;
}

// TRUE means the message was used up here or already dispatched, so the caller must not dispatch
// it again. FALSE is returned for messages of windows outside the dialog, which the caller handles
// itself.
BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND focus = GetFocus();
  switch (msg->message) {
    case WM_KEYDOWN: {
      // The control is asked first whether it wants this key. If it does, the key skips the dialog
      // handling and is dispatched normally at the end.
      UINT code = (UINT)SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
      if (code & (DLGC_WANTMESSAGE)) break;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          {
            HWND next = GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0);
            if (next) SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
          }
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          {
            bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, focus, prev);
            if (next && next != focus) {
              SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
              UINT nc = (UINT)SendMessage(next, WM_GETDLGCODE, 0, 0);
              // Moving to an automatic radio button with the arrows also selects it. Other
              // controls in the group just get the focus.
              if ((nc & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
            }
          }
          return TRUE;
        case VK_RETURN: {
          HWND answering = keyDialog(dlg);
          int id = IDOK;
          HWND btn = nullptr;
          UINT fc = focus ? (UINT)SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
          // Enter presses the focused push button if it lies inside the answering dialog,
          // otherwise that dialog's default button. If the button is disabled the key is
          // swallowed; if no such button exists the command is sent all the same.
          if (focus && IsChild(answering, focus) && (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            btn = focus;
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT d = SendMessage(answering, DM_GETDEFID, 0, 0);
            if (HIWORD(d) == DC_HASDEFID) id = LOWORD(d);
            btn = GetDlgItem(answering, id);
          }
          if (!btn || IsWindowEnabled(btn)) SendMessage(answering, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)btn);
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND answering = keyDialog(dlg);
          HWND c = GetDlgItem(answering, IDCANCEL);
          if (!c || IsWindowEnabled(c)) SendMessage(answering, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)c);
          return TRUE;
        }
      }
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      UINT code = (UINT)SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
      // A control that takes characters keeps plain letters for typing. Alt combinations arrive as
      // WM_SYSCHAR and skip this test, so mnemonics work from within an edit as well.
      if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) break;
      // Tab, Enter and Esc are dealt with as key presses, so their characters are dropped here for
      // controls that did not ask for them.
      if (msg->message == WM_CHAR && (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)) return TRUE;
      std::vector<HWND> v;
      controls(dlg, v);
      for (size_t i = 0; i < v.size(); ++i) {
        HWND c = v[i];
        LONG s = GetWindowLong(c, GWL_STYLE);
        if (!(s & WS_VISIBLE) || (s & WS_DISABLED)) continue;
        if (!mnemonicMatch(c, (unsigned char)msg->wParam)) continue;
        UINT cc = (UINT)SendMessage(c, WM_GETDLGCODE, 0, 0);
        // A label cannot take the focus, so its mnemonic leads to the next tab stop after it,
        // usually the field it names.
        if (cc & DLGC_STATIC) {
          HWND next = GetNextDlgTabItem(dlg, c, FALSE);
          if (next) SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
        } else if (cc & DLGC_BUTTON || cc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
          SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)c, TRUE);
          SendMessage(c, BM_CLICK, 0, 0);
        } else {
          SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)c, TRUE);
        }
        return TRUE;
      }
      if (msg->message == WM_SYSCHAR) break;
      break;
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

// ------------------------------------------------------------------ message boxes

namespace {
using TemplateBuilder = platform::ui::DialogTemplateBuilder;

// Shared between MessageBox and mbProc by pointer. It lives on the stack of MessageBox, which is
// sound because the modal loop returns before that frame does.
struct MbState {
  UINT type;
  std::vector<int> ids;
};

INT_PTR CALLBACK mbProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(h, DWLP_USER, lp);
      auto st = (MbState*)lp;
      int def = (st->type & MB_DEFMASK) >> 8;
      if (def >= (int)st->ids.size()) def = 0;
      HWND b = GetDlgItem(h, st->ids[def]);
      SendMessage(h, DM_SETDEFID, st->ids[def], 0);
      auto w = get(h);
      if (w && b) {
        Lock l(lock());
        // Focus is not set here. Returning FALSE keeps createDialog from choosing the first
        // button, and the stored default button receives the focus when the dialog is activated.
        w->lastFocus = b;
      }
      return FALSE;
    }
    case WM_COMMAND: {
      auto st = (MbState*)GetWindowLongPtr(h, DWLP_USER);
      int id = LOWORD(wp);
      bool known = std::find(st->ids.begin(), st->ids.end(), id) != st->ids.end();
      // A Yes/No box has no Cancel, so Esc does nothing there and the user must choose. A box with
      // a single button ends with that button's id.
      if (id == IDCANCEL && !known) {
        // Esc or the close box: only an OK-only box has an answer for it
        if (st->ids.size() == 1) EndDialog(h, st->ids[0]);
        return TRUE;
      }
      if (known) EndDialog(h, id);
      return TRUE;
    }
  }
  return FALSE;
}
}  // namespace

// Answers in one of three ways: through the installed handler, with the default button when the
// display is headless and no modal handler exists, or by building and running a real dialog. Each
// way ends in a record of the texts, type and answer.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = text ? text : "", c = caption ? caption : "错误";
  std::vector<int> ids;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      ids = {IDOK, IDCANCEL};
      break;
    case MB_ABORTRETRYIGNORE:
      ids = {IDABORT, IDRETRY, IDIGNORE};
      break;
    case MB_YESNOCANCEL:
      ids = {IDYES, IDNO, IDCANCEL};
      break;
    case MB_YESNO:
      ids = {IDYES, IDNO};
      break;
    case MB_RETRYCANCEL:
      ids = {IDRETRY, IDCANCEL};
      break;
    case MB_CANCELTRYCONTINUE:
      ids = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
      break;
    default:
      ids = {IDOK};
      break;
  }
  if (type & MB_HELP) ids.push_back(IDHELP);
  // The default button bits give an index once shifted. MB_YESNO with MB_DEFBUTTON2 has 0x100 >> 8
  // = 1, which is IDNO. An index beyond the buttons falls back to the first.
  int def = (type & MB_DEFMASK) >> 8;
  if (def >= (int)ids.size()) def = 0;
  std::function<int(const std::string&, const std::string&, UINT)> handler;
  bool modalHandler;
  {
    // The handler is copied and called outside the lock, because it may open another message box,
    // which takes the same mutex.
    std::lock_guard<std::mutex> g(g_modalMutex);
    handler = g_mbHandler;
    modalHandler = (bool)g_modalHandler;
  }
  int answer;
  if (handler) {
    answer = handler(t, c, type);
  } else if (!modalHandler && PresentIsHeadless()) {
    answer = ids[def];  // nobody can answer: the default button
  } else {
    auto label = [](int id) -> std::string {
      switch (id) {
        case IDOK:
          return "确定";
        case IDCANCEL:
          return "取消";
        case IDABORT:
          return "中止(&A)";
        case IDRETRY:
          return "重试(&R)";
        case IDIGNORE:
          return "忽略(&I)";
        case IDYES:
          return "是(&Y)";
        case IDNO:
          return "否(&N)";
        case IDTRYAGAIN:
          return "重试(&T)";
        case IDCONTINUE:
          return "继续(&C)";
        case IDHELP:
          return "帮助";
      }
      return "?";
    };
    // size the box from the text in dialog units (the font is 9 pt)
    HDC dc = GetDC(nullptr);
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    strcpy(lf.lfFaceName, "宋体");
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    // Text is wrapped at 400 pixels; DrawText then shrinks or extends the rectangle to what the
    // text needs.
    RECT tr{0, 0, 400, 0};
    DrawText(dc, t.c_str(), (int)t.size(), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    SIZE sz;
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(nullptr, dc);
    int bx = std::max<int>(1, (sz.cx / 26 + 1) / 2), by = std::max<int>(1, tm.tmHeight);
    // The reverse of the scaling in createDialog. With a base of 6 by 12, a text of 150 by 24
    // pixels becomes 100 + 2 by 16 + 2 units; the extra 2 make up for the division rounding down.
    int textW = (int)(tr.right * 4 / bx) + 2, textH = (int)(tr.bottom * 8 / by) + 2;
    bool icon = (type & MB_ICONMASK) != 0;
    int iconW = icon ? 30 : 0;
    int n = (int)ids.size();
    int btnW = 50, btnH = 14, gap = 6;
    // The wider of text and button row decides, with 20 units of margin. Three buttons need 3 * 50
    // + 2 * 6 + 20 = 182, while one needs 70 and is raised to the minimum of 120.
    int width = std::max(iconW + textW + 20, n * btnW + (n - 1) * gap + 20);
    width = std::max(width, 120);
    int textTop = 10;
    int height = textTop + std::max(textH, icon ? 22 : 0) + 12 + btnH + 8;
    TemplateBuilder tb;
    tb.begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_VISIBLE, 0, 0, width,
             height, c, 9, "宋体");
    if (icon) {
      int ic = (type & MB_ICONMASK) == MB_ICONHAND          ? 32513
               : (type & MB_ICONMASK) == MB_ICONQUESTION    ? 32514
               : (type & MB_ICONMASK) == MB_ICONEXCLAMATION ? 32515
                                                            : 32516;
      tb.item(SS_ICON, 8, textTop, 21, 20, 20, 0x82, "#" + std::to_string(ic));
    }
    // The no-prefix style shows ampersands in the text as they are, matching the DT_NOPREFIX used
    // when measuring.
    tb.item(SS_LEFT | SS_NOPREFIX, 10 + iconW, textTop, textW, textH, 0xFFFF, 0x82, t);
    int x = (width - (n * btnW + (n - 1) * gap)) / 2;
    for (int i = 0; i < n; ++i) {
      // Only the first button starts a group, so the arrow keys cycle through all the buttons.
      tb.item((i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), x,
              height - btnH - 8, btnW, btnH, (WORD)ids[i], 0x80, label(ids[i]));
      x += btnW + gap;
    }
    MbState st{type, ids};
    INT_PTR r = DialogBoxIndirectParam(nullptr, (LPCDLGTEMPLATE)tb.b.data(), owner, mbProc, (LPARAM)&st);
    // A result of 0 or -1 means the box was destroyed without an answer or could not be created.
    // The caller then gets the default button's id.
    answer = r <= 0 ? ids[def] : (int)r;
  }
  std::lock_guard<std::mutex> g(g_modalMutex);
  g_mbRecords.push_back({t, c, type, answer});
  return answer;
}

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBox(owner, text, caption, type);
}

namespace platform {
namespace test {
// An empty function removes the handler, after which modalIdle returns false and modal loops
// simply wait for messages.
void SetModalHandler(std::function<void(HWND)> h) {
  std::lock_guard<std::mutex> g(g_modalMutex);
  g_modalHandler = std::move(h);
}
void SetMessageBoxHandler(std::function<int(const std::string&, const std::string&, UINT)> h) {
  std::lock_guard<std::mutex> g(g_modalMutex);
  g_mbHandler = std::move(h);
}
// Gives a reference to the live list, not a copy, so later message boxes and ClearMessageBoxes
// change what the caller sees.
const std::vector<MessageBoxRecord>& MessageBoxes() { return g_mbRecords; }
void ClearMessageBoxes() {
  std::lock_guard<std::mutex> g(g_modalMutex);
  g_mbRecords.clear();
}
}  // namespace test
}  // namespace platform
