#pragma once
// The user's combined selection conditions: the file Union.exp (a formula
// archive header with the entry count, version 100001001 and "组合条件",
// then one presence byte per entry, followed by the condition when it is 1),
// and the description of a combined condition shown in the selection
// dialogs.
#include <map>

#include <afx.h>

#include <memory>
#include <vector>

#include "formulary/engine/SelectionCondition.h"

using UnionConditionList = std::vector<std::unique_ptr<UnionSelCondition>>;

extern const char* const kUnionFileMarker;  // "组合条件"

// Union.exp in the library's Setting folder.
CString UnionFilePath();
// Appends the stored conditions of a file to `into`; a file that is missing,
// unreadable or of another version adds nothing (false).
bool LoadUnionFile(const CString& path, UnionConditionList& into);
// Writes the entries (null: an empty entry) to a temporary file first and
// copies it over the file once it is complete, so a failed write leaves
// the file as it was. False when nothing was written.
bool SaveUnionFile(const CString& path, const std::vector<const UnionSelCondition*>& entries);
// The name of a formula kind as a condition's description shows it, or null.
const CString* ConditionKindText(int kind);
// How a description shows the line of a field condition (kind 18): by the
// field's name, from the host's column titles "股本数据" or "财务数据" (the
// selections), or as stored, the field's id (the alarm).
enum class FieldLine { Title, StoredId };
// One condition's description with its kind's name; the condition itself
// keeps its stored line.
CString DescribeSingleCondition(const SingleSelCondition* condition, FieldLine field = FieldLine::Title);
// "1.下列条件同时成立\r\n1.1...\r\n" for every group and condition.
CString DescribeUnionCondition(const UnionSelCondition* condition, FieldLine field = FieldLine::Title);
// The title of a field id in a table of the host's column titles, or "".
CString ColumnTitle(const char* table, int field);
// Every field of such a table with its title, by id.
std::map<int, CString> ColumnTitles(const char* table);
// The group's caption for its "all" flag and day range.
CString UnionGroupText(const UnionSelConditionSub& group, bool withDays);
// Whether any group holds a condition.
bool HasConditions(const UnionSelCondition* condition);
