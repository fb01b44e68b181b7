/*
 * Runs a tick list of stock categories in one of two uses, chosen by m_nMode. In common-blocks
 * mode the rows are block names, ticked from the stored section and written back to it on OK.
 * Otherwise the rows are market kinds and blocks, and the parent window supplies the current range
 * and receives the new one through the CompileData message. A row carries its whole state: the
 * text is the name, the item data the type and the image index the tick, so filling, ticking and
 * reading back must agree on these three.
 */
#include "quotation/reports/RangeDialog.h"

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace {
constexpr int AllBlocks = 243;
constexpr BYTE CheckListKind = 18;
// These double as image indexes, so they must match the order in which MakeCheckImages draws the
// boxes.
constexpr int Ticked = 1, Unticked = 0;
constexpr char CommonBlocksSection[] = "常用板块";
// Sent as the message's WPARAM: the first asks the parent for its range, the second hands it a new
// one.
constexpr WPARAM RangeCode = 3, NewRangeCode = 1;
// Markets without kinds of their own: the blocks' and the former names'.
constexpr uint16_t BlockMarket = 0x1400, FormerNamesMarket = 0xF000;

UINT CompileData() { return RegisteredMessage(MessageId::CompileData); }

}  // namespace

// Draws both boxes side by side in one 32 by 16 bitmap, which the image list cuts into two
// 16-pixel images.
void MakeCheckImages(CImageList& images) {
  const int size = 16;
  const COLORREF key = RGB(255, 0, 255);
  images.Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 2);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(nullptr, 2 * size, size);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const RECT all{0, 0, 2 * size, size};
  HBRUSH keyBrush = ::CreateSolidBrush(key);
  ::FillRect(dc, &all, keyBrush);
  ::DeleteObject(keyBrush);
  HPEN tick = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
  for (int k = 0; k < 2; ++k) {
    const RECT box{k * size + 2, 2, k * size + 15, 15};
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_WINDOW));
    ::FrameRect(dc, &box, ::GetSysColorBrush(COLOR_BTNSHADOW));
    // Image 0 stays an empty box; only image 1 gets the tick.
    if (k == 0) continue;
    HGDIOBJ pen = ::SelectObject(dc, tick);
    for (int d = 0; d < 3; ++d) {
      // Three strokes, each one pixel lower, thicken the tick. For k = 1 the first runs from (21,
      // 7) to (23, 9) and up towards (28, 4).
      const int x = k * size + 5, y = 7 + d;
      ::MoveToEx(dc, x, y, nullptr);
      ::LineTo(dc, x + 2, y + 2);
      ::LineTo(dc, x + 7, y - 3);
    }
    ::SelectObject(dc, pen);
  }
  ::DeleteObject(tick);
  ::SelectObject(dc, old);
  // The bitmap has to be out of the DC by now, and its key-coloured pixels become transparent.
  ImageList_AddMasked(images.m_hImageList, bitmap, key);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

CDlgIncluedStock::CDlgIncluedStock(CWnd* parent) : CQelBaseDialog(TemplateId, parent), m_parent(parent) {}

void CDlgIncluedStock::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, ListId, m_list);
}

// The text need only be the beginning of the area's name: a row "AB" matches an area "ABC" of the
// same type, but a row "ABC" does not match an area "AB".
bool CDlgIncluedStock::ItemMatchesArea(const CString& text, int32_t type, const StockArea& area) {
  return area.kind == type && area.name.Left(text.GetLength()) == text;
}

bool CDlgIncluedStock::IsCommonBlock(const CString& name) {
  CString wanted = name;
  wanted.Trim();
  // A name listed in either of the two block files counts, compared without regard to case or
  // outer blanks.
  for (bool system : {true, false}) {
    CStringArray keys;
    CPublicData::GetIniSectionKeys(CommonBlocksSection, keys, CPublicData::GetBlockDefPath(system), nullptr);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      CString key = keys[i];
      key.Trim();
      if (key.CompareNoCase(wanted) == 0) return true;
    }
  }
  return false;
}

void CDlgIncluedStock::AddItem(const CString& text, int image, int32_t type) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = m_list.GetItemCount();
  item.pszText = const_cast<char*>(text.GetString());
  item.iImage = image;
  item.lParam = static_cast<LPARAM>(type);
  m_list.InsertItem(&item);
}

