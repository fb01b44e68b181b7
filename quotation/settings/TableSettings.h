#pragma once
// The two-list field chooser `CDlgTableSetting` in the modes the frames
// and pages open: the column groups of the quote tables (template 10002),
// the pages linked with a page (template 30850, the analysis unit's link
// command: the other pages of its frame, stored in the frame's page record
// under the page's id as "id,id,...,own id"), the ranking menu's items (template 30842, command 27220; the
// profile section "排名菜单项目", one 76-byte record per column) and the
// star map's axis fields (template 10138, command 29232; the profile
// sections "星空图X" and "星空图Y", at most 20 fields each). The available
// list shows a field source of the grid, the fields already chosen marked
// with "*". Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class CViewCutPage;

namespace tablesettings {
constexpr UINT RankingTemplate = 30842, StarMapTemplate = 10138, GroupTemplate = 10002, PageLinkTemplate = 30850;
constexpr int GroupCombo = 10013, SaveButton = 10017, SaveAsButton = 10015, DeleteButton = 10016,
              PropertyButton = 10005, NewFieldButton = 10012, DeleteFieldButton = 10006;
constexpr int SequenceColumn = 10073, MineColumn = 10075, CodeColumn = 10058, NameColumn = 10047;
constexpr int Available = 10004, Chosen = 10008, SourceCombo = 10007, AddButton = 10009, AddAllButton = 10139,
              RemoveButton = 1218, RemoveAllButton = 1219, UpButton = 10010, DownButton = 10011, XRadio = 10291,
              YRadio = 10292, DescendingEdit = 10185, AscendingEdit = 10186;
constexpr int AxisSlots = 20, MostRankingItems = 59, FirstRankingCommand = 27221, RankingCommandEnd = 27280;
extern const char* const RankingSection;  // "排名菜单项目"
// The field sources offered, in order: the usual five, then the grid's
// other groups (the futures quotes among them, which the gold and futures
// tables show), never the detail tables' or the internal one.
extern const char* const Sources[8];

#pragma pack(push, 1)
struct RankingRecord {
  int32_t column;
  int32_t descendingCommand;
  int32_t ascendingCommand;
  char descending[32];
  char ascending[32];
};
#pragma pack(pop)
static_assert(sizeof(RankingRecord) == 76, "a ranking item is 76 bytes");

// The groups "股票", "期货" and "财务": never deleted, never saved empty.
bool IsSystemGroup(const CString& name);
// The leading columns of a group saved under a new name: the sequence
// column first, then code and name (taken from `stockFields` when the
// list has neither), then the rest in order; false for an empty list or
// one without a code or name to be found.
bool ApplyLeadingColumns(std::vector<int>& columns, const std::vector<int>& stockFields);
// The group file "TableColGroup.cfg" of the Setting folder: a group's
// section written with its columns in order (keys "0", "1", ...), or
// deleted when it has none.
void WriteColumnGroup(const CString& name, const std::vector<int>& columns);
// Whether a column is never a ranking item, or never a star-map field.
bool IsRankingExcluded(int column);
bool IsStarMapExcluded(int column);
// The records of the ranking rows in order, with their command ids given
// out from 27221 (before 27280): a row's descending name, or the column's
// title when it has neither name, takes an id, a non-empty ascending name
// the next; the rows beyond the range are dropped.
std::vector<RankingRecord> NumberRankingItems(const std::vector<RankingRecord>& rows,
                                              const std::vector<CString>& titles);
}  // namespace tablesettings

class CDlgTableSetting : public CQelBaseDialog {
 public:
  CDlgTableSetting(CWnd* parent, UINT templateId);
  UINT Mode() const { return mode_; }
  // The chosen rows' column ids.
  std::vector<int> ChosenColumns() const;
  // The column group the dialog opens on (mode 10002), and the table's own
  // columns: the chosen list shows these when the group is none of the
  // group file's (a table shows its built-in columns then), and OK saves
  // them under the group's name.
  CString initialGroup;
  std::vector<int> tableColumns;
  // The group combo's text.
  CString GroupName() const;
  void SelectGroup(const CString& name);
  void SaveGroup();
  void SaveGroupAs(const CString& name);
  void DeleteGroup();
  // The star map's axes (0 X, 1 Y) as the dialog holds them.
  const std::vector<int>& Axis(int axis) const { return axes_[axis & 1]; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void Add();
  void Remove();
  void Move(int step);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSource();
  void ShowChosen(const std::vector<int>& columns);
  void MarkAvailable(int column, bool marked);
  bool IsChosen(int column) const;
  bool Offered(int column) const;
  void ShowAxis(int axis);
  void StoreNames(int row);
  void ShowNames(int row);
  bool AddColumn(int column);
  void UpdateFieldButtons();
  void NewField();
  void DeleteField();
  void ShowFieldProperties();
  bool InitPageLinks();
  void StorePageLinks();
  CString RowText(int data) const;

  UINT mode_;
  int axis_ = -1;
  int previousRow_ = -1;
  std::vector<int> axes_[2];
  std::map<int, tablesettings::RankingRecord> records_;
  // the page mode's rows: page id to "%i、%s", in the frame's order
  std::vector<std::pair<int, CString>> pages_;
  CViewCutPage* page_ = nullptr;  // the page whose links the dialog sets
};

namespace tablesettings {
// The indicator a new custom field shows: the formula library's picker by
// default (empty: none chosen); tests set their own. Whether a picker is
// there: the library bound, or a picker set.
void SetIndicatorPicker(std::function<CString()> picker);
bool HasIndicatorPicker();
CString PickIndicator();
constexpr int FirstCustomField = 11324, LastCustomField = 11523;
constexpr DWORD CustomFieldFormat = 0x1000075;
}  // namespace tablesettings

// The frames' commands 27220 and 29232 open the chooser, and a quote
// table's field command its column groups (at start).
void InstallTableSettings();
