// The gallery's bars page: a page frame with its docking bars, a page view
// with its title and data box, and the hosts those controls ask.
#include <cstring>

#include "quotation/controls/gallery/Gallery.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
// These ids tie the settings list rows built in CreateRightView to the answers of FindColor,
// SetColor and FindOption, so a new row needs its id handled there too.
constexpr int kRisingColour = 1, kGridOption = 3;
}  // namespace

LRESULT CGalleryPageView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR) keys.push_back({message, wParam});
  return CWnd::WindowProc(message, wParam, lParam);
}

// Installs the frame as the host of four kinds of controls before CreateFrame makes them, since
// they ask their host for data and child windows. Keep one such frame alive at a time: the
// destructor clears the hosts whichever frame set them last.
CGalleryBarsFrame::CGalleryBarsFrame() {
  gold.codeInfo.type = 0x6101;
  std::memcpy(gold.codeInfo.code, "AU9999", 6);
  SetFixedText(gold.name, 16, "黄金9999");
  for (const char* v : {"+20240105", "+600.10", "+601.00", "-598.20", "+600.50", " 1200", " 72000", "+0.12", "1.5%"})
    values.Add(v);
  SetDockBarHost(this);
  SetViewTitleHost(this);
  SetSettingsListHost(this);
  SetCutPageBoxHost(this);
}

CGalleryBarsFrame::~CGalleryBarsFrame() {
  SetDockBarHost(nullptr);
  SetViewTitleHost(nullptr);
  SetSettingsListHost(nullptr);
  SetCutPageBoxHost(nullptr);
}

// Title and box are plain heap objects, so they are deleted here, after the windows are gone. The
// base call must stay last because CFrameWnd deletes the frame in it, which is also why the frame
// has to be made with new.
void CGalleryBarsFrame::PostNcDestroy() {
  delete title;
  title = nullptr;
  delete box;
  box = nullptr;
  CFrameWnd::PostNcDestroy();
}

BOOL CGalleryBarsFrame::CreateFrame(const CRect& place) {
  if (!Create(nullptr, "分析页", WS_OVERLAPPEDWINDOW, place)) return FALSE;
  // The id AFX_IDW_PANE_FIRST makes the frame's layout give this window whatever area the bars
  // leave, so the 10 by 10 size is only provisional.
  page.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(::GetStockObject(BLACK_BRUSH))), "",
                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, m_hWnd, HMENU(UINT_PTR(AFX_IDW_PANE_FIRST)));
  right = CreateDockBar(this, BarKindRight);
  pages = CreateDockBar(this, BarKindPage);
  tools = CreateDockBar(this, BarKindMain);
  status = CreateDockBar(this, BarKindStatus);
  if (auto* s = dynamic_cast<CDlgToolBarStatus*>(status)) s->CreateContent(nullptr);
  // Has to run before the title is placed: until the layout is done the page is still 10 pixels
  // wide, and the title would take that width.
  RecalcLayout();
  title = new CSuperTitle(&page, IDD_ANALYSIS_TITLE, 1);
  CodeInfo code = gold.codeInfo;
  title->SetTitle("分时走势", &code);
  title->SetItemText(10221, "上海黄金交易所现货合约");
  CRect client;
  page.GetClientRect(&client);
  CRect bar;
  // The rectangle comes back in screen coordinates, which does no harm because only its height is
  // used.
  title->GetWindowRect(&bar);
  title->MoveWindow(0, 0, client.Width(), bar.Height());
  box = new CCutPageBox(&page, TRUE);
  box->CreateBox(&page, &page);
  // The box gets the addresses of frame members; PostNcDestroy deletes it while they still exist.
  box->SetData(&values, &gold, BoxModeKLine, &page);
  // The height follows the box's own text size: a text height of 14 gives 14 * 18 + 2 = 254
  // pixels.
  box->MoveWindow(20, 60, 100, box->m_sizeText.cy * 18 + 2);
  return TRUE;
}

CWnd* CGalleryBarsFrame::CreateRightView(CWnd* bar, UINT id) {
  settings = new CQVListBox;
  if (!settings->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 10, 10), bar,
                        id)) {
    delete settings;
    settings = nullptr;
    return nullptr;
  }
  // One record serves for all three rows, so a field that is not assigned again keeps the previous
  // row's value.
  CQVListBox::ListData row;
  row.kind = CQVListBox::Heading;
  row.text = "颜色设置";
  settings->InsertItem(-1, row);
  row.kind = CQVListBox::Colour;
  row.itemId = kRisingColour;
  row.value = int(rising);
  row.text = "上涨颜色";
  settings->InsertItem(-1, row);
  row.kind = CQVListBox::Option;
  row.subKind = 1;
  row.itemId = kGridOption;
  // Without this reset the option row would carry the colour row's value, which is 255 for the
  // initial red.
  row.value = 0;
  row.text = "网格";
  settings->InsertItem(-1, row);
  return settings;
}

void CGalleryBarsFrame::DestroyRightView(CWnd* view) {
  // Forgets the list before the base disposes of the view, so the member does not dangle.
  if (view == settings) settings = nullptr;
  DockBarHost::DestroyRightView(view);
}

CWnd* CGalleryBarsFrame::CreateStatusWindow(CWnd* bar, UINT id) {
  auto* status = new CStatic;
  if (!status->Create("行情状态", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 10, 10), bar, id)) {
    delete status;
    return nullptr;
  }
  return status;
}

// The caller receives a heap object; it is deleted here only when its window cannot be created.
// The frame also keeps the pointer in pageTabs.
CWnd* CGalleryBarsFrame::CreateCoolTab(CWnd* parent, DWORD) {
  auto* tabs = new CTabCtrl;
  if (!tabs->Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, CRect(0, 0, 10, 10), parent, 1002)) {
    delete tabs;
    return nullptr;
  }
  const char* names[] = {"分时走势", "技术分析", "报价"};
  for (int i = 0; i < 3; i++) tabs->InsertItem(i, names[i]);
  pageTabs = tabs;
  return tabs;
}

BOOL CGalleryBarsFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only the low word, the id, is kept, so control notifications are recorded like menu commands,
  // whatever their code.
  commands.push_back(LOWORD(wParam));
  return CFrameWnd::OnCommand(wParam, lParam);
}

// Compares just the six code characters and ignores the type. A null or different code finds
// nothing; the result points at the frame's own record and must not be freed.
StockUserInfo* CGalleryBarsFrame::FindStock(const CodeInfo* code) {
  return code && std::memcmp(code->code, gold.codeInfo.code, 6) == 0 ? &gold : nullptr;
}

bool CGalleryBarsFrame::FindColor(int id, COLORREF& colour, int& penStyle, int& penWidth) {
  // For an unknown id the output arguments stay as the caller passed them.
  if (id != kRisingColour) return false;
  colour = rising;
  penStyle = PS_SOLID;
  penWidth = 1;
  return true;
}

void CGalleryBarsFrame::SetColor(int id, COLORREF colour) {
  if (id == kRisingColour) rising = colour;
}

bool CGalleryBarsFrame::FindOption(int id, uint64_t& bit, CString& text) {
  if (id != kGridOption) return false;
  bit = 0x10;
  text = "显示网格";
  return true;
}
