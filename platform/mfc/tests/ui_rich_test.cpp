// The rich edit wrapper, the check-list box and the drag list box inside a
// framework window: formats through the wrapper, streams with callbacks,
// reflected links, check boxes by mouse and keyboard, items moved by a drag.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <string>
#include <vector>
#include "platform/base/tests/suite_paths.h"

using namespace platform::test;

namespace {
std::vector<std::string> g_richLog;

LPCSTR hostClass() { return AfxRegisterWndClass(CS_DBLCLKS, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)); }

// A rich edit that opens its links itself, the way a chat window does.
class CLinkRich : public CRichEditCtrl {
 public:
  CString m_lastLink;

 protected:
  afx_msg BOOL OnLink(NMHDR* nm, LRESULT* res) {
    auto el = (ENLINK*)nm;
    if (el->msg != WM_LBUTTONDOWN) return FALSE;
    CHARRANGE old;
    GetSel(old);
    SetSel(el->chrg);
    m_lastLink = GetSelText();
    SetSel(old);
    *res = 1;
    return TRUE;  // the parent hears nothing more
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLinkRich, CRichEditCtrl)
ON_NOTIFY_REFLECT_EX(EN_LINK, OnLink)
END_MESSAGE_MAP()

class CRichHost : public CWnd {
 public:
  CLinkRich m_rich;
  CCheckListBox m_check;
  CDragListBox m_drag;

 protected:
  afx_msg void OnSelChange(NMHDR* nm, LRESULT* res) {
    auto sc = (SELCHANGE*)nm;
    g_richLog.push_back("sel " + std::to_string(sc->chrg.cpMin) + "-" + std::to_string(sc->chrg.cpMax));
    *res = 0;
  }
  afx_msg void OnLinkSeen(NMHDR* nm, LRESULT* res) {
    g_richLog.push_back("parent link " + std::to_string(((ENLINK*)nm)->msg));
    *res = 0;
  }
  afx_msg void OnCheckChange() {
    int i = m_check.GetCaretIndex();
    g_richLog.push_back("check " + std::to_string(i) + "=" + std::to_string(m_check.GetCheck(i)));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRichHost, CWnd)
ON_NOTIFY(EN_SELCHANGE, 100, OnSelChange)
ON_NOTIFY(EN_LINK, 100, OnLinkSeen)
ON_CONTROL(CLBN_CHKCHANGE, 101, OnCheckChange)
END_MESSAGE_MAP()

class RichUiTest : public ::testing::Test {
 protected:
  CRichHost host;
  void SetUp() override {
    g_richLog.clear();
    ASSERT_TRUE(AfxInitRichEdit2());
    ASSERT_TRUE(host.CreateEx(0, hostClass(), "host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr));
    Pump();
  }
  void TearDown() override {
    host.DestroyWindow();
    Pump();
  }
  void makeRich() {
    ASSERT_TRUE(
        host.m_rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, CRect(10, 10, 300, 150), &host, 100));
    Pump();
  }
  void makeCheck(UINT checkStyle) {
    ASSERT_TRUE(
        host.m_check.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 160, 200, 300), &host, 101));
    host.m_check.SetCheckStyle(checkStyle);
    for (const char* s : {"开盘价", "收盘价", "最高价", "最低价"}) host.m_check.AddString(s);
    Pump();
  }
  CPoint itemPoint(CListBox& lb, int i, int x) {
    CRect r;
    lb.GetItemRect(i, &r);
    return CPoint(r.left + x, (r.top + r.bottom) / 2);
  }
};

// Appends text in a colour the way report windows do.
void appendText(CRichEditCtrl& r, LPCSTR text, COLORREF c) {
  long n = r.GetTextLength();
  r.SetSel(n, n);
  CHARFORMAT cf{};
  r.GetSelectionCharFormat(cf);
  cf.dwMask = CFM_COLOR;
  cf.dwEffects &= ~CFE_AUTOCOLOR;
  cf.crTextColor = c;
  r.SetSelectionCharFormat(cf);
  r.ReplaceSel(text);
}

DWORD CALLBACK toString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  ((CString*)cookie)->Append(CString((LPCSTR)buf, cb));
  *pcb = cb;
  return 0;
}
struct Source {
  CString text;
  int pos = 0;
};
DWORD CALLBACK fromString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto s = (Source*)cookie;
  LONG n = std::min<LONG>(cb, s->text.GetLength() - s->pos);
  memcpy(buf, (LPCSTR)s->text + s->pos, n);
  s->pos += n;
  *pcb = n;
  return 0;
}

