#pragma once
// The page file (".qte", also the last-displayed ".pgn"): the views of a
// page document as a tree of view records, written and read with the
// framework's archive (little-endian, length-prefixed GBK strings).
//
// File: int16 view count, uint16 version (2 when written), then one record
// per view. A record: int32 page kind, int32 page state (0 leaf, 1 two
// rows, 2 two columns), the display request (int32 kind, int32 flags,
// uint16 code type, string code, 32 name bytes, twelve int16 values read
// only from version 1 on). A leaf then holds the hosted view's class name,
// a pane byte (1: the active pane's data follows), int32 `m_nPageId` (an
// insert-content id) and uint16 the enclosing unit's id (0xFFFF: none); a
// menu page holds nothing more. A split node holds four 32-bit layout
// words, the unit id and the two children, each behind a tag byte (1 and
// 2 when present, 0 when not). A combination page's leaf (the page itself
// or a leaf hosting one) ends with int32
// its grid mode and, in mode 512, the instrument of its first cell (the
// instrument record's archive form); a file written before the mode was
// kept ends without it and reads as mode 0.
//
// Reading is all or nothing: a file that is cut short, or whose count
// differs from the views the page has, leaves the page as it was.
// Main thread only.
#include <afx.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace pagefile {
constexpr uint16_t CurrentVersion = 2;
constexpr uint16_t NoUnit = 0xFFFF;
constexpr int32_t LeafState = 0;
constexpr int32_t RowsState = 1;
constexpr int32_t ColumnsState = 2;
constexpr uint8_t FirstChildTag = 1;
constexpr uint8_t SecondChildTag = 2;
// The node classes whose records differ from a plain page view's.
extern const char* const MenuPageClass;    // "CViewMenuPage": the base part only
extern const char* const SplitCellClass;   // "CQVSplitViewBase": a cell of a split node
extern const char* const TabManagerClass;  // "CQVTabManagerView"
extern const char* const MultiPageClass;   // "CViewMulti": the grid mode after the leaf
// The grid mode that stores the first cell's instrument with it.
constexpr int32_t StocksGridMode = 512;
// Limits of a file a user may open: how deep splits nest, how long a class
// name may be and how large the file is. Beyond them the file is refused.
constexpr int MaxDepth = 32;
constexpr int MaxClassName = 64;
constexpr uint64_t MaxFileSize = 4u << 20;
}  // namespace pagefile

// Whether a node of this class ends its leaf record with the container's
// tail (view style word, strip byte): the tab containers and the units.
bool HasContainerTail(const CString& nodeClass);

// The version of the page file being read or written (2 while writing).
uint16_t GetPageFileVersion();
void SetPageFileVersion(uint16_t version);

// Archive form of a display request: the twelve values are read only when
// the file's version is above 0 and always written. The bytes not listed
// (the reserved tail) are neither stored nor changed.
void SerializeDisplayRequest(CArchive& archive, DisplayRequest& request);

// One view record of the tree.
struct PageFileNode {
  // The node's own class, given by whoever made the node (the document's
  // template for a top view, the split node for its cells).
  CString nodeClass = "CViewCutPage";
  int32_t pageKind = 0;
  int32_t pageState = pagefile::LeafState;
  DisplayRequest request;
  // A leaf.
  CString hostedClass;                   // empty: the node hosts nothing
  std::unique_ptr<CCutBase> activePane;  // null: pane byte 0
  int32_t contentId = 0;                 // `m_nPageId`
  uint16_t unitId = pagefile::NoUnit;
  // A combination page: its grid mode and, in mode 512, the instrument of
  // its first cell.
  int32_t gridMode = 0;
  StockUserInfo savedStock;
  // The container's tail: its view style and whether a strip's own data
  // follows (never written; a file that has one is refused).
  uint32_t viewStyle = 0;
  // A pane the writer stores without owning it (a live view's active pane).
  CCutBase* borrowedPane = nullptr;
  // A split node: the layout words and the two cells (null: tag 0).
  uint32_t layout[4] = {0, 0, 0, 0};
  std::unique_ptr<PageFileNode> children[2];

  bool IsSplit() const { return pageState == pagefile::RowsState || pageState == pagefile::ColumnsState; }
  // Writes or reads this record and its cells; archive errors pass, and a
  // record nested deeper than MaxDepth or with a class name longer than
  // MaxClassName throws the archive's bad-format error.
  void Serialize(CArchive& archive, int depth = 0);
};

// A ratio word of a layout (the splitter's division as a 32-bit float).
uint32_t LayoutRatioWord(float ratio);
float LayoutRatio(uint32_t word);
// A size word: current size in the low 16 bits, minimum in the high.
constexpr uint32_t LayoutSizeWord(uint16_t current, uint16_t minimum) {
  return static_cast<uint32_t>(current) | (static_cast<uint32_t>(minimum) << 16);
}

// Makes the active pane a leaf's page data names when the pane byte is 1
// (the page's panes install it by the leaf's display request); without it
// the pane is read as a plain pane.
using PaneMaker = std::function<std::unique_ptr<CCutBase>(const PageFileNode& leaf)>;
void SetPaneMaker(PaneMaker maker);

// Writes the views (head and records) into the archive.
void WritePageViews(CArchive& archive, std::vector<PageFileNode>& views);
// Reads a file's views into `views`, which must hold as many nodes as the
// file says (their node classes set). False, with `views` unchanged, when
// the count differs or the data is cut short or damaged.
bool ReadPageViews(CArchive& archive, std::vector<PageFileNode>& views);

// The page-update switch: while it is off a page frame that becomes active
// does not refresh its page tools (it is off while a page file is read).
bool IsPageUpdateEnabled();
void SetPageUpdateEnabled(bool enabled);

// A page path as the document manager opens it: one leading double quote
// dropped, the text cut at the last double quote, at most 260 characters.
CString CleanPagePath(const CString& path);

// Saves a page document to its record's page file (`PageInfo::GetPageFilePath`
// with ".qte") through `save`: mode 1 only for a record that is not
// protected (the save's result), mode 2 for any record, mode 4 as mode 1
// and then `close` (always true); any other mode, or no record, false.
namespace pagefile {
constexpr int SaveUnprotected = 1;
constexpr int SaveAlways = 2;
constexpr int SaveAndClose = 4;
}  // namespace pagefile
class PageInfo;
bool SaveToPageFile(const PageInfo* record, int mode, const std::function<bool(const CString& path)>& save,
                    const std::function<void()>& close);

// The same over a file; an empty file reads as nothing (true, unchanged).
// The page-update switch is off while the file is read and as before after.
bool SavePageFile(const char* path, std::vector<PageFileNode>& views);
bool LoadPageFile(const char* path, std::vector<PageFileNode>& views);
