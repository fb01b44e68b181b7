#pragma once
// The lists of the pledge and lending windows: their columns from the
// column file of the list name (or the built-in set when the file has
// none), their rows from an answer's table with each cell shown as the
// column's kind asks (code names, amounts with separators, dates with
// dashes, variety, warehouse and fund names), and the date pickers set from a
// "%Y%m%d" text.
#include <memory>
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

class CDataComb;
class CMulLanListCtl;
class CTextDlg;
class CWnd;
struct tagNMHDR;

enum CellKind { kCellPlain, kCellCode, kCellAmount, kCellDate, kCellVariety, kCellStor, kCellEtf };

struct ListColumn {
  const char* key;
  const char* caption;
  CellKind kind;
  const char* codeTable = "";
};

// The text a cell shows for the raw value of the answer.
std::string FormatCell(const ListColumn& column, const std::string& value);

void PrepareList(CMulLanListCtl& list, const std::string& listName, const std::vector<ListColumn>& columns);
// One row per record of the table, in table order.
void FillListFromTable(CMulLanListCtl& list, const HashtableMsg& table, const std::vector<ListColumn>& columns);

// Sets the date-time control to the day of a "%Y%m%d" text; nothing for an
// empty or invalid text.
void SetDlgDate(CWnd* dialog, int controlId, const std::string& ymd);

// A bordered text panel in the "System" font over the place of the
// dialog's static, which is hidden; null when it cannot be made.
std::unique_ptr<CTextDlg> CreateHintPanel(CWnd* dialog, int placeId);
// The panel's text, empty without a panel.
std::string HintPanelText(const CTextDlg* panel);

// One text of a window's language section: the control, the key, the
// default, and whether the interface colon follows it.
struct SectionText {
  int id;
  const char* key;
  const char* text;
  bool colon;
};
// Sets each control's text from the section of the language file, with
// the colon where asked and "*" before it where `required` holds the id.
void SetSectionTexts(CWnd* dialog, const char* section, const std::vector<SectionText>& texts,
                     const std::vector<int>& required = {});

// The cell of a list as text.
std::string CellText(CMulLanListCtl& list, int row, const char* key);
// The row the list marked last, or -1 when it marks none or a row it no
// longer has.
int MarkedRow(CMulLanListCtl& list);
// True for an item-changed notification that leaves its item exactly
// selected and focused.
bool NewlySelected(const tagNMHDR* header);

// An offset item chosen in `item` fills `subTypes` with its sub-types
// (queried again, an empty entry first) and enables it; no item empties
// and disables it. True when an item is chosen.
bool FollowOffsetItem(CDataComb& item, CDataComb& subTypes);
