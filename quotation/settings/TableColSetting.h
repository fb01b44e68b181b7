#pragma once
// The column format dialog "设置列格式" (template 10003), `CDlgTableColSetting`:
// one column definition of the grid at a time (header text, width, data
// type, the field's and the text's alignment, colour item, display
// attribute and the three switches), or every listed column at once with
// "选中以上全部字段(&E)". A stored definition goes through the grid's
// column writer into ColProperty.cfg. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <set>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/settings/LineStyles.h"

class ColProperty;

namespace colsetting {
constexpr UINT Template = 10003;
constexpr int SourceCombo = 10007, FieldList = 10004, TextEdit = 10029, WidthEdit = 10030, TypeList = 10031,
              AttributeList = 10034, ColourList = 10035, FieldLeft = 10036, FieldCentre = 10037, FieldRight = 10038,
              TextLeft = 10039, TextCentre = 10040, TextRight = 10041, SameColourCheck = 10042, FixedCheck = 10043,
              AbsoluteCheck = 10044, AllFieldsCheck = 10131;
constexpr DWORD TypeMask = 0x0E1F0000;  // every bit a data type sets
constexpr DWORD AttributeMask = 0xF00;
constexpr DWORD SameColour = 0x1000, Fixed = 0x200000, BestWidth = 0x400000, AbsoluteSort = 0x800000;
constexpr DWORD AlignMask = 0x3;
extern const char* const TypeNames[8];       // "１、字符型" ... "８、图文结合"
extern const char* const AttributeNames[6];  // "１、自动" ... "６、＋－符号和下划线（小数）组合"

// The type entry a definition shows: the first of string, number, float,
// date, memo, horizontal, vertical whose bit is set, else picture with text.
int TypeIndex(DWORD flags);
// The flags with the type bits cleared and the entry's bits set.
DWORD WithType(DWORD flags, int index);
// The attribute entry of bits 8-11: automatic when 0x100 is set, one of
// arrows, underline or sign when exactly that one is set, arrows with
// underline for 0x600, else sign with underline.
int AttributeIndex(DWORD flags);
DWORD WithAttribute(DWORD flags, int index);
// The name cut to at most 31 bytes, never inside a double-byte character.
CString CutName(const CString& name, int most = 31);
}  // namespace colsetting

class CDlgTableColSetting : public CQelBaseDialog {
 public:
  explicit CDlgTableColSetting(CWnd* parent);

  // Set before DoModal: the field source, the field to select (by name)
  // and, optionally, the grid's own columns, which the list then shows
  // alone (the source combo disabled).
  CString source;
  CString field;
  std::vector<int> columns;

  // The listed column ids in row order; the selected one (0: none).
  std::vector<int> ListedColumns() const;
  int SelectedColumn() const;
  // Whether the dialog edits every listed column.
  bool AllFields() const { return all_; }
  // Stores the selected field (or every listed one) from the controls.
  void Store();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Called once the dialog is up (a demonstration drives it); null: none.
  static void SetOpenedHook(std::function<void(CDlgTableColSetting&)> hook);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillColours();
  void ShowSource();
  void SelectField(const CString& name);
  void ShowField(int column);
  void StoreOne(int column, ColProperty* definition);
  void StoreAll();
  void SetAllFields(bool all);
  void EnableAbsolute(DWORD flags, bool fromType);
  CString SourceName() const;

  CLineStyleComboBox colours_;
  bool all_ = false;
  bool showing_ = false;
  int shown_ = 0;          // the column whose definition the controls show
  std::set<int> touched_;  // the check boxes the user set in the all-fields mode
};

namespace colsetting {
// Runs the dialog for a grid's column (its group name, its title and the
// grid's columns); true when it ends with OK.
bool RunColumnFormat(CWnd* parent, const CString& source, const CString& field, const std::vector<int>& columns);
}  // namespace colsetting
