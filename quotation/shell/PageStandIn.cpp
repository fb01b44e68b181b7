/*
 * Draws the quote link's state as text and a trend line, and sorts the messages reaching the frame
 * into those answered here and those passed on to CChildFrame. WindowProc runs ahead of the
 * message map, so what it records is noted before the base class acts on it. Painting holds no
 * data of its own: PaintPlaceholder reads m_link afresh on each pass, so a change in the link
 * shows once LinkChanged, or another repaint, runs. The link may be null, and the page then still
 * paints its fixed lines.
 */
#include "quotation/shell/PageStandIn.h"

#include <stdio.h>

#include <algorithm>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

IMPLEMENT_DYNCREATE(CPageStandIn, CChildFrame)

CQuoteLink* CPageStandIn::g_programLink = nullptr;
const char* const CPageStandIn::Title = "黄金报价";

// Frames made through this runtime class use the default constructor, which copies g_programLink
// once. SetProgramLink must therefore run first; a later call does not reach frames that already
// exist.
CRuntimeClass* CPageStandIn::FrameClass() { return RUNTIME_CLASS(CPageStandIn); }

BEGIN_MESSAGE_MAP(CPageStandIn, CChildFrame)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPageStandIn::CreatePage(CMDIFrameWnd* frame, const CString& title) {
  FramePage record;
  record.name = title;
  return CreatePageFrame(frame, record);
}

// Inside the loop, a break leaves only the search and goes on to CChildFrame::WindowProc, while a
// return ends the handling here. A registered message that matches no table entry also reaches the
// base class.
LRESULT CPageStandIn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) m_commands.push_back(LOWORD(wParam));
  // RegisterWindowMessage hands out numbers in this range, so ordinary window messages skip the
  // table search.
  if (message >= 0xC000 && message <= 0xFFFF) {
    for (int i = 0; i < int(MessageId::Count); ++i)
      if (RegisteredMessageNumbers[i] == message) {
        // The frame's own start request is not a relayed message.
        if (message == RegisteredMessage(MessageId::GetQelMain) && wParam == message) break;
        // Only the raw values are kept. An lParam that was a pointer may no longer be valid once
        // the sender returns, so readers of the record must not follow it.
        m_relayed.push_back({message, wParam, lParam});
        // the frame's drag actions carry a drag record
        if (message == RegisteredMessage(MessageId::CompileDragData) && wParam >= WPARAM(DragAction::ShowCode) &&
            wParam <= WPARAM(DragAction::Period)) {
          if (m_drag && lParam) m_drag(DragRecordCode(*reinterpret_cast<const CompileDragData*>(lParam)));
          break;
        }
        // the page view the frame hosts (the market quote page) gets them too
        if (message == RegisteredMessage(MessageId::CommData) && wParam == 0) {
          CWnd* view = CMDIChildWnd::GetActiveView();
          // No view is active until one has been activated, so the first pane is looked up by its
          // id instead.
          if (!view) view = GetDescendantWindow(AFX_IDW_PANE_FIRST, FALSE);
          if (view && ::IsWindow(view->GetSafeHwnd())) view->SendMessage(message, wParam, lParam);
        }
        // The formula library's requests go to the service channel.
        if (message == RegisteredMessage(MessageId::CompileData))
          return GetCompileDataService()->OnCompileData(this, wParam, lParam);
        // The frame's own messages: the query message and the panes' updates.
        if (message == RegisteredMessage(MessageId::GetQelMain) ||
            message == RegisteredMessage(MessageId::CompileUpdateData) ||
            message == RegisteredMessage(MessageId::DownloadData) ||
            message == RegisteredMessage(MessageId::DownloadQv))
          break;
        return 0;
      }
  }
  return CChildFrame::WindowProc(message, wParam, lParam);
}

void CPageStandIn::LinkChanged() {
  Repaint();
  if (m_changed) m_changed();
}

// UpdateWindow sends the pending WM_PAINT at once, so the new state is on screen before
// LinkChanged calls the hook.
void CPageStandIn::Repaint() {
  Invalidate();
  UpdateWindow();
  if (CView* view = CMDIChildWnd::GetActiveView()) {
    view->Invalidate();
    view->UpdateWindow();
  }
}

void CPageStandIn::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  PaintPlaceholder(dc, rect);
}

