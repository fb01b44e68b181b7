/*
 * Settles how the raw values of a named list become display text, and exports the list with that
 * knowledge. LoadColumnFormats reads the column ids from the list's file and lets
 * BuildColumnFormat choose a format for each, from the query mode's text or else from the
 * registry. FormatCell and ExportListToExcel then look the formats up in m_formats. The list name
 * selects the file, the mode and the exceptions, so it must be set before the formats are loaded.
 */
#include "client/queries/ListBase.h"

#include "client/business/QueryModes.h"
#include "client/controls/ListControl.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/StringUtils.h"
#include "client/foundation/TextSplit.h"
#include "client/queries/FieldRegistry.h"
#include "client/queries/ListExport.h"

namespace {
constexpr size_t kInfoBuffer = 2000;

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  SplitString(text, "∧", &out, true, true);
  return out;
}

// A piece that is not a number becomes 0, which the callers take as a real index or alignment.
std::vector<int> SplitInts(const std::string& text) {
  std::vector<int> out;
  for (const std::string& piece : SplitList(text)) out.push_back(atoi(piece.c_str()));
  return out;
}
}  // namespace

// For "FmtCode:0;No:1;Yes:yes_no" the pieces after the name give pair0 "0;No", pair1 "1;Yes" and
// then the code table "yes_no". Pieces after the table name are not read.
bool ParseCodeTableSpec(ColumnFormat& format, const std::vector<std::string>& pieces) {
  int pairs = 0;
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string piece = TrimString(pieces[i]);
    if (piece.find(';') != std::string::npos) {
      format.options["pair" + std::to_string(pairs++)] = piece;
      continue;
    }
    format.SetCodeTable(piece);
    break;
  }
  return true;
}

ColumnFormat BuildColumnFormat(const std::string& formatText, const std::string& columnId,
                               const std::string& listName) {
  ColumnFormat format;
  if (formatText.empty()) {
    std::string field = columnId;
    // The alias must come before both lookups: in LendFlow "lend_stat" becomes "apply_stat", which
    // gives kind 1 and also names the code table.
    ApplyFieldAlias(listName, field);
    format.kind = GetFieldFormatKind(field, listName);
    if (format.kind == kFmtCode) format.SetCodeTable(field);
    return format;
  }
  std::vector<std::string> pieces;
  SplitString(formatText, ":", &pieces, true, true);
  // A text of separators only names no format: shown as received.
  if (pieces.empty()) {
    format.kind = kFmtText;
    return format;
  }
  format.kind = GetFormatKindByName(TrimString(pieces[0]));
  if (pieces.size() > 1) ParseCodeTableSpec(format, pieces);
  return format;
}

void CListBase::FormatCell(std::string& value, const std::string& columnId) const {
  FormatFieldValue(GetColumnFormat(columnId), value);
}

int CListBase::LoadColumnFormats() {
  // Cleared before the ids are read, so a list without ids ends with no formats and its columns
  // fall back to kind 0.
  m_formats.clear();
  const QueryFrameDef* mode = CQueryModeMgr::GetInstance().FindQueryFrame(m_listName);
  const std::vector<std::string> ids = SplitList(ReadListInfo("AllColumnIDs"));
  if (ids.empty()) return -1;
  for (const std::string& id : ids) {
    const std::string text = mode ? mode->GetColumnFormat(id) : std::string();
    m_formats[id] = BuildColumnFormat(text, id, m_listName);
  }
  return 0;
}

ColumnFormat CListBase::GetColumnFormat(const std::string& columnId) const {
  const auto it = m_formats.find(columnId);
  return it != m_formats.end() ? it->second : ColumnFormat();
}

std::string CListBase::ReadListInfo(const std::string& key) const {
  CConfigMgr& config = CConfigMgr::Instance();
  std::string value = config.ReadIniString("Info", key, config.GetListIniPath(m_listName), "");
  // Keeps 1999 bytes, the buffer less its terminator; a longer list of ids loses its end.
  if (value.size() >= kInfoBuffer) value.resize(kInfoBuffer - 1);
  return value;
}

void CListBase::ExportListToExcel(CListControl& list) const {
  ListExportSheet sheet;
  sheet.sheetName = m_listName;
  ReadListTexts(list, sheet.captions, sheet.rows);
  const std::vector<int> aligns = SplitInts(ReadListInfo("AllColumnAligns"));
  const std::vector<int> users = SplitInts(ReadListInfo("UserColumnIndexs"));
  const std::vector<std::string> ids = SplitList(ReadListInfo("AllColumnIDs"));
  for (size_t j = 0; j < sheet.captions.size(); ++j) {
    bool text = true;
    if (j < users.size() && users[j] >= 0 && static_cast<size_t>(users[j]) < ids.size()) {
      const int kind = GetColumnFormat(ids[users[j]]).kind;
      // These four amount kinds stay numeric in the sheet. Other kinds, and columns without a
      // valid index, are written as text, which keeps leading zeros of codes.
      text = kind != kFmtMoney && kind != kFmtFrozenAmount && kind != kFmtAmount && kind != kFmtAmountRounded;
    }
    sheet.textColumns.push_back(text);
  }
  sheet.alignments = DisplayedColumnAlignments(aligns, users, sheet.captions.size());
  WriteListWorkbook(sheet);
}

void CListBase::OpenColumnSettings() const {
  CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, static_cast<WPARAM>(m_listId), 0);
}
