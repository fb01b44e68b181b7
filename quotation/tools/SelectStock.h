#pragma once
// "选择品种" (template 1099, modal): the user picks an instrument from the
// market's categories, the system blocks (a tree of block.def's groups),
// the user blocks and, when overlaying, the two major indexes; or, in one
// mode, a category or a block. The dialog carries the choice out itself:
// it opens the instrument in the active page frame (open mode), overlays
// it on the active chart page (overlay mode), writes its code into the
// caller's page record (write-code mode), or writes the chosen category or
// block into that record (category-or-block mode). Choosing a row of the
// left list raises the list notice of a category (4, the high word its
// code type) or of a block (8). Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"

struct DisplayRequest;
class StockUserInfo;

class CDlgSelStock : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 1099, RightList = 1037, LeftList = 1038, Tabs = 1100, Tree = 10306;
  static constexpr uint16_t OverlayMode = 0x100, OpenMode = 0x200, WriteCodeMode = 0x800, CategoryMode = 0x1000;
  static constexpr const char* OverlayEntry = "叠加大盘";

  explicit CDlgSelStock(CWnd* parent);

  uint16_t m_wMode = OpenMode;
  uint16_t m_wCodeType = 0;
  DisplayRequest* m_pRecord = nullptr;

  CQelListCtrlBase& Left() { return m_left; }
  CQelListCtrlBase& Right() { return m_right; }
  CTreeCtrl& BlockTree() { return m_tree; }
  CTabCtrl& TabStrip() { return m_tab; }
  // Shows tab `index` as a click on it does.
  void ChangeTab(int index);
  // Carries the choice of an instrument out; 0 for none, else 1.
  int CarryOut(StockUserInfo* stock);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnListNotify(WPARAM code, LPARAM data);
  LRESULT OnDragData(WPARAM code, LPARAM data);
  void FillCategories(bool excludeIndexKinds);
  void FillBlockNames(int kind);
  void FillRightWithBlock(const CString& name);
  void FillRightWithStocks(const std::vector<StockUserInfo*>& stocks);
  void AddLeftRow(const CString& text, LPARAM data);
  void SelectFirst(CListCtrl& list);
  void UpdateOkButton();
  void Layout();
  bool OffersBlocks() const;

  CQelListCtrlBase m_left, m_right;
  CTabCtrl m_tab;
  CTreeCtrl m_tree;
  CStringArray m_sections;
  bool m_filling = false;
  int m_buttonWidth = 0, m_buttonHeight = 0, m_leftWidth = 0;
};
