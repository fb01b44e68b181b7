#include "quotation/panels/PanelTables.h"

#include <string.h>

#include <utility>

namespace {

struct KindInfo {
  PanelTableKind kind;
  const char* name;
  int height;  // the stand-in's natural height
};

// Rows are found by their kind, so their order is free except for the first, which InfoOf returns
// for a kind that has no row. A kind added to the enum without a row here would show as "标题" with
// height 22.
constexpr KindInfo Kinds[] = {
    {PanelTableKind::StockTitle, "标题", 22},
    {PanelTableKind::StockForm1, "报价", 180},
    {PanelTableKind::StockForm2, "报价", 180},
    {PanelTableKind::StockForm3, "报价", 180},
    {PanelTableKind::FuturesFormA, "报价", 160},
    {PanelTableKind::FuturesFormB, "报价", 200},
    {PanelTableKind::IndexForm, "指数报价", 140},
    {PanelTableKind::ForeignForm, "报价", 120},
    {PanelTableKind::ForeignFormForex, "外汇报价", 120},
    {PanelTableKind::HKForm, "港股报价", 180},
    {PanelTableKind::HKQuote0, "报价", 180},
    {PanelTableKind::HKQuote1, "报价", 180},
    {PanelTableKind::HKStatic0, "静态数据", 120},
    {PanelTableKind::HKStatic1, "静态数据", 120},
    {PanelTableKind::HKLine, "相关证券", 100},
    {PanelTableKind::HKBrokerCodesSell, "卖-号", 120},
    {PanelTableKind::HKBrokerCodesBuy, "买-号", 120},
    {PanelTableKind::HKBrokerNamesSell, "卖-名", 120},
    {PanelTableKind::HKBrokerNamesBuy, "买-名", 120},
    {PanelTableKind::HKOrder, "买卖盘", 120},
    {PanelTableKind::HKValue0, "值", 120},
    {PanelTableKind::HKValue1, "值", 120},
    {PanelTableKind::FuturesValue, "值", 120},
    {PanelTableKind::FuturesTotal, "多空统计表", 100},
    {PanelTableKind::Tick0, "分笔明细", 200},
    {PanelTableKind::Tick1, "分笔明细", 200},
    {PanelTableKind::Tick2, "分笔明细", 200},
    {PanelTableKind::Tick4, "分笔明细", 200},
    {PanelTableKind::IndexTick, "指数明细", 200},
    {PanelTableKind::PriceLadder, "分价表", 200},
};

const KindInfo& InfoOf(PanelTableKind kind) {
  for (const KindInfo& info : Kinds)
    if (info.kind == kind) return info;
  return Kinds[0];
}

// Frames its place and says which table will stand there.
class CPanelTableStandIn : public CQVDrawObj {
 public:
  explicit CPanelTableStandIn(PanelTableKind kind) : kind_(kind) {}
  PanelTableKind Kind() const { return kind_; }

  void Draw(CDC* dc, const RECT&) override {
    if (!IsVisible() || IsRectEmpty(&rect_)) return;
    CPen pen(PS_SOLID, 1, RGB(128, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // LineTo leaves out its end point and the far edges are at right - 1 and bottom - 1, so the
    // frame stays inside rect_ and the last stroke closes it at the corner where it began.
    dc->MoveTo(rect_.left, rect_.top);
    dc->LineTo(rect_.right - 1, rect_.top);
    dc->LineTo(rect_.right - 1, rect_.bottom - 1);
    dc->LineTo(rect_.left, rect_.bottom - 1);
    dc->LineTo(rect_.left, rect_.top);
    // The pen has to leave the device context before its destructor deletes it at the end of the
    // function.
    dc->SelectObject(oldPen);
    CString text;
    text.Format("%s 尚未建成", PanelTableName(kind_));
    RECT place = rect_;
    InflateRect(&place, -3, -2);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF colour = dc->SetTextColor(RGB(160, 160, 160));
    dc->DrawText(text, text.GetLength(), &place, DT_LEFT | DT_TOP | DT_SINGLELINE);
    dc->SetTextColor(colour);
    dc->SetBkMode(mode);
  }

 private:
  PanelTableKind kind_;
};

PanelTables StandIns() {
  PanelTables tables;
  // Nothing here keeps the new table, so it belongs to the caller. Without an instrument it stays
  // as its constructor left it.
  tables.make = [](PanelTableKind kind, CQVView* view, StockUserInfo* stock) -> CQVDrawObj* {
    auto* table = new CPanelTableStandIn(kind);
    table->SetView(view);
    if (stock) table->SetStock(stock);
    return table;
  };
  // A null view or instrument leaves the table's present one in place.
  tables.setStock = [](CQVDrawObj* table, StockUserInfo* stock, CQVView* view) {
    if (!table) return;
    if (view) table->SetView(view);
    if (stock) table->SetStock(stock);
  };
  // After a partial install the table may be of another class; the cast then gives null and the
  // height is 0.
  tables.naturalHeight = [](CQVDrawObj* table, CQVView*) {
    auto* standIn = dynamic_cast<CPanelTableStandIn*>(table);
    return standIn ? InfoOf(standIn->Kind()).height : 0;
  };
  // These do nothing but must be there: calling an empty std::function throws.
  tables.request = [](CQVDrawObj*, StockUserInfo*, int) { return std::vector<uint8_t>(); };
  tables.setMode = [](CQVDrawObj*, int) {};
  tables.rowCodeAt = [](CQVDrawObj*, POINT, CQVView*) { return CString(); };
  tables.reset = [](CQVDrawObj*) {};
  tables.brokerNames = [](CQVDrawObj*, int, CQVDrawObj*) {};
  return tables;
}

// A static local is built on the first call, so installing from another file's static initialiser
// works whatever the order of initialisation.
PanelTables& Installed() {
  static PanelTables tables = StandIns();
  return tables;
}

}  // namespace

// The fixed arrays are compared whole, including bytes after a terminator, so equal text with
// different trailing bytes counts as a different record.
bool SameStockRecord(const StockUserInfo& a, const StockUserInfo& b) {
  return memcmp(&a.codeInfo, &b.codeInfo, sizeof a.codeInfo) == 0 && memcmp(a.name, b.name, sizeof a.name) == 0 &&
         memcmp(a.pyjc, b.pyjc, sizeof a.pyjc) == 0 && a.prevClose == b.prevClose && a.reserved == b.reserved &&
         a.fiveDayVolume == b.fiveDayVolume;
}

const char* PanelTableName(PanelTableKind kind) { return InfoOf(kind).name; }

const PanelTables& GetPanelTables() { return Installed(); }

void InstallPanelTables(const PanelTables& tables) {
  PanelTables& into = Installed();
  if (tables.make) into.make = tables.make;
  if (tables.setStock) into.setStock = tables.setStock;
  if (tables.naturalHeight) into.naturalHeight = tables.naturalHeight;
  if (tables.request) into.request = tables.request;
  if (tables.setMode) into.setMode = tables.setMode;
  if (tables.rowCodeAt) into.rowCodeAt = tables.rowCodeAt;
  if (tables.reset) into.reset = tables.reset;
  if (tables.brokerNames) into.brokerNames = tables.brokerNames;
}