void CPageStandIn::PaintPlaceholder(CDC& dc, const CRect& rect) {
  dc.FillSolidRect(&rect, RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  CString line;
  int y = 16;
  // Captures y by reference: each call writes one line and moves the position down 22 pixels, so
  // the calls must stay in display order.
  auto text = [&](COLORREF colour, const CString& s) {
    dc.SetTextColor(colour);
    dc.TextOut(16, y, s);
    y += 22;
  };
  text(RGB(0xE0, 0xC0, 0x60), Title);
  if (!m_link || !m_link->Bound()) {
    text(RGB(0xFF, 0x50, 0x50), "行情通讯库 Duplexa 未能载入");
  } else {
    const QuoteServer& server = m_link->Server();
    switch (m_link->GetState()) {
      case CQuoteLink::State::Connecting:
        line.Format("正在连接行情服务器 %s:%d ...", server.address.c_str(), server.port);
        break;
      case CQuoteLink::State::LoggedIn:
        line.Format("已登录行情服务器 %s:%d，正在请求代码表", server.address.c_str(), server.port);
        break;
      case CQuoteLink::State::Listed:
      case CQuoteLink::State::Priced:
        line.Format("已连接行情服务器 %s:%d，收到 %d 个品种", server.address.c_str(), server.port,
                    int(m_link->Instruments().size()));
        break;
      case CQuoteLink::State::Failed:
        line.Format("连接行情服务器失败：%s", m_link->Error().c_str());
        break;
      default:
        line = "未连接行情服务器";
        break;
    }
    text(RGB(0xC0, 0xC0, 0xC0), line);
  }
  y += 8;
  text(RGB(0x80, 0x80, 0x80), "代码        名称              昨收        最新        成交量");
  // The conditional yields a temporary vector that lives for the whole loop; with no link it is
  // empty and no rows are drawn.
  for (const ListedInstrument& in : m_link ? m_link->Instruments() : std::vector<ListedInstrument>()) {
    // Prices are whole hundredths: 45605 gives 456 and 05, printed as 456.05. The %02d keeps the
    // leading zero.
    line.Format("%-10s  %-16s  %d.%02d", in.code.c_str(), in.name.c_str(), in.previousClose / 100,
                in.previousClose % 100);
    // A last price of 0 leaves the last two columns blank.
    if (in.lastPrice) {
      CString price;
      price.Format("      %d.%02d      %d", in.lastPrice / 100, in.lastPrice % 100, in.volume);
      line += price;
    }
    text(RGB(0xFF, 0xFF, 0x00), line);
  }
  y += 8;
  // This test also guards DrawTrend, which needs at least one price.
  if (m_link && !m_link->Trend().prices.empty()) {
    const TrendOfDay& trend = m_link->Trend();
    line.Format("%s 分时 %d 点  最新 %d.%02d  成交量 %d", trend.code.c_str(), int(trend.prices.size()),
                trend.lastPrice / 100, trend.lastPrice % 100, trend.volume);
    if (!m_link->History().empty()) {
      const HistoryDay& last = m_link->History().back();
      CString days;
      days.Format("    日线 %d 天  %d 收盘 %d.%02d", int(m_link->History().size()), last.date, last.close / 100,
                  last.close % 100);
      line += days;
    }
    text(RGB(0xC0, 0xC0, 0xC0), line);
    DrawTrend(dc, CRect(16, y, 16 + TrendBoxWidth, y + TrendBoxHeight), trend.prices);
    y += TrendBoxHeight + 8;
  }
  text(RGB(0x80, 0x80, 0x80), "本页为临时页：走势图、K线图与报价表页面尚未接入。");
}

// Scales the prices to fit one pixel inside the box. `prices` must not be empty, since the lowest
// and highest are dereferenced unchecked.
void CPageStandIn::DrawTrend(CDC& dc, const CRect& box, const std::vector<int32_t>& prices) {
  CPen frame(PS_SOLID, 1, RGB(0x80, 0, 0));
  CPen line(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
  CPen* old = dc.SelectObject(&frame);
  dc.MoveTo(box.left, box.top);
  dc.LineTo(box.right, box.top);
  dc.LineTo(box.right, box.bottom);
  dc.LineTo(box.left, box.bottom);
  dc.LineTo(box.left, box.top);
  const auto range = std::minmax_element(prices.begin(), prices.end());
  // A span of at least 1 avoids dividing by zero when the prices are equal; such a trend runs flat
  // along the bottom. The 64-bit type keeps the products below from overflowing.
  const int64_t low = *range.first, span = std::max<int64_t>(1, *range.second - low);
  dc.SelectObject(&line);
  const int points = static_cast<int>(prices.size());
  for (int i = 0; i < points; ++i) {
    // In a box 600 wide with left 16, three points land at x 17, 316 and 615. The max covers a
    // single point, where points - 1 is 0.
    const int x = box.left + 1 + static_cast<int>(int64_t(box.Width() - 2) * i / std::max(1, points - 1));
    // The y axis grows downwards, so the offset is subtracted. In a box 160 high, prices 100, 150
    // and 200 lie 1, 80 and 159 pixels above the bottom.
    const int y = box.bottom - 1 - static_cast<int>((prices[size_t(i)] - low) * (box.Height() - 2) / span);
    if (i == 0) dc.MoveTo(x, y);
    else dc.LineTo(x, y);
  }
  // The pens are destroyed on return, and GDI cannot delete one still selected into the device
  // context.
  dc.SelectObject(old);
}

}  // namespace qshell
