/*
 * Shows message boxes from dialog templates built in memory, and a system message box that closes
 * itself after a countdown. TimedMessageBox first looks for a remembered answer, then fills g_box,
 * lets CQelDialogTemplate lay out the items in pixels, and has Display turn them into template
 * bytes and run them with BoxProc. The constructor, BoxProc and IconProc share g_box, so the order
 * is fixed: reset it, create the font, build the template, display it. CountdownMessageBox is
 * separate: a timer finds the system box by its caption, rewrites its text and finally posts the
 * default command.
 */
#include "quotation/controls/dialogs/MessageBoxes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <strings.h>

#include "platform/winstr.h"
#include "quotation/foundation/helpers/SystemPaths.h"

#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#endif
#ifndef HELP_PARTIALKEY
#define HELP_PARTIALKEY 0x0105
#endif

CString QelModuleHelpFile();

namespace {
// The state of the box being shown (one at a time).
struct BoxState {
  HFONT font = nullptr;
  HWND parent = nullptr;
  int defaultNumber = 1;  // running number of the default button
  int added = 0;          // buttons added so far
  WORD defaultId = 1;
  bool hasCancel = false;
  UINT check = 0;  // QelMbAskAgain / QelMbShowAgain / 0
  HICON icon = nullptr;
  UINT helpId = 0;
  int lastTextId = QelMbTextId;
};
BoxState g_box;

// A dialog unit is a quarter of the base width across and an eighth of the base height down, and
// fractions are dropped. With a base of 8 by 16, a button of 75 by 23 pixels becomes 37 by 11
// units. The lower bound of 1 keeps the division from failing.
int DialogUnitsX(int px) { return px * 4 / std::max(1, int(LOWORD(::GetDialogBaseUnits()))); }
int DialogUnitsY(int px) { return px * 8 / std::max(1, int(HIWORD(::GetDialogBaseUnits()))); }

CString AgainFile() {
  CString path;
  // The two parts are joined without a separator, so the folder must already end in one.
  path.Format("%s%s", (LPCSTR)GetSystemPath(FolderKind::Setting), "again.ini");
  return path;
}

// The static control's own procedure, which the icon's replaces: it still
// takes the end of the window, where it frees the state it keeps.
WNDPROC g_staticProc = nullptr;

LRESULT CALLBACK IconProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY && g_staticProc) return ::CallWindowProc(g_staticProc, h, msg, wp, lp);
  // BeginPaint and EndPaint run even without an icon, because they validate the area; otherwise
  // WM_PAINT would keep coming.
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(h, &ps);
    if (g_box.icon) ::DrawIcon(dc, 0, 0, g_box.icon);
    ::EndPaint(h, &ps);
    return 0;
  }
  return ::DefWindowProc(h, msg, wp, lp);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    auto setFont = [&](int id) {
      // Ids that this box does not use give a null window and are skipped, so the loops can cover
      // the whole range of button ids.
      if (HWND c = ::GetDlgItem(dlg, id)) ::SendMessage(c, WM_SETFONT, WPARAM(g_box.font), FALSE);
    };
    for (int id = QelMbTextId; id <= g_box.lastTextId; id++) setFont(id);
    for (int id = 1; id <= 10; id++) setFont(id);
    setFont(QelMbHelpId);
    setFont(QelMbCheckId);
    ::CheckDlgButton(dlg, QelMbCheckId, BST_UNCHECKED);
    if (HWND def = ::GetDlgItem(dlg, g_box.defaultId)) ::SetFocus(def);
    // Without a Cancel button there is no answer that closing could stand for, so the close
    // command is greyed here and IDCANCEL from Escape is ignored below.
    if (!g_box.hasCancel) {
      if (HMENU menu = ::GetSystemMenu(dlg, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    if (g_box.icon) {
      if (HWND icon = ::GetDlgItem(dlg, QelMbIconId))
        g_staticProc = WNDPROC(::SetWindowLongPtr(icon, GWLP_WNDPROC, LONG_PTR(IconProc)));
    }
    // FALSE tells the dialog manager that the focus has been set; TRUE would let it move the focus
    // to its own choice.
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp);
  // Ticking the check box must not end the box; its state is read only when a button ends it.
  if (id == 8 || id == QelMbCheckId) return TRUE;
  if (id == IDCANCEL && !g_box.hasCancel) return TRUE;
  if (id == QelMbHelpId) {
    CString help = QelModuleHelpFile();
    ::WinHelp(dlg, help, g_box.helpId ? HELP_CONTEXT : HELP_PARTIALKEY, g_box.helpId);
    return TRUE;
  }
  int result = id;
  // The result combines the button id with the check flag, so a caller that offers the check box
  // must separate the two before comparing ids.
  if (g_box.check && ::IsDlgButtonChecked(dlg, QelMbCheckId) == BST_CHECKED) result |= int(g_box.check);
  ::EndDialog(dlg, result);
  return TRUE;
}

// Writes the low byte first, the order in which Windows reads words in a template; 0x1234 goes out
// as 34 12.
void AppendWord(std::vector<BYTE>& out, WORD w) {
  out.push_back(BYTE(w));
  out.push_back(BYTE(w >> 8));
}
void AppendDword(std::vector<BYTE>& out, DWORD d) {
  AppendWord(out, WORD(d));
  AppendWord(out, WORD(d >> 16));
}
void AppendText(std::vector<BYTE>& out, const char* gbk) {
  // Template strings are UTF-16 with a zero word at the end, while captions here are GBK, so each
  // is converted. A null text becomes just the terminator.
  for (char16_t c : platform::GbkToUtf16(gbk ? gbk : "")) AppendWord(out, WORD(c));
  AppendWord(out, 0);
}
void Align4(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}
}  // namespace

