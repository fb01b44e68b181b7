#pragma once
// CGridTechDetail, the daily trade detail table ("[F1日线成交明细]"): the
// bars of one instrument in the period of its open record (one minute to a
// month) as rows of date or time, change, open, high, low, close, volume
// and the 5-bar averages of close and volume. It asks for a screenful of
// bars (0x0402), continues behind the bars it has when the user pages to
// the oldest ones, and merges what comes: a later bar of a date replaces
// the earlier unless it is provisional, bars without prices are dropped.
// Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/datalink/StorePaths.h"
#include "quotation/panels/GridTableDetailBase.h"

namespace DayDetailColumn {
constexpr int Time = 11020, Change = 11021, Open = 11022, High = 11023, Low = 11024, Close = 11025;
constexpr int Volume = 11026, AverageClose = 11027, AverageVolume = 11028;
}  // namespace DayDetailColumn

// A bar shown: the day record and its two 5-bar averages.
struct ShownBar {
  store::StockDay day;
  int32_t averageClose;
  int32_t averageVolume;
};
static_assert(sizeof(ShownBar) == 48, "a shown bar is 48 bytes");

class CGridTechDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTechDetail)
 public:
  CGridTechDetail();
  explicit CGridTechDetail(CWnd* owner);

  void ResetColumnMap(const CString& layout) override;
  // Also starts the bars over and takes the period of the record.
  void SetStock(const void* openRecord) override;
  CString GetTitle() override { return CString(); }
  // The 44-byte bar request: the period's multiplier and type, the counter,
  // the start behind the bars received, the number of bars wanted.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  void DrawRow(int row, int pageRow, long unit, int decimals, long close) override;
  void SortRecords(int columnId) override;
  double GetSortValue(const ShownBar& bar, int columnId) const;
  // The paging keys; the first pages want more bars.
  void OnPageKey(UINT key) override;
  // Asks the server when more bars are wanted.
  void RefreshData();
  int GetPagingOption(int) override { return m_rememberedRow < 0 ? 1 : 0; }

  // Merges an answer's 32-byte bars into those held.
  void MergeBars(const BYTE* records, int count);
  const std::vector<ShownBar>& ShownBars() const { return m_shown; }
  bool WantsMore() const { return m_moreWanted; }
  int GetPeriod() const { return m_period; }
  int32_t GetStartPosition() const;
  // The text of a bar's cell as DrawRow writes it; empty beyond the bars.
  CString CellTextOf(int index, int columnId) const;

 private:
  void ShowBars();
  uint8_t m_request[20] = {};
  int m_period = 0;
  CString m_periodName;
  std::vector<store::StockDay> m_loaded;
  std::vector<ShownBar> m_shown;
  bool m_moreWanted = true;
  int m_rememberedRow = -1;
};
