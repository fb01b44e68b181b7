#pragma once
// The font page (page id 10): the named fonts of the client's windows. It
// works on a copy of the font manager's table: a double click on a row
// picks that font in the font chooser, "恢复默认" takes the fonts of the
// stored scheme "inseparable". Nothing becomes current before a save, which
// hands every font to the font manager, writes them to Setting\Font.ini and
// tells every window of group 59 (message 3148) to apply them. A page nobody
// changed saves nothing.
//
// A row reads "( face points style )caption": points from the LOGFONT
// height at the page's vertical resolution (18 at 96 dots per inch is 14),
// style "粗体" above weight 699, then "斜体" for italic, else "常规".
#include <string>
#include <vector>

#include "client/controls/CustomLists.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/settings/OptionBaseDlg.h"

class CFontSettingDlg : public COptionBaseDlg {
 public:
  explicit CFontSettingDlg(CWnd* parent);

  void Save() override;
  void ApplySkin() override;

  // The text of a row for a font entry.
  std::string RowText(const std::string& key, const FontEntry& entry, const std::string& captionDefault);
  const FontTable& PageFonts() const { return m_fonts; }
  const std::vector<std::string>& RowKeys() const { return m_rowKeys; }
  void RestoreDefaults();
  void PickFont(int row);
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnRestoreDefault();
  DECLARE_MESSAGE_MAP()

 private:
  // Fills the list; keys without caption show `captionOfKey` ? the key : "".
  void FillList(bool keyAsCaption);

  FontTable m_fonts;
  std::vector<std::string> m_rowKeys;
  CIniSection m_texts;
  std::string m_bold, m_italic, m_regular;
  CMulLanListCtl m_list;
};