// ---- the template ---------------------------------------------------------------------
CQelDialogTemplate::CQelDialogTemplate(const char* text, UINT type, int modeless) : m_modeless(modeless) {
  g_box.added = 0;
  g_box.defaultId = 1;
  g_box.hasCancel = false;
  g_box.icon = nullptr;
  // 1. Measure the message.
  const int w = ::GetSystemMetrics(SM_CXSCREEN) / 2 + 50;
  CRect measure(0, 0, w, w);
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The text must be measured in the font that BoxProc later gives the controls, or lines would
  // break elsewhere than calculated.
  HGDIOBJ old = g_box.font ? ::SelectObject(dc, g_box.font) : nullptr;
  ::DrawText(dc, text ? text : "", -1, &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  if (old) ::SelectObject(dc, old);
  ::DeleteDC(dc);
  measure.right += 12;
  measure.bottom += 5;
  // 2. Text and dialog rectangles.
  m_text = measure;
  m_text.OffsetRect(16, 16);
  m_dialog = CRect(0, 0, std::max<int>(m_text.right + 16, 70), m_text.bottom + 16);
  // 4. The icon.
  const UINT iconCode = type & 0xF0;
  int iconBottom = 0;
  static const LPCSTR icons[] = {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
  if (iconCode >= 0x10 && iconCode <= 0x40) {
    // The icon code selects the array entry: 0x30 gives index 2, the exclamation mark. These are
    // shared system icons, so nothing destroys them.
    g_box.icon = ::LoadIcon(nullptr, icons[iconCode / 0x10 - 1]);
    const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    // The right edge is saved before the text moves aside. With an icon 32 wide, the text shifts
    // by 40 and the dialog is widened to at least the old edge plus 48; the last step adds the
    // full margin.
    const int oldRight = m_text.right;
    m_text.OffsetRect(cx + 8, 0);
    m_dialog.right = std::max<int>(m_dialog.right, oldRight + cx + 16);
    CRect icon(8, 8, 8 + cx + 10, 8 + cy + 10);
    iconBottom = icon.bottom;
    AddItem(0x82, &icon, QelMbIconId, "", 0x50000003);
  }
  // 5. The message.
  AddItem(0x82, &m_text, QelMbTextId, text ? text : "", 0x50000000);
  // 6. The buttons.
  const UINT set = type & 0x0F;
  // This count must agree with the buttons added in the switch below, because the row's width and
  // the default button are worked out from it before any button exists.
  int count = set == 0 ? 1 : (set == 2 || set == 3) ? 3 : (set == 6 || set == 7 || set >= 9) ? 0 : 2;
  if (type & QelMbHelp) count++;
  const int number = int((type & 0xF00) >> 8) + 1;
  // The default number comes from bits 8 to 11: 0x100 means the second button. A number beyond the
  // last button falls back to the first.
  g_box.defaultNumber = number > count ? 1 : number;
  const int top = std::max<int>(m_text.bottom, iconBottom) + 8;
  // A button is 75 wide with a gap of 6, and the last gap is taken off. Three buttons need 237, so
  // the dialog is at least 269 wide, and at that width the row starts at 16.
  const int rowWidth = count * 81 - 6;
  m_dialog.bottom = top + 23 + 10;
  if (m_dialog.Width() < rowWidth + 32) m_dialog.right = m_dialog.left + rowWidth + 32;
  CRect at((m_dialog.Width() - rowWidth) / 2, top, (m_dialog.Width() - rowWidth) / 2 + 75, top + 23);
  switch (set) {
    case 0:
      AddButton(IDOK, "OK", at);
      break;
    case 1:
      AddButton(IDOK, "OK", at);
      AddButton(IDCANCEL, "Cancel", at);
      g_box.hasCancel = true;
      break;
    case 2:
      AddButton(IDABORT, "&Abort", at);
      AddButton(IDRETRY, "&Retry", at);
      AddButton(IDIGNORE, "&Ignore", at);
      break;
    case 3:
      AddButton(IDYES, "&Yes", at);
      AddButton(IDNO, "&No", at);
      AddButton(IDCANCEL, "Cancel", at);
      g_box.hasCancel = true;
      break;
    case 4:
      AddButton(IDYES, "&Yes", at);
      AddButton(IDNO, "&No", at);
      break;
    case 5:
      AddButton(IDRETRY, "&Retry", at);
      AddButton(IDCANCEL, "Cancel", at);
      g_box.hasCancel = true;
      break;
    case 8:
      AddButton(QelMbContinue, "&Continue", at);
      AddButton(IDABORT, "&Abort", at);
      break;
    default:
      if (set != 6 && set != 7 && set < 9) AddButton(IDOK, "OK", at);
      break;
  }
  if (type & QelMbHelp) AddButton(QelMbHelpId, "&Help", at);
  // 7. The check box.
  const UINT check = (type & QelMbAskAgain) ? QelMbAskAgain : (type & QelMbShowAgain) ? QelMbShowAgain : 0;
  g_box.check = check;
  if (check) {
    // The box sits 12 pixels below the buttons, which end at top + 23, so the dialog's lower edge
    // moves from top + 33 to top + 59.
    CRect box(17, top + 35, 137, top + 51);
    AddItem(0x80, &box, QelMbCheckId, check == QelMbAskAgain ? "下次不再询问!" : "下次不再提示!", 0x50010003);
    m_dialog.bottom = top + 59;
    if (m_dialog.Width() < 137) m_dialog.right = m_dialog.left + 137;
  }
  // 8. Room around the text.
  m_dialog.right = std::max<int>(m_dialog.right, m_text.right + 16);
}

CQelDialogTemplate::~CQelDialogTemplate() {
  for (auto* item : m_items) delete item;
}

void CQelDialogTemplate::AddButton(WORD id, const char* caption, CRect& at) {
  g_box.added++;
  DWORD style = 0x50010000;
  // The running number decides which button is the default, so the order of AddButton calls
  // matters. Its id is kept for BoxProc, which gives that button the focus.
  if (g_box.added == g_box.defaultNumber) {
    style = 0x50010001;
    g_box.defaultId = id;
  }
  AddItem(0x80, &at, id, caption, style);
  // The rectangle belongs to the caller and moves by 75 plus the gap of 6, ready for the next
  // button.
  at.OffsetRect(81, 0);
}

void CQelDialogTemplate::AddItem(DWORD classAtom, const CRect* rect, WORD id, const char* caption, DWORD style) {
  // Items beyond the twentieth are dropped without notice, and the count stays equal to the number
  // of stored items.
  if (m_count >= 20) return;
  auto* item = new QelDialogItem;
  CRect r = rect ? *rect : CRect(0, 0, 10, 10);
  item->x = short(DialogUnitsX(r.left));
  item->y = short(DialogUnitsY(r.top));
  item->cx = short(DialogUnitsX(r.Width()));
  item->cy = short(DialogUnitsY(r.Height()));
  item->id = id;
  item->classAtom = classAtom;
  item->style = style;
  strncpy(item->caption, caption ? caption : "", sizeof item->caption - 1);
  m_items[m_count++] = item;
}

// Reads the shared state, not this object, so the answer holds only until another template is
// built or g_box is reset.
WORD CQelDialogTemplate::DefaultId() const { return g_box.defaultId; }
bool CQelDialogTemplate::HasCancel() const { return g_box.hasCancel; }

// Writes the header and then the items in the exact order of the Win32 dialog template. No font is
// written into it, which is why BoxProc sends one to the controls.
std::vector<BYTE> CQelDialogTemplate::Build(const char* caption) const {
  std::vector<BYTE> out;
  DWORD style = 0x90C80880;
  AppendDword(out, style);
  AppendDword(out, 0);
  AppendWord(out, WORD(m_count));
  AppendWord(out, 0);
  AppendWord(out, 0);
  AppendWord(out, WORD(DialogUnitsX(m_dialog.Width())));
  AppendWord(out, WORD(DialogUnitsY(m_dialog.Height())));
  AppendWord(out, 0);  // no menu
  AppendWord(out, 0);  // the standard class
  AppendText(out, caption);
  for (int i = 0; i < m_count; i++) {
    // Each item must start on a four-byte boundary, and the caption before it can end anywhere.
    Align4(out);
    const QelDialogItem* item = m_items[i];
    AppendDword(out, item->style);
    AppendDword(out, item->exStyle);
    AppendWord(out, WORD(item->x));
    AppendWord(out, WORD(item->y));
    AppendWord(out, WORD(item->cx));
    AppendWord(out, WORD(item->cy));
    AppendWord(out, item->id);
    // This word announces that the class follows as a number and not as a string.
    AppendWord(out, 0xFFFF);
    AppendWord(out, WORD(item->classAtom));
    AppendText(out, item->caption);
    AppendWord(out, 0);  // no creation data
  }
  return out;
}

int CQelDialogTemplate::Display(const char* caption) {
  // The buffer must outlive the dialog call below, since the template pointer refers straight into
  // it.
  std::vector<BYTE> bytes = Build(caption);
  if (g_box.parent == nullptr) g_box.parent = ::GetDesktopWindow();
  // A box of the desktop is a box without an owner: the desktop is never
  // disabled for it.
  HWND owner = g_box.parent == ::GetDesktopWindow() ? nullptr : g_box.parent;
  auto* tmpl = reinterpret_cast<LPCDLGTEMPLATE>(bytes.data());
  if (m_modeless) {
    ::CreateDialogIndirectParam(AfxGetInstanceHandle(), tmpl, owner, BoxProc, 0);
    return 0;
  }
  return int(::DialogBoxIndirectParam(AfxGetInstanceHandle(), tmpl, owner, BoxProc, 0));
}

CString QelModuleHelpFile() {
  char path[512] = "";
  ::GetModuleFileName(AfxGetInstanceHandle(), path, sizeof path);
  CString help = path;
  const int dot = help.ReverseFind('.');
  const int slash = std::max(help.ReverseFind('\\'), help.ReverseFind('/'));
  // A dot counts only after the last slash, so a dotted folder is not cut: C:\a.b\quote stays
  // whole before .hlp is added, while C:\App\quote.exe loses its extension.
  if (dot > slash) help = help.Left(dot);
  return help + ".hlp";
}

// ---- the entry points ----------------------------------------------------------------------
namespace {
CString AgainKey(UINT type) {
  CString key;
  // Only bits 24 to 27 of the type enter the key, so boxes in one section that agree in them share
  // one remembered answer. 0x02000000 gives the key 33554432.
  key.Format("%d", int(type & 0x0F000000));
  return key;
}
// The answer given when the box was ticked, kept beside the flag so that a
// suppressed box answers as the user did.
CString AnswerKey(UINT type) { return AgainKey(type) + "-answer"; }
}  // namespace

// Returns the button id, with the check flag added if the box was ticked. A remembered answer
// comes back without that flag and without showing anything. Remembering needs both a check box
// flag and a section name.
int TimedMessageBox(HWND parent, const char* text, const char* caption, UINT type, UINT helpId, int modeless,
                    const char* section) {
  const bool remembers = (type & (QelMbAskAgain | QelMbShowAgain)) && section && *section;
  // A missing entry reads as 1, so a box is shown until a 0 has been stored for it.
  if (remembers && ::GetPrivateProfileInt(section, AgainKey(type), 1, AgainFile()) == 0) {
    const int answer = int(::GetPrivateProfileInt(section, AnswerKey(type), 0, AgainFile()));
    // A flag without a stored answer counts as Cancel.
    return answer > 0 ? answer : IDCANCEL;
  }
  g_box = BoxState{};
  g_box.helpId = helpId;
  g_box.font = ::CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, VARIABLE_PITCH, "宋体");
  g_box.parent = parent ? parent : ::GetDesktopWindow();
  CString title = caption ? caption : "";
  if (title.IsEmpty()) {
    char buffer[1024] = "";
    if (::LoadString(AfxGetResourceHandle(), 57344, buffer, sizeof buffer) > 0) title = buffer;
    else title = "Error";
  }
  int result;
  // This kind goes to the system's own box, which has no check box, so nothing is remembered for
  // it.
  if ((type & 0x10) && (type & QelMbSysModal)) {
    result = ::MessageBox(parent, text, title, type);
  } else {
    CQelDialogTemplate tmpl(text, type, modeless);
    result = tmpl.Display(title);
  }
  if (g_box.font) ::DeleteObject(g_box.font);
  g_box.font = nullptr;
  if (remembers && (result & int(QelMbAskAgain | QelMbShowAgain))) {
    ::WritePrivateProfileString(section, AgainKey(type), "0", AgainFile());
    CString answer;
    // If the user ticks the box and presses No, the file gets 0 for the flag and 7 for the answer,
    // and the next call returns 7 at once. Cancel is remembered in the same way.
    answer.Format("%d", result & 0xFFFF);
    ::WritePrivateProfileString(section, AnswerKey(type), answer, AgainFile());
  }
  return result;
}

// ---- the countdown box -----------------------------------------------------------------------
class CDlgTimedMessageBox {
 public:
  virtual ~CDlgTimedMessageBox() = default;
  HWND parent = nullptr, box = nullptr, textWnd = nullptr;
  // The text now shown is kept in current, because FindText recognises the control by it.
  CString message, format, caption, current;
  UINT flags = 0, timeout = 0, start = 0;
  UINT_PTR timer = 0;
  int running = 0, timedOut = 0;
  UINT defaultResult = 0;
};

namespace {
std::mutex g_timersGuard;
// A timer callback receives only the timer id, so this map leads from the id to its box. The
// entries point to objects on the stack of CountdownMessageBox.
std::map<UINT_PTR, CDlgTimedMessageBox*> g_timers;

struct FindBox {
  CDlgTimedMessageBox* box;
};
BOOL CALLBACK FindTopLevel(HWND h, LPARAM lp) {
  auto* b = reinterpret_cast<CDlgTimedMessageBox*>(lp);
  char text[1024] = "";
  ::GetWindowText(h, text, sizeof text);
  // Without a parent, or with the desktop as parent, any top-level window passes this test, and
  // only visibility and the caption decide.
  const bool descendant = !b->parent || ::GetWindow(h, GW_OWNER) == b->parent || ::IsChild(b->parent, h) ||
                          b->parent == ::GetDesktopWindow();
  if (descendant && ::IsWindowVisible(h) && b->caption.CompareNoCase(text) == 0) {
    b->box = h;
    return FALSE;
  }
  return TRUE;
}
BOOL CALLBACK FindText(HWND h, LPARAM lp) {
  auto* b = reinterpret_cast<CDlgTimedMessageBox*>(lp);
  char cls[64] = "", text[1024] = "";
  ::GetClassName(h, cls, sizeof cls);
  ::GetWindowText(h, text, sizeof text);
  // The comparison works because the first search happens before any tick has changed the text.
  if (::GetDlgCtrlID(h) > 9 && strcasecmp(cls, "STATIC") == 0 && b->current == text) {
    b->textWnd = h;
    return FALSE;
  }
  return TRUE;
}

CString Counter(const CDlgTimedMessageBox& b, UINT msLeft) {
  if (b.format.IsEmpty()) return b.message;
  CString counter;
  // The format must take exactly one integer, the whole seconds left.
  counter.Format(b.format, int(msLeft / 1000));
  return b.message + counter;
}

void CALLBACK CountdownTick(HWND, UINT, UINT_PTR id, DWORD) {
  CDlgTimedMessageBox* b = nullptr;
  {
    // The lock covers only the lookup and is released before the window calls below.
    std::lock_guard<std::mutex> lock(g_timersGuard);
    auto it = g_timers.find(id);
    if (it != g_timers.end()) b = it->second;
  }
  if (!b || !b->running) return;
  if (!b->box) ::EnumWindows(FindTopLevel, LPARAM(b));
  if (b->box && !b->textWnd) ::EnumChildWindows(b->box, FindText, LPARAM(b));
  // If the box or its text has not been found yet, the next tick searches again.
  if (!b->box || !b->textWnd) return;
  // Unsigned subtraction stays right when the tick count wraps round to 0.
  const UINT elapsed = ::GetTickCount() - b->start;
  if (elapsed < b->timeout) {
    // The extra 100 ms absorbs late ticks. For 10000 ms the stored timeout is 9999, and a tick at
    // 1015 gives 9084, shown as 9; without the addition it would show 8.
    b->current = Counter(*b, b->timeout - elapsed + 100);
    ::SetWindowText(b->textWnd, b->current);
  } else {
    // Set before posting, so that CountdownMessageBox can tell this close from one made by the
    // user.
    b->timedOut = 1;
    ::PostMessage(b->box, WM_COMMAND, b->defaultResult, 0);
  }
}
}  // namespace

int CountdownMessageBox(UINT flags, const char* message, const char* caption, UINT timeoutMs, UINT defaultResult,
                        const char* counterFormat, HWND parent, int* closedByUser) {
  CDlgTimedMessageBox b;
  b.parent = parent ? parent : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  b.message = message ? message : "";
  b.format = counterFormat ? counterFormat : "";
  b.caption = caption ? caption : "";
  b.flags = flags;
  b.timeout = timeoutMs - 1;
  b.defaultResult = defaultResult;
  // The timer has no window, so its ticks arrive through the message loop inside MessageBox. None
  // can run before the map entry is made below.
  b.timer = ::SetTimer(nullptr, 0, 1000, CountdownTick);
  {
    std::lock_guard<std::mutex> lock(g_timersGuard);
    g_timers[b.timer] = &b;
  }
  b.start = ::GetTickCount();
  b.running = 1;
  // Adds back the millisecond taken off the timeout, so a box of 10000 ms opens with 10 and not 9.
  b.current = Counter(b, b.timeout + 1);
  const int result = ::MessageBox(b.parent, b.current, b.caption, flags);
  b.running = 0;
  {
    std::lock_guard<std::mutex> lock(g_timersGuard);
    ::KillTimer(nullptr, b.timer);
    // The entry must go before b leaves scope, or the map would keep a pointer to a dead object.
    g_timers.erase(b.timer);
    b.timer = 0;
  }
  if (closedByUser) *closedByUser = b.timedOut ? 0 : 1;
  return result;
}
