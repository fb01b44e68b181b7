#pragma once
// The colour page (page id 11): the general colours of the client's
// windows. It works on a copy of the current scheme: a double click on a
// row picks that colour in the colour chooser, the scheme combo or
// "恢复默认" ("light") takes over a whole stored scheme. Nothing becomes
// current before a save, which hands the copy to the colour manager, writes
// it to Setting\Color.ini under the current scheme and tells every window of
// group 58 (message 3146) to repaint. A page nobody changed saves nothing.
//
// Rows: "clrbk" first, "clrText" second, then every other listed colour in
// ascending (byte-wise) key order; column 0 shows the colour, column 1 the
// key's caption from section "Color" of the language file.
#include <map>
#include <string>
#include <vector>

#include "client/controls/BaseComboBox.h"
#include "client/controls/CustomLists.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/settings/OptionBaseDlg.h"

// The page's list: a cell given a colour of its own shows it as a swatch.
class CColorSwatchList : public CMulLanListCtl {
 protected:
  void DrawCellText(CDC* dc, CRect rect, int column, int row) override;
};

class CColorSettingDlg : public COptionBaseDlg {
 public:
  explicit CColorSettingDlg(CWnd* parent);

  void Save() override;
  void ApplySkin() override;

  // The row of a listed key, -1 for another key.
  int RowOfKey(const std::string& key);
  const std::vector<std::string>& RowKeys() const { return m_rowKeys; }
  const ColorTable& PageColors() { return m_groups[1]; }
  // Takes over the stored scheme of that identifier.
  void TakeOverScheme(const std::string& scheme);
  // The colour row `row` takes when the user confirms it in the chooser.
  void PickColor(int row);
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnSchemeChanged();
  afx_msg void OnRestoreDefault();
  DECLARE_MESSAGE_MAP()

 private:
  void BuildRows();
  void ShowRow(int row);

  std::map<int, ColorTable> m_groups;
  std::map<std::string, int> m_rows;
  std::vector<std::string> m_rowKeys;
  CIniSection m_captions;
  CColorSwatchList m_list;
  CBaseComboBox m_schemes;
};
