/*
 * Draws and runs a tab strip child window: tabs in the middle, text buttons at either side and
 * real push buttons at the right edge. Items are measured with the header font, and painting
 * stores each item's rectangle, which the mouse handlers later test, so hits follow the last
 * paint. The push button layout sets the right width that scrolling and painting both subtract.
 * Clicks, hovers and menu choices leave the strip as registered messages sent to the parent window
 * with a code and the strip; when that parent is a report table, some commands also reopen its
 * current request.
 */
#include "quotation/reports/CoolTab.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/GridLook.h"
#include "quotation/reports/ReportMenus.h"
#include "quotation/reports/ReportTabConfig.h"
#include "quotation/reports/ReportTabSet.h"
#include "quotation/reports/TableBaseWnd.h"

IMPLEMENT_DYNAMIC(CQelCoolTab, CWnd)

namespace {
// Both OnPaint and LeftButtonsRight start from this x, so the edge EnsureVisible measures is the
// edge that gets drawn.
constexpr int kLeftStart = 11;
// Added once per item, not per side: a text 24 pixels wide takes 36.
constexpr int kItemPadding = 12;
constexpr int kAreaGap = 20;
constexpr int kGlyphWidth = 14;
// The second row starts with the 13th tab, or the 10th on a small screen, and only for a strip
// with the TwoRows style.
constexpr int kTabsBeforeTwoRows = 12, kTabsBeforeTwoRowsSmall = 9;
constexpr int kTextWidthPad = 6, kShortText = 8;
constexpr int kEmbeddedLeft = 400;
constexpr COLORREF kSlantFace = RGB(212, 208, 200);
constexpr COLORREF kSlantEdge = RGB(110, 110, 110);
constexpr COLORREF kSlantShadow = RGB(70, 70, 70);
constexpr COLORREF kStripBack = RGB(36, 36, 36);
constexpr COLORREF kTabBack = RGB(64, 64, 64);
constexpr COLORREF kTabText = RGB(192, 192, 192);
constexpr COLORREF kFrameLine = RGB(128, 128, 128);
constexpr COLORREF kSelectedBack = RGB(128, 0, 0);
constexpr COLORREF kSelectedText = RGB(255, 255, 0);

// One push button of the strip. Its width is units times the width of one Chinese character plus 4
// pixels, so 4 units at 12 pixels give 52.
struct PushButton {
  UINT id;
  const char* text;
  DWORD style;  // 0: always made (hidden until the style shows it)
  int units;
  const char* tooltip;
};
// Listed in screen order from left to right; LayoutPushButtons walks the table backwards from the
// right edge, so reordering entries moves the buttons.
const PushButton kPushButtons[] = {
    {cooltab::LeftScrollId, "<", 0, 1, "左移页签..."},
    {cooltab::RightScrollId, ">", 0, 1, "右移页签..."},
    {cooltab::AddId, "+", cooltab::AddButton, 1, nullptr},
    {cooltab::PageId, "页面", cooltab::PageButton, 4, nullptr},
    {cooltab::OrderId, "下单", cooltab::OrderButton, 3, nullptr},
    {cooltab::MobileId, "手机炒股", cooltab::MobileButton, 5, nullptr},
    {cooltab::SettingsId, "设置", cooltab::SettingsButton, 3, nullptr},
};
constexpr char kButtonValuesSection[] = "TAB添加按钮";

// One built-in text button. The flag asks for it in AddFixedButtons, the id selects its action in
// QelTCItem::OnClick, and a glyph of 0 or more gives it a fixed width instead of the measured text
// width.
struct FixedButton {
  DWORD flag;
  int id;
  bool left;
  const char* text;
  int glyph;
};
const FixedButton kFixedButtons[] = {
    {0x1, 1, true, "沪深", -1},
    {0x2, 2, true, "港股", -1},
    {0x8, 8, true, "期货", -1},
    {0x10, 16, true, "外汇", -1},
    {0x40, 64, true, "板块", -1},
    {0x80, 128, true, "自定", -1},
    {0x100, 256, true, "排名", -1},
    {0x1000, 4096, true, "^", -1},
    {0x4000, 0x4000, false, "操", 43},
    {0x400000, 0x400000, false, "原", 45},
    {0x200000, 0x200000, false, "大", 102},
    {0x2000, 0x2000, false, "关", 49},
};

// Null when the strip sits in a window that is not a report table; callers test for that before
// using the report.
CTableBaseWnd* ReportParent(CWnd* strip) { return dynamic_cast<CTableBaseWnd*>(strip->GetParent()); }
// A function-local static is built on first use, so a wizard can be installed even during static
// initialisation. It stays empty until SetBlockWizard is called, and OnCommand tests for that.
cooltab::BlockWizard& InstalledBlockWizard() {
  static cooltab::BlockWizard wizard;
  return wizard;
}

}  // namespace

void cooltab::SetBlockWizard(BlockWizard wizard) { InstalledBlockWizard() = std::move(wizard); }

