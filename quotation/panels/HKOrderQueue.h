#pragma once
// CDrawRHKTableOrder, the Hong Kong order queue of sub-page 40013 (买卖盘):
// the instrument's code and name, the best bid and ask in two boxes, the
// five bid and five ask levels as shares and orders side by side, and a bar
// splitting the width by the bid and ask volumes. It draws from its copy of
// the last Hong Kong record it took; its cells (the prices and the level
// texts) serve the hit test, the hover and the price pick. It asks for
// nothing: it takes the real-time answers and pushes the pane's other
// requests bring.
#include "quotation/panels/HKTables.h"

class CDrawRHKTableOrder : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRHKTableOrder)
 public:
  CDrawRHKTableOrder();
  explicit CDrawRHKTableOrder(const RECT& rect);

  int InitLayout(CQVView* view);
  // No request of its own; the instrument through `stockOut`.
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  // The base's, then an empty record copy and the caption cells.
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference);
  void OnAnswerData(const void* notification, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;

  const uint8_t* Record() const { return record_; }
  // The bid volumes' share of all ten levels' volumes (0.5 without any).
  double BidShare() const;
  const CString& BidPriceText() const { return bidText_; }
  const CString& AskPriceText() const { return askText_; }

 private:
  uint8_t record_[HKRecord::Size] = {};
  CString bidText_, askText_;
};

// The cell text of a level of `volume` shares in `orders` orders (empty when
// either is below 1): " 1.50K (012)", " 2.50M (01K)".
CString HKLevelText(uint32_t volume, uint32_t orders);
// The drawing's two texts of a level: " 1.50K" and "12 ".
CString HKLevelVolumeText(uint32_t volume);
CString HKLevelCountText(uint32_t orders);
