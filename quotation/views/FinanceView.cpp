/*
 * Shows an instrument's yearly finance figures as a scrollable grid of charts, one item to a cell.
 * SetStock stores the instrument and has the data prepared; RequestFinanceData clears the old rows
 * and sends a request under a new serial. OnAnswerData lets through the answer with that serial,
 * and ProcessFinanceAnswer reduces it to one record a year and builds rows_. LayoutFigures then
 * gives the grid's figures their items, counted from m_nFirstItem, and DrawAll paints them.
 * Scrolling changes m_nFirstItem and lays the same figures out again, so no new request is needed.
 */
#include "quotation/views/FinanceView.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

namespace finance {
namespace {
// The order is tied to FinanceRecord::values: item number n is entry n - 1 here and values[n - 1]
// there. Moving an entry would put a wrong name, divisor and unit on a chart.
const FinanceItem Items[FieldCount] = {
    {"应收款", 1000, "千元"},     {"备用", 1000000, "百万"},       {"总股本", 10000, "万股"},
    {"国家股", 10000, "万股"},    {"发起人法人股", 10000, "万股"}, {"法人股", 10000, "万股"},
    {"B股", 10000, "万股"},       {"H股", 10000, "万股"},          {"流通A股", 10000, "万股"},
    {"职工股", 10000, "万股"},    {"A2转配股", 10000, "万股"},     {"总资产", 1000, "千元"},
    {"流动资产", 1000, "千元"},   {"固定资产", 1000, "千元"},      {"无形资产", 1000, "千元"},
    {"长期投资", 1000, "千元"},   {"流动负债", 1000, "千元"},      {"长期负债", 1000, "千元"},
    {"资本公积金", 1000, "千元"}, {"每股公积金", 1, "元"},         {"股东权益", 1000, "千元"},
    {"主营收入", 1000, "千元"},   {"主营利润", 1000, "千元"},      {"其他利润", 1000, "千元"},
    {"营业利润", 1000, "千元"},   {"投资收益", 1000, "千元"},      {"补贴收入", 1000, "千元"},
    {"营业外收支", 1000, "千元"}, {"上年损益调整", 1000, "千元"},  {"利润总额", 1000, "千元"},
    {"税后利润", 1000, "千元"},   {"净利润", 1000, "千元"},        {"未分配利润", 1000, "千元"},
    {"每股未分配", 1, "元"},      {"每股收益", 1, "元"},           {"每股净资产", 1, "元"},
    {"调整每股收益", 1, "元"},    {"股东权益比", 1, "％"},         {"资产收益率", 1, "％"},
};
// Holds item numbers counted from 1, not indexes into Items. Position 1 gives 22, which is
// Items[21], "主营收入".
const int DisplayOrder[ItemCount] = {1, 22, 30, 23, 31, 32, 12, 19, 20, 35, 36, 37, 21, 26, 38, 39, 16, 17, 18};
// COLORREF values hold blue, green and red from high to low, so 0x00C0C0 is a dark yellow and not
// a cyan.
const COLORREF BarColours[11] = {0x008000, 0xD46E3A, 0x00C0C0, 0xC00080, 0x808000, 0xFF00FF,
                                 0x008080, 0x808000, 0x4080FF, 0x090980, 0xFFFF00};
}  // namespace

// Null outside 1 to FieldCount. The 0 that ItemAtPosition returns for a bad position therefore
// ends up as null here.
const FinanceItem* ItemOf(int number) { return number >= 1 && number <= FieldCount ? &Items[number - 1] : nullptr; }

int ItemAtPosition(int position) { return position >= 0 && position < ItemCount ? DisplayOrder[position] : 0; }

// Wraps in both directions: position 11 takes colour 0 again, and -1 gives (-1 + 11) % 11 = 10, so
// the index stays inside the table.
COLORREF BarColour(int position) { return BarColours[((position % 11) + 11) % 11]; }

// Compares neighbours by date / 10000, the year of a yyyymmdd date: 20190630, 20191231, 20200331
// keeps the last two. The records must come grouped by year, since a year split into two runs
// would be kept twice.
std::vector<FinanceRecord> LastOfEachYear(const std::vector<FinanceRecord>& records) {
  std::vector<FinanceRecord> kept;
  for (size_t i = 0; i < records.size(); ++i)
    if (i + 1 == records.size() || records[i + 1].date / 10000 != records[i].date / 10000) kept.push_back(records[i]);
  return kept;
}

std::vector<FinanceRecord> ReadFinanceAnswer(const uint8_t* answer, size_t length) {
  std::vector<FinanceRecord> records;
  if (!answer || length < AnswerRecordsOffset) return records;
  // The count is signed and copied out with memcpy, as the answer bytes need not be aligned; zero
  // or a negative count gives no records.
  int16_t count = 0;
  memcpy(&count, answer + AnswerCountOffset, sizeof count);
  if (count <= 0) return records;
  // The count in the answer is capped by the bytes that arrived: a count of 10 with room for 4
  // whole records gives 4, and a partial record at the end is dropped.
  const size_t fit = (length - AnswerRecordsOffset) / sizeof(FinanceRecord);
  records.resize(std::min(fit, static_cast<size_t>(count)));
  if (!records.empty()) memcpy(records.data(), answer + AnswerRecordsOffset, records.size() * sizeof(FinanceRecord));
  return records;
}
}  // namespace finance

