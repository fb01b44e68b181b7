// The main menu page: its levels, keys and the pages its items open.
#include "quotation/views/ViewMenuPage.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "platform/winstr.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/ListObject.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

IMPLEMENT_DYNCREATE(CViewMenuPage, CViewCutPage)

namespace menupage {
namespace {
// The settings' items of the page: the list's text colour and font, the
// title's colour and font.
constexpr int ListColourItem = 2, TitleColourItem = 3;
constexpr int ListFontItem = 2000, TitleFontItem = 2002;
// The buffer adds one byte for the terminator, so 127 bytes of a menu text are kept, including
// what follows its '?'.
constexpr int HeadTextLimit = 127;
// Private messages the page posts to itself, so that the work runs from the message loop and not
// inside the current call.
constexpr UINT InitialUpdateMessage = WM_APP + 0x311, DemonstrationKeysMessage = WM_APP + 0x312;
// The system pages the item commands open.
constexpr int InfoPage = 28491, QuotePage = 26201, MultiPage = 29867;
constexpr short AllMarketsType = 0x1101;

// Made on first use, so it exists whenever SetStockSelector or RunItemCommand asks. It starts
// empty and must be tested before it is called.
StockSelector& Selector() {
  static StockSelector selector;
  return selector;
}

// One field of a ';' list: the text before the n-th separator; false when
// the list has fewer fields.
bool Field(const CString& text, int index, CString& out) {
  // In "a;b;c" field 1 starts at 2 and ends before 3, giving "b". An empty field between two
  // separators still counts as found; when the field is missing, `out` keeps its old value.
  int start = 0;
  for (int i = 0; i < index; ++i) {
    const int at = text.Find(';', start);
    if (at < 0) return false;
    start = at + 1;
  }
  const int end = text.Find(';', start);
  out = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
  return true;
}

CString MenuText(HMENU menu, int position) {
  char text[HeadTextLimit + 1] = {0};
  ::GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return CString(text);
}

// The page a frame shows now: its current page, else the page of its view.
CViewCutPage* ActivePageOf(CWnd* frameWindow) {
  // Accepts null, so the result of OpenPage can be passed straight in. The frame's current page is
  // tried first, then its active view, and last its child windows, for a frame whose active view
  // is not a page view.
  if (!frameWindow || !::IsWindow(frameWindow->GetSafeHwnd())) return nullptr;
  if (CPageFrameState* state = FindPageFrame(frameWindow))
    if (state->currentPage && ::IsWindow(state->currentPage->GetSafeHwnd())) return state->currentPage;
  auto* frame = dynamic_cast<CFrameWnd*>(frameWindow);
  if (auto* view = frame ? dynamic_cast<CPageDocView*>(frame->GetActiveView()) : nullptr) return view->Page();
  for (CWnd* child = frameWindow->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (auto* view = dynamic_cast<CPageDocView*>(child)) return view->Page();
  return nullptr;
}

CQVChildFrame* OpenPage(int pageId) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  // The opening function is optional; without it the result is null and the callers do nothing
  // further.
  return documents.openSystemPage ? documents.openSystemPage(pageId, true, 0) : nullptr;
}

bool Tracing() { return getenv("QUOTATION_TRACE") != nullptr; }
}  // namespace

// Reads the first item of a menu level as "columns;rows;codes;title". With fewer than three fields
// the title passed in stays: "2;10" gives 2 columns, 10 rows and the old title. With a third field
// but no fourth the title becomes three blanks.
HeadItem ParseHeadItem(const CString& text, const CString& title) {
  HeadItem head;
  head.title = title;
  CString field;
  if (Field(text, 0, field)) head.columns = atoi(field);
  if (Field(text, 1, field)) head.rows = atoi(field);
  if (!Field(text, 2, field)) return head;
  head.flags = ListStyle::FromCodes(field);
  head.title = Field(text, 3, field) ? field : CString("   ");
  return head;
}

// Splits a menu text at its last '?': "Quotes?130;4" shows as "Quotes" and carries the command
// "130;4". A text without the mark is shown whole and its command is set to empty. `command` may
// be null.
CString ShownText(const CString& item, CString* command) {
  const int mark = item.ReverseFind('?');
  if (command) *command = mark < 0 ? CString() : item.Mid(mark + 1);
  return mark < 0 ? item : item.Left(mark);
}

// Turns "kind;flags" into a request and the steps RunItemCommand takes with it. The plan is reset
// first, but it may be partly filled when the result is false, so it must not be used then.
bool PlanItemCommand(const CString& command, ItemPlan& plan) {
  plan = ItemPlan();
  CString field;
  if (!Field(command, 0, field) || field.Trim().IsEmpty()) return false;
  const int kind = atoi(field);
  // Absent flags differ from a given zero: "36" gets the default 0x30, while "36;0" gets 0.
  const bool hasFlags = Field(command, 1, field) && !field.Trim().IsEmpty();
  const uint32_t flags = hasFlags ? static_cast<uint32_t>(atoi(field)) : 0;
  DisplayRequest& request = plan.request;
  request.kind = kind;
  switch (kind) {
    case 36:
    case 96:
    case 105:
      // No page is named for these kinds, so the plan's default stands; RunItemCommand opens the
      // technical-analysis page when that is NoPage.
      request.flags = hasFlags ? flags : 0x30;
      plan.selectOption = SelectCode;
      return true;
    case 80:
      // The one kind here that has no default flags: without them the item opens nothing.
      if (!hasFlags) return false;
      request.flags = flags;
      plan.pageId = InfoPage;
      plan.askData = false;
      return true;
    case 130:
      // "130;4" gives 0x8004, and "130" alone gives 0x8100.
      request.flags = hasFlags ? (flags | 0x8000) : 0x8100;
      request.code.type = AllMarketsType;
      plan.selectOption = SelectCategory;
      plan.pageId = QuotePage;
      return true;
    case 132:
      request.flags = hasFlags ? (flags | 256) : 132;
      request.code.type = AllMarketsType;
      plan.pageId = MultiPage;
      return true;
    case 256:
      request.flags = hasFlags ? (flags | 0x8000) : 0x8100;
      request.code.type = AllMarketsType;
      plan.selectOption = SelectCategory;
      plan.pageId = MultiPage;
      return true;
    case 272:
      request.flags = hasFlags ? (flags | 256) : 320;
      request.code.type = AllMarketsType;
      plan.selectOption = SelectCategory;
      // The low byte of the flags picks the page. "272;74" becomes 330, whose low byte is 74, the
      // code of 'J', and opens MultiPage; without flags 320 has the low byte 64 and opens
      // QuotePage.
      plan.pageId = (request.flags & 0xFF) == 'J' ? MultiPage : QuotePage;
      return true;
    default:
      // the major indexes; every other kind (the quote analyses, 114,
      // among them) opens nothing
      if (kind < 16 || kind > 34) return false;
      request.flags = flags;
      // The kind itself names the index; RunItemCommand looks its instrument up. Kinds 16 and 34
      // are both included.
      plan.majorIndex = true;
      return true;
  }
}

void SetStockSelector(StockSelector selector) { Selector() = std::move(selector); }

// Finds the menu page whether `page` is the menu itself or a container now showing it. Null, or a
// page of another class, gives null.
CViewMenuPage* MenuPageOf(CWnd* page) {
  if (auto* menu = dynamic_cast<CViewMenuPage*>(page)) return menu;
  auto* container = dynamic_cast<CViewCutPage*>(page);
  CViewCutPage* shown = container && ::IsWindow(container->GetSafeHwnd()) ? container->GetActivePage() : nullptr;
  return dynamic_cast<CViewMenuPage*>(shown);
}
}  // namespace menupage

