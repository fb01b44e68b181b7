#pragma once
// Display kinds of list fields, from the registry of the query windows.
#include <string>

// The display kind of a field (0 when the field is found nowhere); a query's
// own table takes precedence when a query name is given.
int GetFieldFormat(const std::string& fieldName, const std::string& queryName);
