/*
 * Turns the views of a page into archive bytes and back. Saving runs from SavePageFile through
 * WritePageViews to PageFileNode::Serialize, which recurses through split nodes down to the
 * leaves; loading takes the mirrored path from LoadPageFile. No field carries a label, so the
 * storing and loading branches must keep the same order and widths. The file version, the pane
 * maker and the page-update switch are shared by the whole program, and the maker has to be set
 * before a load that needs panes other than plain ones.
 */
#include "quotation/views/PageFile.h"

#include <string.h>

#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/PageRecords.h"

namespace pagefile {
const char* const MenuPageClass = "CViewMenuPage";
const char* const SplitCellClass = "CQVSplitViewBase";
const char* const MultiPageClass = "CViewMulti";
const char* const TabManagerClass = "CQVTabManagerView";
}  // namespace pagefile

namespace {

// Changed by each write and by each read that gets past the head, and not put back afterwards.
uint16_t g_pageFileVersion = pagefile::CurrentVersion;
bool g_pageUpdateEnabled = true;
constexpr int MaxPagePath = 260;

// A function-local static, built on first use, so SetPaneMaker works even during static
// initialization. It stays empty until then.
PaneMaker& Maker() {
  static PaneMaker maker;
  return maker;
}

// Called in the middle of reading a leaf: the request, node class and hosted class are filled in,
// but the content id, view style and unit id still hold their earlier values.
std::unique_ptr<CCutBase> MakePane(const PageFileNode& leaf) {
  if (Maker()) return Maker()(leaf);
  return std::make_unique<CCutBase>();
}

// The code type keeps only its market and exchange bits in a page file.
constexpr uint16_t StoredCodeTypeMask = 0xFF00;

void SerializeLeaf(CArchive& archive, PageFileNode& node) {
  const bool tail = HasContainerTail(node.nodeClass);
  if (archive.IsStoring()) {
    // The node's own pane wins over a borrowed one; with neither, the pane byte is 0 and no pane
    // data follows.
    CCutBase* pane = node.activePane ? node.activePane.get() : node.borrowedPane;
    archive << node.hostedClass;
    archive << static_cast<BYTE>(pane ? 1 : 0);
    if (pane) pane->Serialize(archive);
    archive << static_cast<int>(node.contentId);
    if (tail) archive << static_cast<DWORD>(node.viewStyle) << static_cast<BYTE>(0);
    archive << static_cast<WORD>(node.unitId);
    return;
  }
  archive >> node.hostedClass;
  if (node.hostedClass.GetLength() > pagefile::MaxClassName) AfxThrowArchiveException(CArchiveException::badClass);
  BYTE pane = 0;
  archive >> pane;
  node.activePane.reset();
  if (pane) {
    node.activePane = MakePane(node);
    if (node.activePane) node.activePane->Serialize(archive);
  }
  int contentId = 0;
  archive >> contentId;
  node.contentId = contentId;
  // The tail is recognised by the node's class, which is not in the record. Whoever makes the node
  // must set it before reading, or the fields after this point shift.
  if (tail) {
    DWORD style = 0;
    BYTE strip = 0;
    archive >> style >> strip;
    node.viewStyle = style;
    // A strip's own data is not read here: such a file is refused whole.
    if (strip) AfxThrowArchiveException(CArchiveException::badSchema);
  }
  WORD unit = 0;
  archive >> unit;
  node.unitId = unit;
}

// The combination page's grid mode after its leaf; a file that ends
// before it was written without one (mode 0).
void SerializeGridMode(CArchive& archive, PageFileNode& node) {
  if (archive.IsStoring()) {
    archive << static_cast<int>(node.gridMode);
    if (node.gridMode == pagefile::StocksGridMode) node.savedStock.Serialize(archive);
    return;
  }
  int mode = 0;
  // Read reports a short count where the extraction operator would throw, which lets the end of
  // the file mean "no mode stored". One to three bytes are a cut-off value and still throw.
  const UINT got = archive.Read(&mode, sizeof mode);
  if (got == 0) {
    node.gridMode = 0;
    return;
  }
  if (got != sizeof mode) AfxThrowArchiveException(CArchiveException::endOfFile);
  node.gridMode = mode;
  if (mode == pagefile::StocksGridMode) node.savedStock.Serialize(archive);
}

void SerializeSplit(CArchive& archive, PageFileNode& node, int depth) {
  if (archive.IsStoring()) {
    archive.Write(node.layout, sizeof node.layout);
    archive << static_cast<WORD>(node.unitId);
    for (int half = 0; half < 2; ++half) {
      const BYTE tag = half == 0 ? pagefile::FirstChildTag : pagefile::SecondChildTag;
      archive << static_cast<BYTE>(node.children[half] ? tag : 0);
      if (node.children[half]) node.children[half]->Serialize(archive, depth + 1);
    }
    return;
  }
  // Two reads of 8 bytes fill words 0-1 and 2-3, matching the single 16-byte write. EnsureRead
  // throws if the file ends early.
  archive.EnsureRead(&node.layout[0], 8);
  archive.EnsureRead(&node.layout[2], 8);
  WORD unit = 0;
  archive >> unit;
  node.unitId = unit;
  for (int half = 0; half < 2; ++half) {
    BYTE tag = 0;
    archive >> tag;
    node.children[half].reset();
    if (!tag) continue;
    auto child = std::make_unique<PageFileNode>();
    // Set before the child is read, because this class makes a leaf cell expect the container
    // tail.
    child->nodeClass = pagefile::SplitCellClass;
    child->Serialize(archive, depth + 1);
    node.children[half] = std::move(child);
  }
}

}  // namespace

