#pragma once
// The paged Hong Kong tables of the right-bottom pane, on CDrawRHKTableBase
// (items page after page in a grid of columns under a header band with
// "<<<", the caption and ">>>"): CDrawRHKTableBorker, the broker queue of
// one side (买入经纪 / 卖出经纪) by seat code or broker name from the broker
// queue answer 0x0A05 it asks for; CDrawRHKTableLine, the related stocks,
// call and put warrants of the instrument's static record (相关证券), a
// press on one opening it.
#include <vector>

#include "quotation/panels/QuoteTableBase.h"

class CDrawRHKTableBase : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRHKTableBase)
 public:
  CDrawRHKTableBase();
  explicit CDrawRHKTableBase(const RECT& rect);

  // Item at column-major position (a, b): dropped beyond the items.
  void SetItem(int a, int b, const char* text);
  // Shows a page (-1 the current one, back to the first when fewer pages).
  void ShowPage(int page);
  void NextPage();
  void PreviousPage();
  void ClearItems();
  void AddItemCount(int count);
  // -1 without a cell; 0 after a page turn (either end of the header row);
  // else the cell index + 1.
  int PressedCell(int x, int y, CQVView* view);
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;

  int GetPage() const { return page_; }
  int GetPages() const { return pages_; }
  int GetItemsPerPage() const { return perPage_; }
  const std::vector<CString>& Items() const { return items_; }

 protected:
  void DrawHeaderBand(CDC* dc, const RECT& clip);
  // Empties the cells and gives `rows` rows of empty cells.
  void ResetCells(int rows);

  std::vector<CString> items_;
  CString caption_;
  int page_ = 0, pages_ = 0, perPage_ = 0;
  const COLORREF* headerColour_ = nullptr;
  const COLORREF* captionColour_ = nullptr;
};

// Rows a broker table gives its items: 10 on a compact page, else 7.
int HKBrokerRows();

class CDrawRHKTableBorker : public CDrawRHKTableBase {
  DECLARE_DYNCREATE(CDrawRHKTableBorker)
 public:
  CDrawRHKTableBorker();
  CDrawRHKTableBorker(const RECT& rect, int side);  // 1 buy, 0 sell

  // Name style 0 seat codes (four columns), 1 Chinese, 2 English names (two).
  int InitLayout(CQVView* view, int nameStyle);
  void SetNameStyle(int nameStyle) { nameStyle_ = nameStyle; }
  int GetNameStyle() const { return nameStyle_; }
  int GetSide() const { return side_; }
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  // The 28-byte broker queue request 0x0A05.
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  void OnAnswerData(const void* notification, CQVView* view) override;
  void BuildPages();
  // Takes the other table's queue of the same instrument.
  void CopyQueueFrom(const CDrawRHKTableBorker* other);
  const std::vector<uint8_t>& Queue() const { return queue_; }

  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonUp(UINT flags, int x, int y, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;

 private:
  int side_ = 1;
  int nameStyle_ = 0;
  std::vector<uint8_t> queue_;
};

class CDrawRHKTableLine : public CDrawRHKTableBase {
  DECLARE_DYNCREATE(CDrawRHKTableLine)
 public:
  CDrawRHKTableLine();
  explicit CDrawRHKTableLine(const RECT& rect);

  int InitLayout(CQVView* view, int itemRows);
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  // The pages of a static record (null: none).
  void BuildRelated(const unsigned char* record);
  const CString& Text() const { return text_; }
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;

 private:
  CString text_;
};

// Whether a broker cell holds a level label (or nothing to look up).
bool IsHKLevelLabel(const CString& text);