TEST_F(RichUiTest, RichEditWrapper) {
  makeRich();
  CRichEditCtrl& r = host.m_rich;
  CHARFORMAT2 def{};
  def.dwMask = CFM_FACE | CFM_SIZE;
  def.yHeight = 200;
  strcpy(def.szFaceName, "宋体");
  EXPECT_TRUE(r.SetDefaultCharFormat(def));
  appendText(r, "成交 ", RGB(255, 0, 0));
  appendText(r, "100手\r\n", RGB(0, 0, 255));
  EXPECT_EQ(r.GetLineCount(), 2);
  CString s;
  EXPECT_EQ(r.GetTextRange(0, 2, s), 4);
  EXPECT_EQ(s, "成交");
  r.SetSel(0, 2);
  CHARFORMAT2 got{};
  EXPECT_TRUE(r.GetSelectionCharFormat(got) & CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(got.yHeight, 200);
  EXPECT_EQ(r.GetSelText(), "成交");
  EXPECT_EQ(r.GetSelectionType(), SEL_TEXT | SEL_MULTICHAR);
  long a, b;
  r.GetSel(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(r.LineFromChar(4), 0);
  EXPECT_EQ(r.LineIndex(1), 8);
  // streams through the wrapper keep the colours
  CString rtf;
  EDITSTREAM out{(DWORD_PTR)&rtf, 0, toString};
  EXPECT_GT(r.StreamOut(SF_RTF, out), 0);
  r.SetSel(0, -1);
  r.Clear();
  EXPECT_EQ(r.GetTextLength(), 0);
  Source src{rtf};
  EDITSTREAM in{(DWORD_PTR)&src, 0, fromString};
  EXPECT_EQ(r.StreamIn(SF_RTF, in), 8);
  CString txt;
  r.GetWindowText(txt);
  EXPECT_EQ(txt, "成交 100手\r\n");
  r.SetSel(3, 4);
  r.GetSelectionCharFormat(got);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));
  // the rest of the wrapper's plain calls
  EXPECT_EQ(r.SetBackgroundColor(FALSE, RGB(1, 2, 3)), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(r.SetBackgroundColor(TRUE, 0), RGB(1, 2, 3));
  r.LimitText(10);
  EXPECT_EQ(r.GetLimitText(), 10);
  EXPECT_EQ(r.SetEventMask(ENM_CHANGE), 0u);
  EXPECT_EQ(r.GetEventMask(), ENM_CHANGE);
  EXPECT_TRUE(r.SetReadOnly());
  EXPECT_TRUE(r.GetStyle() & ES_READONLY);
  r.SetOptions(ECOOP_AND, ~(DWORD)ECO_READONLY);
  EXPECT_FALSE(r.GetOptions() & ECO_READONLY);
  FINDTEXTEX ft{{0, -1}, "100", {0, 0}};
  EXPECT_EQ(r.FindText(FR_DOWN, &ft), 3);
  CPoint p = r.GetCharPos(3);
  EXPECT_EQ(r.CharFromPos(p + CPoint(1, 1)), 3);
  PARAFORMAT pf{};
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  EXPECT_TRUE(r.SetParaFormat(pf));
  PARAFORMAT2 pf2{};
  EXPECT_TRUE(r.GetParaFormat(pf2) & PFM_ALIGNMENT);
  EXPECT_EQ(pf2.wAlignment, PFA_RIGHT);
}

TEST_F(RichUiTest, SelectionAndLinksReachTheirHandlers) {
  makeRich();
  CLinkRich& r = host.m_rich;
  r.SetAutoURLDetect(TRUE);
  r.SetWindowText("请访问 www.example.cn 查看");
  r.SetEventMask(ENM_SELCHANGE | ENM_LINK);
  r.SetSel(1, 2);
  ASSERT_EQ(g_richLog, std::vector<std::string>{"sel 1-2"});
  g_richLog.clear();
  // the control takes the click on the link itself; the parent never hears of it
  CPoint p = r.GetCharPos(6);
  Click(r.m_hWnd, p.x + 2, p.y + 4);
  EXPECT_EQ(r.m_lastLink, "www.example.cn");
  for (auto& l : g_richLog) EXPECT_NE(l, "parent link " + std::to_string(WM_LBUTTONDOWN));
  long a, b;
  r.GetSel(a, b);
  EXPECT_EQ(a, 1);  // the selection was put back, the click did not move it
  EXPECT_EQ(b, 2);
}

TEST_F(RichUiTest, CheckListTogglesByClickAndSpace) {
  makeCheck(BS_AUTOCHECKBOX);
  CCheckListBox& c = host.m_check;
  // item data stays the caller's own
  c.SetItemData(2, 4242);
  EXPECT_EQ(c.GetItemData(2), 4242u);
  EXPECT_EQ(::SendMessage(c.m_hWnd, LB_GETITEMDATA, 2, 0), 4242);
  CPoint box = itemPoint(c, 1, 6), text = itemPoint(c, 1, 60);
  Click(c.m_hWnd, box.x, box.y);
  EXPECT_EQ(c.GetCheck(1), 1);
  EXPECT_EQ(c.GetCurSel(), 1);
  EXPECT_EQ(g_richLog, std::vector<std::string>{"check 1=1"});
  Click(c.m_hWnd, text.x, text.y + 100);  // below the items: nothing
  Click(c.m_hWnd, text.x, text.y);        // on the text: selects only
  EXPECT_EQ(c.GetCheck(1), 1);
  EXPECT_EQ(g_richLog.size(), 1u);
  // the space bar toggles the item with the caret
  c.SetCurSel(3);
  c.SetFocus();
  Key(VK_SPACE);
  EXPECT_EQ(c.GetCheck(3), 1);
  Key(VK_SPACE);
  EXPECT_EQ(c.GetCheck(3), 0);
  EXPECT_EQ(g_richLog, (std::vector<std::string>{"check 1=1", "check 3=1", "check 3=0"}));
  // a disabled item keeps its state and says nothing
  c.Enable(0, FALSE);
  EXPECT_FALSE(c.IsEnabled(0));
  CPoint box0 = itemPoint(c, 0, 6);
  Click(c.m_hWnd, box0.x, box0.y);
  EXPECT_EQ(c.GetCheck(0), 0);
  EXPECT_EQ(g_richLog.size(), 3u);
  // deleting an item moves the states with the items
  c.DeleteString(0);
  EXPECT_EQ(c.GetCheck(0), 1);
  EXPECT_EQ(c.GetItemData(1), 4242u);
  EXPECT_EQ(c.GetCheck(7), LB_ERR);
  c.SetCheck(2, 1);
  c.SetCurSel(0);
  std::string png = suitepaths::BinaryDir() + "/checklist.png";
  EXPECT_TRUE(SaveWindowPNG(c.m_hWnd, png.c_str()));
}

TEST_F(RichUiTest, CheckStylesCycle) {
  // three clicks on one box (the second arrives as a double click, which
  // counts as a click on a check box)
  struct {
    UINT style;
    std::vector<int> states;
    size_t notices;
  } cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1}, 3},
      {BS_AUTO3STATE, {1, 2, 0}, 3},
      {BS_CHECKBOX, {0, 0, 0}, 0},  // the program sets the checks itself
  };
  for (auto& cs : cases) {
    g_richLog.clear();
    makeCheck(cs.style);
    CCheckListBox& c = host.m_check;
    EXPECT_EQ(c.GetCheckStyle(), cs.style);
    CPoint box = itemPoint(c, 2, 6);
    std::vector<int> seen;
    for (int k = 0; k < 3; ++k) {
      Click(c.m_hWnd, box.x, box.y);
      seen.push_back(c.GetCheck(2));
    }
    EXPECT_EQ(seen, cs.states) << cs.style;
    EXPECT_EQ(g_richLog.size(), cs.notices);
    EXPECT_EQ(c.GetCurSel(), 2);
    c.DestroyWindow();
  }
}