using namespace menupage;

CViewMenuPage::CViewMenuPage() = default;

CViewMenuPage::~CViewMenuPage() { DeleteList(); }

void CViewMenuPage::DeleteList() {
  if (!m_list) return;
  // The selection and the object list can refer to the list, so both are emptied before it is
  // deleted. The null pointer afterwards makes a second call harmless, as when the destructor
  // follows.
  ClearSelection();
  RemoveAllObjects();
  delete m_list;
  m_list = nullptr;
}

// Takes ownership of `menu`: it is attached to m_mainMenu, and the next load destroys it. The
// caller must not destroy it as well.
void CViewMenuPage::LoadMenuFrom(HMENU menu) {
  if (m_mainMenu.GetSafeHmenu()) m_mainMenu.DestroyMenu();
  m_mainMenu.Attach(menu);
  // The level and the path belong to the old menu, whose handles are gone. A null level makes
  // BuildMenuPage start at the root of the new one.
  m_current = nullptr;
  m_path.clear();
  // Keeps a posted initial update from loading the resource menu over this one.
  m_initialised = true;
  BuildMenuPage(0);
}

void CViewMenuPage::OnInitialUpdate() {
  SetMenuTitle();
  // A repeated update rebuilds the current level and keeps the selection; an index of -1 becomes
  // 0. The menu is not loaded again, so the user stays on the same level.
  if (m_initialised) {
    const int selected = m_list ? std::max(0, m_list->GetCurrentIndex()) : 0;
    BuildMenuPage(selected);
    return;
  }
  m_initialised = true;
  m_mainMenu.LoadMenu(MenuId);
  BuildMenuPage(0);
  // QUOTATION_MENU_KEYS=40,13,27: keys the demonstration gives the page
  // from the message loop once it shows its menu
  if (getenv("QUOTATION_MENU_KEYS") && ::IsWindow(GetSafeHwnd())) PostMessage(DemonstrationKeysMessage);
}

