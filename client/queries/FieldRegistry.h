#pragma once
// The field format registry of the query lists: a display kind for every
// answer field that lists show without a format of their own, the
// exceptions of single lists, and the aliases by which a list's column is
// formatted like a field of the registry. The tables are fixed; they are
// built once, on first use, and never change.
#include <map>
#include <string>
#include <vector>

#include "client/queries/FieldFormat.h"

// Display kinds of list fields (the rules are those of FormatFieldValue).
enum FormatKind {
  kFmtNum = 0,
  kFmtCode = 1,
  kFmtMoney = 2,
  kFmtFrozenAmount = 3,
  kFmtDate = 4,
  kFmtTime = 5,
  kFmtVariety = 6,
  kFmtStore = 7,
  kFmtCity = 8,
  kFmtEtf = 9,
  kFmtProdCode = 10,
  kFmtAmount = 11,
  kFmtAmountRounded = 12,
  kFmtPercent = 13,
  kFmtOffsetVariety = 14,
  kFmtTimeTrim = 15,
  kFmtText = 16,
};

using FieldKindMap = std::map<std::string, int>;

// The three tables, for inspection.
const FieldKindMap& FieldRegistry();
const std::map<std::string, FieldKindMap>& ListOverrides();
const std::map<std::string, std::map<std::string, std::string>>& ListAliases();

// The kind of a format name, compared without regard to case: "FmtDate" 4,
// "FmtTime" 5, "FmtMoney" and "FmtNumZero" 2, "FmtCode" 1, "FmtNumber" and
// "FmtNum" 0; any other name 16.
int GetFormatKindByName(const std::string& name);
// The kind of a field in a list: the list's override, else the registry,
// else 0. Names are compared exactly.
int GetFieldFormatKind(const std::string& fieldName, const std::string& listName);
// Replaces the field name by its alias in the list, when it has one.
void ApplyFieldAlias(const std::string& listName, std::string& fieldName);
