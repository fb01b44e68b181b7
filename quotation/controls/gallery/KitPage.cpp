// The gallery's dialog kit page: the check list, the drag-out list and a
// list with a cell too narrow for its text, the bitmap scroll bar, the
// gradient progress bar, the two message boxes (the one that can be told
// not to ask again and the countdown) and the chat log.
#include <algorithm>
#include <chrono>

#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/controls/gallery/Gallery.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
// A picture of one colour, framed in another when `frame` is not the fill.
HBITMAP SolidBitmap(int cx, int cy, COLORREF fill, COLORREF frame) {
  // A DC made from null matches the screen. It serves only for the fills; the bitmap itself is
  // handed to the caller, who has to delete it.
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = PlatformCreateBitmap32(cx, cy, nullptr);
  // The replaced object is kept so that it can go back before DeleteDC: a bitmap can be selected
  // into one DC at a time, and the users of this one come later.
  HGDIOBJ old = ::SelectObject(dc, bmp);
  RECT r{0, 0, cx, cy};
  HBRUSH edge = ::CreateSolidBrush(frame), inner = ::CreateSolidBrush(fill);
  ::FillRect(dc, &r, edge);
  // With a frame of another colour the fill keeps 2 pixels clear on each side, so a 16 by 16 box
  // gets a 12 by 12 inside. With equal colours the second fill covers the whole picture.
  if (fill != frame) ::InflateRect(&r, -2, -2);
  ::FillRect(dc, &r, inner);
  ::DeleteObject(edge);
  ::DeleteObject(inner);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bmp;
}

void FillList(CQelListCtrlBase& list, std::initializer_list<const char*> rows, int width) {
  list.InsertColumn(0, "名称", LVCFMT_LEFT, width);
  int i = 0;
  for (const char* text : rows) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(text);
    // The index goes into iItem first and moves on here, so three rows carry lParam 100, 101 and
    // 102. iImage stays 0 from the zeroed struct, which in the check list is the empty box.
    item.lParam = 100 + i++;
    list.InsertItem(&item);
  }
}

ULONGLONG Now() {
  using namespace std::chrono;
  // A steady clock does not jump when the system time is set, but its values are no time of day:
  // only the difference between two entries means something.
  return ULONGLONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// The page owns its pictures through m_bitmaps, so a bitmap may be listed there once; a second
// entry would be deleted twice.
CGalleryKitPage::~CGalleryKitPage() {
  for (HBITMAP b : m_bitmaps) ::DeleteObject(b);
}

BOOL CGalleryKitPage::CreatePage(const CRect& place) {
  if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(COLOR_BTNFACE + 1)), "控件样例",
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN, place.left, place.top, place.Width(),
                place.Height(), nullptr, nullptr))
    return FALSE;
  // check pictures: an empty box and a ticked (green) one
  images.Create(16, 16, ILC_COLOR32, 2, 0);
  // The order fixes the image indexes: the white box becomes 0 and the green one 1. ImageList_Add
  // copies the picture, so the source is kept just for the destructor to delete.
  for (COLORREF c : {RGB(255, 255, 255), RGB(0, 160, 0)}) {
    HBITMAP b = SolidBitmap(16, 16, c, RGB(0, 0, 0));
    ImageList_Add(images.m_hImageList, b, nullptr);
    m_bitmaps.push_back(b);
  }
  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS |
                          LVS_SINGLESEL | LVS_NOCOLUMNHEADER;
  checks.Create(listStyle, CRect(10, 10, 170, 90), this, IDC_KIT_CHECKS);
  checks.SetListStyle(18);
  checks.SetImageList(&images, LVSIL_SMALL);
  FillList(checks, {"黄金", "白银", "铂金"}, 150);
  drags.Create(listStyle, CRect(180, 10, 340, 90), this, IDC_KIT_DRAGS);
  drags.SetListStyle(8);
  FillList(drags, {"Au9999", "Ag(T+D)", "Pt9995"}, 150);
  cut.Create(listStyle, CRect(350, 10, 470, 90), this, IDC_KIT_CUT);
  FillList(cut, {"xxxxxxxxxxxxxxxx"}, 100);
  // the column leaves room for five of the characters: the first shows and "..."
  CRect icon;
  int iconEdge = 0;
  // The edge is measured from the live row, so the row has to be inserted before the final width
  // is set. If no rectangle can be had, iconEdge stays 0 and the width comes from the text and the
  // spare pixels alone.
  if (cut.GetItemRect(0, &icon, LVIR_ICON)) iconEdge = icon.right;
  cut.SetColumnWidth(0, iconEdge + 4 + cut.GetStringWidth("xxxxx") + 1);

  HWND bar = ::CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 100, 230, 15, m_hWnd,
                              HMENU(UINT_PTR(IDC_KIT_SCROLL)), nullptr, nullptr);
  // A system scroll bar is created first and then subclassed, so its messages reach scroll before
  // the system's own procedure.
  scroll.SubclassWindow(bar);
  HBITMAP arrow = SolidBitmap(15, 15, RGB(120, 120, 120), RGB(120, 120, 120));
  HBITMAP channel = SolidBitmap(15, 15, RGB(230, 230, 230), RGB(230, 230, 230));
  HBITMAP thumb = SolidBitmap(15, 15, RGB(40, 90, 200), RGB(40, 90, 200));
  // The arrow picture serves both ends of the bar but is listed once, so it is deleted once.
  m_bitmaps.insert(m_bitmaps.end(), {arrow, channel, thumb});
  scroll.SetBitmaps(arrow, arrow, channel, thumb, nullptr);
  scroll.SetNotify(this);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  scroll.SendMessage(SBM_SETSCROLLINFO, TRUE, LPARAM(&si));

  progress.Create(WS_CHILD | WS_VISIBLE, CRect(10, 125, 265, 145), this, IDC_KIT_PROGRESS);
  progress.SetPos(0.5f);

  ask.Create("询问", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(280, 100, 360, 124), this, IDC_KIT_ASK);
  countdown.Create("倒计时", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(370, 100, 450, 124), this, IDC_KIT_COUNTDOWN);
  log.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, CRect(10, 155, 470, 290),
             this, IDC_KIT_LOG);
  log.AppendLine("行情连接成功", RGB(0, 0, 160));
  return TRUE;
}

