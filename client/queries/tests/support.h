#pragma once
// Helpers of the query windows' tests: a list's column file in the program
// folder, the code tables the windows read, a query window made and shown
// head-less, and the request pairs the trading server logged.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <map>
#include <string>
#include <vector>

#include "../../business/tests/support.h"

namespace queriestest {

// Writes "List\<name>.ini" of the current program folder: the ids, captions,
// alignments (all 0 when empty) and the user's indexes (all when empty).
void WriteListFile(const std::string& name, const std::vector<std::string>& ids,
                   const std::vector<std::string>& captions, const std::vector<int>& aligns = {},
                   const std::vector<int>& users = {});
// The code tables of the tests, "paginal_num" among them (codes given, e.g.
// {"50", "20", "100"}).
void LoadCodeTables(const std::vector<std::string>& pageSizes = {"20", "50"});

// The head of an answer the server holds back while a test's 20 ms timer
// looks at the waiting window: many of its ticks, a short wait.
constexpr const char* kHeldAnswer = "@delay=0.4\n";

// The pairs of a logged request body "#k=v#k=v#", in order.
std::vector<std::pair<std::string, std::string>> RequestPairs(const std::string& logLine);
std::string PairValue(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key);
// The position of a key in the pairs, -1 when absent.
int PairIndex(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key);

// Cell texts of a list row by column key.
std::string Cell(CWnd& list, int row, const char* key);

// A logged-in client against the trading server, in a program folder of
// its own with the code tables loaded; message boxes are answered OK.
class QueryServerTest : public businesstest::ServerTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace queriestest
