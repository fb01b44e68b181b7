/*
 * Supplies the query tests with the files and tables their windows read, and with readers for what
 * those windows sent and showed. Column files and code tables must be in place before a window
 * that reads them is created, so the fixture loads the tables in its set-up. After a query, a
 * logged request line is split into ordered pairs, which the lookup helpers then search by key.
 */
#include "support.h"

#include <sys/stat.h>

#include "client/business/CodeTableMgr.h"
#include "client/controls/ListControl.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"

namespace queriestest {

namespace {
// Ends each item with the separator, the last one too: {"a", "b"} becomes "a∧b∧", and an empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + "∧";
  return out;
}
std::string Joined(const std::vector<int>& items) {
  std::string out;
  for (int item : items) out += std::to_string(item) + "∧";
  return out;
}
}  // namespace

void WriteListFile(const std::string& name, const std::vector<std::string>& ids,
                   const std::vector<std::string>& captions, const std::vector<int>& aligns,
                   const std::vector<int>& users) {
  // The folder name is appended directly, so the install directory has to end with its own path
  // separator. The result of mkdir is ignored because the folder may remain from an earlier call.
  const std::string folder = CConfigMgr::Instance().GetInstallDir() + "List";
  ::mkdir(folder.c_str(), 0755);
  const std::string file = CConfigMgr::Instance().GetListIniPath(name);
  std::vector<int> allAligns = aligns, userIndexes = users;
  std::vector<std::string> widths;
  if (allAligns.empty()) allAligns.assign(ids.size(), 0);
  // Without explicit indexes the user sees every column in file order: three ids give 0, 1, 2.
  if (userIndexes.empty())
    for (size_t i = 0; i < ids.size(); ++i) userIndexes.push_back(static_cast<int>(i));
  widths.assign(ids.size(), "80");
  ::WritePrivateProfileStringA("Info", "AllColumnIDs", Joined(ids).c_str(), file.c_str());
  ::WritePrivateProfileStringA("Info", "AllColumnNames", Joined(captions).c_str(), file.c_str());
  ::WritePrivateProfileStringA("Info", "AllColumnWidths", Joined(widths).c_str(), file.c_str());
  ::WritePrivateProfileStringA("Info", "AllColumnAligns", Joined(allAligns).c_str(), file.c_str());
  ::WritePrivateProfileStringA("Info", "UserColumnIndexs", Joined(userIndexes).c_str(), file.c_str());
}

void LoadCodeTables(const std::vector<std::string>& pageSizes) {
  std::string text;
  // Each row is table name, code and caption, every field closed by ｜ and the row by ∧. The size
  // "20" serves as the code and also begins the caption "20条/页".
  for (const std::string& size : pageSizes) text += "paginal_num｜" + size + "｜" + size + "条/页｜∧";
  text +=
      "b_offset_flag｜0｜开仓｜∧b_offset_flag｜1｜平仓｜∧"
      "b_market_id｜02｜延期｜∧exch_code｜4041｜延期开多｜∧exch_code｜4043｜延期平多｜∧"
      "term_type｜1｜客户端｜∧b_entr_stat｜c｜全部成交｜∧b_buyorsell｜b｜买｜∧b_buyorsell｜s｜卖｜∧"
      "fc_order_state｜2｜已报｜∧fc_order_state｜3｜已成交｜∧access_way｜1｜存入｜∧access_way｜2｜取出｜∧"
      "fee_code｜01｜交易手续费｜∧fee_code｜06｜仓储费｜∧"
      "sub_fee_code｜0101｜开仓手续费｜∧sub_fee_code｜0102｜平仓手续费｜∧sub_fee_code｜0201｜其他｜∧"
      "yes_no｜1｜A｜∧yes_no｜0｜B｜∧";
  const ArrayListMsg list(text, 0);
  CCodeTableMgr::Instance().Load(&list);
}

std::vector<std::pair<std::string, std::string>> RequestPairs(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t body = line.find("body=#");
  if (body == std::string::npos) return out;
  // Skips the six characters of "body=#", so "body=#a=1#b=2#" leaves "a=1#b=2#" and yields (a,1)
  // and (b,2).
  std::string rest = line.substr(body + 6);
  size_t at = 0;
  while (at < rest.size()) {
    const size_t end = rest.find('#', at);
    const std::string pair = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t eq = pair.find('=');
    // Splits at the first equals sign, so a value may contain more of them; a piece without one is
    // dropped.
    if (eq != std::string::npos) out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::string PairValue(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
  for (const auto& pair : pairs)
    if (pair.first == key) return pair.second;
  // A marker instead of an empty string lets a test tell a missing key from a key sent with no
  // value. For a repeated key the first pair wins.
  return "<none>";
}

int PairIndex(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
  for (size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].first == key) return static_cast<int>(i);
  return -1;
}

std::string Cell(CWnd& list, int row, const char* key) {
  // The cast is unchecked: the window passed in must really be a CListControl.
  return static_cast<CListControl&>(list).GetCellTextById(row, key).GetString();
}

void QueryServerTest::SetUp() {
  businesstest::ServerTest::SetUp();
  // A fatal assertion in the base set-up only returns from that function, so the outcome is tested
  // here before anything is built on it.
  if (HasFatalFailure() || IsSkipped()) return;
  LoadCodeTables();
  MessageBoxStandIn::Reset();
  MessageBoxStandIn::SetAnswer(IDOK);
}

void QueryServerTest::TearDown() { MessageBoxStandIn::Reset(); }

}  // namespace queriestest