using namespace finance;

namespace {
constexpr UINT WizardRepeat = 4096;  // the repeat count of a key the keyboard wizard passes on
}  // namespace

IMPLEMENT_DYNCREATE(CQVGraphicFinanceView, CViewCutPage)

CQVGraphicFinanceView::CQVGraphicFinanceView() {
  displayRequest.kind = finance::DisplayKind;
  // Point fonts are measured in tenths of a point, so 120 is 12 points.
  m_fontCode.CreatePointFont(120, "FixedSys");
  m_fontName.CreatePointFont(120, "Arial");
}

CQVGraphicFinanceView::~CQVGraphicFinanceView() {
  FreeFigures();
  // Ends the id that RequestFinanceData obtains with IdOf, so that it does not outlive the view.
  platform::ReleaseId(this);
}

// Clearing the list after the deletes makes a second call harmless: WM_DESTROY and the destructor
// both come through here.
BOOL CQVGraphicFinanceView::FreeFigures() {
  for (CQVGraphicFinanceFigure* figure : m_figures) delete figure;
  m_figures.clear();
  return TRUE;
}

// The caller owns the figure; CreateParts puts it into m_figures, which FreeFigures deletes. The
// argument is not used.
CQVGraphicFinanceFigure* CQVGraphicFinanceView::CreateFigure(int) {
  auto* figure = new CQVGraphicFinanceFigure(nullptr);
  figure->SetOwnerView(this);
  figure->Show(1, nullptr);
  return figure;
}

// Needs the view's window, so it runs from WM_CREATE. The figures are a pool for the grid cells,
// reused for other items on scrolling, and not one for each item.
void CQVGraphicFinanceView::CreateParts() {
  if (!m_scrollBar.GetSafeHwnd()) {
    m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, ScrollBarWidth, 10), this, ScrollBarId);
    m_scrollBar.SetNotifyWindow(GetSafeHwnd());
  }
  SyncScrollBar();
  const int shown = m_nRows * m_nCols;
  if (m_nItemCount == shown) return;
  while (static_cast<int>(m_figures.size()) < shown) m_figures.push_back(CreateFigure(0));
}

void CQVGraphicFinanceView::SyncScrollBar() {
  if (!m_scrollBar.GetSafeHwnd()) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys the bar when there is nothing to scroll instead of hiding it, which
  // fits the strip that GetDrawRect keeps free.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = m_nItemCount;
  info.nPage = 1;
  info.nPos = m_nFirstItem;
  m_scrollBar.SetScrollInfo(&info, TRUE);
}