BEGIN_MESSAGE_MAP(CQelCoolTab, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CQelCoolTab::CQelCoolTab(DWORD style) : m_dwStyle(style) {}

// The list of visible buttons holds plain pointers into the buttons that m_buttons owns, so it is
// emptied before the owners are.
CQelCoolTab::~CQelCoolTab() {
  m_tabs.clear();
  m_leftButtons.clear();
  m_rightButtons.clear();
  m_visibleButtons.clear();
  m_buttons.clear();
}

// Only the mobile and settings buttons read stored values: the profile entry named by the button's
// number, in the form "a;b;12", which gives the two texts and the number 12.
CExtButtonTab::CExtButtonTab(UINT id) : m_id(id) {
  if (id != cooltab::MobileId && id != cooltab::SettingsId) return;
  CString key, value;
  key.Format("%u", id);
  CPublicData::ReadIniString(kButtonValuesSection, key, value, ProfileFileName, nullptr);
  CStringArray parts;
  // Splits at each semicolon and keeps empty parts, so "a;;5" yields three parts with an empty
  // second. The text after the last semicolon is added before the loop ends.
  for (int start = 0;;) {
    const int end = value.Find(';', start);
    parts.Add(end < 0 ? value.Mid(start) : value.Mid(start, end - start));
    if (end < 0) break;
    start = end + 1;
  }
  // With fewer than three parts none of the fields is touched; parts beyond the third are ignored.
  if (parts.GetSize() < 3) return;
  m_first = parts[0];
  m_second = parts[1];
  m_number = atoi(parts[2]);
}

bool CExtButtonTab::IsPageButton() const { return m_id == cooltab::PageId; }

// Returns the new strip as a plain pointer, or null when the window could not be created, in which
// case the strip object is already deleted.
CQelCoolTab* CQelCoolTab::CreateCoolTab(CWnd* parent, DWORD style) {
  auto* strip = new CQelCoolTab(style);
  if (!strip->Create(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, static_cast<UINT>(-1))) {
    delete strip;
    return nullptr;
  }
  return strip;
}

CFont* CQelCoolTab::StripFont() const { return GetGridLook().GetFont(GridFont::Header); }

// Creates the window with an empty rectangle, then the push buttons the style asks for. The sizes
// come later, from OnSize and LayoutPushButtons.
BOOL CQelCoolTab::Create(CWnd* parent, DWORD windowStyle, UINT id) {
  if (!CWnd::Create(nullptr, "", windowStyle, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  if (CFont* font = StripFont()) SendMessage(WM_SETFONT, (WPARAM)font->GetSafeHandle(), 0);
  m_buttons.clear();
  for (const PushButton& made : kPushButtons) {
    // A table style of 0 means the button is made whatever the strip's style; that holds for the
    // two scroll buttons.
    if (made.style && !(m_dwStyle & made.style)) continue;
    auto button = std::make_unique<CExtButtonTab>(made.id);
    // Scroll buttons start hidden, because LayoutPushButtons shows them only while the LeftScroll
    // or RightScroll style bit is set.
    const bool scroll = made.id == cooltab::LeftScrollId || made.id == cooltab::RightScrollId;
    // A button whose window fails is left out of the map; GetPushButton then returns null for it
    // and the layout passes over it.
    if (!button->Create(made.text, WS_CHILD | BS_PUSHBUTTON | (scroll ? 0 : WS_VISIBLE), CRect(0, 0, 0, 0), this,
                        made.id))
      continue;
    if (CFont* font = StripFont()) button->SetFont(font);
    if (made.tooltip) button->SetTooltipText(made.tooltip);
    m_buttons[made.id] = std::move(button);
  }
  LayoutPushButtons();
  return TRUE;
}

CButton* CQelCoolTab::GetPushButton(UINT id) const {
  auto found = m_buttons.find(id);
  return found == m_buttons.end() ? nullptr : found->second.get();
}

// ---- items

void CQelCoolTab::AddFixedButtons(DWORD flags, CQelCoolTab* linked) {
  // Can be called repeatedly with different flags: a button already present on its side is kept
  // and not added twice.
  for (const FixedButton& fixed : kFixedButtons) {
    if (!(flags & fixed.flag)) continue;
    auto& list = fixed.left ? m_leftButtons : m_rightButtons;
    const bool present = std::any_of(list.begin(), list.end(), [&](const auto& item) { return item->id == fixed.id; });
    if (present) continue;
    auto item = std::make_unique<QelTCItem>();
    item->id = fixed.id;
    item->text = fixed.text;
    item->glyph = fixed.glyph;
    // The restriction travels with the item, and OnClick reads it to leave out market types when
    // it opens the menu.
    if (fixed.id == 1 && (flags & cooltab::WithoutShares)) item->flags |= cooltab::WithoutShares;
    // The linked strip is keyed by the high word of the id: 0x400000 gives 0x40 and 0x200000 gives
    // 0x20. It is recorded only when the button is newly added.
    if ((fixed.id == 0x400000 || fixed.id == 0x200000) && linked)
      m_linkedStrips[static_cast<WORD>(fixed.id >> 16)] = linked;
    list.push_back(std::move(item));
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Adds a left button or a tab, depending on the flags. A left button goes to the end whatever the
// index, and the return value is its position among the left buttons; for a tab it is the position
// actually used.
int CQelCoolTab::InsertItem(DWORD flags, int index, const CString& text, int id, void* data, int value) {
  if (flags & cooltab::LeftButtonFlag) {
    // A button with the same id and the same text, ignoring case, on either side is refused with
    // -1. Sharing only one of the two is allowed.
    for (const auto* list : {&m_leftButtons, &m_rightButtons})
      for (const auto& item : *list)
        if (item->id == id && item->text.CompareNoCase(text) == 0) return -1;
    auto item = std::make_unique<QelTCItem>();
    item->text = text;
    item->id = id;
    item->data = data;
    item->value = value;
    m_leftButtons.push_back(std::move(item));
    if (GetSafeHwnd()) Invalidate(FALSE);
    return static_cast<int>(m_leftButtons.size()) - 1;
  }
  auto item = std::make_unique<QelTCItem>();
  item->flags = flags;
  item->text = text;
  item->id = id;
  item->data = data;
  item->value = value;
  // An index outside the range is moved to the nearest end: with 4 tabs, 9 becomes 4 (append) and
  // -1 becomes 0.
  index = std::max(0, std::min(index, GetItemCount()));
  m_tabs.insert(m_tabs.begin() + index, std::move(item));
  // Keeps the same tab selected after the shift: with tab 2 current, an insertion at 1 or 2 makes
  // it 3, an insertion at 3 leaves it at 2.
  if (m_nCurSel >= index && m_nCurSel >= 0 && GetItemCount() > 1) ++m_nCurSel;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return index;
}

int CQelCoolTab::DeleteTab(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_tabs.erase(m_tabs.begin() + index);
  // Deleting the current tab leaves no selection rather than moving to a neighbour, and the parent
  // is not notified. Deleting an earlier tab shifts the selection down by one.
  if (m_nCurSel == index) m_nCurSel = -1;
  else if (m_nCurSel > index) --m_nCurSel;
  // The first visible tab must stay an existing index, or 0 once the strip is empty.
  if (m_nFirstVisible >= GetItemCount()) m_nFirstVisible = static_cast<short>(std::max(0, GetItemCount() - 1));
  if (GetSafeHwnd()) Invalidate(FALSE);
  return 1;
}

// Removes the tabs only; left and right buttons stay. The more-tabs style bits are dropped as
// well, since they describe tabs that no longer exist.
void CQelCoolTab::DeleteAllItems() {
  m_nCurSel = -1;
  m_nHover = -1;
  m_nFirstVisible = 0;
  m_dwStyle &= ~(cooltab::LeftMoreZone | cooltab::RightMoreZone);
  m_tabs.clear();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CQelCoolTab::DeleteLeftButtons() {
  m_leftButtons.clear();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

CQelCoolTab::QelTCItem* CQelCoolTab::GetTab(int index) const {
  return index >= 0 && index < GetItemCount() ? m_tabs[static_cast<size_t>(index)].get() : nullptr;
}

// Follows the tab control's TCITEM conventions: the image field carries the item's id and the
// parameter its data pointer.
BOOL CQelCoolTab::GetItem(int index, TCITEM* description) const {
  QelTCItem* item = GetTab(index);
  if (!item || !description) return FALSE;
  if ((description->mask & TCIF_TEXT) && description->pszText && description->cchTextMax > 0) {
    // strncpy does not terminate a text that fills the buffer, so the last character is set to 0
    // afterwards. A buffer of 8 holds at most 7 characters of text.
    strncpy(description->pszText, item->text, static_cast<size_t>(description->cchTextMax) - 1);
    description->pszText[description->cchTextMax - 1] = 0;
  }
  if (description->mask & TCIF_IMAGE) description->iImage = item->id;
  if (description->mask & TCIF_PARAM) description->lParam = reinterpret_cast<LPARAM>(item->data);
  return TRUE;
}

BOOL CQelCoolTab::SetItem(int index, const TCITEM* description) {
  QelTCItem* item = GetTab(index);
  if (!item || !description) return FALSE;
  if (description->mask & TCIF_TEXT) {
    item->text = description->pszText ? description->pszText : "";
    // A tab never gets an empty text through this method, so it keeps some width to draw and
    // click.
    if (item->text.IsEmpty()) item->text = "未知";
    if (GetSafeHwnd()) Invalidate(FALSE);
  }
  if (description->mask & TCIF_IMAGE) item->id = description->iImage;
  if (description->mask & TCIF_PARAM) item->data = reinterpret_cast<void*>(description->lParam);
  return TRUE;
}

// Selects and scrolls without telling the parent; callers that want the parent to react send the
// notification themselves. Returns -1 when the tab was already current and force is false. The
// index is stored unchecked, so -1 clears the selection.
int CQelCoolTab::SetCurSel(int index, bool force) {
  if (!force && index == m_nCurSel) return -1;
  m_nCurSel = static_cast<short>(index);
  EnsureVisible(index);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return index;
}

int CQelCoolTab::FindItemByText(const CString& text) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_tabs[static_cast<size_t>(i)]->text.CompareNoCase(text) == 0) return i;
  return -1;
}

int CQelCoolTab::FindItemByData(const void* data) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_tabs[static_cast<size_t>(i)]->data == data) return i;
  return -1;
}

// ---- sizes

int CQelCoolTab::TextWidth(CDC* dc, const CString& text) const {
  if (text.IsEmpty()) return 0;
  return dc->GetTextExtent(text).cx;
}

// Must add up the widths exactly as OnPaint does. Two buttons with texts 24 pixels wide end at 11
// + 36 + 36 = 83.
int CQelCoolTab::LeftButtonsRight(CDC* dc) const {
  int x = kLeftStart;
  for (const auto& item : m_leftButtons) x += TextWidth(dc, item->text) + kItemPadding;
  return x;
}

// The space kept free at the right: the text buttons, the push buttons' width from the last layout
// and 4 pixels. OnPaint takes its start for the right buttons from this sum.
int CQelCoolTab::GetRightButtonsWidth(CDC* dc) const {
  int width = 0;
  for (const auto& item : m_rightButtons)
    width += (item->glyph >= 0 ? kGlyphWidth : TextWidth(dc, item->text)) + kItemPadding;
  return width + m_nRightWidth + 4;
}

// Not just a measurement: for a TwoRows strip it also sets m_nRows, which OnPaint uses to split
// the tabs. A caller that adds or removes tabs needs to ask again for the row count to follow.
CSize CQelCoolTab::GetWantedSize() {
  // Stands in for the measured letter while there is no window.
  CSize letter(8, 14);
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
    letter = dc.GetTextExtent("A");
    if (old) dc.SelectObject(old);
  }
  CSize size(letter.cx + 1, letter.cy + 4);
  if (m_dwStyle & cooltab::TwoRows) {
    const int limit = IsSmallScreen() ? kTabsBeforeTwoRowsSmall : kTabsBeforeTwoRows;
    if (GetItemCount() > limit) {
      m_nRows = 2;
      // Integer arithmetic on the row height: a 14 pixel letter gives 18, which becomes 9 + 36 =
      // 45 for two rows and 18 + 4 = 22 for one.
      size.cy = size.cy / 2 + 2 * size.cy;
    } else {
      m_nRows = 1;
      size.cy = size.cy + size.cy / 4;
    }
  }
  // A linked strip that is shown adds its own wanted height, so the call goes down the chain of
  // links.
  if (m_bShowLinked && m_pLinked) size.cy += m_pLinked->GetWantedSize().cy;
  return size;
}

// An entirely empty strip asks for no room at all; otherwise a fifth is added to the height, so 45
// becomes 54.
CRect CQelCoolTab::GetWantedRect() {
  if (m_leftButtons.empty() && m_tabs.empty() && m_rightButtons.empty()) return CRect(0, 0, 0, 0);
  const CSize size = GetWantedSize();
  return CRect(0, 0, size.cx, size.cy + size.cy / 5);
}

void CQelCoolTab::RefreshFont() {
  if (!GetSafeHwnd()) return;
  if (CFont* font = StripFont()) SendMessage(WM_SETFONT, (WPARAM)font->GetSafeHandle(), 0);
  if (IsWindowVisible()) {
    // Text widths changed with the font, so the scroll position is worked out again from the first
    // tab.
    m_nFirstVisible = 0;
    EnsureVisible(m_nCurSel);
  }
}

// Scrolls as little as needed to bring a tab into view and returns its index, or -1 for an invalid
// index or a missing window. The push buttons are laid out in either case.
int CQelCoolTab::EnsureVisible(int index) {
  if (index < 0 || index >= GetItemCount() || !GetSafeHwnd()) {
    LayoutPushButtons();
    return -1;
  }
  CClientDC dc(this);
  CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
  const int leftLimit = LeftButtonsRight(&dc) + 16;
  CRect client;
  GetClientRect(&client);
  if (index < m_nFirstVisible) {
    m_nFirstVisible = static_cast<short>(index);
  } else {
    int right = client.right - m_nRightWidth - 1;
    int first = index;
    // Walks back from the wanted tab, taking widths off the right edge until the left limit is
    // passed. With the edge at 399, the limit at 27 and tabs 100 wide, tab 5 leaves 299, tab 4
    // leaves 199, tab 3 leaves 99 and tab 2 no longer fits, so tab 3 becomes the first. A tab too
    // wide to fit still becomes the first itself.
    for (int i = index; i >= 0; --i) {
      right -= TextWidth(&dc, m_tabs[static_cast<size_t>(i)]->text) + kItemPadding;
      if (right < leftLimit) break;
      first = i;
    }
    if (first > m_nFirstVisible) m_nFirstVisible = static_cast<short>(std::min(first, GetItemCount() - 1));
    if (m_nFirstVisible < 0) m_nFirstVisible = 0;
  }
  // Equal-width tabs share the whole area, so that strip does not scroll.
  if (m_dwStyle & cooltab::EqualTabs) m_nFirstVisible = 0;
  if (old) dc.SelectObject(old);
  LayoutPushButtons();
  return index;
}

// Places the push buttons from the right edge inwards and records their total width in
// m_nRightWidth. EnsureVisible, OnPaint and the embedded window's size depend on that value, so it
// has to run after a size, font or style change.
void CQelCoolTab::LayoutPushButtons() {
  m_visibleButtons.clear();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  CFont* old = StripFont() ? dc.SelectObject(StripFont()) : nullptr;
  const int unit = std::max(1, static_cast<int>(dc.GetTextExtent("文").cx));
  if (old) dc.SelectObject(old);
  int right = client.right;
  const int top = client.top + 1 + ((m_dwStyle & cooltab::InsetButtons) ? 1 : 0);
  const int bottom = client.bottom - 1 - ((m_dwStyle & cooltab::InsetButtons) ? 2 : 0);
  // right to left: settings, mobile, order, page, add, right scroll, left scroll
  for (auto made = std::rbegin(kPushButtons); made != std::rend(kPushButtons); ++made) {
    CButton* button = GetPushButton(made->id);
    if (!button) continue;
    bool shown = true;
    if (made->id == cooltab::LeftScrollId) shown = (m_dwStyle & cooltab::LeftScroll) != 0;
    if (made->id == cooltab::RightScrollId) shown = (m_dwStyle & cooltab::RightScroll) != 0;
    // A hidden button takes no room: the buttons to its left move up to the right.
    if (!shown) {
      button->ShowWindow(SW_HIDE);
      continue;
    }
    const int width = unit * made->units + 4;
    right -= width;
    button->MoveWindow(right, top, width, std::max(0, bottom - top));
    button->ShowWindow(SW_SHOW);
    m_visibleButtons.push_back(button);
  }
  m_nRightWidth = static_cast<short>(client.right - right);
}

void CQelCoolTab::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // EnsureVisible moves the first tab to the right only when it must, so without this reset a
  // widened strip would stay scrolled although more tabs fit.
  m_nFirstVisible = 0;
  EnsureVisible(m_nCurSel);
  LayoutPushButtons();
  // Comes after the layout because the width uses the new m_nRightWidth: a strip 1000 wide with
  // 100 for buttons leaves 1000 - 100 - 3 - 400 = 497.
  if (m_pEmbedded && m_pEmbedded->GetSafeHwnd())
    m_pEmbedded->MoveWindow(kEmbeddedLeft, 3, std::max(0, cx - m_nRightWidth - 3 - kEmbeddedLeft), std::max(0, cy - 5));
}

// ---- painting

void CQelCoolTab::DrawItem(CDC* dc, QelTCItem* item, bool current) {
  const bool program = (m_dwStyle & cooltab::ProgramColors) != 0;
  const bool flat = (m_dwStyle & (cooltab::TwoRows | cooltab::EqualTabs)) != 0;
  CRect rect = item->rect;
  // Tabs that were not laid out, such as those scrolled off to the left, have an empty rectangle
  // and are skipped.
  if (rect.IsRectEmpty()) return;
  COLORREF fill, text;
  if (program) {
    fill = current ? kSelectedBack : kTabBack;
    text = current ? kSelectedText : kTabText;
  } else {
    fill = current ? RGB(255, 0, 0) : kSlantFace;
    text = current ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  CPen pen(PS_SOLID, 1, program ? kFrameLine : (current ? RGB(0, 0, 0) : kSlantEdge));
  CPen* oldPen = dc->SelectObject(&pen);
  // Here only the left, bottom and right edges are drawn and the strip's background shows through;
  // the current tab takes the filled shape instead.
  if (program && flat && !current) {
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.right, rect.bottom - 1);
    // LineTo leaves out its end point, so the line runs one pixel further for the top pixel to be
    // drawn.
    dc->LineTo(rect.right, rect.top - 1);
  } else {
    // four corners, slanted at the bottom
    POINT shape[4] = {{rect.left, rect.top},
                      {rect.right, rect.top},
                      {rect.right - 3, rect.bottom - 1},
                      {rect.left + 3, rect.bottom - 1}};
    CBrush brush(fill);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(shape, 4);
    dc->SelectObject(oldBrush);
    if (!program) {
      CPen shadow(PS_SOLID, 1, current ? RGB(0, 0, 0) : kSlantShadow);
      dc->SelectObject(&shadow);
      dc->MoveTo(rect.left + 3, rect.bottom - 1);
      dc->LineTo(rect.right - 3, rect.bottom - 1);
      // Puts the first pen back before the shadow pen goes out of scope, since a pen must not be
      // destroyed while a dc holds it.
      dc->SelectObject(&pen);
    }
  }
  dc->SelectObject(oldPen);
  dc->SetTextColor(text);
  dc->DrawText(item->text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Paints into a memory bitmap and copies it at the end to avoid flicker. On the way it works out
// the rectangles of all items, which HitTabs and HitButtons rely on.
void CQelCoolTab::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  // A bitmap needs at least one pixel each way; the strip is created with an empty rectangle.
  bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  CDC* dc = &memory;
  const bool program = (m_dwStyle & cooltab::ProgramColors) != 0;
  if (program) {
    dc->FillSolidRect(&client, kStripBack);
    if (!(m_dwStyle & cooltab::TwoRows)) dc->FillSolidRect(client.left, client.top, client.Width(), 2, RGB(0, 0, 0));
  } else {
    dc->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOWFRAME));
    CRect inner = client;
    inner.DeflateRect(1, 1);
    dc->FillSolidRect(&inner, ::GetSysColor(COLOR_BTNFACE));
  }
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = StripFont() ? dc->SelectObject(StripFont()) : nullptr;
  const int top = client.top + 2;
  const int bottom = client.bottom - 1;
  // left buttons
  int x = kLeftStart;
  for (auto& item : m_leftButtons) {
    const int width = TextWidth(dc, item->text) + kItemPadding;
    item->rect.SetRect(x, top, x + width, bottom);
    DrawItem(dc, item.get(), false);
    x += width;
  }
  if (!m_leftButtons.empty() && m_code.GetCode().GetLength() > 0) {
    CRect codeRect(x, top, x + 60, bottom);
    dc->SetTextColor(RGB(255, 255, 0));
    dc->DrawText(m_code.GetCode(), &codeRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  const int rightWidth = GetRightButtonsWidth(dc);
  int areaLeft = x + (m_leftButtons.empty() ? 0 : kAreaGap);
  const int areaRight = client.right - rightWidth - 2 * m_nGap - 2;
  // Clears old positions first, so a tab that is not placed in this pass can be neither hit nor
  // drawn.
  for (auto& item : m_tabs) item->rect.SetRectEmpty();
  if (m_dwStyle & cooltab::TwoRows) {
    const int rows = std::max<int>(1, m_nRows);
    // Rounds up for two rows: 13 tabs give 14 / 2 = 7 in the first row and 6 in the second. With
    // one row the figure is above the tab count, so the row never wraps.
    const int perRow = std::max(1, (GetItemCount() + 1) / rows);
    const int allowance = std::max(1, (areaRight - areaLeft) / perRow);
    const int rowHeight = (bottom - top) / rows;
    for (int i = 0; i < GetItemCount(); ++i) {
      const int row = std::min(rows - 1, i / perRow);
      if (i % perRow == 0) x = areaLeft;
      const CString& text = m_tabs[static_cast<size_t>(i)]->text;
      int width = TextWidth(dc, text) + (text.GetLength() <= kShortText ? kTextWidthPad : 0);
      // No tab takes more than an equal share of its row: 700 pixels for 7 tabs cap each at 100,
      // which keeps the row within the area.
      width = std::min(width, allowance);
      m_tabs[static_cast<size_t>(i)]->rect.SetRect(x, top + row * rowHeight, x + width, top + (row + 1) * rowHeight);
      DrawItem(dc, m_tabs[static_cast<size_t>(i)].get(), false);
      x += width + m_nGap;
    }
  } else {
    if (m_nFirstVisible < 0 || (m_dwStyle & cooltab::EqualTabs)) {
      m_nFirstVisible = 0;
      m_dwStyle &= ~cooltab::LeftMoreZone;
    }
    if (!(m_dwStyle & cooltab::EqualTabs)) areaLeft += 2 * m_nGap;
    // For equal tabs this is the width each one gets. For the others it only tells whether there
    // is any room; below one pixel per tab nothing is laid out.
    const int allowance = (areaRight - areaLeft) / std::max(GetItemCount(), 1);
    if (allowance >= 1) {
      x = m_leftButtons.empty() ? 5 : areaLeft;
      for (int i = m_nFirstVisible; i < GetItemCount(); ++i) {
        QelTCItem* item = m_tabs[static_cast<size_t>(i)].get();
        if (m_dwStyle & cooltab::EqualTabs) {
          item->rect.SetRect(x, top, x + allowance, bottom);
          x += allowance;
        } else {
          const int width = TextWidth(dc, item->text);
          item->rect.SetRect(x, top, x + width + 2 * m_nGap, bottom);
          // The step can be smaller than the tab is wide, so neighbours overlap: with a gap of 5
          // the tab is its text plus 10, the step its text plus 7, an overlap of 3 pixels.
          x += width + kItemPadding - (m_nGap < 6 ? m_nGap : 0);
        }
        DrawItem(dc, item, false);
      }
    }
  }
  // The current tab is drawn a second time, after all others, so that its slanted shape lies over
  // the neighbours it overlaps.
  if (QelTCItem* current = GetTab(m_nCurSel)) DrawItem(dc, current, true);
  // right buttons
  x = client.right - rightWidth;
  for (auto& item : m_rightButtons) {
    const int width = (item->glyph >= 0 ? kGlyphWidth : TextWidth(dc, item->text)) + kItemPadding;
    item->rect.SetRect(x, top, x + width, bottom);
    DrawItem(dc, item.get(), false);
    x += width;
  }
  if (oldFont) dc->SelectObject(oldFont);
  paint.BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory dc before its destructor runs, as GDI does not delete a
  // bitmap that is still selected.
  memory.SelectObject(oldBitmap);
}

// ---- hit tests

int CQelCoolTab::HitTabs(CPoint point) const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const bool twoRows = (m_dwStyle & cooltab::TwoRows) != 0;
  for (int i = std::max<int>(0, m_nFirstVisible); i < GetItemCount(); ++i) {
    const CRect& rect = m_tabs[static_cast<size_t>(i)]->rect;
    // In a single row the tabs run from left to right, so the search can stop past the right edge.
    // With two rows the second one starts at the left again and the search goes on.
    if (!twoRows && rect.left > client.right) break;
    // Tabs from m_nLimit on count as not hit even where a rectangle contains the point; a negative
    // limit means there is none.
    if (rect.PtInRect(point)) return (m_nLimit >= 0 && i >= m_nLimit) ? -1 : i;
  }
  return -1;
}

CQelCoolTab::QelTCItem* CQelCoolTab::HitButtons(CPoint point) const {
  for (const auto* list : {&m_leftButtons, &m_rightButtons})
    for (const auto& item : *list)
      if (item->rect.PtInRect(point)) return item.get();
  return nullptr;
}

// ---- notifications

void CQelCoolTab::Notify(UINT message, WPARAM wParam, int code) {
  CWnd* parent = GetParent();
  if (!parent || !message) return;
  // The record lives on the stack. SendMessage returns only after the parent has handled it, so
  // the parent must not keep the pointer.
  TabNotify note{code, this};
  parent->SendMessage(message, wParam, reinterpret_cast<LPARAM>(&note));
}

UINT CQelCoolTab::TrackMenu(CMenu* popup, CPoint screen) { return reportmenus::TrackMenu(popup, screen, this); }

bool CQelCoolTab::RunTabSet(const CString&, int) { return RunTabSetDialog(GetParent(), GetReportTabConfig()); }

// Opens the menu that belongs to the button's id at the cursor, then reports the click to the
// parent. The report follows for every id, including those without a menu.
void CQelCoolTab::QelTCItem::OnClick(CQelCoolTab* strip, int code) {
  CPoint point;
  ::GetCursorPos(&point);
  CWnd* owner = strip->GetParent();
  using reportmenus::ShowMarketMenu;
  switch (id) {
    case 1: {
      std::vector<short> excluded;
      // The excluded types take the share markets out of the three listed ones for a button added
      // with WithoutShares.
      if (flags & cooltab::WithoutShares) excluded = {0x1100, 0x1200, 64};
      ShowMarketMenu(reportmenus::NoBlockMode, point, owner, {0x1100, 0x1200, 0x1140}, excluded, CString());
      break;
    }
    case 2:
    case 4:
    case 8:
    case 16:
    case 32: {
      // Button 8, for example, collects the bourse types of market 0x4000. When none are found no
      // menu opens, but the parent still gets the click.
      const uint16_t market = id == 2 ? 0x2000 : id == 4 ? 0x5000 : id == 8 ? 0x4000 : id == 16 ? 0x8000 : 0x6000;
      CDWordArray types;
      CollectBourseTypes(market, types);
      std::vector<short> list;
      for (INT_PTR i = 0; i < types.GetSize(); ++i) list.push_back(static_cast<short>(types[i]));
      if (!list.empty()) ShowMarketMenu(reportmenus::NoBlockMode, point, owner, list, {}, CString());
      break;
    }
    case 64:
      ShowMarketMenu(reportmenus::SystemBlockMode, point, owner, {}, {}, CString());
      break;
    case 128:
      ShowMarketMenu(reportmenus::UserBlockMode, point, owner, {}, {}, CString());
      break;
    case 256:
      reportmenus::ShowRankMenu(point, owner, nullptr, true);
      break;
    case 512:
      // For ids 512 and 1024 the data pointer must be a TabItemData, as it is cast without a
      // check; null simply opens nothing.
      if (data) static_cast<TabItemData*>(data)->ShowChildMenu(point);
      break;
    case 1024:
      if (data)
        ShowMarketMenu(reportmenus::NoBlockMode, point, owner, {static_cast<TabItemData*>(data)->record.code.type}, {},
                       CString());
      break;
    default:
      break;
  }
  strip->Notify(RegisteredMessage(MessageId::ChangeActiveTab), reinterpret_cast<WPARAM>(this), code);
}

// ---- mouse

void CQelCoolTab::LeftDown(CPoint point, bool fromRightButton) {
  if (CTableBaseWnd* report = ReportParent(this)) report->ActivatePage(nullptr, 0);
  if (fromRightButton) return;
  for (auto& item : m_leftButtons)
    if (item->rect.PtInRect(point)) {
      item->OnClick(this, cooltab::ButtonClicked);
      return;
    }
  for (auto& item : m_rightButtons)
    if (item->rect.PtInRect(point)) {
      if (item->id == 0x200000) Invalidate(FALSE);
      item->OnClick(this, cooltab::ButtonClicked);
      return;
    }
  const int index = HitTabs(point);
  if (index < 0) return;
  QelTCItem* tab = GetTab(index);
  // A click on the current tab is silent unless the tab carries the flag that asks for it.
  if (index == m_nCurSel && !(tab->flags & cooltab::ReportsCurrentClick)) return;
  // Set before the notification, so a parent that asks the strip during the message already sees
  // the new selection.
  m_nCurSel = static_cast<short>(index);
  Invalidate(FALSE);
  Notify(RegisteredMessage(MessageId::ChangeActiveTab), static_cast<WPARAM>(index), cooltab::Chosen);
}

void CQelCoolTab::OnLButtonDown(UINT, CPoint point) { LeftDown(point, false); }

void CQelCoolTab::OnLButtonDblClk(UINT, CPoint point) {
  const int index = HitTabs(point);
  if (index < 0) return;
  m_nCurSel = static_cast<short>(index);
  Invalidate(FALSE);
  Notify(RegisteredMessage(MessageId::ChangeActiveTab), static_cast<WPARAM>(index), cooltab::DoubleClicked);
}

void CQelCoolTab::OnRButtonDown(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // the more-tabs zones
  if (QelTCItem* first = GetTab(m_nFirstVisible)) {
    // The zone is 8 pixels wide, left of the first visible tab: with that tab at 100 it covers x
    // from 76 to 83. The zones are tested before any item.
    if ((m_dwStyle & cooltab::LeftMoreZone) && point.x >= first->rect.left - 24 && point.x < first->rect.left - 16) {
      const int chosen = ShowTabMenu(0, m_nFirstVisible);
      // ShowTabMenu returns the tab's number from 1, with 0 for a cancelled menu, while the
      // message carries the index from 0.
      if (chosen > 0) Notify(RegisteredMessage(MessageId::ChangeActiveTab), chosen - 1, cooltab::Chosen);
      return;
    }
  }
  if ((m_dwStyle & cooltab::RightMoreZone) && point.x >= client.right - 8) {
    const int chosen = ShowTabMenu(m_nLimit, -1);
    if (chosen > 0) Notify(RegisteredMessage(MessageId::ChangeActiveTab), chosen - 1, cooltab::Chosen);
    return;
  }
  LeftDown(point, false);
  for (auto& item : m_leftButtons)
    if (item->rect.PtInRect(point)) {
      item->OnClick(this, cooltab::ButtonRightClicked);
      return;
    }
  const int index = HitTabs(point);
  if (index >= 0) {
    SetCurSel(index, true);
    Invalidate(FALSE);
    CWnd* parent = GetParent();
    TabNotify note{m_nCurSel, this};
    if (parent)
      parent->SendMessage(RegisteredMessage(MessageId::RightButtonUpTab), static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(&note));
    return;
  }
  if (HitButtons(point)) return;
  // Reached only when neither a tab nor a button was hit, so the parent can offer a menu for the
  // empty part of the strip.
  Notify(RegisteredMessage(MessageId::RightButtonUpTab), static_cast<WPARAM>(cooltab::Outside), cooltab::Outside);
}

void CQelCoolTab::OnMouseMove(UINT, CPoint point) {
  bool overLeft = false;
  for (auto& item : m_leftButtons)
    if (item->rect.PtInRect(point)) overLeft = true;
  // Left buttons take precedence, so a tab is not reported as hovered while the pointer is over
  // one of them.
  const int index = overLeft ? -1 : HitTabs(point);
  // Hovering is reported once on entering a tab, not on each movement within it.
  if (index != m_nHover) {
    m_nHover = static_cast<short>(index);
    if (index >= 0)
      Notify(RegisteredMessage(MessageId::ChangeActiveTab), reinterpret_cast<WPARAM>(GetTab(index)), cooltab::Hovered);
    Invalidate(FALSE);
  }
  // A leave request is used up once WM_MOUSELEAVE has been sent, so it is renewed with each
  // movement.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
  ::TrackMouseEvent(&track);
}

LRESULT CQelCoolTab::OnMouseLeave(WPARAM, LPARAM) {
  // Without this reset, coming back to the same tab would not count as a change and would not be
  // reported.
  m_nHover = -1;
  Invalidate(FALSE);
  return 0;
}

// ---- menus and push buttons

int CQelCoolTab::ShowTabMenu(int from, int to) {
  if (from < 0) from = 0;
  if (to < 0 || to > GetItemCount()) to = GetItemCount();
  if (from >= to) return 0;
  CMenu menu;
  menu.CreatePopupMenu();
  for (int i = from; i < to; ++i) {
    CString text;
    text.Format("%i、%s", i + 1, m_tabs[static_cast<size_t>(i)]->text.GetString());
    // Command ids start at 1 because 0 is the answer for a cancelled menu; tab 0 therefore has id
    // 1.
    menu.AppendMenu(MF_STRING | (i == m_nCurSel ? MF_CHECKED : 0), static_cast<UINT>(i + 1), text);
  }
  CPoint point;
  ::GetCursorPos(&point);
  const UINT chosen = TrackMenu(&menu, point);
  if (chosen == 0) return 0;
  SetCurSel(static_cast<int>(chosen) - 1, true);
  return static_cast<int>(chosen);
}

void CQelCoolTab::OnButton(UINT id) {
  switch (id) {
    case cooltab::RightScrollId: {
      m_nFirstVisible = static_cast<short>(std::max(0, m_nFirstVisible - 1));
      Invalidate(FALSE);
      CMenu menu;
      menu.CreatePopupMenu();
      for (int i = 0; i < GetItemCount(); ++i)
        menu.AppendMenu(MF_STRING | (i == m_nCurSel ? MF_CHECKED : 0), static_cast<UINT>(i + 1),
                        m_tabs[static_cast<size_t>(i)]->text);
      CPoint point(0, 0);
      if (CButton* left = GetPushButton(cooltab::LeftScrollId)) {
        CRect rect;
        left->GetWindowRect(&rect);
        point = CPoint(rect.left, rect.bottom);
      }
      const UINT chosen = GetItemCount() > 0 ? TrackMenu(&menu, point) : 0;
      if (chosen > 0) {
        m_nCurSel = static_cast<short>(chosen - 1);
        // Starting again from the first tab makes EnsureVisible scroll only as far as the chosen
        // tab requires.
        m_nFirstVisible = 0;
        EnsureVisible(m_nCurSel);
        Invalidate(FALSE);
        Notify(RegisteredMessage(MessageId::ChangeActiveTab), chosen - 1, cooltab::Chosen);
      }
      break;
    }
    case cooltab::LeftScrollId:
      // Stops at the last tab, and stays at 0 when there are none.
      m_nFirstVisible = static_cast<short>(std::min(std::max(0, GetItemCount() - 1), m_nFirstVisible + 1));
      Invalidate(FALSE);
      break;
    case cooltab::AddId:
      Notify(RegisteredMessage(MessageId::ChangeActiveTab), static_cast<WPARAM>(m_nCurSel), cooltab::AddPressed);
      break;
    case cooltab::OrderId: {
      CStringArray keys;
      CMenu menu;
      menu.CreatePopupMenu();
      if (CPublicData::GetIniSectionKeys("外部委托设置", keys, ProfileFileName, nullptr)) {
        UINT next = 1;
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
          CString value;
          CPublicData::ReadIniString("外部委托设置", keys[i], value, ProfileFileName, nullptr);
          // Keys without a value are left out and use up no command id, so the ids stay
          // consecutive from 1.
          if (!value.IsEmpty()) menu.AppendMenu(MF_STRING, next++, keys[i]);
        }
      }
      CPoint point;
      ::GetCursorPos(&point);
      if (menu.GetMenuItemCount() > 0) TrackMenu(&menu, point);  // nothing acts on the choice
      break;
    }
    case cooltab::SettingsId:
      if (CTableBaseWnd* report = ReportParent(this)) {
        // The table is opened again only when the dialog reported a change, the report is a list
        // window and it has a current request. The call gets a local copy of that request.
        if (RunTabSet(CString(), 0) && report->IsListWindow())
          if (const DisplayRequest* current = report->GetCurStock()) {
            DisplayRequest record = *current;
            report->OpenTable(&record, 0, 1);
          }
      } else {
        RunTabSet(CString(), 0);
      }
      break;
    default:
      break;  // 1204 and 1206: no action of the strip's own
  }
}

