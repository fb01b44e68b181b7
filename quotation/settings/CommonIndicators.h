#pragma once
// The page "定义常用指标" (30849) of the settings sheet: every technical
// indicator of the formula table on the left (a "*" behind the ones that
// are common indicators), the chosen ones on the right in their order. OK
// makes the right list the program's common-indicator list (and marks the
// formulas), tells the formula library and has the technical-analysis
// pages rebuild their indicator tabs. Main thread only.
#include <memory>
#include <vector>

#include "quotation/settings/SystemSettings.h"
#include "quotation/views/QVDragListBox.h"

class CValue;

namespace commonindicators {
constexpr int AllList = 10004, ChosenList = 10008;
constexpr int AddButton = 10009, RemoveButton = 1218, RemoveAllButton = 1219, AddAllButton = 10139;
constexpr int UpButton = 10010, DownButton = 10011;
}  // namespace commonindicators

class CCommonTechSetDlg : public CQVPropertyPageBase, public DragListOwner {
 public:
  // A row's item data; it starts as every drag-list row record does.
  struct ListData {
    int value = 0;
    const char* text = nullptr;  // the row's text (below)
    CValue* entry = nullptr;     // the formula table's entry
    CString storage;
    void SetText(const CString& t) {
      storage = t;
      text = storage;
    }
  };

  explicit CCommonTechSetDlg(CWnd* owner);
  ~CCommonTechSetDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void MoveSelectedToOtherList(CListBox* list) override;

  // The buttons' operations.
  void AddRow();
  void RemoveRow();
  void RemoveAll();
  void AddAll();
  void MoveRow(int step);
  void UpdateButtons();

  CListBox& AllRows() { return m_all; }
  CListBox& ChosenRows() { return m_chosen; }

 private:
  ListData* NewRecord(CValue* entry, const CString& text);
  void SetRow(CListBox& list, int index, const CString& text, ListData* record);
  int AppendRow(CListBox& list, const CString& text, ListData* record);

  CQVDragListBox m_all, m_chosen;
  std::vector<std::unique_ptr<ListData>> m_records;
};
