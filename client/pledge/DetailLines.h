#pragma once
// The detail lines of the pledge and lending editors: a list of account,
// warehouse, variety and standard-weight rows edited through the line
// editor. The windows differ only in the key of the weight column, the
// editor's kind and the texts that ask for a selection.
#include <string>
#include <vector>

#include "client/pledge/PledgeRules.h"

class CMulLanListCtl;
class CWnd;

class DetailLines {
 public:
  DetailLines(CMulLanListCtl& list, const char* weightKey, int editorKind)
      : m_list(list), m_weightKey(weightKey), m_kind(editorKind) {}

  // Writes the line's cells: names of the warehouse and variety, the weight in grams.
  void SetRow(int row, const ImpawnLendDetailInfo& detail);
  // The line of a row as the editor takes it (ids from the shown names).
  ImpawnLendDetailInfo ReadRow(int row) const;
  // Every row as the request builder reads it, in list order.
  std::vector<DetailRow> Rows() const;

  // The editor starts from `preset`; on OK the line is appended.
  void Add(CWnd* parent, const ImpawnLendDetailInfo& preset = ImpawnLendDetailInfo());
  // The selected row through the editor; without a selection `noSelection` is shown.
  void Edit(CWnd* parent, const std::string& noSelection);
  void Remove(CWnd* parent, const std::string& noSelection);

 private:
  int SelectedRow() const;

  CMulLanListCtl& m_list;
  const char* m_weightKey;
  int m_kind;
};
