#pragma once
// CGridMajorIndexDetail, the minute detail of a stock-market index: a row a
// minute of the day with the index value, its change and change percent,
// the numbers of rising and falling stocks and the day's and the minute's
// traded value and volume. One request (0x0605) loads the day; each
// real-time push of the index with new volume adds its minute. A table
// opened as the five-minute detail (display kind 103) keeps every fifth
// minute and the last. Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/panels/GridTableDetailBase.h"

namespace IndexDetailColumn {
constexpr int Time = 11040, Value = 11041, Change = 11042, Percent = 11043, Rises = 11044, Falls = 11045;
constexpr int TotalAmount = 11046, Amount = 11047, TotalVolume = 11048, Volume = 11049;
}  // namespace IndexDetailColumn

// One minute of the index.
struct IndexMinuteRecord {
  int32_t value;
  uint32_t totalVolume;
  float totalAmount;
  int16_t rises;
  int16_t falls;
  int16_t time;
  uint32_t minuteVolume;
  float minuteAmount;
};

class CGridMajorIndexDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridMajorIndexDetail)
 public:
  CGridMajorIndexDetail();
  explicit CGridMajorIndexDetail(CWnd* owner);

  void ResetColumnMap(const CString& layout) override;
  // Also names the index by its id.
  void SetStock(const void* openRecord) override;
  CString GetTitle() override { return CString(); }
  // The 28-byte minute request (0x0605); empty without an instrument.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  void DrawRow(int row, int pageRow, long unit, int decimals, long close) override;
  void SortRecords(int columnId) override;
  double GetSortValue(const IndexMinuteRecord& record, int columnId) const;
  void ResetRows();

  // The minutes of an answer's 16-byte records in place of those held.
  void LoadMinutes(const BYTE* records, int count);
  // A minute from a real-time push entry (`length` bytes readable).
  void AddPushMinute(const BYTE* entry, size_t length);
  const std::vector<IndexMinuteRecord>& Minutes() const { return m_minutes; }
  const CString& GetIndexName() const { return m_indexName; }
  CString CellTextOf(int index, int columnId);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 private:
  bool FiveMinutes() const;
  std::vector<IndexMinuteRecord> m_minutes;
  int32_t m_lastValue = 0;
  uint32_t m_lastVolume = 0;
  float m_lastAmount = 0;
  int16_t m_lastRises = 0, m_lastFalls = 0;
  CString m_indexName;
};
