#pragma once
// The range dialog "选择范围" (template 342): the user ticks market kinds
// and blocks, the range of an analysis. In the range mode (0) it asks its
// parent for the current range ("Compile Data" 3, a list of `StockArea`),
// ticks the items that match an area of it, and on OK hands the ticked
// items to the parent as a new list of areas ("Compile Data" 1; the parent
// copies them). In the common-blocks mode (2) it lists the blocks, ticks
// the common ones (section "常用板块" of block.def or UsrDefblock.def) and
// on OK writes the ticked blocks as the user's common blocks. A list item
// is ticked when its image is 1; its item data is the kind's instrument
// type, or -1 for a block. Main thread only.
#include <afxwin.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/shell/CompileData.h"

// The two pictures of a ticked list's item, 16 pixels each: an empty box
// and a ticked one.
void MakeCheckImages(CImageList& images);

class CDlgIncluedStock : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 342;
  static constexpr UINT ListId = 1038;
  static constexpr int RangeMode = 0;
  static constexpr int CommonBlocksMode = 2;
  // An area's type for a block.
  static constexpr int32_t BlockType = -1;

  explicit CDlgIncluedStock(CWnd* parent);

  // 0 the parent's range, 2 the common blocks; set before DoModal.
  int m_nMode = RangeMode;

  CQelListCtrlBase& List() { return m_list; }
  // Whether an item stands for an area: same type, and the area's name
  // begins with the item's text.
  static bool ItemMatchesArea(const CString& text, int32_t type, const StockArea& area);
  // Whether a block is one of the common blocks.
  static bool IsCommonBlock(const CString& name);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void AddItem(const CString& text, int image, int32_t type);
  void FillMarketsAndBlocks();
  void FillBlocks();
  void SaveCommonBlocks();

  // The window whose range it edits (the dialog's owner is that window's
  // top-level window).
  CWnd* m_parent;
  CQelListCtrlBase m_list;
  CImageList m_images;
};
