#pragma once
// CGridSpread, the price distribution table ("[F2分价报表]"): a detail
// table listing every price the instrument traded at today with the volume
// traded there, its share of the day's volume and how much of it traded at
// the ask side (外 盘) and at the bid side (内 盘). It asks for the day's
// ticks (0x0601; and the tick push for the Hong Kong class), takes the tick
// list and pushes and the real-time push, and keeps its rows in descending
// price order until a sort by a heading. Made by its run-time class.
#include <stdint.h>

#include <vector>

#include "quotation/panels/GridTableDetailBase.h"

struct StockTick;

// One price of the table.
struct SpreadRow {
  int32_t price;
  int32_t volume;
  int32_t inner;  // traded at or nearer to the best bid
  int32_t outer;  // traded at or nearer to the best ask
};
static_assert(sizeof(SpreadRow) == 16, "a row is 16 bytes");

namespace SpreadColumn {
constexpr int Price = 11066, Volume = 11067, Inner = 11068, Share = 11069, Outer = 11070;
}

class CGridSpread : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridSpread)
 public:
  CGridSpread();
  explicit CGridSpread(CWnd* owner);
  ~CGridSpread() override;

  void ResetColumnMap(const CString& layout) override;
  CString GetTitle() override { return CString(); }
  // The tick request (0x0601) of the instrument; with `extras` the tick
  // push (0x0A06) of a Hong Kong instrument. Empty without an instrument.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  void DrawRow(int row, int pageRow, long unit, int decimals, long close) override;
  void SortRecords(int columnId) override;
  // The page, then the side columns share the width the others leave.
  void FillPageRows(const PAGEINFO& page) override;
  void DistributeWidths();
  // The user cannot drag the table's column borders.
  int CanResizeAt(int, int) override { return 0; }
  // The side columns' cells are drawn as bars scaled to the side volumes.
  int DrawCellItem(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD mode, ColumnItem* column, CFont* font,
                   CFont* underline) override;
  // The bars' bounds in lots: false when every side volume is 0.
  bool BarScale(double& largest, double& smallest) const;

  void AddTicks(const StockTick* ticks, int count);
  // Real-time entries (the code, the extra block and the record).
  void AddRealTimeRecord(const BYTE* entry, int count);
  void ClearLevels();
  const std::vector<SpreadRow>& Rows() const { return rows_; }
  // The text a row's cell shows (the price, volume, share, outer and inner
  // columns); empty beyond the rows.
  CString RowText(int index, int columnId) const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  int FindRow(int32_t price, bool& found) const;
  void ShowRows();
  int LotSize() const;

  std::vector<SpreadRow> rows_;
  uint32_t previousTotal_ = 0;
  uint32_t shareBase_ = 0;
  uint8_t lastRecord_[112] = {};
  uint8_t lastTick_[24] = {};
  bool inBar_ = false;
};