LRESULT CGalleryKitPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    // One registered message carries two kinds of news. A wParam equal to this page's pointer
    // means that lParam is a list item, whose picture index is the new check state; with another
    // wParam the value itself is recorded and lParam is not touched.
    if (wParam == WPARAM(this)) toggled.push_back(reinterpret_cast<LVITEM*>(lParam)->iImage);
    else dragged.push_back(wParam);
    return 0;
  }
  if (message == WM_HSCROLL && HWND(lParam) == scroll.m_hWnd) {
    // The code is recorded before it is acted on, so codes that move nothing are in the record
    // too.
    scrolls.push_back({LOWORD(wParam), Now()});
    const SCROLLINFO& now = scroll.Info();
    int pos = now.nPos;
    switch (LOWORD(wParam)) {
      case SB_LINEUP:
        pos -= 1;
        break;
      case SB_LINEDOWN:
        pos += 1;
        break;
      case SB_PAGEUP:
        // With the page of 10 set in CreatePage, position 50 goes to 40, and position 5 to -5,
        // which is handed to the bar as it is.
        pos -= int(now.nPage);
        break;
      case SB_PAGEDOWN:
        pos += int(now.nPage);
        break;
      case SB_TOP:
        pos = now.nMin;
        break;
      case SB_BOTTOM:
        pos = now.nMax;
        break;
      case SB_THUMBPOSITION:
        // The position comes in 16 bits, enough for the range of 0 to 99 set in CreatePage.
        pos = HIWORD(wParam);
        break;
      // Other codes, SB_THUMBTRACK and SB_ENDSCROLL among them, keep pos, so the message below
      // writes the same position again.
      default:
        break;
    }
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    scroll.SendMessage(SBM_SETSCROLLINFO, TRUE, LPARAM(&si));  // the bar keeps it in its range
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_KIT_ASK) {
      asked.push_back(TimedMessageBox(m_hWnd, "继续吗?", "确认", MB_YESNO | QelMbAskAgain, 0, 0, "样例"));
      return 0;
    }
    if (LOWORD(wParam) == IDC_KIT_COUNTDOWN) {
      // Stays -1 when the box writes nothing through the pointer, which keeps that case apart in
      // the record.
      int closed = -1;
      const int r = CountdownMessageBox(MB_OKCANCEL, "行情断开", "提示", 1200, IDOK, "，%d秒后关闭", m_hWnd, &closed);
      counted.push_back({r, closed});
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGalleryKitPage::PostNcDestroy() {
  // This is the last call MFC makes for a window, so the object can go here. A page that other
  // code owns must have deleteOnClose off, or it would be deleted twice.
  if (deleteOnClose) delete this;
}