void CViewMenuPage::SetMenuTitle() {
  CFrameWnd* frame = ::IsWindow(GetSafeHwnd()) ? GetParentFrame() : nullptr;
  if (CDocument* document = frame ? frame->GetActiveDocument() : nullptr) document->SetTitle(PageTitle);
}

// Height the title takes above the list: the title font's line plus 10. Without a window there is
// no device context to measure with, and 12 + 10 = 22 is returned.
int CViewMenuPage::TitleLineHeight() {
  FontProperty* font = GetPublicData()->GetFontItem(TitleFontItem);
  int height = 12;
  if (::IsWindow(GetSafeHwnd())) {
    CClientDC dc(this);
    CFont* old = font && font->font ? dc.SelectObject(font->font) : nullptr;
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    height = metrics.tmHeight + metrics.tmExternalLeading;
    // The settings' font must not stay selected when the device context is released.
    if (old) dc.SelectObject(old);
  }
  return height + 10;
}

// Rebuilds the list for the level in m_current and selects the given entry. Every change of level
// and every new size comes through here, so the old list object is gone afterwards and pointers to
// it must not be kept.
void CViewMenuPage::BuildMenuPage(int selected) {
  if (!m_current) m_current = m_mainMenu.GetSafeHmenu();
  if (!m_current) return;
  // Item 0 of a level describes its layout and is not an entry. The present title is passed in, so
  // a level that names none keeps the one shown before.
  const HeadItem head = ParseHeadItem(MenuText(m_current, 0), m_strText);
  m_strText = head.title;
  DeleteList();
  CRect client(0, 0, 0, 0);
  // Without a window the list is built on an empty area; the first WM_SIZE with a real size builds
  // it again.
  if (::IsWindow(GetSafeHwnd())) {
    GetClientRect(&client);
    Invalidate(FALSE);
  }
  CRect area = DeviceToLogicalRect(client.TopLeft(), client.BottomRight());
  area.NormalizeRect();
  // Leaves room for the title. In a window lower than the title the top stops at the bottom edge,
  // which gives an empty area and not an inverted one.
  area.top = std::min(area.bottom, area.top + TitleLineHeight());
  CPublicData* settings = GetPublicData();
  m_list = new CDrawList(area, head.columns, head.rows, settings->GetFontItem(ListFontItem),
                         settings->GetColorItem(ListColourItem), head.flags);
  AddObject(m_list);
  m_list->SetItems(LevelTexts(), this);
  // The selection follows the items, since its index refers to them.
  m_list->SelectIndex(selected, this);
  Trace();
}

std::vector<CString> CViewMenuPage::LevelTexts() {
  std::vector<CString> texts;
  const int count = m_current ? ::GetMenuItemCount(m_current) : 0;
  // Starts at 1 to pass over the layout item, so list entry 0 is menu position 1. OpenSelectedItem
  // adds this one and GoUp takes it off; the three must change together.
  for (int position = 1; position < count; ++position)
    texts.push_back(ShownText(MenuText(m_current, position), nullptr));
  return texts;
}

