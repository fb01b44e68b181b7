#pragma once
// The composite ranking page's small tables: nine blocks (today's rise,
// fall, bid-ratio, amplitude, volume-ratio and amount leaders and the fast
// risers and fallers), each shown by one CQelGridTableSpe. The page asks
// once for all nine (a 0x0205 request that the first live table builds) and
// hands every table the part of the answer for its block.
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

class CQelGridTableSpe;

struct CompositeRankingBlock {
  const char* title;
  int kind;
  DWORD mask;  // read as 16 bits
  CQelGridTableSpe* owner;
};

constexpr int kCompositeRankingBlocks = 9;
constexpr WORD kCompositeRankingRequest = answertype::CompositeRanking;
constexpr size_t kCompositeRankingRequestSize = 36;
constexpr WORD kCompositeRankingMask = 0x01FF;
constexpr size_t kCompositeRankingRecordSize = 16;
constexpr size_t kCompositeRankingRecordsOffset = 24;
extern CompositeRankingBlock g_CompositeRankingBlocks[kCompositeRankingBlocks];
// Rows per block, shared by the nine tables; every request sets it.
extern WORD g_CompositeRankingRows;
// The fast blocks' titles name the answer's minutes ("5分钟涨幅排名"); 0
// or less gives the plain titles back.
void SetCompositeRankingMinutes(int minutes);

class CQelGridTableSpe : public CQVGridTable, public SplitPaneFocus {
  DECLARE_DYNCREATE(CQelGridTableSpe)

 public:
  CQelGridTableSpe();

  void SetBlock(CompositeRankingBlock* block);
  CompositeRankingBlock* GetBlock() const { return m_pBlock; }
  void InitRows();
  void ResetColumnMap(const CString& layout) override;
  // The one request of the nine blocks; empty without a block.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  RequestPacket MakeRankingRequest(BYTE serial, WORD marketClass);
  // The table's part of the answer (mask at 16, rows per block at 18, 16-byte
  // records from 24), read within its length.
  void OnRankingAnswer(const BYTE* answer, size_t length, int kind);
  // Menu 26030 at the cursor for the active child frame, its "加入到板块"
  // submenu filled with the blocks (ids from 26258).
  void OnContextMenu(int x, int y) override;
  // Takes the focus row over from the neighbouring ranking table (key 38
  // from its first row up, 40 from its last row down, 0 any row); 1 when
  // moved.
  int MoveFocusTo(CQVGridTable* other, UINT key);
  // The board's splitter, when an arrow leaves the neighbouring table for
  // this one: the focus row moves over as MoveFocusTo moves it, and this
  // table becomes its frame's current pane.
  int TakeFocusFrom(CWnd* previous, UINT key) override;
  // Answers come from the page.
  void OnCommNotify(int, const BYTE*, size_t) override {}
  int GetAllRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out) override;
  DWORD GetGridLineStyle() override { return 0x80001; }
  int HasTitleRow() override { return 1; }
  int DrawTitleRow(CDC* dc, int left, int top, int right, int bottom, CFont* font) override;
  // Paints with the column's own item, whatever the drawing bit; the value
  // column is painted without its sign (with it in the amount block).
  int DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode, ColumnItem* column,
               DWORD* formatRef, CFont* font, CFont* underline) override;
  int ShowVertScrollBar() override { return 0; }
  int ShowHorzScrollBar() override { return 0; }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // A click also makes the table its frame's current pane and takes the
  // focus row over from the pane that had it.
  void OnLButtonDown(UINT flags, CPoint point) override;
  // A last row cut by at most 4 pixels still counts as visible.
  CellRange* GetVisibleRange(CellRange* out, RECT* area = nullptr) override;
  // The frame of the composite ranking page.
  CWnd* GetChildFrame() override;
  // The ranking page keeps its own active pane.
  int ActivateInFrame(CWnd*) override { return 0; }
  int GetValueColumnId() const { return m_nValueColumnId; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

  CompositeRankingBlock* m_pBlock = nullptr;
  int m_nValueColumnId = 0;
  int m_nReserved = 0;
};