void CQVGraphicFinanceView::PlaceScrollBar() {
  if (!m_scrollBar.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  SyncScrollBar();
  m_scrollBar.MoveWindow(client.right - ScrollBarWidth, 0, ScrollBarWidth, client.Height());
  m_scrollBar.ShowWindow(SW_SHOW);
}

void CQVGraphicFinanceView::GetDrawRect(CRect& rect) {
  GetClientRect(&rect);
  rect.right -= ScrollBarWidth;
}

int CQVGraphicFinanceView::GetHeaderHeight() {
  static const char Sample[] = "ABCDEFGH  01234567";
  // Without a window of its own the view measures on the main window, so the height can be asked
  // for before creation.
  CWnd* window = GetSafeHwnd() ? this : AfxGetMainWnd();
  CClientDC dc(window);
  int tallest = 0;
  CFont* fonts[] = {&m_fontCode, &m_fontName, GetSafeHwnd() ? GetFont() : nullptr};
  for (CFont* font : fonts) {
    // Fonts that are missing or not created are skipped. The tallest sample line counts, plus 30
    // pixels: a line of 16 gives a header of 46.
    if (!font || !font->GetSafeHandle()) continue;
    CFont* old = dc.SelectObject(font);
    tallest = std::max(tallest, static_cast<int>(dc.GetTextExtent(Sample).cy));
    dc.SelectObject(old);
  }
  return tallest + 30;
}

void CQVGraphicFinanceView::ClearFigure(CQVGraphicFinanceFigure* figure) {
  figure->SetTitle(CString());
  figure->ReleaseStock();
  figure->SetStockRef(nullptr);
  InvalidateFigure(figure);
}

void CQVGraphicFinanceView::InvalidateFigure(CQVGraphicFinanceFigure* figure) {
  if (!GetSafeHwnd()) return;
  RECT rect;
  figure->GetObjectRect(rect);
  // FALSE asks for no background erase.
  InvalidateRect(&rect, FALSE);
}

void CQVGraphicFinanceView::LoadFigure(CQVGraphicFinanceFigure* figure) {
  std::vector<const double*> pointers;
  for (const std::vector<double>& row : rows_) pointers.push_back(row.data());
  // The null pointer marks the end of the list, so two years give two row pointers and a null, and
  // no data gives the null alone. The pointers lead into rows_ and are valid until rows_ changes,
  // so figures have to be loaded again after that.
  pointers.push_back(nullptr);
  figure->LoadItems(pointers.data());
}

int CQVGraphicFinanceView::LayoutFigures(const CRect* given) {
  CRect area;
  if (given) {
    area = *given;
  } else {
    GetDrawRect(area);
    area.top += GetHeaderHeight();
  }
  // The lower limit of 1 prevents a division by zero. Whole-number division leaves a rest unused
  // at the edge: 605 pixels in 3 columns give cells of 201 and 2 spare pixels.
  const int cellWidth = area.Width() / std::max(m_nCols, 1), cellHeight = area.Height() / std::max(m_nRows, 1);
  if (!m_pStock) return 0;
  int laid = 0;
  for (int row = 0; row < m_nRows; ++row)
    for (int column = 0; column < m_nCols; ++column) {
      // Cells are counted row by row; in a grid of 3 columns, row 1 and column 2 is figure 5.
      const int i = row * m_nCols + column;
      if (i >= m_nShown || i >= static_cast<int>(m_figures.size())) return laid;
      CQVGraphicFinanceFigure* figure = m_figures[i];
      const RECT cell{area.left + column * cellWidth, area.top + row * cellHeight, area.left + (column + 1) * cellWidth,
                      area.top + (row + 1) * cellHeight - 1};
      figure->SetRect(cell, this);
      figure->SetStockRef(m_pStock.get());
      figure->SetMode(1, false);
      // The first item scrolled to shifts the whole grid. With m_nFirstItem 1, figure 0 is
      // position 1 and thus item 22, drawn from column 21 in units of 1000 ("千元").
      const int position = m_nFirstItem + i;
      if (position >= m_nItemCount) {
        ClearFigure(figure);
        return laid;
      }
      const int number = ItemAtPosition(position);
      const FinanceItem* item = ItemOf(number);
      if (!item) {
        if (GetSafeHwnd()) Invalidate(FALSE);
        ClearFigure(figure);
        return laid;
      }
      FinanceUnit unit;
      unit.factor = item->divisor;
      strncpy(unit.text, item->unit, sizeof unit.text - 1);
      figure->SetColumn(number - 1);
      figure->SetUnit(unit);
      LoadFigure(figure);
      figure->SetTitle(item->name);
      const COLORREF colour = BarColour(position);
      figure->SetItemColors(-1, colour, colour, colour, false);
      figure->SetOwnerView(this);
      InvalidateFigure(figure);
      ++laid;
    }
  return laid;
}

void CQVGraphicFinanceView::DrawAll(CDC* dc, int) {
  if (!dc) return;
  CRect draw;
  GetDrawRect(draw);
  if (m_pStock) {
    m_rcHeader = CRect(draw.left, draw.top, draw.right, draw.top + GetHeaderHeight());
    // A colour with its high byte set, such as CLR_NONE, means no fill, and the header keeps what
    // is behind it.
    if (!(m_crHeaderBack & 0xFF000000)) dc->FillSolidRect(&m_rcHeader, m_crHeaderBack);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int middle = (m_rcHeader.left + m_rcHeader.right) / 2;
    // The name is right-aligned up to 2 pixels before the middle and the code starts 2 pixels
    // after it, so the pair stays centred on a gap of 4 pixels whatever their lengths.
    CRect left(m_rcHeader.left, m_rcHeader.top, middle - 2, m_rcHeader.bottom);
    CRect right(middle + 2, m_rcHeader.top, m_rcHeader.right, m_rcHeader.bottom);
    CFont* old = dc->SelectObject(&m_fontCode);
    dc->SetTextColor(m_crName);
    dc->DrawText(m_pStock->GetName(), &left, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(&m_fontName);
    dc->SetTextColor(m_crCode);
    dc->DrawText(m_pStock->GetCode(), &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
    dc->SetBkMode(oldMode);
  }
  for (CQVGraphicFinanceFigure* figure : m_figures) {
    if (!figure->IsVisible()) continue;
    // Replaces the mode 1 that LayoutFigures sets, so the figures are drawn in the view's current
    // mode.
    figure->SetMode(m_nFigureMode, false);
    figure->SetOwnerView(this);
    figure->SetStockRef(m_pStock.get());
    RECT rect;
    figure->GetObjectRect(rect);
    // A figure that has not been given a cell has an empty rectangle and is skipped.
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
    figure->Draw(dc, rect);
  }
  // Prints one line per view, with QUOTATION_TRACE set and once records have arrived; m_bTraced
  // keeps later repaints quiet.
  if (!m_bTraced && !m_records.empty() && !dc->IsPrinting() && getenv("QUOTATION_TRACE")) {
    m_bTraced = true;
    CString titles;
    for (CQVGraphicFinanceFigure* figure : m_figures) titles += (titles.IsEmpty() ? "" : ", ") + figure->GetTitleText();
    printf("Quotation: finance charts of %s drawn, %d years: %s\n", static_cast<const char*>(m_pStock->GetCode()),
           static_cast<int>(m_records.size()), platform::GbkToUtf8(static_cast<const char*>(titles)).c_str());
    fflush(stdout);
  }
}

bool CQVGraphicFinanceView::SendFinanceRequest(const FinanceRequest& request) {
  if (!GetActivePageFrame() && !qshell::GetActiveChildFrame()) return false;
  RequestList requests;
  LengthList lengths;
  StockList stocks;
  // The list takes byte arrays that are released with delete[], so the request is copied to the
  // heap and the caller's own can go out of scope.
  auto* copy = new uint8_t[sizeof request];
  memcpy(copy, &request, sizeof request);
  requests.push_back(copy);
  lengths.push_back(static_cast<int16_t>(sizeof request));
  PostRequestPackets(request.serial, requests, lengths, stocks, 1);
  // Frees what the list still holds after the call; an entry taken out of it by then is not
  // touched here.
  for (uint8_t* left : requests) delete[] left;
  return true;
}

BOOL CQVGraphicFinanceView::RequestFinanceData() {
  // The old data goes before the code is checked, so the charts of the previous instrument do not
  // stay under a new name, even when no request follows.
  m_records.clear();
  rows_.clear();
  m_nFirstItem = 0;
  LayoutFigures(nullptr);
  SyncScrollBar();
  m_bDataPending = false;
  CodeInfo code{};
  // The view's own instrument comes first; before one is set, the code in the display request
  // serves, and an empty code sends nothing.
  if (m_pStock) code = m_pStock->codeInfo;
  else memcpy(&code, &displayRequest.code, sizeof code);
  if (!code.code[0]) return FALSE;
  FinanceRequest request{};
  request.type = AnswerType;
  // Cut to one byte because the answer carries its serial in one byte: serial 258 is sent and
  // compared as 2.
  m_requestSerial = static_cast<uint8_t>(AdvanceRequestSerial(1));
  request.serial = m_requestSerial;
  request.marketClass = 0;
  request.key = platform::IdOf(this);
  request.code = code;
  request.size = 1;
  request.option = 0;
  request.payload = code;
  return SendFinanceRequest(request) ? TRUE : FALSE;
}

LRESULT CQVGraphicFinanceView::OnAnswerData(const void* notification) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->status != quotepackets::StatusComplete) return cutpage::NotTaken;
  const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
  // Bytes 0 to 2 are read below, so shorter answers are refused before any access.
  if (!data || note->done < 4) return cutpage::NotTaken;
  uint16_t type = 0;
  memcpy(&type, data, sizeof type);
  // The serial check drops a late answer to an earlier request, which would otherwise put one
  // instrument's figures under another's name.
  if (type != AnswerType || data[2] != m_requestSerial) return cutpage::NotTaken;
  return ProcessFinanceAnswer(data, static_cast<size_t>(note->done));
}

int CQVGraphicFinanceView::ProcessFinanceAnswer(const uint8_t* answer, size_t length) {
  std::vector<FinanceRecord> records = ReadFinanceAnswer(answer, length);
  // An answer without records leaves the present rows and charts untouched.
  if (records.empty()) return 0;
  std::vector<FinanceRecord> kept = LastOfEachYear(records);
  m_records = kept.empty() ? records : kept;
  rows_.clear();
  for (const FinanceRecord& record : m_records) {
    std::vector<double> row(FieldCount + 1);
    // The date takes slot 0, which moves the values up by one: item number 22 is values[21] in the
    // record and row[22] here.
    row[0] = record.date;
    for (int n = 0; n < FieldCount; ++n) row[n + 1] = record.values[n];
    rows_.push_back(std::move(row));
  }
  // LayoutFigures loads just the figures it lays out, so this loop hands the new rows to the
  // others as well.
  for (CQVGraphicFinanceFigure* figure : m_figures) LoadFigure(figure);
  LayoutFigures(nullptr);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return 1;
}

void CQVGraphicFinanceView::SetStock(const StockUserInfo* stock, int) {
  if (!stock) return;
  CViewCutPage::SetCurrentStock(const_cast<StockUserInfo*>(stock));
  memcpy(&displayRequest.code, &stock->codeInfo, sizeof stock->codeInfo);
  if (!m_pStock) m_pStock = std::make_unique<StockUserInfo>();
  // The view keeps its own object, so later drawing and requests do not depend on the caller's.
  m_pStock->Copy(stock);
  const CString name = m_pStock->GetName(), code = m_pStock->GetCode();
  CString caption = name;
  // Separators are added only between parts that exist: name, space, code, then " - " and the
  // tail. With neither name nor code the caption is the tail alone.
  if (!name.IsEmpty() && !code.IsEmpty()) caption += " ";
  caption += code;
  if (!caption.IsEmpty()) caption += " - ";
  caption += CaptionTail;
  m_strCaption = caption;
  if (GetSafeHwnd()) SetWindowText(caption);
  // Comes after the instrument and the request's code are stored, so that the data is prepared for
  // the new one.
  PrepareData();
  UpdateMainTitle();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CQVGraphicFinanceView::SetCurrentStock(StockUserInfo* stock) {
  if (!stock) return;
  // The same instrument again is ignored, which avoids a new request and keeps the scroll
  // position. ChangeStock has no such test and always loads again.
  if (m_pStock && memcmp(&m_pStock->codeInfo, &stock->codeInfo, sizeof stock->codeInfo) == 0) return;
  SetStock(stock, 1);
}

int CQVGraphicFinanceView::ChangeStock(const StockUserInfo* stock, uint32_t, const std::vector<StockUserInfo*>*) {
  if (!stock) return 0;
  SetStock(stock, 1);
  return 1;
}

void CQVGraphicFinanceView::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // An instrument set earlier is loaded now if the view sits in a page frame; SendFinanceRequest
  // refuses to send without a frame.
  if (m_pStock && FindPageFrameWindow(this)) PrepareData();
}

void CQVGraphicFinanceView::OnVScroll(UINT code, int position) {
  int first = m_nFirstItem;
  switch (code) {
    case SB_LINEUP:
      // A line step moves by one grid row, that is m_nCols items, and a page step by m_nShown.
      first -= m_nCols;
      break;
    case SB_LINEDOWN:
      first += m_nCols;
      break;
    case SB_PAGEUP:
      first -= m_nShown;
      break;
    case SB_PAGEDOWN:
      first += m_nShown;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      first = position;
      break;
    case SB_TOP:
      first = 0;
      break;
    case SB_BOTTOM:
      first = m_nItemCount - 1;
      break;
    default:
      // Other codes, such as the end of a scroll, return before the layout and repaint.
      return;
  }
  // Keeps at least one item in view. With 19 items and 3 columns, a line down from 17 asks for 20
  // and gets 18; the bar's own range also reaches 19, which is cut to 18 too.
  m_nFirstItem = std::max(0, std::min(first, m_nItemCount - 1));
  LayoutFigures(nullptr);
  if (GetSafeHwnd()) Invalidate(FALSE);
  SyncScrollBar();
}

void CQVGraphicFinanceView::OnFinanceKeyDown(UINT key, UINT repeat, UINT flags) {
  // This pair arrives when the key message's lParam is exactly 4096: the low word is the repeat
  // count and the high word the flags.
  if (repeat == WizardRepeat && flags == 0) {
    const CViewCutPage* current = WizardKeyPage();
    if (!current || !const_cast<CViewCutPage*>(current)->GetDisplayRequest()) return;
    const CString text = WizardText();
    const int length = text.GetLength();
    StockUserInfo* found = nullptr;
    // One or two typed characters, or F10, search by Pyjc and then by Name; other lengths use
    // FindStockInfo.
    if (length != 1 && length != 2 && key != VK_F10) {
      found = FindStockInfo(nullptr, true);
    } else {
      found = FindStock(text, 0, FindFlag::Pyjc, 0);
      if (!found) found = FindStock(text, 0, FindFlag::Name, 0);
    }
    if (found) {
      SetStock(found, 1);  // which prepares the data
      return;
    }
    // Reached when the search found no instrument: "03" to "05" become F3 to F5 and go on to the
    // switch below, while other text goes to the default handler.
    if (text == "03") key = VK_F3;
    else if (text == "04") key = VK_F4;
    else if (text == "05") key = VK_F5;
    else return OnKeyDown(key, repeat, flags);
  }
  switch (key) {
    case VK_PRIOR:
      return OnVScroll(SB_PAGEUP, 0);
    case VK_NEXT:
      return OnVScroll(SB_PAGEDOWN, 0);
    case VK_END:
      return OnVScroll(SB_BOTTOM, 0);
    case VK_HOME:
      return OnVScroll(SB_TOP, 0);
    case VK_UP:
      return OnVScroll(SB_LINEUP, 0);
    case VK_DOWN:
      return OnVScroll(SB_LINEDOWN, 0);
    case VK_F2:
    case VK_F3:
    case VK_F4:
    case VK_F5:
      if (m_pStock)
        if (CViewCutPage* page = FunctionKeyPage()) {
          // Stops the view from sending the key to itself, which would bring it back here without
          // end.
          if (page == this) return;
          page->ChangeStock(m_pStock.get(), 1, nullptr);
          // The other page gets the instrument before the key, so the key acts on the right one.
          // The lParam of 0 keeps the key from counting as a wizard key.
          if (::IsWindow(page->GetSafeHwnd())) page->SendMessage(WM_KEYDOWN, key, 0);
          return;
        }
      break;
    default:
      break;
  }
  OnKeyDown(key, repeat, flags);
}

CViewCutPage* CQVGraphicFinanceView::WizardKeyPage() {
  CPageFrameState* state = FindPageFrame(qshell::GetActiveChildFrame());
  return state ? state->currentPage : nullptr;
}

CString CQVGraphicFinanceView::WizardText() { return baseview::GetTypedInput().text; }

CViewCutPage* CQVGraphicFinanceView::FunctionKeyPage() {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  // The service slot may be empty, and opening may fail; both give null, and the key then takes
  // the default path.
  CQVChildFrame* frame = documents.openSystemPage ? documents.openSystemPage(-1, true, 0) : nullptr;
  auto* holder = frame ? dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView()) : nullptr;
  return holder ? holder->Page() : nullptr;
}

