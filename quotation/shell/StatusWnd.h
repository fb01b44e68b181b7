#pragma once
// The status window inside the main frame's status panel: from left to
// right the bottom title (the marquee of the index ticker scrolling over
// it while shown), the icon strip (connection, information, alarm) and the
// clock, whose background is the progress bar of data transfers.
// A click on the connection icon opens the connection menu; the pointer
// over an icon shows its tip. The
// connections are counted and driven through a StatusConnections, which
// the program installs (the quote session's). All three icons lie inside
// the strip, left of the clock. Main thread only.
#include <afxwin.h>

#include <memory>

#include "quotation/controls/bars/PictureEx.h"

#include <memory>
#include <vector>

class StockUserInfo;

namespace qshell {

// What the status window asks of the communication manager.
class StatusConnections {
 public:
  virtual ~StatusConnections() = default;
  // Open market connections; `settingUp` gets those still being set up.
  virtual int OpenCount(int* settingUp) = 0;
  virtual CString StateText() { return CString(); }
  // One item per connection (ids: the market class, or 0x1000 + 16 x the
  // server's row + the class for the servers of a class's popup), then the items
  // "断开所有" (100, with more than one open), "通讯设置..." (110) and
  // "全部重新连接..." (200).
  virtual void BuildMenu(CMenu& menu) = 0;
  virtual void SetConnectMode(int mode, int marketClass) = 0;
  // Reconnects a market class (-1 all), to the named server when given.
  virtual void Reconnect(int marketClass, const char* server) = 0;
};
void SetStatusConnections(StatusConnections* connections);
StatusConnections* GetStatusConnections();
// The program's connections: the communication manager's holders, counted
// by their connected state, summarised (server, "连接" with the server's
// identifier, or "断开" or what the last failure said) and listed in the
// menu, a class's item switching its connection and a server item
// reconnecting its class to that server. False uninstalls.
void InstallManagerConnections(bool on);

// The connection icon (images counted from 1): 3 without a connection; 1
// when connected and no transfer runs (progress at most 0 or exactly 1)
// unless another connection is still being set up (0: none drawn); during
// a transfer 1 for an even number of tenths, 3 for an odd one.
int ConnectionImage(int open, int settingUp, float progress);

// The rectangles of the layout of a client rectangle, `charWidth` being
// the width of "A" in the status font.
struct StatusLayout {
  CRect clock, icons, title;
  CRect marquee;                    // inside the title's frame
  CRect IconRect(int index) const;  // 0 connection, 1 information, 2 alarm
};
StatusLayout LayoutStatus(const CRect& client, int charWidth);

// The tip of the icon under `point` (client coordinates; hit rectangles
// 16 pixels wide at the icon positions): the connection icon's "连接/断开"
// with the connections' state text, the information icon's "信息提示" and
// the alarm icon's "预警", each with what a click on it opens. False
// outside the icons.
bool StatusIconTip(const StatusLayout& layout, CPoint point, StatusConnections* connections, CString* title,
                   CString* text);

// What a choice of the connection menu does: 100 disconnects every
// connection and reconnects the market classes; 110 and 200 go to the
// active page frame (the communication settings, 30033, and its
// reconnect-all); a server item of a class's popup reconnects only its
// market class (id AND 0xF) to the server its item names, and a class's
// own item switches that class. 0 does nothing.
constexpr UINT CommSettingsCommand = 30033;
constexpr UINT AlarmListCommand = 29814;
void RunConnectionChoice(StatusConnections& connections, UINT id, const CString& itemText, CWnd* activeFrame);

// The marquee: the status window's index ticker scrolling from right to
// left over the bottom title, each index's name in the marquee text colour
// and its figures in the colour of their change. Its visibility is the
// profile's "system" / "滚动条是否显示" (5 shown, 0 hidden; shown when
// missing), which the window menu's "跑马灯" switches.
class CStatusMarquee : public CWnd {
 public:
  BOOL CreateMarquee(CWnd* parent, const CRect& area);
  // The ticker changed: the line is laid out again at the next paint.
  void Refresh();
  // One step of the scrolling (the timer's work): the line begins at the
  // left edge and moves left, coming in again from the right; the offset
  // wraps after a period.
  void Step();
  int Offset() const { return m_offset; }
  // The width of the line, and of the period after which it repeats (the
  // line or the window, whichever is wider, and a gap).
  int LineWidth();
  int Period();

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  UINT_PTR m_timer = 0;
  int m_offset = 0;
};
constexpr const char* MarqueeShownSection = "system";
constexpr const char* MarqueeShownKey = "滚动条是否显示";
bool MarqueeShownInProfile();

class CQVStatusWnd : public CWnd {
 public:
  explicit CQVStatusWnd(int mode = 1);
  ~CQVStatusWnd() override;

  BOOL CreateStatus(CWnd* parent, UINT id);
  // Nothing when both the value and the stored progress are 0; else stores
  // it and repaints the icons and the clock.
  void SetProgress(float value);
  float Progress() const { return m_progress; }
  void RecalcLayout(bool nested = false);
  const StatusLayout& Layout() const { return m_layout; }
  const CString& ClockText() const { return m_clock; }
  const CString& BottomTitle() const { return m_title; }
  bool Blinking() const { return m_blink; }
  int Repaints() const { return m_repaints; }
  // The clock's update (the timer's work): nothing once the main frame closes.
  void Tick();
  // The index ticker (StatusTicker.h): an index of the current set takes
  // its price and amount, then the window is repainted.
  void UpdateIndexTicker(const StockUserInfo& code, long price, double amount);
  // The animated picture of "home.gif" in the Setting folder (id 0xFFFF),
  // made at creation when the file is there; null without one.
  CPictureEx* Picture() const { return m_picture.get(); }
  // The marquee over the bottom title (made with the window); shown or
  // hidden, the profile keeps the choice.
  CStatusMarquee* Marquee() const { return m_marquee.get(); }
  bool MarqueeShown() const;
  void ShowMarquee(bool show);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  // Over an icon: its tip at the pointer, 3 pixels above the icon strip.
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg UINT OnGetDlgCode() { return 0; }
  LRESULT OnStatusMessage(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  void Repaint(const CRect& area);
  int CharWidth();
  int m_mode;
  float m_progress = -1.0f;
  CString m_clock, m_title;
  StatusLayout m_layout;
  bool m_blink = false;
  int m_blinkPhase = 0;
  UINT_PTR m_clockTimer = 0, m_blinkTimer = 0;
  int m_repaints = 0;
  std::unique_ptr<CPictureEx> m_picture;
  std::unique_ptr<CStatusMarquee> m_marquee;
};

}  // namespace qshell
