#pragma once
// The server's code tables: for every coded field of the protocol (such as
// "exch_code" or "b_offset_flag") the codes in arrival order with their
// display texts, and the per-table shortcuts that turn a code of an answer
// into its text. Filled once per login (login answer list, else transaction
// 1001, else the cache file); every load starts from an empty table. Lookups
// stop at the first match and compare whole texts; a code the table lacks is
// answered with itself.
#include <map>
#include <string>
#include <vector>

#include "client/business/AlmHtmBase.h"

struct CodeItem {
  std::string codeId;
  std::string codeDesc;
};

class CCodeTableMgr : public CAlmHtmBase {
 public:
  CCodeTableMgr();
  static CCodeTableMgr& Instance();

  bool Load(const ArrayListMsg* list) override;
  bool QueryServer() override;
  // Rows of table id, code and text; a row of fewer cells is skipped with
  // a log line.
  void LoadFromList(const ArrayListMsg& list) override;
  void LoadFromTable(const HashtableMsg& table) override;

  // Lookups of the process-wide tables.
  static std::vector<CodeItem> GetCodeList(const std::string& tableId);
  static std::string GetCodeName(const std::string& tableId, const std::string& code);
  // The code of the first item with that text; the text itself when none.
  static std::string FindCodeName(const std::string& tableId, const std::string& text);

  static std::string GetTermTypeName(const std::string& code);
  static std::string GetLongShortName(const std::string& code);
  static std::string GetExchCodeName(const std::string& code);
  static std::string GetEntrStatName(const std::string& code);
  static std::string GetDeliFlagName(const std::string& code);
  static std::string GetBuySellName(const std::string& code);
  static std::string GetMarketIdName(const std::string& code);
  static std::string GetOffsetFlagName(const std::string& code);
  // The sub-fee codes that start with the prefix, in table order; none for
  // the prefix "06".
  static std::vector<CodeItem> GetSubFeeCodes(const std::string& prefix);

 private:
  void Append(const std::string& tableId, const std::string& code, const std::string& text);
  // The other field of the first item whose `from` field equals the value;
  // the value itself when none has it.
  static std::string Translate(const std::string& tableId, const std::string& value, std::string CodeItem::*from,
                               std::string CodeItem::*to);
  std::map<std::string, std::vector<CodeItem>> m_tables;
};

// "是" for "1", the empty text for the empty text, "否" for anything else.
std::string YesNoText(const std::string& value);
