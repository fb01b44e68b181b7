// Union.exp and the descriptions of combined conditions.
#include "formulary/analysis/UnionConditions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormularyState.h"

const char* const kUnionFileMarker = "组合条件";

CString UnionFilePath() { return SettingFolder() + "Union.exp"; }

// Entries are collected in a list of their own and moved to `into` at the end. True says only that
// the header was accepted: a file that breaks off later still gives true, with the entries before
// the break.
bool LoadUnionFile(const CString& path, UnionConditionList& into) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  UnionConditionList read;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    FormulaArchiveHeader header;
    header.Serialize(ar);
    if (!header.IsCurrentVersion()) return false;
    for (int i = 0; i < header.m_nCount; ++i) {
      BYTE present = 0;
      ar >> present;
      // An empty entry adds nothing, so later conditions move up: the presence bytes 1, 0, 1 give
      // two list entries.
      if (!present) continue;
      auto condition = std::make_unique<UnionSelCondition>();
      condition->Serialize(ar);
      // Reached only after Serialize has returned; a condition cut short by an exception is freed
      // by its unique_ptr and not listed.
      read.push_back(std::move(condition));
    }
  } catch (CException* e) {
    // what was read whole stays
    e->Delete();
  } catch (...) {
  }
  for (auto& condition : read) into.push_back(std::move(condition));
  return true;
}

bool SaveUnionFile(const CString& path, const std::vector<const UnionSelCondition*>& entries) {
  // With 0 as its number, GetTempFileName picks an unused name and creates that file at once, so
  // the ways out below have to delete it.
  char folder[MAX_PATH] = {}, temporary[MAX_PATH] = {};
  if (!GetTempPath(sizeof folder, folder) || !GetTempFileName(folder, "uni", 0, temporary)) return false;
  bool written = false;
  {
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeReadWrite)) {
      DeleteFile(temporary);
      return false;
    }
    try {
      CArchive ar(&file, CArchive::store, 4096);
      FormulaArchiveHeader header;
      // The count goes out as 0 and is replaced once the entries are written. This relies on the
      // count being the first field of the stored header.
      header.m_nCount = 0;
      header.m_strMarker = kUnionFileMarker;
      header.Serialize(ar);
      int count = 0;
      for (const UnionSelCondition* entry : entries) {
        // A null entry is counted too: {a, null, b} writes the presence bytes 1, 0 and 1, with a
        // and b behind their own byte, and a count of 3.
        ar << (BYTE)(entry ? 1 : 0);
        if (entry) const_cast<UnionSelCondition*>(entry)->Serialize(ar);
        count++;
      }
      // Closing the archive empties its buffer into the file. It has to happen before the seek, or
      // the buffered rest would land at the start, over the header.
      ar.Close();
      file.SeekToBegin();
      file.Write(&count, sizeof count);
      file.Flush();
      written = file.GetLength() > 0;
    } catch (CException* e) {
      e->Delete();
      written = false;
    }
    file.Close();
  }
  bool copied = written && CopyFile(temporary, path, FALSE);
  DeleteFile(temporary);
  return copied;
}

// The result points to a static string, so it stays valid and is not the caller's to free. Kinds
// are matched exactly, not as bit flags: 3 gives null.
const CString* ConditionKindText(int kind) {
  static const CString technical("技术指标"), selection("条件选股"), trading("交易系统"), coloured("五彩Ｋ线");
  switch (kind) {
    case 1:
      return &technical;
    case 2:
      return &selection;
    case 4:
      return &trading;
    case 8:
      return &coloured;
    default:
      return nullptr;
  }
}

// Two lookups: the table's name leads to a map of its fields, and the id, cut to a WORD as the
// map's key, to the title. The caller gets a copy.
CString ColumnTitle(const char* table, int field) {
  const auto* tables = static_cast<const CMapStringToPtr*>(Library().hostStringMap);
  void* found = nullptr;
  if (!tables || !tables->Lookup(table, found) || !found) return CString();
  void* text = nullptr;
  if (!static_cast<const CMapWordToPtr*>(found)->Lookup((WORD)field, text) || !text) return CString();
  return *static_cast<const CString*>(text);
}

std::map<int, CString> ColumnTitles(const char* table) {
  std::map<int, CString> titles;
  const auto* tables = static_cast<const CMapStringToPtr*>(Library().hostStringMap);
  void* found = nullptr;
  if (!tables || !tables->Lookup(table, found) || !found) return titles;
  const auto* fields = static_cast<const CMapWordToPtr*>(found);
  for (POSITION at = fields->GetStartPosition(); at;) {
    WORD id = 0;
    void* text = nullptr;
    fields->GetNextAssoc(at, id, text);
    if (text) titles[id] = *static_cast<const CString*>(text);
  }
  return titles;
}

CString DescribeSingleCondition(const SingleSelCondition* condition, FieldLine field) {
  CString text;
  if (!condition) return text;
  if (condition->m_nKind == kQuoteFieldCondition && field == FieldLine::Title) {
    // described with the field's name; the condition keeps its id
    SingleSelCondition named;
    named.Copy(condition);
    const int field = atoi(condition->m_strLine);
    // The first table wins when both know the id. When neither does, the copy keeps the stored id
    // as its line.
    CString title = ColumnTitle("股本数据", field);
    if (title.IsEmpty()) title = ColumnTitle("财务数据", field);
    if (!title.IsEmpty()) named.m_strLine = title;
    named.GetDescription(text, nullptr);
    return text;
  }
  condition->GetDescription(text, ConditionKindText(condition->m_nKind));
  return text;
}

// Numbers come from the array positions, so a null group leaves a gap: if the first is null, the
// text starts with "2.". The second condition of group 1 starts with "1.2".
CString DescribeUnionCondition(const UnionSelCondition* condition, FieldLine field) {
  CString text;
  if (!condition || !condition->m_pMembers) return text;
  for (INT_PTR i = 0; i < condition->m_pMembers->GetSize(); i++) {
    const UnionSelConditionSub* group = condition->m_pMembers->GetAt(i);
    if (!group) continue;
    CString line;
    line.Format("%i.%s\r\n", (int)i + 1, group->m_strName.GetString());
    text += line;
    for (INT_PTR j = 0; group->m_pConditions && j < group->m_pConditions->GetSize(); j++) {
      line.Format("%i.%i%s\r\n", (int)i + 1, (int)j + 1,
                  DescribeSingleCondition(group->m_pConditions->GetAt(j), field).GetString());
      text += line;
    }
  }
  return text;
}

// The day range appears only when both of its ends are nonzero: 5 and 3 put "向前5-3天之间," before the
// rule. The ends are read as signed 16-bit numbers.
CString UnionGroupText(const UnionSelConditionSub& group, bool withDays) {
  const char* rule = group.m_cValue ? "下列条件同时成立" : "下列条件之一成立";
  if (!withDays || !group.m_wValues[0] || !group.m_wValues[1]) return rule;
  CString text;
  text.Format("向前%i-%i天之间,%s", (int)(short)group.m_wValues[0], (int)(short)group.m_wValues[1], rule);
  return text;
}

bool HasConditions(const UnionSelCondition* condition) {
  if (!condition) return false;
  for (INT_PTR i = 0; i < condition->m_pMembers->GetSize(); i++)
    if (condition->m_pMembers->GetAt(i) && condition->m_pMembers->GetAt(i)->m_pConditions->GetSize() > 0) return true;
  return false;
}
