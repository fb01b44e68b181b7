/*
 * Routes the input of the small side grids to their parent window and fills the ex-rights grid
 * from an instrument's events. ShowEvents fetches the events, has FormatEvent turn each into one
 * line of text, and reuses existing rows before it inserts or deletes any. It relies on the
 * heading row from SetUp and the date column from ResetColumnMap, so both must have run before it.
 */
#include "quotation/grid/RightGrids.h"

#include "platform/idtable.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/grid/TableHost.h"

namespace {
constexpr int kDateColumn = 11090;
constexpr int kSmallGridFont = 2023;
constexpr UINT kPadPlus = 107;
constexpr UINT kPadMinus = 109;
constexpr UINT kEventFlags = 0x15;

// "%.3f" without its trailing zeros and point.
CString Trimmed(double value) {
  CString text;
  text.Format("%.3f", value);
  // The point stops this first trim, so 10.000 becomes "10." and then "10", keeping the zero that
  // belongs to the number.
  text.TrimRight('0');
  text.TrimRight('.');
  return text;
}
}  // namespace

IMPLEMENT_DYNCREATE(CGridRightBase, CQVGridTable)

CGridRightBase::CGridRightBase() { m_bPaging = FALSE; }

CFont* CGridRightBase::GetFontOverride() {
  FontProperty* item = GetPublicData()->FindFontProperty(kSmallGridFont);
  return item ? item->font : nullptr;
}

// Goes straight to the CQVGridCtrl handler, passing by whatever CQVGridTable would do on a click.
void CGridRightBase::OnLButtonDown(UINT flags, CPoint point) { CQVGridCtrl::OnLButtonDown(flags, point); }

void CGridRightBase::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
  Default();
}

void CGridRightBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == kPadPlus || key == kPadMinus) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, key, 0);
    return;
  }
  CQVGridTable::OnKeyDown(key, repeat, flags);
}

void CGridRightBase::SetRowsSelected(CDC* dc, int firstRow, int lastRow, int, UINT flags) {
  // The caller's select value is dropped and 0 goes on in its place.
  CQVGridCtrl::SetRowsSelected(dc, firstRow, lastRow, 0, flags);
}

StockUserInfo* CGridRightBase::GetCurrentStock() {
  CWnd* frame = GetChildFrame();
  if (!frame) return nullptr;
  CWnd* view = GetTableHost().GetActivePageView(frame);
  return view ? GetTableHost().GetPageStock(view) : nullptr;
}

LRESULT CGridRightBase::PassCompleteAnswer(LPARAM lParam, int kind) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return 0;
  // The notification carries an id, not a pointer. An id that resolves to null, or a total of 0 or
  // less, is skipped, so OnCommNotify gets real bytes and a length that was never negative.
  const BYTE* bytes = note->data ? platform::ResolveAs<BYTE>(note->data) : nullptr;
  if (bytes && note->total > 0) OnCommNotify(kind, bytes, static_cast<size_t>(note->total));
  return 0;
}

IMPLEMENT_DYNCREATE(CGridRightPlacing, CGridRightBase)

CGridRightPlacing::CGridRightPlacing() { SetHelpID("[个股-右小图配]"); }

void CGridRightPlacing::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  AddColumn(kDateColumn);
  CQVGridTable::ResetColumnMap(layout);
}

int CGridRightPlacing::SkipCellText(CDC*, int row, int col, const RECT&, GridCellItem*, ColumnItem*) {
  return row == 0 && col == 0 ? 1 : 0;
}

int CGridRightPlacing::SetUp() {
  GridTableInit setup;
  setup.options = TableInit::Columns;
  setup.rows = 1;
  setup.columns = 1;
  setup.fixedRows = 1;
  setup.fourthCount = 3;
  return InitTable(setup);
}

CString CGridRightPlacing::FormatEvent(int date, double bonus, double rights, double rightsPrice, double dividend) {
  CString text;
  // 20080516 gives 2008 % 100 = 8, 516 / 100 = 5 and 16, hence "08/05/16".
  text.Format("%02d/%02d/%02d", date / 10000 % 100, date % 10000 / 100, date % 100);
  // Bonus, rights and dividend are scaled to ten shares, so a bonus of 0.3 reads "10送3"; the
  // rights price is shown unscaled. Zero parts are left out.
  if (bonus != 0) text += " 10送" + Trimmed(10 * bonus);
  if (rights != 0) text += " 10配" + Trimmed(10 * rights);
  if (rightsPrice != 0) text += " 配价" + Trimmed(rightsPrice) + "元";
  if (dividend != 0) text += " 10派" + Trimmed(10 * dividend) + "元";
  return text;
}

void CGridRightPlacing::ShowEvents(StockUserInfo* stock) {
  if (!stock) return;
  const int before = m_nRowCount;
  SetFocusCell(-1, -1);
  CPtrArray events;
  const int count = GetChuQuanData(&stock->codeInfo, events);
  int row = m_nFixedRowCount;
  for (int i = 0; i < count; ++i) {
    const ChuQuanData* event = static_cast<const ChuQuanData*>(events[i]);
    // A null event is passed over without using up a row.
    if (!event) continue;
    const CString text = FormatEvent(event->date, event->bonus, event->rights, event->rightsPrice, event->dividend);
    if (row < before) {
      SetCellText({row, kDateColumn, text, static_cast<WORD>(kEventFlags), 0});
    } else {
      row = InsertRow(text, -1);
      if (row < 0) break;
    }
    RedrawRow(row);
    ++row;
  }
  // Going from the bottom up keeps the remaining indexes valid. With 5 rows before, one heading
  // and 2 events, row ends at 3, so rows 4 and 3 go.
  for (int surplus = before - 1; surplus >= row; --surplus) DeleteRow(surplus);
  Refresh();
  UpdateScrollBars();
}