void CViewMenuPage::Trace() {
  if (!Tracing() || !m_list) return;
  const std::vector<CString> texts = LevelTexts();
  const int index = m_list->GetCurrentIndex();
  printf("Quotation: the main menu shows \"%s\" (level %d): %d items in %d columns, \"%s\" selected\n",
         platform::GbkToUtf8(m_strText.GetString()).c_str(), Depth(), static_cast<int>(texts.size()),
         m_list->EffectiveColumns(),
         platform::GbkToUtf8(index >= 0 && index < static_cast<int>(texts.size()) ? texts[index].GetString() : "")
             .c_str());
  fflush(stdout);
}

void CViewMenuPage::OnDrawContent(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  CRect line = DeviceToLogicalRect(client.TopLeft(), client.BottomRight());
  line.NormalizeRect();
  CPublicData* settings = GetPublicData();
  FontProperty* font = settings->GetFontItem(TitleFontItem);
  CFont* old = font && font->font ? dc->SelectObject(font->font) : nullptr;
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  line.top += 10;
  line.bottom = line.top + metrics.tmHeight + metrics.tmExternalLeading + 10;
  ColorProperty* colour = settings->GetColorItem(TitleColourItem);
  // Yellow stands in when the settings have no such colour item.
  const COLORREF previous = dc->SetTextColor(colour ? colour->GetColor() : RGB(255, 255, 0));
  const int mode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(m_strText, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The device context belongs to the caller, so its background mode, text colour and font are put
  // back as they were.
  dc->SetBkMode(mode);
  dc->SetTextColor(previous);
  if (old) dc->SelectObject(old);
}

// The objects on the page get the key first, and what they take goes no further. Otherwise a
// result of 1 means the menu took the key and 0 lets WindowProc pass it to the base class.
int CViewMenuPage::DispatchKeyToObjects(UINT key, UINT repeat, UINT flags) {
  if (int taken = CQVBaseView::DispatchKeyToObjects(key, repeat, flags)) return taken;
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  // Both scroll messages go out for each of these keys, the horizontal one first, even where the
  // key means one direction. Left and Up send the same pair. The messages are handled before the
  // lambda returns its 1.
  auto scroll = [this](int horizontal, int vertical) {
    SendMessage(WM_HSCROLL, MAKEWPARAM(horizontal, 0), 0);
    SendMessage(WM_VSCROLL, MAKEWPARAM(vertical, 0), 0);
    return 1;
  };
  switch (key) {
    case VK_RETURN: {
      // Without an active child frame Enter is swallowed and opens nothing.
      if (!qshell::GetActiveChildFrame()) return 1;
      // a typed text is the keyboard wizard's
      if (baseview::GetTypedInput().text[0]) return 0;
      return OpenSelectedItem();
    }
    case VK_ESCAPE:
      // At the top level GoUp returns 0, so Escape is passed on to the base class.
      return GoUp();
    case VK_PRIOR:
      return scroll(SB_LINELEFT, SB_PAGEUP);
    case VK_NEXT:
      return scroll(SB_LINELEFT, SB_PAGEDOWN);
    case VK_END:
      return control ? scroll(SB_LEFT, SB_BOTTOM) : scroll(SB_RIGHT, SB_LINEUP);
    case VK_HOME:
      return control ? scroll(SB_LEFT, SB_TOP) : scroll(SB_LEFT, SB_LINEUP);
    case VK_LEFT:
    case VK_UP:
      return scroll(SB_LINELEFT, SB_LINEUP);
    case VK_RIGHT:
      return scroll(SB_LINERIGHT, SB_LINEUP);
    case VK_DOWN:
      return scroll(SB_LINELEFT, SB_LINEDOWN);
    default:
      return 0;
  }
}

// Opens the selected entry: a submenu becomes the new level, other items run a command. The result
// is 1 on every path, so Enter counts as taken even when nothing opens.
int CViewMenuPage::OpenSelectedItem() {
  const int index = m_list ? m_list->GetCurrentIndex() : -1;
  if (!m_current || index < 0) return 1;
  const int position = index + 1;
  if (position >= ::GetMenuItemCount(m_current)) return 1;
  // Tested before the id is read, because an item that opens a submenu has no usable id. The
  // position is remembered so that GoUp can find the way back.
  if (HMENU sub = ::GetSubMenu(m_current, position)) {
    m_path.push_back(position);
    m_current = sub;
    BuildMenuPage(0);
    return 1;
  }
  const UINT id = ::GetMenuItemID(m_current, position);
  CString command;
  ShownText(MenuText(m_current, position), &command);
  CWnd* frame = qshell::GetActiveChildFrame();
  if (id == 0) return 1;
  // The order decides: an id in the frame's range is sent to the frame even if the item's text
  // carries a command, and such a command goes before the ids tested further down.
  if (id >= FirstFrameCommand && id <= LastFrameCommand) {
    if (frame) frame->SendMessage(WM_COMMAND, id, 0);
  } else if (!command.IsEmpty()) {
    RunItemCommand(command);
  } else if (id == ExitCommand) {
    if (frame) frame->SendMessage(WM_COMMAND, id, 0);
  } else {
    OpenCommandPage(id);
  }
  return 1;
}

// Returns to the level above and selects the entry that was left. With the path 2, 5 the 5 is
// taken off, the walk from the root enters submenu 2, and list entry 4 is selected, as entries
// count from 0 and positions from 1.
int CViewMenuPage::GoUp() {
  if (m_path.empty() || !m_mainMenu.GetSafeHmenu()) return 0;
  const int left = m_path.back();
  m_path.pop_back();
  HMENU level = m_mainMenu.GetSafeHmenu();
  for (int position : m_path) {
    HMENU sub = ::GetSubMenu(level, position);
    // If a remembered submenu is gone, the walk stops at the deepest level it reached.
    if (!sub) break;
    level = sub;
  }
  m_current = level;
  BuildMenuPage(left - 1);
  return 1;
}

// Opens the technical-analysis page and then gives its frame the command, so the command finds
// that page in place.
int CViewMenuPage::OpenCommandPage(UINT id) {
  // the index displays are the technical-analysis page's
  CQVChildFrame* frame = OpenPage(pages::TechnicalAnalysisPageId);
  if (!frame) return 0;
  frame->SendMessage(WM_COMMAND, id, 0);
  // The command has already run and may have closed the frame, so the window is tested before it
  // is activated.
  if (::IsWindow(frame->GetSafeHwnd())) frame->ActivateFrame();
  if (Tracing()) {
    CViewCutPage* page = ActivePageOf(frame);
    printf("Quotation: the main menu gave command %u to the page %s\n", id,
           page ? page->GetRuntimeClass()->m_lpszClassName : "(none)");
    fflush(stdout);
  }
  return 1;
}

// Carries out the command after an item's '?'. Returns 0 if the command is not known, the choice
// of an instrument fails or no page opens, and 1 once the request was handed to a page.
int CViewMenuPage::RunItemCommand(const CString& command) {
  ItemPlan plan;
  if (!PlanItemCommand(command, plan)) return 0;
  DisplayRequest& request = plan.request;
  if (plan.majorIndex) {
    // If the index is not found, the request goes on without an instrument.
    if (StockUserInfo* index = GetMajorIndexStock(request.kind)) request.code = index->codeInfo;
  }
  if (plan.selectOption) {
    // Asked before a page is opened, so a refused choice leaves the windows as they were. The
    // selector gets the request's address and may fill it in. With no selector set, items that
    // need a choice do nothing.
    if (!Selector() || !Selector()(&request, plan.selectOption)) return 0;
  }
  CViewCutPage* target = nullptr;
  if (plan.pageId != NoPage) {
    CQVChildFrame* frame = nullptr;
    if (!frame) frame = OpenPage(plan.pageId);
    target = ActivePageOf(frame);
    if (!target) return 0;
  } else {
    // the request's own page: the chart page of the instrument
    target = ActivePageOf(OpenPage(pages::TechnicalAnalysisPageId));
    if (!target) return 0;
  }
  // The page takes the request first, since the layout and the asking for data that follow work on
  // what it holds.
  target->ShowRequest(&request, true, true, 0, false);
  target->Relayout(0, 0, 0, 0, -1);
  // Left out for kind 80, whose plan turns it off.
  if (plan.askData) target->ApplyRequest();
  // The steps above run code of the target page, so its window is tested again before it gets the
  // focus.
  if (::IsWindow(target->GetSafeHwnd())) target->SetFocus();
  if (Tracing()) {
    printf("Quotation: the main menu showed kind %d (flags 0x%X) of %s in %s\n", request.kind,
           static_cast<unsigned>(request.flags), FixedText(request.code.code, sizeof request.code.code).GetString(),
           target->GetRuntimeClass()->m_lpszClassName);
    fflush(stdout);
  }
  return 1;
}

void CViewMenuPage::OnLButtonDown(UINT flags, CPoint point) {
  // The base class goes first because m_nTrackMode, tested next, is its result; in another mode
  // the click does not touch the list.
  CViewCutPage::OnLButtonDown(flags, point);
  if (m_nTrackMode != baseview::RubberBand || !m_list) return;
  // The list was laid out in logical coordinates, so the click has to be converted before the hit
  // test.
  const CPoint logical = DeviceToLogical(point);
  m_nHitHandle = m_list->HitTestHandle(logical.x, logical.y, this, 0, flags);
  // Hit handles count from 1 and entries from 0: handle 3 selects entry 2, while 0 or less means
  // that no entry was hit.
  if (m_nHitHandle > 0) m_list->SelectIndex(m_nHitHandle - 1, this);
}

// F3, F4 and F6 are handed to a page opened for them and count as taken even if none opens.
bool CViewMenuPage::HandleMenuKey(UINT key) {
  if (key == VK_F3 || key == VK_F4 || key == VK_F6) {
    CQVChildFrame* frame = OpenPage(-1);
    if (CViewCutPage* page = ActivePageOf(frame)) page->SendMessage(WM_KEYDOWN, key, 0);
    return true;
  }
  // The command is sent, yet the result stays false, so F12 goes on to the menu's objects and the
  // base class.
  if (key == VK_F12)
    if (CWnd* frame = qshell::GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, TradeCommand, 0);
  return false;
}

LRESULT CViewMenuPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
      // Posted, so the first build runs after the creation is finished. A result of -1 means the
      // window failed to be created and gets no update.
      if (result != -1) PostMessage(InitialUpdateMessage);
      return result;
    }
    case InitialUpdateMessage:
      // Skipped when LoadMenuFrom or a direct call to OnInitialUpdate came first.
      if (!m_initialised) OnInitialUpdate();
      return 0;
    case DemonstrationKeysMessage:
      // each key as the page takes a key press, in turn
      for (const char* p = getenv("QUOTATION_MENU_KEYS"); p && *p && ::IsWindow(GetSafeHwnd());) {
        // strtoul stops at the comma, so "40,13,27" gives three key presses. An entry that reads
        // as 0 is skipped. The loop tests the window before each entry, since a key may close the
        // page.
        if (const UINT key = static_cast<UINT>(strtoul(p, nullptr, 10))) SendMessage(WM_KEYDOWN, key, 0);
        p = strchr(p, ',');
        if (p) ++p;
      }
      return 0;
    case WM_SIZE: {
      // The base class takes the size first. A width or height of 0, as when minimised, leaves the
      // list alone; otherwise the level is rebuilt with its selection kept, because the list gets
      // its area when it is made.
      const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
      // the list takes the new size
      if (m_list && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) BuildMenuPage(std::max(0, m_list->GetCurrentIndex()));
      return result;
    }
    case WM_KEYDOWN:
      // The function keys come before the list's own keys. What neither takes leaves the switch
      // and reaches the base class below.
      if (HandleMenuKey(static_cast<UINT>(wParam))) return 0;
      // a key the menu takes goes no further (not to the keyboard wizard)
      if (DispatchKeyToObjects(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
      break;
    case WM_COMMAND:
      // A zero lParam marks a command from a menu or an accelerator; a control's notification
      // carries its window handle and goes to the base class. Both ends of the id range are
      // included.
      if (lParam == 0 && LOWORD(wParam) >= FirstPageCommand && LOWORD(wParam) <= LastPageCommand) {
        OpenCommandPage(LOWORD(wParam));
        return 0;
      }
      break;
    default:
      break;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}