uint16_t GetPageFileVersion() { return g_pageFileVersion; }
void SetPageFileVersion(uint16_t version) { g_pageFileVersion = version; }
void SetPaneMaker(PaneMaker maker) { Maker() = std::move(maker); }

uint32_t LayoutRatioWord(float ratio) {
  // Copies the bits without converting the value: 0.5 becomes 0x3F000000, not 0.
  uint32_t word = 0;
  memcpy(&word, &ratio, sizeof word);
  return word;
}

float LayoutRatio(uint32_t word) {
  float ratio = 0;
  memcpy(&ratio, &word, sizeof ratio);
  return ratio;
}

void SerializeDisplayRequest(CArchive& archive, DisplayRequest& request) {
  ArchiveDisplayRequest(archive, request, GetPageFileVersion() > 0);
}

bool HasContainerTail(const CString& nodeClass) {
  return nodeClass == pagefile::SplitCellClass || nodeClass == pagefile::TabManagerClass;
}

void PageFileNode::Serialize(CArchive& archive, int depth) {
  // Top views have depth 0, so depth 32 is still accepted and 33 throws. This bounds the recursion
  // a damaged file can cause.
  if (depth > pagefile::MaxDepth) AfxThrowArchiveException(CArchiveException::badIndex);
  // Clears the low byte, so 0x1101 becomes 0x1100. When storing, this changes the node in memory
  // too, not just the written bytes.
  request.code.type = static_cast<short>(static_cast<uint16_t>(request.code.type) & StoredCodeTypeMask);
  if (archive.IsStoring()) {
    archive << static_cast<int>(pageKind) << static_cast<int>(pageState);
  } else {
    int kind = 0, state = 0;
    archive >> kind >> state;
    pageKind = kind;
    pageState = state;
  }
  SerializeDisplayRequest(archive, request);
  if (archive.IsLoading())
    request.code.type = static_cast<short>(static_cast<uint16_t>(request.code.type) & StoredCodeTypeMask);
  // Comes before the split test, so a menu page ends here whatever its page state says.
  if (nodeClass == pagefile::MenuPageClass) return;
  if (IsSplit()) {
    SerializeSplit(archive, *this, depth);
    return;
  }
  SerializeLeaf(archive, *this);
  // a combination page, itself or hosted, keeps its grid mode
  if (nodeClass == pagefile::MultiPageClass || hostedClass == pagefile::MultiPageClass)
    SerializeGridMode(archive, *this);
}