TEST_F(RichUiTest, DragListBoxMovesTheItemOnDrop) {
  ASSERT_TRUE(host.m_drag.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(220, 10, 400, 200), &host, 102));
  CDragListBox& d = host.m_drag;
  for (int i = 0; i < 6; ++i) {
    d.AddString(("项" + std::to_string(i)).c_str());
    d.SetItemData(i, 100 + i);
  }
  Pump();
  auto drag = [&](int from, int to) {
    CPoint a = itemPoint(d, from, 20), b = itemPoint(d, to, 20);
    d.ClientToScreen(&a);
    d.ClientToScreen(&b);
    MouseDown(a.x, a.y);
    MouseMove(a.x, a.y + 3);
    MouseMove(b.x, b.y);
    MouseUp(b.x, b.y);
    Pump();
  };
  drag(1, 4);
  CString t;
  d.GetText(3, t);
  EXPECT_EQ(t, "项1");
  EXPECT_EQ(d.GetItemData(3), 101u);
  EXPECT_EQ(d.GetCurSel(), 3);
  EXPECT_EQ(d.m_nLast, -1);  // the insert mark is gone
  // onto itself or the item below: nothing moves
  drag(2, 3);
  d.GetText(2, t);
  EXPECT_EQ(t, "项3");
  EXPECT_EQ(d.ItemFromPt(CPoint(-100, -100), FALSE), -1);
}

}  // namespace
