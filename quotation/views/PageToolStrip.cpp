/*
 * Draws a strip of tabs along the bottom of a page and turns clicks on it into selections. The
 * tabs and both selections live in the page's PageTabStrip, which is fetched anew for each use;
 * the strip itself keeps no copy. Painting and hit testing each add up tab widths from the left,
 * so both must measure the same texts in the same font. A click on a tab records the selection,
 * repaints and then notifies the page; a click in the optional upper row is recorded and repainted
 * only.
 */
#include "quotation/views/PageToolStrip.h"

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/views/ViewCutPage.h"

namespace {
// the strip lies on the chart background of the colour settings ("背景")
COLORREF ToolStripBackground() {
  // Black stands in when the settings have no such colour.
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  return background ? background->colour : RGB(0, 0, 0);
}
constexpr COLORREF ToolStripFrame = RGB(128, 0, 0);
constexpr COLORREF ToolStripText = RGB(192, 192, 192);
constexpr COLORREF ToolChosenFill = RGB(128, 0, 0);
constexpr COLORREF ToolChosenText = RGB(255, 255, 0);
constexpr COLORREF ToolGroupText = RGB(0, 255, 255);
constexpr int ToolTabPadding = 12;
constexpr int ToolMinTabWidth = 36;

// The width of a tab for its text.
int ToolTabWidth(CDC* dc, const CString& text) {
  // Without a device context each character counts as 7 pixels. A text measured at 20 gives 20 +
  // 12 = 32 and is raised to the minimum of 36; one measured at 50 gives 62.
  const int measured = dc ? dc->GetTextExtent(text).cx : text.GetLength() * 7;
  return std::max(ToolMinTabWidth, measured + ToolTabPadding);
}

// What lParam of the strip's notice points to.
struct ToolStripNotice {
  int32_t code;
  CPageToolStrip* strip;
};
}  // namespace

bool CPageToolStrip::CreateOn(CViewCutPage* page) {
  // Set before the window is created, because messages sent during creation already reach
  // WindowProc, which looks for the page.
  m_pPage = page;
  CRect client;
  page->GetClientRect(&client);
  // One row at the bottom of the page; the top is held at 0 when the page is lower than a row.
  const CRect area(0, std::max<LONG>(0, client.bottom - kPageStripRowHeight), client.Width(), client.bottom);
  // The null class name makes MFC take its default child window class. Without WS_VISIBLE the
  // window starts hidden.
  return CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, area, page, static_cast<UINT>(-1)) != FALSE;
}

const PageTabStrip* CPageToolStrip::Model() const { return m_pPage ? m_pPage->GetTabStrip() : nullptr; }

int CPageToolStrip::SecondRowHeight() const {
  const PageTabStrip* model = Model();
  // The upper row takes height only when it both exists and is switched on; 0 also tells the other
  // methods that it is absent.
  return model && model->hasSecondRow && model->secondRowShown ? kPageStripRowHeight : 0;
}

int CPageToolStrip::WantedHeight() const { return kPageStripRowHeight + SecondRowHeight(); }

CRect CPageToolStrip::TabRect(int index) const {
  const PageTabStrip* model = Model();
  if (!model || index < 0 || index >= static_cast<int>(model->tabs.size()) || !GetSafeHwnd()) return CRect(0, 0, 0, 0);
  CClientDC dc(const_cast<CPageToolStrip*>(this));
  // The same stock font as in Paint; another one would move the clickable areas away from the
  // drawn tabs.
  HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
  CRect client;
  GetClientRect(&client);
  // A tab starts where the widths before it end: with widths 36 and 62, tab 1 runs from 36 to 98.
  int x = 0;
  for (int i = 0; i < index; ++i) x += ToolTabWidth(&dc, model->tabs[static_cast<size_t>(i)].text);
  const CRect rect(x, SecondRowHeight(), x + ToolTabWidth(&dc, model->tabs[static_cast<size_t>(index)].text),
                   client.bottom);
  ::SelectObject(dc.GetSafeHdc(), old);
  return rect;
}

