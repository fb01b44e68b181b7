#pragma once
// Stand-in of the page views: one page frame (a CChildFrame, so the first
// frame's start-up, the query message, the page commands and the refresh
// timer are the real ones) in the MDI client that shows what the program has (the quote session's state and
// the instrument list it received) and says what is not built yet. It
// handles the registered messages the main frame relays to pages: they are
// recorded for the tests and answered with 0 ("Compile Data" goes to the
// service channel). The quote link takes the library's notifications from
// the main frame and the program tells the page when they changed it.
#include <afxwin.h>

#include <functional>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/QuoteLink.h"

namespace qshell {

class CPageStandIn : public CChildFrame, public PagePlaceholder {
  DECLARE_DYNCREATE(CPageStandIn)
 public:
  // Made by a page template: the program's quote link (SetProgramLink).
  CPageStandIn() : m_link(g_programLink) {}
  explicit CPageStandIn(CQuoteLink* link) : m_link(link) {}
  static void SetProgramLink(CQuoteLink* link) { g_programLink = link; }
  static CRuntimeClass* FrameClass();
  // Paints what the page shows into a client area (its own, or its
  // document view's).
  void PaintPlaceholder(CDC& dc, const CRect& client) override;
  // The quote page's title: "黄金报价".
  CString PageCaptionText() override { return Title; }
  static const char* const Title;
  // Repaints the page and its view now.
  void Repaint();
  // Creates the page in the frame's MDI client, maximised.
  BOOL CreatePage(CMDIFrameWnd* frame, const CString& title);

  struct Relayed {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const std::vector<Relayed>& RelayedMessages() const { return m_relayed; }
  // The commands the page received.
  const std::vector<UINT>& Commands() const { return m_commands; }
  // Called when the link's state changed (after the page repainted).
  void SetChangeHook(std::function<void()> hook) { m_changed = std::move(hook); }
  // The link's state changed: the page repaints, then the hook runs.
  void LinkChanged();

  // Sees the instrument code of each "Compile Drag Data" record while it is
  // handled; the frame's drag handling takes the record after it.
  void SetDragHook(std::function<void(const CodeInfo&)> hook) { m_drag = std::move(hook); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnPaint();
  // The page instrument's trend as a line in a box.
  static void DrawTrend(CDC& dc, const CRect& box, const std::vector<int32_t>& prices);
  static constexpr int TrendBoxWidth = 600;
  static constexpr int TrendBoxHeight = 160;
  DECLARE_MESSAGE_MAP()

 private:
  static CQuoteLink* g_programLink;
  CQuoteLink* m_link;
  std::vector<Relayed> m_relayed;
  std::vector<UINT> m_commands;
  std::function<void()> m_changed;
  std::function<void(const CodeInfo&)> m_drag;
};

}  // namespace qshell
