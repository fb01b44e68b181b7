#pragma once
// The data model behind the query lists: a list is named (its column file
// "List\<name>.ini", its formats, its registry exceptions) and numbered (its
// page in the column settings); for each of its columns it knows how a raw
// answer value becomes display text. It formats cells, exports a list to a
// workbook and asks the main window for the list's column settings.
#include <map>
#include <string>
#include <vector>

#include "client/controls/OptionPageMessage.h"
#include "client/foundation/Formatting.h"

class CListControl;

// kMsgShowOptionPage: the message with which a window asks the main
// window for the column page of a list (wParam: the list id).

class CListBase {
 public:
  CListBase() = default;
  virtual ~CListBase() = default;

  virtual void ExportToExcel() {}
  virtual std::string GetListName() const { return m_listName; }
  virtual void OnColumnFormatsLoaded() {}
  virtual void LayoutControls(int width, int height) = 0;
  virtual void FormatCell(std::string& value, const std::string& columnId) const;

  void SetListName(const std::string& name) { m_listName = name; }
  void SetListId(int id) { m_listId = id; }
  int GetListId() const { return m_listId; }

  // 0 when the formats were built, -1 when the list has no column ids.
  int LoadColumnFormats();
  // A copy of the column's format; kind 0 without options for a column
  // without one.
  ColumnFormat GetColumnFormat(const std::string& columnId) const;
  const std::map<std::string, ColumnFormat>& GetColumnFormats() const { return m_formats; }
  // A key of section "Info" of the list's column file ("" when absent),
  // read with a buffer of 2000 characters.
  std::string ReadListInfo(const std::string& key) const;
  // Writes the list to a new workbook and shows it.
  void ExportListToExcel(CListControl& list) const;
  // Message 1054 with the list id to the main window, when there is one.
  void OpenColumnSettings() const;

 protected:
  std::string m_listName;
  int m_listId = 0;
  std::map<std::string, ColumnFormat> m_formats;
};

// The format of one column from a query mode's format text (may be empty),
// the column id and the list name: the format text when there is one, else
// the list's alias, override and the registry.
ColumnFormat BuildColumnFormat(const std::string& formatText, const std::string& columnId, const std::string& listName);
// Reads the pieces of a format text after its name: pieces holding ";" are
// code-and-text pairs, kept as options "pair<n>"; the first piece without
// ";" becomes the code table and ends the reading. Always true.
bool ParseCodeTableSpec(ColumnFormat& format, const std::vector<std::string>& pieces);
