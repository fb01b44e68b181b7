#pragma once
// The block wizard "板块向导" (template 10263, `VPKBlockWIZDlg`): step 1
// "选择板块" (`VPKBlockPPageBlock`, 10264) chooses the category and the
// block, or names a new one; step 2 "选择股票" (`VPKBlockPPageT`, 30864)
// edits the block's instruments, found by market, kind and a filter on
// code or name. "完成(&F)" writes the block file (and registers a new block
// under its category, in block.def for a system category, else in
// UsrDefblock.def); an empty list writes nothing. Main thread only.
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class StockUserInfo;

namespace blockwizard {
constexpr UINT WizardTemplate = 10263, BlockPageTemplate = 10264, StockPageTemplate = 30864;
constexpr int FinishButton = 1, BackButton = 12323, NextButton = 12324;
constexpr int CategoryList = 10129, BlockList = 1038, NameEdit = 10370, NewBlockButton = 10371;
constexpr int MarketCombo = 10372, KindCombo = 10373, FieldCombo = 10374, FilterEdit = 10375, FilterButton = 10376,
              FoundList = 10004, ChosenList = 10008, AddButton = 10009, AddAllButton = 10139, RemoveButton = 1218,
              RemoveAllButton = 1219, UpButton = 10010, DownButton = 10011;
extern const char* const UserCategory;  // "自定义板块"
extern const char* const AllCategory;   // "全部板块"
extern const char* const SelfBlock;     // "自选板块"
// The row text of an instrument: its code and name joined by one blank.
CString RowText(const StockUserInfo* stock);
}  // namespace blockwizard

class VPKBlockPPageBlock : public CQelBaseDialog {
 public:
  VPKBlockPPageBlock() : CQelBaseDialog(blockwizard::BlockPageTemplate, nullptr) {}
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnInitDialog() override;
  void FillCategories();
  void FillBlocks(const CString& category);
  void ChooseCategory(const CString& category);
  void ChooseBlock(const CString& block);
  void NewBlock();
  // The name as typed or chosen.
  CString TakeName();
  std::vector<CString> Blocks() const;

  CString blockName, category;
  bool newBlock = false;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class VPKBlockPPageT : public CQelBaseDialog {
 public:
  VPKBlockPPageT() : CQelBaseDialog(blockwizard::StockPageTemplate, nullptr) {}
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnInitDialog() override;
  void LoadBlock(const CString& name);
  void ListFound(bool filtered);
  void FillKinds();
  // Moves the selected (or every) row between the lists.
  void Move(bool toChosen, bool all);
  void Shift(int step);
  std::vector<StockUserInfo*> Chosen() const;
  std::vector<CString> FoundTexts() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool ChosenHasPrefix(const CString& text) const;
};

class VPKBlockWIZDlg : public CQelBaseDialog {
 public:
  explicit VPKBlockWIZDlg(CWnd* parent);
  CString blockName, category;

  BOOL OnInitDialog() override;
  void OnOK() override;
  int Step() const { return step_; }
  void Next();
  void Back();
  VPKBlockPPageBlock& BlockPage() { return blocks_; }
  VPKBlockPPageT& StockPage() { return stocks_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowStep(int step);
  VPKBlockPPageBlock blocks_;
  VPKBlockPPageT stocks_;
  CString titles_[2];
  int step_ = 0;
};

// Runs the wizard modally with the block and category preset; true on OK,
// the maintained block and its category then in the two.
bool RunBlockWizard(CWnd* parent, CString& block, CString& category);
// Gives the block manager's button "板块向导" and the report tabs' command
// 27882 the wizard.
void InstallBlockWizard();
