#pragma once
// The cell model of the owner-drawn grid: cell positions and ranges, the cell
// object, a row of cells, the cell item record through which cells are read
// and written as a whole, and the page record of paging mode.
//
// A cell's data word is pointer-sized here: header cells carry the address of
// their column's ColumnItem, and the word never leaves the process.
#include <afxwin.h>
#include <afxtempl.h>

// Cell item mask bits.
namespace CellMask {
constexpr DWORD Text = 0x01;
constexpr DWORD Data = 0x04;
constexpr DWORD State = 0x08;
constexpr DWORD TextColor = 0x10;
constexpr DWORD BackColor = 0x20;
constexpr DWORD Format = 0x40;
constexpr DWORD Default = 117;        // a null mask reference means this
constexpr DWORD FixedPainting = 121;  // the mask the painters read fixed cells with
constexpr DWORD OrdinaryPainting = 123;
}  // namespace CellMask

// Cell state bits.
namespace CellState {
constexpr DWORD Selected = 0x02;
constexpr DWORD Focused = 0x04;
constexpr DWORD ReadOnly = 0x08;
constexpr DWORD ShownSelected = 0x20;
constexpr DWORD Boxed = 0x40;
}  // namespace CellState

// Text drawing format bits of the format words.
constexpr DWORD kDefaultCellFormat = 38;  // right-aligned, vertically centred, single line
constexpr COLORREF kNoColor = 0xFF000000;

// A cell position; (-1, -1) is no cell.
struct CCellID {
  int row = -1;
  int col = -1;
  CCellID() = default;
  CCellID(int r, int c) : row(r), col(c) {}
  bool operator==(const CCellID& other) const { return row == other.row && col == other.col; }
  bool operator!=(const CCellID& other) const { return !(*this == other); }
};

struct CellRange {
  int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
};

class CGridCell : public CObject {
 public:
  DWORD state = 0;
  CString text;
  CString savedText;
  DWORD_PTR data = 0;

  // Copies state, both texts and data; a null source copies nothing.
  void CopyFrom(const CGridCell* other);
};

// The cells of one row by column index; deletes its cells last to first.
class GRID_ROW : public CTypedPtrArray<CObArray, CGridCell*> {
 public:
  GRID_ROW() = default;
  explicit GRID_ROW(int count);
  ~GRID_ROW() override;
};

struct GridCellItem {
  int row = 0;
  int col = 0;
  DWORD* maskRef = nullptr;  // null: CellMask::Default
  DWORD state = 0;
  DWORD* formatRef = nullptr;
  CString text;
  DWORD reserved = 0;
  COLORREF* textColorRef = nullptr;
  COLORREF* backColorRef = nullptr;
  DWORD_PTR data = 0;

  DWORD Mask() const { return maskRef ? *maskRef : CellMask::Default; }
};

// One page of paging mode: the first and last data rows (inclusive).
struct PAGEINFO {
  int firstRow = 0;
  int lastRow = 0;
};

// The word behind a constant reference: one process-wide word per value, so
// references to different values never overwrite each other. The word is
// reset to its value on every call.
DWORD* MakeDefaultColorRef(DWORD value);
// The no-colour word (kNoColor).
COLORREF* NoColorRef();