void CQVGraphicFinanceView::OnLButtonUp(UINT, CPoint point) {
  if (!InContextHelp() || m_figures.empty()) return;
  // The first figure's help id stands for the whole view, wherever the click was. Help mode ends
  // after the click even when there is no text.
  const CString id = m_figures.front()->GetHelpID();
  const CString text = id.IsEmpty() ? CString() : GetHelpText(id);
  if (!text.IsEmpty()) ShowHelpTip(id, text, point);
  LeaveContextHelp();
}

void CQVGraphicFinanceView::OnFinanceMouseMove(UINT flags, CPoint point) {
  for (int i = 0; i < std::min(m_nShown, static_cast<int>(m_figures.size())); ++i) {
    CQVGraphicFinanceFigure* figure = m_figures[i];
    RECT rect;
    figure->GetObjectRect(rect);
    if (!::PtInRect(&rect, point)) continue;
    CString text;
    if (figure->GetTipText(text, point)) ShowTipAt(TipTitle, text, point);
    // The first figure under the pointer ends the search even when it has no tip, so the base
    // handler gets only moves outside the laid-out figures.
    return;
  }
  OnMouseMove(flags, point);
}

LRESULT CQVGraphicFinanceView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CViewCutPage::WindowProc(message, wParam, lParam);
      // The base class handles creation first, and -1 means it failed, so no child window is
      // created then.
      if (created != -1) CreateParts();
      return created;
    }
    case WM_SIZE: {
      const LRESULT done = CViewCutPage::WindowProc(message, wParam, lParam);
      PlaceScrollBar();
      LayoutFigures(nullptr);
      return done;
    }
    case WM_VSCROLL:
      // The position is taken as a signed 16-bit value, so a negative one stays negative and is
      // cut to 0 in OnVScroll.
      OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL: {
      const short delta = static_cast<short>(HIWORD(wParam));
      // Whole notches count: two notches post two page scrolls, less than one posts none. Posting
      // lets the scrolls run after this message is done.
      for (int notch = 0; notch < std::abs(delta) / cutpage::WheelNotch; ++notch)
        PostMessage(WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
      return CViewCutPage::WindowProc(message, wParam, lParam);
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, so that it is not cleared before each paint, which would
      // flicker.
      return TRUE;
    case WM_KEYDOWN:
      OnFinanceKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnFinanceMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_CONTEXTMENU:
      return 0;
    case WM_DESTROY:
      // The figures are freed while the view object still exists; the loops over m_figures then
      // simply find an empty list.
      FreeFigures();
      break;
    default:
      break;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}

void CQVGraphicFinanceView::ExportData() {
  CString file;
  int kind = 0;
  if (!AskExportFile(file, kind) || file.IsEmpty()) return;
  CFileStatus status;
  CString question;
  // GetStatus succeeds for a file that exists, which selects the overwrite question instead of the
  // plain one.
  question.Format(CFile::GetStatus(file, status) ? cutpage::ExportOverwrite : cutpage::ExportToFile,
                  static_cast<const char*>(file));
  if (::MessageBoxA(GetSafeHwnd(), question, "确认提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The format is checked after the confirmation, and nothing has been written by then; pictures
  // are the one kind this view exports.
  if (kind != cutpage::ExportPictureKind) {
    ::MessageBoxA(GetSafeHwnd(), "对不起，不支持此种格式输出！", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!SaveAsBitmap(file)) ::MessageBoxA(GetSafeHwnd(), "保存失败", "提示", MB_OK | MB_ICONEXCLAMATION);
}