BOOL CQelCoolTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Handles only clicks of push buttons that exist in this strip; other notifications and ids go
  // on to the tests below.
  if (GetPushButton(id) && HIWORD(wParam) == BN_CLICKED) {
    OnButton(id);
    if (id == cooltab::LeftScrollId || id == cooltab::RightScrollId) ::ReleaseCapture();
    return TRUE;
  }
  if (id == cooltab::TabSetCommand) {
    CTableBaseWnd* report = ReportParent(this);
    // A report that hides its scroll bars gets the dialog alone, with no section worked out and no
    // reopening afterwards.
    if (report && report->HidesScrollBars()) {
      RunTabSet(CString(), 0);
      return TRUE;
    }
    // The section used when there is no report or it has no current request.
    CString section = "6000";
    int codeType = 0;
    if (report)
      if (const DisplayRequest* current = report->GetCurStock()) {
        section = CTableBaseWnd::MarketTextOf(current, nullptr);
        // The type is a signed short; going through uint16_t keeps it positive, so 0x9000 becomes
        // 36864 and not -28672.
        codeType = static_cast<uint16_t>(current->code.type);
      }
    section = ReportTabConfig::MapCodeToSection(section);
    if (RunTabSet(section, codeType) && report)
      if (const DisplayRequest* current = report->GetCurStock()) {
        DisplayRequest record = *current;
        report->OpenTable(&record, 0, 0);
        report->RequestRealTimeData(-1, -1, nullptr);
      }
    return TRUE;
  }
  if (id == cooltab::BlockWizardCommand) {
    // Works on a copy of the installed function, so replacing the wizard while its dialog is open
    // does not disturb the running call.
    cooltab::BlockWizard wizard = InstalledBlockWizard();
    if (!wizard) return TRUE;
    // the current tab names the block to maintain when it is one
    const QelTCItem* current = GetTab(m_nCurSel);
    const CString shown = current ? current->text : CString();
    CString block = shown, category;
    if (!wizard(this, block, category)) return TRUE;
    // the block shown was maintained: the report shows its instruments again
    CTableBaseWnd* report = ReportParent(this);
    // The report is reloaded only when the block name after the wizard matches the current tab's
    // text, ignoring case; maintaining another block leaves the display as it is.
    if (report && !block.IsEmpty() && block.CompareNoCase(shown) == 0)
      if (const DisplayRequest* request = report->GetCurStock()) {
        DisplayRequest record = *request;
        report->OpenTable(&record, 0, 0);
        report->RequestRealTimeData(-1, -1, nullptr);
      }
    return TRUE;
  }
  if (id >= 27870 && id < cooltab::TabSetCommand) return TRUE;  // no market section is mapped to them
  return CWnd::OnCommand(wParam, lParam);
}

// ---- saving

void CQelCoolTab::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(GetItemCount() > 1 ? 1 : 0);
    // The current tab is left out of the loop below, so the count has to leave it out too: 5 tabs
    // with one selected are stored as 4.
    archive << static_cast<int32_t>(m_nCurSel >= 0 ? GetItemCount() - 1 : GetItemCount());
    for (int i = 0; i < GetItemCount(); ++i) {
      if (i == m_nCurSel) continue;
      archive << m_tabs[static_cast<size_t>(i)]->text;
      archive << static_cast<int32_t>(0);  // no page view of its own
    }
    return;
  }
  // Loading reads the values into locals and adds no tabs; reading them all keeps the archive in
  // place for whatever is stored next.
  int32_t flag = 0, count = 0;
  archive >> flag >> count;
  for (int32_t i = 0; i < count; ++i) {
    CString text;
    int32_t hasPage = 0;
    archive >> text >> hasPage;
  }
}
