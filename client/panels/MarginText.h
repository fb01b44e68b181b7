#pragma once
// The display texts of the large-side margin query ("大边占用保证金查询",
// list "AcctLargeSideDetail", query 30): the side columns as "空仓"/"多仓",
// the margins as money with two decimals, the effective date with dashes;
// every other column as received.
#include <string>
#include <vector>

std::string MarginDisplayText(const std::string& key, const std::string& value);
// One reply row as display texts, as far as both the row and the column
// keys reach.
std::vector<std::string> MarginDisplayRow(const std::vector<std::string>& row, const std::vector<std::string>& keys);