// The return value is the index in the main row, while an upper-row hit comes back through
// secondRow with a return of -1. Both are -1 when nothing was hit.
int CPageToolStrip::HitTab(CPoint point, int* secondRow) const {
  if (secondRow) *secondRow = -1;
  const PageTabStrip* model = Model();
  if (!model || !GetSafeHwnd()) return -1;
  if (point.y < SecondRowHeight()) {
    if (!secondRow) return -1;
    CClientDC dc(const_cast<CPageToolStrip*>(this));
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    int x = 0;
    for (size_t i = 0; i < model->secondRow.size(); ++i) {
      const int width = ToolTabWidth(&dc, model->secondRow[i]);
      // The right edge belongs to the next cell. The loop runs on after a hit so that the old font
      // is put back at one place.
      if (point.x >= x && point.x < x + width) *secondRow = static_cast<int>(i);
      x += width;
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    return -1;
  }
  for (int i = 0; i < static_cast<int>(model->tabs.size()); ++i)
    if (TabRect(i).PtInRect(point)) return i;
  return -1;
}

void CPageToolStrip::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // Covers the whole client area, which is why WM_ERASEBKGND can answer 1 without erasing and the
  // strip does not flicker.
  dc->FillSolidRect(&client, ToolStripBackground());
  const PageTabStrip* model = Model();
  if (!model) return;
  HGDIOBJ oldFont = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
  CPen pen(PS_SOLID, 1, ToolStripFrame);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->SetBkMode(TRANSPARENT);
  const int second = SecondRowHeight();
  if (second) {
    int x = 0;
    for (size_t i = 0; i < model->secondRow.size(); ++i) {
      // One pixel less than the row, leaving room for the line drawn beneath the cells.
      const CRect cell(x, 0, x + ToolTabWidth(dc, model->secondRow[i]), second - 1);
      const bool chosen = static_cast<int>(i) == model->secondSelected;
      if (chosen) dc->FillSolidRect(&cell, ToolChosenFill);
      dc->SetTextColor(chosen ? ToolChosenText : ToolGroupText);
      CRect text = cell;
      dc->DrawText(model->secondRow[i], model->secondRow[i].GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      x = cell.right;
    }
    dc->MoveTo(0, second - 1);
    dc->LineTo(client.right, second - 1);
  }
  dc->MoveTo(0, second);
  dc->LineTo(client.right, second);
  int x = 0;
  for (size_t i = 0; i < model->tabs.size(); ++i) {
    // The width is taken from the text with its caret, as in TabRect, even though the caret is not
    // drawn; measuring the shortened label would shift every later tab against its click area.
    const CRect cell(x, second + 1, x + ToolTabWidth(dc, model->tabs[i].text), client.bottom);
    const bool chosen = static_cast<int>(i) == model->selected;
    if (chosen) dc->FillSolidRect(&cell, ToolChosenFill);
    // Drawn after the fill, which would otherwise cover the divider of the chosen tab.
    dc->MoveTo(cell.right - 1, cell.top);
    dc->LineTo(cell.right - 1, cell.bottom);
    dc->SetTextColor(chosen ? ToolChosenText : ToolStripText);
    // a menu tab's caret is its mark, not its text
    CString label = model->tabs[i].text;
    label.Replace("^", "");
    CRect text = cell;
    dc->DrawText(label, label.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    x = cell.right;
  }
  // The local pen is destroyed on return and must not be selected in the context by then.
  dc->SelectObject(oldPen);
  ::SelectObject(dc->GetSafeHdc(), oldFont);
}

LRESULT CPageToolStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      // The casts to short keep negative coordinates negative.
      const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      int group = -1;
      const int index = HitTab(point, &group);
      PageTabStrip* model = m_pPage ? m_pPage->GetTabStrip() : nullptr;
      if (!model) return 0;
      if (group >= 0) {
        model->secondSelected = group;
        Invalidate(FALSE);
        return 0;
      }
      if (index < 0) return 0;
      // Stored before the page is notified, so its handler already finds the new selection in the
      // model. Clicking the chosen tab again sends the notice again.
      model->selected = index;
      Invalidate(FALSE);
      // The notice lives on the stack. That works because SendMessage waits for the handler, which
      // must not keep the pointer.
      ToolStripNotice notice{tabstrip::FromStripCode, this};
      m_pPage->SendMessage(RegisteredMessage(MessageId::ChangeActiveTab), static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(&notice));
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