void CDlgIncluedStock::FillMarketsAndBlocks() {
  m_list.DeleteAllItems();
  CStringArray blocks;
  GetPublicData()->GetBlockNames(AllBlocks, &blocks, nullptr);
  for (CQVBourseInfo* market : AllBourseInfo()) {
    const uint16_t key = static_cast<uint16_t>(market->marketType);
    if (key == BlockMarket || key == FormerNamesMarket) continue;
    for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
      const KindRecord& kind = market->kinds[k];
      // The length is bounded because a name may fill its array without a closing zero.
      CString name(kind.name, static_cast<int>(strnlen(kind.name, sizeof kind.name)));
      name.TrimLeft();
      name.TrimRight();
      if (name.IsEmpty() || GetKindStockCount(kind.type) <= 0) continue;
      // Going through 16 unsigned bits keeps the type positive: 0x8100 is stored as 33024, not as
      // a negative number that would miss the range's kind.
      AddItem(name, Unticked, static_cast<int32_t>(static_cast<uint16_t>(kind.type)));
    }
  }
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) AddItem(blocks[i], Unticked, BlockType);
}

void CDlgIncluedStock::FillBlocks() {
  m_list.DeleteAllItems();
  CStringArray blocks;
  GetPublicData()->GetBlockNames(AllBlocks, &blocks, nullptr);
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i)
    AddItem(blocks[i], IsCommonBlock(blocks[i]) ? Ticked : Unticked, BlockType);
}

BOOL CDlgIncluedStock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SetListStyle(CheckListKind);
  if (!m_images.m_hImageList) MakeCheckImages(m_images);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  CWnd* parent = m_parent;
  if (!parent) return TRUE;
  if (m_nMode == CommonBlocksMode) {
    FillBlocks();
  } else {
    // The vector stays the parent's and is only read here; a null answer leaves every row
    // unticked.
    const auto* range = reinterpret_cast<const std::vector<std::unique_ptr<StockArea>>*>(
        parent->SendMessage(CompileData(), RangeCode, 0));
    FillMarketsAndBlocks();
    for (int row = 0; range && row < m_list.GetItemCount(); ++row) {
      const CString text = m_list.GetItemText(row, 0);
      const auto type = static_cast<int32_t>(m_list.GetItemData(row));
      for (const auto& area : *range)
        if (area && ItemMatchesArea(text, type, *area)) {
          m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, Ticked, 0, 0, 0);
          break;
        }
    }
  }
  if (m_list.GetItemCount() > 0) {
    m_list.SetItemState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    m_list.SetSelectionMark(0);
  }
  m_list.SetFocus();
  // the focus stays on the list
  return FALSE;
}

void CDlgIncluedStock::SaveCommonBlocks() {
  const CString file = CPublicData::GetBlockDefPath(false);
  CString section;
  // Without the string resource, the name falls back to the section IsCommonBlock reads.
  if (!section.LoadString(30666)) section = CommonBlocksSection;
  CPublicData::WriteIniString(section, nullptr, nullptr, file, nullptr);
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    if (m_list.GetItem(&item) && item.iImage == Ticked)
      CPublicData::EditIniKey(m_list.GetItemText(row, 0), section, file, 2, nullptr, nullptr);
  }
}

void CDlgIncluedStock::OnOK() {
  CWnd* parent = m_parent;
  if (!parent) {
    CQelBaseDialog::OnOK();
    return;
  }
  if (m_nMode == CommonBlocksMode) {
    SaveCommonBlocks();
    CQelBaseDialog::OnOK();
    return;
  }
  std::vector<std::unique_ptr<StockArea>> range;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    if (!m_list.GetItem(&item) || item.iImage != Ticked) continue;
    auto area = std::make_unique<StockArea>();
    area->name = m_list.GetItemText(row, 0);
    area->kind = static_cast<int32_t>(item.lParam);
    range.push_back(std::move(area));
  }
  // An empty choice keeps the dialog open, whereas common-blocks mode accepts having no ticks.
  if (range.empty()) {
    MessageBox("对不起，您还没有选取分类，请重新选择！", "提示", MB_ICONEXCLAMATION);
    return;
  }
  // The range lives on this stack frame, so the message must be sent, not posted, and the parent
  // has to take what it needs before returning; areas left in the vector are freed here.
  parent->SendMessage(CompileData(), NewRangeCode, reinterpret_cast<LPARAM>(&range));
  CQelBaseDialog::OnOK();
}