void WritePageViews(CArchive& archive, std::vector<PageFileNode>& views) {
  archive << static_cast<short>(views.size());
  // Must precede the records, since SerializeDisplayRequest looks at the current version.
  SetPageFileVersion(pagefile::CurrentVersion);
  archive << static_cast<WORD>(pagefile::CurrentVersion);
  for (PageFileNode& view : views) view.Serialize(archive);
}

bool ReadPageViews(CArchive& archive, std::vector<PageFileNode>& views) {
  try {
    short count = 0;
    WORD version = 0;
    archive >> count >> version;
    SetPageFileVersion(version);
    if (count != static_cast<short>(views.size())) return false;
    // Records are read into fresh nodes and moved over only after the last one succeeds, which
    // keeps `views` intact on failure. Only the node class is carried across, so a borrowed pane
    // is null after a successful read.
    std::vector<PageFileNode> loaded(views.size());
    for (size_t index = 0; index < views.size(); ++index) {
      loaded[index].nodeClass = views[index].nodeClass;
      loaded[index].Serialize(archive);
    }
    views = std::move(loaded);
    return true;
  } catch (CException* error) {
    error->Delete();
    return false;
  }
}

bool SavePageFile(const char* path, std::vector<PageFileNode>& views) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    CArchive archive(&file, CArchive::store);
    WritePageViews(archive, views);
    // Closing flushes the archive's buffer and can throw, so it happens inside the try and before
    // the file is closed.
    archive.Close();
    file.Close();
    return true;
  } catch (CException* error) {
    error->Delete();
    file.Abort();
    return false;
  }
}

bool IsPageUpdateEnabled() { return g_pageUpdateEnabled; }
void SetPageUpdateEnabled(bool enabled) { g_pageUpdateEnabled = enabled; }

CString CleanPagePath(const CString& path) {
  CString clean = path;
  if (!clean.IsEmpty() && clean[0] == '"') clean = clean.Mid(1);
  // Searched after the leading quote is gone; otherwise a lone leading quote would cut the path to
  // nothing. For "C:\p.qte" /x the remaining quote is at index 8, and Left(8) gives C:\p.qte.
  int quote = clean.ReverseFind('"');
  if (quote >= 0) clean = clean.Left(quote);
  return clean.Left(MaxPagePath);
}

bool LoadPageFile(const char* path, std::vector<PageFileNode>& views) {
  // The earlier setting is restored at the end, so a caller that had already switched updates off
  // keeps them off.
  const bool updates = IsPageUpdateEnabled();
  SetPageUpdateEnabled(false);
  CFile file;
  bool loaded = false;
  if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    // Handled apart because ReadPageViews would fail on the missing head.
    if (file.GetLength() == 0) {
      loaded = true;
    } else if (file.GetLength() > pagefile::MaxFileSize) {
      loaded = false;
    } else {
      CArchive archive(&file, CArchive::load);
      loaded = ReadPageViews(archive, views);
      // Detaches the archive without throwing, before the file beneath it is closed.
      archive.Abort();
    }
    file.Abort();
  }
  SetPageUpdateEnabled(updates);
  return loaded;
}

bool SaveToPageFile(const PageInfo* record, int mode, const std::function<bool(const CString& path)>& save,
                    const std::function<void()>& close) {
  if (!record) return false;
  const CString path = record->GetPageFilePath(pages::PageFileSuffix);
  switch (mode) {
    case pagefile::SaveUnprotected:
      return !record->protectedPage && save(path);
    case pagefile::SaveAlways:
      return save(path);
    case pagefile::SaveAndClose:
      // The save's result is not passed on: true here means the mode was handled. `close` may be
      // empty, but `save` must be callable whenever it is reached.
      if (!record->protectedPage) save(path);
      if (close) close();
      return true;
    default:
      return false;
  }
}
